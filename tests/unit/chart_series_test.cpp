// The styles with X values: stacked bars, scatter plots with drop lines and
// markers, lines, stacked areas, the series tags at the right edge, and the
// patterns that stand in for colours under 8 bits.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "chart_fixture.h"
#include "machine/timesecs.h"

namespace {

// Checks where the styles with X values put their pixels. Most tests draw with Draw(), take the
// axes and the plot's rectangle from the ChartResult, turn data values into columns and rows with
// XPixel() and YPixel(), and ask Is() for the colour expected there. HalfBar() works out the bar
// width from the range, and dates pass through MinutesOf() because their axis counts minutes.
// TagRuns() reads the series tags back as runs of colour, and ExpectPatternBox() serves depths
// under 8 bits, where a pattern takes the place of a colour.
constexpr uint32_t kGrid = 0x800080;
// Black is the colour of a marker's centre and of the stem below it.
constexpr uint32_t kMarker = 0x000000;
constexpr TimeSecs kDay = 86400;

TimeSecs March(int16_t day) { return TIME_Join(3, day, 2026, 0, 0, 0); }

std::array<TimeSecs, 3> ThreeDays() { return {March(2), March(3), March(4)}; }

// The half width of a stacked bar: half the pixels of one day, as one day
// maps over the range and one day more.
int32_t HalfBar(const ChartResult& result, int32_t dayMinutes = 1440) {
  const DecimalNumber day = Dec(dayMinutes), zero = Dec(0);
  DecimalNumber span = result.rangeX;
  // The added day makes room for half a bar at either end. With a range of 2880 minutes and a plot
  // 401 wide, a day takes 1440 / 4320 * 400 = 133 columns, and half of that is 66.
  NUM_Op(&span, NUM_ADD, &day);
  // The least half width is 2, which still leaves a bar 2 * 2 - 3 = 1 column wide.
  return std::max(NUM_MapRange(&day, &zero, &span, int16_t(result.plot.width - 1)) / 2, 2);
}

DecimalNumber MinutesOf(TimeSecs t) { return Dec(int32_t(t / 60)); }

// ---------------------------------------------------------------------------
// Stacked bars

TEST_F(ChartTest, StackedBarsPutEachSeriesOnTheOnesBefore) {
  Surface* surface = Canvas(480, 300);
  const auto days = ThreeDays();
  // The zeros are the edge cases: on the second day the second series stands straight on the base
  // line, on the third it has no segment.
  const std::array<int32_t, 3> first = {2, 0, 1}, second = {1, 3, 0};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_STACKED_BARS, 0, &result, CHART_GRID_COLOR, kGrid, CHART_X_DATE, 3,
                 days.data(), CHART_Y_INT32, 3, first.data(), CHART_X_DATE, 3, days.data(), CHART_Y_INT32, 3,
                 second.data()),
            ERR_NONE);
  const int32_t h = HalfBar(result);
  for (size_t j = 0; j < days.size(); ++j) {
    const int32_t x = XPixel(result, MinutesOf(days[j]), h);
    // Each segment runs from its top row down to just above its base.
    const int32_t zero = YPixel(result, Dec(0)), middle = YPixel(result, Dec(first[j])),
                  top = YPixel(result, Dec(first[j] + second[j]));
    for (int32_t y = result.plot.y; y < result.BottomRow(); ++y) {
      // The bounds are half open, so a series with value 0 matches no row, its top being equal to
      // its base.
      const uint32_t expected = y >= middle && y < zero ? kSeriesColors[0]
                                : y >= top && y < middle ? kSeriesColors[1]
                                                         : kPlotColor;
      for (int32_t column : {x - h + 2, x, x + h - 2}) {
        ASSERT_TRUE(Is(surface, column, y, expected)) << "day " << j << " at " << column << "," << y;
      }
      // A bar is 2h - 3 wide, leaving a gap to its neighbours.
      if (y >= top && y < zero) {
        EXPECT_TRUE(Is(surface, x - h + 1, y, kPlotColor)) << "day " << j << " row " << y;
        EXPECT_TRUE(Is(surface, x + h - 1, y, kPlotColor)) << "day " << j << " row " << y;
      }
    }
  }
}

