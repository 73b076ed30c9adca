// The chart screen's drawing: what reaches the chart engine for every
// chart kind (style, options, title, fonts, labels and series), the
// percentages of the share kinds, the padding of the stacked daily bars,
// repeated drawing, and the legend's texts. A gallery writes the picture of
// every chart kind over one set of accounts and log:
//
//   QLM_GALLERY=build/gallery build/tests/unit_tests --gtest_filter='ReportChartGallery*'
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "file/resource.h"
#include "gallery.h"
#include "graphics/color.h"
#include "graphics/graphics.h"
#include "graphics/pixels.h"
#include "graphics/rects.h"
#include "graphics/text.h"
#include "report/reportchartdraw.h"
#include "report_fixture.h"

namespace reporttest {
namespace {

// A value as whole hundredths, so that values compare whatever their
// representation.
int32_t Hundredths(DecimalNumber value) {
  // At exponent -2 the magnitude counts hundredths, so 12.5 becomes 1250. The sign is kept apart
  // from the magnitude and is put back below. The argument is a copy, so the caller's number keeps
  // its scale.
  NUM_Scale(&value, -2, true);
  return int32_t(value.magnitude) * (value.negative ? -1 : 1);
}

std::vector<int32_t> HundredthsOf(const DecimalNumber* values, int16_t count) {
  std::vector<int32_t> result;
  for (int16_t item = 0; item < count; ++item) result.push_back(Hundredths(values[item]));
  return result;
}

// The engine's list read back: the tags in order and what each carries.
struct SeriesArg {
  uint32_t tag;
  int16_t count;
  // The address of the items as the list carries it, to be compared with the report's own arrays.
  // It is not owned here.
  uintptr_t items;
};

struct ReadCall {
  std::string tags;  // "41 42 33 ..."
  FourCharCode title = 0;
  uint32_t titleFont = 0;
  // Optional, so that a tag which was never passed differs from one passed with an empty text:
  // kinds without a unit do pass empty labels.
  std::optional<std::string> subtitle, prefix, suffix;
  std::vector<SeriesArg> series;
  bool endsWhereCounted = false;  // the 0 is the last entry argCount counts
};

const char* TextOf(const ChartArg& arg) { return reinterpret_cast<const char*>(arg.value); }

// Walks the list as tag and value pairs up to the 0 that ends it. The series tags carry two
// values, a count and an address, and so take three entries.
ReadCall Read(const ReportChartCall& call) {
  ReadCall read;
  size_t at = 0;
  // The 0 ends the list only where a tag is expected. A value of 0 is stepped over with its tag.
  while (at < call.argCount && call.args[at].value != 0) {
    const auto tag = uint32_t(call.args[at].value);
    read.tags += (read.tags.empty() ? "" : " ") + std::to_string(tag);
    const ChartArg& value = call.args[at + 1];
    switch (tag) {
      case CHART_TITLE_STRING: read.title = FourCharCode(value.value); break;
      case CHART_TITLE_FONT: read.titleFont = uint32_t(value.value); break;
      case CHART_SUBTITLE_TEXT: read.subtitle = TextOf(value); break;
      case CHART_Y_PREFIX: read.prefix = TextOf(value); break;
      case CHART_Y_SUFFIX: read.suffix = TextOf(value); break;
      case CHART_X_DATE:
      case CHART_Y_DECIMAL:
        read.series.push_back({tag, int16_t(value.value), call.args[at + 2].value});
        // Together with the step of 2 below this passes the tag, the count and the address.
        ++at;
        break;
      // How many values an unknown tag carries cannot be told, so reading stops here, and
      // endsWhereCounted stays false.
      default: ADD_FAILURE() << "a tag the chart screen never passes: " << tag; return read;
    }
    at += 2;
  }
  // The index now stands on the closing 0, which argCount includes: for two pairs and the 0, the
  // index is 4 and argCount 5.
  read.endsWhereCounted = at + 1 == call.argCount;
  return read;
}

std::string StringResource(FourCharCode name) {
  // Starts empty, so a name without a string compares as "" and fails against the expected title.
  char text[64] = "";
  RES_GetString(text, sizeof text, name);
  return text;
}

// A day of March 2026 in the program's own date format, so that the expected subtitles do not
// spell out a format themselves.
std::string ShortDate(int day) {
  char text[16];
  TIME_FormatDate(text, 3, int16_t(day), 2026, false);
  return text;
}

class ReportChartDrawTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // A fatal failure in the base SetUp does not stop this one by itself.
    if (HasFatalFailure()) return;
    ASSERT_EQ(GFX_Init(), ERR_NONE);
    ASSERT_EQ(TXT_Init(), ERR_NONE);
    // Fixes the currency label, which the money kinds must pass as their prefix.
    STR_CopyN(APP_Prefs().currencySymbol, "EUR", sizeof APP_Prefs().currencySymbol);
  }

