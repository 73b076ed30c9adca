/*
 * Checks a report request from the command line, has the report module generate it and writes the
 * result as text, as chart series or as a PNG picture with a legend. QlmReportCommandAdd only
 * stores the work; ReportCommand does it once the command line is read. It checks kind, picture
 * size and days before it opens the data session, and looks up the filters after that. The
 * generator leaves its result in the shared report context and the work file, from which
 * ShowReport writes the output before it frees the chart.
 */
#include "report_command.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "accounts.h"
#include "app.h"
#include "data_session.h"
#include "exit_status.h"
#include "file/alert.h"
#include "file/fileio.h"
#include "graphics/color.h"
#include "graphics/graphics.h"
#include "graphics/library.h"
#include "graphics/rects.h"
#include "graphics/surface.h"
#include "image/exp_png.h"
#include "machine/memory.h"
#include "machine/strings.h"
#include "machine/timesecs.h"
#include "prefs.h"
#include "progress_out.h"
#include "report/report.h"
#include "report/reportchart.h"
#include "report/reportchartdraw.h"
#include "text_out.h"
#include "utils/decimal.h"

namespace {

constexpr size_t kNumberTextSize = 48;
constexpr size_t kCopyChunk = 65536;

// Pictures: the chart area of a 480 x 640 screen unless told, on a surface
// of the screen's depth, whose pixels must fit one tracked block.
constexpr char kDefaultSize[] = "480x560";
constexpr int kSideMin = 16;
constexpr int kSideMax = 4096;
constexpr int16_t kPictureDepth = GFX_SCREEN_DEPTH;
constexpr int32_t kPicturePixelsMax = MEM_MAX_BLOCK_SIZE / (kPictureDepth / 8);

// A chart kind whose range holds nothing to chart makes no picture.
constexpr int kExitNothingToChart = QLM_EXIT_REFUSED;

struct ReportArguments {
  int16_t identity = QLM_IDENTITY_SAVED;
  int kind = REPORT_FULL;
  // An empty text means that the option was not given. The size is the exception: its default
  // stands here, and default_str on the option only shows it in the help.
  std::string from, to, category, account, out, png, size = kDefaultSize;
};

struct PictureSize {
  int16_t width = 0, height = 0;
};

// The filters the report dialog would hand on: the command line's.
int ChooseFilters(const ReportArguments& args, ReportRequest* request) {
  // Without the option the request keeps the caller's APP_ALL_CATEGORIES. The range is tested
  // after the parse, because only a successful parse gives request->category a number to test.
  if (!args.category.empty() && (!QlmParseCategory(args.category, &request->category) ||
                                 request->category < 0 || request->category >= APP_CATEGORY_COUNT)) {
    return QlmFail(QLM_EXIT_USAGE, "no category '" + QlmShown(args.category) + "'");
  }
  if (!args.account.empty()) {
    // The caller sets accountId to 0, which means no account filter. An unknown name leaves it at
    // 0, so the test below refuses it instead of reporting on all accounts.
    const int32_t index = QlmAccountIndex(args.account);
    if (index >= 0) {
      ACCT_Read(index, &request->accountId, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    if (request->accountId == 0) return QlmFail(QLM_EXIT_USAGE, "no account '" + QlmShown(args.account) + "'");
  }
  return QLM_EXIT_OK;
}

std::string DayText(TimeSecs t) {
  int16_t month = 0, day = 0, year = 0;
  TIME_Split(t, nullptr, &month, &day, &year, nullptr, nullptr, nullptr);
  char text[24];
  // A day reads like 2024-03-05. Even three values of -32768 take only 20 characters, so the
  // buffer holds any int16_t parts with the terminator.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

// Tells the chart kinds whose item keys are days, so that PrintChart writes those keys as dates
// and not as numbers.
bool IsPerDay(int kind) {
  return kind == REPORT_CHART_INCOME_PER_DAY || kind == REPORT_CHART_HOURS_PER_DAY ||
         kind == REPORT_CHART_EXPENSE_PER_DAY || kind == REPORT_CHART_DISTANCE_PER_DAY;
}

// Keys are account IDs and days as unsigned numbers, categories as they are.
std::string KeyText(int32_t key, bool day) { return day ? DayText(TimeSecs(key)) : std::to_string(uint32_t(key)); }

// Writes a header line for each series, then a tab-indented line per item with its key and value,
// and at the end one legend line with the column count and keys. Series and column keys print as
// numbers in every kind; only item keys can be days.
void PrintChart(std::FILE* out, const ReportContext& report) {
  const ReportChartData& chart = report.chart;
  const bool perDay = IsPerDay(report.kind);
  for (int16_t series = 0; series < chart.seriesCount; ++series) {
    QlmPrintf(out, "series %d key %s items %d\n", series, KeyText(chart.seriesKeys[series], false).c_str(),
              chart.itemCounts[series]);
    for (int16_t item = 0; item < chart.itemCounts[series]; ++item) {
      char value[kNumberTextSize];
      NUM_Format(&chart.values[series][item], value, sizeof value);
      QlmPrintf(out, "\t%s\t%s\n", KeyText(chart.itemKeys[series][item], perDay).c_str(), value);
    }
  }
  QlmPrintf(out, "legend %d", chart.columnCount);
  for (int16_t column = 0; column < chart.columnCount; ++column) {
    QlmPrintf(out, " %s", KeyText(chart.columnKeys[column], false).c_str());
  }
  QlmPrintf(out, "\n");
}


// A whole number of `least` to `most` pixels.
bool ParseSide(std::string_view text, int least, int most, int16_t* side) {
  // from_chars skips no spaces, and the end test refuses trailing characters, so " 480" and
  // "480px" both fail, as does a number too large for int. *side is written only when every test
  // has passed.
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
  if (value < least || value > most) return false;
  *side = int16_t(value);
  return true;
}

// "WxH", each side `least` to `most` pixels.
bool ParseSides(std::string_view text, int least, int most, PictureSize* size) {
  // Splits at the first x: "480x560" gives 480 and 560, while "480x560x2" fails because "560x2" is
  // not a whole number. A bad height leaves the width already stored, so the size means nothing
  // after a false result.
  const size_t cross = text.find('x');
  return cross != std::string_view::npos && ParseSide(text.substr(0, cross), least, most, &size->width) &&
         ParseSide(text.substr(cross + 1), least, most, &size->height);
}

int ParseSize(const std::string& text, PictureSize* size) {
  if (!ParseSides(text, kSideMin, kSideMax, size)) {
    return QlmFail(QLM_EXIT_USAGE, "--size takes WxH, each side " + std::to_string(kSideMin) + " to " +
                                       std::to_string(kSideMax) + " pixels, not '" + text + "'");
  }
  // Both sides are at most 4096 here, so the product is at most 16,777,216 and cannot overflow
  // int32_t before it is compared.
  if (int32_t(size->width) * size->height > kPicturePixelsMax) {
    return QlmFail(QLM_EXIT_USAGE, "--size " + text + " is too large: a picture holds at most " +
                                       std::to_string(kPicturePixelsMax) + " pixels");
  }
  return QLM_EXIT_OK;
}

// The graphics and text modules as the program starts them, with its
// display preferences; headless, so no window opens.
class QlmDrawing {
 public:
  QlmDrawing() {
    // text_ remembers whether the start worked: the preferences are applied only to running
    // modules, and the destructor stops only what was started.
    text_ = KOBL_Start(KOBL_GRAPHICS | KOBL_TEXT) == ERR_NONE;
    if (text_) AppApplyTextPreferences();
  }
  ~QlmDrawing() {
    if (text_) KOBL_Stop(KOBL_GRAPHICS | KOBL_TEXT);
  }
  QlmDrawing(const QlmDrawing&) = delete;
  QlmDrawing& operator=(const QlmDrawing&) = delete;

  bool started() const { return text_; }

 private:
  bool text_ = false;
};

std::string ErrorText(ErrCode code) {
  char text[16];
  std::snprintf(text, sizeof text, "error 0x%04X", unsigned(code));
  return text;
}

// The chart drawn into the whole of a white surface, written as a PNG.
int WriteChartPng(ReportContext* report, const std::string& path, PictureSize size) {
  // Declared before the surface, so that the modules keep running until the function returns,
  // after SURF_Free has given the surface back.
  const QlmDrawing drawing;
  if (!drawing.started()) return QlmFail(QLM_EXIT_FAILED, "cannot start the graphics and text modules");
  Surface* surface = nullptr;
  if (SURF_New(&surface, size.width, size.height, kPictureDepth, GFX_DENSITY_STANDARD, false, 0) != ERR_NONE) {
    return QlmFail(QLM_EXIT_FAILED, "no room for a picture of " + std::to_string(size.width) + "x" +
                                         std::to_string(size.height));
  }
  GFX_EraseRect(surface, nullptr, 0, 0, size.width, size.height, GFX_WHITE, 0);
  const GfxRect whole = {0, 0, size.width, size.height};
  const ErrCode drawn = REPORT_ChartDraw(report, surface, &whole);
  // A failed drawing skips the write, so no picture of it reaches the path. Both results are kept
  // until the surface is freed, which lets one SURF_Free serve success and failure alike.
  const ErrCode written = drawn == ERR_NONE ? IMG_SurfaceWritePng(surface, path.c_str()) : ErrCode(ERR_NONE);
  SURF_Free(&surface);
  if (drawn != ERR_NONE) return QlmFail(QLM_EXIT_FAILED, "the chart cannot be drawn: " + ErrorText(drawn));
  if (written == ERR_IMG_WRITE) return QlmFail(QLM_EXIT_USAGE, "cannot write '" + path + "'");
  if (written != ERR_NONE) return QlmFail(QLM_EXIT_FAILED, "the picture cannot be made: " + ErrorText(written));
  return QLM_EXIT_OK;
}

// The legend as the chart screen lists it, a line per letter.
void PrintLegend(std::FILE* out, const ReportContext& report) {
  for (int16_t entry = 0; entry < report.chart.columnCount; ++entry) {
    char text[REPORT_LEGEND_TEXT_SIZE];
    REPORT_ChartLegendText(&report, entry, text, sizeof text);
    QlmPrintf(out, "%s\n", text);
  }
}

// The work file's text.
bool CopyWorkFile(std::FILE* out) {
  FileRef* file = nullptr;
  if (FILE_Open(&file, REPORT_WORK_VOLUME, REPORT_WORK_FOLDER, REPORT_WORK_FILE, FILE_MODE_READ) != ERR_NONE) {
    return false;
  }
  std::vector<char> chunk(kCopyChunk);
  bool written = true;
  // A count of 0 or less ends the loop. Once a write fails, written stays false and the && skips
  // further writes, while the reading goes on to the end.
  for (int32_t got; (got = FILE_Read(file, chunk.data(), int32_t(chunk.size()))) > 0;) {
    written = written && QlmWrite(out, std::string_view(chunk.data(), size_t(got)));
  }
  FILE_Close(&file);
  return written;
}

// What the report would show: the viewer's text, the chart's series (or
// its picture and legend), or the alert that there is nothing to chart (on
// standard error).
int ShowReport(std::FILE* out, const ReportArguments& args, PictureSize size) {
  ReportContext* report = REPORT_Context();
  int status = QLM_EXIT_OK;
  switch (REPORT_ShowResult(report)) {
    case ReportShown::kViewer:
      if (!CopyWorkFile(out)) status = QlmFail(QLM_EXIT_FAILED, "the work file cannot be read");
      break;
    case ReportShown::kChart:
      if (args.png.empty()) {
        PrintChart(out, *report);
      } else if ((status = WriteChartPng(report, args.png, size)) == QLM_EXIT_OK) {
        PrintLegend(out, *report);
      }
      break;
    case ReportShown::kNoChartData:
      RES_Alert(FCC("rCNo"));
      // For the series an empty chart is an ordinary answer and the status stays QLM_EXIT_OK. With
      // --png a file was asked for and none is made, so the exit status says so.
      if (!args.png.empty()) status = kExitNothingToChart;
      break;
    case ReportShown::kNothing: break;
  }
  // The cases set status instead of returning, so that every one of them comes through here and
  // the chart is freed after a failure too.
  REPORT_ChartFree(report);
  return status;
}

// A screen is 100 to 4096 pixels each way; a smaller picture keeps the
// screen's text sizes.
bool FitsScreen(const std::string& size) {
  constexpr int kScreenSideMin = 100, kScreenSideMax = 4096;
  PictureSize sides;
  // Only the verdict counts and the parsed sides are dropped. 64x64 is a valid picture but no
  // screen, while 480x560 is both.
  return ParseSides(size, kScreenSideMin, kScreenSideMax, &sides);
}

int ReportCommand(const ReportArguments& args) {
  if (args.kind < 0 || args.kind >= REPORT_KIND_COUNT) {
    return QlmFail(QLM_EXIT_USAGE, "--kind takes 0 to " + std::to_string(REPORT_KIND_COUNT - 1));
  }
  PictureSize size;
  if (!args.png.empty()) {
    if (!REPORT_IsChartKind(args.kind)) {
      return QlmFail(QLM_EXIT_USAGE, "--png takes a chart kind (" + std::to_string(REPORT_CHART_INCOME_BY_ACCOUNT) +
                                         " to " + std::to_string(REPORT_KIND_COUNT - 1) + "), not " +
                                         std::to_string(args.kind));
    }
    // This form relies on QLM_EXIT_OK being 0: any other status ends the command.
    if (const int status = ParseSize(args.size, &size)) return status;
  }
  TimeSecs from = 0, to = 0;
  if (!QlmParseDay(args.from, &from)) return QlmFail(QLM_EXIT_USAGE, "not a day: '" + args.from + "' (YYYY-MM-DD)");
  if (!QlmParseDay(args.to, &to)) return QlmFail(QLM_EXIT_USAGE, "not a day: '" + args.to + "' (YYYY-MM-DD)");
  const QlmDataSession session(args.identity);
  if (const int status = session.Check()) return status;
  ReportRequest request{ReportKind(args.kind), from, to, APP_ALL_CATEGORIES, 0};
  if (const int status = ChooseFilters(args, &request)) return status;
  // Opened before the report is generated, so that a bad path fails before the long work begins.
  // Without --out the pointer is null; unique_ptr then calls no deleter, and standard output is
  // used and left open.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      args.out.empty() ? nullptr : std::fopen(args.out.c_str(), "wb"), [](std::FILE* f) { return std::fclose(f); });
  if (!args.out.empty() && !file) return QlmFail(QLM_EXIT_USAGE, "cannot write '" + args.out + "'");
  // The lambda limits the life of progress: the progress line is cleared when it returns, before
  // any message or result is written.
  const int16_t made = [&request] {
    const QlmProgressOut progress;
    return REPORT_GenerateRequest(request);
  }();
  if (made == REPORT_LOG_UNREADABLE) return QlmFail(QLM_EXIT_DAMAGED, "no report: " + QlmLogRefusal());
  if (made != 0) return QlmFail(QLM_EXIT_FAILED, "the work file cannot be made");
  return ShowReport(file ? file.get() : stdout, args, size);
}

}  // namespace

void QlmReportCommandAdd(CLI::App& app, std::function<int()>* run, const int16_t* identity, std::string* screen) {
  // The options write into this object when the command line is parsed, after this function has
  // returned. The callbacks therefore share its ownership.
  auto args = std::make_shared<ReportArguments>();
  CLI::App* report = app.add_subcommand("report", "A report of the log over a range of days, as the report dialog "
                                                  "makes it");
  report->add_option("--kind", args->kind, "The row of the report type list: 0 to 5 text reports, 6 to 25 charts")
      ->required();
  report->add_option("--from", args->from, "The first day, YYYY-MM-DD")->required();
  report->add_option("--to", args->to, "The last day, YYYY-MM-DD")->required();
  report->add_option("--category", args->category, "Only accounts of this category (name or number 0 to 15)")
      ->transform(QlmProgramTextArgument());
  report->add_option("--account", args->account, "Only this account (by name)")->transform(QlmProgramTextArgument());
  report->add_option("--out", args->out, "Write to this file instead of standard output, in the same encoding");
  CLI::Option* png = report->add_option("--png", args->png,
                     "Chart kinds: draw the chart as the chart screen does into this PNG file and print its "
                     "legend instead of the series");
  CLI::Option* size =
      report->add_option("--size", args->size, "The picture's width and height in pixels, WxH (16 to 4096); "
                         "drawn as on a screen of that size unless --screen names one")
          ->default_str(kDefaultSize)
          ->needs(png);
  report->callback([run, args, identity, screen, size] {
    // An empty *screen means that --screen was not given. The count is needed because args->size
    // holds the default even without --size, and the default must not choose a screen. A size
    // outside the screen range leaves *screen alone.
    if (screen->empty() && size->count() > 0 && FitsScreen(args->size)) *screen = args->size;
    *run = [args, identity] {
      // Read when the work runs and not while the command line is parsed, so that the identity is
      // final.
      args->identity = *identity;
      return ReportCommand(*args);
    };
  });
}
