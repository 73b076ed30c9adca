/*
 * Carries one drawing call from opening to closing: GFX_TargetOpen fixes the surface, context and
 * clip, the span and point writers cut to that clip and gather the changed area, and
 * GFX_TargetClose shows that area if the surface is the screen. A target must be opened
 * successfully before the other functions use it.
 */
#include "graphics/target.h"

#include <algorithm>

#include "graphics/color.h"
#include "graphics/screen.h"

namespace {

uint32_t PixelOf(const GfxTarget* target, uint32_t color, bool background) {
  const int16_t depth = target->surface->depth;
  if (color != GFX_COLOR_CONTEXT) return GFX_ColorToPixel(color, depth);
  return DC_PixelAt(DC_DrawPixels(target->context, background), depth);
}

}  // namespace

ErrCode GFX_TargetOpen(GfxTarget* target, Surface* surface, const DrawContext* context) {
  GfxState* state = GFX_State();
  if (!state || !surface || !surface->pixels) return ERR_GFX_FAILED;
  if (surface->isScreen) GFX_ScreenSync(state);
  target->surface = surface;
  if (context) {
    target->context = *context;
  } else {
    DC_Reset(&target->context);
  }
  target->clip = SURF_ClipBox(surface);
  target->touched = GfxBox{};
  // All bits of a pixel value are set, so the XOR inverts within the depth: at 4 bits the mask is
  // 15 and value 3 is written as 12.
  target->invert = (surface->flags & SURF_FLAG_INVERTED) ? (1u << surface->depth) - 1 : 0;
  return ERR_NONE;
}

void GFX_TargetClose(GfxTarget* target) {
  if (target->surface->isScreen && !GFX_BoxEmpty(target->touched)) GFX_ScreenShow(target->touched);
}

uint32_t GFX_TargetPixel(const GfxTarget* target, uint32_t color) { return PixelOf(target, color, false); }

uint32_t GFX_TargetBackPixel(const GfxTarget* target, uint32_t color) { return PixelOf(target, color, true); }

// right is exclusive. A span that is empty after clipping leaves touched unchanged.
void GFX_TargetSpan(GfxTarget* target, int32_t y, int32_t left, int32_t right, uint32_t value) {
  const GfxBox& clip = target->clip;
  if (y < clip.top || y >= clip.bottom) return;
  left = std::max(left, clip.left);
  right = std::min(right, clip.right);
  if (left >= right) return;
  SURF_SpanFill(target->surface, y, left, right, value ^ target->invert);
  target->touched = GFX_BoxUnion(target->touched, {left, y, right, y + 1});
}

void GFX_TargetPoint(GfxTarget* target, int32_t x, int32_t y, uint32_t value) {
  GFX_TargetSpan(target, y, x, x + 1, value);
}
