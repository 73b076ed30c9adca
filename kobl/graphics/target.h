// What one drawing call works on: the surface, its clip in device pixels,
// the draw context (a fresh DC_Reset one when the caller gives none) and
// the area the call changed, which the screen shows when the call ends.
#pragma once

#include <cstdint>

#include "graphics/drawcontext.h"
#include "graphics/pixels.h"

struct GfxTarget {
  Surface* surface;
  DrawContext context;
  GfxBox clip;
  GfxBox touched;
  uint32_t invert;  // XORed into every value written (SURF_FLAG_INVERTED)
};

// ERR_GFX_FAILED without the module, a surface or pixels.
ErrCode GFX_TargetOpen(GfxTarget* target, Surface* surface, const DrawContext* context);
// Shows what the call changed when the surface is the screen.
void GFX_TargetClose(GfxTarget* target);

// The pixel value of a colour at the surface's depth; GFX_COLOR_CONTEXT is
// the context's drawing colour (its foreground, or its background when
// DC_FLAG_SWAP_COLORS is set), or for the background variant the other one.
uint32_t GFX_TargetPixel(const GfxTarget* target, uint32_t color);
uint32_t GFX_TargetBackPixel(const GfxTarget* target, uint32_t color);

// Writes clipped to the target's clip.
void GFX_TargetSpan(GfxTarget* target, int32_t y, int32_t left, int32_t right, uint32_t value);
void GFX_TargetPoint(GfxTarget* target, int32_t x, int32_t y, uint32_t value);
