// The chart's scales: the ranges from the data with their margins, the tick
// steps and the thinning of the value labels.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "chart_fixture.h"
#include "machine/timesecs.h"

namespace {

// Checks how a chart picks its axes: the minimum and range it derives from the data, the values
// that get a tick, and the ticks that keep a label. A test draws with Draw(), which also fills a
// ChartResult with the ranges and the plot's rectangle. Range tests compare those numbers
// directly. Tick tests map the expected values to pixels with NUM_MapRange() and compare them with
// the places where the grid colour is found, and label tests look at the pixels beside or below
// the plot.
constexpr uint32_t kGrid = 0x800080;
constexpr uint32_t kLabel = 0x0000FF;
constexpr int32_t kMinutesPerDay = 1440;

// ---------------------------------------------------------------------------
// Value ranges

struct YRangeCase {
  const char* what;
  FourCharCode style;
  uint32_t options;
  std::vector<int32_t> values;
  DecimalNumber min, max;
};

// The margin is a tenth of the distance between the smallest and largest value, even where the
// axis starts at zero: 1000 to 1200 gives 20 and a top of 1220. CHART_OPT_BARS_ABOVE puts three
// margins below, 1000 - 60 = 940, but does not pass zero: 10 - 12 becomes 0. A single value is
// measured from zero, so 7 ends at 7.7, and -5 runs from -5.5 to 0.5.
std::vector<YRangeCase> YRangeCases() {
  return {
      {"all zero: 0 to 10 and a margin", CHART_BARS, 0, {0, 0, 0}, Dec(0), Dec(11)},
      {"bars start at zero", CHART_BARS, 0, {1000, 1100, 1200}, Dec(0), Dec(1220)},
      {"bars above: three margins below", CHART_BARS, CHART_OPT_BARS_ABOVE, {1000, 1200}, Dec(940), Dec(1220)},
      {"bars above, but not below zero", CHART_BARS, CHART_OPT_BARS_ABOVE, {10, 50}, Dec(0), Dec(54)},
      {"zero values do not widen", CHART_BARS, CHART_OPT_BARS_ABOVE, {0, 1000, 1200}, Dec(940), Dec(1220)},
      {"negative values", CHART_BARS, 0, {-50, 50}, Dec(-60), Dec(60)},
      {"one value", CHART_BARS, 0, {7}, Dec(0), Dec(77, -1)},
      {"one negative value", CHART_BARS, 0, {-5}, Dec(-55, -1), Dec(5, -1)},
      {"a line keeps a margin below", CHART_LINE, 0, {100, 200}, Dec(90), Dec(210)},
      {"a line close to zero starts there", CHART_LINE, 0, {5, 200}, Dec(0), Dec(2195, -1)},
      {"from zero", CHART_SCATTER, CHART_OPT_FROM_ZERO, {100, 200}, Dec(0), Dec(210)},
      {"a pie", CHART_PIE, 0, {25, 25, 50}, Dec(0), Dec(525, -1)},
  };
}

TEST_F(ChartTest, ValueRangesTakeTheirMargins) {
  Surface* surface = Canvas(240, 200);
  const std::array<int32_t, 3> x = {1, 2, 3};
  for (const YRangeCase& c : YRangeCases()) {
    ChartResult result;
    ASSERT_EQ(Draw(surface, nullptr, c.style, c.options, &result, CHART_X_INT32, 3, x.data(), CHART_Y_INT32,
                   c.values.size(), c.values.data()),
              ERR_NONE)
        << c.what;
    EXPECT_TRUE(SameValue(result.minY, c.min)) << c.what << ": " << Show(result.minY);
    // The result reports a minimum and a range, so the top of the axis is their sum; NUM_Op()
    // leaves it in its first argument.
    DecimalNumber max = result.minY;
    NUM_Op(&max, NUM_ADD, &result.rangeY);
    EXPECT_TRUE(SameValue(max, c.max)) << c.what << ": " << Show(max);
  }
}

TEST_F(ChartTest, StackedChartsRangeOverTheSums) {
  Surface* surface = Canvas(240, 200);
  // The stacks reach 1 + 3 = 4 and 2 + 4 = 6. The margin is a tenth of the distance from the
  // lowest value, 1, to the highest sum, 6, so the axis runs from 0 to 6.5.
  const std::array<int32_t, 2> x = {1, 2}, first = {1, 2}, second = {3, 4};
  for (FourCharCode style : {CHART_STACKED_AREA, CHART_STACKED_BARS}) {
    ChartResult result;
    ASSERT_EQ(Draw(surface, nullptr, style, 0, &result, CHART_X_INT32, 2, x.data(), CHART_Y_INT32, 2, first.data(),
                   CHART_Y_INT32, 2, second.data()),
              ERR_NONE);
    EXPECT_TRUE(SameValue(result.minY, Dec(0))) << Show(result.minY);
    EXPECT_TRUE(SameValue(result.rangeY, Dec(65, -1))) << Show(result.rangeY);
  }
}

TEST_F(ChartTest, FixedLimitsStartTheRange) {
  Surface* surface = Canvas(240, 200);
  const std::array<int32_t, 2> x = {40, 60}, y = {10, 20};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_LINE, 0, &result, CHART_MIN_X, 0, CHART_MAX_X, 100, CHART_MAX_Y, 100,
                 CHART_MIN_Y, 50, CHART_X_INT32, 2, x.data(), CHART_Y_INT32, 2, y.data()),
            ERR_NONE);
  // X: 0 to 100 and 5 of margin; Y: the data widen the given 50 down to 10.
  EXPECT_TRUE(SameValue(result.minX, Dec(0))) << Show(result.minX);
  EXPECT_TRUE(SameValue(result.rangeX, Dec(105))) << Show(result.rangeX);
  // A tenth of 100 - 10 is 9, and the line chart keeps that margin at both ends: 1 to 109, a range
  // of 108.
  EXPECT_TRUE(SameValue(result.minY, Dec(1))) << Show(result.minY);
  EXPECT_TRUE(SameValue(result.rangeY, Dec(108))) << Show(result.rangeY);
}

