// The form runtime: loading, running and freeing forms, the stack of open
// forms, the window's messages and the events a form's handler receives.
#pragma once

#include <cstdint>

#include "gui/form/form.h"
#include "machine/strformat.h"
#include "machine/types.h"

// Event codes a handler receives.
enum : int32_t {
  GUI_EVENT_TICK = 0,          // pen x, pen y (-1 when up)
  GUI_EVENT_OPEN = 2,
  GUI_EVENT_REDRAWN = 3,
  GUI_EVENT_CLOSE = 4,         // non-zero refuses: the form runs on
  GUI_EVENT_PEN_OUTSIDE = 5,   // x, y
  GUI_EVENT_PEN_UP = 6,        // x, y relative to the form
  GUI_EVENT_PEN_MOVE = 7,      // x, y relative to the form
  GUI_EVENT_CONTROL = 8,       // control ID, control, kind, x, y
  GUI_EVENT_KEY = 9,           // key code
  GUI_EVENT_MENU = 10,         // command code
  GUI_EVENT_RELAYOUT = 12,
  GUI_EVENT_DRAG = 13,         // control ID, control, kind, x, y
  GUI_EVENT_SELECTION = 14,    // key, selected ID, new ID; non-zero refuses
  GUI_EVENT_NO_TARGET = 15,    // key, selected ID
  GUI_EVENT_USER_DRAW = 17,    // control ID, control, flag word
};

// Options of GUI_FormRun, in pairs, ending with 0.
enum : uint32_t {
  GUI_RUN_FLAGS = 1,
  GUI_RUN_HANDLER = 2,
  GUI_RUN_VALUE = 3,
  GUI_RUN_TICK = 4,
};
constexpr uint32_t GUI_RUN_CLOSE_OUTSIDE = 0x40000000;

// The library's named keys (characters are 1..255).
enum : uint32_t {
  GUI_KEY_MENU = FCC("MENU"), GUI_KEY_SELECT = FCC("SLCT"), GUI_KEY_NEXT = FCC("TNXT"),
  GUI_KEY_PREVIOUS = FCC("TPRV"), GUI_KEY_UP = FCC("MVUP"), GUI_KEY_DOWN = FCC("MVDN"),
  GUI_KEY_LEFT = FCC("MVLF"), GUI_KEY_RIGHT = FCC("MVRT"), GUI_KEY_PAGE_UP = FCC("SCUP"),
  GUI_KEY_PAGE_DOWN = FCC("SCDN"), GUI_KEY_BACK = FCC("BACK"), GUI_KEY_WHEEL_UP = FCC("WUP1"),
  GUI_KEY_WHEEL_DOWN = FCC("WDN1"),
};

// Loads a FORM (an ALRT with GUI_LOAD_ALERT) by number or name, laid out
// through the forms cache; with GUI_LOAD_FORMATTED the alert's message is
// formatted with args and the cache is not used. -1 when the resource is
// missing, ERR_GUI_CANNOT_BUILD when it cannot be built.
enum : uint32_t {
  GUI_LOAD_ALERT = 0x1,
  GUI_LOAD_FORMATTED = 0x80000000,
};
ErrCode GUI_FormLoadArgs(Form** out, uint32_t idOrName, uint32_t options, const StrArg* args, size_t count);
inline ErrCode GUI_FormLoad(Form** out, uint32_t idOrName, uint32_t options) {
  return GUI_FormLoadArgs(out, idOrName, options, nullptr, 0);
}

// Runs the form modally until it has a result; 'ERR!' without the module
// or the form, 'STOP' when the program must quit.
uint32_t GUI_FormRunArgs(Form* form, const uintptr_t* options, size_t count);
template <typename... Options>
uint32_t GUI_FormRun(Form* form, Options... options) {
  const uintptr_t list[] = {uintptr_t(options)..., 0};
  return GUI_FormRunArgs(form, list, sizeof...(Options));
}

void GUI_FormFree(Form** var);
Form* GUI_FormCurrent();
// which 1: the text focus to the control ID; 0: the keyboard selection; 2:
// the form's key mapping set.
void GUI_FormSetFocus(Form* form, int32_t which, uint32_t value);
void GUI_FormRedraw(Form* form, bool full);
void GUI_FormRelayoutAll();

// Runs a menu command (by its number): event 10 with the command's name,
// then, when the handler leaves it, the library's commands (cut, copy,
// paste, select all and undo on the focused field; EXIT quits).
void GUI_FormMenuCommand(Form* form, uint16_t command);

// Sends an event to the form's handler; its answer (0 without a handler).
int32_t GUI_FormEvent(Form* form, int32_t event, const intptr_t* args, int32_t count);
// Marks the form's surface as changed so that the screen shows it.
void GUI_FormShowArea(Form* form, int32_t x, int32_t y, int32_t width, int32_t height);

// The colour of a scheme slot, 0x00RRGGBB.
uint32_t GUI_SchemeColor(int32_t slot);
// The form's colour (FormColor), the description's or the scheme's.
uint32_t GUI_FormColor(const Form& form, FormColor which);

// 0 the click, 1 information, 2 error, 3 the alarm, 4 question.
void GUI_PlaySound(int32_t kind);
// Whether clicks are muted (the click-volume preference is 0).
void GUI_ClickMuteSet(bool muted);
bool GUI_ClickMuted();
ErrCode GUI_SystemSet(int32_t what, int32_t value);
