// Any bytes as a Windows BMP file, opened, decoded and converted into the
// main screen's background picture file as the program does. The import
// either refuses the file with one of its errors or hands every pixel of
// the picture at most once (an uncompressed picture: exactly once), each
// inside the picture; the background file then holds the header and every
// pixel handed, converted at its place. Nothing may read outside the file,
// leak a block or write to the BMP.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_support.h"
#include "graphics/color.h"
#include "image/background.h"
#include "image/imp_bmp.h"

namespace {

constexpr char kInputName[] = "input.bmp";
constexpr char kBaseName[] = "background";
constexpr int16_t kDepths[] = {8, 16, 24};
constexpr ErrCode kStopped = 0x7A11;

std::string ContentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Big32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | uint8_t(bytes[at + i]);
  return value;
}

// What the rows handed: each pixel's colour and whether it came.
struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> colors;
  std::vector<bool> handed;
};

ErrCode TakeRun(uintptr_t user, int32_t x, int32_t y, const uint32_t* colors, int32_t count) {
  Picture& picture = *reinterpret_cast<Picture*>(user);
  if (x < 0 || count < 1 || int64_t(x) + count > picture.width || y < 0 || y >= picture.height) std::abort();
  for (int32_t i = 0; i < count; ++i) {
    const size_t at = size_t(y) * size_t(picture.width) + size_t(x + i);
    if (picture.handed[at] || colors[i] > 0xFFFFFF) std::abort();
    picture.handed[at] = true;
    picture.colors[at] = colors[i];
  }
  return ERR_NONE;
}

ErrCode StopAtOnce(uintptr_t, int32_t, int32_t, const uint32_t*, int32_t) { return kStopped; }

bool IsImportResult(ErrCode result) {
  return result == ERR_NONE || result == ERR_IMP_NOT_BMP || result == ERR_IMP_COMPRESSION ||
         result == ERR_IMP_DAMAGED;
}

void CheckInfo(const ImpBmp* bmp, Picture* picture) {
  int16_t bits = 0;
  const uint32_t* palette = nullptr;
  uint16_t paletteCount = 0;
  if (IMP_BmpInfo(bmp, &picture->width, &picture->height, &bits, &palette, &paletteCount) != ERR_NONE) std::abort();
  const int64_t pixels = int64_t(picture->width) * picture->height;
  if (picture->width < 1 || picture->height < 1 || picture->width > IMP_BMP_LARGEST_SIDE ||
      picture->height > IMP_BMP_LARGEST_SIDE || pixels > IMP_BMP_MOST_PIXELS) {
    std::abort();
  }
  if (paletteCount > 256 || (palette == nullptr) != (paletteCount == 0) || (bits > 8 && paletteCount != 0)) {
    std::abort();
  }
  for (uint16_t i = 0; i < paletteCount; ++i) {
    if (palette[i] > 0xFFFFFF) std::abort();
  }
  picture->colors.assign(size_t(pixels), 0);
  picture->handed.assign(size_t(pixels), false);
}

// An uncompressed picture has every pixel; run-length data may skip some.
void CheckRows(const ImpBmp* bmp, Picture* picture, bool runLength) {
  if (IMP_BmpRows(bmp, TakeRun, reinterpret_cast<uintptr_t>(picture)) != ERR_NONE) std::abort();
  if (!runLength) {
    for (bool handed : picture->handed) {
      if (!handed) std::abort();
    }
  }
  const bool anyHanded = std::find(picture->handed.begin(), picture->handed.end(), true) != picture->handed.end();
  if (IMP_BmpRows(bmp, StopAtOnce, 0) != (anyHanded ? kStopped : ERR_NONE)) std::abort();
}

void PutPixel(std::string& out, uint32_t color, int16_t depth) {
  if (depth == 8) {
    out += char(GFX_PaletteIndex(color));
  } else if (depth == 16) {
    const uint16_t pixel = GFX_ColorTo555(color);
    out += char(pixel & 0xFF);
    out += char(pixel >> 8);
  } else {
    out += char(color & 0xFF);
    out += char((color >> 8) & 0xFF);
    out += char(color >> 16);
  }
}

// The file holds the header, then every pixel the rows handed, converted,
// and zero where they handed none.
void CheckBackground(const std::string& folder, const Picture& picture, int16_t depth) {
  const std::string name = std::string(kBaseName) + "_" + std::to_string(picture.width) + "x" +
                           std::to_string(picture.height) + "x" + std::to_string(depth) + ".dat";
  const std::string bytes = ContentsOf(folder + name);
  const size_t pixelBytes = picture.colors.size() * size_t(depth / 8);
  if (bytes.size() != GFX_BACKGROUND_HEADER_SIZE + pixelBytes || Big32(bytes, 0) != GFX_BACKGROUND_TAG ||
      Big32(bytes, 4) != pixelBytes + GFX_BACKGROUND_HEADER_SIZE - 8 || Big32(bytes, 8) != 0 ||
      Big32(bytes, 12) != uint32_t(picture.width) || Big32(bytes, 16) != uint32_t(picture.height) ||
      Big32(bytes, 20) != uint32_t(depth) || Big32(bytes, 24) != 0 || Big32(bytes, 28) != 0) {
    std::abort();
  }
  std::string expected;
  expected.reserve(pixelBytes);
  for (size_t at = 0; at < picture.colors.size(); ++at) {
    if (picture.handed[at]) {
      PutPixel(expected, picture.colors[at], depth);
    } else {
      expected.append(size_t(depth / 8), '\0');
    }
  }
  if (bytes.compare(GFX_BACKGROUND_HEADER_SIZE, std::string::npos, expected) != 0) std::abort();
  std::remove((folder + name).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStartLibraryOnce();
  const std::string folder = FuzzFolder() + "/";
  const std::string directory = ":" + folder;
  FuzzWriteFile(folder + kInputName, data, size);
  const uint32_t blocksBefore = MEM_BlockCount();

  ImpBmp* bmp = nullptr;
  const ErrCode opened = IMP_BmpOpen(&bmp, 0, directory.c_str(), kInputName);
  if (!IsImportResult(opened) || (opened == ERR_NONE) != (bmp != nullptr)) std::abort();
  Picture picture;
  if (bmp) {
    CheckInfo(bmp, &picture);
    const bool runLength = size >= 34 && data[30] == 1 && data[31] == 0 && data[32] == 0 && data[33] == 0;
    CheckRows(bmp, &picture, runLength);
    IMP_BmpClose(&bmp);
  }

  const int16_t depth = kDepths[size % 3];
  const ErrCode imported = GFX_ImportBackground(0, directory.c_str(), kInputName, 0, directory.c_str(), kBaseName, depth);
  if (imported != opened) std::abort();
  if (imported == ERR_NONE) CheckBackground(folder, picture, depth);

  if (MEM_BlockCount() != blocksBefore) std::abort();
  const std::string after = ContentsOf(folder + kInputName);
  if (after.size() != size || (size > 0 && std::memcmp(after.data(), data, size) != 0)) std::abort();
  return 0;
}
