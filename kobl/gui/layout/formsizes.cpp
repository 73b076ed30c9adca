/*
 * Works out the sizes that controls take when their width or height is Auto, from their texts,
 * their kind and the spacing scale. Kinds with a width of their own get it from FORM_AutoWidth,
 * while text kinds that fill the form have their space cut to the text by FORM_ShrunkWidth.
 * FORM_AutoHeight comes last, because wrapped text needs the final width. FORM_InsetPercent turns
 * the flags of the side being sized into the percentage that the padding follows.
 */
#include "gui/layout/formsizes.h"

#include <algorithm>
#include <string_view>

#include "graphics/drawcontext.h"
#include "graphics/text.h"
#include "gui/form/formexpr.h"

namespace {

constexpr int32_t kTriggerArrowUnits = 15;
constexpr int32_t kLineUnits = 11;
constexpr int32_t kButtonMinUnits = 36;
constexpr int32_t kButtonPadUnits = 10;
constexpr int32_t kCheckBoxUnits = 15;
constexpr int32_t kMessageMinUnits = 20;

bool Is(FourCharCode kind, std::initializer_list<FourCharCode> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

int32_t FirstLineWidth(const std::string& text, int32_t font) {
  const size_t end = std::min(text.find('\n'), text.size());
  if (end == 0) return 0;
  return TXT_TextWidth(nullptr, text.data(), int32_t(end), DC_TAG_FONT, font);
}

// The widest line of a text of several lines.
int32_t WidestLine(const std::string& text, int32_t font) {
  int32_t widest = 0;
  // The last round may start at the very end of the text, as after a closing line break, and then
  // finds an empty line that is not measured. The step past end stops the loop when no line break
  // is left.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) widest = std::max(widest, TXT_TextWidth(nullptr, text.data() + start, int32_t(end - start), DC_TAG_FONT, font));
    start = end + 1;
  }
  return widest;
}

// An empty text still takes one line. The wrap width is kept at 1 or more, since a narrow form can
// leave nothing or less for the text.
int32_t WrappedHeight(const std::string& text, int32_t font, int32_t width) {
  if (text.empty()) return TXT_LineHeight(uint32_t(font));
  return TXT_TextHeight(nullptr, text.c_str(), int32_t(text.size()), DC_TAG_FONT, font, DC_TAG_WRAP_WIDTH,
                        std::max(width, int32_t(1)));
}

// The line height of the first text; 0 without texts.
int32_t FirstLineHeight(const FormControl& control) {
  return control.texts.empty() ? 0 : TXT_LineHeight(uint32_t(control.font));
}

int32_t ButtonWidth(const FormSizer& sizer, int32_t text, int32_t percent) {
  // The padding grows from 2 at 0 percent to 10 at 100, where the two formulas meet, and on to the
  // unit sizes at 200. With a unit of one pixel and a text of 20, that is 22, 30 and 36, and 150
  // percent gives 33.
  if (percent < 100) return text + 8 * percent / 100 + 2;
  const int32_t widest = std::max(FORM_Units(kButtonMinUnits, sizer.unitScale), text + FORM_Units(kButtonPadUnits, sizer.unitScale));
  return text + 10 + (widest - text - 10) * (percent - 100) / 100;
}

int32_t PushWidth(int32_t text, int32_t percent) {
  // The padding is 0 at 0 percent, 2 at 100 and 7 at 200.
  return percent < 100 ? text + 2 * percent / 100 : text + 2 + 5 * (percent - 100) / 100;
}

int32_t TextBlockHeight(const FormSizer& sizer, const FormControl& control, int32_t width, int32_t percent) {
  const bool check = control.kind == FCC("CHEK");
  // The box of a CHEK stands beside its text and narrows the space in which the text wraps.
  const int32_t wrapWidth = check ? width - FORM_Units(kCheckBoxUnits, sizer.unitScale) : width;
  int32_t height = 1;
  // The tallest text decides, not the sum, so the control can hold whichever of its texts is
  // shown.
  for (const std::string& text : control.texts) height = std::max(height, WrappedHeight(text, control.font, wrapWidth));
  if (percent >= 100) height += (percent - 100) / 100;
  if (check) height = std::max(height, FORM_Units(kLineUnits, sizer.unitScale));
  if (control.kind == FCC("MESS")) height = std::max(height, FORM_Units(kMessageMinUnits, sizer.unitScale));
  return height;
}

}  // namespace