  void TearDown() override {
    // The call goes before the base fixture is torn down, because its series arguments point into
    // the report's chart data.
    REPORT_ChartCallFree(&call_);
    TXT_Shutdown();
    GFX_Shutdown();
    ReportTest::TearDown();
  }

  // Three accounts over five days (6 to 10 March): intervals of two
  // categories, expenses and distances.
  void WriteSampleData() {
    // The last number is the category, so Alpha and Charlie share category 1. The 30 is Bravo's
    // minimum in minutes: the 10 minutes on day -1 count as half an hour.
    alpha_ = AddAccount({"Alpha", Money(60, 0), {}, 0, 0, 0, 1});
    bravo_ = AddAccount({"Bravo", Money(45, 0), {}, 30, 0, 0, 2});
    charlie_ = AddAccount({"Charlie", Money(30, 0), {}, 0, 0, 0, 1});
    // An entry runs until the next one. Alpha thus has 1.5, 0.75 and 2 hours, 4.25 in all. Day -2
    // has no entry, and only Alpha and Charlie have distances, which leaves category 2 without
    // any.
    WriteLog({{At(9, 0, -4), alpha_, "", Money(1250, -2), 14},
              {At(10, 30, -4), bravo_},
              {At(11, 0, -4), LOG_STOP},
              {At(8, 0, -3), charlie_, "", LOG_NO_EXPENSE, 30},
              {At(9, 15, -3), alpha_},
              {At(10, 0, -3), LOG_STOP},
              {At(13, 0, -1), bravo_, "", Money(4000, -2)},
              {At(13, 10, -1), LOG_STOP},
              {At(9, 0), alpha_, "", LOG_NO_EXPENSE, 8},
              {At(11, 0), charlie_, "", Money(725, -2)},
              {At(12, 0), LOG_STOP}});
  }

  // The caller owns the surface and frees it with SURF_Free. A failed creation is reported but
  // does not end the test, so the result can be null.
  Surface* White(int16_t width, int16_t height, int16_t density = 256) {
    Surface* surface = nullptr;
    EXPECT_EQ(SURF_New(&surface, width, height, 16, density, false, 0), ERR_NONE);
    if (surface) GFX_EraseRect(surface, nullptr, 0, 0, width, height, GFX_WHITE, 0);
    return surface;
  }

  // The call for a kind over the sample range, on a 480 x 560 chart.
  ReadCall CallFor(ReportKind kind, int fromDay = -4, int toDay = 0) {
    Generate(kind, fromDay, toDay);
    // The call of the kind before is released before call_ is filled again, since one test may ask
    // for many kinds.
    REPORT_ChartCallFree(&call_);
    Surface* surface = White(480, 560);
    const GfxRect rect = {0, 0, 480, 560};
    EXPECT_EQ(REPORT_ChartCallMake(REPORT_Context(), surface, &rect, &call_), ERR_NONE) << kind;
    // The surface is needed only while the call is made, so it can go before the list is read.
    SURF_Free(&surface);
    return Read(call_);
  }

  // The engine's computed Y minimum and range for the call, and the plot.
  struct EngineOutputs {
    DecimalNumber minY{}, rangeY{};
    GfxRect plot{};
  };
  EngineOutputs DrawWithOutputs(Surface* surface, const GfxRect& rect) {
    EngineOutputs outputs;
    // Leaves out the closing 0, since entries added behind it would never be read. The three
    // output tags with their addresses follow, and then a new 0. A call must have been made
    // before, or there is no entry to leave out.
    std::vector<ChartArg> args(call_.args.begin(), call_.args.begin() + ptrdiff_t(call_.argCount - 1));
    for (ChartArg extra : {ChartArg(CHART_OUT_MIN_Y), ChartArg(&outputs.minY), ChartArg(CHART_OUT_RANGE_Y),
                           ChartArg(&outputs.rangeY), ChartArg(CHART_OUT_PLOT), ChartArg(&outputs.plot), ChartArg(0)}) {
      args.push_back(extra);
    }
    EXPECT_EQ(CHART_DrawArgs(surface, &rect, call_.style, call_.options, args.data(), args.size()), ERR_NONE);
    return outputs;
  }

