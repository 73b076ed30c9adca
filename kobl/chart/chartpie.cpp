// The pie: the items of the first series as slices of a disc, from angle 0
// on the left round through the top, each lettered outside the rim.
#include <algorithm>
#include <array>

#include "chart/chart_internal.h"
#include "graphics/fillpoly.h"
#include "graphics/shapes.h"
#include "graphics/text.h"

namespace {

// Two pi, 6.2831853, as magnitude 62831853 with exponent -7; the angles here are in radians.
constexpr DecimalNumber kFullTurn{62831853, -7, 0, 10};
constexpr int32_t kArcSteps = 50;       // arc points per full turn
// A slice of a full turn takes the centre, about 50 arc points and the end point, so 100 leaves
// ample room.
constexpr int32_t kSlicePointsMax = 100;
constexpr int32_t kLetterGap = 2;       // between the rim and a letter
constexpr int32_t kMoveOutLines = 2;    // a crowded letter moves out by two letter heights
constexpr uint32_t kDiscColor = 0x000000;

struct Pie {
  int32_t centerX, centerY, radius;
};

struct LetterBox {
  ChartEdges box;
  bool placed;
};

// Rounds to the nearest whole, unlike ChartToInt, which cuts. The result is the return value of
// NUM_Op; the local number only serves as its operand.
int32_t Rounded(const DecimalNumber& value) {
  DecimalNumber rounded{};
  return NUM_Op(&rounded, NUM_ROUND, &value);
}

// The point at a distance from the centre in the direction of the angle.
GfxPoint PointAt(const Pie& pie, int32_t distance, const DecimalNumber& angle) {
  DecimalNumber cosine{}, sine{};
  NUM_Cos(&cosine, &angle);
  NUM_Sin(&sine, &angle);
  const DecimalNumber length = NUM_FromWhole(distance);
  // Both parts are subtracted, which puts angle 0 on the left and a quarter turn at the top: with
  // centre (100, 100) and distance 50 they give (50, 100) and (100, 50).
  return GfxPoint{ChartCoordinate(pie.centerX - Rounded(ChartTimes(cosine, length))),
                  ChartCoordinate(pie.centerY - Rounded(ChartTimes(sine, length)))};
}

DecimalNumber SeriesTotal(const ChartSeries& series) {
  DecimalNumber total = NUM_FromWhole(0);
  for (int32_t i = 0; i < series.count; ++i) total = ChartPlus(total, ChartItem(series, i));
  return total;
}

void DrawSlice(ChartWork& work, const Pie& pie, const DecimalNumber& from, const DecimalNumber& to, uint32_t color) {
  std::array<GfxPoint, kSlicePointsMax> points{};
  int16_t count = 0;
  points[size_t(count++)] = GfxPoint{ChartCoordinate(pie.centerX), ChartCoordinate(pie.centerY)};
  const DecimalNumber step = ChartOver(kFullTurn, NUM_FromWhole(kArcSteps));
  // Stops at 99 points so that the end point below still has a place in the array.
  for (DecimalNumber a = from; ChartLess(a, to) && count < kSlicePointsMax - 1; a = ChartPlus(a, step)) {
    points[size_t(count++)] = PointAt(pie, pie.radius, a);
  }
  // The steps seldom land on the end angle, so it is added by itself. The next slice starts at the
  // same angle and so shares this rim point, leaving no gap between them.
  points[size_t(count++)] = PointAt(pie, pie.radius, to);
  GFX_FillPolygon(work.surface, nullptr, points.data(), count, 0, 0, 0, color);
}

ChartEdges LetterAt(const Pie& pie, int32_t distance, const DecimalNumber& angle, int32_t width, int32_t height) {
  const GfxPoint center = PointAt(pie, distance, angle);
  const int32_t left = center.x - (width + 1) / 2, top = center.y - height / 2;
  return ChartEdges{left, top, left + width, top + height};
}

// How far a box's centre lies from its edge in the direction of the angle,
// so that a letter centred that far outside the rim just clears it.
int32_t HalfExtent(const DecimalNumber& angle, int32_t width, int32_t height) {
  DecimalNumber cosine{}, sine{};
  NUM_Cos(&cosine, &angle);
  NUM_Sin(&sine, &angle);
  // The box reaches equally far in opposite directions, so the signs are dropped to keep both
  // quotients positive.
  cosine.negative = sine.negative = 0;
  int32_t extent = std::max(width, height);
  // A ray from the centre leaves the box through a vertical side after (width / 2) / cosine or a
  // horizontal one after (height / 2) / sine, whichever is shorter. For width 8 and height 12 at
  // angle 0 this gives 4. A zero divisor means the ray never meets that pair of sides.
  if (!ChartIsZero(cosine)) extent = std::min(extent, Rounded(ChartOver(NUM_FromWhole(width / 2), cosine)));
  if (!ChartIsZero(sine)) extent = std::min(extent, Rounded(ChartOver(NUM_FromWhole(height / 2), sine)));
  return extent;
}

void DrawLetter(ChartWork& work, const Pie& pie, int32_t item, const DecimalNumber& middle, LetterBox& previous) {
  const char letter[] = {char('A' + item), '\0'};
  const int32_t width = ChartTextWidth(letter, work.letterFont), height = work.lineLetter;
  const int32_t distance = pie.radius + kLetterGap + HalfExtent(middle, width, height);
  ChartEdges box = LetterAt(pie, distance, middle, width, height);
  // Compares with the last drawn letter only. A letter of height 12 that touches it moves 24
  // pixels further out, and the moved box is what the next letter is tested against.
  if (previous.placed && !GFX_BoxEmpty(GFX_BoxIntersect(box, previous.box))) {
    box = LetterAt(pie, distance + kMoveOutLines * height, middle, width, height);
  }
  const ChartTextStyle style{work.letterFont, work.labelColor, work.plotColor, 0, 0};
  ChartDrawText(work, letter, box.left, box.top, style);
  previous = LetterBox{box, true};
}

// Draws the outline five times, in place and shifted by one pixel each way, which makes it
// thicker. It has to follow the slices, which would otherwise paint over its inner part.
void DrawRim(ChartWork& work, const ChartEdges& disc) {
  constexpr std::array<GfxPoint, 5> kOffsets = {{{0, 0}, {-1, 0}, {0, 1}, {1, 0}, {0, -1}}};
  for (const GfxPoint& offset : kOffsets) {
    GFX_FrameOval(work.surface, nullptr, ChartCoordinate(disc.left + offset.x), ChartCoordinate(disc.top + offset.y),
                  ChartCoordinate(disc.Width()), ChartCoordinate(disc.Height()), kDiscColor, 0);
  }
}

void DrawSlices(ChartWork& work, const Pie& pie, const DecimalNumber& total) {
  const ChartSeries& series = work.ySeries[0];
  DecimalNumber angle = NUM_FromWhole(0);
  LetterBox previous{};
  for (int32_t i = 0; i < series.count; ++i) {
    const DecimalNumber value = ChartItem(series, i);
    // Items that are zero, negative or text get no slice and do not advance the angle, but they
    // still use up their colour and letter: if item 1 is zero, the letters run A, C.
    if (!ChartLess(NUM_FromWhole(0), value)) continue;
    // The share of the full turn: 25 out of a total of 100 adds 1.5707963, a quarter.
    const DecimalNumber end = ChartPlus(angle, ChartOver(ChartTimes(value, kFullTurn), total));
    DrawSlice(work, pie, angle, end, work.colors[size_t(i % kChartSeriesMax)]);
    const DecimalNumber middle = ChartOver(ChartPlus(angle, end), NUM_FromWhole(2));
    DrawLetter(work, pie, i, middle, previous);
    angle = end;
  }
}

}  // namespace

