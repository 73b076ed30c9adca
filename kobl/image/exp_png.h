// Surfaces written as PNG pictures: for charts made without a window and
// for pictures that people look at.
#pragma once

#include "graphics/surface.h"
#include "machine/types.h"

enum : ErrCode {
  ERR_IMG_NO_PICTURE = 0xFC90,  // no surface, no path, or a surface without pixels
  ERR_IMG_NO_MEMORY = 0xFC91,   // no room for the picture's colours
  ERR_IMG_WRITE = 0xFC92,       // the file cannot be written
};

// Writes every device pixel as the colour it stands for, an RGB PNG file
// at a native path. 16-bit pixels are widened as the screen shows them, so
// that white stays white; 8-bit pixels take the surface's palette.
ErrCode IMG_SurfaceWritePng(const Surface* surface, const char* path);
