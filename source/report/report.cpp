/*
 * Carries one report from request to screen. REPORT_GenerateRequest clears the shared context,
 * opens the log and a new work file, writes the heading, loads the accounts and runs the passes
 * the kind calls for, which all work on that same context. REPORT_ShowResult then picks a screen
 * from the kind and the collected series. The text lies in the work file and the chart series stay
 * in the context, so a result must be shown before the next report starts, which discards both.
 */
#include "report/report.h"

#include <cstring>
#include <utility>

#include "file/resource.h"
#include "history/log.h"
#include "machine/strings.h"
#include "machine/system.h"
#include "report/reportaccounts.h"
#include "report/reportbilling.h"
#include "report/reportchart.h"
#include "report/reportformat.h"
#include "report/reportlisting.h"
#include "report/reportout.h"
#include "report/reportsummary.h"

namespace {

ReportContext g_report;
ReportProgressDisplay g_progressDisplay;
ReportResultDisplay g_resultDisplay;

enum class ReportFamily : uint8_t { kFull, kSummary, kCommaSeparated, kChart, kNone };

// Both duration styles of a text report share a family. A kind outside the list, such as 26, gives
// kNone: it runs no pass and shows no screen.
ReportFamily FamilyOf(ReportKind kind) {
  switch (kind) {
    case REPORT_FULL:
    case REPORT_FULL_TENTHS: return ReportFamily::kFull;
    case REPORT_SUMMARY:
    case REPORT_SUMMARY_TENTHS: return ReportFamily::kSummary;
    case REPORT_CSV:
    case REPORT_CSV_TENTHS: return ReportFamily::kCommaSeparated;
    default:
      return REPORT_IsChartKind(kind) ? ReportFamily::kChart : ReportFamily::kNone;
  }
}

// A missing string is empty: its buffer is cleared first.
void LoadString(char* buffer, uint16_t size, FourCharCode name) {
  buffer[0] = '\0';
  RES_GetString(buffer, size, name);
}

void LoadStrings(ReportStrings* strings) {
  LoadString(strings->activityHeading, sizeof strings->activityHeading, FCC("rAct"));
  LoadString(strings->csvHeader, sizeof strings->csvHeader, FCC("rHed"));
  LoadString(strings->summaryHeading, sizeof strings->summaryHeading, FCC("rSum"));
  LoadString(strings->totalsHeading, sizeof strings->totalsHeading, FCC("rTot"));
  LoadString(strings->categoryHeading, sizeof strings->categoryHeading, FCC("rCat"));
  LoadString(strings->codeHeading, sizeof strings->codeHeading, FCC("rAbr"));
  LoadString(strings->other, sizeof strings->other, FCC("rAno"));
  LoadString(strings->inProgress, sizeof strings->inProgress, FCC("rPrg"));
  LoadString(strings->hours, sizeof strings->hours, FCC("rHou"));
  LoadString(strings->expense, sizeof strings->expense, FCC("rExp"));
  LoadString(strings->code, sizeof strings->code, FCC("rCod"));
  LoadString(strings->distance, sizeof strings->distance, APP_Prefs().metricUnits == 1 ? FCC("rMi1") : FCC("rMi0"));
}

void WriteHeader(ReportContext* report, ReportFamily family) {
  ReportOut* out = &report->out;
  if (family == ReportFamily::kCommaSeparated) {
    REPORT_OutText(out, report->strings.csvHeader);
    return;
  }
  char date[16];
  REPORT_OutText(out, report->strings.activityHeading);
  REPORT_ShortDate(date, report->from);
  REPORT_OutText(out, date);
  REPORT_OutText(out, " - ");
  REPORT_ShortDate(date, report->to);
  REPORT_OutText(out, date);
  REPORT_OutText(out, "\n\n");
}

// The state every pass starts from. Window messages that wait are handled
// first; none waiting is no reason to wait, or a report of fifty accounts
// would sleep five seconds between its passes.
void BeginPass(ReportContext* report) {
  SYS_DispatchWaiting();
  report->amounts.minutes = 0;
  report->amounts.distance = 0;
  report->amounts.expense = DecimalNumber{};
  report->lastTime = 0;
}

// With 3 accounts a full report runs passes 0 to 4: 1 to 3 are the accounts, and 4, being past the
// count, is the summary. Charts are tested before the count because they have no summary pass.
void RunPass(ReportContext* report, ReportFamily family, int32_t pass) {
  BeginPass(report);
  if (pass == 0) {
    REPORT_ListingPass(report);
  } else if (family == ReportFamily::kChart) {
    REPORT_ChartPass(report, pass);
  } else if (pass <= report->accountCount) {
    REPORT_AccountPass(report, pass);
  } else {
    REPORT_SummaryPass(report);
  }
}

// Full reports: the listing (0), the accounts (1 to N), the summary
// (N + 1). Summaries: the same, with a listing pass that lists nothing.
// Comma-separated data: the listing only. Charts: the accounts only. The
// caller holds the log open for all passes: each walk would otherwise
// open it again.
void RunPasses(ReportContext* report, ReportFamily family) {
  const int32_t accounts = report->accountCount;
  // This empty range stands for kNone. A chart without accounts also gets 1 to 0 and runs nothing,
  // while a full report without accounts still runs the listing and, as pass 1, the summary.
  int32_t first = 1, last = 0;
  switch (family) {
    case ReportFamily::kFull:
    case ReportFamily::kSummary: first = 0, last = accounts + 1; break;
    case ReportFamily::kCommaSeparated: first = 0, last = 0; break;
    case ReportFamily::kChart: first = 1, last = accounts; break;
    case ReportFamily::kNone: break;
  }
  for (int32_t pass = first; pass <= last; ++pass) RunPass(report, family, pass);
}

}  // namespace

