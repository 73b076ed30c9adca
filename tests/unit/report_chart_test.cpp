// Collecting chart series: the values and keys of each family, the zeros
// that fill the daily series, the merged twentieth series, the legend
// columns, and what the report would show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_fixture.h"

namespace reporttest {
namespace {

// A series as whole hundredths, so that values compare exactly whatever
// their representation.
struct Item {
  int32_t key;
  int32_t hundredths;
  bool operator==(const Item&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << "{" << item.key << ", " << item.hundredths << "}";
}

std::vector<Item> SeriesItems(int32_t series) {
  const ReportChartData& chart = REPORT_Context()->chart;
  std::vector<Item> items;
  for (int32_t index = 0; index < chart.itemCounts[series]; ++index) {
    DecimalNumber value = chart.values[series][index];
    NUM_Scale(&value, -2, true);
    items.push_back({chart.itemKeys[series][index], int32_t(value.magnitude) * (value.negative ? -1 : 1)});
  }
  return items;
}

class ReportChartTest : public ReportTest {
 protected:
  int32_t Day(int days) const { return int32_t(At(0, 0, days)); }
  const ReportChartData& Chart() const { return REPORT_Context()->chart; }
  void Collect(ReportKind kind, int fromDay, int toDay) { Generate(kind, fromDay, toDay); }
};

// Hours per day of one account on 3 and 5 March: 4 March is filled with a
// zero, and 6 March with one while it is before the range's last day.
TEST_F(ReportChartTest, DailySeriesFillsTheDaysBetweenAndAfter) {
  const uint32_t id = AddAccount({"Alpha"});
  WriteLog({{At(9, 0, -7), id}, {At(10, 30, -7), LOG_STOP}, {At(9, 0, -5), id}, {At(11, 0, -5), LOG_STOP}});
  Collect(REPORT_CHART_HOURS_PER_DAY, -9, 0);
  ASSERT_EQ(Chart().seriesCount, 1);
  EXPECT_EQ(Chart().seriesKeys[0], int32_t(id));
  EXPECT_EQ(SeriesItems(0), (std::vector<Item>{{Day(-7), 150}, {Day(-6), 0}, {Day(-5), 200}, {Day(-4), 0}}));
  EXPECT_EQ(Chart().columnCount, 1);
  EXPECT_EQ(Chart().columnKeys[0], int32_t(id));

  Collect(REPORT_CHART_HOURS_PER_DAY, -9, -5);
  EXPECT_EQ(SeriesItems(0), (std::vector<Item>{{Day(-7), 150}, {Day(-6), 0}, {Day(-5), 200}}));
}

// The first interval of the range, of whatever account, starts every
// account's daily series; income is billed hours times the rate, with the
// minimum per task and without the rounding of the text reports.
TEST_F(ReportChartTest, EveryDailySeriesStartsOnTheFirstDayOfData) {
  const uint32_t a = AddAccount({"A", Money(20, 0), {}, 30, 60, 0, 0});
  const uint32_t b = AddAccount({"B", Money(10, 0)});
  WriteLog({{At(9, 0, -9), a}, {At(9, 10, -9), LOG_STOP}, {At(9, 0, -6), b}, {At(12, 0, -6), LOG_STOP}});
  Collect(REPORT_CHART_INCOME_PER_DAY, -9, 0);
  ASSERT_EQ(Chart().seriesCount, 2);
  EXPECT_EQ(SeriesItems(0), (std::vector<Item>{{Day(-9), 1000}, {Day(-8), 0}}));
  EXPECT_EQ(SeriesItems(1),
            (std::vector<Item>{{Day(-9), 0}, {Day(-8), 0}, {Day(-7), 0}, {Day(-6), 3000}, {Day(-5), 0}}));
  EXPECT_EQ(Chart().columnCount, 2);
  EXPECT_EQ(Chart().columnKeys[1], int32_t(b));
}

// 25 accounts in a per-day chart: the 21st and later go into the 20th
// series, whose legend entry names the last of them.
TEST_F(ReportChartTest, TwentiethSeriesTakesEveryLaterAccount) {
  std::vector<Entry> entries;
  uint32_t last = 0;
  for (int account = 0; account < 25; ++account) {
    const std::string name = "Account " + std::string(1, char('A' + account));
    last = AddAccount({name.c_str()});
    entries.push_back({At(8, account), last, "", Money(100 + account, -2)});
  }
  entries.push_back({At(9, 0), LOG_STOP});
  WriteLog(entries);
  Collect(REPORT_CHART_EXPENSE_PER_DAY, 0, 0);
  ASSERT_EQ(Chart().seriesCount, REPORT_CHART_SERIES_MAX);
  EXPECT_EQ(SeriesItems(0), (std::vector<Item>{{Day(0), 100}}));
  EXPECT_EQ(SeriesItems(19), (std::vector<Item>{{Day(0), 119 + 120 + 121 + 122 + 123 + 124}}));
  EXPECT_EQ(Chart().columnCount, REPORT_CHART_SERIES_MAX);
  EXPECT_EQ(Chart().columnKeys[19], int32_t(last));
}

// One series keyed by account; its legend stops at twenty entries.
TEST_F(ReportChartTest, ItemKeyedLegendStopsAtTwenty) {
  std::vector<Entry> entries;
  for (int account = 0; account < 22; ++account) {
    const std::string name = "Account " + std::string(1, char('A' + account));
    entries.push_back({At(8, 2 * account), AddAccount({name.c_str()})});
  }
  entries.push_back({At(9, 0), LOG_STOP});
  WriteLog(entries);
  Collect(REPORT_CHART_HOURS_BY_ACCOUNT, 0, 0);
  ASSERT_EQ(Chart().seriesCount, 1);
  EXPECT_EQ(Chart().seriesKeys[0], 0);
  EXPECT_EQ(Chart().itemCounts[0], 22);
  EXPECT_EQ(Chart().columnCount, REPORT_CHART_SERIES_MAX);
  EXPECT_EQ(SeriesItems(0)[21], (Item{int32_t(entries[21].account), 30}));
}

TEST_F(ReportChartTest, ZeroRatesGiveZeroIncomeItems) {
  const uint32_t a = AddAccount({"A"});
  const uint32_t b = AddAccount({"B"});
  WriteLog({{At(9, 0), a}, {At(10, 0), b}, {At(11, 0), LOG_STOP}});
  Collect(REPORT_CHART_INCOME_BY_ACCOUNT, 0, 0);
  EXPECT_EQ(SeriesItems(0), (std::vector<Item>{{int32_t(a), 0}, {int32_t(b), 0}}));
  EXPECT_EQ(REPORT_ShowResult(REPORT_Context()), ReportShown::kChart);
}

// Categories are met account by account in database order.
TEST_F(ReportChartTest, CategoriesInTheOrderTheAccountsMeetThem) {
  const uint32_t a = AddAccount({"A", Money(60, 0), {}, 0, 0, 0, 3});
  const uint32_t b = AddAccount({"B", Money(30, 0), {}, 0, 0, 0, 1});
  const uint32_t c = AddAccount({"C", Money(60, 0), {}, 0, 0, 0, 3});
  WriteLog({{At(8, 0), b}, {At(9, 0), c}, {At(10, 0), a}, {At(10, 30), LOG_STOP}});
  Collect(REPORT_CHART_INCOME_SHARE_BY_CATEGORY, 0, 0);
  EXPECT_EQ(SeriesItems(0), (std::vector<Item>{{3, 9000}, {1, 3000}}));
  EXPECT_EQ(Chart().columnCount, 2);
  EXPECT_EQ(Chart().columnKeys[0], 3);
  EXPECT_EQ(Chart().columnKeys[1], 1);
}

// Running intervals and intervals of no minutes add nothing to time
// charts; zero expenses and distances add nothing to theirs.
TEST_F(ReportChartTest, EmptyValuesAreSkipped) {
  const uint32_t a = AddAccount({"A", {}, {}, 0, 0, 0, 4});
  WriteLog({{At(9, 0), a, "", Money(250, -2), 0},
            {At(9, 0) + 30, a, "", LOG_NO_EXPENSE, 40},
            {At(10, 0), a, "", LOG_NO_EXPENSE, 2}});
  Collect(REPORT_CHART_HOURS_BY_CATEGORY, 0, 0);
  EXPECT_EQ(SeriesItems(0), (std::vector<Item>{{4, 100}}));
  Collect(REPORT_CHART_EXPENSE_BY_ACCOUNT, 0, 0);
  EXPECT_EQ(Chart().seriesKeys[0], 1);
  EXPECT_EQ(SeriesItems(0), (std::vector<Item>{{int32_t(a), 250}}));
  Collect(REPORT_CHART_DISTANCE_BY_CATEGORY, 0, 0);
  EXPECT_EQ(SeriesItems(0), (std::vector<Item>{{4, 4200}}));
  Collect(REPORT_CHART_DISTANCE_PER_DAY, 0, 0);
  EXPECT_EQ(SeriesItems(0), (std::vector<Item>{{Day(0), 4200}}));
}

TEST_F(ReportChartTest, FiltersApplyToCharts) {
  const uint32_t a = AddAccount({"A", {}, {}, 0, 0, 0, 1});
  const uint32_t b = AddAccount({"B", {}, {}, 0, 0, 0, 2});
  WriteLog({{At(9, 0), a}, {At(10, 0), b}, {At(11, 0), LOG_STOP}});
  APP_Prefs().reportCategory = 2;
  Collect(REPORT_CHART_HOURS_BY_ACCOUNT, 0, 0);
  EXPECT_EQ(SeriesItems(0), (std::vector<Item>{{int32_t(b), 100}}));
  APP_Prefs().reportCategory = APP_ALL_CATEGORIES;
  APP_Prefs().reportAccount = a;
  Collect(REPORT_CHART_HOURS_BY_ACCOUNT, 0, 0);
  EXPECT_EQ(SeriesItems(0), (std::vector<Item>{{int32_t(a), 100}}));
}

TEST_F(ReportChartTest, WhatTheReportShows) {
  const uint32_t a = AddAccount({"A"});
  WriteLog({{At(9, 0), a}, {At(10, 0), LOG_STOP}});
  EXPECT_EQ(REPORT_Make(REPORT_FULL, At(0, 0), At(0, 0)), ReportShown::kViewer);
  EXPECT_EQ(REPORT_Make(REPORT_CSV_TENTHS, At(0, 0), At(0, 0)), ReportShown::kViewer);
  EXPECT_EQ(REPORT_Make(REPORT_CHART_HOURS_PER_DAY, At(0, 0), At(0, 0)), ReportShown::kChart);
  EXPECT_EQ(Chart().seriesCount, 0) << "the series are freed once shown";
  EXPECT_EQ(REPORT_Make(REPORT_CHART_HOURS_PER_DAY, At(0, 0, 1), At(0, 0, 1)), ReportShown::kNoChartData);
  EXPECT_EQ(REPORT_Make(REPORT_KIND_COUNT, At(0, 0), At(0, 0)), ReportShown::kNothing);
  EXPECT_EQ(REPORT_Make(-1, At(0, 0), At(0, 0)), ReportShown::kNothing);
}

// The installed result display sees each made report with the screen it
// goes to, while the chart series are still there; a report that is not
// made, or of no kind, shows nothing; the scope's end takes the display away.
TEST_F(ReportChartTest, TheResultDisplayShowsEachMadeReport) {
  const uint32_t a = AddAccount({"A"});
  WriteLog({{At(9, 0), a}, {At(10, 0), LOG_STOP}});
  struct Shown {
    ReportShown screen;
    int16_t seriesCount;
  };
  std::vector<Shown> shown;
  const auto display = [](void* context, ReportShown screen, const ReportContext& report) {
    static_cast<std::vector<Shown>*>(context)->push_back({screen, report.chart.seriesCount});
  };
  {
    const ReportResultScope installed({display, &shown});
    REPORT_Make(REPORT_FULL, At(0, 0), At(0, 0));
    REPORT_Make(REPORT_CHART_HOURS_PER_DAY, At(0, 0), At(0, 0));
    REPORT_Make(REPORT_CHART_HOURS_PER_DAY, At(0, 0, 1), At(0, 0, 1));
    REPORT_Make(REPORT_KIND_COUNT, At(0, 0), At(0, 0));
  }
  REPORT_Make(REPORT_FULL, At(0, 0), At(0, 0));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].screen, ReportShown::kViewer);
  EXPECT_EQ(shown[1].screen, ReportShown::kChart);
  EXPECT_EQ(shown[1].seriesCount, 1) << "the series are there while the chart is shown";
  EXPECT_EQ(shown[2].screen, ReportShown::kNoChartData);
}

// A folder where the work file belongs: nothing is made.
TEST_F(ReportChartTest, WorkFileThatCannotBeMadeEndsTheReport) {
  std::filesystem::create_directories(ProgramFolder() / REPORT_WORK_FILE);
  EXPECT_EQ(REPORT_Generate(REPORT_FULL, At(0, 0), At(0, 0)), REPORT_NO_WORK_FILE);
  EXPECT_EQ(REPORT_Make(REPORT_FULL, At(0, 0), At(0, 0)), ReportShown::kNothing);
}

// A damaged log makes no report of any kind, not an empty one, and takes
// the work file of the report before with it.
TEST_F(ReportChartTest, ALogThatCannotBeReadEndsTheReport) {
  const uint32_t a = AddAccount({"A"});
  WriteLog({{At(9, 0), a}, {At(10, 0), LOG_STOP}});
  ASSERT_FALSE(Generate(REPORT_FULL).empty());
  const std::filesystem::path logFile = ProgramFolder() / "Quillometer_History.PDB";
  std::string log = ReadFile(logFile);
  constexpr size_t kFirstDataOffsetAt = 78;
  log.replace(kFirstDataOffsetAt, 4, "\x7F\xFF\xFF\xFF");
  WriteFile(logFile, log);
  for (const ReportKind kind : {REPORT_FULL, REPORT_CSV, REPORT_CHART_HOURS_PER_DAY}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(REPORT_Generate(kind, At(0, 0), At(0, 0)), REPORT_LOG_UNREADABLE);
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() / REPORT_WORK_FILE));
    EXPECT_EQ(REPORT_Make(kind, At(0, 0), At(0, 0)), ReportShown::kNothing);
  }
  EXPECT_EQ(ReadFile(logFile), log) << "the damaged log is left as it was";
}

}  // namespace
}  // namespace reporttest
