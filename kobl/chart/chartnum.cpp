// Decimal arithmetic as the chart steps use it, and the mapping of values
// to pixels. Values of text items cannot take part in arithmetic; every
// operation on one leaves its first operand unchanged.
#include <algorithm>
#include <limits>

#include "chart/chart_internal.h"

namespace {

constexpr int16_t kNoTrailingZeros = std::numeric_limits<int16_t>::max() - 1;
constexpr int32_t kMinutesPerDay = 1440;

// Works on a copy because NUM_Op writes its result over the first operand. When it reports failure
// the copy is dropped and the caller gets the old value back, with no sign of the error.
DecimalNumber Applied(DecimalNumber a, uint16_t op, const DecimalNumber& b) {
  DecimalNumber result = a;
  return NUM_Op(&result, op, &b) == 0 ? result : a;
}

}  // namespace

DecimalNumber ChartPlus(DecimalNumber a, const DecimalNumber& b) { return Applied(a, NUM_ADD, b); }
DecimalNumber ChartMinus(DecimalNumber a, const DecimalNumber& b) { return Applied(a, NUM_SUBTRACT, b); }
DecimalNumber ChartTimes(DecimalNumber a, const DecimalNumber& b) { return Applied(a, NUM_MULTIPLY, b); }
DecimalNumber ChartOver(DecimalNumber a, const DecimalNumber& b) { return Applied(a, NUM_DIVIDE, b); }

// Only a return of 1 counts as true, so a comparison that fails reads as "not less". False both
// ways round therefore does not prove two values equal.
bool ChartLess(const DecimalNumber& a, const DecimalNumber& b) {
  DecimalNumber left = a;
  return NUM_Op(&left, NUM_LESS, &b) == 1;
}

bool ChartEqual(const DecimalNumber& a, const DecimalNumber& b) {
  DecimalNumber left = a;
  return NUM_Op(&left, NUM_EQUAL, &b) == 1;
}

bool ChartIsZero(const DecimalNumber& a) { return ChartIsNumber(a) && a.magnitude == 0; }

bool ChartIsNegative(const DecimalNumber& a) { return ChartIsNumber(a) && a.negative && a.magnitude != 0; }

bool ChartIsNumber(const DecimalNumber& a) { return a.radix != NUM_TEXT_RADIX; }

DecimalNumber ChartCut(DecimalNumber a, int16_t power) {
  if (ChartIsNumber(a)) NUM_Scale(&a, power, true);
  return a;
}

// The cut quotient may lie above the true one for negative values: -7 over 5 is cut to -1, giving
// -5, which is above -7, so one more step down gives -10. A zero step returns the value itself.
DecimalNumber ChartFloor(const DecimalNumber& a, const DecimalNumber& step) {
  if (ChartIsZero(step) || !ChartIsNumber(a)) return a;
  DecimalNumber steps = ChartCut(ChartOver(a, step), 0);
  DecimalNumber multiple = ChartTimes(steps, step);
  if (ChartLess(a, multiple)) multiple = ChartMinus(multiple, step);
  return multiple;
}

// Cuts the fraction first so that the rounding has nothing left to round up: 2.7 gives 2.
int32_t ChartToInt(const DecimalNumber& a) {
  if (!ChartIsNumber(a)) return 0;
  DecimalNumber whole = ChartCut(a, 0);
  return NUM_Op(&whole, NUM_ROUND, &whole);
}

int16_t ChartStripZeros(DecimalNumber* a) { return NUM_Scale(a, kNoTrailingZeros, false); }

// Adding 1439 before the floor keeps an exact midnight in place: 1440 stays 1440, while 1441
// becomes 2880.
DecimalNumber ChartNextMidnight(const DecimalNumber& minutes) {
  const DecimalNumber day = NUM_FromWhole(kMinutesPerDay);
  return ChartFloor(ChartPlus(minutes, NUM_FromWhole(kMinutesPerDay - 1)), day);
}

int32_t ChartMap(const DecimalNumber& value, const DecimalNumber& start, const DecimalNumber& range,
                 int32_t pixels) {
  const auto length = int16_t(std::clamp<int32_t>(pixels, 0, std::numeric_limits<int16_t>::max()));
  return NUM_MapRange(&value, &start, &range, length);
}

// Keeps half a bar free at both ends. With plot.left 10, width 101 and halfWidth 5, the values
// spread over 15 to 105, so the outer bars still fit. The result holds only until the plot or
// halfWidth changes.
int32_t ChartXPixel(const ChartWork& work, const DecimalNumber& value) {
  const int32_t h = work.halfWidth;
  return work.plot.left + h + ChartMap(value, work.x.min, work.x.range, work.plot.Width() - 2 * h - 1);
}

int32_t ChartYPixel(const ChartWork& work, const DecimalNumber& value) {
  return work.plot.BottomRow() - ChartMap(value, work.y.min, work.y.range, work.plot.Height() - 1);
}
