/*
 * Turns points, spans and lines into writes on a target. Solid spans go over whole, while dotted
 * ones go pixel by pixel because the value depends on x + y. As the dots hang on position and not
 * on where a stroke began, strokes that meet agree on them.
 */
#include "graphics/pen.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/color.h"

namespace {

uint32_t DottedValue(const GfxPen& pen, int32_t x, int32_t y) {
  const int32_t sum = x + y;
  switch (pen.target->surface->depth) {
    case 1:
      return (sum & 2) == 0 ? pen.value : pen.white;
    case 2:
    case 4:
      // The half rounds up: 15 gives 8, and 1 stays 1 instead of vanishing.
      return (sum & 1) == 0 ? pen.value - pen.value / 2 : pen.white;
    default:
      return (sum & 1) == 0 ? pen.value : pen.white;
  }
}

}  // namespace

GfxPen GFX_PenMake(GfxTarget* target, uint32_t color, bool dotted) {
  return {target, GFX_TargetPixel(target, color), GFX_ColorToPixel(GFX_WHITE, target->surface->depth),
          dotted || target->context.pattern != 0};
}

void GFX_PenPoint(const GfxPen& pen, int32_t x, int32_t y) {
  GFX_TargetPoint(pen.target, x, y, pen.dotted ? DottedValue(pen, x, y) : pen.value);
}

void GFX_PenSpan(const GfxPen& pen, int32_t y, int32_t left, int32_t right) {
  if (!pen.dotted) {
    GFX_TargetSpan(pen.target, y, left, right, pen.value);
    return;
  }
  const GfxBox& clip = pen.target->clip;
  if (y < clip.top || y >= clip.bottom) return;
  // Cutting to the clip first spares the loop the pixels outside it.
  for (int32_t x = std::max(left, clip.left); x < std::min(right, clip.right); ++x) GFX_PenPoint(pen, x, y);
}

void GFX_PenLine(const GfxPen& pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (y1 == y2) {
    GFX_PenSpan(pen, y1, std::min(x1, x2), std::max(x1, x2) + 1);
    return;
  }
  const int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int32_t stepX = x1 < x2 ? 1 : -1, stepY = y1 < y2 ? 1 : -1;
  // dy is held negative, so one error term serves every slope. From (0, 0) to (3, 1) it starts at
  // 2, and the loop visits (0, 0), (1, 0), (2, 1) and (3, 1).
  int32_t error = dx + dy;
  for (int32_t x = x1, y = y1;;) {
    GFX_PenPoint(pen, x, y);
    if (x == x2 && y == y2) return;
    const int32_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y += stepY;
    }
  }
}
