/*
 * Draws button faces and turns the pen's moves into a pressed state. A press sets `pressed`,
 * tracking follows the pen across the control's edge, and release clears it and tells the caller
 * whether the pen was still inside. Each change is followed by CTL_Paint, and BUTTON_Paint uses
 * `pressed` as the face's `on`. The kinds that IsButton accepts mirror the state in `value`; other
 * kinds sharing these handlers keep their value.
 */
#include "gui/controls/button.h"

#include <algorithm>

#include "graphics/shapes.h"
#include "gui/controls/control.h"
#include "gui/controls/ctlpaint.h"
#include "gui/form/formrun.h"

namespace {

constexpr int32_t kCaptionPad = 1;

bool IsButton(FourCharCode kind) { return kind == FCC("BUTN") || kind == FCC("BTNS") || kind == FCC("REPT"); }

// A quarter of the shorter side, held to 2..6: a 40 x 16 button gets 4, a 100 x 40 one would get
// 10 and is held to 6.
int32_t CornerRadius(const FormRect& rect) { return std::clamp(std::min(rect.w, rect.h) / 4, int32_t(2), int32_t(6)); }

uint32_t FrameColor(const FormControl& control) {
  return (control.flags & CTL_FLAG_BOLD_FRAME) ? CTL_COLOR_BOLD_FRAME : CTL_COLOR_FRAME;
}

FormRect Inset(const FormRect& rect, int32_t by) { return FormRect{rect.x + by, rect.y + by, rect.w - 2 * by, rect.h - 2 * by}; }

void RoundFace(Form* form, const FormControl& control, const FormRect& outer, uint32_t face) {
  Surface* s = form->surface;
  const int16_t radius = int16_t(CornerRadius(outer));
  // The fill goes first so that the frame is drawn over its edge.
  GFX_FillRound(s, nullptr, int16_t(outer.x), int16_t(outer.y), int16_t(outer.w), int16_t(outer.h), radius, face, 0);
  if (control.flags & CTL_FLAG_NO_FRAME) return;
  const uint32_t frame = FrameColor(control);
  GFX_FrameRound(s, nullptr, int16_t(outer.x), int16_t(outer.y), int16_t(outer.w), int16_t(outer.h), radius, frame, 0);
  if (!(control.flags & CTL_FLAG_BOLD_FRAME)) return;
  const FormRect inner = Inset(outer, 1);
  // The second ring lies one pixel further in with a radius one smaller, so that it follows the
  // curve of the outer ring.
  GFX_FrameRound(s, nullptr, int16_t(inner.x), int16_t(inner.y), int16_t(inner.w), int16_t(inner.h),
                 int16_t(std::max(radius - 1, 1)), frame, 0);
}

void SquareFace(Form* form, const FormControl& control, const FormRect& outer, uint32_t face) {
  CTLP_Fill(form, outer, face);
  if (control.flags & CTL_FLAG_NO_FRAME) return;
  CTLP_Frame(form, outer, FrameColor(control));
  if (control.flags & CTL_FLAG_BOLD_FRAME) CTLP_Frame(form, Inset(outer, 1), FrameColor(control));
}

}  // namespace

void BUTTON_Face(Form* form, const FormControl& control, bool on) {
  if (!form || !form->surface) return;
  const FormRect outer = CTLP_Outer(control);
  // Needed even though a face follows: a rounded face leaves its corners uncovered, and they must
  // show the form's body colour.
  CTLP_Erase(form, control);
  const uint32_t face = on ? CTL_COLOR_ON : CTLP_FaceColor();
  if (control.flags & CTL_FLAG_ROUNDED) RoundFace(form, control, outer, face);
  else SquareFace(form, control, outer, face);
  if (control.texts.empty()) return;
  const FormRect rect = CTLP_Rect(control);
  const int32_t pad = kCaptionPad + ((control.flags & CTL_FLAG_BOLD_FRAME) ? 1 : 0);
  // The caption is placed within the inner rectangle, without the margins. A bold frame is two
  // rings thick, so the pad is then 2 a side: a width of 60 leaves 56 for the text.
  const FormRect area{rect.x + pad, rect.y, rect.w - 2 * pad, rect.h};
  CTLP_Caption(form, control.texts[0], control.font, area, CTLP_ALIGN_CENTER, CTLP_TextColor(*form),
               control.keyLetterAt);
}

void BUTTON_Paint(Form* form, FormControl* control) { BUTTON_Face(form, *control, control->pressed); }

bool BUTTON_PenDown(Form* form, FormControl* control, int32_t, int32_t) {
  control->pressed = true;
  if (IsButton(control->kind)) control->value = 1;
  CTL_Paint(form, control);
  return true;
}

void BUTTON_PenTrack(Form* form, FormControl* control, int32_t x, int32_t y) {
  const bool inside = CTLP_Inside(CTLP_Outer(*control), x, y);
  // Redraws only when the pen crosses the edge, not on every move.
  if (inside == control->pressed) return;
  control->pressed = inside;
  if (IsButton(control->kind)) control->value = inside ? 1 : 0;
  CTL_Paint(form, control);
}

bool BUTTON_PenRelease(Form* form, FormControl* control, int32_t x, int32_t y) {
  // Tested against the outer rectangle, as in tracking, so a release on the margin still counts as
  // inside.
  const bool inside = CTLP_Inside(CTLP_Outer(*control), x, y);
  control->pressed = false;
  // The value is back to 0 before the caller learns that the button was used; the return value
  // alone carries the use.
  if (IsButton(control->kind)) control->value = 0;
  CTL_Paint(form, control);
  return inside;
}

bool BUTTON_Key(Form*, FormControl*, uint32_t key, uint32_t) { return key == GUI_KEY_SELECT; }
