/*
 * Turns logged intervals into the series and items of report->chart. REPORT_ChartPass puts one
 * account's rate and minimum into the context and walks the range with REPORT_EntryChart, which
 * filters the intervals and hands those of the account to AddInterval. There the chart kind
 * decides what is measured and which keys name the series and the item, and REPORT_ChartAdd sums
 * the value into that item. report->accounts must be loaded before a pass. The passes share the
 * dataset, so the accounts gather in one chart until REPORT_ChartFree empties it.
 */
#include "report/reportchart.h"

#include <algorithm>
#include <limits>

#include "history/log.h"
#include "machine/memory.h"
#include "machine/timesecs.h"
#include "report/reportaccounts.h"
#include "report/reportformat.h"
#include "report/reportlisting.h"

namespace {

constexpr DecimalNumber kZero = {0, 0, 0, 10};
constexpr DecimalNumber kMinutesPerHour = {60, 0, 0, 10};

enum class ChartValue : uint8_t { kIncome, kHours, kExpense, kDistance };
enum class ChartItems : uint8_t { kByAccount, kByCategory, kPerDay };

struct ChartFamily {
  ChartValue value;
  ChartItems items;
};

// Kinds that differ only in their drawing, as bars, shares or a pie, give the same family: the
// shares are worked out later from the collected sums. The default covers the kinds of income by
// account, and also takes a kind that is no chart.
ChartFamily FamilyOf(uint16_t kind) {
  switch (kind) {
    case REPORT_CHART_INCOME_BY_CATEGORY:
    case REPORT_CHART_INCOME_SHARE_BY_CATEGORY:
    case REPORT_CHART_INCOME_PIE_BY_CATEGORY: return {ChartValue::kIncome, ChartItems::kByCategory};
    case REPORT_CHART_INCOME_PER_DAY: return {ChartValue::kIncome, ChartItems::kPerDay};
    case REPORT_CHART_HOURS_BY_ACCOUNT:
    case REPORT_CHART_HOURS_SHARE_BY_ACCOUNT:
    case REPORT_CHART_HOURS_PIE_BY_ACCOUNT: return {ChartValue::kHours, ChartItems::kByAccount};
    case REPORT_CHART_HOURS_BY_CATEGORY:
    case REPORT_CHART_HOURS_SHARE_BY_CATEGORY:
    case REPORT_CHART_HOURS_PIE_BY_CATEGORY: return {ChartValue::kHours, ChartItems::kByCategory};
    case REPORT_CHART_HOURS_PER_DAY: return {ChartValue::kHours, ChartItems::kPerDay};
    case REPORT_CHART_EXPENSE_BY_ACCOUNT: return {ChartValue::kExpense, ChartItems::kByAccount};
    case REPORT_CHART_EXPENSE_BY_CATEGORY: return {ChartValue::kExpense, ChartItems::kByCategory};
    case REPORT_CHART_EXPENSE_PER_DAY: return {ChartValue::kExpense, ChartItems::kPerDay};
    case REPORT_CHART_DISTANCE_BY_ACCOUNT: return {ChartValue::kDistance, ChartItems::kByAccount};
    case REPORT_CHART_DISTANCE_BY_CATEGORY: return {ChartValue::kDistance, ChartItems::kByCategory};
    case REPORT_CHART_DISTANCE_PER_DAY: return {ChartValue::kDistance, ChartItems::kPerDay};
    default: return {ChartValue::kIncome, ChartItems::kByAccount};
  }
}


// The minimum applies per interval, not per sum: with a minimum of 15, two intervals of 7 minutes
// count as 30. An interval of 0 minutes is raised to 15 as well.
int32_t BilledMinutes(const ReportContext* report, TimeSecs start, TimeSecs end) {
  return std::max<int32_t>(REPORT_IntervalMinutes(start, end), report->minPerTask);
}

// max(m, the minimum per task) / 60, times the hourly rate for income.
DecimalNumber BilledHours(const ReportContext* report, TimeSecs start, TimeSecs end, bool timesRate) {
  DecimalNumber hours = NUM_FromWhole(BilledMinutes(report, start, end));
  // NUM_Op changes its first operand in place: 90 minutes become 1.5 hours, and at a rate of 40 an
  // income of 60.
  NUM_Op(&hours, NUM_DIVIDE, &kMinutesPerHour);
  if (timesRate) NUM_Op(&hours, NUM_MULTIPLY, &report->rate);
  return hours;
}

// Income or hours per day: the days since lastTime's day filled with
// zeros, the interval's day, and a zero for the next day while it is
// before the last day of the range.
void AddDailyTime(ReportContext* report, int32_t series, TimeSecs start, TimeSecs end, bool timesRate) {
  const TimeSecs day = TIME_Midnight(start);
  if (report->lastTime != 0) {
    // From a lastTime on the 3rd to a start on the 6th, zeros go to the 3rd, 4th and 5th. A zero
    // for a day that already has an item leaves its sum as it is. The 64-bit count cannot wrap
    // round at the end of the time range and start again below day.
    for (uint64_t gap = TIME_Midnight(report->lastTime); gap < day; gap += TIME_SECONDS_PER_DAY) {
      REPORT_ChartAdd(report, series, &kZero, int32_t(TimeSecs(gap)), false);
    }
  }
  report->lastTime = start;
  const DecimalNumber value = BilledHours(report, start, end, timesRate);
  REPORT_ChartAdd(report, series, &value, int32_t(day), false);
  const uint64_t next = uint64_t(day) + TIME_SECONDS_PER_DAY;
  if (next < TIME_Midnight(report->to)) REPORT_ChartAdd(report, series, &kZero, int32_t(TimeSecs(next)), false);
}

// An expense or a distance (as a whole number), unless it is zero.
void AddAmount(ReportContext* report, ChartValue value, int32_t series, const DecimalNumber& expense,
               int32_t distance, int32_t itemKey, bool itemKeyed) {
  if (value == ChartValue::kExpense) {
    if (!REPORT_IsZero(expense)) REPORT_ChartAdd(report, series, &expense, itemKey, itemKeyed);
    return;
  }
  if (distance == 0) return;
  const DecimalNumber whole = NUM_FromWhole(distance);
  REPORT_ChartAdd(report, series, &whole, itemKey, itemKeyed);
}

// Charts by account or category have one series, 0 for time and 1 for
// amounts, whose items are the accounts or categories; per-day charts have
// a series per account whose items are days.
void AddInterval(ReportContext* report, const ReportAccount& account, TimeSecs start, TimeSecs end,
                 const DecimalNumber& expense, int32_t distance) {
  const ChartFamily family = FamilyOf(report->kind);
  const bool ofTime = family.value == ChartValue::kIncome || family.value == ChartValue::kHours;
  const bool timesRate = family.value == ChartValue::kIncome;
  const auto accountKey = int32_t(account.accountId);
  if (family.items == ChartItems::kPerDay) {
    if (!ofTime) {
      AddAmount(report, family.value, accountKey, expense, distance, int32_t(TIME_Midnight(start)), false);
    } else if (end != 0) {
      AddDailyTime(report, accountKey, start, end, timesRate);
    }
    return;
  }
  const int32_t item = family.items == ChartItems::kByCategory ? int32_t(account.category) : accountKey;
  if (!ofTime) {
    // The 1 is a key, not an index: it is the first key such a chart meets, so SeriesFor stores it
    // at index 0.
    AddAmount(report, family.value, 1, expense, distance, item, true);
    return;
  }
  // With no minimum per task, an interval of 0 minutes would add an item of value 0, so it is left
  // out. The daily charts keep it, as a zero there only marks the day.
  if (end == 0 || BilledMinutes(report, start, end) == 0) return;
  const DecimalNumber value = BilledHours(report, start, end, timesRate);
  REPORT_ChartAdd(report, 0, &value, item, true);
}

void ShowChartProgress(ReportContext* report, TimeSecs start) {
  if (!report->progress.open || report->from >= start) return;
  // Both ends count as days: a range whose ends lie 9 days apart has 10. With 3 accounts the scale
  // is 31, and an interval 2 days after from in the second account stands at 3 + 10 = 13.
  const auto days = int32_t((report->to - report->from + TIME_SECONDS_PER_DAY) / TIME_SECONDS_PER_DAY);
  const auto position = int32_t((start - report->from + TIME_SECONDS_PER_DAY) / TIME_SECONDS_PER_DAY);
  REPORT_Progress(report, ReportProgressStep::kSet, report->accountCount * days + 1,
                  position + report->accountIndex * days, nullptr);
}

// The series of that key, else a new one, else (all taken) the last one.
int32_t SeriesFor(ReportChartData* chart, int32_t seriesKey) {
  for (int32_t index = 0; index < chart->seriesCount; ++index) {
    if (chart->seriesKeys[index] == seriesKey) return index;
  }
  // The series exists before its first value does. If the memory for that value then fails, it
  // stays with 0 items, which its readers have to allow for.
  if (chart->seriesCount < REPORT_CHART_SERIES_MAX) {
    chart->seriesKeys[chart->seriesCount] = seriesKey;
    chart->itemCounts[chart->seriesCount] = 0;
    return chart->seriesCount++;
  }
  return chart->seriesCount - 1;
}

// Item keys are unique in a series and the newest days are met most, so
// the search runs from the end.
int32_t ItemFor(const ReportChartData* chart, int32_t series, int32_t itemKey) {
  for (int32_t index = chart->itemCounts[series] - 1; index >= 0; --index) {
    if (chart->itemKeys[series][index] == itemKey) return index;
  }
  return chart->itemCounts[series];
}

void NoteColumn(ReportChartData* chart, int32_t column, int32_t key) {
  if (column >= REPORT_CHART_SERIES_MAX) return;
  chart->columnCount = int16_t(std::max<int32_t>(chart->columnCount, column + 1));
  chart->columnKeys[column] = key;
}

bool GrowSeries(ReportChartData* chart, int32_t series) {
  const int32_t count = chart->itemCounts[series];
  if (count == std::numeric_limits<int16_t>::max()) return false;
  // Both arrays need the room before the count goes up. When the second resize fails, values has a
  // spare place and the old count still fits both.
  if (MEM_Resize(&chart->values[series], int32_t(sizeof(DecimalNumber)) * (count + 1), 0, 0, 0, MEM_HERE) !=
      ERR_NONE) {
    return false;
  }
  return MEM_Resize(&chart->itemKeys[series], int32_t(sizeof(int32_t)) * (count + 1), 0, 0, 0, MEM_HERE) ==
         ERR_NONE;
}

}  // namespace

