/*
 * Hands the pixels and their layout unchanged to the platform's PNG writer.
 */
#include "machine/pngwrite.h"

#include "plat/platform.h"

bool SYS_PngWrite(const char* path, const uint32_t* pixels, int width, int height, int pitchInPixels) {
  return PLAT_PngWrite(path, pixels, width, height, pitchInPixels);
}
