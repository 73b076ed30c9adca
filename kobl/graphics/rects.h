// Filled rectangles: solid, erased and patterned.
#pragma once

#include <cstdint>

#include "graphics/drawcontext.h"
#include "graphics/surface.h"

// Fill options.
enum : uint32_t {
  GFX_FILL_DEVICE_PIXELS = 0x2,  // the rectangle is in device pixels, not units
};

ErrCode GFX_FillRect(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width, int16_t height,
                     uint32_t color, uint32_t options);
// The same in the context's background colour (white without a context)
// unless a colour is given.
ErrCode GFX_EraseRect(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width, int16_t height,
                      uint32_t color, uint32_t options);
// An 8 x 8 one-bit pattern (8 bytes, one per row, the most significant bit
// leftmost): set bits in the foreground, clear bits in the background,
// aligned to the surface's origin in device pixels.
ErrCode GFX_FillPattern(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width,
                        int16_t height, uint32_t foreground, uint32_t background, const uint8_t* pattern,
                        uint32_t options);
