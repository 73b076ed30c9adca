// The main screen's background picture: a BMP file converted once into a
// file of raw pixels at the display's depth, named "BASE_WxHxD.dat".
//
// Layout, header numbers big-endian:
//   0  'BDRP'
//   4  width x height x depth / 8 + 24, the bytes after this field
//   8  0
//   12 width, 16 height, 20 depth (8, 16 or 24), each 32 bits
//   24 8 bytes of 0
//   32 the pixels, top row first, no padding: 8 bits the system palette
//      index, 16 bits RGB 5-5-5 low byte first, 24 bits blue, green, red.
#pragma once

#include <cstdint>

#include "file/fileio.h"
#include "machine/types.h"

constexpr FourCharCode GFX_BACKGROUND_TAG = FCC("BDRP");
constexpr uint32_t GFX_BACKGROUND_HEADER_SIZE = 32;

// Converts the BMP file into the picture file in the target directory at
// the depth. Errors of the BMP import (imp_bmp.h) and the file layer come
// back as they are; ERR_GFX_BAD_ARGUMENT for another depth or a missing
// name. Pixels a run-length picture skips stay 0.
ErrCode GFX_ImportBackground(VolumeIndex volume, const char* directory, const char* bmpName, VolumeIndex targetVolume,
                             const char* targetDirectory, const char* baseName, int16_t depth);
