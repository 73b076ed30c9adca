// Pixel access for the drawing modules: device-pixel boxes, single pixels
// and spans filled a byte or a 16-bit word at a time. Nothing here clips;
// callers cut their boxes to SURF_ClipBox first.
#pragma once

#include <cstdint>

#include "graphics/surface.h"

// Device pixels; right and bottom are not part of the box.
struct GfxBox {
  int32_t left, top, right, bottom;
};

bool GFX_BoxEmpty(const GfxBox& box);
GfxBox GFX_BoxIntersect(const GfxBox& a, const GfxBox& b);
GfxBox GFX_BoxUnion(const GfxBox& a, const GfxBox& b);  // an empty box adds nothing

// units x density / 256, rounded down.
int32_t SURF_ToPixels(const Surface* surface, int32_t units);
// The box of a rectangle in units.
GfxBox SURF_UnitBox(const Surface* surface, int32_t x, int32_t y, int32_t width, int32_t height);
int32_t SURF_PixelWidth(const Surface* surface);
int32_t SURF_PixelHeight(const Surface* surface);
GfxBox SURF_BoundsBox(const Surface* surface);
GfxBox SURF_ClipBox(const Surface* surface);

// The colours of the surface's 8-bit pixels (or its own palette at any depth).
const uint32_t* SURF_PaletteOf(const Surface* surface);

// A pixel's raw value; 16-bit pixels come in the machine's order whatever
// the storage.
uint32_t SURF_PixelGet(const Surface* surface, int32_t x, int32_t y);
void SURF_PixelSet(Surface* surface, int32_t x, int32_t y, uint32_t value);
// Pixels left to right - 1 of row y.
void SURF_SpanFill(Surface* surface, int32_t y, int32_t left, int32_t right, uint32_t value);
