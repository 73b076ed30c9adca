// The report generator: turns the log intervals of a date range into a text
// report in the work file "Quillometer_Report" ("!" of volume 0), or
// collects the series of a chart into the report context.
//
// Billing (rounding, minimums per task and per bill, hourly and distance
// income) happens only here; the log keeps raw times. A text report walks
// the range once for the listing and once more for every account, with the
// account's ID as the walk's filter; the walks after the first are handed
// from memory while the log stays open and unchanged, so the log is read
// from the file once. The account percentages, which need the grand total,
// are written as fixed-width placeholders and overwritten in place at the
// end, so the file is never rewritten.
//
// Everything runs on the application thread. The context, the work file
// and the collected chart series exist once; each report replaces them.
#pragma once

#include <cstdint>

#include "accounts.h"
#include "file/fileio.h"
#include "machine/hook.h"
#include "machine/types.h"
#include "prefs.h"
#include "utils/decimal.h"

// The row of the report type list: three text families in two duration
// styles, then twenty charts.
using ReportKind = int16_t;
enum : ReportKind {
  REPORT_FULL = 0,          // "Full Report (0:00)"
  REPORT_SUMMARY = 1,       // "Summary Only (0:00)"
  REPORT_CSV = 2,           // "CSV Data (0:00)"
  REPORT_FULL_TENTHS = 3,   // "Full Report (0.0h)"
  REPORT_SUMMARY_TENTHS = 4,
  REPORT_CSV_TENTHS = 5,
  REPORT_CHART_INCOME_BY_ACCOUNT = 6,
  REPORT_CHART_INCOME_SHARE_BY_ACCOUNT = 7,
  REPORT_CHART_INCOME_PIE_BY_ACCOUNT = 8,
  REPORT_CHART_INCOME_BY_CATEGORY = 9,
  REPORT_CHART_INCOME_SHARE_BY_CATEGORY = 10,
  REPORT_CHART_INCOME_PIE_BY_CATEGORY = 11,
  REPORT_CHART_INCOME_PER_DAY = 12,
  REPORT_CHART_HOURS_BY_ACCOUNT = 13,
  REPORT_CHART_HOURS_SHARE_BY_ACCOUNT = 14,
  REPORT_CHART_HOURS_PIE_BY_ACCOUNT = 15,
  REPORT_CHART_HOURS_BY_CATEGORY = 16,
  REPORT_CHART_HOURS_SHARE_BY_CATEGORY = 17,
  REPORT_CHART_HOURS_PIE_BY_CATEGORY = 18,
  REPORT_CHART_HOURS_PER_DAY = 19,
  REPORT_CHART_EXPENSE_BY_ACCOUNT = 20,
  REPORT_CHART_EXPENSE_BY_CATEGORY = 21,
  REPORT_CHART_EXPENSE_PER_DAY = 22,
  REPORT_CHART_DISTANCE_BY_ACCOUNT = 23,
  REPORT_CHART_DISTANCE_BY_CATEGORY = 24,
  REPORT_CHART_DISTANCE_PER_DAY = 25,
  REPORT_KIND_COUNT = 26,
};

constexpr bool REPORT_IsChartKind(int32_t kind) {
  return kind >= REPORT_CHART_INCOME_BY_ACCOUNT && kind < REPORT_KIND_COUNT;
}

// What REPORT_Generate returns when it makes no report.
constexpr int16_t REPORT_NO_WORK_FILE = -1;    // the work file cannot be created
constexpr int16_t REPORT_LOG_UNREADABLE = -2;  // the log cannot be opened (damaged, or not a log)

constexpr VolumeIndex REPORT_WORK_VOLUME = 0;
constexpr char REPORT_WORK_FOLDER[] = "!";
constexpr char REPORT_WORK_FILE[] = "Quillometer_Report";

constexpr int16_t REPORT_CHART_SERIES_MAX = 20;
constexpr uint16_t REPORT_TEXT_SIZE = 200;   // a formatted piece of the passes, with its NUL
constexpr uint16_t REPORT_PIECE_SIZE = 35;   // money, duration and code pieces of the listing
constexpr uint16_t REPORT_LABEL_SIZE = 31;   // the labels of the amounts
constexpr uint16_t REPORT_OUT_BUFFER = 16384;

// Billed minutes, distance and money of one account, of one category, or
// of the whole report.
struct ReportAmounts {
  int32_t minutes;
  int32_t distance;
  DecimalNumber income;
  DecimalNumber expense;
  DecimalNumber distanceIncome;
};

