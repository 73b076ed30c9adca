// The axes: the grid lines, the ticks of both axes and their labels, thinned
// so that neighbouring labels do not run into each other.
#include <algorithm>
#include <array>
#include <limits>

#include "chart/chart_internal.h"
#include "graphics/text.h"

namespace {

// Draws the grid lines, then the ticks and labels of the X and Y axes, leaving out a group the
// hook has drawn itself. For each axis a first tick is found, CollectTicks steps from it towards
// the maximum and maps the values to pixels, and every collected tick gets its short line. A
// spacing then decides which ticks also get a label. The ranges, steps, plot edges and line
// heights come from ChartWork, so they must be settled before ChartDrawAxes runs.
constexpr int32_t kTickLength = 2;
constexpr int32_t kOnlyTickDistance = 1000;  // the distance of a lone tick to the next, for thinning
constexpr int32_t kFirstTickSteps = 10;       // the first Y tick lies at most this many steps up
// Must stay above the bonus of 1 for an even digit, so that a higher power of ten outranks
// evenness.
constexpr int32_t kScorePerPower = 8;
constexpr int32_t kZeroScore = std::numeric_limits<int32_t>::max();

struct Tick {
  DecimalNumber value;
  int32_t pixel;
};

struct Ticks {
  std::array<Tick, kChartTicksMax> at;
  int32_t count = 0;
};

// A date axis stepping by whole minutes has its ticks at midnight.
bool TicksAtMidnight(const ChartAxis& axis) { return ChartIsDateType(axis.itemType) && axis.step.exponent == 0; }

DecimalNumber FirstXTick(const ChartAxis& x) {
  if (TicksAtMidnight(x)) return ChartNextMidnight(x.min);
  // Cuts to the step's power of ten, not to a multiple of the step. With a step held as 2 times
  // 10^2, a minimum of 1234 is cut to 1200, which lies below it, so the first tick is 1400. A
  // minimum of -1234 is cut toward zero to -1200 and used as it is.
  const DecimalNumber first = ChartCut(x.min, x.step.exponent);
  return ChartLess(first, x.min) ? ChartPlus(first, x.step) : first;
}

DecimalNumber FirstYTick(const ChartAxis& y) {
  if (TicksAtMidnight(y)) return ChartNextMidnight(y.min);
  DecimalNumber first = ChartFloor(y.min, y.step);
  // A minimum of 130 with step 50 starts at 100 and moves up to 150. The limit on k ends the loop
  // even if adding the step does not move the value.
  for (int32_t k = 0; k < kFirstTickSteps && ChartLess(first, y.min); ++k) first = ChartPlus(first, y.step);
  return first;
}

template <typename PixelOf>
Ticks CollectTicks(const ChartAxis& axis, DecimalNumber first, PixelOf pixelOf) {
  Ticks ticks;
  // A zero step would repeat the same tick until the array is full; an empty list makes the
  // callers draw no ticks.
  if (ChartIsZero(axis.step) || !ChartIsNumber(axis.step)) return ticks;
  // The maximum itself gets no tick: 0 to 100 by 25 gives 0, 25, 50 and 75.
  for (DecimalNumber t = first; ChartLess(t, axis.max) && ticks.count < kChartTicksMax;
       t = ChartPlus(t, axis.step)) {
    ticks.at[size_t(ticks.count++)] = Tick{t, pixelOf(t)};
  }
  return ticks;
}

void DrawGrid(ChartWork& work) {
  const ChartEdges& plot = work.plot;
  const int32_t right = work.chart.right - 1;
  const int32_t bottom = plot.BottomRow();
  const uint32_t grid = work.gridColor;
  // With a minimum of exactly zero there is no dotted line, as the solid bottom line already marks
  // it.
  if (ChartIsNegative(work.y.min) && !ChartIsNegative(work.y.max)) {
    const int32_t zero = ChartYPixel(work, NUM_FromWhole(0));
    ChartDottedLine(work, plot.left, zero, right, zero, grid);
  }
  ChartLine(work, plot.left, bottom, right, bottom, grid);
  // Without items the failed division would leave the total as it is and put the line there. A
  // total of 120 over 8 items is drawn at 15.
  if ((work.options & CHART_OPT_MEAN_LINE) && work.itemCount > 0) {
    const int32_t mean = ChartYPixel(work, ChartOver(work.total, NUM_FromWhole(work.itemCount)));
    ChartDottedLine(work, plot.left, mean, right, mean, grid);
  }
  // Bars are placed by group and have no X scale on which a zero could lie.
  if (work.style != CHART_BARS && ChartIsNegative(work.x.min) && !ChartIsNegative(work.x.max)) {
    const int32_t zero = ChartXPixel(work, NUM_FromWhole(0));
    ChartDottedLine(work, zero, work.chart.top, zero, bottom, grid);
  }
  ChartLine(work, plot.left, work.chart.top, plot.left, bottom, grid);
}

// Every n-th label, n chosen so that labels half again as wide as the
// widest one fit between the closest ticks.
int32_t XLabelSpacing(const ChartWork& work, const Ticks& ticks) {
  int32_t widest = 0;
  // With several ticks the largest integer only seeds the minimum search below.
  int32_t closest = ticks.count > 1 ? std::numeric_limits<int32_t>::max() : kOnlyTickDistance;
  for (int32_t i = 0; i < ticks.count; ++i) {
    widest = std::max<int32_t>(widest, ChartLabelWidth(work.x, ticks.at[size_t(i)].value, work.xFont,
                                                       work.xPrefix, work.xSuffix));
    if (i > 0) closest = std::min(closest, ticks.at[size_t(i)].pixel - ticks.at[size_t(i - 1)].pixel);
  }
  // Neighbouring ticks can fall on the same pixel, and the division below needs at least 1.
  closest = std::max(closest, int32_t(1));
  const int32_t room = 3 * widest / 2;
  // Rounds up: a widest label of 40 needs 60 pixels, and with ticks 25 apart every third one is
  // labelled. The result is at least 1, which keeps the label loop in DrawXTicks moving.
  return std::max((room + closest - 1) / closest, int32_t(1));
}

void DrawXTicks(ChartWork& work) {
  const ChartAxis& x = work.x;
  const Ticks ticks = CollectTicks(x, FirstXTick(x), [&](const DecimalNumber& t) { return ChartXPixel(work, t); });
  const int32_t bottom = work.plot.BottomRow();
  for (int32_t i = 0; i < ticks.count; ++i) {
    const int32_t at = ticks.at[size_t(i)].pixel;
    ChartLine(work, at, bottom, at, bottom + kTickLength, work.gridColor);
  }
  const int32_t every = XLabelSpacing(work, ticks);
  const ChartTextStyle style{work.xFont, work.labelColor, work.backColor, TXT_FLAG_CENTER, 0};
  const int32_t top = work.plot.bottom + 1 + work.lineY / 2;
  for (int32_t i = 0; i < ticks.count; i += every) {
    char label[kChartLabelSize];
    ChartLabel(ticks.at[size_t(i)].value, x.decimals, x.labelType, work.xFont, work.xPrefix, work.xSuffix, label,
               sizeof label, nullptr);
    ChartDrawText(work, label, ticks.at[size_t(i)].pixel + 1, top, style);
  }
}

// How round a tick value is: zero above all, then by its power of ten
// written without trailing zeros, an even last digit breaking ties.
int32_t Roundness(const DecimalNumber& value) {
  if (ChartIsZero(value)) return kZeroScore;
  DecimalNumber stripped = value;
  const int16_t power = ChartStripZeros(&stripped);
  // 1500 is 15 times 10^2 and scores 16, 1400 scores 17 for its even 4, and 2000 scores 25.
  return kScorePerPower * power + (stripped.magnitude % 2 == 0 ? 1 : 0);
}

int32_t AnchorTick(const Ticks& ticks) {
  int32_t anchor = 0;
  int32_t best = std::numeric_limits<int32_t>::min();
  for (int32_t i = 0; i < ticks.count; ++i) {
    const int32_t score = Roundness(ticks.at[size_t(i)].value);
    // On a tie the later, higher tick wins: of 10, 20, 30 and 40 the anchor is 40, which scores 9
    // as 20 does.
    if (score >= best) {
      best = score;
      anchor = i;
    }
  }
  return anchor;
}

// Every n-th label, n growing as the ticks close in on the label height;
// 0 labels every tick.
int32_t YLabelSpacing(const ChartWork& work, const Ticks& ticks) {
  if (ticks.count < 2) return 0;
  // Pixel rows count downwards, so the lower value has the larger row and the difference is
  // positive.
  const int32_t distance = ticks.at[0].pixel - ticks.at[1].pixel;
  // A line height of 12 with ticks 5 apart gives 12 / 4 + 1 = 4; with ticks 20 apart it gives 1.
  // The lower bound keeps the divisor from reaching zero.
  return work.lineY / std::max(distance - 1, int32_t(1)) + 1;
}

void DrawYTicks(ChartWork& work) {
  const ChartAxis& y = work.y;
  const Ticks ticks = CollectTicks(y, FirstYTick(y), [&](const DecimalNumber& t) { return ChartYPixel(work, t); });
  const int32_t left = work.plot.left;
  for (int32_t i = 0; i < ticks.count; ++i) {
    const int32_t at = ticks.at[size_t(i)].pixel;
    ChartLine(work, left - kTickLength, at, left, at, work.gridColor);
  }
  const int32_t every = YLabelSpacing(work, ticks);
  const int32_t anchor = AnchorTick(ticks);
  const ChartTextStyle style{work.yFont, work.labelColor, work.backColor, TXT_FLAG_RIGHT | TXT_FLAG_CENTER_Y, 0};
  bool written = false;
  int32_t lastWritten = 0;
  for (int32_t i = 0; i < ticks.count; ++i) {
    const int32_t at = ticks.at[size_t(i)].pixel;
    // Counts from the anchor rather than from the first tick, so that the roundest value is among
    // those chosen: with every 3 and anchor 4, ticks 1, 4 and 7 remain. The test for 0 must come
    // first, as it guards the remainder.
    if (every > 0 && i % every != anchor % every) continue;
    // The spacing was measured between the first two ticks only, so the real distance to the last
    // label written is checked as well.
    if (written && std::abs(at - lastWritten) < work.lineY) continue;
    char label[kChartLabelSize];
    ChartLabel(ticks.at[size_t(i)].value, y.decimals, y.labelType, work.yFont, work.yPrefix, work.ySuffix, label,
               sizeof label, nullptr);
    ChartDrawText(work, label, left - kTickLength, at, style);
    written = true;
    lastWritten = at;
  }
}

}  // namespace

void ChartDrawAxes(ChartWork& work) {
  const ChartEdges& chart = work.chart;
  const ChartEdges& plot = work.plot;
  if (!ChartHooked(work, CHART_STEP_GRID, -1, plot)) DrawGrid(work);
  // The style is tested before the hook, so a bar chart's hook is never asked about X ticks.
  if (ChartHasXSeries(work) &&
      !ChartHooked(work, CHART_STEP_X_TICKS, -1, ChartEdges{plot.left, plot.bottom, chart.right, chart.bottom})) {
    DrawXTicks(work);
  }
  if (!ChartHooked(work, CHART_STEP_Y_TICKS, -1, ChartEdges{chart.left, plot.top, plot.left, plot.bottom})) {
    DrawYTicks(work);
  }
}