TEST_F(ChartTest, ASingleStackedBarTakesAThirdOfThePlot) {
  Surface* surface = Canvas(480, 300);
  const std::array<TimeSecs, 1> day = {March(5)};
  const std::array<int32_t, 1> hours = {4};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_STACKED_BARS, 0, &result, CHART_X_DATE, 1, day.data(), CHART_Y_INT32, 1,
                 hours.data()),
            ERR_NONE);
  // With one bar the half width is a third of the plot instead of half a day: a plot 420 wide
  // gives h = 140 and a bar of 277 columns.
  const int32_t h = result.plot.width / 3;
  int32_t width = 0;
  for (int32_t x = result.Left(); x < result.Left() + result.plot.width; ++x) {
    width += Is(surface, x, result.BottomRow() - 1, kSeriesColors[0]) ? 1 : 0;
  }
  EXPECT_EQ(width, 2 * h - 3);
}

// ---------------------------------------------------------------------------
// Scatter plots

struct Spot {
  int32_t x, y;
};

TEST_F(ChartTest, ScatterPointsFromZeroAreMarkedOnStems) {
  Surface* surface = Canvas(480, 300);
  // The two series use different days, so that no stem runs through another point's marker.
  const std::array<TimeSecs, 3> lunchDays = {March(2), March(4), March(6)};
  const std::array<DecimalNumber, 3> lunch = {Dec(1250, -2), Dec(800, -2), Dec(1475, -2)};
  const std::array<TimeSecs, 2> fuelDays = {March(3), March(5)};
  const std::array<DecimalNumber, 2> fuel = {Dec(4500, -2), Dec(3890, -2)};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_SCATTER, CHART_OPT_FROM_ZERO, &result, CHART_GRID_COLOR, kGrid, CHART_X_DATE,
                 3, lunchDays.data(), CHART_Y_DECIMAL, 3, lunch.data(), CHART_X_DATE, 2, fuelDays.data(),
                 CHART_Y_DECIMAL, 2, fuel.data()),
            ERR_NONE);
  EXPECT_TRUE(SameValue(result.minY, Dec(0)));
  const int32_t zero = result.BottomRow();
  // A marker is a 5 by 5 square outline in the series' colour with a black centre pixel. The stem
  // begins right below the square, three rows under the centre, and stops two rows above the zero
  // line, so one row of plot colour stays free between stem and line.
  const auto check = [&](TimeSecs day, const DecimalNumber& value, uint32_t color) {
    const Spot spot{XPixel(result, MinutesOf(day)), YPixel(result, value)};
    EXPECT_TRUE(Is(surface, spot.x, spot.y, kMarker)) << "centre of " << Show(value);
    for (int32_t d = -2; d <= 2; ++d) {
      for (const Spot& edge : {Spot{spot.x + d, spot.y - 2}, Spot{spot.x + d, spot.y + 2}, Spot{spot.x - 2, spot.y + d},
                               Spot{spot.x + 2, spot.y + d}}) {
        EXPECT_TRUE(Is(surface, edge.x, edge.y, color)) << "square of " << Show(value) << " at " << edge.x;
      }
    }
    EXPECT_TRUE(Is(surface, spot.x, spot.y + 1, kPlotColor)) << Show(value);
    for (int32_t y = spot.y + 3; y <= zero - 2; ++y) {
      ASSERT_TRUE(Is(surface, spot.x, y, kMarker)) << "stem of " << Show(value) << " at " << y;
    }
    EXPECT_TRUE(Is(surface, spot.x, zero - 1, kPlotColor)) << Show(value);
    EXPECT_TRUE(Is(surface, spot.x, zero, kGrid)) << Show(value);
  };
  for (size_t i = 0; i < lunch.size(); ++i) check(lunchDays[i], lunch[i], kSeriesColors[0]);
  for (size_t i = 0; i < fuel.size(); ++i) check(fuelDays[i], fuel[i], kSeriesColors[1]);
}

TEST_F(ChartTest, PointsNearTheZeroLineHaveNoStem) {
  Surface* surface = Canvas(480, 300);
  const std::array<int32_t, 2> x = {1, 2}, y = {0, 100};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_LINE, CHART_OPT_FROM_ZERO, &result, CHART_GRID_COLOR, kGrid, CHART_X_INT32,
                 2, x.data(), CHART_Y_INT32, 2, y.data()),
            ERR_NONE);
  // The point with value 0 lies on the bottom row, which leaves a stem no room. The line between
  // the points has the series' colour, so it does not count as black here.
  const int32_t column = XPixel(result, Dec(1));
  for (int32_t row = result.plot.y; row < result.BottomRow(); ++row) {
    EXPECT_FALSE(Is(surface, column, row, kMarker)) << row;
  }
}