  // Reads the values the report collected, not those in the call, so a test can show that
  // computing percentages left them alone.
  std::vector<int32_t> Series(int16_t series) const {
    const ReportChartData& chart = REPORT_Context()->chart;
    return HundredthsOf(chart.values[series], chart.itemCounts[series]);
  }

  uint32_t alpha_ = 0, bravo_ = 0, charlie_ = 0;
  // Holds addresses into the report's series, so it has to be made anew after each Generate.
  // CallFor does both.
  ReportChartCall call_{};
};

struct KindCase {
  ReportKind kind;
  FourCharCode style;
  uint32_t options;
  const char* title;
  const char* metricTitle;  // none: the same
  // Whether the values are amounts, which take the currency symbol as prefix.
  bool money;
  // Whether the values are percentages, which take "%" as suffix and are passed from a copy of
  // their own.
  bool share;
};

// The titles are split behind \xA0 because a hex escape takes in every hex digit that follows: the
// "Acc" of "Account", the "Ca" of "Category" and the "Da" of "Day" would all become part of it.
const KindCase kKinds[] = {
    {REPORT_CHART_INCOME_BY_ACCOUNT, FCC("BARR"), 0, "Income by\xA0" "Account", nullptr, true, false},
    {REPORT_CHART_INCOME_SHARE_BY_ACCOUNT, FCC("BARR"), 0, "% Income by\xA0" "Account", nullptr, false, true},
    {REPORT_CHART_INCOME_PIE_BY_ACCOUNT, FCC("PIEE"), 0, "% Income by\xA0" "Account", nullptr, false, true},
    {REPORT_CHART_INCOME_BY_CATEGORY, FCC("BARR"), 0, "Income by\xA0" "Category", nullptr, true, false},
    {REPORT_CHART_INCOME_SHARE_BY_CATEGORY, FCC("BARR"), 0, "% Income by\xA0" "Category", nullptr, false, true},
    {REPORT_CHART_INCOME_PIE_BY_CATEGORY, FCC("PIEE"), 0, "% Income by\xA0" "Category", nullptr, false, true},
    {REPORT_CHART_INCOME_PER_DAY, FCC("STBR"), 0, "Income per\xA0" "Day", nullptr, true, false},
    {REPORT_CHART_HOURS_BY_ACCOUNT, FCC("BARR"), 0, "Logged Hours by\xA0" "Account", nullptr, false, false},
    {REPORT_CHART_HOURS_SHARE_BY_ACCOUNT, FCC("BARR"), 0, "% Logged Hours by\xA0" "Account", nullptr, false, true},
    {REPORT_CHART_HOURS_PIE_BY_ACCOUNT, FCC("PIEE"), 0, "% Logged Hours by\xA0" "Account", nullptr, false, true},
    {REPORT_CHART_HOURS_BY_CATEGORY, FCC("BARR"), 0, "Logged Hours by\xA0" "Category", nullptr, false, false},
    {REPORT_CHART_HOURS_SHARE_BY_CATEGORY, FCC("BARR"), 0, "% Logged Hours by\xA0" "Category", nullptr, false, true},
    {REPORT_CHART_HOURS_PIE_BY_CATEGORY, FCC("PIEE"), 0, "% Logged Hours by\xA0" "Category", nullptr, false, true},
    {REPORT_CHART_HOURS_PER_DAY, FCC("STBR"), 0, "Logged Hours per\xA0" "Day", nullptr, false, false},
    {REPORT_CHART_EXPENSE_BY_ACCOUNT, FCC("BARR"), 0, "Logged Expenses by\xA0" "Account", nullptr, true, false},
    {REPORT_CHART_EXPENSE_BY_CATEGORY, FCC("BARR"), 0, "Logged Expenses by\xA0" "Category", nullptr, true, false},
    {REPORT_CHART_EXPENSE_PER_DAY, FCC("SCAT"), 0x1, "Logged Expenses per\xA0" "Day", nullptr, true, false},
    {REPORT_CHART_DISTANCE_BY_ACCOUNT, FCC("BARR"), 0, "Logged Miles by\xA0" "Account",
     "Logged Kilometers by\xA0" "Account", false, false},
    {REPORT_CHART_DISTANCE_BY_CATEGORY, FCC("BARR"), 0, "Logged Miles by\xA0" "Category",
     "Logged Kilometers by\xA0" "Category", false, false},
    {REPORT_CHART_DISTANCE_PER_DAY, FCC("SCAT"), 0x1, "Logged Miles per\xA0" "Day", "Logged Kilometers per\xA0" "Day",
     false, false},
};