struct XRangeCase {
  const char* what;
  FourCharCode style;
  std::vector<int32_t> x;
  DecimalNumber min, range;
};

// The X margin is a twentieth of the data's width. For 40 to 100 it is 3: a line chart adds it on
// the right only, up to 103, a scatter plot on both sides, 37 to 103. A negative minimum gets it
// on the left as well, so -20 to 20 becomes -22 to 22. Two equal values are measured from zero: 5
// / 20 = 0.25 gives 0 to 5.25.
TEST_F(ChartTest, XRangesTakeTheirMargins) {
  const std::vector<XRangeCase> cases = {
      {"a minimum within the margin becomes zero", CHART_LINE, {0, 100}, Dec(0), Dec(105)},
      {"a positive minimum stays", CHART_LINE, {40, 100}, Dec(40), Dec(63)},
      {"a scatter plot keeps a margin on the left", CHART_SCATTER, {40, 100}, Dec(37), Dec(66)},
      {"a scatter plot near zero goes below it", CHART_SCATTER, {2, 100}, Dec(-69, -1), Dec(1138, -1)},
      {"a negative minimum", CHART_LINE, {-20, 20}, Dec(-22), Dec(44)},
      {"one value", CHART_LINE, {5, 5}, Dec(0), Dec(525, -2)},
  };
  Surface* surface = Canvas(240, 200);
  const std::array<int32_t, 2> y = {1, 2};
  for (const XRangeCase& c : cases) {
    ChartResult result;
    ASSERT_EQ(Draw(surface, nullptr, c.style, 0, &result, CHART_X_INT32, c.x.size(), c.x.data(), CHART_Y_INT32, 2,
                   y.data()),
              ERR_NONE)
        << c.what;
    EXPECT_TRUE(SameValue(result.minX, c.min)) << c.what << ": " << Show(result.minX);
    EXPECT_TRUE(SameValue(result.rangeX, c.range)) << c.what << ": " << Show(result.rangeX);
  }
}

TimeSecs Day(int16_t month, int16_t day, int16_t year = 2026) { return TIME_Join(month, day, year, 0, 0, 0); }

// Date axes count in minutes, while TimeSecs counts seconds, so expected limits are converted
// first.
int32_t Minutes(TimeSecs t) { return int32_t(t / 60); }

TEST_F(ChartTest, OneDayIsWidenedByHalfADayEachSide) {
  Surface* surface = Canvas(240, 200);
  // A single day has no width to scale by, so the axis gets a whole day around it, from noon to
  // noon. The margin is 1440 / 20 = 72 minutes on the right only, hence 1512.
  const std::array<TimeSecs, 1> days = {Day(3, 5)};
  const std::array<int32_t, 1> y = {4};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_LINE, 0, &result, CHART_X_DATE, 1, days.data(), CHART_Y_INT32, 1, y.data()),
            ERR_NONE);
  // 1440 minutes, and a twentieth of them on the right.
  EXPECT_TRUE(SameValue(result.minX, Dec(Minutes(days[0]) - 720))) << Show(result.minX);
  EXPECT_TRUE(SameValue(result.rangeX, Dec(1512))) << Show(result.rangeX);
}

