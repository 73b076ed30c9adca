// The forms module: the display scale U, the screen area that forms are
// laid out in and the count of forms loaded, in the module's state block.
#pragma once

#include <cstdint>

#include "gui/form/form.h"
#include "machine/types.h"

constexpr uint16_t GUI_STATE_KEY = 0xF000;

enum : ErrCode {
  ERR_GUI_BAD_PARAMETERS = 0xF001,
  ERR_GUI_NOT_STARTED = 0xF003,
  ERR_GUI_CANNOT_BUILD = 0xF080,  // a form that cannot be read or laid out
};

// The display scale U: 384 on screens narrower than 480 pixels, else 512.
constexpr int32_t GUI_UNITS_SMALL = 384;
constexpr int32_t GUI_UNITS_LARGE = 512;
constexpr int32_t GUI_LARGE_SCREEN_WIDTH = 480;

// The library's start bit of the forms module (beside those of
// graphics/library.h) and the start of the library with it.
constexpr uint32_t KOBL_FORMS = 0x20;
constexpr uint32_t KOBL_INPUT = 0x40;  // the input queue and key mappings
ErrCode GUI_Start(uint32_t modules);

// Creates the state and takes the screen's size. Idempotent.
ErrCode GUI_Init();
void GUI_Shutdown();

// Takes the screen's size again (after it changed) and gives the text
// module the news; forms already loaded keep their layout until relaid.
void GUI_ScreenChanged();

// U, and the screen area (the screen less the window's frame and bars,
// none here) with its origin; the screen's values when the module has not
// started.
int32_t GUI_UnitScale();
FormRect GUI_ScreenArea();

// The sequence number of the next form loaded: 1 for the first.
int32_t GUI_FormSequenceNext();

// The device facts forms ask for by number: 1 the colour depth (24); 3 1
// when the screen is not square; 256 the screen's width, 257 its height;
// 258 256; 259 and 264 32768; 260 1; 262, 263 and 265 1; 267 U; 269 the
// screen's pixels per 25 mm; 0 for others.
int32_t GUI_SystemInfo(int32_t what);
