// Windows BMP files: every coding the import accepts, files that lie about
// their sizes, offsets and counts, and the background picture file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx_fixture.h"
#include "machine/bigendian.h"
#include "image/background.h"
#include "image/imp_bmp.h"

namespace {

// Emits the low byte first, the byte order of BMP fields, whatever the machine's own order is.
// PutLe32 does the same for four bytes.
void PutLe16(Bytes& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}
void PutLe32(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}
// Overwrites four bytes in place and does not grow the buffer, so at + 4 must lie within the bytes
// already there.
void SetLe32(Bytes& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// The fields BmpFile writes down. Nothing checks that they agree with each other, so a test can
// describe a picture whose header contradicts its tables or pixels.
struct BmpLayout {
  int32_t width = 1, height = 1;  // a negative height stores the top row first
  uint16_t bits = 24;
  uint32_t compression = 0;
  // Written low byte first, an entry such as 0x00FF8040 becomes 40 80 FF 00: blue, green, red and
  // a zero, the order of a BMP palette.
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<uint32_t> masks;    // written after a 40-byte header
  // Sizes above 40 make room for the longer header's extra fields. BmpFile leaves those zero, and
  // a test patches the ones it needs.
  uint32_t infoSize = 40;
  Bytes pixels;  // the pixel data as the file holds it
};

// Lays out the 14-byte file header, the info header, the masks, the palette and then the pixels,
// without gaps. The pixel offset follows from the sizes: with a 40-byte header and two palette
// entries it is 14 + 40 + 8 = 62. The pixels end the file, so any shortening cuts into them.
Bytes BmpFile(const BmpLayout& layout) {
  const uint32_t tables = uint32_t(layout.masks.size() * 4 + layout.palette.size() * 4);
  const uint32_t offset = 14 + layout.infoSize + tables;
  Bytes out = {'B', 'M'};
  PutLe32(out, offset + uint32_t(layout.pixels.size()));
  PutLe32(out, 0);
  PutLe32(out, offset);
  PutLe32(out, layout.infoSize);
  PutLe32(out, uint32_t(layout.width));
  PutLe32(out, uint32_t(layout.height));
  PutLe16(out, 1);
  PutLe16(out, layout.bits);
  PutLe32(out, layout.compression);
  PutLe32(out, uint32_t(layout.pixels.size()));
  PutLe32(out, 2835);
  PutLe32(out, 2835);
  PutLe32(out, uint32_t(layout.palette.size()));
  PutLe32(out, 0);
  // The fields above fill exactly 14 + 40 bytes, so this adds nothing for a 40-byte header. With
  // infoSize 108 it appends 68 zero bytes, which must be there before the tables because the pixel
  // offset counts them.
  out.resize(14 + layout.infoSize, 0);
  for (uint32_t mask : layout.masks) PutLe32(out, mask);
  for (uint32_t color : layout.palette) PutLe32(out, color);
  out.insert(out.end(), layout.pixels.begin(), layout.pixels.end());
  return out;
}

// Rows in file order from pixel values, each padded to 4 bytes.
Bytes PackRows(int32_t width, int32_t rows, uint16_t bits, const std::function<uint32_t(int32_t, int32_t)>& value) {
  // Rounds the row's bits up to whole 32-bit words. Five pixels of 24 bits are 120 bits: (120 +
  // 31) / 32 * 4 = 16 bytes, 15 of pixels and one of padding.
  const size_t stride = size_t((width * bits + 31) / 32 * 4);
  Bytes out;
  for (int32_t row = 0; row < rows; ++row) {
    Bytes line(stride, 0);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t v = value(x, row);
      if (bits >= 8) {
        for (int i = 0; i < bits / 8; ++i) line[size_t(x * bits / 8 + i)] = uint8_t(v >> (8 * i));
      } else {
        // The leftmost pixel takes the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0,
        // both into byte 0, hence the OR. A value must fit in its bits, or it would run into the
        // pixel to its left.
        line[size_t(x * bits / 8)] |= uint8_t(v << (8 - bits - x * bits % 8));
      }
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

// Decoded colours keep their top byte zero, so this value can't be mistaken for one and marks a
// pixel the decoder did not hand over.
constexpr uint32_t kSkipped = 0xFFFFFFFF;

// A decoded picture as 0x00RRGGBB values, top row first whichever way the file stores its rows.
struct Decoded {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> colors;
  uint32_t At(int32_t x, int32_t y) const { return colors[size_t(y) * size_t(width) + size_t(x)]; }
};

// The row callback for IMP_BmpRows. The user value is a pointer to a Decoded whose width, height
// and colour buffer must be set before decoding starts. A call may cover just part of a row, as
// run-length files need, so it checks that x + count stays within the width and does not expect
// whole rows.
ErrCode Collect(uintptr_t user, int32_t x, int32_t y, const uint32_t* colors, int32_t count) {
  Decoded* decoded = reinterpret_cast<Decoded*>(user);
  EXPECT_GE(x, 0);
  EXPECT_LE(x + count, decoded->width);
  EXPECT_GE(y, 0);
  EXPECT_LT(y, decoded->height);
  for (int32_t i = 0; i < count; ++i) decoded->colors[size_t(y) * size_t(decoded->width) + size_t(x + i)] = colors[i];
  return ERR_NONE;
}

class BmpImportTest : public GfxTest {
 protected:
  void Write(const char* name, const Bytes& bytes) {
    FileRef* file = nullptr;
    ASSERT_EQ(FILE_Open(&file, 0, "!", name, FILE_MODE_WRITE), ERR_NONE);
    // Emptying the file first makes its length exactly that of the new bytes. The tests write the
    // same names again and again, and the tail of a longer predecessor would hide a file that is
    // too short.
    ASSERT_EQ(FILE_SetSize(file, 0), ERR_NONE);
    ASSERT_EQ(FILE_Write(file, bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    FILE_Close(&file);
  }

  // A file that cannot be opened gives empty bytes, the same as an empty file. Tests use this to
  // check that no output was written.
  Bytes Read(const char* name) {
    FileRef* file = nullptr;
    if (FILE_Open(&file, 0, "!", name, FILE_MODE_READ) != ERR_NONE) return {};
    Bytes bytes(size_t(FILE_Size(file)));
    FILE_Read(file, bytes.data(), int32_t(bytes.size()));
    FILE_Close(&file);
    return bytes;
  }

  // Opens the bytes as a BMP file; the result of the open.
  ErrCode Open(const Bytes& bytes, ImpBmp** bmp) {
    Write("test.bmp", bytes);
    return IMP_BmpOpen(bmp, 0, "!", "test.bmp");
  }

  // Opens, sizes the buffer from the header, decodes and closes. The checks are EXPECT because
  // ASSERT cannot be used in a function that returns a value; a refused file therefore returns an
  // empty 0 x 0 picture after recording the failure.
  Decoded Decode(const Bytes& bytes) {
    Decoded decoded;
    ImpBmp* bmp = nullptr;
    const ErrCode opened = Open(bytes, &bmp);
    EXPECT_EQ(opened, ERR_NONE);
    if (opened != ERR_NONE) return decoded;
    IMP_BmpInfo(bmp, &decoded.width, &decoded.height, nullptr, nullptr, nullptr);
    // Must come after IMP_BmpInfo and before IMP_BmpRows, since Collect writes straight into this
    // buffer. The kSkipped filling shows afterwards which pixels were left out.
    decoded.colors.assign(size_t(decoded.width) * size_t(decoded.height), kSkipped);
    EXPECT_EQ(IMP_BmpRows(bmp, Collect, reinterpret_cast<uintptr_t>(&decoded)), ERR_NONE);
    IMP_BmpClose(&bmp);
    EXPECT_EQ(bmp, nullptr);
    return decoded;
  }
};

// A 5 x 3 test picture: colours that differ in every pixel.
uint32_t TestColor(int32_t x, int32_t y) { return uint32_t(0x102030 * (x + 1) + 0x050607 * (y + 1)) & 0xFFFFFF; }

// Both files describe the same picture, and the height must come back as 3 even where the header
// says -3. The width of 5 leaves a padding byte in each row, so a decoder that ignored the padding
// would shift the later rows.
TEST_F(BmpImportTest, TwentyFourBitRowsRunBottomUpOrTopDown) {
  for (const bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    BmpLayout layout;
    layout.width = 5;
    layout.height = topDown ? -3 : 3;
    layout.bits = 24;
    // Row 0 of the file is picture row 2 when stored bottom-up and picture row 0 when stored
    // top-down.
    layout.pixels = PackRows(5, 3, 24, [&](int32_t x, int32_t row) { return TestColor(x, topDown ? row : 2 - row); });
    const Decoded decoded = Decode(BmpFile(layout));
    ASSERT_EQ(decoded.width, 5);
    ASSERT_EQ(decoded.height, 3);
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(decoded.At(x, y), TestColor(x, y)) << x << "," << y;
    }
  }
}

// The parameter is the number of bits per pixel.
class BmpPaletteTest : public BmpImportTest, public testing::WithParamInterface<uint16_t> {};

TEST_P(BmpPaletteTest, IndexesLookUpThePalette) {
  const uint16_t bits = GetParam();
  const uint32_t count = 1u << bits;
  BmpLayout layout;
  layout.width = 7;
  layout.height = 2;
  layout.bits = bits;
  // Stops at 16 entries, so the 8-bit file has a palette shorter than its 256 possible indexes and
  // the count in the header must be respected. The small addition sets green apart from red and
  // blue in two entries of three: entry 1 is 0x111211.
  for (uint32_t i = 0; i < std::min(count, 16u); ++i) layout.palette.push_back(0x111111 * i + 0x000100 * (i % 3));
  layout.pixels =
      PackRows(7, 2, bits, [&](int32_t x, int32_t row) { return uint32_t(x + 7 * row) % layout.palette.size(); });
  ImpBmp* bmp = nullptr;
  ASSERT_EQ(Open(BmpFile(layout), &bmp), ERR_NONE);
  const uint32_t* palette = nullptr;
  uint16_t paletteCount = 0;
  int16_t bitsPerPixel = 0;
  ASSERT_EQ(IMP_BmpInfo(bmp, nullptr, nullptr, &bitsPerPixel, &palette, &paletteCount), ERR_NONE);
  EXPECT_EQ(bitsPerPixel, bits);
  EXPECT_EQ(paletteCount, layout.palette.size());
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette[1], layout.palette[1]);
  IMP_BmpClose(&bmp);
  const Decoded decoded = Decode(BmpFile(layout));
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 7; ++x) {
      // The rows were packed bottom-up, so picture row 0 is file row 1, hence 1 - y.
      EXPECT_EQ(decoded.At(x, y), layout.palette[uint32_t(x + 7 * (1 - y)) % layout.palette.size()]) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bits, BmpPaletteTest, testing::Values(1, 2, 4, 8));

TEST_F(BmpImportTest, SixteenBitsAreFiveFiveFiveUnlessMasksSayOtherwise) {
  BmpLayout plain;
  plain.width = 3;
  plain.bits = 16;
  // One pixel each with the full red, green and blue field of the 5-5-5 layout. The file carries
  // no masks, so this is the default layout.
  plain.pixels = PackRows(3, 1, 16, [](int32_t x, int32_t) {
    return std::vector<uint32_t>{0x7C00, 0x03E0, 0x001F}[size_t(x)];
  });
  Decoded decoded = Decode(BmpFile(plain));
  EXPECT_EQ(decoded.colors, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF}));

  BmpLayout masked = plain;
  masked.compression = 3;
  masked.masks = {0xF800, 0x07E0, 0x001F};
  // Under 5-6-5 masks the green 0x0400 is 32 of 63 and the blue 0x0010 is 16 of 31. They must
  // widen to 0x82 and 0x84; merely shifting them up would give 0x80 for both.
  masked.pixels = PackRows(3, 1, 16, [](int32_t x, int32_t) {
    return std::vector<uint32_t>{0xF800, 0x0400, 0x0010}[size_t(x)];
  });
  decoded = Decode(BmpFile(masked));
  EXPECT_EQ(decoded.colors, (std::vector<uint32_t>{0xFF0000, 0x008200, 0x000084}));
}

TEST_F(BmpImportTest, ThirtyTwoBitsTakeTheirMasksFromALongHeader) {
  BmpLayout layout;
  layout.width = 2;
  layout.bits = 32;
  layout.compression = 3;
  // A 108-byte header holds the masks itself, from offset 54 on. The layout's own mask list stays
  // empty, so no masks follow the header, and the three are patched in below.
  layout.infoSize = 108;
  layout.pixels = PackRows(2, 1, 32, [](int32_t x, int32_t) { return x == 0 ? 0x00C0FFEEu : 0xFF123456u; });
  Bytes file = BmpFile(layout);
  SetLe32(file, 54, 0x0000FF00);  // red in the second byte
  SetLe32(file, 58, 0x00FF0000);  // green in the third
  SetLe32(file, 62, 0xFF000000);  // blue in the top byte
  const Decoded decoded = Decode(file);
  // For 0x00C0FFEE the second byte FF is red, the third C0 is green and the top 00 is blue, giving
  // 0xFFC000. In 0xFF123456 the same bytes are 34, 12 and FF.
  EXPECT_EQ(decoded.colors, (std::vector<uint32_t>{0xFFC000, 0x3412FF}));
  layout.compression = 0;  // without bit fields: 8-8-8 in the low bytes
  EXPECT_EQ(Decode(BmpFile(layout)).colors, (std::vector<uint32_t>{0xC0FFEE, 0x123456}));
}

TEST_F(BmpImportTest, RunLengthEightHandsOverRunsAndSkipsWhatItMovesPast) {
  BmpLayout layout;
  layout.width = 6;
  layout.height = 3;
  layout.bits = 8;
  layout.compression = 1;
  layout.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // A pair with a nonzero first byte is a run of count and index. A zero starts an escape: 0 ends
  // the row, 1 ends the picture, 2 moves, and 3 or more is a number of literals. Literals are
  // padded to an even length, which is why a 0 follows the three indexes.
  layout.pixels = {
      3, 1, 0, 3, 2, 3, 1, 0, 0, 0,  // bottom row: 3 x red, the literals green, blue, red, end of row
      0, 2, 2, 0,                    // move right 2
      2, 2, 0, 0,                    // 2 x green, end of row
      6, 3,                          // top row: 6 x blue
      0, 1,                          // end of the picture
  };
  const Decoded decoded = Decode(BmpFile(layout));
  constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, S = kSkipped;
  // Top row first. In the middle row the two pixels jumped over by the move and the two left when
  // the row ended both stay skipped.
  EXPECT_EQ(decoded.colors, (std::vector<uint32_t>{B, B, B, B, B, B, S, S, G, G, S, S, R, R, R, G, B, R}));
}

TEST_F(BmpImportTest, TheCallbackCanStopTheDecoding) {
  BmpLayout layout;
  layout.width = 2;
  layout.height = 4;
  layout.pixels = PackRows(2, 4, 24, [](int32_t, int32_t) { return 0u; });
  ImpBmp* bmp = nullptr;
  ASSERT_EQ(Open(BmpFile(layout), &bmp), ERR_NONE);
  // Static because a lambda passed as a plain function pointer cannot capture; a static local can
  // be used without a capture. It is set to 0 separately so that a repeated run of the test in one
  // process starts afresh.
  static int rows;
  rows = 0;
  const auto stopAtTwo = [](uintptr_t, int32_t, int32_t, const uint32_t*, int32_t) -> ErrCode {
    return ++rows == 2 ? ErrCode(0x1234) : ErrCode(ERR_NONE);
  };
  // The callback's own code comes back unchanged, and the count of 2 shows that it was not called
  // again after returning it.
  EXPECT_EQ(IMP_BmpRows(bmp, stopAtTwo, 0), 0x1234);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(IMP_BmpRows(bmp, nullptr, 0), ERR_IMP_FAILED);
  IMP_BmpClose(&bmp);
}

// ---------------------------------------------------------------------------
// Files that lie

BmpLayout Good24() {
  // Four pixels of 3 bytes fill 12 bytes, so the rows have no padding and the file is 54 + 36 = 90
  // bytes. Its last byte belongs to a pixel.
  BmpLayout layout;
  layout.width = 4;
  layout.height = 3;
  layout.pixels = PackRows(4, 3, 24, [](int32_t x, int32_t y) { return TestColor(x, y); });
  return layout;
}

// The two palette entries lie at offset 54 and the pixels at 62; the file is 74 bytes long.
BmpLayout Good8() {
  BmpLayout layout = Good24();
  layout.bits = 8;
  layout.palette = {0x000000, 0xFFFFFF};
  layout.pixels = PackRows(4, 3, 8, [](int32_t x, int32_t) { return uint32_t(x % 2); });
  return layout;
}

BmpLayout GoodRle() {
  BmpLayout layout = Good8();
  layout.compression = 1;
  // Rows of 4 white, 4 black and 3 white from the bottom up. The last row stops one pixel short,
  // which is allowed: that pixel is simply skipped.
  layout.pixels = {4, 1, 0, 0, 4, 0, 0, 0, 3, 1, 0, 1};
  return layout;
}

// Writers pad a row's pixels to a multiple of four with a run that reaches
// past the row's end; those pixels are not the picture's.
TEST_F(BmpImportTest, RunsPastARowsEndAreCutThere) {
  BmpLayout layout = GoodRle();  // 4 x 3
  // The bottom row is 3 white and a black run of 2, of which one pixel fits. The next row has 6
  // literals for 4 places, the top row a run of 9. What is cut does not wrap into the following
  // row.
  layout.pixels = {3, 1, 2, 0, 0, 0, 0, 6, 1, 1, 1, 1, 1, 1, 0, 0, 9, 1, 0, 1};
  const Decoded decoded = Decode(BmpFile(layout));
  constexpr uint32_t W = 0xFFFFFF, K = 0x000000;
  EXPECT_EQ(decoded.colors, (std::vector<uint32_t>{W, W, W, W, W, W, W, W, W, W, W, K}));
}

// The file is a function, so its bytes are built when the test runs and not while the tests are
// registered. The name becomes part of the test's name and must be unique and made of letters and
// digits.
struct HostileCase {
  const char* name;
  std::function<Bytes()> file;
  ErrCode expected;
};

// Patches a copy and returns it. It writes four bytes, so a 16-bit field takes its neighbour
// along: 0x00180002 at offset 26 sets 2 planes and repeats the 24 bits.
Bytes With(Bytes file, size_t at, uint32_t value) {
  SetLe32(file, at, value);
  return file;
}

Bytes Cut(Bytes file, size_t size) {
  file.resize(size);
  return file;
}

BmpLayout Changed(BmpLayout layout, const std::function<void(BmpLayout&)>& change) {
  change(layout);
  return layout;
}

class BmpHostileTest : public BmpImportTest, public testing::WithParamInterface<HostileCase> {};

// The refusal must come from the open itself, even for broken run-length data, so that no pixel
// reaches a callback first. The pointer must stay null, leaving the caller nothing to close.
TEST_P(BmpHostileTest, IsRefusedAtTheOpen) {
  ImpBmp* bmp = nullptr;
  EXPECT_EQ(Open(GetParam().file(), &bmp), GetParam().expected);
  EXPECT_EQ(bmp, nullptr);
}

// The patched offsets are the fields BmpFile writes: 10 the pixel offset, 14 the header size, 18
// the width, 22 the height, 26 planes and bits, 30 the compression, 46 the palette count. The
// expected codes tell apart a file that isn't a BMP, a coding the import does not take and a file
// that contradicts itself.
INSTANTIATE_TEST_SUITE_P(
    Files, BmpHostileTest,
    testing::Values(
        HostileCase{"Empty", [] { return Bytes{}; }, ERR_IMP_NOT_BMP},
        HostileCase{"WrongMagic", [] { return With(BmpFile(Good24()), 0, 0x4D42 ^ 0x2020); }, ERR_IMP_NOT_BMP},
        HostileCase{"OnlyTheMagic",
                    [] {
                      // With the magic in place the answer changes from not a BMP to damaged.
                      return Bytes{'B', 'M'};
                    },
                    ERR_IMP_DAMAGED},
        HostileCase{"HeaderCut", [] { return Cut(BmpFile(Good24()), 40); }, ERR_IMP_DAMAGED},
        HostileCase{"CoreHeader", [] { return With(BmpFile(Good24()), 14, 12); }, ERR_IMP_DAMAGED},
        HostileCase{"HeaderPastTheFile", [] { return With(BmpFile(Good24()), 14, 0x7FFFFFFF); }, ERR_IMP_DAMAGED},
        HostileCase{"NoWidth", [] { return With(BmpFile(Good24()), 18, 0); }, ERR_IMP_DAMAGED},
        HostileCase{"NegativeWidth", [] { return With(BmpFile(Good24()), 18, uint32_t(-4)); }, ERR_IMP_DAMAGED},
        HostileCase{"NoHeight", [] { return With(BmpFile(Good24()), 22, 0); }, ERR_IMP_DAMAGED},
        HostileCase{"LowestHeight", [] { return With(BmpFile(Good24()), 22, 0x80000000); }, ERR_IMP_DAMAGED},
        HostileCase{"HugeWidth", [] { return With(BmpFile(Good24()), 18, 100000); }, ERR_IMP_DAMAGED},
        HostileCase{"HugeArea", [] { return With(With(BmpFile(Good24()), 18, 8000), 22, 8000); }, ERR_IMP_DAMAGED},
        HostileCase{"TwoPlanes", [] { return With(BmpFile(Good24()), 26, 0x00180002); }, ERR_IMP_DAMAGED},
        HostileCase{"ThreeBits", [] { return With(BmpFile(Good24()), 26, 0x00030001); }, ERR_IMP_DAMAGED},
        HostileCase{"RunLengthFour", [] { return With(BmpFile(Good8()), 30, 2); }, ERR_IMP_COMPRESSION},
        HostileCase{"Jpeg", [] { return With(BmpFile(Good24()), 30, 4); }, ERR_IMP_COMPRESSION},
        HostileCase{"BitFieldsOfOneBit",
                    [] {
                      return BmpFile(Changed(Good8(), [](BmpLayout& s) {
                        s.bits = 1;
                        s.compression = 3;
                        s.masks = {1, 1, 1};
                      }));
                    },
                    ERR_IMP_COMPRESSION},
        HostileCase{"RunLengthOfTwentyFourBits", [] { return With(BmpFile(Good24()), 30, 1); }, ERR_IMP_DAMAGED},
        HostileCase{"PaletteTooLong", [] { return With(BmpFile(Good8()), 46, 257); }, ERR_IMP_DAMAGED},
        HostileCase{"PalettePastTheFile", [] { return With(Cut(BmpFile(Good8()), 60), 46, 200); }, ERR_IMP_DAMAGED},
        HostileCase{"PixelsBeforeThePalette", [] { return With(BmpFile(Good8()), 10, 54); }, ERR_IMP_DAMAGED},
        HostileCase{"PixelsPastTheFile", [] { return With(BmpFile(Good24()), 10, 0x7FFFFFF0); }, ERR_IMP_DAMAGED},
        HostileCase{"RowsOneByteShort",
                    [] {
                      Bytes f = BmpFile(Good24());
                      // Takes the last byte of the top row's last pixel; the rows have no padding
                      // that could absorb the loss.
                      f.pop_back();
                      return f;
                    },
                    ERR_IMP_DAMAGED},
        HostileCase{"MasksPastTheFile",
                    [] {
                      return Cut(BmpFile(Changed(Good24(),
                                                 [](BmpLayout& s) {
                                                   s.bits = 16;
                                                   s.compression = 3;
                                                   s.masks = {0x7C00, 0x3E0, 0x1F};
                                                   // The masks occupy offsets 54 to 65, so the cut at
                                                   // 60 falls inside the second one. No pixels are
                                                   // needed to show that.
                                                   s.pixels.clear();
                                                 })),
                                 60);
                    },
                    ERR_IMP_DAMAGED},
        HostileCase{"MaskWithAGap",
                    [] {
                      return BmpFile(Changed(Good24(), [](BmpLayout& s) {
                        s.bits = 32;
                        s.compression = 3;
                        // The red mask has two separate groups of bits, 12 to 15 and 20 to 23,
                        // which no single shift can turn into a colour value.
                        s.masks = {0xF0F000, 0xFF00, 0xFF};
                        // Repacked for 32 bits because Good24's 36 bytes of pixels would be too
                        // few for the 48 needed, and short rows are refused with the same code.
                        s.pixels = PackRows(4, 3, 32, [](int32_t, int32_t) { return 0u; });
                      }));
                    },
                    ERR_IMP_DAMAGED},
        HostileCase{"MaskWiderThanThePixel",
                    [] {
                      return BmpFile(Changed(Good24(), [](BmpLayout& s) {
                        s.bits = 16;
                        s.compression = 3;
                        // The red mask covers bits 16 to 20, all of them above a 16-bit pixel.
                        s.masks = {0x1F0000, 0x3E0, 0x1F};
                        s.pixels = PackRows(4, 3, 16, [](int32_t, int32_t) { return 0u; });
                      }));
                    },
                    ERR_IMP_DAMAGED},
        HostileCase{"RunBelowThePicture",
                    [] { return BmpFile(Changed(GoodRle(), [](BmpLayout& s) { s.pixels = {0, 2, 0, 3, 1, 1}; })); },
                    ERR_IMP_DAMAGED},
        HostileCase{"LiteralsPastTheFile",
                    [] { return BmpFile(Changed(GoodRle(), [](BmpLayout& s) {
                           // Announces four literals, but the file ends after two.
                           s.pixels = {0, 4, 1, 1};
                         })); },
                    ERR_IMP_DAMAGED},
        HostileCase{"MovePastThePicture",
                    [] { return BmpFile(Changed(GoodRle(), [](BmpLayout& s) { s.pixels = {0, 2, 1, 9, 1, 1}; })); },
                    ERR_IMP_DAMAGED},
        HostileCase{"MoveCut", [] { return BmpFile(Changed(GoodRle(), [](BmpLayout& s) {
                                      // A move needs a step right and a step up; the file ends
                                      // before the second.
                                      s.pixels = {0, 2, 1};
                                    })); },
                    ERR_IMP_DAMAGED},
        HostileCase{"RowsPastThePicture",
                    [] { return BmpFile(Changed(GoodRle(), [](BmpLayout& s) { s.pixels = {0, 0, 0, 0, 0, 0, 1, 1}; })); },
                    ERR_IMP_DAMAGED}),
    [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

TEST_F(BmpImportTest, AMissingFileIsRefused) {
  ImpBmp* bmp = nullptr;
  EXPECT_EQ(IMP_BmpOpen(&bmp, 0, "!", "missing.bmp"), ERR_IMP_FAILED);
  EXPECT_EQ(IMP_BmpOpen(nullptr, 0, "!", "missing.bmp"), ERR_IMP_FAILED);
  EXPECT_EQ(IMP_BmpInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), ERR_IMP_FAILED);
  // Closing must accept both a pointer that is already null and no pointer at all.
  IMP_BmpClose(&bmp);
  IMP_BmpClose(nullptr);
}

// Every shorter copy of a good file and files with bytes changed here and
// there open or are refused; none reads outside its bytes (the sanitizer
// run watches that).
TEST_F(BmpImportTest, CutAndChangedFilesNeverReadOutsideTheirBytes) {
  const BmpLayout layouts[] = {Good24(), Good8(), GoodRle(), Changed(Good24(), [](BmpLayout& s) {
                             s.bits = 16;
                             s.compression = 3;
                             s.masks = {0xF800, 0x7E0, 0x1F};
                             s.pixels = PackRows(4, 3, 16, [](int32_t x, int32_t) { return uint32_t(x * 0x1111); });
                           })};
  uint32_t seed = 12345;
  for (const BmpLayout& layout : layouts) {
    const Bytes file = BmpFile(layout);
    for (size_t size = 0; size < file.size(); ++size) {
      ImpBmp* bmp = nullptr;
      const ErrCode opened = Open(Cut(file, size), &bmp);
      // An uncompressed file needs all its bytes, as its pixels run to the very end, so each
      // shorter copy must be refused. A run-length file may still be readable without its end, for
      // example when just the end mark is lost, so for it either answer is accepted.
      if (layout.compression != 1) {
        EXPECT_NE(opened, ERR_NONE) << size;
      }
      if (opened == ERR_NONE) {
        Decoded decoded;
        IMP_BmpInfo(bmp, &decoded.width, &decoded.height, nullptr, nullptr, nullptr);
        decoded.colors.assign(size_t(decoded.width) * size_t(decoded.height), 0);
        // A shortened file that was accepted must also decode without an error, because the open
        // has already gone through its runs.
        EXPECT_EQ(IMP_BmpRows(bmp, Collect, reinterpret_cast<uintptr_t>(&decoded)), ERR_NONE);
        IMP_BmpClose(&bmp);
      }
    }
    for (int round = 0; round < 300; ++round) {
      Bytes changed = file;
      for (int i = 0; i < 3; ++i) {
        // A fixed seed and wrapping unsigned arithmetic give the same changes in every run, so a
        // failure can be repeated. Position and value come from different bits of the seed.
        seed = seed * 1103515245 + 12345;
        changed[(seed >> 8) % changed.size()] = uint8_t(seed >> 20);
      }
      ImpBmp* bmp = nullptr;
      if (Open(changed, &bmp) != ERR_NONE) continue;
      Decoded decoded;
      IMP_BmpInfo(bmp, &decoded.width, &decoded.height, nullptr, nullptr, nullptr);
      decoded.colors.assign(size_t(decoded.width) * size_t(decoded.height), 0);
      // The result is left unchecked, unlike for the shortened files: what matters here is that
      // Collect's range checks hold for whatever the changed header claims.
      IMP_BmpRows(bmp, Collect, reinterpret_cast<uintptr_t>(&decoded));
      IMP_BmpClose(&bmp);
    }
  }
}

// ---------------------------------------------------------------------------
// The background picture file

uint32_t Be32At(const Bytes& bytes, size_t at) { return BE_Read32(&bytes.at(at + 3) - 3); }

TEST_F(BmpImportTest, TheBackgroundFileHoldsTheHeaderAndThePixelsAtTheDepth) {
  BmpLayout layout;
  layout.width = 3;
  layout.height = 2;
  const uint32_t top[] = {0xFF0000, 0x808080, 0xFF8040}, bottom[] = {0x000000, 0xFFFFFF, 0x336699};
  layout.pixels = PackRows(3, 2, 24, [&](int32_t x, int32_t row) { return row == 0 ? bottom[x] : top[x]; });
  Write("quillome_bg.bmp", BmpFile(layout));
  for (int16_t depth : {8, 16, 24}) {
    SCOPED_TRACE(depth);
    ASSERT_EQ(GFX_ImportBackground(0, "!", "quillome_bg.bmp", 0, "!", "bg", depth), ERR_NONE);
    // The import makes the name itself from the base name, width, height and depth, as in
    // bg_3x2x16.dat.
    const std::string name = "bg_3x2x" + std::to_string(depth) + ".dat";
    const Bytes file = Read(name.c_str());
    const uint32_t pixelBytes = 3 * 2 * uint32_t(depth) / 8;
    ASSERT_EQ(file.size(), 32 + pixelBytes);
    EXPECT_EQ(Be32At(file, 0), FCC("BDRP"));
    // The second word counts what follows the first 8 bytes: the remaining 24 bytes of header plus
    // the pixels. At 16 bits that is 24 + 12 = 36 in a file of 44 bytes.
    EXPECT_EQ(Be32At(file, 4), pixelBytes + 24);
    EXPECT_EQ(Be32At(file, 8), 0u);
    EXPECT_EQ(Be32At(file, 12), 3u);
    EXPECT_EQ(Be32At(file, 16), 2u);
    EXPECT_EQ(Be32At(file, 20), uint32_t(depth));
    EXPECT_EQ(Be32At(file, 24), 0u);
    EXPECT_EQ(Be32At(file, 28), 0u);
    Bytes expected;
    // The output runs from the top row down, although the BMP was stored bottom-up, and has no
    // padding: at 8 bits the 3-byte rows follow each other directly. The pixels are low byte first
    // while the header is big-endian.
    for (const uint32_t* row : {top, bottom}) {
      for (int x = 0; x < 3; ++x) {
        const uint32_t color = row[x];
        if (depth == 8) expected.push_back(uint8_t(GFX_ColorToPixel(color, 8)));
        if (depth == 16) PutLe16(expected, uint16_t(GFX_ColorToPixel(color, 16)));
        if (depth == 24) expected.insert(expected.end(), {uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16)});
      }
    }
    EXPECT_EQ(Bytes(file.begin() + 32, file.end()), expected);
  }
  // The loop above takes its expected pixels from GFX_ColorToPixel, so a change there would go
  // unnoticed. These two literal bytes pin the 16-bit format down.
  EXPECT_EQ(Read("bg_3x2x16.dat")[32], 0x00) << "red 0x7C00, low byte first";
  EXPECT_EQ(Read("bg_3x2x16.dat")[33], 0x7C);
}

TEST_F(BmpImportTest, SkippedPixelsStayZeroAndAnOlderFileIsReplacedWhole) {
  // Longer than the new file of 32 + 18 bytes and filled with a value the result must not contain,
  // so both an old tail and old bytes in skipped pixels would show.
  Write("pic_6x3x8.dat", Bytes(500, 0xEE));
  BmpLayout layout;
  layout.width = 6;
  layout.height = 3;
  layout.bits = 8;
  layout.compression = 1;
  layout.palette = {0x000000, 0xFFFFFF};
  layout.pixels = {0, 2, 3, 1, 2, 0, 0, 1};  // move to (3, middle row), 2 x black, end
  Write("run.bmp", BmpFile(layout));
  ASSERT_EQ(GFX_ImportBackground(0, "!", "run.bmp", 0, "!", "pic", 8), ERR_NONE);
  const Bytes file = Read("pic_6x3x8.dat");
  ASSERT_EQ(file.size(), 32u + 18u);
  Bytes expected(18, 0);
  // Black is 255 at this depth, which tells the two drawn pixels apart from the skipped ones at 0.
  // Row 1 starts at 6, and the run begins at x = 3.
  expected[6 + 3] = 255;
  expected[6 + 4] = 255;
  EXPECT_EQ(Bytes(file.begin() + 32, file.end()), expected);
}

TEST_F(BmpImportTest, TheBackgroundNeedsADepthAndAGoodFile) {
  BmpLayout layout = Good24();
  Write("ok.bmp", BmpFile(layout));
  EXPECT_EQ(GFX_ImportBackground(0, "!", "ok.bmp", 0, "!", "bg", 4), ERR_GFX_BAD_ARGUMENT);
  EXPECT_EQ(GFX_ImportBackground(0, "!", "ok.bmp", 0, "!", "bg", 32), ERR_GFX_BAD_ARGUMENT);
  EXPECT_EQ(GFX_ImportBackground(0, "!", nullptr, 0, "!", "bg", 16), ERR_GFX_BAD_ARGUMENT);
  Write("bad.bmp", Bytes{'X', 'Y', 0, 0});
  // The error of the BMP open is passed on as it is. No picture size was read, so a stray output
  // file would carry the size 0x0 in its name.
  EXPECT_EQ(GFX_ImportBackground(0, "!", "bad.bmp", 0, "!", "bad", 16), ERR_IMP_NOT_BMP);
  EXPECT_TRUE(Read("bad_0x0x16.dat").empty());
}

}  // namespace
