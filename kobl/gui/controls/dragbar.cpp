/*
 * Converts a bar's value into a knob position in pixels, and pen positions back into values.
 * Painting, the hit test of a pen press and the drag all measure the knob with KnobStart and
 * KnobLength, so the knob that is drawn is the one that can be grabbed. A press on the knob sets
 * pressed and grabOffset, tracking needs both, and the release clears pressed. Changes of the
 * value go through Move, which clamps, stores and repaints.
 */
#include "gui/controls/dragbar.h"

#include <algorithm>

#include "gui/controls/control.h"
#include "gui/controls/ctlpaint.h"
#include "gui/form/formrun.h"

namespace {

constexpr int32_t kKnobMinPixels = 6;

// Where the pen grabbed the knob, from the knob's start; one pen, one drag.
int32_t grabOffset = 0;

bool Upright(const FormControl& bar) { return bar.kind == FCC("VDRG"); }

int32_t TrackLength(const FormControl& bar) { return bar.geometry.value[Upright(bar) ? FORM_H : FORM_W]; }

int32_t Along(const FormControl& bar, int32_t x, int32_t y) {
  const FormRect rect = CTLP_Rect(bar);
  return Upright(bar) ? y - rect.y : x - rect.x;
}

// With a track of 100, dragMax 90 and dragKnob 10 the knob is 100 * 10 / 100 = 10 pixels. The
// minimum size is applied before the track's limit, so on a track of 4 pixels the knob is 4 long,
// not 6. Without a range it fills the track.
int32_t KnobLength(const FormControl& bar) {
  const int32_t track = std::max(TrackLength(bar), int32_t(0));
  if (bar.dragMax <= 0) return track;
  const int32_t knob = int32_t(int64_t(track) * std::max(bar.dragKnob, int32_t(0)) / (bar.dragMax + std::max(bar.dragKnob, int32_t(0))));
  return std::min(std::max(knob, kKnobMinPixels), track);
}

int32_t KnobStart(const FormControl& bar) {
  if (bar.dragMax <= 0) return 0;
  const int32_t travel = TrackLength(bar) - KnobLength(bar);
  // The stored value is clamped here as well, so one left outside the range cannot put the knob
  // off the track.
  return int32_t(int64_t(travel) * DRAG_Clamp(bar, bar.value) / bar.dragMax);
}

// The value whose knob starts nearest to the pixel.
int32_t ValueAt(const FormControl& bar, int32_t knobStart) {
  const int32_t travel = TrackLength(bar) - KnobLength(bar);
  if (travel <= 0 || bar.dragMax <= 0) return 0;
  // Adding half the travel rounds to the nearest value: with travel 90 and dragMax 9, pixel 14
  // gives 171 / 90 = 1 and pixel 16 gives 189 / 90 = 2.
  return DRAG_Clamp(bar, int32_t((int64_t(knobStart) * bar.dragMax + travel / 2) / travel));
}

FormRect KnobRect(const FormControl& bar) {
  const FormRect rect = CTLP_Rect(bar);
  const int32_t start = KnobStart(bar);
  const int32_t length = KnobLength(bar);
  if (Upright(bar)) return FormRect{rect.x, rect.y + start, rect.w, length};
  return FormRect{rect.x + start, rect.y, length, rect.h};
}

void Move(Form* form, FormControl* bar, int32_t value) {
  const int32_t clamped = DRAG_Clamp(*bar, value);
  if (clamped == bar->value) return;
  bar->value = clamped;
  CTL_Paint(form, bar);
}

}  // namespace

int32_t DRAG_Clamp(const FormControl& control, int32_t value) {
  return std::clamp(value, int32_t(0), std::max(control.dragMax, int32_t(0)));
}

void DRAG_Paint(Form* form, FormControl* control) {
  if (!form->surface) return;
  CTLP_Erase(form, *control);
  const FormRect rect = CTLP_Rect(*control);
  CTLP_Fill(form, rect, CTLP_FaceColor());
  const FormRect knob = KnobRect(*control);
  CTLP_Fill(form, knob, control->pressed ? CTL_COLOR_ON : GUI_FormColor(*form, FORM_COLOR_FILL));
  if (control->flags & CTL_FLAG_NO_FRAME) return;
  CTLP_Frame(form, rect, CTL_COLOR_FRAME);
  CTLP_Frame(form, knob, GUI_FormColor(*form, FORM_COLOR_FRAME));
}

bool DRAG_PenDown(Form* form, FormControl* control, int32_t x, int32_t y) {
  const int32_t at = Along(*control, x, y);
  const int32_t start = KnobStart(*control);
  if (at >= start && at < start + KnobLength(*control)) {
    grabOffset = at - start;
    control->pressed = true;
    CTL_Paint(form, control);
    return true;
  }
  const int32_t step = std::max(control->dragKnob, int32_t(1));
  Move(form, control, control->value + (at < start ? -step : step));
  return true;
}

void DRAG_PenTrack(Form* form, FormControl* control, int32_t x, int32_t y) {
  if (!control->pressed) return;
  // Taking off grabOffset keeps the grabbed point of the knob under the pen.
  const int32_t value = ValueAt(*control, Along(*control, x, y) - grabOffset);
  if (value == control->value) return;
  // Moved before the event is sent, so its receiver finds the new value in the control.
  Move(form, control, value);
  const intptr_t args[] = {CTLP_EventId(*control), intptr_t(control),
                           intptr_t(control->kind), x, y};
  GUI_FormEvent(form, GUI_EVENT_DRAG, args, 5);
}

bool DRAG_PenRelease(Form* form, FormControl* control, int32_t, int32_t) {
  if (control->pressed) {
    control->pressed = false;
    CTL_Paint(form, control);
  }
  return true;
}

bool DRAG_Key(Form* form, FormControl* control, uint32_t key, uint32_t) {
  const bool upright = Upright(*control);
  const uint32_t back = upright ? GUI_KEY_UP : GUI_KEY_LEFT;
  const uint32_t forward = upright ? GUI_KEY_DOWN : GUI_KEY_RIGHT;
  if (key != back && key != forward) return false;
  const int32_t before = control->value;
  Move(form, control, control->value + (key == back ? -1 : 1));
  // Move clamps, so at the end of the range the value stays and the key is reported as unused.
  return control->value != before;
}
