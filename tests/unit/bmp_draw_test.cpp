// Bitmaps from 'BMAP' resources: the entry a surface gets, where it goes,
// the pixels it leaves, and records that lie.
#include <gtest/gtest.h>

#include "bitmap.h"
#include "bmp_fixture.h"
#include "graphics/bitmap.h"
#include "graphics/rects.h"

namespace {

// Draws 'BMAP' records onto small surfaces with BMP_Draw and reads the pixels back. Each fixture's
// Program() builds a resource stream in memory, and the tests pick records from it by id.
// BmpDrawTest holds well-formed records, some laid out by hand and two made by the resource
// compiler, while BmpDamagedTest holds records that must be refused. Solid entries carry a
// different value per entry, so the pixel that arrives tells which entry was chosen.
constexpr uint32_t kMixed = 100;      // 1-, 2- and 8-bit entries, one density
constexpr uint32_t kDensities = 101;  // 8-bit entries at 1, 1.5 and 2 times
constexpr uint32_t kWide = 102;       // 20 x 10, for centring
constexpr uint32_t kOneAndAHalf = 103;
constexpr uint32_t kStandardOnly = 104;
constexpr uint32_t kTransparent = 105;
constexpr uint32_t kDirect = 106;     // 16-bit entries
constexpr uint32_t kTable = 107;      // an 8-bit entry with its own colours
constexpr uint32_t kCompiled = 108;   // written by the resource compiler
constexpr uint32_t kRowsAtOdd = 109;  // 3 pixels a row at every depth
constexpr uint32_t kTwins = 110;      // two entries of the same depth and density
constexpr uint32_t kCompiledTransparent = 111;

// The 8-bit values of the density entries, to tell them apart.
constexpr uint8_t kAtStandard = 125, kAtOneAndAHalf = 87, kAtDouble = 25;

// The colour index is (x + 2y) mod 7, so neighbours differ both along a row and down a column, and
// a picture read one pixel or one row off shows at once. Row 0 starts with colour 0, row 1 with
// colour 2, and row 4 with colour 1, as 8 mod 7 is 1. The top byte is alpha, here always opaque.
rescomp::Picture StripedPicture(uint32_t width, uint32_t height) {
  constexpr uint32_t colours[] = {0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFFFF0000, 0xFF336699, 0xFFCCCCCC, 0xFF404040};
  rescomp::Picture picture{width, height, {}};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) picture.pixels.push_back(colours[(x + 2 * y) % std::size(colours)]);
  }
  return picture;
}

// White, transparent, black: the middle pixel has the same RGB as the last, and only its alpha of
// 0 tells them apart. A compiler that dropped alpha would turn it into plain black.
Bytes CompiledTransparentBitmap() {
  rescomp::Resource resource;
  resource.type = FCC("BMAP");
  resource.id = kCompiledTransparent;
  rescomp::CompileBitmap({rescomp::Picture{3, 1, {0xFFFFFFFF, 0x00000000, 0xFF000000}}}, resource);
  return resource.body;
}

// The second picture is twice the first in both directions, which gives the record a set of
// entries for the standard density and one for the doubled density.
Bytes CompiledBitmap() {
  rescomp::Resource resource;
  resource.type = FCC("BMAP");
  resource.id = kCompiled;
  rescomp::CompileBitmap({StripedPicture(9, 4), StripedPicture(18, 8)}, resource);
  return resource.body;
}

