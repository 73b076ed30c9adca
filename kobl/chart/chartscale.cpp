// Scanning the data for the ranges, widening degenerate ranges, the
// margins around the data and the tick steps.
#include <algorithm>
#include <array>
#include <utility>

#include "chart/chart_internal.h"
#include "machine/debug.h"
#include "machine/timesecs.h"

namespace {

constexpr FourCharCode kDebugChannel = FCC("repo");
constexpr uint32_t kSecondsPerMinute = 60;
constexpr int32_t kHalfDayMinutes = 720;
constexpr int32_t kEmptyAxisMaximum = 10;
constexpr int32_t kXMarginParts = 20;
constexpr int32_t kYMarginParts = 10;
constexpr int32_t kBarMarginsBelow = 3;
constexpr int32_t kTickParts = 4;
// Beyond 93 days a date axis is labelled by month and year.
constexpr int32_t kMonthLabelMinutes = 133920;

// A row of the step tables: the step applies from `from` minutes on (or
// above it when `above`).
struct StepRule {
  int32_t from;
  bool above;
  int32_t step;
};

// The first matching row wins, so rows run from the longest range down. A range of 40000 minutes
// is above 30240 and gets a step of 10080, seven days. Ranges under 1441 match no row and get a
// decimal step from RoundStep.
constexpr std::array<StepRule, 4> kXDateSteps = {{
    {1576801, false, 525600},
    {133920, true, 44640},
    {30240, true, 10080},
    {1441, false, 1440},
}};
// Used for dates on the Y axis; its month step is 30 days, 43200 minutes, where the X table takes
// 31.
constexpr std::array<StepRule, 4> kYDateSteps = {{
    {2102401, false, 525600},
    {172801, false, 43200},
    {40320, true, 10080},
    {1441, false, 1440},
}};
constexpr std::array<StepRule, 6> kTimeSteps = {{
    {40320, true, 10080},
    {5761, false, 1440},
    {241, false, 60},
    {61, false, 15},
    {21, false, 5},
    {2, false, 1},
}};

bool IsMinutesType(int16_t itemType) { return ChartIsDateType(itemType) || itemType == NUM_ITEM_TIME; }

// Caps the magnitude first, since one above INT32_MAX would not fit the signed result. The
// exponent is printed separately, so this is not the value itself.
int32_t SignedMagnitude(const DecimalNumber& x) {
  const auto magnitude = int32_t(std::min<uint32_t>(x.magnitude, INT32_MAX));
  return x.negative ? -magnitude : magnitude;
}

void PrintValue(const char* format, int16_t s, int32_t j, const DecimalNumber& value) {
  DBG_Print(kDebugChannel, 0, 0, -1, format, s, j, SignedMagnitude(value), value.exponent);
}

void PrintStacked(int16_t s, int32_t j, int16_t summed, const DecimalNumber& value) {
  DBG_Print(kDebugChannel, 0, 0, -1, "chart y [%hd,%hd,%hd] = %ld e+%hd\n", s, j, summed, SignedMagnitude(value),
            value.exponent);
}

// A limit of tags 70 to 73 in the axis's unit: dates and times in minutes.
DecimalNumber LimitValue(const ChartLimit& limit, int16_t itemType) {
  // The limit comes in seconds and the division drops any part of a minute: 3659 gives 60.
  if (IsMinutesType(itemType)) return NUM_FromWhole(int32_t(limit.value / kSecondsPerMinute));
  return NUM_FromWhole(int32_t(limit.value));
}

// A given limit becomes the starting end of the axis, not a bound on it. Without one, the 0 is
// only a filler that the first number in Widen replaces.
void StartAxis(ChartAxis& axis, int16_t itemType, const ChartLimit& min, const ChartLimit& max) {
  axis.itemType = itemType;
  axis.labelType = itemType;
  axis.hasMin = min.given;
  axis.hasMax = max.given;
  axis.min = min.given ? LimitValue(min, itemType) : NUM_FromWhole(0);
  axis.max = max.given ? LimitValue(max, itemType) : NUM_FromWhole(0);
}

// Limits give way to the data: a minimum limit of 10 and an item of 4 make the minimum 4. With no
// limits the first number sets both ends.
void Widen(ChartAxis& axis, const DecimalNumber& value) {
  if (!ChartIsNumber(value)) return;
  if (!axis.hasMin || ChartLess(value, axis.min)) axis.min = value;
  if (!axis.hasMax || ChartLess(axis.max, value)) axis.max = value;
  axis.hasMin = axis.hasMax = true;
}

DecimalNumber Distance(const DecimalNumber& a, const DecimalNumber& b) {
  return ChartLess(a, b) ? ChartMinus(b, a) : ChartMinus(a, b);
}

// Equal X values give a gap of 0, which is skipped because the layout derives the bar width from
// the smallest gap. If no gap is left, hasXStep stays false and the layout uses a fixed share of
// the plot.
void KeepXStep(ChartWork& work, const DecimalNumber& value, const DecimalNumber& neighbour) {
  const DecimalNumber gap = Distance(value, neighbour);
  if (ChartIsZero(gap) || !ChartIsNumber(gap)) return;
  if (!work.hasXStep || ChartLess(gap, work.smallestXStep)) work.smallestXStep = gap;
  work.hasXStep = true;
}

// The series 0 to s that have an item j.
int16_t SummedSeries(const ChartWork& work, int16_t s, int32_t j) {
  // The count is only printed with the stacked value; it does not affect the ranges.
  int16_t summed = 0;
  for (int16_t k = 0; k <= s; ++k) summed += work.ySeries[size_t(k)].count > j ? 1 : 0;
  return summed;
}

DecimalNumber ScanY(ChartWork& work, int16_t s, int32_t j) {
  if (!ChartIsStacked(work)) {
    const DecimalNumber value = ChartItem(work.ySeries[size_t(s)], j);
    PrintValue("chart y [%hd,%hd] = %ld e+%hd\n", s, j, value);
    return value;
  }
  const DecimalNumber value = ChartStackedItem(work, s, j);
  PrintStacked(s, j, SummedSeries(work, s, j), value);
  return value;
}

void ScanSeries(ChartWork& work, int16_t s) {
  const bool withX = ChartHasXSeries(work);
  const ChartSeries& xSeries = work.xSeries[size_t(ChartXSeriesOf(work, s))];
  const int32_t count = ChartPointCount(work, s);
  DecimalNumber neighbour{};
  // Runs from the last item to the first, so `neighbour` holds item j + 1. In the first round it
  // is still empty, which is why KeepXStep waits until j + 1 is below the count.
  for (int32_t j = count - 1; j >= 0; --j) {
    if (withX) {
      const DecimalNumber xValue = ChartItem(xSeries, j);
      PrintValue("chart x [%hd,%hd] = %ld e+%hd\n", s, j, xValue);
      Widen(work.x, xValue);
      if (work.style == CHART_STACKED_BARS && j + 1 < count) KeepXStep(work, xValue, neighbour);
      neighbour = xValue;
    }
    const DecimalNumber yValue = ScanY(work, s, j);
    // Zeros do not pull the axis down: items 0, 5 and 8 give a minimum of 5. If all are zero and
    // there are no limits, the axis stays at 0 to 0 and WidenDegenerate makes it 0 to 10.
    if (!ChartIsZero(yValue)) Widen(work.y, yValue);
    if (ChartIsNumber(yValue)) work.total = ChartPlus(work.total, yValue);
    ++work.itemCount;
  }
}

// An axis without extent still needs one to divide by.
void WidenDegenerate(ChartAxis& axis, bool isDate) {
  // A single date gets half a day on each side. Otherwise the axis is stretched to take in 0: 5
  // becomes 0 to 5, -5 becomes -5 to 0, and 0 becomes 0 to 10.
  if (!ChartEqual(axis.min, axis.max)) return;
  if (isDate) {
    axis.min = ChartMinus(axis.min, NUM_FromWhole(kHalfDayMinutes));
    axis.max = ChartPlus(axis.max, NUM_FromWhole(kHalfDayMinutes));
  } else if (ChartIsZero(axis.max)) {
    axis.max = NUM_FromWhole(kEmptyAxisMaximum);
  } else if (ChartIsNegative(axis.max)) {
    axis.max = NUM_FromWhole(0);
  } else {
    axis.min = NUM_FromWhole(0);
  }
}

// Splits the time and joins it again with day 1 at 0:00. Negative minutes cannot become unsigned
// seconds and come back unchanged, as does a value for which the join returns 0.
DecimalNumber FirstOfMonth(const DecimalNumber& minutes) {
  const int32_t whole = ChartToInt(minutes);
  if (whole < 0) return minutes;
  int16_t month = 0, year = 0;
  TIME_Split(TimeSecs(uint32_t(whole) * kSecondsPerMinute), nullptr, &month, nullptr, &year, nullptr, nullptr,
             nullptr);
  const TimeSecs first = TIME_Join(month, 1, year, 0, 0, 0);
  return first == 0 ? minutes : NUM_FromWhole(int32_t(first / kSecondsPerMinute));
}

void SetXRange(ChartWork& work) {
  ChartAxis& x = work.x;
  const bool isDate = ChartIsDateType(x.itemType);
  WidenDegenerate(x, isDate);
  DecimalNumber margin = ChartOver(ChartMinus(x.max, x.min), NUM_FromWhole(kXMarginParts));
  // A minimum close to 0 is drawn down to 0 and its distance is added to the margin. For 2 to 102
  // the margin is 5, then 7, and the axis becomes 0 to 109. For 50 to 150 only the upper end
  // moves, to 155, unless it is a scatter chart.
  if (!ChartIsNegative(x.min) && ChartLess(x.min, margin)) {
    margin = ChartPlus(margin, x.min);
    x.min = NUM_FromWhole(0);
  }
  x.max = ChartPlus(x.max, margin);
  if (ChartIsNegative(x.min) || work.style == CHART_SCATTER) x.min = ChartMinus(x.min, margin);
  // The span is tested with its margins included. Moving the minimum back to the first of its
  // month lengthens the axis, so the range can only be taken after this.
  if (isDate && ChartLess(NUM_FromWhole(kMonthLabelMinutes), ChartMinus(x.max, x.min))) {
    x.min = FirstOfMonth(x.min);
    x.labelType = NUM_ITEM_MONTH;
  }
  x.range = ChartMinus(x.max, x.min);
}

// For data from 50 to 100 the margin is 5. Bars start at 0, or at 35, three margins down, with
// CHART_OPT_BARS_ABOVE. The styles that need no zero line start at 45. No branch goes below 0, so
// data without negative values never gets a negative axis.
DecimalNumber LowestNonNegativeY(const ChartWork& work, const DecimalNumber& margin) {
  const DecimalNumber& min = work.y.min;
  if (work.style == CHART_BARS) {
    if (!(work.options & CHART_OPT_BARS_ABOVE)) return NUM_FromWhole(0);
    const DecimalNumber lowered = ChartMinus(min, ChartTimes(margin, NUM_FromWhole(kBarMarginsBelow)));
    return ChartIsNegative(lowered) ? NUM_FromWhole(0) : lowered;
  }
  if (ChartIsStacked(work) || work.style == CHART_PIE || (work.options & CHART_OPT_FROM_ZERO)) return NUM_FromWhole(0);
  return ChartLess(min, margin) ? NUM_FromWhole(0) : ChartMinus(min, margin);
}

void SetYRange(ChartWork& work) {
  ChartAxis& y = work.y;
  WidenDegenerate(y, false);
  const DecimalNumber margin = ChartOver(ChartMinus(y.max, y.min), NUM_FromWhole(kYMarginParts));
  // The margin is worked out before either end moves, so both ends use the same tenth of the
  // data's extent: -20 to 80 becomes -30 to 90.
  y.min = ChartIsNegative(y.min) ? ChartMinus(y.min, margin) : LowestNonNegativeY(work, margin);
  y.max = ChartPlus(y.max, margin);
  y.range = ChartMinus(y.max, y.min);
}

void PrintRanges(const ChartWork& work) {
  const std::pair<const char*, const DecimalNumber*> lines[] = {
      {"CHART MINX: %ld e+%hd\n", &work.x.min},   {"CHART MINY: %ld e+%hd\n", &work.y.min},
      {"CHART MAXX: %ld e+%hd\n", &work.x.max},   {"CHART MAXY: %ld e+%hd\n", &work.y.max},
      {"CHART DIFFX: %ld e+%hd\n", &work.x.range}, {"CHART DIFFY: %ld e+%hd\n", &work.y.range},
  };
  for (const auto& [format, value] : lines) {
    DBG_Print(kDebugChannel, 0, 0, -1, format, SignedMagnitude(*value), value->exponent);
  }
}

template <size_t N>
bool StepFromTable(const std::array<StepRule, N>& rules, int32_t minutes, DecimalNumber* step) {
  for (const StepRule& rule : rules) {
    // With `above` the limit itself does not match: on a date X axis, exactly 30240 minutes falls
    // through to the daily step, and 30241 gets the weekly one.
    if (rule.above ? minutes > rule.from : minutes >= rule.from) {
      *step = NUM_FromWhole(rule.step);
      return true;
    }
  }
  return false;
}

// Chooses by itemType, not labelType, so a switch to month labels leaves the table unchanged.
// False means that the caller must compute a decimal step.
bool TableStep(const ChartAxis& axis, bool isX, DecimalNumber* step) {
  if (!IsMinutesType(axis.itemType)) return false;
  const int32_t minutes = ChartToInt(axis.range);
  if (axis.itemType == NUM_ITEM_TIME) return StepFromTable(kTimeSteps, minutes, step);
  return isX ? StepFromTable(kXDateSteps, minutes, step) : StepFromTable(kYDateSteps, minutes, step);
}

// A quarter of the range cut to its leading digit, then 1, 2 or 5 of that
// power of ten.
DecimalNumber RoundStep(const DecimalNumber& range) {
  DecimalNumber quarter = ChartOver(range, NUM_FromWhole(kTickParts));
  if (ChartIsZero(quarter) || !ChartIsNumber(quarter)) return NUM_FromWhole(0);
  uint32_t digit = quarter.magnitude;
  int32_t power = quarter.exponent;
  // Each digit dropped raises the power by one, so the size is kept. A range of 109 gives a
  // quarter of 27.25, or 2725 with exponent -2; this leaves digit 2 and power 1, a step of 20.
  // Leading digits 2 to 4 give 2, and 5 to 9 give 5.
  for (; digit >= 10; digit /= 10) ++power;
  const uint32_t step = digit >= 5 ? 5 : digit < 2 ? 1 : 2;
  return DecimalNumber{step, int16_t(std::min<int32_t>(power, INT16_MAX)), 0, 10};
}

void SetStep(ChartAxis& axis, bool isX) {
  if (!TableStep(axis, isX, &axis.step)) axis.step = RoundStep(axis.range);
  // Labels need just as many decimals as the step has: a step of 0.2 has exponent -1 and gives 1,
  // a step of 20 gives 0.
  axis.decimals = int16_t(axis.step.exponent < 0 ? -axis.step.exponent : 0);
}

}  // namespace

