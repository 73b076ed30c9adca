/*
 * Turns a surface into a PNG by looking up the colour of each device pixel, row by row from the
 * top, in one temporary array that is handed to the platform's writer. The array is freed on every
 * return, and an unusable surface or path is refused before it is allocated.
 */
#include "image/exp_png.h"

#include <cstddef>
#include <memory>
#include <new>

#include "graphics/color.h"
#include "graphics/graphics.h"
#include "graphics/pixels.h"
#include "machine/pngwrite.h"

namespace {

uint32_t ShownColor(const Surface* surface, uint32_t pixel) {
  if (surface->depth == GFX_SCREEN_DEPTH) return GFX_555ToShownColor(uint16_t(pixel));
  return GFX_PixelToColor(pixel, surface->depth, SURF_PaletteOf(surface));
}

}  // namespace

ErrCode IMG_SurfaceWritePng(const Surface* surface, const char* path) {
  if (!surface || !surface->pixels || !path || !*path) return ERR_IMG_NO_PICTURE;
  const int32_t width = SURF_PixelWidth(surface), height = SURF_PixelHeight(surface);
  if (width <= 0 || height <= 0) return ERR_IMG_NO_PICTURE;
  // One picture at a time, often larger than a tracked block may be.
  const std::unique_ptr<uint32_t[]> colors(new (std::nothrow) uint32_t[size_t(width) * size_t(height)]);
  // The nothrow form gives null when memory runs out, which becomes an error code here instead of
  // an exception.
  if (!colors) return ERR_IMG_NO_MEMORY;
  uint32_t* next = colors.get();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) *next++ = ShownColor(surface, SURF_PixelGet(surface, x, y));
  }
  return SYS_PngWrite(path, colors.get(), width, height, width) ? ErrCode(ERR_NONE) : ErrCode(ERR_IMG_WRITE);
}
