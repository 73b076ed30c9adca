// Each chart style drawn once, as the chart screen and other callers would,
// for people to look at.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "chart_fixture.h"
#include "gallery.h"
#include "machine/timesecs.h"

namespace {

using ChartGalleryTest = GalleryTest<ChartTest>;

// Draws charts from fixed sample data and saves them as PNG pictures, so that a person can judge
// how they look. A test builds its series as arrays, gets a surface from Canvas(), hands the
// arrays to CHART_Draw() as tagged arguments and passes the surface to Write(). The only thing
// checked by machine is that CHART_Draw() returns ERR_NONE. That check is an ASSERT, so after a
// failed draw the test ends before Write() and saves nothing for that chart.
constexpr GfxRect kChartRect{0, 0, 480, 400};
constexpr const char* kCurrency = "$";

// Twelve midnights in a row from the given day of 2026. Adding 86400 seconds per step needs no
// calendar work: Days(1, 20) runs from 20 to 31 January.
std::array<TimeSecs, 12> Days(int16_t month, int16_t day) {
  std::array<TimeSecs, 12> days{};
  for (size_t i = 0; i < days.size(); ++i) days[i] = TIME_Join(month, day, 2026, 0, 0, 0) + TimeSecs(i) * 86400;
  return days;
}

void Write(Surface* surface, const std::filesystem::path& folder, const std::string& name) {
  GalleryWritePng(surface, folder / ("chart_" + name + ".png"));
}

TEST_F(ChartGalleryTest, Bars) {
  Surface* surface = Canvas(480, 400);
  // Dec() takes digits and a power of ten, so these are 1250.50, 840.00, 301.25, 199.9 and 0, with
  // different exponents within one series.
  const std::array<DecimalNumber, 5> income = {Dec(125050, -2), Dec(84000, -2), Dec(30125, -2), Dec(1999, -1),
                                               Dec(0)};
  // The title is split after \xA0 because a hex escape takes in every hex digit that follows, and
  // the A of Account is one.
  ASSERT_EQ(CHART_Draw(surface, &kChartRect, CHART_BARS, 0, CHART_TITLE_TEXT, "Income by\xA0" "Account",
                       CHART_SUBTITLE_TEXT, "3/1/26 - 3/31/26", CHART_TITLE_FONT, 7, CHART_Y_PREFIX, kCurrency,
                       CHART_Y_DECIMAL, income.size(), income.data()),
            ERR_NONE);
  Write(surface, folder_, "bars");
}

TEST_F(ChartGalleryTest, GroupedBarsWithMeanLine) {
  Surface* surface = Canvas(480, 400);
  // The -6 is the only negative value, so one bar of the last group belongs below the zero line.
  const std::array<int32_t, 4> north = {12, 30, 18, -6}, south = {20, 8, 25, 14}, east = {5, 16, 9, 22};
  ASSERT_EQ(CHART_Draw(surface, &kChartRect, CHART_BARS, CHART_OPT_MEAN_LINE, CHART_TITLE_TEXT, "Three series",
                       CHART_Y_INT32, 4, north.data(), CHART_Y_INT32, 4, south.data(), CHART_Y_INT32, 4, east.data()),
            ERR_NONE);
  Write(surface, folder_, "bars_grouped");
}

TEST_F(ChartGalleryTest, StackedBarsPerDay) {
  Surface* surface = Canvas(480, 400);
  const auto days = Days(3, 1);
  // Both series have a zero at index 6, which leaves 7 March empty. At index 2 only the first is
  // zero, so the second series' 2 stands alone.
  const std::array<DecimalNumber, 12> first = {Dec(3), Dec(4), Dec(0), Dec(25, -1), Dec(6), Dec(1), Dec(0), Dec(5),
                                               Dec(2), Dec(3), Dec(4), Dec(1)};
  const std::array<DecimalNumber, 12> second = {Dec(1), Dec(0), Dec(2), Dec(2), Dec(1), Dec(3), Dec(0), Dec(1),
                                                Dec(0), Dec(2), Dec(1), Dec(0)};
  ASSERT_EQ(CHART_Draw(surface, &kChartRect, CHART_STACKED_BARS, 0, CHART_TITLE_TEXT, "Logged Hours per\xA0" "Day",
                       CHART_TITLE_FONT, 7, CHART_X_DATE, days.size(), days.data(), CHART_Y_DECIMAL, first.size(),
                       first.data(), CHART_X_DATE, days.size(), days.data(), CHART_Y_DECIMAL, second.size(),
                       second.data()),
            ERR_NONE);
  Write(surface, folder_, "stacked_bars");
}

TEST_F(ChartGalleryTest, ScatterFromZero) {
  Surface* surface = Canvas(480, 400);
  const auto days = Days(3, 1);
  const std::array<DecimalNumber, 6> lunch = {Dec(1250, -2), Dec(800, -2), Dec(1475, -2), Dec(990, -2),
                                              Dec(1100, -2), Dec(1320, -2)};
  const std::array<DecimalNumber, 4> fuel = {Dec(4500, -2), Dec(3890, -2), Dec(5210, -2), Dec(4100, -2)};
  // Each series brings its own X values here, so they need not share days or length: fuel falls on
  // 1, 4, 7 and 11 March, lunch on the first six of the twelve days.
  const std::array<TimeSecs, 4> fuelDays = {days[0], days[3], days[6], days[10]};
  ASSERT_EQ(CHART_Draw(surface, &kChartRect, CHART_SCATTER, CHART_OPT_FROM_ZERO, CHART_TITLE_TEXT,
                       "Logged Expenses per\xA0" "Day", CHART_TITLE_FONT, 7, CHART_Y_PREFIX, kCurrency,
                       CHART_X_DATE, 6, days.data(), CHART_Y_DECIMAL, 6, lunch.data(), CHART_X_DATE, 4,
                       fuelDays.data(), CHART_Y_DECIMAL, 4, fuel.data()),
            ERR_NONE);
  Write(surface, folder_, "scatter");
}

TEST_F(ChartGalleryTest, LinesWithMarkers) {
  Surface* surface = Canvas(480, 400);
  // One X array serves both Y series that follow it. Its steps are uneven, from -3 to 9, so the
  // points have to be placed by value, not by index.
  const std::array<int32_t, 8> x = {-3, -1, 0, 2, 4, 5, 7, 9};
  const std::array<int32_t, 8> rising = {-20, -5, 0, 12, 30, 26, 41, 55}, flat = {10, 12, 9, 11, 10, 13, 12, 11};
  ASSERT_EQ(CHART_Draw(surface, &kChartRect, CHART_LINE, CHART_OPT_MARKERS, CHART_TITLE_TEXT, "Two lines",
                       CHART_X_INT32, 8, x.data(), CHART_Y_INT32, 8, rising.data(), CHART_Y_INT32, 8, flat.data()),
            ERR_NONE);
  Write(surface, folder_, "line");
}

TEST_F(ChartGalleryTest, StackedAreas) {
  Surface* surface = Canvas(480, 400);
  const auto days = Days(1, 20);
  // The tag has to match the element type, CHART_Y_INT16 for int16_t, because only a bare pointer
  // is passed. The stack is highest at indexes 9 and 11, with 8 + 3 + 2 = 13 and 6 + 5 + 2 = 13.
  const std::array<int16_t, 12> a = {3, 5, 4, 6, 8, 7, 5, 6, 9, 8, 7, 6}, b = {2, 2, 3, 1, 2, 4, 3, 2, 2, 3, 4, 5},
                                c = {1, 3, 2, 2, 1, 1, 2, 3, 1, 2, 1, 2};
  ASSERT_EQ(CHART_Draw(surface, &kChartRect, CHART_STACKED_AREA, 0, CHART_TITLE_TEXT, "Stacked areas",
                       CHART_X_DATE, 12, days.data(), CHART_Y_INT16, 12, a.data(), CHART_Y_INT16, 12, b.data(),
                       CHART_Y_INT16, 12, c.data()),
            ERR_NONE);
  Write(surface, folder_, "stacked_area");
}

TEST_F(ChartGalleryTest, Pie) {
  Surface* surface = Canvas(480, 400);
  // The shares add up to 100, so each value is its own percentage and suits the % suffix.
  const std::array<DecimalNumber, 5> shares = {Dec(40), Dec(25), Dec(15), Dec(12), Dec(8)};
  ASSERT_EQ(CHART_Draw(surface, &kChartRect, CHART_PIE, 0, CHART_TITLE_TEXT, "% Logged Hours by\xA0" "Account",
                       CHART_TITLE_FONT, 7, CHART_Y_SUFFIX, "%", CHART_Y_DECIMAL, shares.size(), shares.data()),
            ERR_NONE);
  Write(surface, folder_, "pie");
}

TEST_F(ChartGalleryTest, StackedBarsInFourBits) {
  Surface* surface = Canvas(480, 400, 4);
  const auto days = Days(3, 1);
  // The same values as in StackedBarsPerDay, but for 2 in place of 2.5, so the two pictures can be
  // held side by side.
  const std::array<int32_t, 12> first = {3, 4, 0, 2, 6, 1, 0, 5, 2, 3, 4, 1}, second = {1, 0, 2, 2, 1, 3, 0, 1, 0,
                                                                                          2, 1, 0};
  ASSERT_EQ(CHART_Draw(surface, &kChartRect, CHART_STACKED_BARS, 0, CHART_TITLE_TEXT, "Patterns", CHART_X_DATE,
                       days.size(), days.data(), CHART_Y_INT32, first.size(), first.data(), CHART_X_DATE,
                       days.size(), days.data(), CHART_Y_INT32, second.size(), second.data()),
            ERR_NONE);
  Write(surface, folder_, "stacked_bars_4bit");
}

// The same on a small display, whose fonts and bar gaps are smaller.
class ChartSmallGalleryTest : public GalleryTest<ChartTest> {
 protected:
  std::string screen() const override { return "240x320"; }
};

TEST_F(ChartSmallGalleryTest, BarsAndScatterOnASmallDisplay) {
  Surface* surface = Canvas(240, 200);
  const std::array<DecimalNumber, 4> hours = {Dec(125, -1), Dec(8), Dec(375, -2), Dec(21)};
  ASSERT_EQ(CHART_Draw(surface, nullptr, CHART_BARS, 0, CHART_TITLE_TEXT, "Logged Hours by\xA0" "Account",
                       CHART_TITLE_FONT, 1, CHART_Y_DECIMAL, hours.size(), hours.data()),
            ERR_NONE);
  Write(surface, folder_, "small_bars");

  Surface* scatter = Canvas(240, 200);
  const auto days = Days(3, 1);
  const std::array<int32_t, 5> miles = {12, 40, 8, 25, 30};
  const std::array<int32_t, 3> more = {20, 5, 33};
  // The second series starts at days[4], 5 March, where the first one ends, so that day has two
  // points, 30 and 20.
  ASSERT_EQ(CHART_Draw(scatter, nullptr, CHART_SCATTER, CHART_OPT_FROM_ZERO, CHART_TITLE_TEXT,
                       "Logged Miles per\xA0" "Day", CHART_TITLE_FONT, 1, CHART_X_DATE, 5, days.data(),
                       CHART_Y_INT32, 5, miles.data(), CHART_X_DATE, 3, days.data() + 4, CHART_Y_INT32, 3,
                       more.data()),
            ERR_NONE);
  Write(scatter, folder_, "small_scatter");
}

}  // namespace