bool ChartIsDateType(int16_t itemType) {
  return itemType == NUM_ITEM_DATE || itemType == NUM_ITEM_DAY || itemType == NUM_ITEM_MONTH;
}

// Has to run before ChartSetRanges, which works on the ends found here. The total is reset but
// itemCount and hasXStep are not, so they must come in cleared. The first series alone decides the
// item type of each axis.
void ChartScan(ChartWork& work) {
  const int16_t xType = ChartHasXSeries(work) && work.xCount > 0 ? work.xSeries[0].itemType : int16_t(0);
  StartAxis(work.x, xType, work.limits[kLimitMinX], work.limits[kLimitMaxX]);
  StartAxis(work.y, work.ySeries[0].itemType, work.limits[kLimitMinY], work.limits[kLimitMaxY]);
  work.total = NUM_FromWhole(0);
  for (int16_t s = 0; s < work.yCount; ++s) ScanSeries(work, s);
}

void ChartSetRanges(ChartWork& work) {
  if (ChartHasXSeries(work)) SetXRange(work);
  SetYRange(work);
  PrintRanges(work);
}

// Needs the ranges from ChartSetRanges and must come before ChartLayOut, which measures labels
// with the decimals set here and places the last X tick by the step. A pie has no Y ticks, so its
// Y step is left alone.
void ChartSetTickSteps(ChartWork& work) {
  if (ChartHasXSeries(work)) SetStep(work.x, true);
  if (work.style != CHART_PIE) SetStep(work.y, false);
}