void ChartDrawPie(ChartWork& work) {
  const DecimalNumber total = SeriesTotal(work.ySeries[0]);
  // DrawSlices divides by the total, so a sum of zero or less ends here.
  if (!ChartLess(NUM_FromWhole(0), total)) return;
  const ChartEdges& plot = work.plot;
  // Leaves a margin for the letters: a plot of 200 by 160 with lineY 12 gives 80 - 2 * 14 = 52.
  const Pie pie{plot.left + plot.Width() / 2, plot.top + plot.Height() / 2,
                std::min(plot.Width(), plot.Height()) / 2 - 2 * (work.lineY + 2)};
  if (pie.radius < 1) return;
  // The extra 1 makes up for the exclusive right and bottom edges, so radius 52 gives a disc 105
  // wide with the centre pixel in its middle.
  const ChartEdges disc{pie.centerX - pie.radius, pie.centerY - pie.radius, pie.centerX + pie.radius + 1,
                        pie.centerY + pie.radius + 1};
  if (ChartHooked(work, CHART_STEP_PIE, -1, disc)) return;
  // Lies under the slices, so pixels that the straight-edged polygons leave uncovered show the
  // disc colour and not the plot.
  GFX_FillOval(work.surface, nullptr, ChartCoordinate(disc.left), ChartCoordinate(disc.top),
               ChartCoordinate(disc.Width()), ChartCoordinate(disc.Height()), kDiscColor, 0);
  DrawSlices(work, pie, total);
  DrawRim(work, disc);
}