// ---------------------------------------------------------------------------
// Series tags

class ChartTagTest : public ChartTest {
 protected:
  // Runs of series colours down the column just inside the tags' right end.
  struct Run {
    size_t series;
    int32_t top, height;
  };
  // Collects the runs from top to bottom. A row extends the last run only if it has the same
  // series and follows without a gap, so a tag that is partly covered shows up as a shorter run or
  // as several. The tests therefore check the number of runs before they index them.
  static std::vector<Run> TagRuns(const Surface* surface, int32_t right, size_t seriesCount) {
    std::vector<Run> runs;
    for (int32_t y = 0; y < SURF_PixelHeight(surface); ++y) {
      for (size_t s = 0; s < seriesCount; ++s) {
        if (!Is(surface, right - 3, y, kSeriesColors[s])) continue;
        if (!runs.empty() && runs.back().series == s && runs.back().top + runs.back().height == y) {
          ++runs.back().height;
        } else {
          runs.push_back({s, y, 1});
        }
      }
    }
    return runs;
  }
};

TEST_F(ChartTagTest, TagsOfSeriesEndingTogetherAreMovedApart) {
  Surface* surface = Canvas(480, 300);
  // All three series end at 5, so their tags want the same row.
  const std::array<int32_t, 2> x = {1, 2}, a = {10, 5}, b = {8, 5}, c = {3, 5};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_SCATTER, CHART_OPT_FROM_ZERO, &result, CHART_X_INT32, 2, x.data(),
                 CHART_Y_INT32, 2, a.data(), CHART_Y_INT32, 2, b.data(), CHART_Y_INT32, 2, c.data()),
            ERR_NONE);
  const int32_t line = TXT_LineHeight(0);
  const std::vector<Run> runs = TagRuns(surface, 480, 3);
  ASSERT_EQ(runs.size(), 3u);
  // From the top: C, B, A; A stays at its point, the others above it.
  const int32_t point = YPixel(result, Dec(5));
  EXPECT_EQ(runs[2].series, 0u);
  EXPECT_EQ(runs[1].series, 1u);
  EXPECT_EQ(runs[0].series, 2u);
  EXPECT_EQ(runs[2].top, point - line / 2);
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].height, line) << i;
    if (i > 0) {
      // One free row lies between two tags: at a line height of 13 the tops are 6, 20 and 34 rows
      // above the point.
      EXPECT_EQ(runs[i].top, runs[i - 1].top + line + 1) << i;
    }
  }
}

TEST_F(ChartTagTest, TagsStayInsideTheChart) {
  Surface* surface = Canvas(480, 300);
  // The last values, 100 and 99, lie so close together near the top that the tags cannot both stay
  // at their points.
  const std::array<int32_t, 2> x = {1, 2}, high = {1, 100}, higher = {1, 99};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_LINE, 0, &result, CHART_X_INT32, 2, x.data(), CHART_Y_INT32, 2, high.data(),
                 CHART_Y_INT32, 2, higher.data()),
            ERR_NONE);
  const int32_t line = TXT_LineHeight(0);
  const std::vector<Run> runs = TagRuns(surface, 480, 2);
  ASSERT_EQ(runs.size(), 2u);
  // The upper tag sits at the top with room for itself, the lower one below it.
  EXPECT_EQ(runs[0].top, (line + 1) / 2 - line / 2);
  // At a line height of 13 the upper tag starts at row 7 - 6 = 1 and the lower one at 1 + 13 + 1 =
  // 15.
  EXPECT_EQ(runs[1].top, runs[0].top + line + 1);
}

TEST_F(ChartTagTest, AStackedSeriesIsTaggedAtItsLastNonEmptySegment) {
  Surface* surface = Canvas(480, 300);
  const auto days = ThreeDays();
  // The second series ends with a 0, so its tag goes by the day before, where the stack reaches 2
  // + 1 = 3. The rows expected below hold only while one unit is taller than a tag; otherwise the
  // tags would be moved apart.
  const std::array<int32_t, 3> first = {2, 2, 2}, second = {3, 1, 0};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_STACKED_BARS, 0, &result, CHART_X_DATE, 3, days.data(), CHART_Y_INT32, 3,
                 first.data(), CHART_X_DATE, 3, days.data(), CHART_Y_INT32, 3, second.data()),
            ERR_NONE);
  const int32_t half = TXT_LineHeight(0) / 2;
  const std::vector<Run> runs = TagRuns(surface, 480, 2);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].series, 1u);
  EXPECT_EQ(runs[0].top, YPixel(result, Dec(3)) - half);
  EXPECT_EQ(runs[1].series, 0u);
  EXPECT_EQ(runs[1].top, YPixel(result, Dec(2)) - half);
}

