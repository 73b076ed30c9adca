// Graphics and the application window.
#pragma once

#include "machine/types.h"

constexpr uint16_t GFX_STATE_KEY = 0xF700;

// Creates the graphics state and the program's window. Fails with
// ERR_FAILED when another copy of the program runs (that copy is brought to
// the front instead) and with ERR_GFX_FAILED when the window cannot be made.
ErrCode GFX_Init();
void GFX_Shutdown();

// The screen's size in pixels; the window need not be open.
int16_t GFX_ScreenWidth();
int16_t GFX_ScreenHeight();