bool REPORT_ChartByCategory(uint16_t kind) { return FamilyOf(kind).items == ChartItems::kByCategory; }

void REPORT_EntryChart(TimeSecs start, TimeSecs end, uint32_t accountId, const DecimalNumber* expense,
                       int32_t distance, FourCharCode, const char*, int32_t passValue, void* passPointer) {
  auto* report = static_cast<ReportContext*>(passPointer);
  // An interval of an unknown account goes through the filter with category 0. It can set lastTime
  // but is not charted, as the passes take their IDs from report->accounts.
  const ReportAccount* known = REPORT_AccountOf(report, accountId);
  const ReportAccount& account = known ? *known : REPORT_UNKNOWN_ACCOUNT;
  report->category = account.category;
  if (!REPORT_IntervalPasses(accountId, account.category)) return;
  // Has to stand before the account test: the first interval of the range may belong to another
  // account. Every pass finds the same day this way only if lastTime is 0 when it begins.
  if (report->lastTime == 0) report->lastTime = start;
  if (accountId != uint32_t(passValue)) return;
  ShowChartProgress(report, start);
  AddInterval(report, account, start, end, *expense, distance);
}

void REPORT_ChartPass(ReportContext* report, int32_t pass) {
  const ReportAccount& account = report->accounts[pass - 1];
  report->accountIndex = int16_t(pass - 1);
  // BilledHours and BilledMinutes read these two from the context, so they must be set before the
  // walk.
  report->rate = account.hourlyRate;
  report->minPerTask = account.minTaskMinutes;
  // ID 0 marks an account that could not be read, so there is nothing to look for in the log.
  if (account.accountId == 0) return;
  LOG_ForEachInterval(report->from, report->to, REPORT_EntryChart, int32_t(account.accountId), report);
}

