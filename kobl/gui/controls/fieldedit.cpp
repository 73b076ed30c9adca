// The editing rules of text fields, on a text and its selection alone.
#include "gui/controls/fieldedit.h"

#include <algorithm>
#include <utility>

#include "gui/form/form.h"
#include "machine/system.h"
#include "machine/textconv.h"

namespace {

constexpr uint8_t kBackspace = 8, kTab = 9, kLineFeed = 10, kReturn = 13, kEscape = 27, kDelete = 127;
constexpr uint8_t kEuro = 0x80, kBullet = 0x95;

// White space decides where word jumps stop; the narrower IsBlank decides where lines wrap, where
// breaks are already handled apart.
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The deleting keys are in the set because Type asks this filter before it looks at them. Return
// is not, so a numeric field takes no line breaks even when it is multi-line. Characters are
// judged singly, so "1-2,," passes.
bool NumericAccepts(uint8_t c) {
  return (c >= '0' && c <= '9') || c == kBackspace || c == kEscape || c == ',' || c == '-' || c == '.' ||
         c == kDelete;
}

// Characters a field can hold: the C0 and C1 codes are controls, except
// where the 8-bit text puts the euro and the bullet.
bool Printable(uint8_t c) {
  if (c < 32 || c == kDelete) return false;
  return c < 0x80 || c > 0x9F || c == kEuro || c == kBullet;
}

// Whether a character (CR already made LF) may be stored in the field.
bool Admits(uint8_t c, uint32_t flags) {
  if ((flags & CTL_FLAG_NUMERIC) && !NumericAccepts(c)) return false;
  // Tab and LF have to be decided before Printable, which refuses all codes below 32.
  if (c == kTab || c == kLineFeed) return (flags & CTL_FLAG_MULTI_LINE) != 0;
  return Printable(c);
}

int32_t Size(const FieldEdit& edit) { return int32_t(edit.text.size()); }
bool HasSelection(const FieldEdit& edit) { return edit.start != edit.end; }

// Keeps the rule that without a selection all four positions are equal.
void Collapse(FieldEdit* edit, int32_t position) {
  edit->start = edit->end = edit->caret = edit->anchor = position;
}

// Moves the caret end: with extend the anchor stays and the selection
// spans the two, else everything collapses there.
void MoveTo(FieldEdit* edit, int32_t position, bool extend) {
  if (!extend) return Collapse(edit, position);
  // A first extension starts at the caret; later ones keep the anchor. With the anchor at 5,
  // moving to 3 selects [3, 5), and moving on to 8 selects [5, 8).
  if (!HasSelection(*edit)) edit->anchor = edit->caret;
  edit->caret = position;
  edit->start = std::min(edit->anchor, position);
  edit->end = std::max(edit->anchor, position);
}

// With an empty selection this is a plain insertion. start and end must be ordered and lie within
// the text, since std::string::replace throws for a start past the end.
void Replace(FieldEdit* edit, std::string_view text) {
  edit->text.replace(size_t(edit->start), size_t(edit->end - edit->start), text);
  Collapse(edit, edit->start + int32_t(text.size()));
}

// The first step is taken without a test, so a caret already on a boundary leaves it. In "ab  cd"
// going right from 0 stops at 2, then at 4, then at 6.
int32_t WordStep(const std::string& text, int32_t from, int32_t direction) {
  const int32_t size = int32_t(text.size());
  // The range tests come first because they guard the two character reads.
  auto boundary = [&](int32_t at) { return at <= 0 || at >= size || IsWhite(text[at - 1]) != IsWhite(text[at]); };
  int32_t at = from + direction;
  while (at > 0 && at < size && !boundary(at)) at += direction;
  // Going left from 0 gives -1, which is brought back to 0; Horizontal then sees an unmoved caret
  // and refuses the key.
  return std::clamp(at, int32_t(0), size);
}

FieldKeyResult Horizontal(FieldEdit* edit, int32_t direction, uint32_t modifiers) {
  const bool extend = (modifiers & SYS_MOD_SHIFT) != 0;
  // Without Shift an existing selection only collapses, to its near end: from [2, 5) left goes to
  // 2 and right to 5, with Alt as well.
  if (!extend && HasSelection(*edit)) {
    Collapse(edit, direction < 0 ? edit->start : edit->end);
    return FEDIT_MOVED;
  }
  const int32_t to = (modifiers & SYS_MOD_ALT) ? WordStep(edit->text, edit->caret, direction) : edit->caret + direction;
  if (to < 0 || to > Size(*edit) || to == edit->caret) return FEDIT_REFUSED;
  MoveTo(edit, to, extend);
  return FEDIT_MOVED;
}

// Moves by the view's lines but stores the positions in edit, so the view must have been made from
// the present text. A selection dropped without Shift is left from its start going up and from its
// end going down.
FieldKeyResult Vertical(FieldEdit* edit, int32_t direction, bool extend, const FieldView& view) {
  const bool collapsing = !extend && HasSelection(*edit);
  const int32_t from = collapsing ? (direction < 0 ? edit->start : edit->end) : edit->caret;
  const int32_t line = FEDIT_LineOf(view.lines, from) + direction;
  if (line < 0 || line >= int32_t(view.lines.starts.size())) {
    // On the first or last line there is nowhere to go, but dropping a selection still counts as a
    // move.
    if (!collapsing) return FEDIT_REFUSED;
    Collapse(edit, from);
    return FEDIT_MOVED;
  }
  // The x is taken afresh for each key and not remembered, so after passing through a short line
  // the caret goes on from that line's end.
  const int32_t x = FEDIT_XOf(view.shown, view.lines, from, view.measure);
  MoveTo(edit, FEDIT_PositionAt(view.shown, view.lines, line, x, view.measure), extend);
  return FEDIT_MOVED;
}

// -1 for a wheel key's notch upwards, 1 downwards, 0 for other keys.
int32_t WheelDirection(uint32_t key) {
  // The low byte is the digit and the other three the name, so 'WUP3' matches 'WUP1' once both are
  // masked. The digit is only checked for its range.
  const uint32_t notches = key & 0xFF;
  if (notches < '1' || notches > '9') return 0;
  if ((key & 0xFFFFFF00u) == (FCC("WUP1") & 0xFFFFFF00u)) return -1;
  if ((key & 0xFFFFFF00u) == (FCC("WDN1") & 0xFFFFFF00u)) return 1;
  return 0;
}

// A selection is deleted whole, whichever key was used. Otherwise, with the caret at 3 in "abcd",
// backwards removes index 2 and leaves the caret at 2, forwards removes index 3 and leaves it at
// 3.
FieldKeyResult DeleteBeside(FieldEdit* edit, int32_t direction) {
  if (FEDIT_DeleteSelection(edit)) return FEDIT_CHANGED;
  const int32_t at = direction < 0 ? edit->caret - 1 : edit->caret;
  if (at < 0 || at >= Size(*edit)) return FEDIT_REFUSED;
  edit->text.erase(size_t(at), 1);
  Collapse(edit, at);
  return FEDIT_CHANGED;
}

FieldKeyResult Type(FieldEdit* edit, uint8_t key, uint32_t flags, int32_t maxChars) {
  if ((flags & CTL_FLAG_NUMERIC) && !NumericAccepts(key)) return FEDIT_REFUSED;
  // Deletion must be handled before Admits, which refuses these codes as text.
  if (key == kBackspace || key == kEscape) return DeleteBeside(edit, -1);
  if (key == kDelete) return DeleteBeside(edit, 1);
  const uint8_t stored = key == kReturn ? kLineFeed : key;
  if (!Admits(stored, flags)) return FEDIT_REFUSED;
  // Counts the length after the selection is replaced: with 10 characters, 3 of them selected, and
  // a limit of 10, the result is 8 and the key is taken.
  if (Size(*edit) - (edit->end - edit->start) + 1 > maxChars) return FEDIT_REFUSED;
  Replace(edit, std::string(1, char(stored)));
  return FEDIT_CHANGED;
}

// How many characters of piece fit in width.
int32_t FitCount(std::string_view piece, int32_t width, const FieldMeasure& measure) {
  // Measures growing prefixes and stops at the first that is too wide; the result is 0 when even
  // one character does not fit.
  for (size_t count = 1; count <= piece.size(); ++count) {
    if (measure(piece.substr(0, count)) > width) return int32_t(count - 1);
  }
  return int32_t(piece.size());
}

// Where a line starting at start and too long for width ends: after its
// last blank that fits (a blank may hang past the edge), else at the edge.
int32_t WrapPoint(std::string_view text, int32_t start, int32_t fitting) {
  const int32_t edge = start + fitting;
  // Starts one past the edge to let a blank hang over; the caller only comes here when fitting is
  // less than the piece, so that character exists. For "hello world" with 5 fitting, the blank at
  // 5 is found and the next line starts at 6.
  for (int32_t at = edge + 1; at > start; --at) {
    if (IsBlank(text[size_t(at - 1)])) return at;
  }
  // Takes at least one character, or FEDIT_Wrap would stay at the same start forever.
  return std::max(edge, start + 1);
}

}  // namespace

