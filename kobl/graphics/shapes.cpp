/*
 * Rasterises ovals and rounded rectangles row by row with whole-number arithmetic. The public
 * functions settle the radius and the kind of paint, and DrawShape opens the target, converts the
 * rectangle to pixels and limits the radius. Filling and outlining then ask RowOf for the span of
 * each visible row, and RowOf gets curved edges from OvalInset. Spans are relative to the shape
 * and include both ends until they are handed to the target.
 */
#include "graphics/shapes.h"

#include <algorithm>

#include "graphics/target.h"

namespace {

using Wide = unsigned __int128;

// Finds the root rounded down, one binary digit at a time, from the highest power of 4 not above
// n. For 10 it tries 4 and leaves 6 with root 4, then tries 5 and leaves 1 with root 3. For 0 the
// first loop runs bit down to 0 and the root is 0.
uint64_t SquareRoot(uint64_t n) {
  uint64_t root = 0;
  uint64_t bit = uint64_t(1) << 62;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

// The first pixel of row j (0 to height - 1) whose centre lies inside the
// ellipse inscribed in width x height pixels, or -1 when none does. With
// X = 2x + 1 - width and Y = 2j + 1 - height a centre is inside when
// X^2 height^2 + Y^2 width^2 <= width^2 height^2.
int64_t OvalInset(int64_t width, int64_t height, int64_t j) {
  const int64_t rowY = 2 * j + 1 - height;
  // The product needs 128 bits: sides of 65536 pixels already bring it to 2^64. The difference
  // stays positive because |rowY| is at most height - 1.
  const Wide limit = Wide(uint64_t(width * width)) * Wide(uint64_t(height * height - rowY * rowY));
  // This is the largest whole X that meets the inequality, before parity is considered.
  uint64_t reach = SquareRoot(uint64_t(limit / Wide(uint64_t(height * height))));
  // X is odd for an even width and even for an odd one, so a reach of the wrong parity falls
  // between centres and steps inwards. For 4 x 4, row 0 gives reach 2, then 1, and the inset is (4
  // - 1 - 1) / 2 = 1.
  if (int64_t(reach % 2) != (width + 1) % 2) {
    // With an even width no centre has X = 0, so the row is empty, as is the top row of a 2 x 9
    // oval.
    if (reach == 0) return -1;
    --reach;
  }
  return (width - 1 - int64_t(reach)) / 2;
}

// A shape of width x height pixels: an oval, or a rectangle with corners
// of the radius (0: square corners).
struct Shape {
  int64_t width, height;
  int64_t radius;
  bool oval;
};

struct Span {
  int64_t left, right;  // both inside; left > right for none
};

// The values matter beyond left > right: in OutlineShape they force innerLeft to at least 1 and
// innerRight to at most 0, so a row beside an empty one is painted whole.
constexpr Span kNoSpan{1, 0};

Span RowOf(const Shape& shape, int64_t j) {
  // OutlineShape asks for the rows just above and below the shape, which count as empty.
  if (j < 0 || j >= shape.height) return kNoSpan;
  int64_t inset = 0;
  if (shape.oval) {
    inset = OvalInset(shape.width, shape.height, j);
  } else if (shape.radius > 0) {
    // The corners are the halves of one circle, 2 * radius across, pulled apart. With height 10
    // and radius 3, row 9 maps to row 9 - 4 = 5, the last of the 6-pixel circle. The radius must
    // not exceed half the height, or both tests could hold for one row.
    const int64_t corner = 2 * shape.radius;
    if (j < shape.radius) inset = OvalInset(corner, corner, j);
    if (j >= shape.height - shape.radius) inset = OvalInset(corner, corner, j - (shape.height - corner));
  }
  if (inset < 0) return kNoSpan;
  return {inset, shape.width - 1 - inset};
}

struct Placed {
  Shape shape;
  GfxBox box;
};

void FillShape(GfxTarget* target, const Placed& placed, uint32_t value) {
  const GfxBox rows = GFX_BoxIntersect(placed.box, target->clip);
  for (int32_t y = rows.top; y < rows.bottom; ++y) {
    // The row is counted from the whole box, not from the clipped one, so clipping doesn't change
    // the shape.
    const Span span = RowOf(placed.shape, y - placed.box.top);
    if (span.left > span.right) continue;
    GFX_TargetSpan(target, y, int32_t(placed.box.left + span.left), int32_t(placed.box.left + span.right + 1), value);
  }
}

void OutlineShape(GfxTarget* target, const Placed& placed, uint32_t value) {
  const GfxBox rows = GFX_BoxIntersect(placed.box, target->clip);
  for (int32_t y = rows.top; y < rows.bottom; ++y) {
    const int64_t j = y - placed.box.top;
    const Span row = RowOf(placed.shape, j);
    if (row.left > row.right) continue;
    // In a 4 x 4 oval, row 1 spans 0 to 3 and the row above spans 1 to 2. The inner part is then 1
    // to 2, and only pixels 0 and 3 are painted.
    const Span above = RowOf(placed.shape, j - 1), below = RowOf(placed.shape, j + 1);
    // Inner pixels have all four neighbours inside the shape.
    const int64_t innerLeft = std::max({row.left + 1, above.left, below.left});
    const int64_t innerRight = std::min({row.right - 1, above.right, below.right});
    const int64_t left = placed.box.left;
    // No inner pixel is left, so the whole row belongs to the outline; two separate spans would
    // overlap here.
    if (innerLeft > innerRight) {
      GFX_TargetSpan(target, y, int32_t(left + row.left), int32_t(left + row.right + 1), value);
      continue;
    }
    GFX_TargetSpan(target, y, int32_t(left + row.left), int32_t(left + innerLeft), value);
    GFX_TargetSpan(target, y, int32_t(left + innerRight + 1), int32_t(left + row.right + 1), value);
  }
}

enum class Paint { kOutline, kFill, kErase };

ErrCode DrawShape(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width, int16_t height,
                  int32_t radiusUnits, bool oval, uint32_t color, Paint paint) {
  GfxTarget target;
  if (const ErrCode status = GFX_TargetOpen(&target, surface, context)) return status;
  const GfxBox box = SURF_UnitBox(surface, x, y, width, height);
  if (!GFX_BoxEmpty(box)) {
    const int64_t pixelWidth = box.right - box.left, pixelHeight = box.bottom - box.top;
    // Half the shorter side, rounded down, keeps opposite corners from overlapping: a 16 x 10 box
    // allows 5, and a 16 x 5 box allows 2.
    const int64_t fullRadius = std::min(pixelWidth, pixelHeight) / 2;
    const int64_t radius =
        radiusUnits < 0 ? fullRadius : std::min<int64_t>(SURF_ToPixels(surface, radiusUnits), fullRadius);
    const Placed placed{{pixelWidth, pixelHeight, radius, oval}, box};
    const uint32_t value =
        paint == Paint::kErase ? GFX_TargetBackPixel(&target, color) : GFX_TargetPixel(&target, color);
    if (paint == Paint::kOutline) {
      OutlineShape(&target, placed, value);
    } else {
      FillShape(&target, placed, value);
    }
  }
  GFX_TargetClose(&target);
  return ERR_NONE;
}

// The corner radius to draw with: -1 asks for fully rounded short sides.
int32_t RadiusFor(int16_t radius, uint32_t options, bool mayRoundFully) {
  if (radius > 0) return radius;
  // -1 can't clash with a real radius, since positive ones have already returned.
  return mayRoundFully && (options & GFX_ROUND_FULL) ? -1 : 0;
}

}  // namespace

ErrCode GFX_FrameRound(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width,
                       int16_t height, int16_t radius, uint32_t color, uint32_t options) {
  // Passing false means GFX_ROUND_FULL has no effect on frames: a radius of 0 or less gives square
  // corners.
  return DrawShape(surface, context, x, y, width, height, RadiusFor(radius, options, false), false, color,
                   Paint::kOutline);
}

ErrCode GFX_FillRound(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width, int16_t height,
                      int16_t radius, uint32_t color, uint32_t options) {
  return DrawShape(surface, context, x, y, width, height, RadiusFor(radius, options, true), false, color, Paint::kFill);
}

ErrCode GFX_EraseRound(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width,
                       int16_t height, int16_t radius, uint32_t color, uint32_t options) {
  return DrawShape(surface, context, x, y, width, height, RadiusFor(radius, options, true), false, color,
                   Paint::kErase);
}

ErrCode GFX_FrameOval(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width, int16_t height,
                      uint32_t color, uint32_t) {
  // RowOf doesn't look at the radius of an oval, so 0 is only a filler here.
  return DrawShape(surface, context, x, y, width, height, 0, true, color, Paint::kOutline);
}

ErrCode GFX_FillOval(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width, int16_t height,
                     uint32_t color, uint32_t) {
  return DrawShape(surface, context, x, y, width, height, 0, true, color, Paint::kFill);
}
