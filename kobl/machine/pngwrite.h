// Pictures written as PNG files, through the system's PNG library.
#pragma once

#include <cstdint>

// Writes 0x00RRGGBB pixels, pitchInPixels apart from row to row, as an RGB
// PNG file at a native path. False when the file cannot be written.
bool SYS_PngWrite(const char* path, const uint32_t* pixels, int width, int height, int pitchInPixels);
