// Laying out, measuring and drawing text: lines split at line ends,
// wrapped at word boundaries, tabbed, shortened with "...", aligned and
// drawn glyph by glyph as coverage masks.
#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "graphics/bitmap.h"
#include "graphics/coverage.h"
#include "graphics/text.h"
#include "graphics/text_internal.h"
#include "machine/debug.h"

namespace {

constexpr std::string_view kEllipsis = "...";
// The same values as TXT_SYM_CHANGE to TXT_SYM_STOP: at the start of a paragraph they mean an
// indent in the letter styles, while the symbol styles draw them.
constexpr uint8_t kFirstIndentMark = 17, kLastIndentMark = 19;
constexpr size_t kBitmapMarkupLength = 9;  // <bm=NAME>
// Far beyond any surface; a pen that gets there stays, so that no text
// overflows the arithmetic.
constexpr int64_t kPenLimit = int64_t(1) << 24;

// One call's settings: the context after its tags, and where the measured
// size goes.
struct Settings {
  // A copy, so tags do not alter the caller's context.
  DrawContext context;
  int16_t* widthOut = nullptr;
  int16_t* heightOut = nullptr;
};

// The text-field control's tags: selection, insertion point, highlight
// colours, scroll and limit. Plain drawing has no use for them.
bool IsFieldTag(uint32_t tag) { return tag == 11 || tag == 12 || (tag >= 14 && tag <= 20) || (tag >= 31 && tag <= 35); }

// Reads pairs of tag and value. The end tag is tested before the check for a missing value,
// because the variadic wrappers close the list with a single 0. Any other tag in the last place is
// an error. Tags ahead of a bad one have been applied by then, so the callers give up the settings
// on an error.
ErrCode ApplyTags(Settings* settings, const TxtArg* args, size_t count) {
  for (size_t i = 0; args && i < count; i += 2) {
    const uint32_t tag = uint32_t(args[i].value);
    if (tag == TXT_TAG_END) return ERR_NONE;
    if (i + 1 >= count) return ERR_TXT_BAD_TAG;
    const uintptr_t value = args[i + 1].value;
    if (tag == TXT_TAG_WIDTH_OUT) {
      settings->widthOut = reinterpret_cast<int16_t*>(value);
    } else if (tag == TXT_TAG_HEIGHT_OUT) {
      settings->heightOut = reinterpret_cast<int16_t*>(value);
    } else if (!IsFieldTag(tag) && DC_Set(&settings->context, tag, uint32_t(value)) != ERR_NONE) {
      return ERR_TXT_BAD_TAG;
    }
  }
  return ERR_NONE;
}

ErrCode ReadSettings(const DrawContext* context, const TxtArg* args, size_t count, Settings* out) {
  if (!TXT_State()) return ERR_TXT_NOT_STARTED;
  if (context) {
    out->context = *context;
  } else {
    DC_Reset(&out->context);
  }
  const ErrCode error = ApplyTags(out, args, count);
  if (error == ERR_TXT_BAD_TAG) {
    DBG_Print(FCC("REPO"), 0, 0, -1, "TXT_DrawText: Bad parameters (non-longword aligned tag?)\n");
  }
  return error;
}

// The text up to length characters or its NUL, whichever comes first.
std::string_view TextOf(const char* text, int32_t length) {
  // A negative length gives an empty text. A length of 0 does not mean empty but reads to the NUL,
  // so a caller with an empty piece of a longer text must not pass 0.
  if (!text || length < 0) return {};
  if (length == 0) return text;
  const std::string_view whole(text, size_t(length));
  return whole.substr(0, whole.find('\0'));
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The indent marks are the characters of the log's markers.
bool IsLogMarker(char c) { return uint8_t(c) >= kFirstIndentMark && uint8_t(c) <= kLastIndentMark; }

// The symbol style whose glyphs the log markers borrow.
constexpr uint32_t kMarkerStyle = 3;

// Pen movement in one style.
class Pen {
 public:
  explicit Pen(const DrawContext& context)
      : style_(context.font),
        font_(TXT_StyleFont(context.font)),
        markerFont_((context.flags & TXT_FLAG_LOG_MARKERS) ? TXT_StyleFont(kMarkerStyle) : nullptr),
        tab_(context.tabSpacing) {}

  // The character's glyph; false for a character without one.
  bool Glyph(char c, SysGlyph* glyph) const {
    if (markerFont_ && IsLogMarker(c)) return SYS_FontGlyph(markerFont_, TXT_CodePoint(kMarkerStyle, uint8_t(c)), glyph);
    const uint32_t codePoint = TXT_CodePoint(style_, uint8_t(c));
    return codePoint && SYS_FontGlyph(font_, codePoint, glyph);
  }

  int32_t Advance(char c) const {
    SysGlyph glyph;
    return Glyph(c, &glyph) ? glyph.advance : 0;
  }

  // Where the pen stands after the character; tab stops count from the
  // line's start at 0.
  int32_t Step(int32_t pen, char c) const {
    if (c != '\t') return Moved(pen, Advance(c));
    if (tab_ <= 0) return Moved(pen, Advance(' '));
    // The pen moves on to the next stop even if it stands on one: with stops every 40, both 50 and
    // 40 go to 80.
    return Limited((int64_t(pen) / tab_ + 1) * tab_);
  }

  // Where the pen stands after a character other than a tab whose advance
  // is known.
  static int32_t Moved(int32_t pen, int32_t advance) { return Limited(int64_t(pen) + advance); }

  // The starting pen matters because a tab's width depends on where it begins; widths of pieces
  // measured from 0 cannot simply be added.
  int32_t Run(std::string_view text, int32_t pen) const {
    for (char c : text) pen = Step(pen, c);
    return pen;
  }

  SysFont* font() const { return font_; }

 private:
  static int32_t Limited(int64_t pen) { return int32_t(std::min(pen, kPenLimit)); }

  uint32_t style_;
  SysFont* font_;
  SysFont* markerFont_;  // none unless the markers draw
  int32_t tab_;
};

// The result of FitText: a prefix of the text, which may be empty.
struct Fit {
  size_t count;
  int32_t pen;  // where the pen stands after those characters
  bool all;
};

// How much of the text fits before limit with the pen starting at start.
Fit FitText(const Pen& pen, std::string_view text, int32_t start, int32_t limit, bool wholeWords, bool breakAtTab) {
  int32_t at = start;
  size_t count = 0;
  for (; count < text.size(); ++count) {
    const int32_t next = pen.Step(at, text[count]);
    if (next > limit) break;
    at = next;
  }
  if (count == text.size()) return {count, at, true};
  size_t cut = count;
  const size_t lastTab = text.substr(0, count).rfind('\t');
  if (breakAtTab && lastTab != std::string_view::npos) {
    // The tab itself is not kept; it becomes the first character of the rest.
    cut = lastTab;
  } else if (wholeWords && !IsBlank(text[count])) {
    // Searches backwards from the last character that fits. For "ab cd" with 4 characters fitting,
    // the blank is at index 2, rend minus previous is 3 and the cut becomes 2, keeping "ab".
    // Without a blank the word is split at the limit.
    const auto previous = std::find_if(text.rend() - std::ptrdiff_t(count), text.rend(), IsBlank);
    if (previous != text.rend()) cut = size_t(text.rend() - previous) - 1;
  }
  // Measured again, since the cut may lie before the place the loop reached.
  return {cut, pen.Run(text.substr(0, cut), start), false};
}

// The text is a view into the caller's string, which must outlive the line. width is the pen's end
// position, so it includes start and any dots.
struct Line {
  std::string_view text;
  int32_t start = 0;  // the pen at the first character: indent and bitmap
  int32_t width = 0;
  bool ellipsis = false;
  FourCharCode bitmap = 0;
};

// The bitmap that a leading "<bm=NAME>" names, 0 when the text has none.
FourCharCode InlineBitmap(std::string_view text) {
  // The length test comes first and makes the fixed indexes valid. The letters b and m match in
  // either case; the four characters of the name are taken as they are.
  if (text.size() < kBitmapMarkupLength || text[0] != '<' || std::tolower(uint8_t(text[1])) != 'b' ||
      std::tolower(uint8_t(text[2])) != 'm' || text[3] != '=' || text[8] != '>')
    return 0;
  const char name[5] = {text[4], text[5], text[6], text[7], 0};
  return FCC(name);
}

class Layout {
 public:
  // Keeps a reference to the settings' context, so the settings must outlive the layout. The line
  // height is read through context_, which therefore has to stay declared before lineHeight_.
  Layout(const Settings& settings, std::string_view text)
      : context_(settings.context), pen_(settings.context), lineHeight_(TXT_LineHeight(context_.font)) {
    wrap_ = (context_.flags & DC_FLAG_WRAP) && context_.wrapWidth > 0;
    breakAtTab_ = context_.flags & TXT_FLAG_BREAK_AT_TAB;
    Split(text);
    // Wrapped text is not shortened here, as its lines already break at the width; it gets its
    // dots in LimitTo when lines are dropped.
    if (!wrap_ && (context_.flags & TXT_FLAG_ELLIPSIS) && context_.lineWidth > 0) {
      for (Line& line : lines_) FitWithEllipsis(&line, context_.lineWidth);
    }
  }

  // Keeps the lines that fit in the height; with the ellipsis flag the last
  // one kept ends in "..." when words are left over.
  void LimitTo(int32_t height) {
    // At least one line stays, even for a negative height, and the step is raised to 1 to avoid
    // dividing by zero. A height of 50 with a step of 11 keeps 4 lines.
    const size_t fitting = size_t(std::max(height / std::max(LineStep(), int32_t(1)), int32_t(1)));
    if (lines_.size() <= fitting) return;
    // Has to be found out before the resize discards the lines. Leftover blanks do not earn dots.
    const bool wordsLeft = std::any_of(lines_.begin() + std::ptrdiff_t(fitting), lines_.end(), [](const Line& line) {
      return std::any_of(line.text.begin(), line.text.end(), [](char c) { return !IsBlank(c); });
    });
    lines_.resize(fitting);
    if (wordsLeft && (context_.flags & TXT_FLAG_ELLIPSIS)) Shorten(&lines_.back(), context_.wrapWidth);
  }

  // For a line height of 11, spacing 0 gives 10, spacing 2 gives 22 and other values give 11.
  int32_t LineStep() const {
    if (context_.lineSpacing == 0) return lineHeight_ - 1;
    return context_.lineSpacing == 2 ? 2 * lineHeight_ : lineHeight_;
  }
  int32_t Height() const { return int32_t(lines_.size()) * LineStep(); }
  int32_t Width() const {
    int32_t widest = 0;
    for (const Line& line : lines_) widest = std::max(widest, line.width);
    return widest;
  }
  const std::vector<Line>& lines() const { return lines_; }
  const Pen& pen() const { return pen_; }

 private:
  void Split(std::string_view text) {
    // Without wrapping, line ends at the end of the text add no lines: "a\n" is one line. With
    // wrapping it is two, the second empty.
    if (!wrap_) {
      while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    }
    Line first;
    if (context_.flags & TXT_FLAG_INLINE_BITMAP) first.bitmap = InlineBitmap(text);
    if (first.bitmap) {
      int16_t bitmapWidth = 0;
      if (BMP_Info(first.bitmap, &bitmapWidth, nullptr, nullptr, 0) == ERR_NONE) first.start = bitmapWidth;
      // The markup is removed even if the bitmap's size cannot be read; the text then starts at 0.
      text.remove_prefix(kBitmapMarkupLength);
    }
    for (;;) {
      const size_t end = std::min(text.find_first_of("\r\n"), text.size());
      AddParagraph(text.substr(0, end), first);
      // The bitmap and its offset belong to the first paragraph alone.
      first = Line{};
      if (end == text.size()) return;
      // A CR LF pair counts as one line end, while LF CR counts as two.
      text.remove_prefix(end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1));
    }
  }

  void AddParagraph(std::string_view text, Line line) {
    const bool indented = !TXT_IsSymbolStyle(context_.font) && !(context_.flags & TXT_FLAG_LOG_MARKERS) &&
                          !text.empty() && IsLogMarker(text[0]);
    if (indented) {
      text.remove_prefix(1);
      line.start += lineHeight_ / 2;
    }
    const int32_t indent = indented ? lineHeight_ / 2 : 0;
    do {
      Fit fit = wrap_ ? FitText(pen_, text, line.start, context_.wrapWidth, true, breakAtTab_)
                      : Fit{text.size(), pen_.Run(text, line.start), true};
      if (fit.count == 0 && !text.empty()) fit = {1, pen_.Run(text.substr(0, 1), line.start), false};
      line.text = text.substr(0, fit.count);
      line.width = fit.pen;
      lines_.push_back(line);
      text.remove_prefix(fit.count);
      if (!fit.all) text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
      line = Line{};
      line.start = indent;
    } while (!text.empty());
  }

  // A line wider than the limit is cut to fit, and ends in "..." when more
  // than blanks had to go.
  void FitWithEllipsis(Line* line, int32_t limit) {
    const Fit fit = FitText(pen_, line->text, line->start, limit, false, breakAtTab_);
    if (fit.all) return;
    const std::string_view rest = line->text.substr(fit.count);
    if (std::all_of(rest.begin(), rest.end(), IsBlank)) {
      line->text = line->text.substr(0, fit.count);
      line->width = fit.pen;
      return;
    }
    Shorten(line, limit);
  }

  // Reserves the dots' width first, then fits the text in what is left. The dots are counted in
  // width but not stored in text; DrawLines adds them where the run ends. If the limit is narrower
  // than the dots, no text is kept and the dots still appear.
  void Shorten(Line* line, int32_t limit) {
    const int32_t dots = pen_.Run(kEllipsis, 0);
    const Fit fit = FitText(pen_, line->text, line->start, limit - dots, false, breakAtTab_);
    std::string_view kept = line->text.substr(0, fit.count);
    while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
    line->text = kept;
    line->width = pen_.Run(kept, line->start) + dots;
    line->ellipsis = true;
  }

  const DrawContext& context_;
  Pen pen_;
  int32_t lineHeight_;
  bool wrap_ = false;
  bool breakAtTab_ = false;
  std::vector<Line> lines_;
};

// The first matching flag wins. At x = 50 a width of 10 starts at 46 with TXT_FLAG_CENTER_LOW and
// at 45 with TXT_FLAG_CENTER.
int32_t LineLeft(uint32_t flags, int32_t x, int32_t width) {
  if (flags & TXT_FLAG_CENTER_LOW) return x - (width - 1) / 2;
  if (flags & TXT_FLAG_CENTER) return x - (width + 1) / 2;
  if (flags & TXT_FLAG_RIGHT) return x - width;
  return x;
}

// Centring wins if both vertical flags are set.
int32_t TextTop(uint32_t flags, int32_t y, int32_t height) {
  if (flags & TXT_FLAG_CENTER_Y) return y - height / 2;
  if (flags & TXT_FLAG_BOTTOM) return y - height;
  return y;
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would turn it negative
// and could bring distant text back into view.
int16_t Coordinate(int32_t value) { return int16_t(std::clamp(value, int32_t(INT16_MIN), int32_t(INT16_MAX))); }

// Draws the characters from the pen at left + start on the baseline;
// returns where the pen ends.
int32_t DrawRun(GfxTarget* target, const Pen& pen, std::string_view text, int32_t left, int32_t start,
                int32_t baseline, uint32_t color) {
  int32_t at = start;
  for (char c : text) {
    SysGlyph glyph;
    const bool found = c != '\t' && pen.Glyph(c, &glyph);
    if (found && glyph.coverage) {
      GFX_TargetCoverage(target, Coordinate(left + at + glyph.left), Coordinate(baseline - glyph.top), glyph.width,
                         glyph.height, glyph.coverage, glyph.stride, color);
    }
    at = c == '\t' ? pen.Step(at, c) : Pen::Moved(at, found ? glyph.advance : 0);
    if (left + at > INT16_MAX) break;
  }
  return at;
}

// One target for all the glyphs, so that the screen shows what changed
// once, when the call ends.
void DrawLines(Surface* surface, const Layout& layout, const DrawContext& context, int32_t x, int32_t top) {
  GfxTarget target;
  if (GFX_TargetOpen(&target, surface, &context) != ERR_NONE) return;
  SysFontMetrics metrics;
  SYS_FontMetrics(layout.pen().font(), &metrics);
  const uint32_t color = DC_DrawColor(context);
  int32_t lineTop = top;
  for (const Line& line : layout.lines()) {
    const int32_t left = LineLeft(context.flags, x, line.width);
    if (line.bitmap) BMP_Draw(surface, &context, line.bitmap, Coordinate(left), Coordinate(lineTop), 0);
    const int32_t baseline = lineTop + metrics.ascent;
    const int32_t end = DrawRun(&target, layout.pen(), line.text, left, line.start, baseline, color);
    if (line.ellipsis) DrawRun(&target, layout.pen(), kEllipsis, left, end, baseline, color);
    lineTop += layout.LineStep();
  }
  GFX_TargetClose(&target);
}

void StoreSize(const Settings& settings, const Layout& layout) {
  if (settings.widthOut) *settings.widthOut = Coordinate(layout.Width());
  if (settings.heightOut) *settings.heightOut = Coordinate(layout.Height());
}

}  // namespace

ErrCode TXT_DrawTextArgs(Surface* surface, const DrawContext* context, const char* text, int32_t length, int16_t x,
                         int16_t y, const TxtArg* args, size_t count) {
  Settings settings;
  const ErrCode error = ReadSettings(context, args, count, &settings);
  if (error != ERR_NONE) return error;
  Layout layout(settings, TextOf(text, length));
  // Taken from the full height, before LimitTo drops lines, because the room left on the surface
  // depends on it. Text aligned to the bottom or centre keeps this top even if it is then
  // shortened.
  const int32_t top = TextTop(settings.context.flags, y, layout.Height());
  if (surface && (settings.context.flags & DC_FLAG_WRAP)) layout.LimitTo(surface->height - top);
  // Comes after LimitTo, so a drawing call reports the lines it kept, while a call without a
  // surface reports all of them.
  StoreSize(settings, layout);
  if (surface) DrawLines(surface, layout, settings.context, x, top);
  return ERR_NONE;
}

int32_t TXT_TextWidthArgs(const DrawContext* context, const char* text, int32_t length, const TxtArg* args,
                          size_t count) {
  Settings settings;
  if (ReadSettings(context, args, count, &settings) != ERR_NONE) return 0;
  return Layout(settings, TextOf(text, length)).Width();
}

int32_t TXT_TextHeightArgs(const DrawContext* context, const char* text, int32_t length, const TxtArg* args,
                           size_t count) {
  Settings settings;
  if (ReadSettings(context, args, count, &settings) != ERR_NONE) return 0;
  return Layout(settings, TextOf(text, length)).Height();
}

// Works on the raw first line with the pen at 0, without Layout: indent marks and bitmap markup
// get no special treatment, and the context's wrap width is not used. Text after the first line
// end does not affect the result.
int32_t TXT_FitArgs(const DrawContext* context, const char* text, int32_t length, int32_t width, bool wholeWords,
                    int16_t* count, int16_t* widthOut, const TxtArg* args, size_t argCount) {
  Settings settings;
  if (ReadSettings(context, args, argCount, &settings) != ERR_NONE) return 0;
  std::string_view line = TextOf(text, length);
  line = line.substr(0, line.find_first_of("\r\n"));
  const bool breakAtTab = settings.context.flags & TXT_FLAG_BREAK_AT_TAB;
  const Fit fit = FitText(Pen(settings.context), line, 0, width, wholeWords, breakAtTab);
  // Saturates at 32767, so a longer fit is reported as that many characters.
  if (count) *count = int16_t(std::min(fit.count, size_t(INT16_MAX)));
  if (widthOut) *widthOut = Coordinate(fit.pen);
  return fit.all ? 1 : 0;
}
