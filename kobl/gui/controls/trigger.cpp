/*
 * Paints pop-up triggers and string boxes from the control's first text, flags and pressed state.
 * Both painters do nothing without a surface, erase the control first and then draw from back to
 * front, since each later step draws over the earlier ones.
 */
#include "gui/controls/trigger.h"

#include <algorithm>

#include "graphics/text.h"
#include "gui/controls/control.h"
#include "gui/controls/ctlpaint.h"

namespace {

constexpr int32_t kMarkUnits = 15;
constexpr int32_t kTextInset = 2;

// The static empty string gives the returned reference something to refer to when the control has
// no texts.
const std::string& FirstText(const FormControl& control) {
  static const std::string none;
  return control.texts.empty() ? none : control.texts[0];
}

}  // namespace

void TRIGGER_Paint(Form* form, FormControl* control) {
  if (!form->surface) return;
  CTLP_Erase(form, *control);
  const FormRect rect = CTLP_Rect(*control);
  if (control->pressed) CTLP_Fill(form, rect, CTL_COLOR_ON);
  // Capping the mark at the control's width keeps the caption's width from going below 0; a width
  // of 100 with a mark of 15 leaves 85.
  const int32_t mark = std::min(CTLP_Units(kMarkUnits), rect.w);
  const uint32_t text = CTLP_TextColor(*form);
  CTLP_Symbol(form, TXT_SYM_DROP_DOWN, FormRect{rect.x, rect.y, mark, rect.h}, text);
  CTLP_Caption(form, FirstText(*control), control->font,
               FormRect{rect.x + mark, rect.y, rect.w - mark, rect.h}, CTLP_ALIGN_LEFT, text);
}

void STRINGBOX_Paint(Form* form, FormControl* control) {
  if (!form->surface) return;
  CTLP_Erase(form, *control);
  const FormRect rect = CTLP_Rect(*control);
  CTLP_Fill(form, rect, control->pressed ? CTL_COLOR_ON : CTLP_FaceColor());
  if (!(control->flags & CTL_FLAG_NO_FRAME)) {
    CTLP_Frame(form, rect, (control->flags & CTL_FLAG_BOLD_FRAME) ? CTL_COLOR_BOLD_FRAME : CTL_COLOR_FRAME);
  }
  // The right flag wins when both flags are set; with neither, the text is centred.
  const CtlpAlign align = (control->flags & CTL_FLAG_RIGHT) ? CTLP_ALIGN_RIGHT
                          : (control->flags & CTL_FLAG_LEFT) ? CTLP_ALIGN_LEFT
                                                            : CTLP_ALIGN_CENTER;
  // The inset is taken from both sides, so a box 60 wide gives its text 56.
  CTLP_Caption(form, FirstText(*control), control->font,
               FormRect{rect.x + kTextInset, rect.y, rect.w - 2 * kTextInset, rect.h}, align, CTLP_TextColor(*form));
}