class BmpDrawTest : public GfxTest {
 protected:
  Bytes Program() override {
    // The pixels alternate 0, 3, 0, 3. With the flag set and transparentIndex left at 0, the even
    // columns are the ones that let the ground through.
    PalmPicture transparent = Solid(4, 1, 2, 0);
    transparent.pixel = [](int32_t x, int32_t) { return uint32_t(x % 2 == 0 ? 0 : 3); };
    transparent.flags = 0x2000;
    PalmPicture direct565 = Solid(2, 1, 16, 0);
    direct565.pixel = [](int32_t x, int32_t) { return x == 0 ? 0xF800u : 0x07E0u; };  // red, green
    // Six green bits make PalmBitmap add a 5-6-5 direct-colour block, which is the layout the two
    // pixel values above are written in.
    direct565.directBits = 6;
    PalmPicture table = Solid(3, 1, 8, 0);
    table.pixel = [](int32_t x, int32_t) { return uint32_t(x); };
    // Two colours for the pixel values 0, 1 and 2, so the last pixel points past the end of the
    // table.
    table.colorTable = {0x0000FF, 0x00FF00};
    return StreamBuilder()
        .Add(BMP_RESOURCE_TYPE, kMixed,
             BitmapRecord(4, 2, {EntryOf(Solid(4, 2, 1, 1)), EntryOf(Solid(4, 2, 2, 1)), EntryOf(Solid(4, 2, 8, 125))}))
        .Add(BMP_RESOURCE_TYPE, kDensities,
             BitmapRecord(4, 2,
                          {EntryOf(Solid(4, 2, 8, kAtStandard)), EntryOf(Solid(6, 3, 8, kAtOneAndAHalf)),
                           EntryOf(Solid(8, 4, 8, kAtDouble))}))
        .Add(BMP_RESOURCE_TYPE, kWide, BitmapRecord(20, 10, {EntryOf(Solid(20, 10, 1, 1))}))
        .Add(BMP_RESOURCE_TYPE, kOneAndAHalf,
             BitmapRecord(4, 2, {EntryOf(Solid(4, 2, 8, kAtStandard)), EntryOf(Solid(6, 3, 8, kAtOneAndAHalf))}))
        .Add(BMP_RESOURCE_TYPE, kStandardOnly, BitmapRecord(4, 2, {EntryOf(Solid(4, 2, 8, kAtStandard))}))
        .Add(BMP_RESOURCE_TYPE, kTransparent, BitmapRecord(4, 1, {EntryOf(transparent)}))
        .Add(BMP_RESOURCE_TYPE, kDirect, BitmapRecord(2, 1, {{2, 1, 16, PalmBitmap(direct565)}}))
        .Add(BMP_RESOURCE_TYPE, kTable, BitmapRecord(3, 1, {EntryOf(table)}))
        .Add(BMP_RESOURCE_TYPE, kCompiled, CompiledBitmap())
        .Add(BMP_RESOURCE_TYPE, kRowsAtOdd,
             BitmapRecord(3, 2, {EntryOf(Solid(3, 2, 1, 1)), EntryOf(Solid(3, 2, 4, 9))}))
        .Add(BMP_RESOURCE_TYPE, kCompiledTransparent, CompiledTransparentBitmap())
        .Add(BMP_RESOURCE_TYPE, kTwins, BitmapRecord(2, 1, {EntryOf(Solid(2, 1, 8, 1)), EntryOf(Solid(2, 1, 8, 2))}))
        .Name(BMP_RESOURCE_TYPE, FCC("wide"), kWide)
        .Build();
  }
};

// One surface depth and the colour that the entry expected to win would show there.
struct ChoiceCase {
  int16_t surfaceDepth;
  uint32_t color;  // what the chosen entry shows
};

class BmpEntryChoiceTest : public BmpDrawTest, public testing::WithParamInterface<ChoiceCase> {};

// 1-bit black, 2-bit 0xAAAAAA and 8-bit palette red entries of one density.
TEST_P(BmpEntryChoiceTest, TakesTheDeepestEntryTheSurfaceShows) {
  const ChoiceCase& c = GetParam();
  Surface* surface = Make(4, 2, c.surfaceDepth);
  ASSERT_EQ(BMP_Draw(surface, nullptr, kMixed, 0, 0, 0), ERR_NONE);
  // The expected colour is turned into a pixel of the surface's own depth, so the comparison also
  // holds where the entry is shallower than the surface. Pixel (3, 1) is the last of the 4 x 2
  // bitmap.
  EXPECT_EQ(At(surface, 3, 1), GFX_ColorToPixel(c.color, c.surfaceDepth));
}

// Depth 4 has no entry of its own and falls back to the 2-bit one, because the 8-bit entry is too
// deep for it. Depth 16 takes the 8-bit entry, the deepest there is.
INSTANTIATE_TEST_SUITE_P(Depths, BmpEntryChoiceTest,
                         testing::Values(ChoiceCase{1, GFX_BLACK}, ChoiceCase{2, 0xAAAAAA}, ChoiceCase{4, 0xAAAAAA},
                                         ChoiceCase{8, 0xFF1111}, ChoiceCase{16, 0xFF1111}));

