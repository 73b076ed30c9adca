#include "report_command.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "accounts.h"
#include "data_session.h"
#include "exit_status.h"
#include "file/alert.h"
#include "file/fileio.h"
#include "machine/strings.h"
#include "machine/timesecs.h"
#include "prefs.h"
#include "report/report.h"
#include "report/reportchart.h"
#include "utils/decimal.h"

namespace {

constexpr size_t kNumberTextSize = 48;
constexpr size_t kCopyChunk = 65536;

struct ReportArguments {
  int16_t identity = QLM_IDENTITY_SAVED;
  int kind = REPORT_FULL;
  std::string from, to, category, account, out;
};

// The filters as the report dialog stores them.
int SetFilters(const ReportArguments& args) {
  AppPrefs& prefs = APP_Prefs();
  prefs.reportCategory = APP_ALL_CATEGORIES;
  prefs.reportAccount = 0;
  if (!args.category.empty() && (!QlmParseCategory(args.category, &prefs.reportCategory) ||
                                 prefs.reportCategory < 0 || prefs.reportCategory >= APP_CATEGORY_COUNT)) {
    return QlmFail(QLM_EXIT_USAGE, "no category '" + args.category + "'");
  }
  if (!args.account.empty()) {
    const int32_t index = QlmAccountIndex(args.account);
    prefs.reportAccount = 0;
    if (index >= 0) ACCT_Read(index, &prefs.reportAccount, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (prefs.reportAccount == 0) return QlmFail(QLM_EXIT_USAGE, "no account '" + args.account + "'");
  }
  return QLM_EXIT_OK;
}

std::string DayText(TimeSecs t) {
  int16_t month = 0, day = 0, year = 0;
  TIME_Split(t, nullptr, &month, &day, &year, nullptr, nullptr, nullptr);
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

bool IsPerDay(int kind) {
  return kind == REPORT_CHART_INCOME_PER_DAY || kind == REPORT_CHART_HOURS_PER_DAY ||
         kind == REPORT_CHART_EXPENSE_PER_DAY || kind == REPORT_CHART_DISTANCE_PER_DAY;
}

// Keys are account IDs and days as unsigned numbers, categories as they are.
std::string KeyText(int32_t key, bool day) { return day ? DayText(TimeSecs(key)) : std::to_string(uint32_t(key)); }

void PrintChart(std::FILE* out, const ReportContext& report) {
  const ReportChartData& chart = report.chart;
  const bool perDay = IsPerDay(report.kind);
  for (int16_t series = 0; series < chart.seriesCount; ++series) {
    std::fprintf(out, "series %d key %s items %d\n", series, KeyText(chart.seriesKeys[series], false).c_str(),
                 chart.itemCounts[series]);
    for (int16_t item = 0; item < chart.itemCounts[series]; ++item) {
      char value[kNumberTextSize];
      NUM_Format(&chart.values[series][item], value, sizeof value);
      std::fprintf(out, "\t%s\t%s\n", KeyText(chart.itemKeys[series][item], perDay).c_str(), value);
    }
  }
  std::fprintf(out, "legend %d", chart.columnCount);
  for (int16_t column = 0; column < chart.columnCount; ++column) {
    std::fprintf(out, " %s", KeyText(chart.columnKeys[column], false).c_str());
  }
  std::fprintf(out, "\n");
}

// The work file's bytes as they are.
bool CopyWorkFile(std::FILE* out) {
  FileRef* file = nullptr;
  if (FILE_Open(&file, REPORT_WORK_VOLUME, REPORT_WORK_FOLDER, REPORT_WORK_FILE, FILE_MODE_READ) != ERR_NONE) {
    return false;
  }
  std::vector<char> chunk(kCopyChunk);
  bool written = true;
  for (int32_t got; (got = FILE_Read(file, chunk.data(), int32_t(chunk.size()))) > 0;) {
    written = written && std::fwrite(chunk.data(), 1, size_t(got), out) == size_t(got);
  }
  FILE_Close(&file);
  return written;
}

// What the report would show: the viewer's text, the chart's series, or
// the alert that there is nothing to chart (on standard error).
int ShowReport(std::FILE* out) {
  ReportContext* report = REPORT_Context();
  int status = QLM_EXIT_OK;
  switch (REPORT_ShowResult(report)) {
    case ReportShown::kViewer:
      if (!CopyWorkFile(out)) status = QlmFail(QLM_EXIT_DAMAGED, "the work file cannot be read");
      break;
    case ReportShown::kChart: PrintChart(out, *report); break;
    case ReportShown::kNoChartData: RES_Alert(FCC("rCNo")); break;
    case ReportShown::kNothing: break;
  }
  REPORT_ChartFree(report);
  return status;
}

int ReportCommand(const ReportArguments& args) {
  if (args.kind < 0 || args.kind >= REPORT_KIND_COUNT) {
    return QlmFail(QLM_EXIT_USAGE, "--kind takes 0 to " + std::to_string(REPORT_KIND_COUNT - 1));
  }
  TimeSecs from = 0, to = 0;
  if (!QlmParseDay(args.from, &from)) return QlmFail(QLM_EXIT_USAGE, "not a day: '" + args.from + "' (YYYY-MM-DD)");
  if (!QlmParseDay(args.to, &to)) return QlmFail(QLM_EXIT_USAGE, "not a day: '" + args.to + "' (YYYY-MM-DD)");
  const QlmDataSession session(args.identity);
  if (const int status = session.Check()) return status;
  if (const int status = SetFilters(args)) return status;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      args.out.empty() ? nullptr : std::fopen(args.out.c_str(), "wb"), [](std::FILE* f) { return std::fclose(f); });
  if (!args.out.empty() && !file) return QlmFail(QLM_EXIT_USAGE, "cannot write '" + args.out + "'");
  if (REPORT_Generate(ReportKind(args.kind), from, to) != 0) {
    return QlmFail(QLM_EXIT_DAMAGED, "the work file cannot be made");
  }
  return ShowReport(file ? file.get() : stdout);
}

}  // namespace

void QlmReportCommandAdd(CLI::App& app, std::function<int()>* run, int16_t identity) {
  auto args = std::make_shared<ReportArguments>();
  args->identity = identity;
  CLI::App* report = app.add_subcommand("report", "A report of the log over a range of days, as the report dialog "
                                                  "makes it");
  report->add_option("--kind", args->kind, "The row of the report type list: 0 to 5 text reports, 6 to 25 charts")
      ->required();
  report->add_option("--from", args->from, "The first day, YYYY-MM-DD")->required();
  report->add_option("--to", args->to, "The last day, YYYY-MM-DD")->required();
  report->add_option("--category", args->category, "Only accounts of this category (name or number 0 to 15)");
  report->add_option("--account", args->account, "Only this account (by name)");
  report->add_option("--out", args->out, "Write to this file instead of standard output");
  report->callback([run, args] { *run = [args] { return ReportCommand(*args); }; });
}