TEST_F(ChartTagTest, TooManyTagsShareTheHeightEvenly) {
  Surface* surface = Canvas(480, 300);
  const GfxRect rect{0, 0, 480, 60};
  const std::array<int32_t, 2> x = {1, 2}, y = {1, 2};
  ASSERT_EQ(CHART_Draw(surface, &rect, CHART_LINE, 0, CHART_X_INT32, 2, x.data(), CHART_Y_INT32, 2, y.data(),
                       CHART_Y_INT32, 2, y.data(), CHART_Y_INT32, 2, y.data(), CHART_Y_INT32, 2, y.data()),
            ERR_NONE);
  // Place k lies at 60 - 1 - l/2 - (60 - l/2) k / 4; the later series'
  // tags are drawn over the earlier ones, so each shows its lower part.
  const int32_t line = TXT_LineHeight(0), half = line / 2;
  for (int32_t k = 0; k < 4; ++k) {
    // At a line height of 13 half is 6, and the places are rows 53, 40, 26 and 13, as the integer
    // division cuts 13.5 to 13 and 40.5 to 40.
    const int32_t y = 60 - 1 - half - (60 - half) * k / 4;
    // Row 59 is the last one of the chart, so the lowest tag is not looked for beyond it.
    const int32_t bottom = std::min(y + line - half - 1, 59);
    EXPECT_TRUE(Is(surface, 480 - 3, bottom, kSeriesColors[size_t(k)])) << k;
  }
}

// ---------------------------------------------------------------------------
// Lines and stacked areas

TEST_F(ChartTest, LinesJoinThePointsAndMarkersAreOptional) {
  const std::array<int32_t, 2> x = {0, 10}, y = {0, 10};
  for (uint32_t options : {0u, uint32_t(CHART_OPT_MARKERS)}) {
    Surface* surface = Canvas(480, 300);
    ChartResult result;
    ASSERT_EQ(Draw(surface, nullptr, CHART_LINE, options, &result, CHART_X_INT32, 2, x.data(), CHART_Y_INT32, 2,
                   y.data()),
              ERR_NONE);
    const Spot end{XPixel(result, Dec(10)), YPixel(result, Dec(10))};
    const Spot middle{XPixel(result, Dec(5)), YPixel(result, Dec(5))};
    int32_t near = 0;
    // The line may be rounded to a neighbouring row, so one hit within a row of the exact place is
    // enough.
    for (int32_t dy = -1; dy <= 1; ++dy) near += Is(surface, middle.x, middle.y + dy, kSeriesColors[0]) ? 1 : 0;
    EXPECT_GE(near, 1) << options;
    const bool marked = options != 0;
    EXPECT_EQ(Is(surface, end.x, end.y, kMarker), marked) << options;
    // This is the upper left corner of the marker's square. The line comes from the lower left and
    // passes below it, so without markers the pixel does not have the series' colour.
    EXPECT_EQ(Is(surface, end.x - 2, end.y - 2, kSeriesColors[0]), marked) << options;
  }
}

TEST_F(ChartTest, StackedAreasFillBetweenTheirBaseAndTop) {
  Surface* surface = Canvas(480, 300);
  const std::array<int32_t, 2> x = {0, 10}, first = {4, 4}, second = {2, 6};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_STACKED_AREA, 0, &result, CHART_X_INT32, 2, x.data(), CHART_Y_INT32, 2,
                 first.data(), CHART_Y_INT32, 2, second.data()),
            ERR_NONE);
  // Halfway between the points the first area reaches 4 and the second 4 + 4 = 8, so the probes at
  // 2, 5 and 9 lie in the first, in the second and above both.
  const int32_t column = XPixel(result, Dec(5));
  EXPECT_TRUE(Is(surface, column, YPixel(result, Dec(2)), kSeriesColors[0]));
  EXPECT_TRUE(Is(surface, column, YPixel(result, Dec(5)), kSeriesColors[1]));
  EXPECT_TRUE(Is(surface, column, YPixel(result, Dec(9)), kPlotColor));
}