// Every chart kind in both unit systems: style, options, the title by its
// string resource, the title font of a wide chart, the labels, and the
// tags in the order the chart screen passes them.
TEST_F(ReportChartDrawTest, EveryKindReachesTheEngineAsItsRowSays) {
  WriteSampleData();
  for (const uint8_t metric : {0, 1}) {
    APP_Prefs().metricUnits = metric;
    for (const KindCase& c : kKinds) {
      SCOPED_TRACE(::testing::Message() << "kind " << c.kind << (metric ? " metric" : ""));
      const ReadCall read = CallFor(c.kind);
      EXPECT_EQ(call_.style, c.style);
      EXPECT_EQ(call_.options, c.options);
      // Only the distance kinds have a second title. The others must keep theirs in both unit
      // systems.
      EXPECT_EQ(StringResource(read.title), metric && c.metricTitle ? c.metricTitle : c.title);
      EXPECT_EQ(read.titleFont, REPORT_CHART_TITLE_WIDE);
      EXPECT_EQ(read.prefix, c.money ? "EUR" : "");
      EXPECT_EQ(read.suffix, c.share ? "%" : "");
      // Holds for this sample because its totals are not 0. A share kind whose total is 0 gets no
      // copy.
      EXPECT_EQ(call_.shares != nullptr, c.share);
      EXPECT_TRUE(read.endsWhereCounted);
      const ReportChartData& chart = REPORT_Context()->chart;
      // Bars are checked apart: they alone have a subtitle, and they pass a single series tag, the
      // values without days, at the end of the list.
      if (c.style == FCC("BARR")) {
        EXPECT_EQ(read.tags, "41 42 33 51 53 8");
        EXPECT_EQ(read.subtitle, ShortDate(6) + " - " + ShortDate(10));
        continue;
      }
      EXPECT_EQ(read.subtitle, std::nullopt) << "only bars have a subtitle";
      std::string tags = "41 33";
      // Each series adds its days and then its values, so three series give "41 33 3 8 3 8 3 8 51
      // 53".
      for (int16_t series = 0; series < chart.seriesCount; ++series) tags += " 3 8";
      EXPECT_EQ(read.tags, tags + " 51 53");
    }
  }
}

// Bars take series 0's values; the other styles every series as its days
// and its values, the share kinds' series 0 from the copy.
TEST_F(ReportChartDrawTest, SeriesReachTheEngineAsCollected) {
  WriteSampleData();
  ReadCall read = CallFor(REPORT_CHART_EXPENSE_BY_ACCOUNT);
  // Refers into the report context, so it shows the new series after the later calls of CallFor
  // too.
  const ReportChartData& chart = REPORT_Context()->chart;
  ASSERT_EQ(read.series.size(), 1u);
  EXPECT_EQ(read.series[0].count, 3);
  EXPECT_EQ(read.series[0].items, uintptr_t(chart.values[0]));
  EXPECT_EQ(Series(0), (std::vector<int32_t>{1250, 4000, 725}));

  read = CallFor(REPORT_CHART_EXPENSE_PER_DAY);
  ASSERT_EQ(chart.seriesCount, 3);
  // Each of the three series passes two lists: series s has its days at 2s and its values at 2s +
  // 1.
  ASSERT_EQ(read.series.size(), 6u);
  for (int16_t series = 0; series < 3; ++series) {
    const SeriesArg& days = read.series[size_t(2 * series)];
    const SeriesArg& values = read.series[size_t(2 * series + 1)];
    EXPECT_EQ(days.tag, CHART_X_DATE);
    EXPECT_EQ(days.items, uintptr_t(chart.itemKeys[series])) << series;
    EXPECT_EQ(values.tag, CHART_Y_DECIMAL);
    EXPECT_EQ(values.items, uintptr_t(chart.values[series])) << series;
    EXPECT_EQ(days.count, chart.itemCounts[series]);
    // Each account has its one expense on a single day, so each series stays one item long.
    EXPECT_EQ(values.count, 1) << "scatter series are not padded";
  }

  read = CallFor(REPORT_CHART_HOURS_PIE_BY_ACCOUNT);
  ASSERT_EQ(read.series.size(), 2u);
  // A pie passes its days like the daily kinds, so the values are the second list, and they come
  // from the copy and not from the chart.
  EXPECT_EQ(read.series[1].items, uintptr_t(call_.shares));
  EXPECT_EQ(read.series[1].count, chart.itemCounts[0]);
}