int16_t REPORT_ChartAdd(ReportContext* report, int32_t seriesKey, const DecimalNumber* value, int32_t itemKey,
                        bool itemKeyed) {
  ReportChartData* chart = &report->chart;
  const int32_t series = SeriesFor(chart, seriesKey);
  const int32_t item = ItemFor(chart, series, itemKey);
  NoteColumn(chart, itemKeyed ? item : series, itemKeyed ? itemKey : seriesKey);
  if (item < chart->itemCounts[series]) {
    // Intervals with the same keys add up: 1.5 hours and 2 hours on one day give a single item of
    // 3.5.
    NUM_Op(&chart->values[series][item], NUM_ADD, value);
    return 0;
  }
  if (!GrowSeries(chart, series)) return -1;
  chart->values[series][item] = *value;
  chart->itemKeys[series][item] = itemKey;
  chart->itemCounts[series] = int16_t(item + 1);
  return 0;
}

void REPORT_ChartFree(ReportContext* report) {
  ReportChartData* chart = &report->chart;
  for (int32_t series = 0; series < REPORT_CHART_SERIES_MAX; ++series) {
    if (chart->values[series]) MEM_Free(&chart->values[series], 0, MEM_HERE);
    if (chart->itemKeys[series]) MEM_Free(&chart->itemKeys[series], 0, MEM_HERE);
  }
  *chart = ReportChartData{};
}
