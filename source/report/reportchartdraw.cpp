/*
 * Turns a collected dataset into the argument list of one chart call, and draws it.
 * REPORT_ChartCallMake takes the kind's row of kLooks, works out shares or pads the daily series
 * where the row asks for it, and then writes texts and series as arguments ended by 0. The
 * arguments point into both the call and the report's arrays, so the call must stay in place and
 * the dataset unchanged until the drawing is done. The legend is made apart from this, from the
 * keys noted in the dataset.
 */
#include "report/reportchartdraw.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "accounts.h"
#include "graphics/graphics.h"
#include "graphics/pixels.h"
#include "machine/memory.h"
#include "machine/strings.h"
#include "machine/timesecs.h"
#include "prefs.h"
#include "report/reportchart.h"
#include "report/reportformat.h"

namespace {

// Every name a legend shows fits its room uncut.
static_assert(ACCT_NAME_SIZE - 1 <= REPORT_LEGEND_NAME_MAX && APP_CATEGORY_NAME_SIZE - 1 <= REPORT_LEGEND_NAME_MAX);

constexpr DecimalNumber kZero = {0, 0, 0, 10};

enum class ChartLabel : uint8_t {
  kPlain,
  kMoney,  // the currency symbol before the values
  kShare,  // the values as percentages of their total, "%" after them
};

struct ChartLook {
  FourCharCode style;
  uint32_t options;
  FourCharCode title;
  FourCharCode metricTitle;  // the title in kilometres
  ChartLabel label;
};

constexpr FourCharCode kBars = CHART_BARS, kPie = CHART_PIE, kStacked = CHART_STACKED_BARS,
                       kScatter = CHART_SCATTER;
constexpr uint32_t kFromZero = CHART_OPT_FROM_ZERO;

// Kinds 6 to 25, in order.
constexpr std::array<ChartLook, REPORT_KIND_COUNT - REPORT_CHART_INCOME_BY_ACCOUNT> kLooks = {{
    {kBars, 0, FCC("rcIA"), FCC("rcIA"), ChartLabel::kMoney},
    {kBars, 0, FCC("rcIP"), FCC("rcIP"), ChartLabel::kShare},
    {kPie, 0, FCC("rcIP"), FCC("rcIP"), ChartLabel::kShare},
    {kBars, 0, FCC("rcIC"), FCC("rcIC"), ChartLabel::kMoney},
    {kBars, 0, FCC("rcIR"), FCC("rcIR"), ChartLabel::kShare},
    {kPie, 0, FCC("rcIR"), FCC("rcIR"), ChartLabel::kShare},
    {kStacked, 0, FCC("rcID"), FCC("rcID"), ChartLabel::kMoney},
    {kBars, 0, FCC("rcHA"), FCC("rcHA"), ChartLabel::kPlain},
    {kBars, 0, FCC("rcHP"), FCC("rcHP"), ChartLabel::kShare},
    {kPie, 0, FCC("rcHP"), FCC("rcHP"), ChartLabel::kShare},
    {kBars, 0, FCC("rcHC"), FCC("rcHC"), ChartLabel::kPlain},
    {kBars, 0, FCC("rcHR"), FCC("rcHR"), ChartLabel::kShare},
    {kPie, 0, FCC("rcHR"), FCC("rcHR"), ChartLabel::kShare},
    {kStacked, 0, FCC("rcHD"), FCC("rcHD"), ChartLabel::kPlain},
    {kBars, 0, FCC("rcEA"), FCC("rcEA"), ChartLabel::kMoney},
    {kBars, 0, FCC("rcEC"), FCC("rcEC"), ChartLabel::kMoney},
    {kScatter, kFromZero, FCC("rcED"), FCC("rcED"), ChartLabel::kMoney},
    {kBars, 0, FCC("rcMA"), FCC("rcMa"), ChartLabel::kPlain},
    {kBars, 0, FCC("rcMC"), FCC("rcMc"), ChartLabel::kPlain},
    {kScatter, kFromZero, FCC("rcMD"), FCC("rcMd"), ChartLabel::kPlain},
}};

const ChartLook* LookOf(uint16_t kind) {
  if (!REPORT_IsChartKind(kind)) return nullptr;
  // The table starts at the first chart kind: kind 6 is row 0, kind 9 row 3. The test above keeps
  // other kinds from indexing outside it.
  return &kLooks[kind - REPORT_CHART_INCOME_BY_ACCOUNT];
}

int32_t PixelsOf(const Surface* surface, int32_t units) { return surface ? SURF_ToPixels(surface, units) : units; }

uint32_t TitleFont(const Surface* surface, const GfxRect* rect) {
  const int32_t units = rect ? rect->width : surface ? surface->width : GFX_ScreenWidth();
  // The limit is in pixels and grows with the display scale: at twice GFX_DENSITY_STANDARD it is
  // twice REPORT_CHART_WIDE_TITLE_UNITS. A width equal to the limit still takes the narrow title.
  const int32_t wide = REPORT_CHART_WIDE_TITLE_UNITS * CHART_DisplayScale(surface) / GFX_DENSITY_STANDARD;
  return PixelsOf(surface, units) > wide ? REPORT_CHART_TITLE_WIDE : REPORT_CHART_TITLE_NARROW;
}

// Series 0 divided by a hundredth of its total, into a block of the call.
// A zero total leaves the values as they are, and so does a total whose
// power of ten cannot be lowered (a damaged rate).
ErrCode MakeShares(const ReportChartData& chart, DecimalNumber** shares) {
  // shares stays null here, as it does for a zero total, and the lists then use the collected
  // values.
  if (chart.seriesCount == 0 || chart.itemCounts[0] == 0) return ERR_NONE;
  const int16_t count = chart.itemCounts[0];
  DecimalNumber total = kZero;
  for (int16_t item = 0; item < count; ++item) NUM_Op(&total, NUM_ADD, &chart.values[0][item]);
  if (REPORT_IsZero(total) || total.exponent < INT16_MIN + 2) return ERR_NONE;
  // Two powers of ten less make it a hundredth: items of 30 and 10 have a total of 40, which
  // becomes 0.4, and the divisions give 75 and 25.
  total.exponent = int16_t(total.exponent - 2);
  if (MEM_Alloc(shares, int32_t(sizeof(DecimalNumber)) * count, 0, 0, 0, MEM_HERE) != ERR_NONE) {
    return ERR_MEM_NO_MEMORY;
  }
  for (int16_t item = 0; item < count; ++item) {
    (*shares)[item] = chart.values[0][item];
    NUM_Op(&(*shares)[item], NUM_DIVIDE, &total);
  }
  return ERR_NONE;
}

// The series grows to count items, the following days at 0, or stays as
// it is. A series without items has no day to follow.
void PadSeries(ReportChartData* chart, int16_t series, int16_t count) {
  const int16_t have = chart->itemCounts[series];
  if (have == 0 || have >= count) return;
  // If the second resize fails, values merely has spare room: the count is raised at the end, so
  // the series stays at its old length.
  if (MEM_Resize(&chart->values[series], int32_t(sizeof(DecimalNumber)) * count, 0, 0, 0, MEM_HERE) != ERR_NONE ||
      MEM_Resize(&chart->itemKeys[series], int32_t(sizeof(int32_t)) * count, 0, 0, 0, MEM_HERE) != ERR_NONE) {
    return;
  }
  int32_t* keys = chart->itemKeys[series];
  for (int16_t item = have; item < count; ++item) {
    chart->values[series][item] = kZero;
    // Each new day follows from the key before it: 3 items up to the 5th, padded to 5 items,
    // continue with the 6th and 7th.
    keys[item] = int32_t(TimeSecs(keys[item - 1]) + TIME_SECONDS_PER_DAY);
  }
  chart->itemCounts[series] = count;
}

// The daily series start on the same day, so filling them to the longest makes equal positions
// stand for equal days. This changes the report's own dataset; once the lengths are equal, a
// further run adds nothing.
void PadDailySeries(ReportChartData* chart) {
  const int16_t* counts = chart->itemCounts;
  const int16_t longest = chart->seriesCount > 0 ? *std::max_element(counts, counts + chart->seriesCount) : 0;
  for (int16_t series = 0; series < chart->seriesCount; ++series) PadSeries(chart, series, longest);
}

void MakeSubtitle(const ReportContext& report, char* out) {
  char date[16];
  REPORT_ShortDate(date, report.from);
  STR_CopyN(out, date, REPORT_CHART_SUBTITLE_SIZE);
  STR_CatN(out, " - ", REPORT_CHART_SUBTITLE_SIZE);
  REPORT_ShortDate(date, report.to);
  STR_CatN(out, date, REPORT_CHART_SUBTITLE_SIZE);
}

// The preferences' symbol, which a loaded record may leave unterminated.
void MakePrefix(ChartLabel label, char* out) {
  const char* symbol = APP_Prefs().currencySymbol;
  // sizeof needs the array itself; on symbol it would give the size of a pointer. For the other
  // labels the length is 0 and the prefix is empty.
  const size_t length = label == ChartLabel::kMoney ? strnlen(symbol, sizeof APP_Prefs().currencySymbol) : 0;
  const size_t kept = std::min(length, size_t(REPORT_CHART_PREFIX_SIZE - 1));
  std::memcpy(out, symbol, kept);
  out[kept] = '\0';
}

// Appends to call->args and counts in argCount, starting over at 0. The array must have room for
// the longest list, that of ListSeries: 6 entries per series and 9 more, so 15 for one series.
class ArgList {
 public:
  explicit ArgList(ReportChartCall* call) : call_(call) { call_->argCount = 0; }
  // Takes mixed types and makes each a ChartArg. The comma fold runs from left to right, so the
  // arguments land in the order written.
  template <typename... Values>
  void Add(Values... values) {
    (Put(ChartArg(values)), ...);
  }