// Three accounts of 30, 30 and 60 billed minutes: 25, 25 and 50 percent,
// as bars and as a pie, while the collected hours stay as they were.
TEST_F(ReportChartDrawTest, ShareKindsShowPercentagesOfTheTotal) {
  const uint32_t a = AddAccount({"A", Money(20, 0)});
  const uint32_t b = AddAccount({"B", Money(20, 0)});
  const uint32_t c = AddAccount({"C", Money(10, 0)});
  WriteLog({{At(9, 0), a}, {At(9, 30), b}, {At(10, 0), c}, {At(11, 0), LOG_STOP}});
  for (ReportKind kind : {REPORT_CHART_HOURS_SHARE_BY_ACCOUNT, REPORT_CHART_HOURS_PIE_BY_ACCOUNT}) {
    CallFor(kind, 0, 0);
    EXPECT_EQ(HundredthsOf(call_.shares, 3), (std::vector<int32_t>{2500, 2500, 5000})) << kind;
    // The collected half hours and the full hour must stay, as the percentages go to a copy: 0.5
    // of 2 hours is 25 percent there.
    EXPECT_EQ(Series(0), (std::vector<int32_t>{50, 50, 100})) << kind;
  }
  // Income 10, 10 and 10: a third each, as far as the digits go.
  CallFor(REPORT_CHART_INCOME_SHARE_BY_ACCOUNT, 0, 0);
  // The shares are not adjusted to make up 100: these three add up to 99.99.
  EXPECT_EQ(HundredthsOf(call_.shares, 3), (std::vector<int32_t>{3333, 3333, 3333}));
}

// Income at rates of 0 totals 0: the values stay as they are.
TEST_F(ReportChartDrawTest, ZeroTotalLeavesTheValues) {
  const uint32_t a = AddAccount({"A"});
  const uint32_t b = AddAccount({"B"});
  WriteLog({{At(9, 0), a}, {At(10, 0), b}, {At(11, 0), LOG_STOP}});
  const ReadCall read = CallFor(REPORT_CHART_INCOME_PIE_BY_ACCOUNT, 0, 0);
  // With nothing to divide by, no copy is made, and the list points at the collected zeros
  // themselves.
  EXPECT_EQ(call_.shares, nullptr);
  ASSERT_EQ(read.series.size(), 2u);
  EXPECT_EQ(read.series[1].items, uintptr_t(REPORT_Context()->chart.values[0]));
  EXPECT_EQ(Series(0), (std::vector<int32_t>{0, 0}));
}