TEST_F(BmpDrawTest, InfoGivesTheSizeAndADepthMask) {
  int16_t width = 0, height = 0;
  uint32_t depths = 0;
  ASSERT_EQ(BMP_Info(kMixed, &width, &height, &depths, 0), ERR_NONE);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 2);
  // An entry of depth d sets bit d - 1: depths 1, 2 and 8 give 0x01 + 0x02 + 0x80 = 0x83.
  EXPECT_EQ(depths, 0x83u);
  // A resource name works in place of the id, and outputs that are not wanted may be null.
  ASSERT_EQ(BMP_Info(FCC("wide"), &width, nullptr, nullptr, 0), ERR_NONE);
  EXPECT_EQ(width, 20);
  EXPECT_EQ(BMP_Info(999, &width, &height, &depths, 0), ERR_GFX_FAILED);
  EXPECT_EQ(BMP_Info(kCompiled, nullptr, nullptr, &depths, 0), ERR_NONE);
  // The compiled record adds a 4-bit entry, hence 0x08 on top of 0x83. Entries of the same depth
  // at two densities share one bit.
  EXPECT_EQ(depths, 0x8Bu);
}

TEST_F(BmpDrawTest, TheDensityNearestTheTargetWins) {
  // The 480-pixel screen has twice the standard density.
  ASSERT_EQ(GFX_SystemDensity(), 512);
  Surface* surface = Make(10, 10, 8);
  // Without the flag the target is the standard density, so the 4 x 2 entry is drawn pixel for
  // pixel. With it the target is 512 and the 8 x 4 entry wins. The origin is in surface pixels
  // either way: y = 4 means row 4, not row 8.
  ASSERT_EQ(BMP_Draw(surface, nullptr, kDensities, 0, 0, 0), ERR_NONE);
  ASSERT_EQ(BMP_Draw(surface, nullptr, kDensities, 0, 4, BMP_DRAW_SYSTEM_DENSITY), ERR_NONE);
  const auto show = [](uint32_t v) {
    return v == kAtStandard ? 's' : v == kAtOneAndAHalf ? 'h' : v == kAtDouble ? 'd' : '.';
  };
  EXPECT_EQ(PictureBy(surface, show), Rows({"ssss......", "ssss......", "..........", "..........", "dddddddd..",
                                            "dddddddd..", "dddddddd..", "dddddddd..", "..........", ".........."}));
}

TEST_F(BmpDrawTest, OfEqualEntriesTheFirstWins) {
  Surface* surface = Make(2, 1, 16);
  ASSERT_EQ(BMP_Draw(surface, nullptr, kTwins, 0, 0, 0), ERR_NONE);
  // Both entries fit equally well and differ only in value, 1 against 2, so palette colour 1
  // proves that the first was taken.
  EXPECT_EQ(At(surface, 0, 0), GFX_ColorToPixel(GFX_SystemPalette()[1], 16));
}

// At double density the 4 x 2 bitmap covers 8 x 4 pixels. The 6 x 3 entry is not stretched but
// centred there: 2 spare columns move it right by 1, and the 1 spare row halves to 0, so it stays
// at the top. The 4 x 2 entry is only half the size and is scaled up to fill all 8 x 4.
TEST_F(BmpDrawTest, ANearSizeEntryIsCentredAndASmallOneScaled) {
  Surface* surface = Make(10, 10, 8);
  ASSERT_EQ(BMP_Draw(surface, nullptr, kOneAndAHalf, 0, 0, BMP_DRAW_SYSTEM_DENSITY), ERR_NONE);
  ASSERT_EQ(BMP_Draw(surface, nullptr, kStandardOnly, 0, 5, BMP_DRAW_SYSTEM_DENSITY), ERR_NONE);
  const auto show = [](uint32_t v) { return v == kAtStandard ? 's' : v == kAtOneAndAHalf ? 'h' : '.'; };
  EXPECT_EQ(PictureBy(surface, show), Rows({".hhhhhh...", ".hhhhhh...", ".hhhhhh...", "..........", "..........",
                                            "ssssssss..", "ssssssss..", "ssssssss..", "ssssssss..", ".........."}));
}

