// Windows BMP files written by ImageMagick, imported by IMP_Bmp*: every
// pixel must have the colour that ImageMagick itself reads from the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "../unit/gfx_fixture.h"
#include "image/background.h"
#include "image/imp_bmp.h"
#include "pnm.h"

namespace {

constexpr int32_t kWidth = 13, kHeight = 7;  // odd rows need padding at every depth

// Sixteen colours, for the palettes of 1 and 4 bits; and a picture of
// nearly a hundred.
uint32_t FewColors(int32_t x, int32_t y) {
  // x + 3 * y takes every value from 0 to 30 over the picture, so all sixteen colours occur.
  constexpr uint32_t colors[] = {0xFFFFFF, 0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x336699, 0xCCCCCC, 0x888888,
                                 0xFF9933, 0x112233, 0xFAFA05, 0x07C864, 0x800080, 0x008080, 0x636363, 0xF010A0};
  return colors[size_t(x + 3 * y) % std::size(colors)];
}
uint32_t ManyColors(int32_t x, int32_t y) {
  // n differs for each of the 91 pixels and stays below 256 (at most 162). As the multipliers are
  // odd, no two pixels share a colour. At x = 1, y = 0, n is 7 and the colour 0x037D73.
  const uint32_t n = uint32_t(x * 7 + y * 13);
  return ((n * 37 % 256) << 16) | ((n * 91 % 256) << 8) | (n * 53 % 256);
}

// options ends in ImageMagick's format prefix, which Convert joins to the output path without a
// space. bits is the depth that the import must report.
struct BmpCase {
  const char* name;
  bool many;
  const char* options;
  int16_t bits;
};

// The tests below also pick cases by position (2, 4 and 6), so a new case belongs at the end.
const BmpCase kCases[] = {
    {"mono", false, "-monochrome BMP3:", 1},
    {"four", false, "-type palette BMP3:", 4},
    {"eight", true, "-type palette -compress None BMP3:", 8},
    {"rle", true, "-type palette -compress RLE BMP3:", 8},
    {"rgb555", true, "-define bmp:subtype=RGB555 BMP:", 16},
    {"rgb565", true, "-define bmp:subtype=RGB565 BMP:", 16},
    {"rgb24", true, "BMP3:", 24},
    {"rgb32", true, "-alpha set -define bmp3:alpha=true BMP3:", 32},
    {"argb32", true, "-type truecoloralpha BMP:", 32},
};

class GfxBmpInteropTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // for here.
    if (HasFatalFailure()) return;
    folder_ = DataPath("quillotest");
    fs::create_directories(folder_);
    WritePnm(root_ / "few.ppm", kWidth, kHeight, false, FewColors);
    WritePnm(root_ / "many.ppm", kWidth, kHeight, false, ManyColors);
  }

  // Writes the case's file with ImageMagick and returns ImageMagick's own
  // reading of it.
  std::vector<uint32_t> Convert(const BmpCase& c, const std::string& name) {
    // The reference is read back from the BMP, not taken from the source picture, because codings
    // such as monochrome or RGB555 change the colours on writing.
    const fs::path bmp = folder_ / name;
    const std::string write =
        "convert " + (root_ / (c.many ? "many.ppm" : "few.ppm")).string() + " " + c.options + bmp.string();
    const std::string read = "convert " + bmp.string() + " -depth 8 ppm:" + (root_ / (name + ".ppm")).string();
    EXPECT_EQ(std::system(write.c_str()), 0) << write;
    EXPECT_EQ(std::system(read.c_str()), 0) << read;
    return ReadPnm(root_ / (name + ".ppm")).rgb;
  }

  std::vector<uint32_t> Import(const std::string& name, int16_t* bits) {
    ImpBmp* bmp = nullptr;
    EXPECT_EQ(IMP_BmpOpen(&bmp, 0, "!", name.c_str()), ERR_NONE) << name;
    // The failure is already recorded; the empty result keeps the null handle from being used.
    if (!bmp) return {};
    int32_t width = 0, height = 0;
    IMP_BmpInfo(bmp, &width, &height, bits, nullptr, nullptr);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    // The fill value is no 24-bit colour, so a pixel that no run delivers shows up as a
    // difference.
    std::vector<uint32_t> colors(size_t(kWidth * kHeight), 0xFFFFFFFF);
    // The lambda captures nothing, so the buffer's address travels in user. Each run is stored by
    // its own coordinates, whatever order the rows come in: x = 2, y = 1 goes to index 15.
    const auto keep = [](uintptr_t user, int32_t x, int32_t y, const uint32_t* run, int32_t count) -> ErrCode {
      std::copy_n(run, count, reinterpret_cast<uint32_t*>(user) + y * kWidth + x);
      return ERR_NONE;
    };
    EXPECT_EQ(IMP_BmpRows(bmp, keep, reinterpret_cast<uintptr_t>(colors.data())), ERR_NONE);
    IMP_BmpClose(&bmp);
    return colors;
  }

  fs::path folder_;
};

