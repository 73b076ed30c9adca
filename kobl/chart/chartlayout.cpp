// The layout: the plot inside the chart, the two backgrounds, the title
// and subtitle, and the computed ranges and plot handed back to the caller.
#include <algorithm>

#include "chart/chart_internal.h"
#include "file/resource.h"
#include "graphics/text.h"

namespace {

constexpr int32_t kLabelGap = 4;        // between the widest Y label and the plot
constexpr int32_t kRightGap = 2;        // between the plot and the chart's right edge
constexpr int32_t kTickLabelGap = 2;    // from the last X tick to its label's end
constexpr int32_t kBottomGap = 3;       // below the X labels
constexpr int32_t kTopGap = 2;          // above the plot
constexpr int32_t kTitleTop = 1;
constexpr int32_t kNarrowestHalfBar = 2;
constexpr int32_t kSingleBarParts = 3;  // one bar with nothing to compare takes a third of the plot

int32_t OneAndAHalf(int32_t pixels) { return pixels + pixels / 2; }

void PlaceBesideYLabels(ChartWork& work) {
  const ChartAxis& y = work.y;
  const int16_t widest = std::max(ChartLabelWidth(y, y.min, work.yFont, work.yPrefix, work.ySuffix),
                                  ChartLabelWidth(y, y.max, work.yFont, work.yPrefix, work.ySuffix));
  work.plot.left = work.chart.left + widest + kLabelGap;
  work.plot.right = work.chart.right - kRightGap;
}

// The X labels are centred on their ticks, so the first and the last may
// reach out of the plot by half a label; the series tags need room on the
// right.
void MakeRoomForXLabels(ChartWork& work) {
  const ChartAxis& x = work.x;
  const int32_t half = ChartLabelWidth(x, x.max, work.xFont, work.xPrefix, work.xSuffix) / 2;
  const int32_t leftmost = work.chart.left + half + kLabelGap;
  if (work.plot.left < leftmost) {
    const int32_t width = work.plot.Width();
    work.plot.left = leftmost;
    work.plot.right = leftmost + width;
  }
  if (!ChartIsZero(x.step)) {
    const int32_t lastTick = ChartXPixel(work, ChartFloor(x.max, x.step));
    const int32_t excess = lastTick + kTickLabelGap + half - work.plot.right;
    if (excess > 0) work.plot.right -= excess;
  }
  work.plot.right = std::min(work.plot.right, work.chart.right - OneAndAHalf(work.lineLetter));
}

void FillBackgrounds(ChartWork& work) {
  if (ChartHooked(work, CHART_STEP_BACKGROUND, -1, work.chart)) return;
  const ChartEdges& chart = work.chart;
  const ChartEdges& plot = work.plot;
  ChartFill(work, ChartEdges{chart.left, chart.top, plot.left, chart.bottom}, work.backColor);
  ChartFill(work, ChartEdges{plot.left, plot.bottom, chart.right, chart.bottom}, work.backColor);
  ChartFill(work, ChartEdges{plot.left, chart.top, chart.right, plot.bottom}, work.plotColor);
}

// The text of a title given by text or by string resource name; none when
// it is missing or empty.
const char* TitleText(const ChartText& title, char* buffer) {
  if (title.byName) return RES_GetString(buffer, kChartTitleSize, title.name) > 0 ? buffer : nullptr;
  return title.text && *title.text ? title.text : nullptr;
}

// Draws one title line block at *top and moves the plot's top below it.
void DrawTitle(ChartWork& work, const ChartText& title, uint16_t step, int32_t font, uint32_t color, int32_t* top) {
  char buffer[kChartTitleSize];
  const char* text = TitleText(title, buffer);
  if (!text) return;
  const int32_t wrap = std::max(work.plot.Width(), int32_t(0));
  const int32_t height =
      wrap > 0 ? TXT_TextHeight(nullptr, text, 0, DC_TAG_FONT, font, DC_TAG_WRAP_WIDTH, wrap)
               : TXT_TextHeight(nullptr, text, 0, DC_TAG_FONT, font);
  const ChartEdges box{work.plot.left, *top, work.chart.right, *top + height};
  if (!ChartHooked(work, step, -1, box)) {
    const ChartTextStyle style{font, color, work.plotColor, TXT_FLAG_CENTER, wrap};
    ChartDrawText(work, text, (work.plot.left + work.chart.right) / 2, *top, style);
  }
  *top += height;
  work.plot.top = std::max(work.plot.top, *top);
}

void DrawTitles(ChartWork& work) {
  int32_t top = work.chart.top + kTitleTop;
  DrawTitle(work, work.title, CHART_STEP_TITLE, work.titleFont, work.titleColor, &top);
  DrawTitle(work, work.subtitle, CHART_STEP_SUBTITLE, work.subtitleFont, work.subtitleColor, &top);
}

void SetHalfBarWidth(ChartWork& work) {
  if (!work.hasXStep) {
    work.halfWidth = work.plot.Width() / kSingleBarParts;
    return;
  }
  const DecimalNumber span = ChartPlus(work.x.range, work.smallestXStep);
  const int32_t bar = ChartMap(work.smallestXStep, NUM_FromWhole(0), span, work.plot.Width() - 1);
  work.halfWidth = std::max(bar / 2, kNarrowestHalfBar);
}

void StoreResults(const ChartWork& work) {
  if (work.outMinX) *work.outMinX = work.x.min;
  if (work.outMinY) *work.outMinY = work.y.min;
  if (work.outRangeX) *work.outRangeX = work.x.range;
  if (work.outRangeY) *work.outRangeY = work.y.range;
  if (work.outPlot) {
    const ChartEdges& plot = work.plot;
    *work.outPlot = GfxRect{ChartCoordinate(plot.left), ChartCoordinate(plot.top), ChartCoordinate(plot.Width()),
                            ChartCoordinate(plot.Height())};
  }
}

}  // namespace

void ChartLayOut(ChartWork& work) {
  work.lineX = TXT_LineHeight(uint32_t(work.xFont));
  work.lineY = TXT_LineHeight(uint32_t(work.yFont));
  work.lineLetter = TXT_LineHeight(uint32_t(work.letterFont));
  work.plot = work.chart;
  if (work.style != CHART_PIE) {
    PlaceBesideYLabels(work);
    if (ChartHasXSeries(work)) MakeRoomForXLabels(work);
    work.plot.bottom -= work.lineY / 2 + work.lineX + kBottomGap;
    work.plot.top += kTopGap;
  }
  FillBackgrounds(work);
  DrawTitles(work);
  if (work.style == CHART_STACKED_BARS) SetHalfBarWidth(work);
  StoreResults(work);
}
