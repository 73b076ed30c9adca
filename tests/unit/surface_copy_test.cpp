// Copies between surfaces: conversion between every pair of depths,
// densities, cutting, overlap within one surface, scaling, the screen.
#include <gtest/gtest.h>

#include "gfx_fixture.h"
#include "graphics/copy.h"
#include "graphics/rects.h"
#include "graphics/screen.h"
#include "plat/platform.h"

namespace {

// Both values are raw pixel values at their own depth, not colours.
struct ConversionCase {
  int16_t sourceDepth;
  uint32_t sourceValue;
  int16_t destinationDepth;
  uint32_t destinationValue;
};

class SurfaceConversionTest : public GfxTest, public testing::WithParamInterface<ConversionCase> {};

// Sets the middle one of three pixels, so at the low depths it lies inside a byte and a wrong
// shift would miss it.
TEST_P(SurfaceConversionTest, APixelTakesTheValueOfItsColour) {
  const ConversionCase& c = GetParam();
  Surface* source = Make(3, 1, c.sourceDepth);
  Surface* destination = Make(3, 1, c.destinationDepth);
  SURF_PixelSet(source, 1, 0, c.sourceValue);
  ASSERT_EQ(SURF_Copy(destination, nullptr, 0, 0, 0, 0, 3, 1, source, 0, 0), ERR_NONE);
  EXPECT_EQ(At(destination, 1, 0), c.destinationValue);
}

// In greys 0 is white and the highest value black, while at 16 bits 0 is black and 0x7FFF white.
// Widening scales the value, so 1 of 3 becomes 5 of 15; going from 4 bits to 1, the change falls
// between 7 and 8. Grey 5 at 4 bits is 255 - 5 * 17 = 170, which is 21 in five bits, and three
// fields of 21 make 0x56B5.
INSTANTIATE_TEST_SUITE_P(DepthPairs, SurfaceConversionTest,
                         testing::Values(
                             // Greys widen and narrow as greys.
                             ConversionCase{1, 1, 2, 3}, ConversionCase{1, 1, 4, 15}, ConversionCase{2, 1, 4, 5},
                             ConversionCase{2, 2, 4, 10}, ConversionCase{4, 5, 2, 1}, ConversionCase{4, 10, 2, 2},
                             ConversionCase{4, 7, 1, 0}, ConversionCase{4, 8, 1, 1}, ConversionCase{2, 3, 1, 1},
                             // Greys into colours.
                             ConversionCase{1, 1, 8, 255}, ConversionCase{1, 0, 8, 0}, ConversionCase{2, 1, 8, 221},
                             ConversionCase{1, 1, 16, 0}, ConversionCase{1, 0, 16, 0x7FFF},
                             ConversionCase{4, 5, 16, 0x56B5},
                             // Palette indexes: 16 bits through the palette's 5-5-5 copy, greys by the colour's sum.
                             ConversionCase{8, 125, 16, 0x7C42}, ConversionCase{8, 0, 4, 0},
                             ConversionCase{8, 255, 1, 1}, ConversionCase{8, 220, 2, 1}, ConversionCase{8, 226, 8, 226},
                             // 16 bits to the others by the colour.
                             ConversionCase{16, 0x7E08, 8, 117}, ConversionCase{16, 0x7FFF, 8, 0},
                             ConversionCase{16, 0x7FFF, 1, 0}, ConversionCase{16, 0, 4, 15},
                             ConversionCase{16, 0x5294, 2, 1}, ConversionCase{16, 0x7E08, 16, 0x7E08}));

TEST_F(GfxTest, SixteenBitCopiesSwapBytesBetweenByteOrders) {
  Surface* bigEndian = Make(2, 1, 16);
  Surface* native = Make(2, 1, 16, 256, SURF_FLAG_NATIVE_ORDER);
  SURF_PixelSet(bigEndian, 0, 0, 0x7E08);
  SURF_PixelSet(bigEndian, 1, 0, 0x0123);
  ASSERT_EQ(SURF_Copy(native, nullptr, 0, 0, 0, 0, 2, 1, bigEndian, 0, 0), ERR_NONE);
  EXPECT_EQ(At(native, 0, 0), 0x7E08u);
  EXPECT_EQ(At(native, 1, 0), 0x0123u);
  // SURF_PixelSet and At work with values whatever the byte order, so only the raw bytes can show
  // that the copy swapped them: 0x7E08 must lie in memory as 08 7E.
  EXPECT_EQ(native->pixels[0], 0x08) << "stored low byte first";
}

// A unit is one pixel at density 256 and two at 512, so a plain copy has no common measure and
// must fail before it touches the destination. Counting in device pixels removes the question: the
// 2 x 2 block lands at pixel (1, 1) unscaled.
TEST_F(GfxTest, SurfacesOfDifferentDensityCopyOnlyInDevicePixels) {
  Surface* standard = Make(4, 4, 8);
  Surface* dense = Make(4, 4, 8, 512);
  FillAll(dense, 7);
  EXPECT_EQ(SURF_Copy(standard, nullptr, 0, 0, 0, 0, 4, 4, dense, 0, 0), ERR_GFX_DENSITY);
  EXPECT_EQ(At(standard, 0, 0), 0u);
  ASSERT_EQ(SURF_Copy(standard, nullptr, 1, 1, 0, 0, 2, 2, dense, 0, SURF_COPY_DEVICE_PIXELS), ERR_NONE);
  EXPECT_EQ(Picture(standard), Rows({"....", ".##.", ".##.", "...."}));
}

// Here positions and sizes are in units of two pixels. One unit copied to (2, 1) therefore appears
// as a 2 x 2 block starting at pixel (4, 2) of an 8 x 4 picture.
TEST_F(GfxTest, EqualDensitiesCopyInUnits) {
  Surface* source = Make(4, 2, 1, 512);
  Surface* destination = Make(4, 2, 1, 512);
  GFX_FillRect(source, nullptr, 0, 0, 1, 1, GFX_BLACK, 0);
  ASSERT_EQ(SURF_Copy(destination, nullptr, 2, 1, 0, 0, 1, 1, source, 0, 0), ERR_NONE);
  EXPECT_EQ(Picture(destination), Rows({"........", "........", "....##..", "....##.."}));
}

TEST_F(GfxTest, CopiesAreCutAtBothSurfacesAndTheDestinationsClip) {
  Surface* source = Make(4, 3, 8);
  for (int32_t y = 0; y < 3; ++y) {
    // Numbers the pixels 1 to 12 so that each one can be recognised; as letters the rows read
    // abcd, efgh, ijkl.
    for (int32_t x = 0; x < 4; ++x) SURF_PixelSet(source, x, y, uint32_t(1 + x + 4 * y));
  }
  const auto show = [](uint32_t v) { return v == 0 ? '.' : char('a' + v - 1); };
  Surface* destination = Make(5, 4, 8);
  // Cutting the destination on the left and top must advance the source equally. The first visible
  // pixel comes from (2, 1), which is 1 + 2 + 4 = 7, the letter g.
  ASSERT_EQ(SURF_Copy(destination, nullptr, -2, -1, 0, 0, 4, 3, source, 0, 0), ERR_NONE);
  EXPECT_EQ(PictureBy(destination, show), Rows({"gh...", "kl...", ".....", "....."}));
  Surface* beyond = Make(5, 4, 8);
  // The request for 5 x 5 pixels from (2, 1) shrinks to the 2 x 2 that the source still has.
  ASSERT_EQ(SURF_Copy(beyond, nullptr, 0, 0, 2, 1, 5, 5, source, 0, 0), ERR_NONE);
  EXPECT_EQ(PictureBy(beyond, show), Rows({"gh...", "kl...", ".....", "....."}));
  Surface* clipped = Make(5, 4, 8);
  const GfxRect clip{1, 1, 2, 2};
  SURF_SetClip(clipped, &clip);
  ASSERT_EQ(SURF_Copy(clipped, nullptr, 0, 0, 0, 0, 4, 3, source, 0, 0), ERR_NONE);
  // The clip hides pixels without moving the picture: (1, 1) shows f, the source pixel of the same
  // position.
  EXPECT_EQ(PictureBy(clipped, show), Rows({".....", ".fg..", ".jk..", "....."}));
}

TEST_F(GfxTest, CopiesWithinOneSurfaceMoveThePixelsThatWereThere) {
  for (int16_t depth : {1, 8, 16}) {
    SCOPED_TRACE(depth);
    Surface* surface = Make(5, 5, depth);
    // A new surface is all zeros, which is white at 1 and 8 bits but black at 16, so the
    // background has to be set explicitly.
    FillAll(surface, GFX_ColorToPixel(GFX_WHITE, depth));
    const uint32_t ink = GFX_ColorToPixel(GFX_BLACK, depth);
    SURF_PixelSet(surface, 0, 0, ink);
    SURF_PixelSet(surface, 1, 0, ink);
    SURF_PixelSet(surface, 0, 2, ink);
    // Source and destination overlap, so the copy has to start from the far end. Going forwards,
    // the pixel put at (1, 1) would be read again and smeared on to (2, 2). Row 0 and column 0 are
    // not covered and keep their ink.
    ASSERT_EQ(SURF_Copy(surface, nullptr, 1, 1, 0, 0, 4, 4, surface, 0, 0), ERR_NONE);  // down and right
    EXPECT_EQ(Picture(surface), Rows({"##...", ".##..", "#....", ".#...", "....."}));
    // Moving left needs the opposite order within a row, and moving up needs it between rows.
    ASSERT_EQ(SURF_Copy(surface, nullptr, 0, 0, 1, 0, 4, 5, surface, 0, 0), ERR_NONE);  // left
    EXPECT_EQ(Picture(surface), Rows({"#....", "##...", ".....", "#....", "....."}));
    ASSERT_EQ(SURF_Copy(surface, nullptr, 0, 0, 0, 1, 5, 4, surface, 0, 0), ERR_NONE);  // up
    EXPECT_EQ(Picture(surface), Rows({"##...", ".....", "#....", ".....", "....."}));
  }
}

TEST_F(GfxTest, ScaledCopiesTakeTheNearestPixel) {
  Surface* source = Make(2, 2, 8);
  SURF_PixelSet(source, 0, 0, 1);
  SURF_PixelSet(source, 1, 0, 2);
  SURF_PixelSet(source, 0, 1, 3);
  SURF_PixelSet(source, 1, 1, 4);
  const auto show = [](uint32_t v) { return char('0' + v); };
  Surface* bigger = Make(4, 5, 8);
  // Four columns drawn from two take source columns 0, 0, 1, 1, and the rows likewise. The fifth
  // row lies outside the destination rectangle and stays 0.
  ASSERT_EQ(SURF_CopyScaled(bigger, nullptr, 0, 0, 4, 4, source, 0, 0, 2, 2, 0, 0), ERR_NONE);
  EXPECT_EQ(PictureBy(bigger, show), Rows({"1122", "1122", "3344", "3344", "0000"}));
  Surface* smaller = Make(1, 1, 8);
  ASSERT_EQ(SURF_CopyScaled(smaller, nullptr, 0, 0, 1, 1, bigger, 0, 0, 4, 4, 0, 0), ERR_NONE);
  // One pixel is picked and nothing is averaged; from a 4 x 4 block it is the top left one.
  EXPECT_EQ(At(smaller, 0, 0), 1u);
  // A source rectangle reaching past the source leaves those pixels alone.
  Surface* partly = Make(4, 1, 8);
  FillAll(partly, 9);
  // The source columns are 1, 1, 2, 2, and column 2 does not exist, so the right half keeps its 9s
  // while the call still succeeds.
  ASSERT_EQ(SURF_CopyScaled(partly, nullptr, 0, 0, 4, 1, source, 1, 0, 2, 1, 0, 0), ERR_NONE);
  EXPECT_EQ(PictureBy(partly, show), Rows({"2299"}));
}

// Scaling works out both rectangles in pixels, so unlike SURF_Copy it accepts different densities.
// The single black pixel of the standard surface becomes a 2 x 2 block on the dense one.
TEST_F(GfxTest, ScaledCopiesMayJoinDensities) {
  Surface* standard = Make(2, 1, 1);
  Surface* dense = Make(2, 1, 1, 512);
  SURF_PixelSet(standard, 1, 0, 1);
  ASSERT_EQ(SURF_CopyScaled(dense, nullptr, 0, 0, 2, 1, standard, 0, 0, 2, 1, 0, 0), ERR_NONE);
  EXPECT_EQ(Picture(dense), Rows({"..##", "..##"}));
}

TEST_F(GfxTest, CopiesNeedTwoSurfacesWithPixels) {
  Surface* surface = Make(2, 2, 8);
  EXPECT_EQ(SURF_Copy(nullptr, nullptr, 0, 0, 0, 0, 1, 1, surface, 0, 0), ERR_GFX_FAILED);
  EXPECT_EQ(SURF_Copy(surface, nullptr, 0, 0, 0, 0, 1, 1, nullptr, 0, 0), ERR_GFX_FAILED);
  EXPECT_EQ(SURF_CopyScaled(surface, nullptr, 0, 0, 1, 1, nullptr, 0, 0, 1, 1, 0, 0), ERR_GFX_FAILED);
}

TEST_F(GfxTest, ACopyOntoTheScreenShowsInTheWindow) {
  Surface* screen = nullptr;
  ASSERT_EQ(SURF_Screen(&screen), ERR_NONE);
  Surface* form = Make(30, 20, 16);
  FillAll(form, GFX_ColorToPixel(0x0000FF, 16));
  ASSERT_EQ(SURF_Copy(screen, nullptr, 5, 6, 0, 0, 30, 20, form, 0, 0), ERR_NONE);
  int width = 0, pitch = 0;
  const uint32_t* shown = PLAT_ScreenPixels(&width, nullptr, &pitch);
  // The copy covers columns 5 to 34 and rows 6 to 25. Two opposite corners must be blue, and the
  // pixels just below and just right of the last corner must still be white. Full blue survives
  // the trip through 16 bits because 31 widens back to 255.
  EXPECT_EQ(shown[6 * pitch + 5], 0x0000FFu);
  EXPECT_EQ(shown[25 * pitch + 34], 0x0000FFu);
  EXPECT_EQ(shown[26 * pitch + 34], 0xFFFFFFu);
  EXPECT_EQ(shown[25 * pitch + 35], 0xFFFFFFu);
}

}  // namespace