// Stacked daily bars: every series grows to the longest with the
// following days at 0, once; scatter plots keep their lengths.
TEST_F(ReportChartDrawTest, StackedDailySeriesArePaddedToTheLongest) {
  // The minimum of 30 minutes turns the 10 logged below into half an hour, the 50 hundredths
  // expected on the first day.
  const uint32_t a = AddAccount({"A", Money(20, 0), {}, 30, 0, 0, 0});
  const uint32_t b = AddAccount({"B", Money(10, 0)});
  WriteLog({{At(9, 0, -9), a}, {At(9, 10, -9), LOG_STOP}, {At(9, 0, -6), b}, {At(12, 0, -6), LOG_STOP}});
  const ReportChartData& chart = REPORT_Context()->chart;
  const auto day = [this](int days) { return int32_t(At(0, 0, days)); };
  const std::vector<int32_t> days = {day(-9), day(-8), day(-7), day(-6), day(-5)};
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first drawing" : "second drawing");
    if (pass == 0) {
      CallFor(REPORT_CHART_HOURS_PER_DAY, -9, 0);
    } else {
      // The second pass does not collect again. It makes the call from the series that the first
      // pass lengthened, which must not grow further. This also shows that a call can be made
      // without surface or rectangle.
      REPORT_ChartCallFree(&call_);
      ASSERT_EQ(REPORT_ChartCallMake(REPORT_Context(), nullptr, nullptr, &call_), ERR_NONE);
    }
    ASSERT_EQ(chart.seriesCount, 2);
    for (int16_t series = 0; series < 2; ++series) {
      // As collected, series 0 covers days -9 and -8 only, while series 1 runs from -9 to -5.
      // Series 0 therefore gains three days.
      ASSERT_EQ(chart.itemCounts[series], 5) << series;
      EXPECT_EQ(std::vector<int32_t>(chart.itemKeys[series], chart.itemKeys[series] + 5), days) << series;
    }
    EXPECT_EQ(Series(0), (std::vector<int32_t>{50, 0, 0, 0, 0}));
    EXPECT_EQ(Series(1), (std::vector<int32_t>{0, 0, 0, 300, 0}));
    const ReadCall read = Read(call_);
    ASSERT_EQ(read.series.size(), 4u);
    for (const SeriesArg& series : read.series) EXPECT_EQ(series.count, 5);
  }

  CallFor(REPORT_CHART_EXPENSE_PER_DAY, -9, 0);
  // The log has no expenses so far. The chart then has no series, yet CallFor still expects the
  // call to be made.
  EXPECT_EQ(chart.seriesCount, 0);
  WriteLog({{At(9, 30, -9), a, "", Money(100, 0)}, {At(9, 0, -7), a, "", Money(200, 0)},
            {At(9, 0, -8), b, "", Money(300, 0)}});
  CallFor(REPORT_CHART_EXPENSE_PER_DAY, -9, 0);
  ASSERT_EQ(chart.seriesCount, 2);
  // The expenses of the first account lie on days -9 and -7. Two items mean that the day between
  // them is not filled with a zero either.
  EXPECT_EQ(chart.itemCounts[0], 2);
  EXPECT_EQ(chart.itemCounts[1], 1);
}

struct FontCase {
  int16_t surfaceWidth;
  int16_t density;
  int16_t rectWidth;  // 0: no rectangle, the whole surface
  // In 256ths of a pixel per unit: 150 units are 150 * 512 / 256 = 300 pixels, or 150 * 384 / 256
  // = 225. At density 512 a surface 240 wide has 480 pixels, and a chart 151 wide has 302.
  int16_t scale;
  uint32_t font;
};

// Wide bold titles on charts wider than 150 units of the display scale:
// 300 pixels from a surface of 480 pixels on, 225 below.
const FontCase kFonts[] = {
    {480, 256, 301, 512, REPORT_CHART_TITLE_WIDE}, {480, 256, 300, 512, REPORT_CHART_TITLE_NARROW},
    {479, 256, 226, 384, REPORT_CHART_TITLE_WIDE}, {479, 256, 225, 384, REPORT_CHART_TITLE_NARROW},
    {240, 256, 0, 384, REPORT_CHART_TITLE_WIDE},   {200, 256, 0, 384, REPORT_CHART_TITLE_NARROW},
    {240, 512, 151, 512, REPORT_CHART_TITLE_WIDE}, {240, 512, 150, 512, REPORT_CHART_TITLE_NARROW},
};

TEST_F(ReportChartDrawTest, TitleFontFollowsTheChartWidth) {
  WriteSampleData();
  // Collected once for all cases, since only the surface and the rectangle vary and the call is
  // made anew for each.
  Generate(REPORT_CHART_HOURS_PER_DAY, -4, 0);
  for (const FontCase& c : kFonts) {
    SCOPED_TRACE(::testing::Message() << c.surfaceWidth << " at " << c.density << ", chart " << c.rectWidth);
    Surface* surface = White(c.surfaceWidth, 100, c.density);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(CHART_DisplayScale(surface), c.scale);
    const GfxRect rect = {0, 0, c.rectWidth, 100};
    REPORT_ChartCallFree(&call_);
    // A width of 0 must become a null rectangle, which stands for the whole surface. An empty
    // rectangle would not test that.
    ASSERT_EQ(REPORT_ChartCallMake(REPORT_Context(), surface, c.rectWidth ? &rect : nullptr, &call_), ERR_NONE);
    EXPECT_EQ(Read(call_).titleFont, c.font);
    SURF_Free(&surface);
  }
}

