// Loading, running and freeing forms: the stack of open forms and the
// modal loop every form runs in.
#include "gui/form/formrun.h"

#include <algorithm>

#include "graphics/surface.h"
#include "gui/controls/control.h"
#include "gui/controls/field.h"
#include "gui/form/formload.h"
#include "gui/form/formrun_internal.h"
#include "gui/form/guimodule.h"
#include "gui/input/input.h"
#include "machine/debug.h"
#include "machine/strformat.h"
#include "machine/sysinput.h"
#include "machine/system.h"
#include "machine/timesecs.h"

namespace {

// The two answers the runtime itself can give for a run. RunLoop also tests for 'STOP' to tell a
// quitting program from an ordinary result.
constexpr uint32_t kResultError = FCC("ERR!");
constexpr uint32_t kResultStop = FCC("STOP");
constexpr int32_t kDefaultTickMs = 100;
// One timer number serves the loops of all forms, nested ones included, so a run that ends has to
// start it again for the form below.
constexpr uint32_t kLoopTimer = 1;
constexpr size_t kMessageMax = 1024;

void BadOptions() { DBG_Print(FCC("REPO"), 0, 0, -1, "GUI_FormLoad: Bad parameters (non-longword aligned tag?)\n"); }

// The first matching option decides: a form marked both error and confirmation plays only the
// error sound, and one with none of these options stays silent.
void PlayKindSound(const Form& form) {
  if (form.options & FORM_OPTION_ERROR) GUI_PlaySound(2);
  else if (form.options & FORM_OPTION_CONFIRMATION) GUI_PlaySound(4);
  else if (form.options & (FORM_OPTION_INFORMATION | FORM_OPTION_WARNING)) GUI_PlaySound(1);
}

// Takes the pairs up to count or to a zero option, whichever comes first; a last option without a
// value gets 0. An unknown option returns false, but the pairs before it have already been applied
// to the form.
bool TakeOptions(Form* form, const uintptr_t* options, size_t count) {
  for (size_t i = 0; i < count; i += 2) {
    const uintptr_t option = options[i];
    if (option == 0) break;
    const uintptr_t value = i + 1 < count ? options[i + 1] : 0;
    switch (option) {
      // Flags are added to those already there, while the other options replace the earlier value.
      case GUI_RUN_FLAGS: form->extraOptions |= uint32_t(value); break;
      case GUI_RUN_HANDLER: form->handler = reinterpret_cast<FormHandler>(value); break;
      case GUI_RUN_VALUE: form->handlerValue = value; break;
      case GUI_RUN_TICK: form->tickMs = int32_t(value); break;
      default: return false;
    }
  }
  return true;
}

// Every selected field takes the focus; the default control starts as the
// keyboard's selection.
void StartSelection(Form* form) {
  for (size_t i = 0; i < form->controls.size(); ++i) {
    FormControl& control = form->controls[i];
    if (control.kind == FCC("FELD") && (control.flags & CTL_FLAG_SELECTED)) {
      FIELD_Focus(form, &control, (control.flags & CTL_FLAG_SELECT_ALL) ? 3 : 1);
    }
  }
  // A selection already made is kept, and the default control is then not looked for.
  if (form->selected >= 0) return;
  const uint32_t choice = form->defaultControl;
  FormControl* chosen = nullptr;
  // The default is either a button number or a control ID. With 2 the 'BTNS' control whose item is
  // 2 is chosen, while a value above FORM_BUTTONS_MAX is looked up as an ID.
  if (choice > 0 && choice <= FORM_BUTTONS_MAX) {
    for (FormControl& control : form->controls) {
      if (control.kind == FCC("BTNS") && control.item == int32_t(choice)) chosen = &control;
    }
  } else if (choice != 0) {
    chosen = CTL_Find(form, choice);
  }
  if (chosen) form->selected = FORM_IndexOf(*form, chosen);
}

// redrawPending is 0 for nothing, 1 for the contents and 2 for a full draw. The handler hears of
// the redraw only when its form is on top.
void DrawPending(Form* form) {
  if (form->redrawPending == 0) return;
  FORM_Draw(form, form->redrawPending == 2);
  if (form == GUI_FormCurrent()) GUI_FormEvent(form, GUI_EVENT_REDRAWN, nullptr, 0);
}

void BlinkCaret(Form* form) {
  if (form->focused < 0 || size_t(form->focused) >= form->controls.size()) return;
  FIELD_Blink(form, &form->controls[size_t(form->focused)], TIME_Ticks() / 1000);
}

// Gives the queued pens to the form, oldest first, until the queue is empty or the form has a
// result; pens behind that point stay queued.
void TakePens(Form* form, GuiState* state) {
  while (state->penCount > 0 && !form->result) {
    const GuiPenEvent pen = state->pens[0];
    // The pen leaves the queue before it is dispatched, so that a loop started by the dispatch and
    // reading the same queue does not meet it again.
    std::move(state->pens.begin() + 1, state->pens.begin() + state->penCount, state->pens.begin());
    --state->penCount;
    FORM_PenDispatch(form, pen);
  }
}

// Takes at most one key a pass, read through the form's own key mapping set. While a pop-up is
// tracking, the keys stay in the queue.
void TakeKey(Form* form, const GuiState& state) {
  if (state.popupTracking || INPUT_Pending() == 0) return;
  uint32_t code = 0, key = 0, modifiers = 0;
  if (INPUT_Next(form->keySet, &code, &key, &modifiers) != ERR_NONE) return;
  FORM_KeyDispatch(form, code, modifiers);
}

// One pass draws, waits for messages, then takes pens, timers, shortcuts and a key in that order.
// The loop ends only with a non-zero result that the handler has not refused.
uint32_t RunLoop(Form* form, GuiState* state) {
  for (;;) {
    if (form->options & FORM_OPTION_REDRAW) {
      // Cleared before the event is sent, so that a relayout requested by the handler itself is
      // kept for the next pass.
      form->options &= ~FORM_OPTION_REDRAW;
      GUI_FormEvent(form, GUI_EVENT_RELAYOUT, nullptr, 0);
    }
    DrawPending(form);
    // Names the loop that is in its wait. The depth was raised before RunLoop, so it is at least 1
    // here and 0 can mean that no loop is waiting.
    state->yieldingLoop = state->loopDepth;
    FORM_YieldUnlessKeys();
    state->yieldingLoop = 0;
    TakePens(form, state);
    FORM_TimersTake(form, state);
    FORM_ShortcutTake(form, state);
    BlinkCaret(form);
    TakeKey(form, *state);
    // Drawn again here so that what the input changed is shown before a result can end the loop.
    DrawPending(form);
    // Quitting only fills an empty result; one already set in this pass goes through the close
    // event first.
    if (state->quit && form->result == 0) form->result = kResultStop;
    if (form->result == 0) continue;
    // The handler may refuse any result but 'STOP', so it cannot keep the form open when the
    // program quits. A refusal clears the result and the loop goes on.
    if (form->result != kResultStop && GUI_FormEvent(form, GUI_EVENT_CLOSE, nullptr, 0) != 0) {
      form->result = 0;
      continue;
    }
    return form->result;
  }
}

// Walks the links rather than the forms, so the top form and one in the middle of the stack are
// taken out the same way. A form not on the stack changes nothing.
void Unlink(Form* form) {
  GuiState* state = GUI_State();
  if (!state) return;
  for (Form** at = &state->top; *at; at = &(*at)->below) {
    if (*at != form) continue;
    *at = form->below;
    return;
  }
}

// The alert's message filled with the caller's arguments, and the alert
// fitted to it.
void FormatMessage(Form* form, const StrArg* args, size_t count) {
  for (FormControl& control : form->controls) {
    if (control.kind != FCC("MESS") || control.texts.empty()) continue;
    char message[kMessageMax] = "";
    STR_FormatArgs(message, uint16_t(sizeof message), control.texts[0].c_str(), args, count);
    control.texts[0] = message;
  }
  // The first layout was made for the unformatted text, so the form is laid out again with the
  // final message.
  FORM_LayoutForScreen(form);
}

}  // namespace

