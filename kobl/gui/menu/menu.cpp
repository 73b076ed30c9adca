// The menus' loop: the bar and one pull-down drawn straight on the screen
// over the saved pixels under them, the pen and the keys moving the
// highlight, the chosen item's command handed back.
#include "gui/menu/menu.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "graphics/drawcontext.h"
#include "graphics/lines.h"
#include "graphics/rects.h"
#include "graphics/screen.h"
#include "graphics/surface.h"
#include "graphics/text.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "gui/form/guimodule.h"
#include "gui/input/input.h"
#include "machine/system.h"

namespace {

// Enter, backspace, tab and space lie within 1 to 255, so Key has to test them before it takes a
// code in that range for a shortcut letter.
constexpr uint32_t kEnter = 13, kLineFeed = 10, kEscape = 27, kBackspace = 8, kTab = 9, kSpace = 32;
constexpr int32_t kSeparatorUnits = 5, kTextLeftUnits = 4, kShortcutUnits = 20, kDotsDownUnits = 3;
constexpr int32_t kTitleFont = 1;

// The colour scheme's slots of the menus.
enum : int32_t {
  kPulldownFrame = 8, kItemGround = 9, kItemText = 10, kHighlightGround = 11, kHighlightText = 12,
  kBarGround = 14, kBarFrame = 15, kCurrentGround = 16, kCurrentText = 17,
};

// Scales units to pixels, 256 being one to one, and drops the fraction: 5 units at scale 384 give
// 1920 / 256 = 7 pixels.
int32_t Units(int32_t value, int32_t units) { return value * units / 256; }
// Clamps where a plain cast would wrap, so a coordinate past the 16-bit range ends at its limit
// and not on the opposite side.
int16_t I16(int32_t v) { return int16_t(std::clamp(v, int32_t(INT16_MIN), int32_t(INT16_MAX))); }
// The text must be a lone hyphen; an item such as "-x" is an ordinary one.
bool IsSeparator(const char* text) { return text[0] == '-' && text[1] == 0; }
bool IsWheel(uint32_t key, uint32_t base) { return key >= base && key <= base + 8; }
// A shortcut of 0 means none and matches nothing. The cast keeps letters above 127 from reaching
// tolower as negative values where char is signed.
bool SameLetter(uint8_t shortcut, char letter) {
  return shortcut != 0 && std::tolower(shortcut) == std::tolower(static_cast<unsigned char>(letter));
}

// ReadPulldown leaves top and height at 0; they hold nothing useful until PlaceRows has run.
struct Row {
  ResMenuItem item;
  bool separator;
  int32_t top, height;  // within the pull-down
};

struct Pulldown {
  ResMenu menu;
  std::vector<Row> rows;  // from the top: the menu's last item first
  GuiMenuPlace place;
  int32_t shortcutColumn;  // where the letters start, left of the right edge
};

// The bar's resource, held while its texts are in use.
struct Bar {
  // Owned here and released by the destructor; copying is deleted because a copy would release the
  // same reference again.
  ResRef ref = nullptr;
  std::vector<Pulldown> menus;
  Bar() = default;
  Bar(const Bar&) = delete;
  Bar& operator=(const Bar&) = delete;
  ~Bar() { RES_Release(&ref); }
};

// The tag wins over the number; with neither set the name is 0, which ReadBar takes as a form
// without a bar.
uint32_t BarName(const Form& form) { return form.menuTag != 0 ? form.menuTag : uint32_t(form.menuId); }

bool ReadPulldown(const uint8_t* bytes, uint32_t size, uint16_t index, Pulldown* out) {
  if (!RES_MenuRead(bytes, size, index, &out->menu)) return false;
  // Counts down so that rows[0] is the item drawn at the top: three items are stored as 2, 1, 0.
  // The test comes before the decrement, so a count of 0 makes no pass and the unsigned index is
  // not used after wrapping.
  for (uint16_t item = out->menu.itemCount; item-- > 0;) {
    ResMenuItem entry{};
    if (!RES_MenuItemRead(bytes, size, index, item, &entry)) return false;
    out->rows.push_back(Row{entry, IsSeparator(entry.text), 0, 0});
  }
  return true;
}

// The whole bar or nothing: a damaged bar shows no menus.
bool ReadBar(const Form& form, Bar* bar) {
  // After a failure the menus may be half filled and must not be used. The reference may already
  // be held then; the destructor of Bar gives it back.
  const uint32_t name = BarName(form);
  if (name == 0) return false;
  const uint8_t* bytes = RES_Get(&bar->ref, RES_TYPE_MENU_BAR, name);
  if (!bytes) return false;
  const uint32_t size = RES_Size(bar->ref);
  const int32_t count = RES_MenuCount(bytes, size);
  // Refuses an empty bar as well: Current, MenuRightOf and the clamp in Prepare all need at least
  // one menu.
  if (count <= 0) return false;
  bar->menus.resize(size_t(count));
  for (int32_t index = 0; index < count; ++index) {
    if (!ReadPulldown(bytes, size, uint16_t(index), &bar->menus[size_t(index)])) return false;
  }
  return true;
}

// Searches the whole bar, not just the open menu, and stops at the first match. 0 stands for no
// match, so an item with command 0 cannot be told from none.
uint16_t ShortcutIn(const Bar& bar, char letter) {
  for (const Pulldown& pulldown : bar.menus) {
    // Rows run from the last item up: the first item is the last row.
    for (auto row = pulldown.rows.rbegin(); row != pulldown.rows.rend(); ++row) {
      if (!row->separator && SameLetter(row->item.shortcut, letter)) return row->item.command;
    }
  }
  return 0;
}

// Measures in the font that Text draws with; the widths computed from it would not fit the drawn
// texts otherwise.
int32_t TextWidth(const char* text) {
  DrawContext context;
  DC_Reset(&context);
  context.font = kTitleFont;
  return TXT_TextWidth(&context, text, 0);
}

// The widths the pull-down's and the title's texts take with their margins;
// the shortcut column widens for a letter wider than it.
GuiMenuNeeds NeedsOf(Pulldown* pulldown, int32_t units) {
  const int32_t margin = Units(kTextLeftUnits, units);
  int32_t text = 0, letter = 0;
  for (const Row& row : pulldown->rows) {
    // A separator is drawn as dots, so its hyphen adds nothing to the width.
    if (row.separator) continue;
    text = std::max(text, TextWidth(row.item.text));
    if (row.item.shortcut) {
      const char shown[2] = {char(std::toupper(row.item.shortcut)), 0};
      letter = std::max(letter, TextWidth(shown));
    }
  }
  // At scale 256 the column is 20 pixels for a letter 9 wide, since 9 + 4 is less, and 22 for a
  // letter 18 wide.
  pulldown->shortcutColumn = std::max(Units(kShortcutUnits, units), letter + margin);
  GuiMenuNeeds needs;
  needs.titleWidth = TextWidth(pulldown->menu.title) + 2 * margin;
  // The column is added when at least one item has a shortcut: with texts up to 60 and a letter of
  // 9, 4 + 60 + 4 + 20 = 88 pixels.
  needs.pulldownWidth = margin + text + margin + (letter > 0 ? pulldown->shortcutColumn : 0);
  return needs;
}

// Stacks the rows downwards from 0. The heights used here must stay the same as those in
// GUI_MenuPlace, or the rows would no longer fill the pull-down exactly.
void PlaceRows(Pulldown* pulldown, int32_t width, int32_t height, int32_t units, int32_t lineHeight,
               const GuiMenuNeeds& needs) {
  int32_t separators = 0, top = 0;
  for (Row& row : pulldown->rows) {
    row.top = top;
    row.height = row.separator ? Units(kSeparatorUnits, units) : lineHeight;
    top += row.height;
    separators += row.separator ? 1 : 0;
  }
  pulldown->place = GUI_MenuPlace(pulldown->menu, separators, width, height, units, lineHeight, needs);
}

// Menu 0 stands at the right end; each title to its left starts where the
// one before it ended, once a text has widened that one.
void PlaceAll(Bar* bar, int32_t width, int32_t height, int32_t units, int32_t lineHeight) {
  // Menu 0 has no title to its right, so the screen's edge is its limit. The loop must run in
  // index order, as each limit comes from the title placed just before.
  int32_t rightMost = width;
  for (Pulldown& pulldown : bar->menus) {
    GuiMenuNeeds needs = NeedsOf(&pulldown, units);
    needs.titleRightMost = rightMost;
    PlaceRows(&pulldown, width, height, units, lineHeight, needs);
    rightMost = pulldown.place.title.x;
  }
}

// The state of one run, shared by the functions below. current indexes bar.menus, row indexes the
// rows of that menu and is -1 when nothing is highlighted. pressing tells that the loop has seen
// the pen go down, pressInside whether that was on the bar or the pull-down.
struct Session {
  Session(Form* owner, GuiState* forms) : form(owner), state(forms) {}
  Form* form;
  GuiState* state;
  Bar bar;
  Surface* screen = nullptr;
  FormRect area{};
  int32_t units = 256, lineHeight = 1;
  int32_t current = 0, row = -1;
  Surface* savedBar = nullptr;
  GfxRect savedBarAt{};
  Surface* savedPulldown = nullptr;
  GfxRect savedPulldownAt{};
  bool saveFailed = false;
  bool open = true;
  uint16_t chosen = 0;
  bool pressing = false, pressInside = false;
};

// The result depends on current, so a reference taken before MakeCurrent still means the old menu
// afterwards.
Pulldown& Current(Session* s) { return s->bar.menus[size_t(s->current)]; }
int32_t RowCount(Session* s) { return int32_t(Current(s).rows.size()); }

// A rectangle of the screen area in screen pixels, cut to the screen area.
GfxRect OnScreen(const Session& s, const GuiMenuRect& r) {
  // Cuts the edges, not the size: x -2 with width 50 becomes left 0, right 48, width 48. A
  // rectangle wholly outside gets size 0 and not a negative one.
  const int32_t left = std::max(r.x, int32_t(0)), top = std::max(r.y, int32_t(0));
  const int32_t right = std::min(r.x + r.w, s.area.w), bottom = std::min(r.y + r.h, s.area.h);
  return GfxRect{I16(s.area.x + left), I16(s.area.y + top), I16(std::max(right - left, int32_t(0))),
                 I16(std::max(bottom - top, int32_t(0)))};
}

bool Save(Session* s, const GuiMenuRect& r, Surface** out, GfxRect* at) {
  *at = OnScreen(*s, r);
  // Nothing visible counts as success; the surface stays unset and Restore then has nothing to do.
  if (at->width <= 0 || at->height <= 0) return true;
  if (SURF_Capture(out, at) == ERR_NONE) return true;
  // The menus are drawn all the same; the flag makes GUI_MenuRun repaint the forms at the end in
  // place of the pixels that could not be kept.
  s->saveFailed = true;
  return false;
}

void Restore(Surface** saved, const GfxRect& at) {
  if (*saved) SURF_Restore(saved, at.x, at.y);
}

// Takes coordinates within the screen area and adds its origin, as Frame and Text do; callers must
// not add it themselves.
void Fill(Session* s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t slot) {
  GFX_FillRect(s->screen, nullptr, I16(s->area.x + x), I16(s->area.y + y), I16(w), I16(h), GUI_SchemeColor(slot), 0);
}

void Frame(Session* s, int32_t x, int32_t y, int32_t w, int32_t h, int32_t slot) {
  GFX_FrameRect(s->screen, nullptr, I16(s->area.x + x), I16(s->area.y + y), I16(w), I16(h), GUI_SchemeColor(slot), 0);
}

// flags: the text module's placement; room: the width the text may take.
void Text(Session* s, const char* text, int32_t x, int32_t y, int32_t room, int32_t slot, uint32_t flags) {
  DrawContext context;
  DC_Reset(&context);
  context.font = kTitleFont;
  context.foreColor = GUI_SchemeColor(slot);
  // A text wider than its room is shortened with an ellipsis, so it does not run into the shortcut
  // column or the next title.
  context.flags |= TXT_FLAG_ELLIPSIS | flags;
  TXT_DrawText(s->screen, &context, text, 0, I16(s->area.x + x), I16(s->area.y + y), DC_TAG_LINE_WIDTH,
               std::max(room, int32_t(1)));
}

void DrawTitle(Session* s, int32_t index) {
  // The bar's rectangle is the same in each menu's place, as it depends on the screen and the line
  // height alone.
  const GuiMenuRect& bar = s->bar.menus[size_t(index)].place.bar;
  const GuiMenuRect& title = s->bar.menus[size_t(index)].place.title;
  const bool current = index == s->current;
  // Inside the bar's frame, so that the frame runs unbroken.
  Fill(s, title.x, bar.y + 2, title.w, bar.h - 4, current ? kCurrentGround : kBarGround);
  // With centring, x is the middle of the title and not its left edge.
  Text(s, s->bar.menus[size_t(index)].menu.title, title.x + title.w / 2, bar.y + (bar.h - s->lineHeight) / 2,
       title.w, current ? kCurrentText : kBarFrame, TXT_FLAG_CENTER);
}

void DrawBar(Session* s) {
  const GuiMenuRect& bar = Current(s).place.bar;
  // The ground goes first, then two nested one-pixel frames, then the titles, which keep clear of
  // those two pixels at top and bottom.
  Fill(s, bar.x, bar.y, bar.w, bar.h, kBarGround);
  Frame(s, bar.x, bar.y, bar.w, bar.h, kBarFrame);
  Frame(s, bar.x + 1, bar.y + 1, bar.w - 2, bar.h - 2, kBarFrame);
  for (int32_t index = 0; index < int32_t(s->bar.menus.size()); ++index) DrawTitle(s, index);
}

// Repaints the row completely and takes its look from s->row, so a caller changes s->row before
// calling.
void DrawRow(Session* s, int32_t index) {
  const GuiMenuRect& box = Current(s).place.pulldown;
  const Row& row = Current(s).rows[size_t(index)];
  const int32_t y = box.y + row.top;
  if (row.separator) {
    Fill(s, box.x, y, box.w, row.height, kItemGround);
    const int32_t dotsY = s->area.y + y + Units(kDotsDownUnits, s->units);
    // The line stops one unit short of the right edge: at scale 256 a box 100 wide has dots from
    // its x to x + 98.
    GFX_DottedLine(s->screen, nullptr, I16(s->area.x + box.x), I16(dotsY),
                   I16(s->area.x + box.x + box.w - 1 - Units(1, s->units)), I16(dotsY), GUI_SchemeColor(kItemText), 0);
    return;
  }
  const bool lit = index == s->row;
  Fill(s, box.x, y, box.w, row.height, lit ? kHighlightGround : kItemGround);
  const int32_t textX = box.x + Units(kTextLeftUnits, s->units);
  const int32_t shortcutX = box.x + box.w - Current(s).shortcutColumn;
  const int32_t slot = lit ? kHighlightText : kItemText;
  // The text may run up to the shortcut column: in a box 88 wide with a column of 20, 68 - 4 = 64
  // pixels are left for it.
  Text(s, row.item.text, textX, y, (row.item.shortcut ? shortcutX : box.x + box.w) - textX, slot, 0);
  if (row.item.shortcut) {
    const char letter[2] = {char(std::toupper(row.item.shortcut)), 0};
    Text(s, letter, shortcutX, y, box.x + box.w - shortcutX, slot, 0);
  }
}

void ShowPulldown(Session* s) {
  const GuiMenuRect& box = Current(s).place.pulldown;
  // A menu without rows shows its title alone; no pixels are saved and no frame is drawn.
  if (box.h <= 0) return;
  // Both frames lie outside the box, hence 2 pixels more on each side. The lowest of them falls on
  // the bar's top line, so these saved pixels include a piece of the bar.
  const GuiMenuRect framed{box.x - 2, box.y - 2, box.w + 4, box.h + 4};
  Save(s, framed, &s->savedPulldown, &s->savedPulldownAt);
  Frame(s, box.x - 1, box.y - 1, box.w + 2, box.h + 2, kPulldownFrame);
  Frame(s, framed.x, framed.y, framed.w, framed.h, kPulldownFrame);
  for (int32_t index = 0; index < RowCount(s); ++index) DrawRow(s, index);
}

void Open(Session* s) {
  // The bar is saved and drawn before the pull-down is saved, because the two areas share a line;
  // Finish undoes them in the opposite order.
  Save(s, Current(s).place.bar, &s->savedBar, &s->savedBarAt);
  DrawBar(s);
  ShowPulldown(s);
}

void Highlight(Session* s, int32_t row) {
  // Pen moves within one row come here again and again; this keeps them from redrawing it.
  if (row == s->row) return;
  const int32_t old = s->row;
  // Set before the drawing, so that DrawRow paints the old row plain and the new one lit. A row of
  // -1 just clears the highlight.
  s->row = row;
  if (old >= 0) DrawRow(s, old);
  if (row >= 0) DrawRow(s, row);
}

void MakeCurrent(Session* s, int32_t menu) {
  if (menu == s->current) {
    Highlight(s, -1);
    return;
  }
  // The old pull-down has to go before ShowPulldown saves the pixels for the new one, or it would
  // be saved as part of the screen.
  Restore(&s->savedPulldown, s->savedPulldownAt);
  const int32_t old = s->current;
  // Both fields change before the drawing: DrawTitle then shows the old title plain, and no row of
  // the new menu is lit by an index left from the old one.
  s->current = menu;
  s->row = -1;
  DrawTitle(s, old);
  DrawTitle(s, menu);
  ShowPulldown(s);
}

// Only marks the end. Loop leaves at its next test, and the screen is put back by Finish.
void Close(Session* s, uint16_t command) {
  s->chosen = command;
  s->open = false;
}

uint16_t HighlightedCommand(Session* s) { return s->row >= 0 ? Current(s).rows[size_t(s->row)].item.command : 0; }

// One step of the highlight; a separator reached is stepped over once
// more. stay: the bottom row stays instead of wrapping to the top.
int32_t RowBelow(Session* s, int32_t row, bool stay) {
  // From no highlight the step leads to the top row. In a menu of five, row 4 leads to 0, or stays
  // 4 with stay.
  if (row < 0) return 0;
  if (row == RowCount(s) - 1) return stay ? row : 0;
  return row + 1;
}

void StepDown(Session* s, bool stay) {
  if (RowCount(s) == 0) return;
  int32_t row = RowBelow(s, s->row, stay);
  // One separator is passed. With stay and a separator at the bottom the second step does not
  // move, and the next line then keeps the highlight as it was.
  if (Current(s).rows[size_t(row)].separator) row = RowBelow(s, row, stay);
  if (Current(s).rows[size_t(row)].separator) return;
  Highlight(s, row);
}

int32_t MenuRightOf(const Session& s) {
  const int32_t count = int32_t(s.bar.menus.size());
  // Indices grow to the left, so right is one less. Adding count avoids a negative remainder: of
  // three menus, 0 leads to (0 - 1 + 3) % 3 = 2, the left end.
  return (s.current - 1 + count) % count;
}

void StepUp(Session* s, bool page) {
  if (RowCount(s) == 0) return;
  // With no row lit, page up goes on to the next menu; with one lit it steps like the up key.
  if (s->row < 0 && page) {
    MakeCurrent(s, MenuRightOf(*s));
    return;
  }
  // No highlight is a stop of its own on the way up: row 0 leads to -1, and -1 to the bottom row,
  // so that moving up does not wrap directly.
  auto above = [s](int32_t row) { return row < 0 ? RowCount(s) - 1 : row - 1; };
  int32_t row = above(s->row);
  if (row >= 0 && Current(s).rows[size_t(row)].separator) row = above(row);
  if (row >= 0 && Current(s).rows[size_t(row)].separator) return;
  Highlight(s, row);
}

// The order of the tests matters: the control codes come first, and what remains from 1 to 255 is
// tried as a shortcut.
void Key(Session* s, uint32_t key) {
  if (key == kEnter || key == kLineFeed || key == kSpace || key == GUI_KEY_SELECT) {
    FORM_Click(nullptr);
    // With no row lit this closes the menus with command 0, as if nothing had been chosen.
    Close(s, HighlightedCommand(s));
  } else if (key == kEscape || key == kBackspace || key == GUI_KEY_BACK) {
    FORM_Click(nullptr);
    Close(s, 0);
  } else if (key == GUI_KEY_MENU) {
    Close(s, 0);
  } else if (key == kTab || key == GUI_KEY_RIGHT) {
    MakeCurrent(s, MenuRightOf(*s));
  } else if (key == GUI_KEY_LEFT) {
    // Left is one index more, wrapping from the last menu to menu 0 at the right end.
    MakeCurrent(s, (s->current + 1) % int32_t(s->bar.menus.size()));
  } else if (key == GUI_KEY_DOWN || key == GUI_KEY_PAGE_DOWN || IsWheel(key, GUI_KEY_WHEEL_DOWN)) {
    StepDown(s, key == GUI_KEY_PAGE_DOWN);
  } else if (key == GUI_KEY_UP || key == GUI_KEY_PAGE_UP || IsWheel(key, GUI_KEY_WHEEL_UP)) {
    StepUp(s, key == GUI_KEY_PAGE_UP);
  } else if (key >= 1 && key <= 255) {
    // A letter that no item has is ignored and the menus stay open.
    if (const uint16_t command = ShortcutIn(s->bar, char(key))) Close(s, command);
  }
}

// The right and bottom edges are outside, so neighbouring rectangles do not both claim a point and
// an empty one claims none.
bool Within(const GuiMenuRect& r, int32_t x, int32_t y) {
  return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// Where the pen is: the menu whose title it is on, the row under it, or
// on the bar between titles.
struct Hit {
  // True on the bar or the pull-down, even where both title and row are -1. The frames around the
  // pull-down do not count as inside.
  bool inside;
  int32_t title, row;
};

Hit HitAt(Session* s, int32_t x, int32_t y) {
  const GuiMenuPlace& place = Current(s).place;
  // The bar goes first; every title lies in it. The coordinates are those of the screen area, not
  // of the screen.
  if (Within(place.bar, x, y)) {
    for (int32_t index = 0; index < int32_t(s->bar.menus.size()); ++index) {
      if (Within(s->bar.menus[size_t(index)].place.title, x, y)) return Hit{true, index, -1};
    }
    return Hit{true, -1, -1};
  }
  if (!Within(place.pulldown, x, y)) return Hit{false, -1, -1};
  const int32_t within = y - place.pulldown.y;
  for (int32_t index = 0; index < RowCount(s); ++index) {
    const Row& row = Current(s).rows[size_t(index)];
    if (within >= row.top && within < row.top + row.height) return Hit{true, -1, index};
  }
  return Hit{true, -1, -1};
}

void PenAt(Session* s, int32_t screenX, int32_t screenY) {
  // A title opens its menu and clears the highlight; a separator or the bar between titles changes
  // nothing. Outside, the menus close unless the press began inside, which lets a drag cross the
  // pixel line between the bar and the pull-down.
  const Hit hit = HitAt(s, screenX - s->area.x, screenY - s->area.y);
  if (hit.title >= 0) MakeCurrent(s, hit.title);
  else if (hit.row >= 0 && !Current(s).rows[size_t(hit.row)].separator) Highlight(s, hit.row);
  else if (!hit.inside && !s->pressInside) Close(s, 0);
}

void Pen(Session* s, const GuiPenEvent& pen) {
  if (pen.kind == SYS_MSG_PEN_DOWN) {
    const Hit hit = HitAt(s, pen.x - s->area.x, pen.y - s->area.y);
    s->pressing = true;
    // Must be set before PenAt, which reads it to decide whether a point outside closes the menus.
    s->pressInside = hit.inside;
    PenAt(s, pen.x, pen.y);
  } else if (pen.kind == SYS_MSG_PEN_MOVE && s->pressing) {
    PenAt(s, pen.x, pen.y);
  } else if (pen.kind == SYS_MSG_PEN_UP && s->pressing) {
    PenAt(s, pen.x, pen.y);
    s->pressing = false;
    // PenAt may have closed the menus already, hence the test of open. Lifting on a title chooses
    // nothing, as MakeCurrent has cleared the row, and the menu stays open for a second tap.
    if (s->open && s->pressInside && s->row >= 0) Close(s, HighlightedCommand(s));
  }
}

GuiPenEvent TakePen(GuiState* state) {
  // The queue must not be empty. The remaining events move forward one place, so the oldest is at
  // index 0 again.
  const GuiPenEvent pen = state->pens[0];
  std::move(state->pens.begin() + 1, state->pens.begin() + state->penCount, state->pens.begin());
  --state->penCount;
  return pen;
}

// The rest of the press that closed the menus (its moves and its lifting)
// is theirs, not the form's.
void DropPressRest(GuiState* state) {
  for (size_t index = 0; index < state->penCount; ++index) {
    if (state->pens[index].kind != SYS_MSG_PEN_UP) continue;
    // Drops everything up to the first lifting: move, move, up, down leaves the down. TakePen
    // shifts the queue, so the loop cannot go on with its index afterwards. Without a lifting
    // nothing is dropped.
    for (size_t drop = 0; drop <= index; ++drop) TakePen(state);
    return;
  }
}

void Loop(Session* s) {
  GuiState* state = s->state;
  // When the program quits, the loop ends with chosen still 0. The inner loops test open as well,
  // so events that follow the closing one stay queued.
  while (s->open && !state->quit) {
    FORM_YieldUnlessKeys();
    while (state->penCount > 0 && s->open) Pen(s, TakePen(state));
    uint32_t code = 0;
    while (s->open && INPUT_Next(s->form->keySet, &code, nullptr, nullptr) == ERR_NONE) Key(s, code);
    if (INPUT_Modifiers() & INPUT_MOD_CANCEL) INPUT_State(INPUT_WAIT_NO_KEY, nullptr, nullptr, nullptr);
  }
}

void Prepare(Session* s) {
  const FormRect area = GUI_ScreenArea();
  s->area = area;
  s->units = GUI_UnitScale();
  // At least 1, so that item rows have a height the pen can hit.
  s->lineHeight = std::max<int32_t>(TXT_LineHeight(kTitleFont), 1);
  PlaceAll(&s->bar, area.w, area.h, s->units, s->lineHeight);
  // The stored menu may not exist in this bar: 5 with three menus becomes 2. The row is checked
  // after this because RowCount looks at the current menu.
  s->current = std::clamp(s->form->menuCurrent, int32_t(0), int32_t(s->bar.menus.size()) - 1);
  const bool rowShown = s->form->menuRow >= 0 && s->form->menuRow < RowCount(s);
  s->row = rowShown && !Current(s).rows[size_t(s->form->menuRow)].separator ? s->form->menuRow : -1;
}

void Finish(Session* s) {
  INPUT_State(INPUT_WAIT_NO_KEY, nullptr, nullptr, nullptr);
  // Pull-down first: its saved pixels hold a line of the drawn bar, which would stay on the screen
  // if the bar were put back before it.
  Restore(&s->savedPulldown, s->savedPulldownAt);
  Restore(&s->savedBar, s->savedBarAt);
}

}  // namespace

GuiMenuPlace GUI_MenuPlace(const ResMenu& menu, int32_t separators, int32_t width, int32_t height, int32_t units,
                           int32_t lineHeight, const GuiMenuNeeds& needs) {
  GuiMenuPlace place{};
  // With height 320 and line height 16 the bar is 19 high and starts at y 301.
  place.bar = GuiMenuRect{0, height - (lineHeight + 3), width, lineHeight + 3};
  const int32_t titleW = std::max(Units(menu.titleWidth, units), needs.titleWidth);
  // titleLeft counts from the screen's right edge. With width 240, titleLeft 0 and a width of 62
  // needed where 50 is stored, the title runs from 178 to 240.
  const int32_t titleRight = std::min(width - Units(menu.titleLeft, units), needs.titleRightMost);
  place.title = GuiMenuRect{titleRight - titleW, place.bar.y, titleW, place.bar.h};
  const int32_t items = std::max(int32_t(menu.itemCount) - separators, int32_t(0));
  const int32_t h = items * lineHeight + separators * Units(kSeparatorUnits, units);
  const int32_t w = std::min(std::max(Units(menu.width, units), needs.pulldownWidth), width - 5);
  // The pull-down starts at its title's left edge and moves left when it would pass width - 3:
  // with width 240, title x 178 and w 88 it stands at 149. The lower limit of 2 leaves room for
  // the frames.
  const int32_t x = std::max(std::min(place.title.x, width - 3 - w), int32_t(2));
  // With the bar at 301, four items of 16 and one separator of 5 make h 69 and y 231, so the last
  // row ends at 299.
  place.pulldown = GuiMenuRect{x, place.bar.y - 1 - h, w, h};
  return place;
}

uint16_t GUI_MenuFindShortcut(const Form* form, char letter) {
  Bar bar;
  // Reads the bar anew at each call and places or draws nothing; the reference is released on
  // return.
  if (!form || letter == 0 || !ReadBar(*form, &bar)) return 0;
  return ShortcutIn(bar, letter);
}

uint16_t GUI_MenuRun(Form* form) {
  GuiState* state = GUI_State();
  if (!state || !form) return 0;
  // Stays set for the whole run; there is no return between here and the line that clears it.
  state->popupTracking = true;
  // A pen already down went down on the form: its lifting is the form's.
  state->penTaken = false;
  FORM_Click(nullptr);
  Session session(form, state);
  // The screen is asked for only once the bar has been read completely.
  const bool shown = ReadBar(*form, &session.bar) && SURF_Screen(&session.screen) == ERR_NONE;
  if (shown) {
    Prepare(&session);
    Open(&session);
    Loop(&session);
    Finish(&session);
    // The row of a chosen item is kept too, so the next opening starts with it highlighted.
    form->menuCurrent = session.current;
    form->menuRow = session.row;
  } else {
    INPUT_State(INPUT_WAIT_NO_KEY, nullptr, nullptr, nullptr);
  }
  INPUT_State(INPUT_WAIT_PEN_UP, nullptr, nullptr, nullptr);
  // Still set only when the menus ended in the middle of a press. This follows the wait because
  // DropPressRest does nothing unless the lifting is in the queue.
  if (session.pressing) DropPressRest(state);
  SURF_Free(&session.screen);
  if (session.saveFailed) FORM_RepaintAll();
  state->popupTracking = false;
  FORM_HeldPenUpGive(state);
  return session.chosen;
}
