/*
 * Runs push buttons and check boxes, whose state is the control's value, kept at 0 or 1 here. The
 * pen path asks BUTTON_PenRelease whether the press counted as a use and the key path accepts
 * GUI_KEY_SELECT; both then change the value and repaint. Push buttons go through PUSH_SetValue so
 * that a group is kept to one button on, while check boxes just flip.
 */
#include "gui/controls/pushcheck.h"

#include <algorithm>

#include "graphics/text.h"
#include "gui/controls/button.h"
#include "gui/controls/control.h"
#include "gui/controls/ctlpaint.h"
#include "gui/form/formrun.h"

namespace {

constexpr int32_t kCheckBoxUnits = 15;
constexpr int32_t kBoxGapPixels = 3;

// Skips buttons that are already off, so only those that change are repainted. Group 0 means
// ungrouped, and without a form there is no list of controls to search.
void TurnOthersOff(Form* form, const FormControl* push) {
  if (!form || push->group == 0) return;
  for (FormControl& other : form->controls) {
    if (&other == push || other.kind != FCC("PUSH") || other.group != push->group || other.value == 0) continue;
    other.value = 0;
    CTL_Paint(form, &other);
  }
}

void Toggle(Form* form, FormControl* check) {
  check->value = check->value ? 0 : 1;
  CTL_Paint(form, check);
}

}  // namespace

// Any nonzero value is stored as 1. Turning a button off leaves its group alone, so a group can
// end up with none on.
void PUSH_SetValue(Form* form, FormControl* push, int32_t value) {
  push->value = value ? 1 : 0;
  if (push->value) TurnOthersOff(form, push);
  CTL_Paint(form, push);
}

// Using a grouped button that is already on leaves it on; only group 0 can be switched off by use.
void PUSH_Use(Form* form, FormControl* push) {
  PUSH_SetValue(form, push, push->group == 0 ? !push->value : 1);
}

void PUSH_Paint(Form* form, FormControl* control) { BUTTON_Face(form, *control, control->value || control->pressed); }

bool PUSH_PenRelease(Form* form, FormControl* control, int32_t x, int32_t y) {
  const bool used = BUTTON_PenRelease(form, control, x, y);
  if (used) PUSH_Use(form, control);
  return used;
}

bool PUSH_Key(Form* form, FormControl* control, uint32_t key, uint32_t) {
  if (key != GUI_KEY_SELECT) return false;
  PUSH_Use(form, control);
  return true;
}

void CHECK_Paint(Form* form, FormControl* control) {
  if (!form->surface) return;
  CTLP_Erase(form, *control);
  const FormRect rect = CTLP_Rect(*control);
  const int32_t boxWidth = std::min(CTLP_Units(kCheckBoxUnits), rect.w);
  const uint32_t text = CTLP_TextColor(*form);
  const FormRect captionArea{rect.x + boxWidth, rect.y, rect.w - boxWidth, rect.h};
  const std::string caption = control->texts.empty() ? std::string() : control->texts[0];
  const int32_t captionTop = CTLP_Wrapped(form, caption, control->font, captionArea, text);
  const int32_t lineHeight = TXT_LineHeight(uint32_t(std::max(control->font, int32_t(0))));
  // The box follows the font but stays inside its column and the control: with font height 9,
  // boxWidth 15 and rect.h 12 the side is 10, within 7 to 12.
  const int32_t side = std::clamp(TXT_FontHeight(uint32_t(std::max(control->font, int32_t(0)))) + 1, int32_t(7),
                                  std::min(boxWidth - kBoxGapPixels, rect.h));
  // The box lines up with the caption's first line, not with the middle of a wrapped caption;
  // without a caption one line is centred instead. With rect.h 30, lineHeight 12 and side 10, the
  // line starts 9 down and the box 10 down.
  const int32_t firstLine = caption.empty() ? rect.y + (rect.h - lineHeight) / 2 : captionTop;
  const int32_t boxTop = std::clamp(firstLine + (lineHeight - side) / 2, rect.y, rect.y + rect.h - side);
  const FormRect box{rect.x, boxTop, side, side};
  const bool on = control->value || control->pressed;
  CTLP_Fill(form, box, on ? CTL_COLOR_ON : CTLP_FaceColor());
  CTLP_Frame(form, box, (control->flags & CTL_FLAG_BOLD_FRAME) ? CTL_COLOR_BOLD_FRAME : CTL_COLOR_FRAME);
  // The tick follows the value alone, so a pen held on an unticked box tints it without ticking
  // it.
  if (control->value) CTLP_Symbol(form, TXT_SYM_CHECK, box, text);
}

bool CHECK_PenRelease(Form* form, FormControl* control, int32_t x, int32_t y) {
  const bool used = BUTTON_PenRelease(form, control, x, y);
  if (used) Toggle(form, control);
  return used;
}

bool CHECK_Key(Form* form, FormControl* control, uint32_t key, uint32_t) {
  if (key != GUI_KEY_SELECT) return false;
  Toggle(form, control);
  return true;
}
