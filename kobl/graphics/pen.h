// A pen for the outline drawing modules: solid, or dotted by position
// (lines.h tells the pattern), writing through a drawing target.
#pragma once

#include <cstdint>

#include "graphics/target.h"

struct GfxPen {
  GfxTarget* target;
  uint32_t value;  // the colour's pixel value
  uint32_t white;  // the other pixels of a dotted pen
  bool dotted;
};

GfxPen GFX_PenMake(GfxTarget* target, uint32_t color, bool dotted);
void GFX_PenPoint(const GfxPen& pen, int32_t x, int32_t y);
void GFX_PenSpan(const GfxPen& pen, int32_t y, int32_t left, int32_t right);
// Both end points included.
void GFX_PenLine(const GfxPen& pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
