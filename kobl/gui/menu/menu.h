// A form's menu bar ('MBAR', named by its Mntg or Menu), drawn by the forms
// library along the bottom of the screen as a phone's soft-key bar: titles
// lined up from the right (menu 0 at the right end), each pull-down opening
// upwards with the menu's first item next to the bar. The menus run a loop
// of their own over the form, like the pop-up list.
#pragma once

#include <cstdint>

#include "file/resource.h"
#include "gui/form/form.h"

// Shows the menus of the form and runs them until they close; the command
// number of the item chosen, 0 when none was (closed by Escape, a tap
// outside, MENU). 0 at once when the forms module is not running; a form
// without a menu bar, or with a missing or damaged one, gets 0 and nothing
// is drawn. Opens on the menu and row the form's last closing left
// (form->menuCurrent, form->menuRow) and stores them again on closing.
// The caller runs a non-zero command (GUI_FormMenuCommand). When the screen
// under the menus cannot be saved, every open form is repainted instead.
uint16_t GUI_MenuRun(Form* form);

// The command of the first item, in bar order then item order, whose
// shortcut letter is the letter, case aside; 0 when none has it, when the
// form has no menu bar, or when the bar is missing or damaged.
uint16_t GUI_MenuFindShortcut(const Form* form, char letter);

// Where the menus stand, in pixels of the screen area.
struct GuiMenuRect {
  int32_t x, y, w, h;
};
struct GuiMenuPlace {
  GuiMenuRect bar, title, pulldown;
};
// What the texts of a menu need where the bar's stored widths fall short
// (large text on a large screen): the title's and the pull-down's least
// widths, and the x that the title's right edge may not pass, the left
// edge of the title to its right, widened too.
struct GuiMenuNeeds {
  int32_t titleWidth = 0, pulldownWidth = 0;
  int32_t titleRightMost = INT32_MAX;
};
// The bar, the menu's title and its pull-down on a screen area width x
// height at display scale units (256 the reference), with line height
// lineHeight: the pull-down holds the menu's items less separators rows of
// lineHeight and the separators rows of 5 units; it is at most width - 5
// wide, stands right of x 2 and left of width - 3 where it can, and its
// bottom edge lies one pixel above the bar. The stored widths grow, to the
// left, to what needs asks.
GuiMenuPlace GUI_MenuPlace(const ResMenu& menu, int32_t separators, int32_t width, int32_t height, int32_t units,
                           int32_t lineHeight, const GuiMenuNeeds& needs = {});
