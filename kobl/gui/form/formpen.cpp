// Pen dispatch: the first usable, visible control under the pen takes it;
// it follows the pen while it stays down and is used when the pen is lifted
// on it.
#include "gui/controls/control.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "machine/system.h"

namespace {

// The result of a form closed by a tap beside it when it has no Escape control.
constexpr uint32_t kResultOutside = FCC("OUTS");

// The right and bottom edges are outside: x 10 with width 20 covers 10 to 29, so two controls that
// touch never both hold a point, and an empty one holds none.
bool Contains(const FormControl& control, int32_t x, int32_t y) {
  const FormGeometry& g = control.geometry;
  return x >= g.value[FORM_X] && y >= g.value[FORM_Y] && x < g.value[FORM_X] + g.value[FORM_W] &&
         y < g.value[FORM_Y] + g.value[FORM_H];
}

// Kinds that only show or hold data let the pen through to a control that lies under them.
bool TakesPen(const FormControl& control) {
  if (control.flags & (CTL_FLAG_UNUSABLE | CTL_FLAG_HIDDEN)) return false;
  const FourCharCode kind = control.kind;
  return kind != FCC("TITL") && kind != FCC("FSTR") && kind != FCC("PLST") && kind != FCC("LABL") &&
         kind != FCC("MESS") && kind != FCC("FBMP") && kind != FCC("TABL");
}

int32_t ControlAt(const Form& form, int32_t x, int32_t y) {
  for (size_t i = 0; i < form.controls.size(); ++i) {
    if (TakesPen(form.controls[i]) && Contains(form.controls[i], x, y)) return int32_t(i);
  }
  return -1;
}

// Paints only the control that loses the selection; the one that gains it is left to the caller.
void Select(Form* form, int32_t index) {
  const int32_t before = form->selected;
  form->selected = index;
  if (before >= 0 && before != index) CTL_Paint(form, &form->controls[size_t(before)]);
}

// Works in screen coordinates, where Contains takes positions relative to the form.
bool Outside(const Form& form, int32_t screenX, int32_t screenY) {
  const FormGeometry& g = form.geometry;
  return screenX < g.value[FORM_X] || screenY < g.value[FORM_Y] || screenX >= g.value[FORM_X] + g.value[FORM_W] ||
         screenY >= g.value[FORM_Y] + g.value[FORM_H];
}

void PenDown(Form* form, int32_t screenX, int32_t screenY) {
  const int32_t x = screenX - form->geometry.value[FORM_X];
  const int32_t y = screenY - form->geometry.value[FORM_Y];
  const int32_t index = ControlAt(*form, x, y);
  if (index < 0) {
    const intptr_t args[] = {x, y};
    if (GUI_FormEvent(form, GUI_EVENT_PEN_OUTSIDE, args, 2) != 0) return;
    // The handler had the first say. A tap on an empty spot within the form leaves it open even
    // when closing from outside is allowed.
    if ((form->extraOptions & GUI_RUN_CLOSE_OUTSIDE) && Outside(*form, screenX, screenY)) {
      const uint32_t escape = form->escapeControl;
      // The form ends as if its Escape control had been used: a choice stored as 2 gives 2, the
      // same result as the row's second button, and a code gives itself.
      form->result = escape > FORM_BUTTONS_MAX ? escape : (escape != 0 ? escape : kResultOutside);
    }
    return;
  }
  FormControl& control = form->controls[size_t(index)];
  // Used as soon as the pen goes down. penControl is not set, so lifting the pen does not use it a
  // second time.
  if (control.kind == FCC("HOTS")) {
    FORM_Click(&control);
    Select(form, index);
    FORM_UseControl(form, index, x, y);
    return;
  }
  // A control that refuses the press is neither selected nor followed.
  if (!CTL_PenDown(form, &control, x, y)) return;
  form->penControl = index;
  Select(form, index);
  CTL_Paint(form, &control);
  FORM_Click(&control);
}

void PenMove(Form* form, int32_t screenX, int32_t screenY) {
  const int32_t x = screenX - form->geometry.value[FORM_X];
  const int32_t y = screenY - form->geometry.value[FORM_Y];
  const intptr_t args[] = {x, y};
  GUI_FormEvent(form, GUI_EVENT_PEN_MOVE, args, 2);
  // The handler's answer does not stop the tracking. The index is checked after the handler has
  // run, since the list itself would not catch an index past its end.
  if (form->penControl >= 0 && size_t(form->penControl) < form->controls.size()) {
    CTL_PenTrack(form, &form->controls[size_t(form->penControl)], x, y);
  }
}

// Takes a position relative to the form; without the title option there is no title row, whatever
// titleHeight holds.
bool InTitleRow(const Form& form, int32_t x, int32_t y) {
  return (form.options & FORM_OPTION_TITLE) && x >= 0 && y >= 0 && x < form.geometry.value[FORM_W] &&
         y < form.titleHeight;
}

void PenUp(Form* form, int32_t screenX, int32_t screenY) {
  const int32_t x = screenX - form->geometry.value[FORM_X];
  const int32_t y = screenY - form->geometry.value[FORM_Y];
  const int32_t index = form->penControl;
  // Cleared before any handler runs, so nothing started from here finds a control still held.
  form->penControl = -1;
  // Lifting the pen on the title with no control held opens the menu, and the form gets no pen-up
  // event for it.
  if (index < 0 && InTitleRow(*form, x, y)) {
    FORM_KeyDispatch(form, GUI_KEY_MENU, 0);
    return;
  }
  const intptr_t args[] = {x, y};
  GUI_FormEvent(form, GUI_EVENT_PEN_UP, args, 2);
  if (index < 0 || size_t(index) >= form->controls.size()) return;
  FormControl& control = form->controls[size_t(index)];
  // The control decides whether the release counts as a use. It is painted in its released state
  // before the use can run a handler.
  const bool used = CTL_PenRelease(form, &control, x, y);
  CTL_Paint(form, &control);
  if (used) FORM_UseControl(form, index, x, y);
}

}  // namespace

void FORM_PenDispatch(Form* form, const GuiPenEvent& pen) {
  switch (pen.kind) {
    case SYS_MSG_PEN_DOWN: PenDown(form, pen.x, pen.y); break;
    case SYS_MSG_PEN_MOVE: PenMove(form, pen.x, pen.y); break;
    case SYS_MSG_PEN_UP: PenUp(form, pen.x, pen.y); break;
    // Any other kind of pen event acts as the Menu key.
    default: FORM_KeyDispatch(form, GUI_KEY_MENU, 0); break;
  }
}
