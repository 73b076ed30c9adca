// PNG files of screen pixels through libpng's simplified interface.
#include <png.h>

#include <cstdint>
#include <vector>

#include "plat/platform.h"

// Packs each row into RGB bytes and lets libpng write them to the path, returning false when an
// argument is unusable or libpng reports failure.
bool PLAT_PngWrite(const char* path, const uint32_t* pixels, int width, int height, int pitchInPixels) {
  if (!path || !pixels || width <= 0 || height <= 0 || pitchInPixels < width) return false;
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + size_t(y) * size_t(pitchInPixels);
    for (int x = 0; x < width; ++x) {
      // The top byte is left out: 0x00112233 becomes 0x11, 0x22, 0x33.
      rgb.push_back(uint8_t(row[x] >> 16));
      rgb.push_back(uint8_t(row[x] >> 8));
      rgb.push_back(uint8_t(row[x]));
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 tells libpng that rows follow without gaps.
  const bool written = png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return written;
}
