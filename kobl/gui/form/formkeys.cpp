// Key dispatch, keyboard navigation, and what a used control does.
#include <algorithm>
#include <climits>

#include "gui/controls/control.h"
#include "gui/controls/field.h"
#include "gui/dialogs/colorpicker.h"
#include "gui/dialogs/datepicker.h"
#include "gui/dialogs/timepicker.h"
#include "gui/form/formload.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "gui/input/input.h"
#include "gui/menu/menu.h"
#include "machine/system.h"

namespace {

// Bounds the walk in NavigationTarget: two hidden controls whose targets name each other would
// otherwise send it round without end.
constexpr int kNavigationStepsMax = 100;
constexpr uint32_t kAuto = FCC("AUTO");
constexpr uint32_t kEnter = 13, kEscape = 27, kTab = 9;

// Translates the three modifier bits the dispatcher knows from the input word to the system's own;
// other bits are dropped.
uint32_t SysModifiers(uint32_t word) {
  uint32_t modifiers = 0;
  if (word & INPUT_MOD_SHIFT) modifiers |= SYS_MOD_SHIFT;
  if (word & INPUT_MOD_CONTROL) modifiers |= SYS_MOD_CONTROL;
  if (word & INPUT_MOD_ALT) modifiers |= SYS_MOD_ALT;
  return modifiers;
}

// What event handlers and form results get as the control's identity: its tag when it has one,
// otherwise its number.
intptr_t IdOf(const FormControl& control) { return control.tag ? intptr_t(control.tag) : intptr_t(control.id); }

// Gives null for -1 and for an index past the end, so the form's selected and focused indices can
// be passed in unchecked. The pointer goes into the controls vector and lasts only until that
// vector changes size.
FormControl* At(Form* form, int32_t index) {
  return index >= 0 && size_t(index) < form->controls.size() ? &form->controls[size_t(index)] : nullptr;
}

// A wheel direction covers nine consecutive codes, base to base + 8, and they are all treated
// alike.
bool IsWheel(uint32_t key, uint32_t base) { return key >= base && key <= base + 8; }

// The control that Enter or Escape chooses: a button index + 1, or a code.
FormControl* Chosen(Form* form, uint32_t choice) {
  if (choice == 0) return nullptr;
  if (choice <= uint32_t(FORM_BUTTONS_MAX)) {
    for (FormControl& control : form->controls) {
      // The reader numbers the captions of a row from 1 in item, so the stored choice compares
      // directly: choice 2 is the row's second button.
      if (control.kind == FCC("BTNS") && control.item == int32_t(choice)) return &control;
    }
    return nullptr;
  }
  return CTL_Find(form, choice);
}

bool Usable(const FormControl& control) { return !(control.flags & (CTL_FLAG_HIDDEN | CTL_FLAG_UNUSABLE)); }

// The control used from the keyboard, as a tap on its centre would use it.
void UseByKey(Form* form, FormControl* control) {
  if (!control || !Usable(*control)) return;
  // The index is needed besides the pointer, because the selection and FORM_UseControl both work
  // by index.
  const int32_t index = FORM_IndexOf(*form, control);
  const FormGeometry& g = control->geometry;
  const int32_t x = g.value[FORM_X] + g.value[FORM_W] / 2;
  const int32_t y = g.value[FORM_Y] + g.value[FORM_H] / 2;
  form->selected = index;
  // A HOTS control has no press and release here: it clicks and is used at once, as the pen
  // dispatcher does it.
  if (control->kind == FCC("HOTS")) {
    FORM_Click(control);
    FORM_UseControl(form, index, x, y);
    return;
  }
  // A control that refuses the press is not clicked or used, though it has become the selection by
  // now.
  if (!CTL_PenDown(form, control, x, y)) return;
  FORM_Click(control);
  // Released at the very point it was pressed. The control is painted before its use, because the
  // use may run a handler or a whole pop-up form.
  const bool used = CTL_PenRelease(form, control, x, y);
  CTL_Paint(form, control);
  if (used) FORM_UseControl(form, index, x, y);
}

void SelectIndex(Form* form, int32_t index) {
  // The selection changes before the old control is painted, so the painting already finds it
  // deselected. An index outside the list leaves the form with no valid selection and ends here.
  const int32_t before = form->selected;
  form->selected = index;
  if (FormControl* old = At(form, before)) CTL_Paint(form, old);
  FormControl* control = At(form, index);
  if (!control) return;
  // The field loses the focus as the selection leaves it: the walk goes on
  // from the selection, and typing goes where the selection is.
  if (FormControl* focused = At(form, form->focused); focused && focused != control) FIELD_Focus(form, focused, 0);
  if (control->kind == FCC("FELD")) FIELD_Focus(form, control, 3);
  GUI_FormRedraw(form, false);
}

// Tab and Enter move along the controls in the order of the description.
void MoveInOrder(Form* form, bool backwards) {
  const int32_t count = int32_t(form->controls.size());
  if (count == 0) return;
  // The focus comes before the selection as the starting point here; Navigate asks them the other
  // way round.
  const int32_t from = form->focused >= 0 ? form->focused : form->selected;
  for (int32_t step = 1; step <= count; ++step) {
    // Wraps at both ends: with 5 controls, forward from 4 gives (4 + 1 + 5) % 5 = 0 and backwards
    // from 0 gives (0 - 1 + 5) % 5 = 4. With no start, the bases -1 and 0 make the first step land
    // on the first or the last control. The last step comes back to the start, so a lone
    // selectable control is chosen again.
    const int32_t index = ((from < 0 ? (backwards ? 0 : -1) : from) + (backwards ? -step : step) % count + count) % count;
    if (CTL_Selectable(form->controls[size_t(index)])) {
      FORM_Click(&form->controls[size_t(index)]);
      SelectIndex(form, index);
      return;
    }
  }
}

// A direction as a unit step, with y growing downwards, and the plain arrow key that stands for it
// in events; wheel codes are folded into up and down.
struct Direction {
  uint32_t key;
  int dx, dy;
};

// Whatever is not up, down or left comes out as right, so callers must have passed the key through
// IsNavigationKey first.
Direction DirectionOf(uint32_t key) {
  if (key == GUI_KEY_UP || IsWheel(key, GUI_KEY_WHEEL_UP)) return {GUI_KEY_UP, 0, -1};
  if (key == GUI_KEY_DOWN || IsWheel(key, GUI_KEY_WHEEL_DOWN)) return {GUI_KEY_DOWN, 0, 1};
  if (key == GUI_KEY_LEFT) return {GUI_KEY_LEFT, -1, 0};
  return {GUI_KEY_RIGHT, 1, 0};
}

// One of dx and dy is always zero, so testing dy first is enough to pick among the four targets.
uint32_t TargetCode(const FormControl& control, const Direction& d) {
  if (d.dy < 0) return control.tabUp;
  if (d.dy > 0) return control.tabDown;
  return d.dx < 0 ? control.tabLeft : control.tabRight;
}

// The nearest selectable control whose centre lies that way.
int32_t Nearest(const Form& form, int32_t from, const Direction& d) {
  const FormGeometry& here = form.controls[size_t(from)].geometry;
  const int64_t cx = here.value[FORM_X] + here.value[FORM_W] / 2, cy = here.value[FORM_Y] + here.value[FORM_H] / 2;
  int32_t best = -1;
  int64_t bestScore = INT64_MAX;
  for (size_t i = 0; i < form.controls.size(); ++i) {
    if (int32_t(i) == from || !CTL_Selectable(form.controls[i])) continue;
    const FormGeometry& g = form.controls[i].geometry;
    const int64_t x = g.value[FORM_X] + g.value[FORM_W] / 2 - cx, y = g.value[FORM_Y] + g.value[FORM_H] / 2 - cy;
    const int64_t along = d.dx * x + d.dy * y;
    // Controls level with the start or behind it are out, however near they are.
    if (along <= 0) continue;
    const int64_t across = d.dx != 0 ? y : x;
    // Sideways distance counts double, which favours controls in line with the start. Going right,
    // a centre 40 along and 10 across scores 60 and loses to one 55 straight ahead.
    const int64_t score = along + 2 * (across < 0 ? -across : across);
    // The strict comparison lets the earlier control in the description win a tie.
    if (score < bestScore) bestScore = score, best = int32_t(i);
  }
  return best;
}

// Where the selection goes from a control: its Tab* target (Auto when it
// names none), past hidden controls along their own targets.
int32_t NavigationTarget(Form* form, int32_t from, const Direction& d) {
  int32_t at = from;
  for (int step = 0; step < kNavigationStepsMax; ++step) {
    const uint32_t code = TargetCode(form->controls[size_t(at)], d);
    // Nearest returns selectable controls only, so the walk goes on past this step only through
    // explicitly named targets.
    const int32_t next = code == 0 || code == kAuto ? Nearest(*form, at, d) : FORM_IndexOf(*form, CTL_Find(form, code));
    // Coming back to the start counts as having no target, so the caller reports that instead of
    // selecting the same control again.
    if (next < 0 || next == from) return -1;
    if (CTL_Selectable(form->controls[size_t(next)])) return next;
    at = next;
  }
  return -1;
}

void Navigate(Form* form, uint32_t key) {
  const Direction d = DirectionOf(key);
  const int32_t from = form->selected >= 0 ? form->selected : form->focused;
  // With neither a selection nor a focus there is no place to measure from; left and up then enter
  // the form from its end, right and down from its beginning.
  if (from < 0) {
    MoveInOrder(form, d.dx < 0 || d.dy < 0);
    return;
  }
  const int32_t to = NavigationTarget(form, from, d);
  const intptr_t selectedId = IdOf(form->controls[size_t(from)]);
  if (to < 0) {
    // The handler is told that nothing lies that way; its answer is ignored and the selection
    // stays.
    const intptr_t args[] = {intptr_t(d.key), selectedId};
    GUI_FormEvent(form, GUI_EVENT_NO_TARGET, args, 2);
    return;
  }
  const intptr_t args[] = {intptr_t(d.key), selectedId, IdOf(form->controls[size_t(to)])};
  // A handler that returns nonzero has dealt with the move itself, so there is neither a click nor
  // a change of selection.
  if (GUI_FormEvent(form, GUI_EVENT_SELECTION, args, 3) != 0) return;
  FORM_Click(&form->controls[size_t(to)]);
  SelectIndex(form, to);
}

bool IsNavigationKey(uint32_t key) {
  return key == GUI_KEY_UP || key == GUI_KEY_DOWN || key == GUI_KEY_LEFT || key == GUI_KEY_RIGHT ||
         IsWheel(key, GUI_KEY_WHEEL_UP) || IsWheel(key, GUI_KEY_WHEEL_DOWN);
}

void EnterOrEscape(Form* form, uint32_t key) {
  FormControl* chosen = Chosen(form, key == kEnter ? form->defaultControl : form->escapeControl);
  // Enter falls back to moving on only when no default control is found. One that is found but
  // hidden or unusable makes Enter do nothing, and Escape without a control does nothing either.
  if (chosen) {
    UseByKey(form, chosen);
  } else if (key == kEnter) {
    MoveInOrder(form, false);
  }
}

void CopyRowIntoTrigger(FormControl* trigger, FormControl* list, int32_t row) {
  // Other kinds of trigger keep their own caption when a row is chosen.
  if (trigger->kind != FCC("PTRG") && trigger->kind != FCC("STRG")) return;
  if (const char* text = CTL_GetText(list, row)) CTL_SetText(trigger, 0, text);
}

void OpenList(Form* form, FormControl* trigger) {
  FormControl* list = CTL_Find(form, trigger->target);
  if (!list) return;
  const int32_t row = int32_t(CTL_Command(list, 0));
  // A negative row means nothing was chosen: the trigger keeps its text and no event is sent.
  if (row < 0) return;
  CopyRowIntoTrigger(trigger, list, row);
  // The choice is reported as a use of the list, not of the trigger, with zeros for the position.
  // The trigger's caption is already changed when the handler runs, and the handler's answer is
  // ignored.
  const intptr_t args[] = {IdOf(*list), reinterpret_cast<intptr_t>(list), intptr_t(list->kind), 0, 0};
  GUI_FormEvent(form, GUI_EVENT_CONTROL, args, 5);
  CTL_Draw(trigger);
}

// Runs another form over this one and drops its result; a form that fails to load is passed over
// without a message.
void RunPopup(uint32_t name) {
  Form* popup = nullptr;
  if (GUI_FormLoad(&popup, name, 0) != ERR_NONE) return;
  GUI_FormRun(popup);
  GUI_FormFree(&popup);
}

void StepValue(Form* form, uint32_t target, int32_t step) {
  FormControl* control = CTL_Find(form, target);
  if (!control) return;
  // Without a positive dragMax the ceiling is INT16_MAX. With dragMax 10, a step up from 10 stays
  // at 10, and a step down from 0 stays at 0.
  const int32_t highest = control->dragMax > 0 ? control->dragMax : INT16_MAX;
  CTL_SetValue(control, std::clamp(CTL_GetValue(control) + step, int32_t(0), highest));
}

// The control's behaviour element, once its handler left event 8 alone.
void Behave(Form* form, FormControl* control) {
  const uint32_t target = control->target;
  switch (control->behaviour) {
    case FCC("Lstg"): OpenList(form, control); return;
    case FCC("Popu"): RunPopup(target); return;
    case FCC("Goto"): form->result = target; return;
    case FCC("Rtrn"): form->result = target; return;
    case FCC("Scup"): CTL_Scroll(CTL_Find(form, target), 1, -1, true); return;
    case FCC("Scdn"): CTL_Scroll(CTL_Find(form, target), 1, 1, true); return;
    case FCC("Vlup"): StepValue(form, target, 1); return;
    case FCC("Vldn"): StepValue(form, target, -1); return;
    // The five text commands pass null in place of a control, so the target of the control used
    // plays no part.
    case FCC("CtTx"): CTL_Command(nullptr, 1); return;
    case FCC("CpTx"): CTL_Command(nullptr, 2); return;
    case FCC("PsTx"): CTL_Command(nullptr, 3); return;
    case FCC("SlTx"): CTL_Command(nullptr, 4); return;
    case FCC("UnTx"): CTL_Command(nullptr, 5); return;
    case FCC("CPck"): GUI_PickColorInto(CTL_Find(form, target)); return;
    case FCC("DPck"): GUI_PickDateInto(CTL_Find(form, target)); return;
    case FCC("TPck"): GUI_PickTimeInto(CTL_Find(form, target)); return;
    case FCC("KDwn"): {
      // The key is the element's number or, when that is 0, the first byte of the caption: "7"
      // pushes 55. An empty caption yields 0 and pushes nothing. The cast to uint8_t keeps bytes
      // above 127 from turning negative.
      const uint32_t key = target != 0 ? target : (control->texts.empty() ? 0 : uint8_t(control->texts[0][0]));
      if (key != 0) INPUT_Push(key, key, 0, 0);
      return;
    }
    default: break;
  }
  // HpTx and Keyb have no effect here.
  if (control->behaviour != 0) return;
  const bool button = control->kind == FCC("BUTN") || control->kind == FCC("BTNS");
  // A plain button ends only a modal form or an alert. A BTNS button gives its place in the row
  // counted from 1, a BUTN its tag or number.
  if (button && (form->options & (FORM_OPTION_MODAL | FORM_OPTION_ALERT))) {
    form->result = control->kind == FCC("BTNS") ? uint32_t(control->item) : uint32_t(IdOf(*control));
  }
}

}  // namespace

