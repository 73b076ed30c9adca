/*
 * Converts between 24-bit colours and the pixel values of each depth, using only arithmetic and
 * constant tables, so there is no state and no setup call. Shallow depths divide the sum of the
 * three bytes into equal steps and count down from white. The 8-bit path splits greys from other
 * colours, and its index formula also places the cube's colours when the palette is built, so the
 * two directions must change together.
 */
#include "graphics/color.h"

#include <array>

namespace {

// Indexed by the grey's upper four bits. Greys that are cube levels point into the cube, the
// others behind it: 0x33 gives 190, which is CubeIndex(1, 1, 1), and 0x22 gives 216, the first of
// kMoreGreys.
constexpr std::array<uint8_t, 16> kGreyIndex = {255, 215, 216, 190, 217, 218, 165, 219,
                                                220, 50,  221, 222, 25,  223, 224, 0};
// Offsets of the blue level in the cube's index order.
constexpr std::array<uint8_t, 6> kBlueOffset = {0, 6, 12, 108, 114, 120};
// The byte of each of the six levels, darkest first.
constexpr std::array<uint8_t, 6> kCubeLevel = {0x11, 0x33, 0x66, 0x99, 0xCC, 0xFF};
constexpr uint32_t kCubeSize = 216;
constexpr uint32_t kLevelDivisor = 45;

constexpr uint32_t kMoreGreys[] = {0x222222, 0x444444, 0x555555, 0x777777, 0x888888, 0xAAAAAA, 0xBBBBBB,
                                   0xDDDDDD, 0xEEEEEE, 0xCCCCCC, 0x880000, 0x880088, 0x008800, 0x008888};

constexpr uint32_t kTwoBitColors[] = {0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000};

constexpr uint32_t Red(uint32_t color) { return (color >> 16) & 0xFF; }
constexpr uint32_t Green(uint32_t color) { return (color >> 8) & 0xFF; }
constexpr uint32_t Blue(uint32_t color) { return color & 0xFF; }
constexpr uint32_t Sum(uint32_t color) { return Red(color) + Green(color) + Blue(color); }

constexpr uint32_t Widen5(uint32_t field) { return (field << 3) | (field >> 2); }

constexpr uint32_t CubeIndex(uint32_t red, uint32_t green, uint32_t blue) {
  // Runs backwards from 215 for the darkest corner to 0 for the brightest: 215 - 5 - 90 - 120. Red
  // and green levels with the first three blues fill 108 places, hence the jump in the blue
  // offsets.
  return 215 - green - 18 * red - kBlueOffset[blue];
}

constexpr std::array<uint32_t, 256> MakeSystemPalette() {
  std::array<uint32_t, 256> palette{};
  for (uint32_t r = 0; r < 6; ++r) {
    for (uint32_t g = 0; g < 6; ++g) {
      for (uint32_t b = 0; b < 6; ++b) {
        palette[CubeIndex(r, g, b)] = (uint32_t(kCubeLevel[r]) << 16) | (uint32_t(kCubeLevel[g]) << 8) | kCubeLevel[b];
      }
    }
  }
  for (uint32_t i = 0; i < std::size(kMoreGreys); ++i) palette[kCubeSize + i] = kMoreGreys[i];
  return palette;  // the rest stays black
}

constexpr std::array<uint32_t, 256> kSystemPalette = MakeSystemPalette();

}  // namespace

bool GFX_IsDepth(int32_t depth) { return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16; }

uint8_t GFX_PaletteIndex(uint32_t color) {
  // Without this, stray top bits would hide black from the next test.
  color &= 0xFFFFFF;
  if (color == GFX_BLACK) return 255;
  const uint32_t r = Red(color), g = Green(color), b = Blue(color);
  if (r == g && g == b) return kGreyIndex[r / 16];
  // Dividing by 45 maps 0 to 255 onto levels 0 to 5. Pure blue becomes level 5 and index 215 - 120
  // = 95.
  return uint8_t(CubeIndex(r / kLevelDivisor, g / kLevelDivisor, b / kLevelDivisor));
}

uint16_t GFX_ColorTo555(uint32_t color) {
  return uint16_t(((Red(color) >> 3) << 10) | ((Green(color) >> 3) << 5) | (Blue(color) >> 3));
}

uint32_t GFX_555ToColor(uint16_t pixel) {
  // The low three bits stay 0, so white comes back as 0xF8F8F8; GFX_555ToShownColor gives
  // 0xFFFFFF.
  return (uint32_t((pixel >> 10) & 0x1F) << 19) | (uint32_t((pixel >> 5) & 0x1F) << 11) | (uint32_t(pixel & 0x1F) << 3);
}

uint32_t GFX_555ToShownColor(uint16_t pixel) {
  return (Widen5((pixel >> 10) & 0x1F) << 16) | (Widen5((pixel >> 5) & 0x1F) << 8) | Widen5(pixel & 0x1F);
}

uint32_t GFX_ColorToPixel(uint32_t color, int16_t depth) {
  switch (depth) {
    case 1:
      // The sum reaches 765 at most, so the quotient is 0 or 1: 0x808080 adds up to 384 and turns
      // white, 0x7F7F7F to 381 and turns black.
      return 1 - Sum(color) / 384;
    case 2:
      return 3 - Sum(color) / 192;
    case 4:
      return 15 - Sum(color) / 48;
    case 8:
      return GFX_PaletteIndex(color);
    case 16:
      return GFX_ColorTo555(color);
    default:
      return 0;
  }
}

uint32_t GFX_PixelToColor(uint32_t pixel, int16_t depth, const uint32_t* palette) {
  switch (depth) {
    case 1:
      return (pixel & 1) ? GFX_BLACK : GFX_WHITE;
    case 2:
      return kTwoBitColors[pixel & 3];
    case 4:
      // Multiplying repeats the grey digit in all six places: pixel 3 gives 12 * 0x111111 =
      // 0xCCCCCC.
      return (15 - (pixel & 15)) * 0x111111;
    case 8:
      return palette ? palette[pixel & 0xFF] : pixel;
    case 16:
      return GFX_555ToColor(uint16_t(pixel));
    default:
      return 0;
  }
}

const uint32_t* GFX_SystemPalette() { return kSystemPalette.data(); }