// Drawing again draws the same picture, and leaves the series alone.
TEST_F(ReportChartDrawTest, DrawingTwiceGivesTheSamePicture) {
  WriteSampleData();
  for (ReportKind kind : {REPORT_CHART_HOURS_PIE_BY_CATEGORY, REPORT_CHART_INCOME_PER_DAY}) {
    SCOPED_TRACE(kind);
    Generate(kind, -4, 0);
    Surface* first = White(240, 300);
    Surface* second = White(240, 300);
    ASSERT_TRUE(first && second);
    const GfxRect rect = {10, 20, 220, 260};
    ASSERT_EQ(REPORT_ChartDraw(REPORT_Context(), first, &rect), ERR_NONE);
    // Taken after the first drawing, because that one may lengthen the series of the stacked bars.
    // Only later drawings have to leave them alone.
    const int16_t items = REPORT_Context()->chart.itemCounts[0];
    const std::vector<int32_t> values = Series(0);
    ASSERT_EQ(REPORT_ChartDraw(REPORT_Context(), second, &rect), ERR_NONE);
    // The second surface is drawn over once more, so the comparison also fails if a repeated
    // drawing adds to the picture below it.
    ASSERT_EQ(REPORT_ChartDraw(REPORT_Context(), second, &rect), ERR_NONE);
    EXPECT_EQ(REPORT_Context()->chart.itemCounts[0], items);
    EXPECT_EQ(Series(0), values);
    // Checked in both loop conditions, so the first differing pixel ends the search and gives one
    // failure instead of one for each pixel.
    bool same = true;
    for (int32_t y = 0; y < SURF_PixelHeight(first) && same; ++y) {
      for (int32_t x = 0; x < SURF_PixelWidth(first) && same; ++x) {
        same = SURF_PixelGet(first, x, y) == SURF_PixelGet(second, x, y);
      }
    }
    EXPECT_TRUE(same);
    SURF_Free(&first);
    SURF_Free(&second);
  }
}

TEST_F(ReportChartDrawTest, WhatCannotBeDrawnIsRefused) {
  WriteSampleData();
  Generate(REPORT_SUMMARY, -4, 0);
  Surface* surface = White(64, 64);
  EXPECT_EQ(REPORT_ChartDraw(REPORT_Context(), surface, nullptr), ERR_FAILED) << "a text kind";
  EXPECT_EQ(REPORT_ChartDraw(nullptr, surface, nullptr), ERR_FAILED);
  EXPECT_EQ(REPORT_ChartCallMake(REPORT_Context(), surface, nullptr, nullptr), ERR_FAILED);
  EXPECT_EQ(REPORT_ChartCallMake(REPORT_Context(), surface, nullptr, &call_), ERR_FAILED);
  // A refused call must hold no copy, since TearDown frees call_ whatever happened here.
  EXPECT_EQ(call_.shares, nullptr);
  REPORT_ChartCallFree(nullptr);
  Generate(REPORT_CHART_HOURS_SHARE_BY_ACCOUNT, -4, 0);
  // The call itself can be made without a surface, so this error is another one than for a report
  // that has no chart.
  EXPECT_EQ(REPORT_ChartDraw(REPORT_Context(), nullptr, nullptr), ERR_CHART_NO_SURFACE);
  SURF_Free(&surface);
}

// Through the engine: the percentages are what it scales (25, 25 and 50
// give a Y axis from 0 to 50 and a tenth of 50 - 25), and a scatter plot of expenses starts its
// value axis at zero.
TEST_F(ReportChartDrawTest, EngineScalesWhatTheCallHandsOver) {
  const uint32_t a = AddAccount({"A"});
  const uint32_t b = AddAccount({"B"});
  const uint32_t c = AddAccount({"C"});
  WriteLog({{At(9, 0), a}, {At(9, 30), b}, {At(10, 0), c}, {At(11, 0), LOG_STOP},
            {At(9, 0, -1), a, "", Money(20, 0)}, {At(9, 1, -1), LOG_STOP},
            {At(9, 0, -2), a, "", Money(40, 0)}, {At(9, 1, -2), LOG_STOP}});
  Surface* surface = White(480, 560);
  ASSERT_NE(surface, nullptr);
  const GfxRect rect = {0, 0, 480, 560};
  for (ReportKind kind : {REPORT_CHART_HOURS_SHARE_BY_ACCOUNT, REPORT_CHART_HOURS_PIE_BY_ACCOUNT}) {
    // The range is day 0 alone, which keeps the entries of the two days before out of the hours.
    CallFor(kind, 0, 0);
    const EngineOutputs outputs = DrawWithOutputs(surface, rect);
    EXPECT_EQ(Hundredths(outputs.minY), 0) << kind;
    // The largest share plus a tenth of the spread: 50 + (50 - 25) / 10 = 52.5.
    EXPECT_EQ(Hundredths(outputs.rangeY), 5250) << kind;
  }
  CallFor(REPORT_CHART_EXPENSE_PER_DAY, -2, -1);
  const EngineOutputs outputs = DrawWithOutputs(surface, rect);
  EXPECT_EQ(Hundredths(outputs.minY), 0);
  // By the same rule as above, the expenses of 20 and 40 give 40 + (40 - 20) / 10 = 42. The axis
  // starts at 0 and not near 20.
  EXPECT_EQ(Hundredths(outputs.rangeY), 4200);
  SURF_Free(&surface);
}

