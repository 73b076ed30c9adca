// Copies between surfaces, with conversion between depths.
//
// Pixels are converted through their colours: 1-, 2- and 4-bit greys are
// widened or narrowed as greys, 8-bit indexes become 16-bit pixels through
// the 5-5-5 copy of the palette, 16-bit pixels are byte-swapped when one
// side stores them high byte first, and any other pair goes from the
// source's colour to the destination's value by the colour rules. Pixels of
// the same depth (and, at 8 bits, the same palette) are copied as they are.
#pragma once

#include <cstdint>

#include "graphics/drawcontext.h"
#include "graphics/pixels.h"
#include "graphics/surface.h"

// Copy options.
enum : uint32_t {
  SURF_COPY_DEVICE_PIXELS = 0x1,  // coordinates and sizes are device pixels, densities may differ
};

// No source value is transparent.
constexpr int32_t SURF_OPAQUE = -1;

// Copies width x height from (sourceX, sourceY) of the source to (x, y) of
// the destination, cut to the destination's clip and to the source. In
// units, both surfaces must have the same density (ERR_GFX_DENSITY
// otherwise); with SURF_COPY_DEVICE_PIXELS any densities go. The source may
// be the destination. The draw context is accepted for the callers' sake;
// a copy takes nothing from it.
ErrCode SURF_Copy(Surface* destination, const DrawContext* context, int16_t x, int16_t y, int16_t sourceX,
                  int16_t sourceY, int16_t width, int16_t height, const Surface* source, uint32_t reserved,
                  uint32_t options);
// The same, stretching or shrinking sourceWidth x sourceHeight of the
// source to width x height of the destination (nearest pixel); each
// rectangle is in its own surface's units, or both in device pixels with
// SURF_COPY_DEVICE_PIXELS.
ErrCode SURF_CopyScaled(Surface* destination, const DrawContext* context, int16_t x, int16_t y, int16_t width,
                        int16_t height, const Surface* source, int16_t sourceX, int16_t sourceY, int16_t sourceWidth,
                        int16_t sourceHeight, uint32_t reserved, uint32_t options);

// The copy itself, between boxes of device pixels (of different sizes for
// a scaled copy). Source pixels of the transparent value (a raw value, or
// SURF_OPAQUE) leave the destination as it is. The screen shows what
// changed.
void SURF_CopyBox(Surface* destination, const GfxBox& to, const Surface* source, const GfxBox& from,
                  int32_t transparent);