 private:
  void Put(ChartArg arg) { call_->args[call_->argCount++] = arg; }
  ReportChartCall* call_;
};

// BARR: one series of values, the subtitle of the range.
void ListBars(const ReportContext& report, ReportChartCall* call, FourCharCode title, uint32_t titleFont,
              const char* suffix) {
  const ReportChartData& chart = report.chart;
  MakeSubtitle(report, call->subtitle);
  ArgList list(call);
  list.Add(CHART_TITLE_STRING, title, CHART_SUBTITLE_TEXT, call->subtitle, CHART_TITLE_FONT, titleFont);
  list.Add(CHART_Y_PREFIX, call->prefix, CHART_Y_SUFFIX, suffix);
  if (chart.seriesCount > 0) {
    list.Add(CHART_Y_DECIMAL, chart.itemCounts[0], call->shares ? call->shares : chart.values[0]);
  }
  list.Add(0);
}

// STBR, SCAT, PIEE: every series as its days and its values.
void ListSeries(const ReportContext& report, ReportChartCall* call, FourCharCode title, uint32_t titleFont,
                const char* suffix) {
  const ReportChartData& chart = report.chart;
  ArgList list(call);
  list.Add(CHART_TITLE_STRING, title, CHART_TITLE_FONT, titleFont);
  for (int16_t series = 0; series < chart.seriesCount; ++series) {
    // The shares cover series 0 alone, which is the one series of the share kinds.
    const DecimalNumber* values = series == 0 && call->shares ? call->shares : chart.values[series];
    // The keys are days in the daily charts; in a pie they are account IDs or categories.
    list.Add(CHART_X_DATE, chart.itemCounts[series], chart.itemKeys[series]);
    list.Add(CHART_Y_DECIMAL, chart.itemCounts[series], values);
  }
  list.Add(CHART_Y_PREFIX, call->prefix, CHART_Y_SUFFIX, suffix);
  list.Add(0);
}

}  // namespace

