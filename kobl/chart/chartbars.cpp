// Bar charts: one group of bars per item, one bar per series, with the
// series letters in the bars and the item letters or X values below them.
#include <algorithm>

#include "chart/chart_internal.h"
#include "graphics/text.h"

namespace {

constexpr int32_t kScaleUnit = 256;
constexpr int32_t kBarGap = 2;     // between the bars of a group, at scale 256
constexpr int32_t kGroupGap = 4;   // between groups
constexpr int32_t kEndGaps = 10;   // at both ends together
constexpr int16_t kKeepDecimals = 1000;

struct BarLayout {
  int64_t left;   // where the first group starts
  int64_t pitch;  // from one group to the next: its bars and the gap after them
  int64_t groupGap;
  int64_t width;  // of one bar
  int64_t gap;    // between the bars of a group
  int32_t base;   // the row the bars grow from
};

int32_t LargestCount(const ChartWork& work) {
  int32_t largest = 0;
  for (int16_t s = 0; s < work.yCount; ++s) largest = std::max(largest, work.ySeries[size_t(s)].count);
  return largest;
}

BarLayout LayOutBars(const ChartWork& work, int32_t groups) {
  const int64_t series = work.yCount;
  const int64_t gap = kBarGap * work.scale / kScaleUnit;
  const int64_t groupGap = kGroupGap * work.scale / kScaleUnit;
  const int64_t endGaps = kEndGaps * work.scale / kScaleUnit;
  const int64_t room = work.plot.Width() - endGaps - (groups - 1) * groupGap - (series - 1) * gap * groups;
  const int64_t across = groups * series;
  const int64_t fitted = room >= 0 ? room / across : (room - across + 1) / across;
  BarLayout bars{};
  bars.width = std::max(gap, fitted);
  bars.gap = gap;
  bars.groupGap = groupGap;
  bars.pitch = series * bars.width + (series - 1) * gap + groupGap;
  bars.left = work.plot.left + endGaps / 2;
  bars.base = ChartIsNegative(work.y.min) ? ChartYPixel(work, NUM_FromWhole(0)) : work.plot.BottomRow();
  return bars;
}

int64_t BarLeft(const BarLayout& bars, int16_t s, int32_t j) {
  return bars.left + j * bars.pitch + s * (bars.width + bars.gap);
}

// Rows from the value to the base, the base row itself left out; a value
// outside the plot reaches no further than its edge.
ChartEdges BarBox(const ChartWork& work, const BarLayout& bars, int64_t left, const DecimalNumber& value) {
  const int32_t at = std::clamp(ChartYPixel(work, value), work.plot.top, work.plot.BottomRow());
  const int32_t top = at < bars.base ? at : bars.base + 1;
  const int32_t bottom = at < bars.base ? bars.base : at + 1;
  return ChartEdges{ChartCoordinate(left), top, ChartCoordinate(left + bars.width), std::max(top, bottom)};
}

void DrawSeriesBars(ChartWork& work, const BarLayout& bars, int16_t s) {
  const ChartSeries& series = work.ySeries[size_t(s)];
  const bool single = work.yCount == 1;
  for (int32_t j = 0; j < series.count; ++j) {
    const ChartEdges box = BarBox(work, bars, BarLeft(bars, s, j), ChartItem(series, j));
    const uint32_t color = work.colors[size_t(single ? j % kChartSeriesMax : s)];
    ChartFill(work, box, color);
    if (single || box.Height() <= work.lineLetter) continue;
    const char letter[] = {char('a' + s), '\0'};
    const ChartTextStyle style{work.letterFont, work.plotColor, color, 0, 0};
    ChartDrawText(work, letter, box.left + 1, box.top, style);
  }
}

void DrawItemLetters(ChartWork& work, const BarLayout& bars, int32_t groups, int32_t top) {
  const ChartTextStyle style{work.letterFont, work.labelColor, work.backColor, TXT_FLAG_CENTER, 0};
  for (int32_t j = 0; j < groups; ++j) {
    const char letter[] = {char('A' + j), '\0'};
    ChartDrawText(work, letter, int32_t(BarLeft(bars, 0, j) + (bars.width + 1) / 2), top, style);
  }
}

void DrawGroupValues(ChartWork& work, const BarLayout& bars, int32_t groups, int32_t top) {
  const ChartSeries& xSeries = work.xSeries[0];
  const int64_t groupWidth = bars.pitch - bars.groupGap;
  const ChartTextStyle style{work.xFont, work.labelColor, work.backColor, TXT_FLAG_CENTER, 0};
  for (int32_t j = 0; j < std::min(groups, xSeries.count); ++j) {
    char label[kChartLabelSize];
    ChartLabel(ChartItem(xSeries, j), kKeepDecimals, xSeries.itemType, work.xFont, work.xPrefix, work.xSuffix,
               label, sizeof label, nullptr);
    ChartDrawText(work, label, int32_t(BarLeft(bars, 0, j) + groupWidth / 2), top, style);
  }
}

void DrawBelowBars(ChartWork& work, const BarLayout& bars, int32_t groups) {
  const bool letters = work.yCount == 1 && work.xCount == 0;
  if (!letters && work.xCount == 0) return;
  const ChartEdges band{work.plot.left, work.plot.bottom, work.chart.right, work.chart.bottom};
  if (ChartHooked(work, CHART_STEP_ITEM_LABELS, -1, band)) return;
  const int32_t top = work.plot.bottom + 1 + work.lineY / 2;
  if (letters) {
    DrawItemLetters(work, bars, groups, top);
  } else {
    DrawGroupValues(work, bars, groups, top);
  }
}

}  // namespace

void ChartDrawBars(ChartWork& work) {
  const int32_t groups = LargestCount(work);
  if (groups == 0) return;
  const BarLayout bars = LayOutBars(work, groups);
  for (int16_t s = 0; s < work.yCount; ++s) {
    if (!ChartHooked(work, CHART_STEP_SERIES, s, work.plot)) DrawSeriesBars(work, bars, s);
  }
  DrawBelowBars(work, bars, groups);
}
