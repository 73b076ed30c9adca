// The loop's timer: the tick event, the library's timers, and the form
// timer with its countdown bar.
#include <algorithm>

#include "graphics/lines.h"
#include "graphics/rects.h"
#include "gui/controls/control.h"
#include "gui/form/formexpr.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "gui/form/guimodule.h"
#include "gui/input/input.h"
#include "machine/listener.h"
#include "machine/timesecs.h"

namespace {

constexpr int32_t kStepMaxMs = 100;
constexpr uint32_t kBarColor = 0x0080FF;
constexpr int32_t kBarWidthUnits = 25, kBarHeightUnits = 11, kBarInsetUnits = 4;
// A repeating button held down is used again each tick after this delay.
constexpr uint32_t kRepeatDelayMs = 500;

int16_t I16(int32_t v) { return int16_t(std::clamp(v, int32_t(INT16_MIN), int32_t(INT16_MAX))); }

FormRect BarRect(Form* form) {
  if (const FormControl* bar = CTL_Find(form, FCC("TMBR"))) return CTL_GetRect(bar);
  const int32_t units = GUI_UnitScale();
  const int32_t w = FORM_Units(kBarWidthUnits, units), h = FORM_Units(kBarHeightUnits, units);
  const int32_t inset = FORM_Units(kBarInsetUnits, units);
  return FormRect{form->geometry.value[FORM_W] - inset - w, form->geometry.value[FORM_H] - inset - h, w, h};
}

void DrawCountdown(Form* form) {
  if (!form->surface) return;
  const FormRect bar = BarRect(form);
  const int32_t inner = std::max(bar.w - 2, int32_t(0));
  const int32_t left = form->timerMs > 0 ? inner * std::max(form->timerMs - form->timerCount, 0) / form->timerMs : 0;
  GFX_FrameRect(form->surface, nullptr, I16(bar.x), I16(bar.y), I16(bar.w), I16(bar.h), 0x000000, 0);
  GFX_FillRect(form->surface, nullptr, I16(bar.x + 1), I16(bar.y + 1), I16(left), I16(bar.h - 2), kBarColor, 0);
  GFX_FillRect(form->surface, nullptr, I16(bar.x + 1 + left), I16(bar.y + 1), I16(inner - left), I16(bar.h - 2),
               GUI_FormColor(*form, FORM_COLOR_BODY), 0);
  GUI_FormShowArea(form, bar.x, bar.y, bar.w, bar.h);
}

uint32_t SelectedId(const Form& form) {
  if (form.selected < 0 || size_t(form.selected) >= form.controls.size()) return 0;
  const FormControl& control = form.controls[size_t(form.selected)];
  return control.tag ? control.tag : uint32_t(control.id);
}

void AdvanceFormTimer(Form* form) {
  const uint32_t now = TIME_Ticks();
  if (form->timerLastTick != 0) form->timerCount += int32_t(std::min<uint32_t>(now - form->timerLastTick, kStepMaxMs));
  form->timerLastTick = now;
  DrawCountdown(form);
  if (form->timerCount >= form->timerMs && form->result == 0) {
    form->result = form->timerResult != 0 ? form->timerResult : SelectedId(*form);
  }
}

// A repeating button held by the pen is used again and again.
void Repeat(Form* form, const GuiState& state) {
  if (!state.penDown || form->penControl < 0 || size_t(form->penControl) >= form->controls.size()) return;
  const FormControl& control = form->controls[size_t(form->penControl)];
  if (control.kind != FCC("REPT") || !control.pressed || TIME_Ticks() - state.penDownSince < kRepeatDelayMs) return;
  const FormGeometry& g = control.geometry;
  FORM_UseControl(form, form->penControl, g.value[FORM_X] + g.value[FORM_W] / 2, g.value[FORM_Y] + g.value[FORM_H] / 2);
}

}  // namespace

void FORM_TimersTake(Form* form, GuiState* state) {
  for (size_t i = 0; i < state->libraryTimerCount; ++i) {
    SYS_Broadcast(FCC("TIMR"), state->libraryTimers[i], 0);
    GUI_FormRedraw(form, true);
  }
  state->libraryTimerCount = 0;
  if (!state->tickDue) return;
  state->tickDue = false;
  Repeat(form, *state);
  if ((form->tickMs <= 0 && form->timerMs <= 0) || state->popupTracking || INPUT_Pending() > 0) return;
  const bool down = state->penDown;
  const intptr_t args[] = {down ? state->penX - form->geometry.value[FORM_X] : -1,
                           down ? state->penY - form->geometry.value[FORM_Y] : -1};
  if (form->timerMs > 0) AdvanceFormTimer(form);
  GUI_FormEvent(form, GUI_EVENT_TICK, args, 2);
}