FieldLines FEDIT_Wrap(std::string_view text, bool multiLine, int32_t width, const FieldMeasure& measure) {
  FieldLines lines{{0}};
  if (!multiLine) return lines;
  const int32_t size = int32_t(text.size());
  int32_t start = 0;
  for (;;) {
    const size_t found = text.find('\n', size_t(start));
    const int32_t paragraphEnd = found == std::string_view::npos ? size : int32_t(found);
    const std::string_view piece = text.substr(size_t(start), size_t(paragraphEnd - start));
    const int32_t fitting = width > 0 ? FitCount(piece, width, measure) : int32_t(piece.size());
    // In the last paragraph this is size + 1, which ends the loop. A text "ab\n" first gives 3,
    // which is still within the size, and so gets its empty last line.
    int32_t next = paragraphEnd + 1;
    if (fitting < int32_t(piece.size())) next = std::min(WrapPoint(text, start, fitting), next);
    // Without this the LF would get a line to itself. At the end of the text it also keeps a
    // hanging blank from opening an empty line.
    if (next == paragraphEnd) next = paragraphEnd + 1;  // only a hanging blank before the LF
    if (next > size) break;
    lines.starts.push_back(next);
    start = next;
  }
  return lines;
}

int32_t FEDIT_LineOf(const FieldLines& lines, int32_t position) {
  const auto after = std::upper_bound(lines.starts.begin(), lines.starts.end(), position);
  return std::max(int32_t(after - lines.starts.begin()) - 1, int32_t(0));
}

