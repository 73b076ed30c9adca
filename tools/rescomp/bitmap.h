// Bitmaps from PNG pictures: 'BMAP' records whose entries are Palm OS
// bitmaps (version 2 headers, uncompressed, no colour table) of 1, 2, 4 and
// 8 bits per pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resource.h"

namespace rescomp {

struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
};

constexpr uint32_t kLargestPicture = 1024;  // pixels on a side
constexpr int kBitmapDepths[] = {1, 2, 4, 8};

// The picture in a PNG file of any colour type; errors name where.
Picture ReadPicture(const std::string& path, const Location& where);

// The system palette index of an opaque colour 0x00RRGGBB.
uint8_t PaletteIndex(uint32_t rgb);
// The value a pixel of that colour has at 1, 2 or 4 bits (grey levels, 0
// white) or 8 bits (its palette index).
uint8_t PixelValue(uint32_t rgb, int depth);

// The picture as a Palm bitmap of the depth. Fully transparent pixels take
// the transparent index 0 (white, the ground bitmaps stand on) and set the
// transparency flag; partly transparent ones are blended over white first.
Bytes PalmBitmap(const Picture& picture, int depth);

// The 'BMAP' record of the pictures (the standard one first, then larger
// copies for denser screens): 'Iden', 'Bwid', 'Bhei', a 'BENT' per picture
// and depth and, for a named resource, a closing 'Tagg'.
void CompileBitmap(const std::vector<Picture>& pictures, Resource& resource);

}  // namespace rescomp
