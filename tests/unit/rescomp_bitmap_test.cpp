// The resource compiler's bitmaps: colour to pixel by depth, the Palm
// bitmap layout of an entry, and the 'BMAP' record made from pictures.
#include <string>

#include "bitmap.h"
#include "rescomp_support.h"

namespace {

using namespace std::string_literals;
using rescomp::Fcc;
using rescomp_test::ScratchFolder;
using rescomp_test::Text;

// Greys up to 0x0F turn into black's 255 and those from 0xF0 into white's 0, but the rule holds
// for equal channels only: 0x000001 is darker than 0x0F0F0F and still gets 215. Near-greys part
// ways too, 0x2C2D2E going to 208 and 0x2D2C2C to 197.
TEST(RescompBitmap, PaletteIndexFollowsTheSystemPaletteRule) {
  struct Case {
    uint32_t rgb;
    uint8_t index;
  };
  const Case cases[] = {
      {0x000000, 255}, {0xFFFFFF, 0},   {0x0F0F0F, 255}, {0x101010, 215}, {0x202020, 216}, {0x333333, 190},
      {0x808080, 220}, {0x999999, 50},  {0xCCCCCC, 25},  {0xEFEFEF, 224}, {0xF0F0F0, 0},   {0xFF0000, 125},
      {0x00FF00, 210}, {0x0000FF, 95},  {0xFFCCFF, 1},   {0xFFFFCC, 6},   {0xCCFFFF, 18},  {0x112233, 209},
      {0x2C2D2E, 208}, {0x2D2C2C, 197}, {0x000001, 215}, {0x5A0000, 179},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rescomp::PaletteIndex(c.rgb), c.index) << std::hex << c.rgb;
  }
}

// The values fit the highest pixel value less the top bits of the grey. For 0x80 at 4 bits that is
// 15 - 8 = 7, and for 0x7F it is 15 - 7 = 8. The coloured rows fit a plain average of the
// channels: red gives 255 / 3 = 0x55, so 15 - 5 = 10.
TEST(RescompBitmap, GreyDepthsCountFromWhite) {
  struct Case {
    uint32_t rgb;
    uint8_t one, two, four;
  };
  const Case cases[] = {
      {0xFFFFFF, 0, 0, 0},   {0x000000, 1, 3, 15},  {0x808080, 0, 1, 7},  {0x7F7F7F, 1, 2, 8},
      {0x404040, 1, 2, 11},  {0x3F3F3F, 1, 3, 12},  {0x101010, 1, 3, 14}, {0x0F0F0F, 1, 3, 15},
      {0xFF0000, 1, 2, 10},  {0xFFFF00, 0, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rgb);
    EXPECT_EQ(rescomp::PixelValue(c.rgb, 1), c.one);
    EXPECT_EQ(rescomp::PixelValue(c.rgb, 2), c.two);
    EXPECT_EQ(rescomp::PixelValue(c.rgb, 4), c.four);
    EXPECT_EQ(rescomp::PixelValue(c.rgb, 8), rescomp::PaletteIndex(c.rgb));
  }
}

// Three pixels a row, two rows: black, white, transparent; grey 0x80,
// black at half alpha (0x7F on white), red.
const rescomp::Picture kSmall{3, 2, {0xFF000000, 0xFFFFFFFF, 0x00123456, 0xFF808080, 0x80000000, 0xFFFF0000}};

TEST(RescompBitmap, PalmBitmapsHaveAVersionTwoHeaderAndPaddedRows) {
  struct Case {
    int depth;
    char transparent;  // the first value no visible pixel uses, else white's 0
    std::string rows;
  };
  // A transparent pixel is stored as the transparent value, whatever its colour bits hold. At 4
  // bits the visible pixels use 15, 0, 7, 8 and 10, so 1 is the first free value. At 1 bit the
  // first row 1 0 0 packs from the high bit down into 0x80, and the second, 0 1 1, into 0x60.
  const Case cases[] = {
      {1, 0, "\x80\0\x60\0"s},                      // 1 0 t | 0 1 1, rows padded to 16 bits; no value to spare
      {2, 0, "\xC0\0\x68\0"s},                      // 3 0 t | 1 2 2; all four values in use
      {4, 1, "\xF0\x10\x78\xA0"s},                  // 15 0 t=1 | 7 8 10
      {8, 1, "\xFF\x00\x01\x00\xDC\xDB\x7D\x00"s},  // 255 0 t=1 | 220 219 125, padded to 4 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    // The picture has two rows, so half of the expected data is one row. The header's row length
    // follows from it and needs no column of its own.
    const uint8_t rowBytes = uint8_t(c.rows.size() / 2);
    const std::string header =
        "\0\x03\0\x02\0"s + char(rowBytes) + "\x20\0"s + char(c.depth) + "\x02\0\0"s + c.transparent + "\xFF\0\0"s;
    EXPECT_EQ(Text(rescomp::PalmBitmap(kSmall, c.depth)), header + c.rows);
  }
}