// The report is not const because padding may grow its series. The call is emptied before the kind
// is looked up, so that REPORT_ChartCallFree finds no block after an unknown kind.
ErrCode REPORT_ChartCallMake(ReportContext* report, const Surface* surface, const GfxRect* rect,
                             ReportChartCall* call) {
  if (!call) return ERR_FAILED;
  *call = ReportChartCall{};
  const ChartLook* look = report ? LookOf(report->kind) : nullptr;
  if (!look) return ERR_FAILED;
  call->style = look->style;
  call->options = look->options;
  if (look->label == ChartLabel::kShare) {
    if (const ErrCode status = MakeShares(report->chart, &call->shares); status != ERR_NONE) return status;
  }
  // Has to come before the lists are written: resizing can move the arrays, and the arguments hold
  // their addresses and counts.
  if (look->style == CHART_STACKED_BARS) PadDailySeries(&report->chart);
  MakePrefix(look->label, call->prefix);
  const FourCharCode title = APP_Prefs().metricUnits == 1 ? look->metricTitle : look->title;
  const char* suffix = look->label == ChartLabel::kShare ? "%" : "";
  if (look->style == CHART_BARS) {
    ListBars(*report, call, title, TitleFont(surface, rect), suffix);
  } else {
    ListSeries(*report, call, title, TitleFont(surface, rect), suffix);
  }
  return ERR_NONE;
}

void REPORT_ChartCallFree(ReportChartCall* call) {
  // shares is the one block the call owns; the other arrays belong to the report.
  if (call && call->shares) MEM_Free(&call->shares, 0, MEM_HERE);
}

ErrCode REPORT_ChartDraw(ReportContext* report, Surface* surface, const GfxRect* rect) {
  ReportChartCall call;
  const ErrCode made = REPORT_ChartCallMake(report, surface, rect, &call);
  if (made != ERR_NONE) return made;
  const ErrCode drawn = CHART_DrawArgs(surface, rect, call.style, call.options, call.args.data(), call.argCount);
  REPORT_ChartCallFree(&call);
  return drawn;
}

uint16_t REPORT_ChartLegendText(const ReportContext* report, int16_t entry, char* out, uint16_t size) {
  if (!out || size == 0) return 0;
  out[0] = '\0';
  if (!report || entry < 0 || entry >= report->chart.columnCount) return 0;
  const int32_t key = report->chart.columnKeys[entry];
  // Filled with zeros and one longer than the longest name, so that a category name that fills its
  // whole field is still terminated after the memcpy.
  char name[std::max<size_t>(ACCT_NAME_SIZE, APP_CATEGORY_NAME_SIZE) + 1] = "";
  if (REPORT_ChartByCategory(report->kind)) {
    if (key >= 0 && key < APP_CATEGORY_COUNT) {
      const char* category = APP_Prefs().categoryNames[key];
      std::memcpy(name, category, strnlen(category, APP_CATEGORY_NAME_SIZE));
    }
  } else if (const int32_t index = ACCT_IndexOfId(uint32_t(key)); index >= 0) {
    ACCT_Read(index, nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  // Entry 0 is A and entry 2 is C. A key with no category or account behind it leaves name empty,
  // so the text is then just the letter, the dot and the space.
  const char letter[] = {char('A' + entry), '.', ' ', '\0'};
  STR_CopyN(out, letter, size);
  return STR_CatN(out, name, size);
}
