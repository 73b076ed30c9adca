// Coverage masks: 8-bit alpha (0 nothing, 255 all) laid over a surface in a
// colour, the way antialiased glyphs are drawn. The colour is mixed with
// each pixel's own colour in proportion to the coverage; at 1 bit a pixel
// takes the colour when at least half covered.
#pragma once

#include <cstdint>

#include "graphics/drawcontext.h"
#include "graphics/surface.h"
#include "graphics/target.h"

// The mask is width x height device pixels, rows stride bytes apart, its
// top left corner on the device pixel under (x, y) in units; clipped like
// every drawing. GFX_COLOR_CONTEXT is the context's drawing colour.
ErrCode GFX_DrawCoverage(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int32_t width,
                         int32_t height, const uint8_t* coverage, int32_t stride, uint32_t color);
// The same into a target already open, for a call that lays several masks
// and shows them once when it closes the target; the mask must be there
// unless it is empty.
void GFX_TargetCoverage(GfxTarget* target, int16_t x, int16_t y, int32_t width, int32_t height,
                        const uint8_t* coverage, int32_t stride, uint32_t color);