TEST_F(GfxBmpInteropTest, EveryCodingImportsToImageMagicksColours) {
  for (const BmpCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".bmp";
    const std::vector<uint32_t> expected = Convert(c, name);
    // Without this stop, a failed conversion and a failed import would both give empty vectors and
    // compare as equal.
    ASSERT_EQ(expected.size(), size_t(kWidth * kHeight));
    int16_t bits = 0;
    EXPECT_EQ(Import(name, &bits), expected);
    EXPECT_EQ(bits, c.bits);
  }
}

// ImageMagick writes the bottom row first; the same file with its rows
// turned over and a negative height is a top-down file of the same picture.
TEST_F(GfxBmpInteropTest, TopDownFilesImportAsTheirBottomUpTwins) {
  // These are the uncompressed cases of 8, 16 and 24 bits. Run-length coded rows have no fixed
  // stride and couldn't be turned over this way.
  for (const BmpCase& c : {kCases[2], kCases[4], kCases[6]}) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".bmp", flipped = std::string(c.name) + "-down.bmp";
    const std::vector<uint32_t> expected = Convert(c, name);
    Bytes file = ReadBytes(folder_ / name);
    // Bytes 10 to 13 hold the start of the pixel data, low byte first. The headers and any palette
    // before it are copied unchanged.
    const uint32_t offset = file[10] | (file[11] << 8) | (file[12] << 16) | (uint32_t(file[13]) << 24);
    // Rows are padded to whole 32-bit words: at 24 bits, 13 pixels take 39 bytes and the stride is
    // 343 / 32 * 4 = 40.
    const size_t stride = size_t((kWidth * c.bits + 31) / 32 * 4);
    Bytes turned(file.begin(), file.begin() + offset);
    for (int32_t row = kHeight - 1; row >= 0; --row) {
      turned.insert(turned.end(), file.begin() + offset + row * stride, file.begin() + offset + (row + 1) * stride);
    }
    const int32_t negative = -kHeight;
    // The height field is at byte 22, which isn't aligned for an int32_t, hence the memcpy. Import
    // still expects the height to be reported as positive 7.
    std::memcpy(&turned[22], &negative, 4);
    WriteFile(folder_ / flipped, turned);
    int16_t bits = 0;
    EXPECT_EQ(Import(flipped, &bits), expected);
  }
}

TEST_F(GfxBmpInteropTest, TheBackgroundOfAnImageMagickFileHoldsItsColours) {
  const std::vector<uint32_t> expected = Convert(kCases[6], "quillome_bg.bmp");
  ASSERT_EQ(GFX_ImportBackground(0, "!", "quillome_bg.bmp", 0, "!", "quillome", 16), ERR_NONE);
  const Bytes file = ReadBytes(folder_ / "quillome_13x7x16.dat");
  // The pixels start at byte 32 and follow each other without row padding, two bytes each: 32 + 13
  // * 7 * 2 = 214.
  ASSERT_EQ(file.size(), size_t(32 + kWidth * kHeight * 2));
  for (size_t i = 0; i < expected.size(); ++i) {
    // Pixels are stored low byte first. The expected colour is reduced to 16 bits too, since the
    // stored pixel can't hold all 24.
    const uint16_t pixel = uint16_t(file[32 + 2 * i] | (file[33 + 2 * i] << 8));
    EXPECT_EQ(pixel, GFX_ColorToPixel(expected[i], 16)) << i;
  }
}

}  // namespace
