// Lines and frames, solid or dotted.
//
// Dotted drawing puts the colour on the pixels whose x + y is even and
// white on the others at 8 and 16 bits; at 1 bit the colour runs two pixels
// on, two off (white); at 2 and 4 bits the even pixels take the colour at
// half its darkness and the others white, a lighter dotted look.
#pragma once

#include <cstdint>

#include "graphics/drawcontext.h"
#include "graphics/surface.h"

// A straight line including both end points. A context whose pattern is
// not 0 draws it dotted.
ErrCode GFX_Line(Surface* surface, const DrawContext* context, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                 uint32_t color, uint32_t reserved);
ErrCode GFX_DottedLine(Surface* surface, const DrawContext* context, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                       uint32_t color, uint32_t reserved);
// The four sides from (x, y) to (x + width - 1, y + height - 1); nothing
// for a width or height of 0 or less.
ErrCode GFX_FrameRect(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width, int16_t height,
                      uint32_t color, uint32_t reserved);
ErrCode GFX_DottedFrameRect(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width,
                            int16_t height, uint32_t color, uint32_t reserved);
