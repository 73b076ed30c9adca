// The series tags at the chart's right edge: a flag with the series'
// letter at the height where the series ends, moved apart so that no two
// flags overlap.
#include <algorithm>
#include <array>
#include <numeric>

#include "chart/chart_internal.h"
#include "graphics/fillpoly.h"
#include "graphics/text.h"

namespace {

constexpr int32_t kRightGap = 2;
constexpr uint32_t kFrameColor = 0x000000;

struct TagOrder {
  std::array<int16_t, kChartSeriesMax> series;  // by place, lowest on the screen first
  int16_t count;
  int16_t tagged;
};

// Series without a tag come first, then the tags from the bottom up.
TagOrder OrderTags(const ChartWork& work) {
  TagOrder order{};
  order.count = work.yCount;
  std::iota(order.series.begin(), order.series.begin() + order.count, int16_t(0));
  std::stable_sort(order.series.begin(), order.series.begin() + order.count, [&](int16_t a, int16_t b) {
    const bool taggedA = work.hasTag[size_t(a)], taggedB = work.hasTag[size_t(b)];
    if (taggedA != taggedB) return !taggedA;
    return taggedA && work.tagY[size_t(a)] > work.tagY[size_t(b)];
  });
  for (int16_t s = 0; s < order.count; ++s) order.tagged += work.hasTag[size_t(s)] ? 1 : 0;
  return order;
}

// Too many tags to keep apart: they share the chart's height evenly.
void SpreadTags(ChartWork& work, const TagOrder& order) {
  const int32_t line = work.lineLetter, height = work.chart.Height();
  for (int16_t k = 0; k < order.count; ++k) {
    const int16_t s = order.series[size_t(k)];
    if (!work.hasTag[size_t(s)]) continue;
    work.tagY[size_t(s)] = work.chart.top + height - 1 - line / 2 - (height - line / 2) * k / order.count;
  }
}

// Each tag leaves room below for the tags under it and above for those
// over it, and stays clear of the one below.
void SeparateTags(ChartWork& work, const TagOrder& order) {
  const int32_t line = work.lineLetter, pitch = work.lineLetter + 1;
  const int32_t top = work.chart.top, height = work.chart.Height();
  for (int16_t k = 0; k < order.count; ++k) {
    const int16_t s = order.series[size_t(k)];
    if (!work.hasTag[size_t(s)]) continue;
    int32_t& y = work.tagY[size_t(s)];
    y = std::max(y, top + (order.count - k - 1) * pitch + pitch / 2);
    const int16_t below = k > 0 ? order.series[size_t(k - 1)] : int16_t(-1);
    const bool belowTagged = below >= 0 && work.hasTag[size_t(below)];
    y = std::min(y, belowTagged ? work.tagY[size_t(below)] - line - 1 : top + height - line);
  }
}

ChartEdges TagBox(const ChartWork& work, int32_t y) {
  const int32_t line = work.lineLetter;
  const int32_t right = work.chart.right - kRightGap;
  return ChartEdges{right - line - line / 2, y - line / 2, right, y + line - line / 2};
}

void DrawFlag(ChartWork& work, int16_t s, const ChartEdges& box, int32_t y) {
  const int32_t line = work.lineLetter;
  const int32_t r = box.right;
  if (work.style == CHART_STACKED_BARS && ChartUsesPatterns(work)) {
    ChartFillPattern(work, box, ChartPattern(s));
    ChartFrame(work, box, kFrameColor);
    return;
  }
  const GfxPoint corners[] = {
      {ChartCoordinate(r), ChartCoordinate(box.top)},
      {ChartCoordinate(r - line), ChartCoordinate(box.top)},
      {ChartCoordinate(box.left), ChartCoordinate(y)},
      {ChartCoordinate(r - line), ChartCoordinate(box.bottom)},
      {ChartCoordinate(r), ChartCoordinate(box.bottom)},
  };
  GFX_FillPolygon(work.surface, nullptr, corners, 5, 0, 0, 0, work.colors[size_t(s)]);
}

void DrawTag(ChartWork& work, int16_t s) {
  const int32_t y = work.tagY[size_t(s)];
  const ChartEdges box = TagBox(work, y);
  if (ChartHooked(work, CHART_STEP_SERIES_TAG, s, box)) return;
  DrawFlag(work, s, box, y);
  const char text[] = {' ', char('A' + s), ' ', '\0'};
  const ChartTextStyle style{work.letterFont, work.plotColor, work.colors[size_t(s)],
                             TXT_FLAG_RIGHT | TXT_FLAG_CENTER_Y, 0};
  ChartDrawText(work, text, box.right, y, style);
}

}  // namespace

void ChartDrawTags(ChartWork& work) {
  const TagOrder order = OrderTags(work);
  if (order.tagged == 0) return;
  if ((work.lineLetter + 1) * order.tagged > work.chart.Height()) {
    SpreadTags(work, order);
  } else {
    SeparateTags(work, order);
  }
  for (int16_t s = 0; s < work.yCount; ++s) {
    if (work.hasTag[size_t(s)]) DrawTag(work, s);
  }
}