int32_t FEDIT_LineStart(const FieldLines& lines, int32_t line) {
  return lines.starts[size_t(std::clamp(line, int32_t(0), int32_t(lines.starts.size()) - 1))];
}

int32_t FEDIT_LineLast(std::string_view text, const FieldLines& lines, int32_t line) {
  if (line + 1 >= int32_t(lines.starts.size())) return int32_t(text.size());
  return lines.starts[size_t(line + 1)] - 1;
}

int32_t FEDIT_XOf(std::string_view text, const FieldLines& lines, int32_t position, const FieldMeasure& measure) {
  const int32_t first = FEDIT_LineStart(lines, FEDIT_LineOf(lines, position));
  if (position <= first) return 0;
  return measure(text.substr(size_t(first), size_t(position - first)));
}

int32_t FEDIT_PositionAt(std::string_view text, const FieldLines& lines, int32_t line, int32_t x,
                         const FieldMeasure& measure) {
  const int32_t first = FEDIT_LineStart(lines, line);
  const int32_t last = FEDIT_LineLast(text, lines, line);
  int32_t before = 0;
  for (int32_t at = first + 1; at <= last; ++at) {
    const int32_t width = measure(text.substr(size_t(first), size_t(at - first)));
    // The first prefix that reaches x gives two candidates, and the nearer wins, a tie going
    // right: between edges at 10 and 18, x 13 takes the left one and x 14 the right one.
    if (width >= x) return 2 * x < before + width ? at - 1 : at;
    before = width;
  }
  return std::max(first, last);
}