TEST_F(ChartTest, ALongDateAxisStartsOnTheFirstOfItsMonth) {
  Surface* surface = Canvas(480, 300);
  // 15 January and 25 April, a hundred days apart. The margin of five days ends the axis on 30
  // April.
  const std::array<TimeSecs, 2> days = {Day(1, 15), Day(1, 15) + 100 * 86400};
  const std::array<int32_t, 2> y = {3, 4};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_LINE, 0, &result, CHART_GRID_COLOR, kGrid, CHART_LABEL_COLOR, kLabel,
                 CHART_X_DATE, 2, days.data(), CHART_Y_INT32, 2, y.data()),
            ERR_NONE);
  const int32_t first = Minutes(Day(1, 1));
  EXPECT_TRUE(SameValue(result.minX, Dec(first))) << Show(result.minX);
  // The maximum is the last day and a twentieth of the 100 days.
  const int32_t max = Minutes(days[1]) + 7200;
  EXPECT_TRUE(SameValue(result.rangeX, Dec(max - first))) << Show(result.rangeX);

  // Ticks every 31 days from the first of January.
  std::vector<int32_t> expected;
  // The axis covers 14 + 100 + 5 = 119 days, so ticks lie at days 0, 31, 62 and 93, and 124 would
  // be past the end. The step has a fixed length, so the third tick is 4 March, not the first of
  // the month.
  for (int32_t t = first; t < max; t += 31 * kMinutesPerDay) {
    const DecimalNumber value = Dec(t);
    expected.push_back(result.Left() + NUM_MapRange(&value, &result.minX, &result.rangeX, result.plot.width - 1));
  }
  EXPECT_EQ(expected.size(), 4u);
  EXPECT_EQ(XTickColumns(surface, result, kGrid), expected);

  // The first label is the month and year of its tick.
  char label[32];
  // The same text is drawn alone on a second canvas with the same background and compared pixel by
  // pixel, which covers wording, place and colour at once.
  const DecimalNumber tick = Dec(first);
  NUM_Label(&tick, 0, label, sizeof label, nullptr, 0, NUM_ITEM_MONTH, nullptr, nullptr, nullptr);
  const int32_t top = result.plot.y + result.plot.height + 1 + TXT_LineHeight(0) / 2;
  const int32_t width = TXT_TextWidth(nullptr, label, 0);
  Surface* alone = Canvas(480, 300);
  FillAll(alone, GFX_ColorToPixel(kBackColor, 16));
  ASSERT_EQ(TXT_DrawText(alone, nullptr, label, 0, int16_t(expected[0] + 1), int16_t(top), DC_TAG_FORE_COLOR, kLabel,
                         DC_TAG_ADD_FLAGS, TXT_FLAG_CENTER),
            ERR_NONE);
  // The text is centred one column right of the tick and may reach past the canvas' left edge, so
  // the scan starts at column 0 at the earliest. It stays within the label's box because the
  // second canvas holds nothing else.
  const int32_t left = expected[0] + 1 - (width + 1) / 2;
  for (int32_t y = top; y < top + TXT_LineHeight(0); ++y) {
    for (int32_t x = std::max(left, 0); x < left + width; ++x) {
      ASSERT_EQ(ColorAt(surface, x, y), ColorAt(alone, x, y)) << label << " at " << x << "," << y;
    }
  }
}

// ---------------------------------------------------------------------------
// Tick steps

struct TickCase {
  const char* what;
  FourCharCode style;
  int16_t yTag;
  // Read according to yTag: tenths for CHART_Y_DECIMAL, where 5 means 0.5, and seconds for
  // CHART_Y_TIME, whose ticks are in minutes.
  std::vector<int32_t> values;
  std::vector<DecimalNumber> ticks;
};