ReportContext* REPORT_Context() { return &g_report; }

ReportProgressDisplay REPORT_ProgressDisplayInstall(ReportProgressDisplay display) {
  return std::exchange(g_progressDisplay, display);
}

ReportResultDisplay REPORT_ResultDisplayInstall(ReportResultDisplay display) {
  return std::exchange(g_resultDisplay, display);
}

void REPORT_Progress(ReportContext* report, ReportProgressStep step, int32_t total, int32_t position,
                     const char* text) {
  ReportProgress& progress = report->progress;
  switch (step) {
    // Opening wipes the numbers and text left from before; closing keeps them and only clears
    // open.
    case ReportProgressStep::kOpen: progress = ReportProgress{true, 0, 0, ""}; break;
    case ReportProgressStep::kSet:
      progress.total = total;
      progress.position = position;
      STR_CopyN(progress.text, text ? text : "", sizeof progress.text);
      break;
    case ReportProgressStep::kClose: progress.open = false; break;
  }
  if (g_progressDisplay.fn) g_progressDisplay.fn(g_progressDisplay.context, progress);
}

ReportRequest REPORT_SavedRequest(ReportKind kind, TimeSecs from, TimeSecs to) {
  const AppPrefs& prefs = APP_Prefs();
  return ReportRequest{kind, from, to, prefs.reportCategory, prefs.reportAccount};
}

int16_t REPORT_Generate(ReportKind kind, TimeSecs from, TimeSecs to) {
  return REPORT_GenerateRequest(REPORT_SavedRequest(kind, from, to));
}

int16_t REPORT_GenerateRequest(const ReportRequest& request) {
  const ReportKind kind = request.kind;
  const TimeSecs from = request.from, to = request.to;
  ReportContext* report = &g_report;
  // The series must be freed while the context still points at them; the clearing below drops the
  // pointers and would leak the blocks.
  REPORT_ChartFree(report);
  // Comes before the steps that can fail, so an early return does not leave the previous report to
  // be taken for this one.
  FILE_Delete(REPORT_WORK_VOLUME, REPORT_WORK_FOLDER, REPORT_WORK_FILE);
  *report = ReportContext{};
  report->filterCategory = request.category;
  report->filterAccount = request.accountId;
  FileRef* log = nullptr;
  // The log is opened before the work file, so an unreadable log returns without a file being
  // made.
  if (LOG_Open(&log) != 0) return REPORT_LOG_UNREADABLE;
  FileRef* file = nullptr;
  // A work file, made anew for every report.
  if (FILE_Open(&file, REPORT_WORK_VOLUME, REPORT_WORK_FOLDER, REPORT_WORK_FILE, FILE_MODE_UPDATE_IN_PLACE) !=
      ERR_NONE) {
    LOG_Close(&log);
    return REPORT_NO_WORK_FILE;
  }
  REPORT_OutStart(&report->out, file);
  REPORT_Progress(report, ReportProgressStep::kOpen, 0, 0, nullptr);
  // REPORT_ShowResult picks the screen from this. Its cast back to ReportKind restores a negative
  // kind: -1 is stored as 65535 and read as -1.
  report->kind = uint16_t(kind);
  report->from = from;
  report->to = to;
  const ReportFamily family = FamilyOf(kind);
  LoadStrings(&report->strings);
  REPORT_CurrencyPrefix(report->currencyPrefix, sizeof report->currencyPrefix, APP_Prefs());
  // Needs the dates and strings set above, and comes before the passes so that the heading leads
  // the file.
  WriteHeader(report, family);
  // Has to come before RunPasses, which takes the number of passes from accountCount.
  REPORT_AccountsLoad(report);
  RunPasses(report, family);
  LOG_Close(&log);
  REPORT_Progress(report, ReportProgressStep::kClose, 0, 0, nullptr);
  REPORT_OutClose(&report->out);
  REPORT_CodeTableFree(report);
  REPORT_AccountsFree(report);
  return 0;
}

namespace {

ReportShown ResultScreen(const ReportContext& report) {
  switch (FamilyOf(ReportKind(report.kind))) {
    case ReportFamily::kFull:
    case ReportFamily::kSummary:
    case ReportFamily::kCommaSeparated: return ReportShown::kViewer;
    case ReportFamily::kChart: return report.chart.seriesCount > 0 ? ReportShown::kChart : ReportShown::kNoChartData;
    case ReportFamily::kNone: break;
  }
  return ReportShown::kNothing;
}

}  // namespace

ReportShown REPORT_ShowResult(const ReportContext* report) {
  const ReportShown shown = ResultScreen(*report);
  // kNoChartData reaches the display as well, so that it can tell the user; only kNothing is held
  // back.
  if (shown != ReportShown::kNothing && g_resultDisplay.fn) g_resultDisplay.fn(g_resultDisplay.context, shown, *report);
  return shown;
}

ReportShown REPORT_Make(ReportKind kind, TimeSecs from, TimeSecs to) {
  // After a failed run the context is cleared and its kind is 0, which REPORT_ShowResult would
  // take for a full report and send to the viewer, so the result must be tested first.
  if (REPORT_Generate(kind, from, to) != 0) return ReportShown::kNothing;
  const ReportShown shown = REPORT_ShowResult(&g_report);
  // The display has returned by now; it must not keep pointers to the series, which end here.
  REPORT_ChartFree(&g_report);
  return shown;
}
