// Colours and pixel values: every operation takes colours as 0x00RRGGBB and
// turns them into the pixel value of the target's depth by fixed rules; an
// 8-bit pixel is an index into a fixed 256-entry palette, found by
// arithmetic, never by a search.
#pragma once

#include <cstdint>

// The colour argument that means "the draw context's colour".
constexpr uint32_t GFX_COLOR_CONTEXT = 0xFFFFFFFF;

constexpr uint32_t GFX_WHITE = 0xFFFFFF;
constexpr uint32_t GFX_BLACK = 0x000000;

// True for 1, 2, 4, 8 and 16 bits per pixel.
bool GFX_IsDepth(int32_t depth);

// The pixel value of a colour: 1, 2 and 4 bits are grey levels from the sum
// of the three bytes (0 white, the largest value black), 8 bits the system
// palette index, 16 bits RGB 5-5-5. 0 for a depth no surface has.
uint32_t GFX_ColorToPixel(uint32_t color, int16_t depth);
// The colour a pixel value stands for; an 8-bit value is looked up in the
// palette (256 entries) or, without one, is returned as it is.
uint32_t GFX_PixelToColor(uint32_t pixel, int16_t depth, const uint32_t* palette);

// The system palette index of a colour (GFX_ColorToPixel at 8 bits).
uint8_t GFX_PaletteIndex(uint32_t color);
// The system palette: the 6 x 6 x 6 colour cube in index order, greys, four
// dark colours and black.
const uint32_t* GFX_SystemPalette();

// A colour's RGB 5-5-5 value, and the three bytes of one as a colour with
// each 5-bit field shifted up by 3.
uint16_t GFX_ColorTo555(uint32_t color);
uint32_t GFX_555ToColor(uint16_t pixel);
// The colour an RGB 5-5-5 value is shown as: each field widened to 8 bits
// by repeating its top bits below, so that full scale is full brightness.
uint32_t GFX_555ToShownColor(uint16_t pixel);
