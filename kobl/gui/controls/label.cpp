/*
 * Erases a control and draws one of its texts over the cleared area, leaving it blank when there
 * are none; without a surface nothing happens. Labels choose between a single aligned line and
 * wrapping, messages always wrap.
 */
#include "gui/controls/label.h"

#include <algorithm>

#include "graphics/text.h"
#include "gui/controls/ctlpaint.h"

namespace {

// A text with a line break counts as too long whatever its width.
bool FitsOneLine(const std::string& text, int32_t font, int32_t width) {
  return text.find('\n') == std::string::npos &&
         TXT_TextWidth(nullptr, text.data(), int32_t(text.size()), DC_TAG_FONT, font) <= width;
}

}  // namespace

void LABEL_Paint(Form* form, FormControl* control) {
  if (!form->surface) return;
  CTLP_Erase(form, *control);
  if (control->texts.empty()) return;
  // A value out of range shows the nearest text. The empty case has already returned, so the upper
  // bound is never negative.
  const size_t shown = size_t(std::clamp<int32_t>(control->value, 0, int32_t(control->texts.size()) - 1));
  const std::string& text = control->texts[shown];
  const FormRect rect = CTLP_Rect(*control);
  const uint32_t color = CTLP_TextColor(*form);
  if (FitsOneLine(text, control->font, rect.w)) {
    CTLP_Caption(form, text, control->font, rect, (control->flags & CTL_FLAG_RIGHT) ? CTLP_ALIGN_RIGHT : CTLP_ALIGN_LEFT,
                 color);
  } else {
    CTLP_Wrapped(form, text, control->font, rect, color);
  }
}

void MESSAGE_Paint(Form* form, FormControl* control) {
  if (!form->surface) return;
  CTLP_Erase(form, *control);
  if (!control->texts.empty()) {
    CTLP_Wrapped(form, control->texts[0], control->font, CTLP_Rect(*control), CTLP_TextColor(*form));
  }
}