// Without a transparent pixel the flag byte is 0 instead of 0x20, and the transparent value stays
// 0. The single black pixel still fills a row of two bytes.
TEST(RescompBitmap, OpaquePicturesHaveNoTransparencyFlag) {
  const rescomp::Picture opaque{1, 1, {0xFF000000}};
  EXPECT_EQ(Text(rescomp::PalmBitmap(opaque, 1)), "\0\x01\0\x01\0\x02\0\0\x01\x02\0\0\0\xFF\0\0\x80\0"s);
}

class RescompBitmapSource : public ScratchFolder {
 protected:
  // The source gets a path in the scratch folder, where the pictures it names without a folder are
  // written. Error messages start with this same path.
  std::vector<rescomp::Resource> CompileHere(const std::string& source) {
    return rescomp_test::Compile(source, PathOf("bitmaps.res"));
  }
};

// The first resource gives no number and receives 1000, which its 'Iden' repeats as 0x03E8. Its
// record is cut out of the assembled stream by the directory's offset and size, so the test covers
// the placing as well as the body.
TEST_F(RescompBitmapSource, PicturesMakeOneEntryPerDensityAndDepth) {
  WritePng("one.png", 3, 2, kSmall.pixels);
  WritePng("two.png", 6, 4, std::vector<uint32_t>(24, 0xFF000000));
  const std::vector<rescomp::Resource> resources =
      CompileHere("resource BMAP @TST\n  picture \"one.png\" \"two.png\"\nend\nresource BMAP - 9\n  picture \"one.png\"\nend\n");
  ASSERT_EQ(resources.size(), 2u);
  const rescomp::Bytes stream = rescomp::AssembleStream(resources, rescomp_test::kSettings, 0);
  const std::vector<rescomp::DirectoryEntry> directory = rescomp::ReadDirectory(stream);
  ASSERT_EQ(directory[1].type, Fcc("BMAP"));
  ASSERT_EQ(directory[1].id, 1000u);
  const std::string named = Text(rescomp::Bytes(stream.begin() + directory[1].offset,
                                                stream.begin() + directory[1].offset + directory[1].size));

  std::string expected = "Iden#_\x03\xE8" "Bwid#_\0\x03" "Bhei#_\0\x02"s;
  // Order matters in the comparison: all depths of the first picture, then all depths of the
  // second. 'Bwid' and 'Bhei' above carry the size of the first picture only.
  for (const rescomp::Picture& picture : {kSmall, rescomp::Picture{6, 4, std::vector<uint32_t>(24, 0xFF000000)}}) {
    for (const int depth : rescomp::kBitmapDepths) {
      std::string data = Text(rescomp::PalmBitmap(picture, depth));
      // Rounding up before the record is made lets the length of 'Edat' cover the padding.
      data.resize(rescomp::RoundUp4(data.size()), '\0');
      const std::string entry = "Ewid#_\0"s + char(picture.width) + "Ehei#_\0"s + char(picture.height) + "Edep#_\0"s +
                                char(depth) + rescomp_test::Record("Edat", data);
      expected += rescomp_test::Record("BENT", entry);
    }
  }
  expected += "Tagg@TST";
  EXPECT_EQ(named, rescomp_test::Record("BMAP", expected));

  // The sum below is 276 bytes: 8 + 24 for the record's head and its three numbers, three entries
  // of 60 and one of 64.
  const std::string unnamed = Text(resources[1].body);
  // Four entries of 3 x 2 pixels: 'BENT', three numbers, 'Edat' and the
  // bitmap (rows of 2 bytes, of 4 at 8 bits); no closing 'Tagg'.
  EXPECT_EQ(unnamed.size(), 8 + 24 + 3 * (8 + 24 + 8 + 20) + (8 + 24 + 8 + 24));
  EXPECT_EQ(unnamed.find("Tagg"), std::string::npos);
}

TEST_F(RescompBitmapSource, PictureErrorsNameTheLine) {
  WritePng("one.png", 3, 2, kSmall.pixels);
  WritePng("same.png", 3, 2, kSmall.pixels);
  WriteFile("broken.png", "not a picture");
  struct Case {
    std::string statement;
    std::string message;
  };
  const Case cases[] = {
      {"picture \"missing.png\"", ":2: cannot read the picture "},
      {"picture \"broken.png\"", ":2: cannot read the picture "},
      {"picture \"one.png\" \"same.png\"", ":2: each picture after the first is a larger copy for a denser screen"},
      {"picture one.png", ":2: a path is a quoted text, not one.png"},
      {"picture", ":2: the statement is picture PATH..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    // Reaching ADD_FAILURE means that no error was thrown; without it such a case would pass
    // unnoticed.
    try {
      CompileHere("resource BMAP - 9\n  " + c.statement + "\nend\n");
      ADD_FAILURE() << "compiled";
    } catch (const rescomp::CompileError& error) {
      // rfind with position 0 succeeds only at the start of the text, so a case may give just the
      // beginning of its message.
      EXPECT_EQ(std::string(error.what()).rfind(PathOf("bitmaps.res") + c.message, 0), 0u) << error.what();
    }
  }
}

}  // namespace