FieldView FEDIT_View(std::string shown, bool multiLine, int32_t width, FieldMeasure measure) {
  // Wrapping reads shown and measure, so it must be done before both are moved into the view.
  FieldLines lines = FEDIT_Wrap(shown, multiLine, width, measure);
  return FieldView{std::move(shown), std::move(lines), std::move(measure)};
}

FieldKeyResult FEDIT_Key(FieldEdit* edit, uint32_t key, uint32_t modifiers, uint32_t flags, int32_t maxChars,
                         const FieldView* view) {
  if (key == FCC("MVLF")) return Horizontal(edit, -1, modifiers);
  if (key == FCC("MVRT")) return Horizontal(edit, 1, modifiers);
  const bool lineKey = key == FCC("MVUP") || key == FCC("MVDN");
  const int32_t wheel = WheelDirection(key);
  if (lineKey || wheel) {
    if (!(flags & CTL_FLAG_MULTI_LINE) || !view) return FEDIT_REFUSED;
    // The wheel never extends the selection, even with Shift held.
    if (wheel) return Vertical(edit, wheel, false, *view);
    return Vertical(edit, key == FCC("MVUP") ? -1 : 1, (modifiers & SYS_MOD_SHIFT) != 0, *view);
  }
  // The named keys are dealt with above, so what is left beyond 255 is unknown. Passing it on
  // would cut it to its low byte and type that character.
  if (key < kBackspace || key > 255) return FEDIT_REFUSED;
  return Type(edit, uint8_t(key), flags, maxChars);
}

// Unlike typing, this does not turn CR into LF: pasted CR LF pairs become single LFs, and a lone
// CR disappears.
std::string FEDIT_Filter(std::string_view text, uint32_t flags) {
  std::string kept;
  for (const char c : text) {
    if (Admits(uint8_t(c), flags)) kept += c;
  }
  return kept;
}

bool FEDIT_Insert(FieldEdit* edit, std::string_view text, uint32_t flags, int32_t maxChars) {
  std::string kept = FEDIT_Filter(text, flags);
  // The selected characters make room: 10 characters with 4 selected and a limit of 12 leave room
  // for 6. A text already over its limit gives 0.
  const int32_t room = std::max(maxChars - (Size(*edit) - (edit->end - edit->start)), int32_t(0));
  if (int32_t(kept.size()) > room) kept.resize(size_t(room));
  // With a selection, an insertion that was filtered down to nothing still deletes it and reports
  // a change.
  if (kept.empty() && !HasSelection(*edit)) return false;
  Replace(edit, kept);
  return true;
}

bool FEDIT_DeleteSelection(FieldEdit* edit) {
  if (!HasSelection(*edit)) return false;
  Replace(edit, {});
  return true;
}

// The order of the arguments is lost: 5 and 2 select [2, 5) with the caret at 5, the same as 2 and
// 5.
void FEDIT_Select(FieldEdit* edit, int32_t start, int32_t end) {
  const int32_t size = Size(*edit);
  start = std::clamp(start, int32_t(0), size);
  end = std::clamp(end, int32_t(0), size);
  edit->start = edit->anchor = std::min(start, end);
  edit->end = edit->caret = std::max(start, end);
}

std::string FEDIT_FromWide(const WideChar* text, size_t count) {
  std::string narrow;
  for (size_t at = 0; at < count; ++at) {
    const WideChar unit = text[at];
    // The length is tested before the next unit is read, so a high surrogate at the very end is
    // not taken for a pair.
    const bool pair = unit >= 0xD800 && unit < 0xDC00 && at + 1 < count && text[at + 1] >= 0xDC00 &&
                      text[at + 1] < 0xE000;
    const int16_t c = pair ? -1 : STR_CharFromCodePoint(unit);
    narrow += c < 0 ? '?' : char(c);
    // Skips the second half, so that a pair yields one '?'.
    if (pair) ++at;
  }
  return narrow;
}

std::vector<WideChar> FEDIT_ToWide(std::string_view text) {
  std::vector<WideChar> wide;
  wide.reserve(text.size());
  // The cast keeps codes from 0x80 up positive where char is signed.
  for (const char c : text) wide.push_back(STR_WidenChar(uint8_t(c)));
  return wide;
}