TEST_F(BmpDrawTest, CentringMovesBackByHalfTheBitmap) {
  Surface* surface = Make(80, 30, 1);
  ASSERT_EQ(BMP_Draw(surface, nullptr, kWide, 50, 20, BMP_DRAW_CENTER_X | BMP_DRAW_CENTER_Y), ERR_NONE);
  // Starts inside out, with left and top at the far edges and right and bottom at 0, so the first
  // set pixel fixes all four sides. Right and bottom are exclusive. If nothing is drawn the box
  // stays as it is and the checks below fail.
  GfxBox drawn{80, 30, 0, 0};
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 80; ++x) {
      if (At(surface, x, y))
        drawn = {std::min(drawn.left, x), std::min(drawn.top, y), std::max(drawn.right, x + 1),
                 std::max(drawn.bottom, y + 1)};
    }
  }
  // Half of the 20 x 10 size is taken off the given point: 50 - 10 = 40 and 20 - 5 = 15.
  EXPECT_EQ(drawn.left, 40);
  EXPECT_EQ(drawn.right, 60);
  EXPECT_EQ(drawn.top, 15);
  EXPECT_EQ(drawn.bottom, 25);
}

TEST_F(BmpDrawTest, AMissingBitmapOrOneTooDeepDrawsNothing) {
  Surface* surface = Make(4, 4, 1);
  // BMP_Draw reports a missing bitmap as ERR_FAILED, where BMP_Info gives ERR_GFX_FAILED. A null
  // surface does give ERR_GFX_FAILED here.
  EXPECT_EQ(BMP_Draw(surface, nullptr, 999, 0, 0, 0), ERR_FAILED);
  EXPECT_EQ(BMP_Draw(surface, nullptr, kDensities, 0, 0, 0), ERR_FAILED) << "only 8-bit entries";
  EXPECT_EQ(Picture(surface), Rows({"....", "....", "....", "...."}));
  EXPECT_EQ(BMP_Draw(nullptr, nullptr, kMixed, 0, 0, 0), ERR_GFX_FAILED);
  GFX_Shutdown();
  EXPECT_EQ(BMP_Draw(surface, nullptr, kMixed, 0, 0, 0), ERR_GFX_NOT_STARTED);
  // Graphics are started again so that the test leaves them running, as it found them.
  EXPECT_EQ(GFX_Init(), ERR_NONE);
}

TEST_F(BmpDrawTest, TransparentPixelsKeepTheGround) {
  Surface* deep = Make(4, 1, 16);
  Surface* shallow = Make(4, 1, 4);
  FillAll(deep, GFX_ColorToPixel(0x00FF00, 16));
  FillAll(shallow, 7);
  ASSERT_EQ(BMP_Draw(deep, nullptr, kTransparent, 0, 0, 0), ERR_NONE);
  ASSERT_EQ(BMP_Draw(shallow, nullptr, kTransparent, 0, 0, 0), ERR_NONE);
  EXPECT_EQ(At(deep, 0, 0), GFX_ColorToPixel(0x00FF00, 16));
  EXPECT_EQ(At(deep, 1, 0), 0u);
  EXPECT_EQ(At(shallow, 0, 0), 7u);
  // The drawn value 3 is 2-bit black, which becomes 0 on the 16-bit surface but 15 on the 4-bit
  // one, where the highest value is the darkest.
  EXPECT_EQ(At(shallow, 1, 0), 15u);
}

// The resource compiler gives transparent pixels a value no visible pixel
// has (here 2-bit 1 and palette index 1, 0xFFCCFF): the ground shows.
TEST_F(BmpDrawTest, CompiledTransparencyShowsTheGroundAtEveryDepth) {
  for (int16_t depth : {2, 4, 8, 16}) {
    SCOPED_TRACE(depth);
    Surface* surface = Make(3, 1, depth);
    FillAll(surface, GFX_ColorToPixel(0x0000FF, depth));
    ASSERT_EQ(BMP_Draw(surface, nullptr, kCompiledTransparent, 0, 0, 0), ERR_NONE);
    EXPECT_EQ(At(surface, 0, 0), GFX_ColorToPixel(GFX_WHITE, depth));
    EXPECT_EQ(At(surface, 1, 0), GFX_ColorToPixel(0x0000FF, depth)) << "the transparent pixel";
    EXPECT_EQ(At(surface, 2, 0), GFX_ColorToPixel(GFX_BLACK, depth));
  }
}

TEST_F(BmpDrawTest, SixteenBitEntriesTakeTheirColourLayout) {
  Surface* surface = Make(2, 1, 16);
  ASSERT_EQ(BMP_Draw(surface, nullptr, kDirect, 0, 0, 0), ERR_NONE);
  // The 5-6-5 values are repacked to the surface's 5-5-5: red 31 moves from 0xF800 to 0x7C00, and
  // green 63 loses its lowest bit to become 31, or 0x03E0.
  EXPECT_EQ(At(surface, 0, 0), 0x7C00u);
  EXPECT_EQ(At(surface, 1, 0), 0x03E0u);
}