// The step is a quarter of the range cut down to a round number: 1220 / 4 = 305 gives 200, 120 / 4
// = 30 gives 20, and 0.84 / 4 = 0.21 gives 0.2. The time axis goes by whole hours instead, from
// 480 to 1020 minutes. A tick on the very top end is not expected: -50 to 50 ends at 60, and the
// last tick is 40.
std::vector<TickCase> YTickCases() {
  const int32_t eight = 8 * 60, five = 17 * 60;
  std::vector<DecimalNumber> hours;
  for (int32_t m = eight; m <= five; m += 60) hours.push_back(Dec(m));
  return {
      {"1220 / 4 gives steps of 200", CHART_BARS, CHART_Y_INT32, {1000, 1200},
       {Dec(0), Dec(200), Dec(400), Dec(600), Dec(800), Dec(1000), Dec(1200)}},
      {"11 / 4 gives steps of 2", CHART_BARS, CHART_Y_INT32, {0, 0}, {Dec(0), Dec(2), Dec(4), Dec(6), Dec(8), Dec(10)}},
      {"steps of a fraction", CHART_LINE, CHART_Y_DECIMAL, {5, 12},
       {Dec(6, -1), Dec(8, -1), Dec(10, -1), Dec(12, -1)}},
      {"below zero", CHART_BARS, CHART_Y_INT32, {-50, 50},
       {Dec(-60), Dec(-40), Dec(-20), Dec(0), Dec(20), Dec(40)}},
      {"hours of the day", CHART_LINE, CHART_Y_TIME, {eight * 60, five * 60}, hours},
  };
}

TEST_F(ChartTest, YTicksFollowTheStepRules) {
  for (const TickCase& c : YTickCases()) {
    Surface* surface = Canvas(240, 300);
    const std::array<int32_t, 2> x = {1, 2};
    std::vector<DecimalNumber> decimals;
    for (int32_t v : c.values) decimals.push_back(Dec(v, -1));
    const void* items = c.yTag == CHART_Y_DECIMAL ? static_cast<const void*>(decimals.data()) : c.values.data();
    ChartResult result;
    ASSERT_EQ(Draw(surface, nullptr, c.style, 0, &result, CHART_GRID_COLOR, kGrid, CHART_X_INT32, 2, x.data(), c.yTag,
                   c.values.size(), items),
              ERR_NONE)
        << c.what;
    std::vector<int32_t> expected;
    for (const DecimalNumber& tick : c.ticks) {
      // Larger values lie higher, on smaller row numbers, so inserting at the front turns the
      // rising ticks into rows from top to bottom.
      expected.insert(expected.begin(),
                      result.BottomRow() - NUM_MapRange(&tick, &result.minY, &result.rangeY, result.plot.height - 1));
    }
    EXPECT_EQ(YTickRows(surface, result, kGrid), expected) << c.what;
  }
}

TEST_F(ChartTest, XTicksStartAtTheMinimumCutToTheStep) {
  // 1234 to 2000: the step is 200, the first tick 1400.
  Surface* surface = Canvas(240, 200);
  // The range is 766 and a twentieth, 804.3, and a quarter of it, 201, gives the step. 1234 cut to
  // 200s is 1200, which lies left of the axis, so 1400 is the first to show.
  const std::array<int32_t, 2> x = {1234, 2000}, y = {1, 2};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_LINE, 0, &result, CHART_GRID_COLOR, kGrid, CHART_X_INT32, 2, x.data(),
                 CHART_Y_INT32, 2, y.data()),
            ERR_NONE);
  std::vector<int32_t> expected;
  for (int32_t t : {1400, 1600, 1800, 2000}) {
    const DecimalNumber tick = Dec(t);
    expected.push_back(result.Left() + NUM_MapRange(&tick, &result.minX, &result.rangeX, result.plot.width - 1));
  }
  EXPECT_EQ(XTickColumns(surface, result, kGrid), expected);
}

TEST_F(ChartTest, DailyTicksFallOnMidnight) {
  Surface* surface = Canvas(480, 200);
  const std::array<TimeSecs, 2> days = {Day(3, 1) + 3600, Day(3, 4) + 3600};
  const std::array<int32_t, 2> y = {1, 2};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_STACKED_BARS, 0, &result, CHART_GRID_COLOR, kGrid, CHART_X_DATE, 2,
                 days.data(), CHART_Y_INT32, 2, y.data()),
            ERR_NONE);
  const std::vector<int32_t> ticks = XTickColumns(surface, result, kGrid);
  ASSERT_EQ(ticks.size(), 3u);
  // Midnights of 2, 3 and 4 March, one day apart, the first 23 hours after
  // the middle of the first bar.
  const int32_t spacing = ticks[1] - ticks[0];
  EXPECT_NEAR(ticks[2] - ticks[1], spacing, 1);
  std::vector<int32_t> bar;
  // Only the first bar is wanted, so the scan along the row above the base line stops at the first
  // gap after it.
  for (int32_t x = result.Left(); x < result.Left() + result.plot.width; ++x) {
    if (Is(surface, x, result.BottomRow() - 1, kSeriesColors[0])) {
      bar.push_back(x);
    } else if (!bar.empty()) {
      break;
    }
  }
  ASSERT_FALSE(bar.empty());
  // The bar stands at 01:00 and the next midnight is 23 hours on, 23/24 of the distance between
  // ticks. One pixel is allowed for rounding.
  EXPECT_NEAR(ticks[0] - (bar.front() + bar.back()) / 2, spacing * 23 / 24, 1);
}

