// Palm OS bitmaps written by netpbm's pnmtopalm, drawn by BMP_Draw from a
// 'BMAP' entry: every pixel must show the colour that netpbm's own decoder,
// palmtopnm, reads from the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "../unit/bmp_fixture.h"
#include "graphics/bitmap.h"
#include "pnm.h"

namespace {

// Colours of the 8-bit palette that the handheld's and ours share: the
// cube's levels from 0x33 up and the extra greys.
uint32_t SharedPaletteColor(int32_t x, int32_t y) {
  constexpr uint32_t levels[] = {0x33, 0x66, 0x99, 0xCC, 0xFF};
  constexpr uint32_t greys[] = {0x222222, 0x444444, 0x555555, 0x777777, 0x888888,
                                0xAAAAAA, 0xBBBBBB, 0xDDDDDD, 0xEEEEEE};
  const uint32_t n = uint32_t(x * 7 + y * 13);
  if (n % 4 == 0) return greys[n / 4 % std::size(greys)];
  return (levels[n % 5] << 16) | (levels[n / 5 % 5] << 8) | levels[n / 25 % 5];
}

uint32_t AnyColor(int32_t x, int32_t y) { return uint32_t(0x1F3D5B * (x + 1) + 0x0B1731 * (y + 2)) & 0xFFFFFF; }
uint32_t GreyLevel(int32_t x, int32_t y) { return uint32_t(x * 37 + y * 91) % 256; }

struct PalmCase {
  const char* name;
  uint32_t id;
  int16_t depth;
  const char* options;
  bool grey;
  int32_t width, height;
  std::function<uint32_t(int32_t, int32_t)> color;
  int16_t bitmapWidth;  // the 'Bwid': the width at the standard density
};

const std::vector<PalmCase>& Cases() {
  static const std::vector<PalmCase> cases = {
      {"grey1", 1, 1, "-depth 1", true, 13, 5, GreyLevel, 13},
      {"grey2", 2, 2, "-depth 2", true, 13, 5, GreyLevel, 13},
      {"grey4", 3, 4, "-depth 4", true, 13, 5, GreyLevel, 13},
      {"palette8", 4, 8, "-depth 8", false, 13, 5, SharedPaletteColor, 13},
      {"table8", 5, 8, "-depth 8 -colormap", false, 9, 4, AnyColor, 9},
      {"direct16", 6, 16, "-depth 16", false, 13, 5, AnyColor, 13},
      {"dense8", 7, 8, "-depth 8 -density 144", false, 26, 10, SharedPaletteColor, 13},
      {"dense16", 8, 16, "-depth 16 -density 144", false, 26, 10, AnyColor, 13},
  };
  return cases;
}

class GfxPalmInteropTest : public GfxTest {
 protected:
  // Every case's picture through pnmtopalm into a 'BMAP', and its decoding
  // by palmtopnm as the reference.
  Bytes Program() override {
    StreamBuilder stream;
    for (const PalmCase& c : Cases()) {
      const fs::path picture = root_ / (std::string(c.name) + ".pnm"), palm = root_ / (std::string(c.name) + ".palm");
      WritePnm(picture, c.width, c.height, c.grey, c.color);
      const std::string write = "pnmtopalm " + std::string(c.options) + " " + picture.string() + " >" + palm.string();
      const std::string read = "palmtopnm " + palm.string() + " >" + (root_ / (std::string(c.name) + ".ref")).string();
      EXPECT_EQ(std::system(write.c_str()), 0) << write;
      EXPECT_EQ(std::system(read.c_str()), 0) << read;
      const int16_t bitmapHeight = int16_t(c.height * c.bitmapWidth / c.width);
      stream.Add(
          BMP_RESOURCE_TYPE, c.id,
          BitmapRecord(c.bitmapWidth, bitmapHeight, {{int16_t(c.width), int16_t(c.height), c.depth, ReadBytes(palm)}}));
    }
    return stream.Build();
  }

  Image Reference(const PalmCase& c) const { return ReadPnm(root_ / (std::string(c.name) + ".ref")); }
};

TEST_F(GfxPalmInteropTest, EveryDepthDrawsThePixelsPalmtopnmReads) {
  for (const PalmCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Image reference = Reference(c);
    ASSERT_EQ(reference.width, c.width);
    ASSERT_EQ(reference.height, c.height);
    const uint32_t options = c.bitmapWidth == c.width ? 0 : uint32_t(BMP_DRAW_SYSTEM_DENSITY);
    for (int16_t depth : {c.depth, int16_t(16)}) {
      Surface* surface = Make(int16_t(c.width), int16_t(c.height), depth);
      ASSERT_EQ(BMP_Draw(surface, nullptr, c.id, 0, 0, options), ERR_NONE) << depth << " bits";
      for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
          ASSERT_EQ(At(surface, x, y), GFX_ColorToPixel(reference.At(x, y), depth))
              << depth << " bits at " << x << "," << y << ": palmtopnm reads " << std::hex << reference.At(x, y);
          if (depth < 8) {
            ASSERT_EQ(GFX_PixelToColor(At(surface, x, y), depth, nullptr), reference.At(x, y)) << x << "," << y;
          }
        }
      }
    }
  }
}

TEST_F(GfxPalmInteropTest, TransparentPixelsOfPnmtopalmKeepTheGround) {
  const fs::path picture = root_ / "clear.ppm", palm = root_ / "clear.palm";
  WritePnm(picture, 6, 2, false, [](int32_t x, int32_t) { return x % 2 ? 0xFF0000u : 0x3366CCu; });
  ASSERT_EQ(
      std::system(("pnmtopalm -depth 8 -transparent '#FF0000' " + picture.string() + " >" + palm.string()).c_str()), 0);
  // The stream was made at the start; this bitmap arrives as a loose
  // resource file of volume 0, as a bitmap outside the stream does.
  const Bytes record = BitmapRecord(6, 2, {{6, 2, 8, ReadBytes(palm)}});
  WriteFile(DataPath("bin/bin.eng/BMAP0063.bin"), record);
  Surface* surface = Make(6, 2, 16);
  FillAll(surface, GFX_ColorToPixel(0x00FF00, 16));
  ASSERT_EQ(BMP_Draw(surface, nullptr, 0x63, 0, 0, 0), ERR_NONE);
  for (int32_t x = 0; x < 6; ++x) {
    EXPECT_EQ(At(surface, x, 1), GFX_ColorToPixel(x % 2 ? 0x00FF00 : 0x3366CC, 16)) << x;
  }
}

}  // namespace
