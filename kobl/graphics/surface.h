// Surfaces: rectangular pixel buffers of 1, 2, 4, 8 or 16 bits per pixel,
// one of which stands for the screen. Every surface sits in the graphics
// state's list and holds its pixels in a tracked block (the screen's belong
// to the graphics state).
//
// Pixel rows run top row first. Below 8 bits the leftmost pixel of a byte
// is in its most significant bits; 16-bit pixels are RGB 5-5-5, stored high
// byte first unless SURF_FLAG_NATIVE_ORDER says the machine's order.
#pragma once

#include <cstdint>

#include "graphics/graphics.h"
#include "machine/types.h"

// Coordinates and sizes are in the surface's units, which its density turns
// into device pixels (256: one pixel per unit).
struct GfxRect {
  int16_t x, y, width, height;
};

struct GfxPoint {
  int16_t x, y;
};

enum : uint32_t {
  SURF_FLAG_SCREEN = 0x1000,
  SURF_FLAG_NATIVE_ORDER = 0x2000,  // 16-bit pixels in the machine's byte order
  SURF_FLAG_INVERTED = 0x4000,      // lines and fills write the inverse of their pixel value
  SURF_FLAG_RGB565 = 0x10000,       // 16-bit pixels are 5-6-5 (only bitmap entries read in place)
};

struct Surface {
  Surface* next;  // the graphics state's list
  GfxState* graphics;
  uint8_t* pixels;      // the top row
  uint32_t* palette;    // its own 2^depth colours, or none (8 bits: the installed palette)
  uint8_t* pixelBlock;  // the tracked block holding the pixels; none for the screen
  uint32_t flags;
  GfxRect clip;  // drawing stays inside it
  int16_t width, height;
  int16_t depth;
  uint16_t rowBytes;
  int16_t density;  // 16-bit fixed point, 256 = one device pixel per unit
  uint16_t lockCount;
  bool isScreen;
  bool widePixels;  // more than 7 bits per pixel
};

// A surface of width x height units: density 0 or -1 means 256; the pixel
// buffer holds width x density / 256 by height x density / 256 pixels, zero
// filled, each row (depth x pixel width + 7) / 8 bytes rounded up to an
// even number. ownPalette gives a surface of up to 8 bits a palette of its
// own, starting as the depth's standard colours (8 bits: the installed
// palette). flags may add SURF_FLAG_NATIVE_ORDER and SURF_FLAG_INVERTED.
// ERR_GFX_BAD_ARGUMENT for a depth, size or density no surface can have,
// ERR_GFX_NO_SURFACE when the pixels do not fit a block.
ErrCode SURF_New(Surface** out, int16_t width, int16_t height, int16_t depth, int16_t density, bool ownPalette,
                 uint32_t flags);
// Releases the pixels (not the screen's) and the surface and clears *var.
// A surface whose pixels are locked stays: ERR_GFX_LOCKED.
ErrCode SURF_Free(Surface** var);

// The address of the pixels (none without a surface), counting one lock.
uint8_t* SURF_LockBits(Surface* surface);
// Undoes one lock; when the last lock of the screen goes, the screen is
// shown again, since its pixels may have changed.
void SURF_UnlockBits(Surface* surface);

void SURF_GetClip(const Surface* surface, GfxRect* out);
// Cuts the rectangle to the surface; none means the whole surface.
void SURF_SetClip(Surface* surface, const GfxRect* rect);

// Each output may be none. The palette output, 2^depth entries, is written
// only when the surface has a palette of its own. A surface of none is the
// screen.
ErrCode SURF_GetInfo(const Surface* surface, int16_t* width, int16_t* height, int16_t* depth, int16_t* density,
                     uint32_t* palette, uint32_t* flags, uint16_t* rowBytes);