// "A. " and the name: categories for the kinds by category, accounts for
// the others; an account that is gone leaves the letter alone.
TEST_F(ReportChartDrawTest, LegendNamesTheLettersEntries) {
  WriteSampleData();
  const ReportContext* report = REPORT_Context();
  // Collects the texts of all legend entries. It reads the context anew on each call, so it also
  // follows the changes made to the keys and the kind below.
  const auto entries = [report] {
    std::vector<std::string> texts;
    for (int16_t entry = 0; entry < report->chart.columnCount; ++entry) {
      char text[REPORT_LEGEND_TEXT_SIZE];
      const uint16_t length = REPORT_ChartLegendText(report, entry, text, sizeof text);
      EXPECT_EQ(length, STR_Len(text));
      texts.push_back(text);
    }
    return texts;
  };
  Generate(REPORT_CHART_INCOME_BY_CATEGORY, -4, 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"A. Category A", "B. Category B"}));
  Generate(REPORT_CHART_DISTANCE_BY_CATEGORY, -4, 0);
  // All distances belong to Alpha and Charlie, who share a category, so there is one entry. The
  // letter is the place in the legend.
  EXPECT_EQ(entries(), (std::vector<std::string>{"A. Category A"}));
  Generate(REPORT_CHART_HOURS_PER_DAY, -4, 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"A. Alpha", "B. Bravo", "C. Charlie"}));
  Generate(REPORT_CHART_EXPENSE_BY_ACCOUNT, -4, 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"A. Alpha", "B. Bravo", "C. Charlie"}));

  char text[6] = "x";
  // The 6 bytes hold 5 characters of "C. Charlie" and the NUL, and the result is the length after
  // the cut.
  EXPECT_EQ(REPORT_ChartLegendText(report, 2, text, sizeof text), 5);
  EXPECT_STREQ(text, "C. Ch");
  // The indexes just before and just after the three entries. Both must also clear the text left
  // by the call above.
  for (int16_t entry : {int16_t(-1), int16_t(3)}) {
    EXPECT_EQ(REPORT_ChartLegendText(report, entry, text, sizeof text), 0) << entry;
    EXPECT_STREQ(text, "");
  }

  // A key that belongs to no account stands for one that is gone.
  REPORT_Context()->chart.columnKeys[1] = 0;
  EXPECT_EQ(entries()[1], "B. ");
  // Changing the kind alone makes the same keys count as categories. APP_CATEGORY_COUNT is the
  // first number past the valid ones, so no name is found.
  REPORT_Context()->kind = REPORT_CHART_HOURS_BY_CATEGORY;
  REPORT_Context()->chart.columnKeys[0] = APP_CATEGORY_COUNT;
  EXPECT_EQ(entries()[0], "A. ");
  EXPECT_EQ(REPORT_ChartLegendText(nullptr, 0, text, sizeof text), 0);
}

// The picture of every chart kind over the sample data.
using ReportChartGallery = GalleryTest<ReportChartDrawTest>;

TEST_F(ReportChartGallery, EveryChartKind) {
  WriteSampleData();
  // Relies on the chart kinds following one another up to REPORT_KIND_COUNT. A text kind among
  // them would be refused by the drawing.
  for (ReportKind kind = REPORT_CHART_INCOME_BY_ACCOUNT; kind < REPORT_KIND_COUNT; ++kind) {
    Generate(kind, -4, 0);
    Surface* surface = White(480, 560);
    ASSERT_NE(surface, nullptr);
    // A failure is only noted, so the pictures of the remaining kinds are still written.
    EXPECT_EQ(REPORT_ChartDraw(REPORT_Context(), surface, nullptr), ERR_NONE) << kind;
    GalleryWritePng(surface, folder_ / ("chart-" + std::to_string(kind) + ".png"));
    SURF_Free(&surface);
  }
}

}  // namespace
}  // namespace reporttest
