/*
 * Turns rectangles in units into device-pixel boxes and reads, writes and fills pixels at each
 * depth. SURF_UnitBox rounds the edges through SURF_ToPixels and SURF_ClipBox gives the limits to
 * cut them to; the pixel functions then find the row from rowBytes and branch on the depth. 16-bit
 * pixels follow the surface's byte order flag, and depths below 8 pack pixels from the high bits
 * down.
 */
#include "graphics/pixels.h"

#include <algorithm>
#include <cstring>

#include "graphics/color.h"
#include "machine/bigendian.h"

namespace {

// Division in C++ rounds toward zero, so a negative value with a remainder needs one less: -3 /
// 256 gives 0, and 0 > -3 makes it -1. The divisor must be positive.
int32_t FloorDiv(int64_t value, int64_t divisor) {
  const int64_t quotient = value / divisor;
  return int32_t(quotient * divisor > value ? quotient - 1 : quotient);
}

uint8_t* RowOf(const Surface* surface, int32_t y) { return surface->pixels + size_t(y) * surface->rowBytes; }

uint32_t DepthMask(int16_t depth) { return (1u << depth) - 1; }

uint16_t Load16(const uint8_t* at, bool native) {
  if (native) {
    uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
  }
  return BE_Read16(at);
}

void Store16(uint8_t* at, uint16_t value, bool native) {
  if (native) {
    std::memcpy(at, &value, sizeof value);
  } else {
    BE_Write16(at, value);
  }
}

bool IsNative(const Surface* surface) { return (surface->flags & SURF_FLAG_NATIVE_ORDER) != 0; }

// Below 8 bits: the byte of pixel x and the shift of its bits in it.
struct SubBytePlace {
  size_t byte;
  int shift;
};

// The leftmost pixel sits in the highest bits. At depth 2, x = 5 is the second pixel of byte 1,
// with shift 8 - 2 * 2 = 4.
SubBytePlace PlaceOf(int16_t depth, int32_t x) {
  const int32_t perByte = 8 / depth;
  return {size_t(x / perByte), 8 - depth * (x % perByte + 1)};
}

void FillSubByteSpan(uint8_t* row, int16_t depth, int32_t left, int32_t right, uint32_t value) {
  const int32_t perByte = 8 / depth;
  // Repeats the value across a byte: at depth 2 the factor is 0xFF / 3 = 0x55, so value 2 becomes
  // 0xAA.
  const uint8_t pattern = uint8_t((value & DepthMask(depth)) * (0xFF / DepthMask(depth)));
  const size_t first = size_t(left / perByte), last = size_t((right - 1) / perByte);
  // The masks keep the neighbours that share the end bytes. At depth 1, pixels 3 to 5 give 0x1F
  // and 0xFC, which meet in one byte as 0x1C.
  const uint8_t leftMask = uint8_t(0xFF >> ((left % perByte) * depth));
  const uint8_t rightMask = uint8_t(0xFF << (8 - ((right - 1) % perByte + 1) * depth));
  const auto blend = [pattern](uint8_t& byte, uint8_t mask) { byte = uint8_t((byte & ~mask) | (pattern & mask)); };
  if (first == last) {
    blend(row[first], uint8_t(leftMask & rightMask));
    return;
  }
  blend(row[first], leftMask);
  std::memset(row + first + 1, pattern, last - first - 1);
  blend(row[last], rightMask);
}

}  // namespace

bool GFX_BoxEmpty(const GfxBox& box) { return box.left >= box.right || box.top >= box.bottom; }

// Boxes that do not meet give a left edge at or past the right one, such as 6 and 4, which
// GFX_BoxEmpty takes as empty.
GfxBox GFX_BoxIntersect(const GfxBox& a, const GfxBox& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

GfxBox GFX_BoxUnion(const GfxBox& a, const GfxBox& b) {
  if (GFX_BoxEmpty(a)) return b;
  if (GFX_BoxEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

int32_t SURF_ToPixels(const Surface* surface, int32_t units) {
  return FloorDiv(int64_t(units) * surface->density, GFX_DENSITY_STANDARD);
}

// Both edges are converted instead of the width, so rectangles that touch in units touch in
// pixels. At density 384, units 1 to 2 cover pixels 1 to 2 and the next unit starts at pixel 3.
GfxBox SURF_UnitBox(const Surface* surface, int32_t x, int32_t y, int32_t width, int32_t height) {
  return {SURF_ToPixels(surface, x), SURF_ToPixels(surface, y), SURF_ToPixels(surface, x + width),
          SURF_ToPixels(surface, y + height)};
}

int32_t SURF_PixelWidth(const Surface* surface) { return SURF_ToPixels(surface, surface->width); }
int32_t SURF_PixelHeight(const Surface* surface) { return SURF_ToPixels(surface, surface->height); }

GfxBox SURF_BoundsBox(const Surface* surface) { return {0, 0, SURF_PixelWidth(surface), SURF_PixelHeight(surface)}; }

GfxBox SURF_ClipBox(const Surface* surface) {
  const GfxRect& clip = surface->clip;
  return GFX_BoxIntersect(SURF_UnitBox(surface, clip.x, clip.y, clip.width, clip.height), SURF_BoundsBox(surface));
}

const uint32_t* SURF_PaletteOf(const Surface* surface) {
  if (surface->palette) return surface->palette;
  // A surface without a graphics state falls back to the system palette.
  return surface->graphics ? surface->graphics->palette : GFX_SystemPalette();
}

uint32_t SURF_PixelGet(const Surface* surface, int32_t x, int32_t y) {
  const uint8_t* row = RowOf(surface, y);
  switch (surface->depth) {
    case 16:
      return Load16(row + 2 * size_t(x), IsNative(surface));
    case 8:
      return row[x];
    default: {
      const SubBytePlace place = PlaceOf(surface->depth, x);
      return (row[place.byte] >> place.shift) & DepthMask(surface->depth);
    }
  }
}

void SURF_PixelSet(Surface* surface, int32_t x, int32_t y, uint32_t value) {
  uint8_t* row = RowOf(surface, y);
  switch (surface->depth) {
    case 16:
      Store16(row + 2 * size_t(x), uint16_t(value), IsNative(surface));
      break;
    case 8:
      row[x] = uint8_t(value);
      break;
    default: {
      const SubBytePlace place = PlaceOf(surface->depth, x);
      // Bits of the value above the depth are masked off, so they cannot spill into neighbouring
      // pixels.
      const uint32_t mask = DepthMask(surface->depth) << place.shift;
      row[place.byte] = uint8_t((row[place.byte] & ~mask) | ((value << place.shift) & mask));
    }
  }
}

void SURF_SpanFill(Surface* surface, int32_t y, int32_t left, int32_t right, uint32_t value) {
  // The code below needs at least one pixel: the 8-bit length would turn huge if negative, and the
  // sub-byte fill works from right - 1.
  if (left >= right) return;
  uint8_t* row = RowOf(surface, y);
  switch (surface->depth) {
    case 16: {
      uint8_t stored[2];
      // The byte order is settled once here, and the loop then copies the same two bytes to each
      // pixel.
      Store16(stored, uint16_t(value), IsNative(surface));
      for (uint8_t* at = row + 2 * size_t(left); at < row + 2 * size_t(right); at += 2) std::memcpy(at, stored, 2);
      break;
    }
    case 8:
      std::memset(row + left, int(value & 0xFF), size_t(right - left));
      break;
    default:
      FillSubByteSpan(row, surface->depth, left, right, value);
  }
}