void FORM_Click(const FormControl* control) {
  // A null control clicks like any other unless clicks are muted.
  if (GUI_ClickMuted() || (control && (control->flags & CTL_FLAG_SILENT))) return;
  GUI_PlaySound(0);
}

void FORM_UseControl(Form* form, int32_t index, int32_t x, int32_t y) {
  FormControl* control = At(form, index);
  if (!control) return;
  const intptr_t args[] = {IdOf(*control), reinterpret_cast<intptr_t>(control), intptr_t(control->kind), x, y};
  // The form's handler goes first; only when it returns 0 does the control's own behaviour run. x
  // and y are relative to the form.
  if (GUI_FormEvent(form, GUI_EVENT_CONTROL, args, 5) != 0) return;
  Behave(form, control);
}

void FORM_KeyDispatch(Form* form, uint32_t key, uint32_t word) {
  // The Menu key goes straight to the menu and is not offered to the form's key handler.
  if (key == GUI_KEY_MENU) {
    if (const uint16_t command = GUI_MenuRun(form)) GUI_FormMenuCommand(form, command);
    return;
  }
  const intptr_t args[] = {intptr_t(key)};
  if (GUI_FormEvent(form, GUI_EVENT_KEY, args, 1) != 0) return;
  const uint32_t modifiers = SysModifiers(word);
  // Escape leaves a form that has an Escape control even from a field with
  // text, which would take it as a deletion.
  if (key == kEscape && Chosen(form, form->escapeControl)) {
    EnterOrEscape(form, key);
    return;
  }
  // The focused field sees the key before Enter, Tab and the arrows get their form-wide meaning,
  // so it can keep them for itself.
  if (FormControl* field = At(form, form->focused); field && FIELD_Key(form, field, key, modifiers)) return;
  FormControl* selected = At(form, form->selected);
  if (key == kEnter || key == kEscape) {
    EnterOrEscape(form, key);
  } else if (key == kTab || key == GUI_KEY_NEXT || key == GUI_KEY_PREVIOUS) {
    // Shift reverses GUI_KEY_NEXT as well as Tab; GUI_KEY_PREVIOUS goes backwards with or without
    // it.
    MoveInOrder(form, key == GUI_KEY_PREVIOUS || (modifiers & SYS_MOD_SHIFT));
  } else if (key == GUI_KEY_SELECT) {
    UseByKey(form, selected);
  } else if (selected && CTL_KeyPress(form, selected, key, modifiers)) {
    return;
  } else if (IsNavigationKey(key)) {
    Navigate(form, key);
  }
}
