/*
 * Turns an opened BMP into a raw picture file. The header and a full-size area of zeros are
 * written first; then each run of pixels from the BMP decoder is converted and written at its own
 * place. The Picture carries the state to the decoder's callback through the user value. Because
 * runs are placed by seeking, bottom-up rows and run-length gaps need no special handling.
 */
#include "image/background.h"

#include <algorithm>
#include <array>

#include "graphics/color.h"
#include "graphics/graphics.h"
#include "image/imp_bmp.h"
#include "machine/memory.h"
#include "machine/strformat.h"

namespace {

constexpr int32_t kZeroChunk = 4096;

void PutBe32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (24 - 8 * i));
}

struct Picture {
  FileRef* file;
  int32_t width;
  int16_t depth;
  // One row is enough, because the decoder cuts each run to the picture's width.
  uint8_t* bytes;  // one row of converted pixels
};

void PutPixel(uint8_t* at, uint32_t color, int16_t depth) {
  switch (depth) {
    case 8:
      at[0] = GFX_PaletteIndex(color);
      break;
    case 16: {
      const uint16_t pixel = GFX_ColorTo555(color);
      at[0] = uint8_t(pixel);
      at[1] = uint8_t(pixel >> 8);
      break;
    }
    default:
      // Low byte first, so the colour 0x00112233 is stored as 33 22 11.
      at[0] = uint8_t(color);
      at[1] = uint8_t(color >> 8);
      at[2] = uint8_t(color >> 16);
  }
}

ErrCode WriteRun(uintptr_t user, int32_t x, int32_t y, const uint32_t* colors, int32_t count) {
  Picture* picture = reinterpret_cast<Picture*>(user);
  const int32_t bytesPerPixel = picture->depth / 8;
  for (int32_t i = 0; i < count; ++i) PutPixel(picture->bytes + i * bytesPerPixel, colors[i], picture->depth);
  // The place follows from x and y alone: at 16 bits and width 100, a run at (10, 2) starts at 32
  // + 210 x 2 = 452.
  const int64_t offset = GFX_BACKGROUND_HEADER_SIZE + (int64_t(x) + int64_t(y) * picture->width) * bytesPerPixel;
  FILE_Seek(picture->file, int32_t(offset), 0);
  if (FILE_Write(picture->file, picture->bytes, count * bytesPerPixel) != count * bytesPerPixel) return ERR_FILE_WRITE;
  return ERR_NONE;
}

ErrCode WriteHeaderAndZeros(FileRef* file, int32_t width, int32_t height, int16_t depth) {
  // This fits 32 bits because the import refuses pictures above 1 << 22 pixels, which at 3 bytes
  // each is below 13 million.
  const int32_t pixelBytes = width * height * (depth / 8);
  std::array<uint8_t, GFX_BACKGROUND_HEADER_SIZE> header{};
  PutBe32(&header[0], GFX_BACKGROUND_TAG);
  PutBe32(&header[4], uint32_t(pixelBytes) + GFX_BACKGROUND_HEADER_SIZE - 8);
  PutBe32(&header[12], uint32_t(width));
  PutBe32(&header[16], uint32_t(height));
  PutBe32(&header[20], uint32_t(depth));
  // Emptying the file first keeps the tail of a larger, older picture from staying behind the new
  // one.
  if (FILE_SetSize(file, 0) != ERR_NONE ||
      FILE_Write(file, header.data(), int32_t(header.size())) != int32_t(header.size())) {
    return ERR_FILE_WRITE;
  }
  const std::array<uint8_t, kZeroChunk> zeros{};
  // The last chunk is the remainder: 10000 bytes go out as 4096, 4096 and 1808.
  for (int32_t left = pixelBytes; left > 0; left -= kZeroChunk) {
    const int32_t chunk = std::min(left, kZeroChunk);
    if (FILE_Write(file, zeros.data(), chunk) != chunk) return ERR_FILE_WRITE;
  }
  return ERR_NONE;
}

ErrCode Convert(const ImpBmp* bmp, VolumeIndex targetVolume, const char* targetDirectory, const char* baseName,
                int16_t depth) {
  int32_t width = 0, height = 0;
  IMP_BmpInfo(bmp, &width, &height, nullptr, nullptr, nullptr);
  char name[FILE_PATH_MAX + 1];
  STR_Format(name, sizeof name, "%s_%hdx%hdx%hd.dat", baseName, int16_t(width), int16_t(height), depth);
  Picture picture{nullptr, width, depth, nullptr};
  if (const ErrCode opened = FILE_Open(&picture.file, targetVolume, targetDirectory, name, FILE_MODE_UPDATE)) {
    return opened;
  }
  ErrCode status = WriteHeaderAndZeros(picture.file, width, height, depth);
  // Each step runs only while the status is clean, so the first error is the one returned, and the
  // buffer and file are released either way.
  if (status == ERR_NONE && MEM_Alloc(&picture.bytes, width * (depth / 8), 0, 0, 0, MEM_HERE) != ERR_NONE) {
    status = ERR_IMP_FAILED;
  }
  if (status == ERR_NONE) status = IMP_BmpRows(bmp, WriteRun, reinterpret_cast<uintptr_t>(&picture));
  if (picture.bytes) MEM_Free(&picture.bytes, 0, MEM_HERE);
  FILE_Close(&picture.file);
  return status;
}

}  // namespace

ErrCode GFX_ImportBackground(VolumeIndex volume, const char* directory, const char* bmpName, VolumeIndex targetVolume,
                             const char* targetDirectory, const char* baseName, int16_t depth) {
  // The depth is checked before any file is touched, since PutPixel would treat every depth other
  // than 8 and 16 as 24.
  if ((depth != 8 && depth != 16 && depth != 24) || !bmpName || !baseName) return ERR_GFX_BAD_ARGUMENT;
  ImpBmp* bmp = nullptr;
  if (const ErrCode opened = IMP_BmpOpen(&bmp, volume, directory, bmpName)) return opened;
  const ErrCode status = Convert(bmp, targetVolume, targetDirectory, baseName, depth);
  IMP_BmpClose(&bmp);
  return status;
}
