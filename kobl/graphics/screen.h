// The screen: a 16-bit surface whose pixels the graphics state holds. Every
// change to them goes at once into the platform's screen pixels
// (0x00RRGGBB), each 5-bit field widened to 8 bits by repeating its top
// bits so that full scale is full brightness, and its area is marked for
// the window: the platform shows all the marked areas of a round of event
// dispatch in one update.
#pragma once

#include "graphics/pixels.h"
#include "graphics/surface.h"

// Gives the screen's pixels the window's size: called at the start, and
// again whenever the window may have changed size (the content stays where
// it fits, new parts are white).
bool GFX_ScreenAllocate(GfxState* state, int32_t width, int32_t height);
void GFX_ScreenRelease(GfxState* state);
void GFX_ScreenSync(GfxState* state);

// Fills a surface record that stands for the screen (not in the list).
bool GFX_ScreenDescribe(Surface* out);
// Copies the area (device pixels of the screen) to the platform's pixels
// and marks it for the window's next update.
void GFX_ScreenShow(const GfxBox& box);

// A surface standing for the window: its size, depth 16, density 256,
// flags SURF_FLAG_SCREEN and SURF_FLAG_NATIVE_ORDER, the screen's pixels.
ErrCode SURF_Screen(Surface** out);
// A new 16-bit surface with a copy of that area of the screen (none: the
// whole screen), to put back with SURF_Restore at (x, y), which frees it.
ErrCode SURF_Capture(Surface** out, const GfxRect* rect);
ErrCode SURF_Restore(Surface** var, int16_t x, int16_t y);