// The flags are tested in this order, so Min wins over Max and Max over Std. Without any of them
// the form's own scale applies; with one of them the control ignores that scale.
int32_t FORM_InsetPercent(uint16_t flags, int32_t scale) {
  if (flags & FORM_VALUE_MIN) return 0;
  if (flags & FORM_VALUE_MAX) return 125;
  if (flags & FORM_VALUE_STD) return 100;
  return scale;
}

int32_t FORM_WidestText(const FormControl& control) {
  // Starting at 1 gives a control without texts a width that is not zero.
  int32_t widest = 1;
  for (const std::string& text : control.texts) widest = std::max(widest, FirstLineWidth(text, control.font));
  return widest;
}

int32_t FORM_AutoWidth(const FormSizer& sizer, const FormControl& control, uint16_t flags) {
  const int32_t percent = FORM_InsetPercent(flags, sizer.scale);
  const FourCharCode kind = control.kind;
  const int32_t line = FORM_Units(kLineUnits, sizer.unitScale);
  if (kind == FCC("FBMP") || kind == FCC("GRAF")) return line;
  // The kinds turned away here get no width of their own. Past this test the default of the switch
  // can only be STRG.
  if (!Is(kind, {FCC("PTRG"), FCC("BUTN"), FCC("BTNS"), FCC("PUSH"), FCC("REPT"), FCC("CLST"), FCC("LIST"), FCC("STRG")})) {
    return 0;
  }
  const int32_t text = FORM_WidestText(control);
  switch (kind) {
    case FCC("PTRG"): return FORM_Units(kTriggerArrowUnits, sizer.unitScale) + text;
    case FCC("BUTN"):
    case FCC("BTNS"): return ButtonWidth(sizer, text, percent);
    case FCC("PUSH"):
    case FCC("REPT"): return PushWidth(text, percent);
    case FCC("CLST"): return FORM_Units(kTriggerArrowUnits, sizer.unitScale) + text + 4;
    case FCC("LIST"): return text + 4;
    // The padding is 2 at 0 percent, 4 at 50 and 6 from 100 on.
    default: return text + (percent < 100 ? 4 * percent / 100 + 2 : 6);
  }
}

int32_t FORM_ShrunkWidth(const FormSizer& sizer, const FormControl& control, int32_t fill) {
  if (!Is(control.kind, {FCC("LABL"), FCC("CHEK"), FCC("MESS")})) return fill;
  // Every line counts here, not the first alone: a message's later lines
  // would otherwise wrap into the width of its first.
  const int32_t box = control.kind == FCC("CHEK") ? FORM_Units(kCheckBoxUnits, sizer.unitScale) : 0;
  int32_t widest = 1;
  for (const std::string& text : control.texts) widest = std::max(widest, WidestLine(text, control.font));
  // With 200 on offer a text 120 wide takes 120, while one 300 wide takes 200 and is wrapped when
  // its height is measured.
  return std::min(fill, widest + box);
}

int32_t FORM_AutoHeight(const FormSizer& sizer, const FormControl& control, int32_t width, uint16_t flags) {
  const int32_t percent = FORM_InsetPercent(flags, sizer.scale);
  const FourCharCode kind = control.kind;
  const int32_t line = FORM_Units(kLineUnits, sizer.unitScale);
  const int32_t first = FirstLineHeight(control);
  if (Is(kind, {FCC("PTRG"), FCC("BUTN"), FCC("BTNS"), FCC("PUSH"), FCC("REPT")})) {
    // The unit height is a floor under the font's line height, and from 100 percent on one pixel
    // is added.
    return std::max(line, first) + (percent >= 100 ? 1 : 0);
  }
  // A list is as high as its texts are many, one line each, so a list without texts gets height 0.
  if (kind == FCC("CLST") || kind == FCC("LIST")) return int32_t(control.texts.size()) * (first ? first : line);
  if (kind == FCC("STRG")) return first ? first : line;
  if (kind == FCC("FBMP") || kind == FCC("GRAF")) return line;
  if (kind == FCC("FELD")) return TXT_TextHeight(nullptr, "H", 1, DC_TAG_FONT, control.font);
  if (Is(kind, {FCC("LABL"), FCC("CHEK"), FCC("MESS")})) return TextBlockHeight(sizer, control, width, percent);
  return 0;
}