TEST_F(BmpDrawTest, AColourTableGivesAnEntryItsOwnColours) {
  Surface* deep = Make(3, 1, 16);
  Surface* indexed = Make(3, 1, 8);
  ASSERT_EQ(BMP_Draw(deep, nullptr, kTable, 0, 0, 0), ERR_NONE);
  ASSERT_EQ(BMP_Draw(indexed, nullptr, kTable, 0, 0, 0), ERR_NONE);
  EXPECT_EQ(At(deep, 0, 0), 0x001Fu);
  EXPECT_EQ(At(deep, 1, 0), 0x03E0u);
  EXPECT_EQ(At(deep, 2, 0), 0u) << "beyond the table: black";
  // On an indexed surface the table's colours are matched to the surface's own palette. Copying
  // the raw values 0 and 1 would show the wrong colours.
  EXPECT_EQ(At(indexed, 0, 0), GFX_ColorToPixel(0x0000FF, 8));
  EXPECT_EQ(At(indexed, 1, 0), GFX_ColorToPixel(0x00FF00, 8));
}

// Three 1-bit pixels need one byte, but the row takes two. A reader that padded rows only to whole
// bytes would take the empty second byte of row 0 for row 1 and leave that row blank.
TEST_F(BmpDrawTest, RowsPaddedToSixteenBitsReadRight) {
  Surface* mono = Make(3, 2, 1);
  Surface* grey = Make(3, 2, 4);
  ASSERT_EQ(BMP_Draw(mono, nullptr, kRowsAtOdd, 0, 0, 0), ERR_NONE);
  ASSERT_EQ(BMP_Draw(grey, nullptr, kRowsAtOdd, 0, 0, 0), ERR_NONE);
  EXPECT_EQ(Picture(mono), Rows({"###", "###"}));
  EXPECT_EQ(PictureBy(grey, [](uint32_t v) { return char('0' + v); }), Rows({"999", "999"}));
}

