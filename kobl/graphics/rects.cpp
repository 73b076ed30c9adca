/*
 * Fills rectangles with one colour or with a repeating pattern, as row spans on a drawing target.
 * The rectangle becomes a device-pixel box, is cut to the target's clip and is then painted from
 * top to bottom. Filling and erasing share one path and differ only in how the pixel value is
 * looked up. As elsewhere, a target that opened must be closed before returning.
 */
#include "graphics/rects.h"

#include <algorithm>

#include "graphics/target.h"

namespace {

constexpr int32_t kPatternSide = 8;

GfxBox FillBox(const Surface* surface, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t options) {
  // The callers pass 16-bit numbers, so these 32-bit sums can't overflow.
  if (options & GFX_FILL_DEVICE_PIXELS) return {x, y, x + width, y + height};
  return SURF_UnitBox(surface, x, y, width, height);
}

ErrCode Fill(Surface* surface, const DrawContext* context, int32_t x, int32_t y, int32_t width, int32_t height,
             uint32_t color, uint32_t options, bool erase) {
  GfxTarget target;
  if (const ErrCode status = GFX_TargetOpen(&target, surface, context)) return status;
  const uint32_t value = erase ? GFX_TargetBackPixel(&target, color) : GFX_TargetPixel(&target, color);
  // A box outside the clip vertically has top at or past bottom, so the loop doesn't run.
  const GfxBox box = GFX_BoxIntersect(FillBox(surface, x, y, width, height, options), target.clip);
  for (int32_t row = box.top; row < box.bottom; ++row) GFX_TargetSpan(&target, row, box.left, box.right, value);
  GFX_TargetClose(&target);
  return ERR_NONE;
}

}  // namespace

ErrCode GFX_FillRect(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width, int16_t height,
                     uint32_t color, uint32_t options) {
  return Fill(surface, context, x, y, width, height, color, options, false);
}

ErrCode GFX_EraseRect(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width, int16_t height,
                      uint32_t color, uint32_t options) {
  return Fill(surface, context, x, y, width, height, color, options, true);
}

ErrCode GFX_FillPattern(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width,
                        int16_t height, uint32_t foreground, uint32_t background, const uint8_t* pattern,
                        uint32_t options) {
  // This check comes before the target is opened, so there is nothing to close on the way out.
  if (!pattern) return ERR_GFX_BAD_ARGUMENT;
  GfxTarget target;
  if (const ErrCode status = GFX_TargetOpen(&target, surface, context)) return status;
  const uint32_t set = GFX_TargetPixel(&target, foreground), clear = GFX_TargetBackPixel(&target, background);
  const GfxBox box = GFX_BoxIntersect(FillBox(surface, x, y, width, height, options), target.clip);
  for (int32_t row = box.top; row < box.bottom; ++row) {
    // The index comes from the surface row, not from the rectangle's top, so neighbouring fills
    // continue one pattern. Row 10 uses byte 2.
    const uint8_t bits = pattern[row % kPatternSide];
    // With bits 0xF0 and columns 2 to 9, the spans are 2 to 3 set, 4 to 7 clear and 8 to 9 set.
    for (int32_t column = box.left; column < box.right;) {
      // Runs of equal bits go as one span.
      const bool on = (bits >> (7 - column % kPatternSide)) & 1;
      int32_t end = column + 1;
      while (end < box.right && ((bits >> (7 - end % kPatternSide)) & 1) == on) ++end;
      GFX_TargetSpan(&target, row, column, end, on ? set : clear);
      column = end;
    }
  }
  GFX_TargetClose(&target);
  return ERR_NONE;
}
