// Polygons: closed outlines, and fills by the even-odd rule.
//
// A fill is scan-converted row by row over the polygon's bounding box: a
// pixel is inside when a ray from its centre crosses the edges an odd
// number of times, so a polygon over integer corners covers exactly the
// pixels a rectangle of the same corners would fill.
#pragma once

#include <cstdint>

#include "graphics/drawcontext.h"
#include "graphics/surface.h"

// Lines from each point (offset by dx, dy) to the next and from the last to
// the first; nothing for no points.
ErrCode GFX_FramePolygon(Surface* surface, const DrawContext* context, const GfxPoint* points, int16_t count,
                         int16_t dx, int16_t dy, uint32_t reserved, uint32_t color, uint32_t reserved2);
// Fewer than 3 points draw nothing. No outline.
ErrCode GFX_FillPolygon(Surface* surface, const DrawContext* context, const GfxPoint* points, int16_t count, int16_t dx,
                        int16_t dy, uint32_t reserved, uint32_t color);