// The compiler's pictures at every depth, drawn as the depth's colour rules
// turn each picture colour into a pixel.
TEST_F(BmpDrawTest, CompiledBitmapsDrawThePicturesPixelsAtEveryDepth) {
  // Both pictures have stripes one pixel wide, so the small entry scaled up to 18 x 8 would show
  // doubled pixels and could not pass for the large one.
  const rescomp::Picture standard = StripedPicture(9, 4), twice = StripedPicture(18, 8);
  for (int16_t depth : {1, 2, 4, 8, 16}) {
    for (const bool dense : {false, true}) {
      SCOPED_TRACE(testing::Message() << depth << " bits, " << (dense ? "system" : "standard") << " density");
      const rescomp::Picture& picture = dense ? twice : standard;
      Surface* surface = Make(int16_t(picture.width), int16_t(picture.height), depth);
      ASSERT_EQ(BMP_Draw(surface, nullptr, kCompiled, 0, 0, dense ? uint32_t(BMP_DRAW_SYSTEM_DENSITY) : 0), ERR_NONE);
      // The compiled record holds depths 1, 2, 4 and 8 only, so a 16-bit surface shows the 8-bit
      // entry.
      const int16_t entryDepth = depth == 16 ? 8 : depth;
      for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
          const uint32_t color = picture.pixels[y * picture.width + x] & 0xFFFFFF;
          // A colour is converted twice on its way, and the expected value follows the same path:
          // the compiler turns it into an entry pixel, that pixel stands for a colour, and drawing
          // turns this colour into a surface pixel. Comparing with the picture's own colour would
          // fail wherever the entry depth had to round it.
          const uint32_t entryColor =
              GFX_PixelToColor(rescomp::PixelValue(color, entryDepth), entryDepth, GFX_SystemPalette());
          // ASSERT stops at the first wrong pixel; otherwise one bad entry could report up to 144
          // of them.
          ASSERT_EQ(At(surface, int32_t(x), int32_t(y)), GFX_ColorToPixel(entryColor, depth)) << x << "," << y;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Records and entries that lie

class BmpDamagedTest : public GfxTest {
 protected:
  // The record is passed by value, so the caller's copy stays intact and can be spoilt again
  // elsewhere or added as it is.
  static Bytes Lying(Bytes record, size_t at, uint8_t value) {
    record[at] = value;
    return record;
  }

  Bytes Program() override {
    const Bytes good = BitmapRecord(4, 2, {EntryOf(Solid(4, 2, 8, 125))});
    PalmPicture compressed = Solid(4, 2, 8, 125);
    compressed.flags = 0x8000;
    PalmPicture shortRows = Solid(4, 2, 8, 125);
    Bytes cut = PalmBitmap(shortRows);
    // One byte short: the header still promises two rows of four bytes, but the last pixel is
    // gone.
    cut.resize(cut.size() - 1);
    PalmPicture narrowRows = Solid(4, 2, 8, 125);
    // Four 8-bit pixels need four bytes a row, and the header claims two.
    narrowRows.rowBytes = 2;
    PalmPicture newer = Solid(4, 2, 8, 125);
    newer.version = 4;
    PalmPicture bigTable = Solid(4, 2, 8, 125);
    // 300 colours are more than the 256 that an 8-bit pixel can address.
    bigTable.colorTable.assign(300, 0);
    PalmPicture oddDirect = Solid(2, 1, 16, 0);
    oddDirect.directBits = 4;
    return StreamBuilder()
        .Add(BMP_RESOURCE_TYPE, 1, BitmapRecord(4, 2, {EntryOf(compressed)}))
        .Add(BMP_RESOURCE_TYPE, 2, BitmapRecord(4, 2, {{4, 2, 8, cut}}))
        .Add(BMP_RESOURCE_TYPE, 3, BitmapRecord(4, 2, {EntryOf(narrowRows)}))
        .Add(BMP_RESOURCE_TYPE, 4, BitmapRecord(4, 2, {EntryOf(newer)}))
        .Add(BMP_RESOURCE_TYPE, 5, BitmapRecord(4, 2, {EntryOf(bigTable)}))
        .Add(BMP_RESOURCE_TYPE, 6, BitmapRecord(4, 2, {{5, 2, 8, PalmBitmap(Solid(4, 2, 8, 125))}}))  // Ewid lies
        .Add(BMP_RESOURCE_TYPE, 7, BitmapRecord(4, 2, {{4, 2, 8, Bytes(10, 0)}}))                     // no header
        .Add(BMP_RESOURCE_TYPE, 8, BitmapRecord(0, 2, {EntryOf(Solid(4, 2, 8, 125))}))                // no width
        .Add(BMP_RESOURCE_TYPE, 9, Lying(good, 7, 0xFF))                                              // record length
        .Add(BMP_RESOURCE_TYPE, 10, BitmapRecord(2, 1, {EntryOf(oddDirect)}))
        .Add(BMP_RESOURCE_TYPE, 11, Lying(good, 28, 0x7F))  // the BENT block's length
        .Add(BMP_RESOURCE_TYPE, 12, good)
        .Build();
  }
};

TEST_F(BmpDamagedTest, EntriesThatDoNotFitTheirBytesAreNeverDrawn) {
  Surface* surface = Make(8, 4, 8);
  // EXPECT rather than ASSERT, so a record that is wrongly drawn does not hide the ones after it.
  for (uint32_t id = 1; id <= 11; ++id) {
    EXPECT_EQ(BMP_Draw(surface, nullptr, id, 0, 0, 0), ERR_FAILED) << id;
  }
  // Checked after all eleven attempts and before record 12 is drawn, which does mark the surface.
  EXPECT_EQ(Picture(surface), PictureOf(8, 4, [](int32_t, int32_t) { return false; }));
  EXPECT_EQ(BMP_Draw(surface, nullptr, 12, 0, 0, 0), ERR_NONE) << "the record the others were made from";
  EXPECT_EQ(At(surface, 3, 1), 125u);
  // A wrong record length spoils the whole record, so even BMP_Info fails. In record 1 only the
  // entry is unusable, and BMP_Info still succeeds.
  EXPECT_EQ(BMP_Info(9, nullptr, nullptr, nullptr, 0), ERR_GFX_FAILED);
  // Starts at 1 so that the 0 expected below must have been written by the call.
  uint32_t depths = 1;
  EXPECT_EQ(BMP_Info(1, nullptr, nullptr, &depths, 0), ERR_NONE);
  EXPECT_EQ(depths, 0u) << "a record with no usable entry holds no depth";
}

}  // namespace
