// Graphics and the application window: the graphics state, its palette and
// the screen's pixels.
#pragma once

#include "machine/types.h"

constexpr uint16_t GFX_STATE_KEY = 0xF700;

// ERR_GFX_FAILED (0xF700, machine/types.h): the module is not started or a
// surface has no pixels.
enum : ErrCode {
  ERR_GFX_DENSITY = 0xF701,       // a copy between surfaces of different density
  ERR_GFX_BAD_ARGUMENT = 0xF702,  // a missing output, a depth or size no surface can have
  ERR_GFX_NOT_STARTED = 0xF703,   // BMP_Draw without the module
  ERR_GFX_NO_SURFACE = 0xF704,    // no memory for the pixels
  ERR_GFX_LOCKED = 0xF705,        // a surface freed while its pixels are locked
};

constexpr uint16_t GFX_PALETTE_SIZE = 256;
constexpr int16_t GFX_SCREEN_DEPTH = 16;  // the display's bits per pixel
constexpr int16_t GFX_DENSITY_STANDARD = 256;

struct Surface;

// The module's globals, in its state block.
struct GfxState {
  bool windowOpen;
  Surface* surfaces;      // every surface, newest first
  uint8_t* screenPixels;  // the screen's 5-5-5 pixels, machine byte order (C library)
  int16_t screenWidth, screenHeight;
  uint32_t palette[GFX_PALETTE_SIZE];     // the installed 8-bit palette
  uint16_t palette555[GFX_PALETTE_SIZE];  // the same as 5-5-5 pixels, for 8-to-16-bit copies
};

// Null when the module is not started.
GfxState* GFX_State();

// Creates the graphics state with the system palette, the screen's pixels
// (white) and the program's window. Fails with ERR_FAILED when another copy
// of the program runs (that copy is brought to the front instead) and with
// ERR_GFX_FAILED when the window cannot be made.
ErrCode GFX_Init();
// Frees every surface still made, the screen's pixels, the window and the
// state.
void GFX_Shutdown();

// Installs 256 entries of 0x00RRGGBB as the 8-bit palette, or the system
// palette with none. Every 8-bit surface without a palette of its own shows
// its pixels in the installed colours.
void GFX_SetPalette(const uint32_t* entries);

// The screen's size in pixels; the window need not be open.
int16_t GFX_ScreenWidth();
int16_t GFX_ScreenHeight();
// The system density: 256 on a 240-pixel-wide screen, growing with the
// screen (the system's scale metric), for bitmaps drawn at its scale.
int16_t GFX_SystemDensity();