void FORM_YieldUnlessKeys() {
  if (INPUT_Pending() > 0) SYS_DispatchWaiting();
  else SYS_Yield();
}

// Works by address: a control of another form, or null, gives -1, and the third control gives 2.
// The pointer must come from the form's current control array.
int32_t FORM_IndexOf(const Form& form, const FormControl* control) {
  if (!control || form.controls.empty() || control < &form.controls.front() || control > &form.controls.back()) return -1;
  return int32_t(control - &form.controls.front());
}

ErrCode GUI_FormLoadArgs(Form** out, uint32_t idOrName, uint32_t options, const StrArg* args, size_t count) {
  *out = nullptr;
  GuiState* state = GUI_State();
  if (!state) return ERR_GUI_NOT_STARTED;
  const FourCharCode type = (options & GUI_LOAD_ALERT) ? FCC("ALRT") : FCC("FORM");
  uint32_t loadOptions = state->top ? FORM_LOAD_OVER : FORM_LOAD_BOTTOM;
  const bool formatted = (options & GUI_LOAD_FORMATTED) != 0;
  // The message is about to be overwritten with this call's arguments, so the layout belongs to
  // this call alone.
  if (formatted) loadOptions |= FORM_LOAD_NO_CACHE;
  Form* form = nullptr;
  const ErrCode error = FORM_Load(&form, type, idOrName, loadOptions, nullptr);
  if (error != ERR_NONE) return error;
  if (formatted) FormatMessage(form, args, count);
  // The form is not yet on the stack here, so a failure only has to free it.
  if (!FORM_SurfaceMake(form)) {
    FORM_Free(&form);
    return ERR_GUI_CANNOT_BUILD;
  }
  form->below = state->top;
  // Remembers the field that had the focus below; GUI_FormFree gives the focus back to it.
  if (form->below && form->below->focused >= 0) form->below->focusedBefore = form->below->focused;
  state->top = form;
  form->redrawPending = 2;
  *out = form;
  return ERR_NONE;
}

