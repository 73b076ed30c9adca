#include "graphics/fillpoly.h"

#include <algorithm>
#include <array>

#include "graphics/pen.h"
#include "machine/memory.h"

namespace {

// Crossings of one row held on the stack; polygons with more edges borrow
// a tracked block.
constexpr int32_t kStackCrossings = 64;

struct PixelPoint {
  int64_t x, y;
};

PixelPoint PointAt(const Surface* surface, const GfxPoint* points, int32_t index, int32_t dx, int32_t dy) {
  return {SURF_ToPixels(surface, points[index].x + dx), SURF_ToPixels(surface, points[index].y + dy)};
}

int64_t CeilDiv(int64_t value, int64_t divisor) {
  const int64_t quotient = value / divisor;
  return quotient * divisor < value ? quotient + 1 : quotient;
}

// The first pixel whose centre lies on or right of where the edge a-b
// crosses the centre line of row y, or false when it does not cross it.
// The edge owns its upper end and not its lower one, so a vertex shared by
// two edges counts once. With the crossing at X = n / d, a pixel x is on or
// right of it when 2x + 1 >= 2X.
bool Crossing(const PixelPoint& a, const PixelPoint& b, int64_t y, int64_t* firstPixel) {
  const PixelPoint& top = a.y < b.y ? a : b;
  const PixelPoint& bottom = a.y < b.y ? b : a;
  if (a.y == b.y || 2 * y + 1 < 2 * top.y || 2 * y + 1 >= 2 * bottom.y) return false;
  const int64_t d = 2 * (bottom.y - top.y);
  const int64_t n = 2 * top.x * d + 2 * (bottom.x - top.x) * (2 * y + 1 - 2 * top.y);  // 2X = n / d
  *firstPixel = CeilDiv(n - d, 2 * d);
  return true;
}

struct Polygon {
  const Surface* surface;
  const GfxPoint* points;
  int32_t count;
  int32_t dx, dy;
};

GfxBox BoundsOf(const Polygon& polygon) {
  GfxBox box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t i = 0; i < polygon.count; ++i) {
    const PixelPoint p = PointAt(polygon.surface, polygon.points, i, polygon.dx, polygon.dy);
    box = {std::min<int32_t>(box.left, int32_t(p.x)), std::min<int32_t>(box.top, int32_t(p.y)),
           std::max<int32_t>(box.right, int32_t(p.x)), std::max<int32_t>(box.bottom, int32_t(p.y))};
  }
  return box;
}

void FillRows(GfxTarget* target, const Polygon& polygon, uint32_t value, int64_t* crossings) {
  const GfxBox rows = GFX_BoxIntersect(BoundsOf(polygon), target->clip);
  for (int32_t y = rows.top; y < rows.bottom; ++y) {
    int32_t found = 0;
    for (int32_t i = 0; i < polygon.count; ++i) {
      const PixelPoint a = PointAt(polygon.surface, polygon.points, i, polygon.dx, polygon.dy);
      const PixelPoint b = PointAt(polygon.surface, polygon.points, (i + 1) % polygon.count, polygon.dx, polygon.dy);
      if (Crossing(a, b, y, &crossings[found])) ++found;
    }
    std::sort(crossings, crossings + found);
    for (int32_t i = 0; i + 1 < found; i += 2) {
      const int64_t left = std::max<int64_t>(crossings[i], target->clip.left);
      const int64_t right = std::min<int64_t>(crossings[i + 1], target->clip.right);
      if (left < right) GFX_TargetSpan(target, y, int32_t(left), int32_t(right), value);
    }
  }
}

}  // namespace

ErrCode GFX_FramePolygon(Surface* surface, const DrawContext* context, const GfxPoint* points, int16_t count,
                         int16_t dx, int16_t dy, uint32_t, uint32_t color, uint32_t) {
  if (count > 0 && !points) return ERR_GFX_BAD_ARGUMENT;
  GfxTarget target;
  if (const ErrCode status = GFX_TargetOpen(&target, surface, context)) return status;
  const GfxPen pen = GFX_PenMake(&target, color, false);
  for (int32_t i = 0; i < count; ++i) {
    const PixelPoint a = PointAt(surface, points, i, dx, dy), b = PointAt(surface, points, (i + 1) % count, dx, dy);
    GFX_PenLine(pen, int32_t(a.x), int32_t(a.y), int32_t(b.x), int32_t(b.y));
  }
  GFX_TargetClose(&target);
  return ERR_NONE;
}

ErrCode GFX_FillPolygon(Surface* surface, const DrawContext* context, const GfxPoint* points, int16_t count, int16_t dx,
                        int16_t dy, uint32_t, uint32_t color) {
  if (count > 0 && !points) return ERR_GFX_BAD_ARGUMENT;
  GfxTarget target;
  if (const ErrCode status = GFX_TargetOpen(&target, surface, context)) return status;
  if (count >= 3) {
    std::array<int64_t, kStackCrossings> onStack;
    int64_t* crossings = onStack.data();
    if (count > kStackCrossings && MEM_Alloc(&crossings, int32_t(count * sizeof(int64_t)), 0, 0, 0, MEM_HERE)) {
      return ERR_GFX_NO_SURFACE;
    }
    FillRows(&target, Polygon{surface, points, count, dx, dy}, GFX_TargetPixel(&target, color), crossings);
    if (crossings != onStack.data()) MEM_Free(&crossings, 0, MEM_HERE);
  }
  GFX_TargetClose(&target);
  return ERR_NONE;
}
