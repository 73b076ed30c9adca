/*
 * Gives the controls their shared geometry, colours and drawing into form->surface. The geometry
 * yields the inner rectangle, the margins widen it to the outer one, and erasing and showing both
 * work on the outer one. The text routines set up a fresh DrawContext, measure, limit the surface
 * to the area with CtlpClip and then draw. Drawing changes only the surface, so CTLP_Show has to
 * follow to pass the area on for display. The drawing routines do nothing without a form or a
 * surface. The face style is the only state held here and applies to all forms.
 */
#include "gui/controls/ctlpaint.h"

#include <algorithm>
#include <vector>

#include "graphics/drawcontext.h"
#include "graphics/lines.h"
#include "graphics/rects.h"
#include "graphics/surface.h"
#include "graphics/text.h"
#include "gui/controls/control.h"
#include "gui/form/formrun.h"
#include "gui/form/guimodule.h"

namespace {

constexpr uint32_t kDefaultTextColor = 0x000000;
constexpr uint32_t kSymbolStyle = 3;

// The library's face style; the program sets it from its preferences.
CtlFaceStyle faceStyle = CTL_FACE_WHITE;

// Limits instead of wrapping: a plain cast would turn 40000 into -25536 and put the drawing on the
// other side.
int16_t Short(int32_t value) { return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

DrawContext ContextFor(int32_t font, uint32_t color) {
  DrawContext context;
  DC_Reset(&context);
  // A negative style number is taken as style 0, since the context's font is unsigned.
  context.font = uint32_t(std::max(font, int32_t(0)));
  DC_SetForeColor(&context, color);
  return context;
}

struct TextLine {
  size_t start, length;
};

// The text broken into lines of at most width pixels, at word ends where
// a line has them, and at its line feeds.
std::vector<TextLine> WrapLines(const DrawContext& context, const std::string& text, int32_t width) {
  std::vector<TextLine> lines;
  size_t at = 0;
  while (at < text.size()) {
    // Without a further line feed find gives npos, and the minimum turns that into the end of the
    // text.
    const size_t paragraphEnd = std::min(text.find('\n', at), text.size());
    int16_t count = 0;
    if (paragraphEnd > at) {
      TXT_Fit(&context, text.data() + at, int32_t(paragraphEnd - at), width, true, &count, nullptr);
    }
    // At least one character is taken even when none fits, otherwise the loop would never advance
    // in a very narrow area. An empty paragraph gives a line of length 0, which keeps the blank
    // line.
    const size_t length = paragraphEnd > at ? std::max<size_t>(size_t(count), 1) : 0;
    lines.push_back(TextLine{at, length});
    // Blanks at the break are then skipped, so the next line does not start with them. If two
    // letters fit each time, "ab cd\n\nef" gives start and length 0,2 then 3,2 then 6,0 then 7,2.
    at += length;
    while (at < paragraphEnd && text[at] == ' ') ++at;
    // Steps over the line feed, or past the end of the text, which ends the loop. A line feed at
    // the very end therefore adds no empty line.
    if (at == paragraphEnd) ++at;
  }
  return lines;
}

}  // namespace

// Any value other than CTL_FACE_BLUE is stored as white.
void CTL_FaceStyleSet(CtlFaceStyle style) { faceStyle = style == CTL_FACE_BLUE ? CTL_FACE_BLUE : CTL_FACE_WHITE; }
CtlFaceStyle CTL_FaceStyle() { return faceStyle; }

FormRect CTLP_Rect(const FormControl& control) {
  const auto& v = control.geometry.value;
  return FormRect{v[FORM_X], v[FORM_Y], v[FORM_W], v[FORM_H]};
}

FormRect CTLP_Outer(const FormControl& control) {
  const FormRect r = CTLP_Rect(control);
  // The margins count on both sides: x = 10, w = 50 and mx = 2 give x = 8 and w = 54.
  return FormRect{r.x - control.mx, r.y - control.my, r.w + 2 * control.mx, r.h + 2 * control.my};
}

bool CTLP_Inside(const FormRect& rect, int32_t x, int32_t y) {
  // The right and bottom edges lie outside: x = 10 with w = 5 takes 10 to 14, so touching
  // rectangles never share a point.
  return x >= rect.x && y >= rect.y && x < rect.x + rect.w && y < rect.y + rect.h;
}

// The scale is in 256ths and the division drops the fraction: 3 units at a scale of 384 give 4,
// not 4.5.
int32_t CTLP_Units(int32_t n) { return n * GUI_UnitScale() / 256; }

int32_t CTLP_IndexOf(const Form& form, const FormControl* control) {
  if (!control || form.controls.empty()) return -1;
  const FormControl* first = form.controls.data();
  // The control must be an element of this form's own array; a copy or another form's control
  // gives -1. The index holds only while the array keeps its order.
  if (control < first || control >= first + form.controls.size()) return -1;
  return int32_t(control - first);
}

intptr_t CTLP_EventId(const FormControl& control) {
  return control.tag ? intptr_t(control.tag) : intptr_t(control.id);
}

uint32_t CTLP_BodyColor(const Form& form) { return GUI_FormColor(form, FORM_COLOR_BODY); }

uint32_t CTLP_TextColor(const Form& form) {
  // The bit says whether the form brought its own text colour, so that a given colour of 0 still
  // counts as given.
  if (form.colorsGiven & (1u << FORM_COLOR_TEXT)) return form.colors[FORM_COLOR_TEXT];
  return kDefaultTextColor;
}

uint32_t CTLP_FaceColor() { return faceStyle == CTL_FACE_BLUE ? CTL_COLOR_FACE_BLUE : CTL_COLOR_FACE_WHITE; }

void CTLP_Fill(Form* form, const FormRect& rect, uint32_t color) {
  if (!form || !form->surface || rect.w <= 0 || rect.h <= 0) return;
  GFX_FillRect(form->surface, nullptr, Short(rect.x), Short(rect.y), Short(rect.w), Short(rect.h), color, 0);
}

void CTLP_Frame(Form* form, const FormRect& rect, uint32_t color) {
  if (!form || !form->surface) return;
  GFX_FrameRect(form->surface, nullptr, Short(rect.x), Short(rect.y), Short(rect.w), Short(rect.h), color, 0);
}

void CTLP_Erase(Form* form, const FormControl& control) {
  if (form) CTLP_Fill(form, CTLP_Outer(control), CTLP_BodyColor(*form));
}

void CTLP_Caption(Form* form, const std::string& text, int32_t font, const FormRect& area, CtlpAlign align,
                  uint32_t color, int32_t underlineAt) {
  if (!form || !form->surface || text.empty() || area.w <= 0 || area.h <= 0) return;
  DrawContext context = ContextFor(font, color);
  // A caption is a single line: whatever follows its first line feed is neither measured nor
  // drawn.
  const int32_t length = int32_t(std::min(text.find('\n'), text.size()));
  const int32_t width = TXT_TextWidth(&context, text.data(), length);
  const bool cut = width > area.w;
  // A caption that is too wide starts at the left edge whatever its alignment, so its beginning
  // stays readable. One that fits is moved: width 30 centred in x = 10, w = 50 starts at 20.
  int32_t left = area.x;
  if (!cut && align == CTLP_ALIGN_CENTER) left = area.x + (area.w - width) / 2;
  if (!cut && align == CTLP_ALIGN_RIGHT) left = area.x + area.w - width;
  const int32_t lineHeight = TXT_LineHeight(context.font);
  const int32_t top = area.y + (area.h - lineHeight) / 2;
  if (cut) {
    context.flags |= TXT_FLAG_ELLIPSIS;
    context.lineWidth = area.w;
  }
  CtlpClip clip(form->surface, area);
  TXT_DrawText(form->surface, &context, text.data(), length, Short(left), Short(top));
  // A shortened caption gets no underline, because the key letter may be in the part that was left
  // out. An underlineAt of -1 means there is no key letter.
  if (cut || underlineAt < 0 || underlineAt >= length) return;
  // The letter's place is found by measuring the text before it in the same context, so the
  // underline follows the widths of the font.
  const int32_t before = underlineAt ? TXT_TextWidth(&context, text.data(), underlineAt) : 0;
  const int32_t letter = TXT_TextWidth(&context, text.data() + underlineAt, 1);
  const int32_t base = top + TXT_FontHeight(context.font);
  GFX_Line(form->surface, nullptr, Short(left + before), Short(base), Short(left + before + letter - 1), Short(base),
           color, 0);
}

int32_t CTLP_Wrapped(Form* form, const std::string& text, int32_t font, const FormRect& area, uint32_t color) {
  // The return value is the top of the first line, or the top of the area when nothing is drawn.
  if (!form || !form->surface || text.empty() || area.w <= 0 || area.h <= 0) return area.y;
  DrawContext context = ContextFor(font, color);
  const std::vector<TextLine> lines = WrapLines(context, text, area.w);
  // The text module's own line step, so that the lines stand where its
  // measures (and the layout's heights) put them.
  const int32_t lineHeight =
      std::max(TXT_TextHeight(&context, "A\nA", 3) - TXT_TextHeight(&context, "A", 1), int32_t(1));
  // One line is drawn even in an area lower than a line, and the clip trims it. An area 50 high
  // with lines of 12 shows 4, and the 2 pixels left over move the top down by 1.
  const size_t shown = std::min(lines.size(), size_t(std::max(area.h / lineHeight, int32_t(1))));
  const int32_t top = area.y + std::max((area.h - int32_t(shown) * lineHeight) / 2, int32_t(0));
  CtlpClip clip(form->surface, area);
  for (size_t i = 0; i < shown; ++i) {
    std::string line = text.substr(lines[i].start, lines[i].length);
    // A copy for each line, so that the ellipsis settings of the last one do not touch the others.
    DrawContext lineContext = context;
    if (i + 1 == shown && shown < lines.size()) {
      // The last line that fits ends the rest of its paragraph in "...".
      const size_t paragraphEnd = std::min(text.find('\n', lines[i].start), text.size());
      line = text.substr(lines[i].start, paragraphEnd - lines[i].start);
      // Later paragraphs are being dropped, which the reader must see even if this one fits:
      // "a\nb\nc" with room for two lines ends in "b...".
      if (paragraphEnd < text.size()) line += "...";
      lineContext.flags |= TXT_FLAG_ELLIPSIS;
      lineContext.lineWidth = area.w;
    }
    TXT_DrawText(form->surface, &lineContext, line.data(), int32_t(line.size()), Short(area.x),
                 Short(top + int32_t(i) * lineHeight));
  }
  return top;
}

void CTLP_Symbol(Form* form, uint8_t symbol, const FormRect& area, uint32_t color) {
  if (!form || !form->surface || area.w <= 0 || area.h <= 0) return;
  const DrawContext context = ContextFor(int32_t(kSymbolStyle), color);
  const char text[2] = {char(symbol), 0};
  const int32_t width = TXT_TextWidth(&context, text, 1);
  const int32_t height = TXT_LineHeight(kSymbolStyle);
  CtlpClip clip(form->surface, area);
  TXT_DrawText(form->surface, &context, text, 1, Short(area.x + (area.w - width) / 2),
               Short(area.y + (area.h - height) / 2));
}

void CTLP_Show(Form* form, const FormControl& control) {
  const FormRect outer = CTLP_Outer(control);
  // The outer rectangle is passed, so a frame drawn in the margins is shown along with the inside.
  GUI_FormShowArea(form, outer.x, outer.y, outer.w, outer.h);
}

// Saves the surface's clip and sets the area in its place until the object goes out of scope, so
// early returns restore it too. The surface is not checked here: callers must have one, and it
// must outlive the object.
CtlpClip::CtlpClip(Surface* surface, const FormRect& area) : surface_(surface) {
  SURF_GetClip(surface_, &saved_);
  // A negative width or height becomes 0, giving an empty clip instead of an inverted one.
  const GfxRect clip{Short(area.x), Short(area.y), Short(std::max(area.w, int32_t(0))),
                     Short(std::max(area.h, int32_t(0)))};
  SURF_SetClip(surface_, &clip);
}

CtlpClip::~CtlpClip() { SURF_SetClip(surface_, &saved_); }
