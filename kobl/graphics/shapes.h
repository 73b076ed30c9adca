// Rounded rectangles and ovals, outlined or filled.
//
// Shapes are rasterised by pixel centres: a pixel belongs to an oval when
// its centre lies inside the ellipse inscribed in the rectangle, and a
// rounded corner is a quarter of a circle of the radius. An outline is the
// pixels of the filled shape that touch a pixel outside it (above, below,
// left or right), one pixel wide and closed.
#pragma once

#include <cstdint>

#include "graphics/drawcontext.h"
#include "graphics/surface.h"

// Fill options of the rounded rectangles.
enum : uint32_t {
  GFX_ROUND_FULL = 0x4,  // a radius of 0 or less rounds the short sides fully
};

// A radius of 0 or less is a plain frame; radii beyond half the shorter
// side are cut to it.
ErrCode GFX_FrameRound(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width,
                       int16_t height, int16_t radius, uint32_t color, uint32_t options);
// A radius of 0 or less is a plain fill unless GFX_ROUND_FULL is given.
ErrCode GFX_FillRound(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width, int16_t height,
                      int16_t radius, uint32_t color, uint32_t options);
// GFX_FillRound in the background colour (white without a context) unless
// a colour is given.
ErrCode GFX_EraseRound(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width,
                       int16_t height, int16_t radius, uint32_t color, uint32_t options);

ErrCode GFX_FrameOval(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width, int16_t height,
                      uint32_t color, uint32_t reserved);
ErrCode GFX_FillOval(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width, int16_t height,
                     uint32_t color, uint32_t reserved);