// One row of the activity-code breakdown, in the order the listing first
// met each code (0 for intervals without one). minutes are raw interval
// minutes: the per-task minimum does not apply here.
struct ReportCodeRow {
  FourCharCode code;
  int32_t minutes;
  int32_t distance;
  DecimalNumber expense;
};
static_assert(sizeof(ReportCodeRow) == 20);

// The collected series of a chart. Item-keyed charts (by account or by
// category) have one series whose items are accounts or categories; the
// per-day charts have a series per account (the twentieth also takes every
// later one) whose items are days.
struct ReportChartData {
  int16_t seriesCount;
  int16_t columnCount;  // legend entries
  DecimalNumber* values[REPORT_CHART_SERIES_MAX];
  int32_t* itemKeys[REPORT_CHART_SERIES_MAX];  // an account ID, a category or a day's TimeSecs
  int32_t seriesKeys[REPORT_CHART_SERIES_MAX];
  int16_t itemCounts[REPORT_CHART_SERIES_MAX];
  int32_t columnKeys[REPORT_CHART_SERIES_MAX];
};

// What the progress box shows. The report keeps its last state here and
// hands it to the installed progress display at every step.
struct ReportProgress {
  bool open;
  int32_t total;
  int32_t position;
  char text[32];
};
enum class ReportProgressStep : uint8_t { kOpen, kSet, kClose };

// An account as the report needs it, read once per report. A record that
// cannot be read has ID 0 and counts as having nothing.
struct ReportAccount {
  uint32_t accountId;
  char name[ACCT_NAME_SIZE];
  DecimalNumber hourlyRate;
  DecimalNumber distanceRate;
  int16_t roundingMinutes;
  int16_t minTaskMinutes;
  int16_t minBillMinutes;
  uint8_t category;
  // Its intervals in the range: minutes (each at least the minimum per
  // task), distance and expense.
  ReportAmounts logged;
  int32_t billedMinutes;   // after rounding and the minimum per bill
  int32_t placeholderAt;   // work-file position of its percentage placeholder; -1 for none
};

// The work file behind a small write buffer, so that the many small
// pieces of a report become few writes. Positions count buffered bytes.
struct ReportOut {
  FileRef* file;
  int32_t bufferAt;  // file position of the buffer's first byte
  uint16_t used;
  uint8_t bytes[REPORT_OUT_BUFFER];
};

// The resource strings of the report, loaded once per report.
struct ReportStrings {
  char activityHeading[REPORT_TEXT_SIZE];  // rAct
  char csvHeader[REPORT_TEXT_SIZE];        // rHed
  char summaryHeading[REPORT_TEXT_SIZE];   // rSum
  char totalsHeading[REPORT_TEXT_SIZE];    // rTot
  char categoryHeading[REPORT_TEXT_SIZE];  // rCat
  char codeHeading[REPORT_TEXT_SIZE];      // rAbr
  char other[REPORT_LABEL_SIZE];           // rAno
  char inProgress[REPORT_LABEL_SIZE];      // rPrg
  char hours[REPORT_LABEL_SIZE];           // rHou
  char expense[REPORT_LABEL_SIZE];         // rExp
  char code[REPORT_LABEL_SIZE];            // rCod
  char distance[REPORT_LABEL_SIZE];        // rMi0, or rMi1 with metric units
};

// The one working record, cleared at the start of every report.
struct ReportContext {
  uint16_t kind;
  ReportAmounts amounts;  // of the current account; from the summary on, of all accounts
  int32_t listedMinutes;  // the durations shown in the listing (kept, not shown)
  TimeSecs lastTime;      // listing: start of the interval whose day was printed last; charts: see reportchart.h
  ReportProgress progress;
  TimeSecs from, to;
  int16_t minPerTask;  // of the current account
  int16_t accountIndex;
  int16_t category;  // of the account looked at; -1 while the totals are printed
  int16_t accountCount;
  DecimalNumber rate;  // hourly rate of the current account (charts)
  ReportChartData chart;
  ReportAmounts totals;  // the grand totals, built from the rounded amounts
  ReportAmounts byCategory[APP_CATEGORY_COUNT];
  ReportCodeRow* codes;  // MEM block
  int16_t codeCount;

