// The styles that pair X with Y values: stacked bars, stacked areas, lines
// and scatter plots, with their drop lines and markers.
#include <algorithm>
#include <cstdlib>

#include "chart/chart_internal.h"
#include "graphics/fillpoly.h"

namespace {

constexpr int32_t kNearZeroLine = 5;   // a point this close to the zero line gets no drop line
constexpr int32_t kDropFromPoint = 3;
constexpr int32_t kDropShortOfLine = 2;
constexpr int32_t kMarkerHalf = 2;     // a marker is 5 pixels square
constexpr int32_t kSegmentInset = 2;   // a stacked bar leaves a gap to its neighbours
constexpr uint32_t kFrameColor = 0x000000;

struct Point {
  int32_t x, top, base;  // base: the bottom of a stacked segment, else the zero line
};

bool HasMarkers(const ChartWork& work) {
  return work.style == CHART_SCATTER || (work.options & CHART_OPT_MARKERS);
}

int32_t ZeroRow(const ChartWork& work) {
  return std::clamp(ChartYPixel(work, NUM_FromWhole(0)), work.plot.top, work.plot.BottomRow());
}

// Rows between two heights, the base row left out.
ChartEdges RowsBetween(int32_t left, int32_t right, int32_t top, int32_t base) {
  if (top < base) return ChartEdges{left, top, right, base};
  return ChartEdges{left, base + 1, right, top + 1};
}

void DrawSegment(ChartWork& work, int16_t s, const Point& point) {
  const int32_t left = point.x - work.halfWidth + kSegmentInset;
  const ChartEdges box = RowsBetween(left, left + 2 * work.halfWidth - 3, point.top, point.base);
  if (ChartUsesPatterns(work)) {
    ChartFillPattern(work, box, ChartPattern(s));
    ChartFrame(work, box, kFrameColor);
  } else {
    ChartFill(work, box, work.colors[size_t(s)]);
  }
}

void DrawArea(ChartWork& work, int16_t s, const Point& previous, const Point& point) {
  const uint32_t color = work.colors[size_t(s)];
  if (previous.x == point.x || ChartUsesPatterns(work)) {
    ChartLine(work, previous.x, previous.top, point.x, point.top, color);
    return;
  }
  const GfxPoint corners[] = {
      {ChartCoordinate(previous.x), ChartCoordinate(previous.base)},
      {ChartCoordinate(previous.x), ChartCoordinate(previous.top)},
      {ChartCoordinate(point.x), ChartCoordinate(point.top)},
      {ChartCoordinate(point.x), ChartCoordinate(point.base)},
  };
  GFX_FillPolygon(work.surface, nullptr, corners, 4, 0, 0, 0, color);
}

void DrawDropLine(ChartWork& work, const Point& point, int32_t zero) {
  if (std::abs(point.top - zero) < kNearZeroLine) return;
  const int32_t toward = point.top < zero ? 1 : -1;
  ChartLine(work, point.x, point.top + toward * kDropFromPoint, point.x, zero - toward * kDropShortOfLine,
            work.markerColor);
}

void DrawMarker(ChartWork& work, int16_t s, const Point& point) {
  const ChartEdges square{point.x - kMarkerHalf, point.top - kMarkerHalf, point.x + kMarkerHalf + 1,
                          point.top + kMarkerHalf + 1};
  ChartFrame(work, square, work.colors[size_t(s)]);
  ChartFill(work, ChartEdges{point.x, point.top, point.x + 1, point.top + 1}, work.markerColor);
}

Point PointAt(const ChartWork& work, int16_t s, int32_t j, DecimalNumber* value) {
  const ChartSeries& xSeries = work.xSeries[size_t(ChartXSeriesOf(work, s))];
  *value = ChartItem(work.ySeries[size_t(s)], j);
  Point point{ChartXPixel(work, ChartItem(xSeries, j)), 0, 0};
  if (ChartIsStacked(work)) {
    const DecimalNumber base = s > 0 ? ChartStackedItem(work, int16_t(s - 1), j) : NUM_FromWhole(0);
    point.base = ChartYPixel(work, base);
    point.top = ChartYPixel(work, ChartPlus(base, *value));
  } else {
    point.base = ZeroRow(work);
    point.top = ChartYPixel(work, *value);
  }
  return point;
}

// What joins a point to the one drawn before it, in the style.
void DrawJoin(ChartWork& work, int16_t s, const Point* previous, const Point& point) {
  if (work.style == CHART_STACKED_BARS) {
    DrawSegment(work, s, point);
  } else if (previous && work.style == CHART_STACKED_AREA) {
    DrawArea(work, s, *previous, point);
  } else if (previous && work.style == CHART_LINE) {
    ChartLine(work, previous->x, previous->top, point.x, point.top, work.colors[size_t(s)]);
  }
}

// The series from its last item to its first. A point's marker waits
// until the join to the next point is drawn, so that no line or area
// covers it.
void DrawOneSeries(ChartWork& work, int16_t s, bool draw) {
  const bool markers = HasMarkers(work);
  const bool drops = (work.options & CHART_OPT_FROM_ZERO) != 0;
  const int32_t zero = ZeroRow(work);
  Point previous{};
  bool hasPrevious = false;
  for (int32_t j = ChartPointCount(work, s) - 1; j >= 0; --j) {
    DecimalNumber value{};
    const Point point = PointAt(work, s, j, &value);
    if (!work.hasTag[size_t(s)] && (!ChartIsStacked(work) || !ChartIsZero(value))) {
      work.tagY[size_t(s)] = point.top;
      work.hasTag[size_t(s)] = true;
    }
    if (!draw) continue;
    DrawJoin(work, s, hasPrevious ? &previous : nullptr, point);
    if (drops) DrawDropLine(work, point, zero);
    if (markers && hasPrevious) DrawMarker(work, s, previous);
    previous = point;
    hasPrevious = true;
  }
  if (markers && hasPrevious) DrawMarker(work, s, previous);
}

}  // namespace

void ChartDrawSeries(ChartWork& work) {
  for (int16_t s = 0; s < work.yCount; ++s) {
    DrawOneSeries(work, s, !ChartHooked(work, CHART_STEP_SERIES, s, work.plot));
  }
}
