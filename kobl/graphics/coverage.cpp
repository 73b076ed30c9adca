/*
 * Blends one colour into a surface through an 8-bit mask. GFX_DrawCoverage wraps
 * GFX_TargetCoverage in opening and closing a target; the inner call clips the mask's box once,
 * then mixes the colour with the pixel already there and writes the result back. Since old pixels
 * feed the result, the order in which overlapping masks are laid can matter.
 */
#include "graphics/coverage.h"

#include "graphics/color.h"

namespace {

constexpr uint32_t kFull = 255;
constexpr uint32_t kHalf = 128;

uint32_t MixByte(uint32_t over, uint32_t under, uint32_t coverage) {
  // Adding half the divisor rounds to nearest: 3 over 0 at coverage 128 gives (384 + 127) / 255 =
  // 2, where plain division gives 1.
  return (over * coverage + under * (kFull - coverage) + kFull / 2) / kFull;
}

uint32_t MixColor(uint32_t over, uint32_t under, uint32_t coverage) {
  uint32_t mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    mixed |= MixByte((over >> shift) & 0xFF, (under >> shift) & 0xFF, coverage) << shift;
  }
  return mixed;
}

uint32_t CoveredValue(const Surface* surface, int32_t x, int32_t y, uint32_t color, uint32_t value, uint32_t coverage) {
  // Full coverage takes the ready pixel value and never reads the surface.
  if (coverage >= kFull) return value;
  const int16_t depth = surface->depth;
  const uint32_t under = SURF_PixelGet(surface, x, y);
  switch (depth) {
    case 1:
      return coverage >= kHalf ? value : under;
    case 2:
    case 4:
      return MixByte(value, under, coverage);  // grey levels mix as darkness
    case 8:
      // Indexes cannot be averaged, so the colour behind the old index is mixed and the result is
      // turned back into an index.
      return GFX_ColorToPixel(MixColor(color, SURF_PaletteOf(surface)[under], coverage), 8);
    default:
      return GFX_ColorToPixel(MixColor(color, GFX_PixelToColor(under, 16, nullptr), coverage), 16);
  }
}

}  // namespace

void GFX_TargetCoverage(GfxTarget* target, int16_t x, int16_t y, int32_t width, int32_t height,
                        const uint8_t* coverage, int32_t stride, uint32_t color) {
  Surface* surface = target->surface;
  const uint32_t value = GFX_TargetPixel(target, color);
  // Mixing needs a real colour, so the context marker is replaced by the drawing colour, with
  // swapping taken into account.
  const uint32_t shownColor = color != GFX_COLOR_CONTEXT ? color & 0xFFFFFF : DC_DrawColor(target->context);
  const int32_t left = SURF_ToPixels(surface, x), top = SURF_ToPixels(surface, y);
  const GfxBox box = GFX_BoxIntersect({left, top, left + width, top + height}, target->clip);
  for (int32_t row = box.top; row < box.bottom; ++row) {
    // Rows and columns count from the unclipped corner, so a box cut at the top or left skips the
    // hidden part of the mask.
    const uint8_t* mask = coverage + int64_t(row - top) * stride;
    for (int32_t column = box.left; column < box.right; ++column) {
      const uint32_t covered = mask[column - left];
      if (covered == 0) continue;
      GFX_TargetPoint(target, column, row, CoveredValue(surface, column, row, shownColor, value, covered));
    }
  }
}

ErrCode GFX_DrawCoverage(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int32_t width,
                         int32_t height, const uint8_t* coverage, int32_t stride, uint32_t color) {
  if (!coverage && width > 0 && height > 0) return ERR_GFX_BAD_ARGUMENT;
  GfxTarget target;
  if (const ErrCode status = GFX_TargetOpen(&target, surface, context)) return status;
  GFX_TargetCoverage(&target, x, y, width, height, coverage, stride, color);
  GFX_TargetClose(&target);
  return ERR_NONE;
}