  ReportAccount* accounts;  // MEM block of accountCount entries, in account database order
  uint32_t* accountOrder;   // MEM block: indexes into accounts sorted by ID (lowest index first among equal IDs)
  int32_t lastFound;        // index of the account the last lookup found
  ReportStrings strings;
  char currencyPrefix[REPORT_TEXT_SIZE];
  ReportOut out;
  int16_t filterCategory;  // the request's: APP_ALL_CATEGORIES or a category
  uint32_t filterAccount;  // the request's: only this account; 0 for all
};

// What the last step of REPORT_Make shows.
enum class ReportShown : uint8_t {
  kNothing,      // a kind outside the list
  kViewer,       // the report viewer on the work file (kinds 0 to 5)
  kChart,        // the chart screen on the collected series
  kNoChartData,  // the alert rCNo: a chart kind without any series
};

// The program's one report context.
ReportContext* REPORT_Context();

// The screens a report is shown on, as hooks installed for a scope: the
// forms runtime will install the progress box, the viewer and the chart
// screen; tests and tools install their own. context is the one each was
// installed with.
//
// The progress display gets the progress state after every step (open,
// set, close).
using ReportProgressFn = void (*)(void* context, const ReportProgress& progress);
using ReportProgressDisplay = SysHook<ReportProgressFn>;
// Installs it (one without a routine removes it); returns the one replaced.
ReportProgressDisplay REPORT_ProgressDisplayInstall(ReportProgressDisplay display);
using ReportProgressScope = SysHookScope<ReportProgressDisplay, REPORT_ProgressDisplayInstall>;

// The result display shows a made report on the screen shown names; the
// work file is closed and the chart series are still in the context.
using ReportResultFn = void (*)(void* context, ReportShown shown, const ReportContext& report);
using ReportResultDisplay = SysHook<ReportResultFn>;
// Installs it (one without a routine removes it); returns the one replaced.
ReportResultDisplay REPORT_ResultDisplayInstall(ReportResultDisplay display);
using ReportResultScope = SysHookScope<ReportResultDisplay, REPORT_ResultDisplayInstall>;

// Makes the report and shows it: REPORT_Generate, REPORT_ShowResult, then
// the chart series are freed. Only the days of from and to count. Returns
// what was shown (kNothing when REPORT_Generate made no report).
ReportShown REPORT_Make(ReportKind kind, TimeSecs from, TimeSecs to);

// What a report is asked for: its kind, its days (only their dates count)
// and its filters. The report dialog fills it from the preferences it shows
// (REPORT_SavedRequest) and the user's choices; storing those is the
// dialog's.
struct ReportRequest {
  ReportKind kind;
  TimeSecs from, to;
  int16_t category;    // APP_ALL_CATEGORIES or a category
  uint32_t accountId;  // only this account (it wins over the category); 0 for all
};
// The request with the filters the preferences hold (reportCategory,
// reportAccount).
ReportRequest REPORT_SavedRequest(ReportKind kind, TimeSecs from, TimeSecs to);

// Everything of a report that needs no screen: deletes the old work file,
// clears the context, writes the new work file pass by pass (or collects
// the chart series) and closes it again, with the request's filters. 0, or
// REPORT_NO_WORK_FILE or REPORT_LOG_UNREADABLE: nothing is written then,
// and no work file is left, since an empty report over a log that cannot
// be read would pass for days without work. The chart series stay in the
// context until REPORT_ChartFree.
int16_t REPORT_GenerateRequest(const ReportRequest& request);
// REPORT_GenerateRequest of REPORT_SavedRequest.
int16_t REPORT_Generate(ReportKind kind, TimeSecs from, TimeSecs to);

// The last step of a report: which screen shows it, handed with the report
// to the installed result display (without one, or for kNothing, nothing is
// shown). Returns that screen.
ReportShown REPORT_ShowResult(const ReportContext* report);

// The progress box of a report; total, position and text matter only for
// kSet. The state is kept in the context and handed to the installed
// progress display.
void REPORT_Progress(ReportContext* report, ReportProgressStep step, int32_t total, int32_t position,
                     const char* text);

// The step of the text kinds for LOG_ForEachInterval: passPointer is the
// ReportContext, passValue the account filter of the pass: 0 in the listing
// pass, where every interval that passes the report filters is, in the full
// reports and the comma-separated data, listed and entered in the
// activity-code table; else the ID of the pass's account, whose intervals
// that pass the filters are added to its sums.
void REPORT_EntryText(TimeSecs start, TimeSecs end, uint32_t accountId, const DecimalNumber* expense,
                      int32_t distance, FourCharCode code, const char* note, int32_t passValue,
                      void* passPointer);