// ---------------------------------------------------------------------------
// Under 8 bits

class ChartPatternTest : public ChartTest {
 protected:
  // One byte for each of eight rows, with the leftmost pixel in the highest bit.
  static constexpr std::array<std::array<uint8_t, 8>, 2> kPatterns = {{
      {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
      {0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00},
  }};

  static bool Ink(const Surface* surface, int32_t x, int32_t y) { return Is(surface, x, y, 0x000000); }

  // A framed box: black on its edges, the series' pattern inside.
  static void ExpectPatternBox(const Surface* surface, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               size_t series, const std::string& what) {
    // All four bounds are inclusive. The pattern is counted from the canvas' corner, not the
    // box's, so it does not shift with the box: pixel (10, 9) takes byte 1 and bit 7 - 2 = 5. A
    // failed ASSERT ends only this function, not the test that called it.
    for (int32_t y = top; y <= bottom; ++y) {
      for (int32_t x = left; x <= right; ++x) {
        const bool edge = x == left || x == right || y == top || y == bottom;
        const bool set = (kPatterns[series][size_t(y % 8)] >> (7 - x % 8)) & 1;
        ASSERT_EQ(Ink(surface, x, y), edge || set) << what << " at " << x << "," << y;
      }
    }
  }
};

TEST_F(ChartPatternTest, StackedBarsUnderEightBitsArePatternedAndFramed) {
  for (int16_t depth : {int16_t(4), int16_t(1)}) {
    Surface* surface = Canvas(480, 300, depth);
    const std::array<TimeSecs, 2> days = {March(2), March(3)};
    const std::array<int32_t, 2> first = {4, 2}, second = {2, 4};
    ChartResult result;
    ASSERT_EQ(Draw(surface, nullptr, CHART_STACKED_BARS, 0, &result, CHART_X_DATE, 2, days.data(), CHART_Y_INT32, 2,
                   first.data(), CHART_X_DATE, 2, days.data(), CHART_Y_INT32, 2, second.data()),
              ERR_NONE);
    const int32_t h = HalfBar(result);
    const std::string what = "depth " + std::to_string(depth);
    for (size_t j = 0; j < days.size(); ++j) {
      const int32_t x = XPixel(result, MinutesOf(days[j]), h);
      const int32_t zero = YPixel(result, Dec(0)), middle = YPixel(result, Dec(first[j])),
                    top = YPixel(result, Dec(first[j] + second[j]));
      // The upper box ends one row above the lower one, so each has its own frame line where they
      // meet.
      ExpectPatternBox(surface, x - h + 2, middle, x + h - 2, zero - 1, 0, what + " series 0");
      ExpectPatternBox(surface, x - h + 2, top, x + h - 2, middle - 1, 1, what + " series 1");
    }
    // The tags are framed boxes 1.5 line heights wide and one high, filled
    // with their series' pattern; series 1 ends higher.
    const int32_t line = TXT_LineHeight(0), right = 480 - 2, left = right - line - line / 2;
    // Rows that are black over the tag's whole width are taken for its top and bottom frame lines,
    // so two tags give four. At a line height of 13 a tag covers columns 459 to 477, as right
    // itself is not part of it.
    std::vector<int32_t> edges;
    for (int32_t y = 0; y < result.BottomRow(); ++y) {
      bool solid = true;
      for (int32_t x = left; x < right; ++x) solid = solid && Ink(surface, x, y);
      if (solid) edges.push_back(y);
    }
    ASSERT_EQ(edges.size(), 4u) << what;
    for (size_t tag = 0; tag < 2; ++tag) {
      // The upper tag comes first and belongs to series 1, which ends at 2 + 4 = 6 against 2 for
      // series 0.
      const int32_t top = edges[2 * tag], series = int32_t(1 - tag);
      EXPECT_EQ(edges[2 * tag + 1], top + line - 1) << what;
      EXPECT_TRUE(Ink(surface, left, top + line / 2)) << what;
      EXPECT_FALSE(Ink(surface, left - 1, top + line / 2)) << what;
      for (int32_t x = left + 1; x < right - 1; ++x) {
        const bool set = (kPatterns[size_t(series)][size_t((top + 1) % 8)] >> (7 - x % 8)) & 1;
        EXPECT_EQ(Ink(surface, x, top + 1), set) << what << " tag of series " << series << " at " << x;
      }
    }
  }
}

}  // namespace