// ---------------------------------------------------------------------------
// Label thinning

struct ThinningCase {
  const char* what;
  FourCharCode style;
  std::vector<int32_t> values;
  int32_t spacing;  // pixels between ticks
  std::vector<int32_t> labelled, bare;
};

class ChartThinningTest : public ChartTest {
 protected:
  // A chart whose Y ticks lie `spacing` pixels apart: drawn once to learn
  // the plot's height, then again at the height that gives the spacing.
  ChartResult DrawSpaced(Surface** surface, const ThinningCase& c, int32_t tickStep) {
    const std::array<int32_t, 2> x = {1, 2};
    ChartResult result;
    int16_t height = 200;
    for (int pass = 0; pass < 2; ++pass) {
      *surface = Canvas(240, 300);
      const GfxRect rect{0, 0, 240, height};
      EXPECT_EQ(Draw(*surface, &rect, c.style, 0, &result, CHART_GRID_COLOR, kGrid, CHART_LABEL_COLOR, kLabel,
                     CHART_X_INT32, 2, x.data(), CHART_Y_INT32, c.values.size(), c.values.data()),
                ERR_NONE);
      DecimalNumber pixels = Dec(c.spacing);
      const DecimalNumber step = Dec(tickStep);
      // The whole range needs spacing * range / step pixels: 8 * 1220 / 200 = 48.8, rounded to 49.
      // One row is added because values map onto the plot's height less 1. What the chart takes
      // besides the plot is carried over from the first pass.
      NUM_Op(&pixels, NUM_MULTIPLY, &result.rangeY);
      NUM_Op(&pixels, NUM_DIVIDE, &step);
      height = int16_t(height - result.plot.height + NUM_Op(&pixels, NUM_ROUND, &pixels) + 1);
    }
    return result;
  }

  // Whether any label ink (any colour but the background's) lies on the
  // rows around a tick.
  static bool Labelled(const Surface* surface, const ChartResult& result, const DecimalNumber& tick) {
    const int32_t row = result.BottomRow() - NUM_MapRange(&tick, &result.minY, &result.rangeY, result.plot.height - 1);
    // A label is centred on its tick, so three rows are enough to meet its ink. The two columns
    // next to the plot are not searched.
    for (int32_t y = row - 1; y <= row + 1; ++y) {
      for (int32_t x = 0; x < result.Left() - 2; ++x) {
        if (!Is(surface, x, y, kBackColor)) return true;
      }
    }
    return false;
  }
};

TEST_F(ChartThinningTest, CrowdedLabelsAreThinnedAroundTheRoundestTick) {
  // The spacings below are chosen for a line height of 13; with another font the lists need not
  // hold.
  ASSERT_TRUE(LineHeightOf(0, 13));
  // Labels stay at a regular distance counted from the roundest tick. Ticks 8 pixels apart keep
  // every second label. At 7, two steps make only 14 pixels, so every third stays: 400 and 100. At
  // 15 none has to go.
  const std::vector<ThinningCase> cases = {
      {"anchored at zero", CHART_BARS, {1000, 1200}, 8, {0, 400, 800, 1200}, {200, 600, 1000}},
      {"anchored at 1000", CHART_LINE, {900, 1300}, 10, {1000, 1200}, {900, 1100, 1300}},
      {"anchored at the later of 200 and 400", CHART_LINE, {100, 500}, 7, {100, 400}, {200, 300, 500}},
      {"room for every label", CHART_BARS, {1000, 1200}, 15, {0, 200, 400, 600, 800, 1000, 1200}, {}},
  };
  for (const ThinningCase& c : cases) {
    Surface* surface = nullptr;
    // This must be the step the chart itself chooses: 1220 / 4 = 305 gives 200 for the bars, 480 /
    // 4 = 120 gives 100 for both line cases.
    const int32_t step = c.style == CHART_BARS ? 200 : 100;
    const ChartResult result = DrawSpaced(&surface, c, step);
    for (int32_t tick : c.labelled) EXPECT_TRUE(Labelled(surface, result, Dec(tick))) << c.what << ": " << tick;
    for (int32_t tick : c.bare) EXPECT_FALSE(Labelled(surface, result, Dec(tick))) << c.what << ": " << tick;
  }
}

}  // namespace
