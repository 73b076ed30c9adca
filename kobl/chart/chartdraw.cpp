// Drawing for the chart steps: boxes, lines and text in pixel edges, cut to
// the 16-bit coordinates of the drawing calls, which take no draw context
// so that the colour -1 stands for their defaults.
#include <algorithm>
#include <array>
#include <limits>

#include "chart/chart_internal.h"
#include "graphics/lines.h"
#include "graphics/rects.h"
#include "graphics/text.h"

namespace {

// Eight rows of one byte, first row first, the most significant bit leftmost.
constexpr std::array<std::array<uint8_t, 8>, kChartSeriesMax> kPatterns = {{
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00},
    {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF},
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
    {0xAA, 0x77, 0xAA, 0xDD, 0xAA, 0x77, 0xAA, 0xDD},
    {0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44},
    {0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    {0xD6, 0xBB, 0x6D, 0xD6, 0x6D, 0xBB, 0xD6, 0x6D},
    {0x27, 0x72, 0xD8, 0x8D, 0x27, 0x72, 0xD8, 0x8D},
    {0x02, 0xFF, 0x20, 0x20, 0x20, 0xFF, 0x02, 0x02},
    {0xFD, 0x00, 0xDF, 0xDF, 0xDF, 0x00, 0xFD, 0xFD},
    {0x60, 0xB0, 0xF0, 0x60, 0x06, 0x0B, 0x0F, 0x06},
    {0x9F, 0x4F, 0x0F, 0x9F, 0xF9, 0xF4, 0xF0, 0xF9},
    {0xAA, 0x56, 0xAA, 0x56, 0xAA, 0x56, 0xFE, 0x00},
    {0x40, 0x00, 0x40, 0x00, 0x55, 0x00, 0x40, 0x00},
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00},
    {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},
}};

constexpr uint32_t kPatternInk = 0x000000;
constexpr uint32_t kPatternPaper = 0xFFFFFF;

// Works on the uncut edges in 64 bits, so the difference of two 32-bit edges cannot overflow. A
// box turned inside out gets 0 instead of a negative size, and a size of 40000 is cut to 32767.
int16_t Extent(int64_t from, int64_t to) { return ChartCoordinate(std::max<int64_t>(to - from, 0)); }

}  // namespace

// Clamps before narrowing, because a plain cast would wrap: 40000 becomes 32767 here, where the
// cast would give -25536 and put the pixel on the far side of the surface.
int16_t ChartCoordinate(int64_t value) {
  return int16_t(std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// The right and bottom edges are exclusive: a box from left 10 to right 15 is 5 pixels wide and
// ends at column 14. Boxes that share an edge therefore neither overlap nor leave a gap.
void ChartFill(ChartWork& work, const ChartEdges& box, uint32_t color) {
  if (GFX_BoxEmpty(box)) return;
  GFX_FillRect(work.surface, nullptr, ChartCoordinate(box.left), ChartCoordinate(box.top),
               Extent(box.left, box.right), Extent(box.top, box.bottom), color, 0);
}

// The pattern must hold eight bytes, one per row, as the rows of kPatterns do. Both colours are
// fixed, so series filled this way differ by pattern alone.
void ChartFillPattern(ChartWork& work, const ChartEdges& box, const uint8_t* pattern) {
  if (GFX_BoxEmpty(box)) return;
  GFX_FillPattern(work.surface, nullptr, ChartCoordinate(box.left), ChartCoordinate(box.top),
                  Extent(box.left, box.right), Extent(box.top, box.bottom), kPatternInk, kPatternPaper, pattern, 0);
}

// Passes the same origin and size as ChartFill does for the same box, so a fill and its frame line
// up without any adjustment by the caller.
void ChartFrame(ChartWork& work, const ChartEdges& box, uint32_t color) {
  if (GFX_BoxEmpty(box)) return;
  GFX_FrameRect(work.surface, nullptr, ChartCoordinate(box.left), ChartCoordinate(box.top),
                Extent(box.left, box.right), Extent(box.top, box.bottom), color, 0);
}

// Each coordinate is cut by itself: a line from (0, 0) to (40000, 100) is drawn to (32767, 100).
void ChartLine(ChartWork& work, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
  GFX_Line(work.surface, nullptr, ChartCoordinate(x1), ChartCoordinate(y1), ChartCoordinate(x2),
           ChartCoordinate(y2), color, 0);
}

void ChartDottedLine(ChartWork& work, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
  GFX_DottedLine(work.surface, nullptr, ChartCoordinate(x1), ChartCoordinate(y1), ChartCoordinate(x2),
                 ChartCoordinate(y2), color, 0);
}

// Series beyond the table start again at the first pattern. The series must not be negative, since
// the remainder would then turn into a huge index. The pointer leads into the constant table, so
// it stays valid and is not to be freed.
const uint8_t* ChartPattern(int16_t series) { return kPatterns[size_t(series % kChartSeriesMax)].data(); }

int32_t ChartDrawText(ChartWork& work, const char* text, int32_t x, int32_t y, const ChartTextStyle& style) {
  int16_t height = 0;
  const int16_t left = ChartCoordinate(x), top = ChartCoordinate(y);
  // The tags are fixed in each call, so leaving out the wrap width takes a second call. A width of
  // 0 means no wrapping and is not passed on as a width.
  if (style.wrapWidth > 0) {
    TXT_DrawText(work.surface, nullptr, text, 0, left, top, DC_TAG_FONT, style.font, DC_TAG_FORE_COLOR, style.color,
                 DC_TAG_BACK_COLOR, style.background, DC_TAG_ADD_FLAGS, style.flags, DC_TAG_WRAP_WIDTH,
                 style.wrapWidth, TXT_TAG_HEIGHT_OUT, &height);
  } else {
    TXT_DrawText(work.surface, nullptr, text, 0, left, top, DC_TAG_FONT, style.font, DC_TAG_FORE_COLOR, style.color,
                 DC_TAG_BACK_COLOR, style.background, DC_TAG_ADD_FLAGS, style.flags, TXT_TAG_HEIGHT_OUT, &height);
  }
  return height;
}

int32_t ChartTextWidth(const char* text, int32_t font) {
  return TXT_TextWidth(nullptr, text, 0, DC_TAG_FONT, font);
}

void ChartLabel(const DecimalNumber& value, int16_t decimals, int16_t itemType, int32_t font, const char* prefix,
                const char* suffix, char* buffer, uint16_t size, int16_t* width) {
  const NumTextMeasure measure = TXT_NumberMeasure();
  NUM_Label(&value, decimals, buffer, size, width, font, itemType, prefix, suffix, &measure);
}

// Formats the label into a throwaway buffer through ChartLabel, so the measured width belongs to
// the very text that is drawn later. It reads the axis's decimals and label type, so the ranges
// and tick steps must be set before.
int16_t ChartLabelWidth(const ChartAxis& axis, const DecimalNumber& value, int32_t font, const char* prefix,
                        const char* suffix) {
  char label[kChartLabelSize];
  int16_t width = 0;
  ChartLabel(value, axis.decimals, axis.labelType, font, prefix, suffix, label, sizeof label, &width);
  return width;
}
