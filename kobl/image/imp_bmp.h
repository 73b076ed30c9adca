// Windows BMP files: the "BM" file header, a 40-byte information header
// (or one of the longer ones that begin with it) at offset 14, a palette for
// up to 8 bits per pixel, colour masks above that, and the rows,
// uncompressed, run-length-8 or bit-field coded.
//
// A BMP file is outside input: every size, offset and count is checked
// against the file when it is opened, run-length data included, so that a
// damaged file is refused at the open and decoding never reads outside its
// bytes.
#pragma once

#include <cstdint>

#include "file/fileio.h"
#include "machine/types.h"

enum : ErrCode {
  ERR_IMP_FAILED = 0xFC80,       // the file cannot be read, or no memory
  ERR_IMP_NOT_BMP = 0xFC81,      // no "BM" magic
  ERR_IMP_COMPRESSION = 0xFC82,  // a compression other than none, run-length-8 and bit fields
  ERR_IMP_DAMAGED = 0xFC83,      // a size, offset or count the file cannot hold
};

// Pictures larger than this are refused (as damaged).
constexpr int32_t IMP_BMP_LARGEST_SIDE = 8192;
constexpr int64_t IMP_BMP_MOST_PIXELS = int64_t(1) << 22;

struct ImpBmp;

// Receives runs of pixels as 0x00RRGGBB colours: count pixels from (x, y),
// y counted from the top row. A non-zero result stops the decoding and is
// returned by IMP_BmpRows.
using ImpRowsCallback = ErrCode (*)(uintptr_t user, int32_t x, int32_t y, const uint32_t* colors, int32_t count);

// Reads and checks the file. The whole file is held until the close.
ErrCode IMP_BmpOpen(ImpBmp** out, VolumeIndex volume, const char* directory, const char* name);
// The size (absolute values), the bits per pixel and the palette (its
// colours as 0x00RRGGBB, none above 8 bits); each output may be none.
ErrCode IMP_BmpInfo(const ImpBmp* bmp, int32_t* width, int32_t* height, int16_t* bitsPerPixel, const uint32_t** palette,
                    uint16_t* paletteCount);
// Decodes every row, in the file's order. Pixels that a run-length file
// skips are not handed over.
ErrCode IMP_BmpRows(const ImpBmp* bmp, ImpRowsCallback callback, uintptr_t user);
void IMP_BmpClose(ImpBmp** var);