// Bad options return before the open event and before the timer is started. The form stays loaded
// and on the stack after the run; the caller frees it with GUI_FormFree.
uint32_t GUI_FormRunArgs(Form* form, const uintptr_t* options, size_t count) {
  GuiState* state = GUI_State();
  if (!state || !form) return kResultError;
  if (!TakeOptions(form, options, count)) {
    BadOptions();
    return ERR_GUI_BAD_PARAMETERS;
  }
  // Clears the result of an earlier run, which would otherwise end the loop in its first pass.
  form->result = 0;
  PlayKindSound(*form);
  StartSelection(form);
  GUI_FormEvent(form, GUI_EVENT_OPEN, nullptr, 0);
  const int32_t tick = form->tickMs > 0 ? form->tickMs : kDefaultTickMs;
  // A form with a timer of its own needs passes at least every 100 ms: a tick of 250 is cut to
  // 100, one of 40 stays.
  SYS_TimerStart(kLoopTimer, uint32_t(form->timerMs > 0 ? std::min(tick, kDefaultTickMs) : tick));
  ++state->loopDepth;
  const uint32_t result = RunLoop(form, state);
  --state->loopDepth;
  if (form->below) {
    const int32_t belowTick = form->below->tickMs > 0 ? form->below->tickMs : kDefaultTickMs;
    SYS_TimerStart(kLoopTimer, uint32_t(belowTick));
  }
  return result;
}

void GUI_FormFree(Form** var) {
  if (!var || !*var) return;
  Form* form = *var;
  // Read now, with the link to the form below, because the form is gone after FORM_Free.
  const bool modal = form->options & (FORM_OPTION_MODAL | FORM_OPTION_ALERT);
  // Must come before the saved background is freed.
  FORM_RestoreBackground(form);
  Form* below = form->below;
  Unlink(form);
  SURF_Free(&form->surface);
  SURF_Free(&form->savedBackground);
  FORM_Free(var);
  if (!below) return;
  // After a modal form or an alert, the restored background already shows what lay beneath;
  // otherwise the form below is drawn in full.
  if (!modal) FORM_Draw(below, true);
  if (below->focusedBefore >= 0 && size_t(below->focusedBefore) < below->controls.size()) {
    FIELD_Focus(below, &below->controls[size_t(below->focusedBefore)], 1);
    below->focusedBefore = -1;
  }
}

Form* GUI_FormCurrent() {
  const GuiState* state = GUI_State();
  return state ? state->top : nullptr;
}

// An ID that matches no control takes the text focus away when which is 1, and leaves the keyboard
// selection alone when it is 0.
void GUI_FormSetFocus(Form* form, int32_t which, uint32_t value) {
  if (!form) return;
  if (which == 2) {
    form->keySet = value;
    return;
  }
  FormControl* control = CTL_Find(form, value);
  const int32_t index = FORM_IndexOf(*form, control);
  if (which == 1) {
    if (form->focused >= 0 && form->focused != index) FIELD_Focus(form, &form->controls[size_t(form->focused)], 0);
    if (control && control->kind == FCC("FELD")) FIELD_Focus(form, control, 1);
    return;
  }
  if (index < 0) return;
  const int32_t before = form->selected;
  form->selected = index;
  if (before >= 0) CTL_Paint(form, &form->controls[size_t(before)]);
  GUI_FormRedraw(form, false);
}

void GUI_FormRedraw(Form* form, bool full) {
  if (!form) return;
  // The stronger request wins: a partial redraw asked for while a full one is pending leaves it at
  // 2.
  form->redrawPending = std::max(form->redrawPending, full ? 2 : 1);
}

// Lays out every open form before drawing them in a second round, both from the bottom up, so that
// the upper forms end on top. The saved backgrounds are dropped because they hold the screen as it
// was before the change.
void GUI_FormRelayoutAll() {
  GuiState* state = GUI_State();
  if (!state) return;
  GUI_ScreenChanged();
  std::vector<Form*> stack;
  for (Form* form = state->top; form; form = form->below) stack.push_back(form);
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    Form* form = *it;
    SURF_Free(&form->savedBackground);
    FORM_LayoutForScreen(form);
    FORM_SurfaceMake(form);
    form->options |= FORM_OPTION_REDRAW;
    form->redrawPending = 2;
  }
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) FORM_Draw(*it, true);
}
