// Filled rectangles, erasing, patterns, inverted surfaces and coverage
// masks.
#include <gtest/gtest.h>

#include <cstring>

#include "gfx_fixture.h"
#include "graphics/coverage.h"
#include "graphics/rects.h"

namespace {

// Runs the same fills at each depth, because below 8 bits several pixels share a byte and the ends
// of a span need masking.
class GfxFillDepthTest : public GfxTest, public testing::WithParamInterface<int16_t> {};

// Spans start and end at every place inside a byte: each fill changes
// exactly its own pixels, whatever the other bits of the bytes it shares.
TEST_P(GfxFillDepthTest, FillsTouchExactlyTheirPixels) {
  const int16_t depth = GetParam();
  // At 16 bits the ink becomes 0x7E08, whose two bytes differ, so a swapped byte order would show.
  // Black sets all bits of the pixel at the lower depths.
  const uint32_t inkColor = depth == 16 ? 0xFF8040 : GFX_BLACK;
  const uint32_t ground = 1, ink = GFX_ColorToPixel(inkColor, depth);
  Surface* surface = Make(24, 1, depth);
  // At 1 bit the 24 pixels fill three bytes, so these starts cover every bit position of the first
  // two. The longest spans pass the right edge: left 17 with width 18 may only change pixels 17 to
  // 23.
  for (int16_t left = 0; left < 18; ++left) {
    for (int16_t width = 0; width <= 18; ++width) {
      // The ground is restored before each fill, so pixels left by an earlier span cannot be taken
      // for this one's.
      FillAll(surface, ground);
      ASSERT_EQ(GFX_FillRect(surface, nullptr, left, 0, width, 1, inkColor, 0), ERR_NONE);
      for (int32_t x = 0; x < 24; ++x) {
        const bool inside = x >= left && x < left + width;
        ASSERT_EQ(At(surface, x, 0), inside ? ink : ground) << "left " << left << " width " << width << " x " << x;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, GfxFillDepthTest, testing::Values(1, 2, 4, 8, 16));

TEST_F(GfxTest, SixteenBitPixelsKeepTheSurfacesByteOrder) {
  Surface* bigEndian = Make(2, 1, 16);
  Surface* native = Make(2, 1, 16, 256, SURF_FLAG_NATIVE_ORDER);
  GFX_FillRect(bigEndian, nullptr, 0, 0, 1, 1, 0xFF8040, 0);
  GFX_FillRect(native, nullptr, 0, 0, 1, 1, 0xFF8040, 0);
  // Without the native flag the high byte comes first in memory, whatever the host's own order is.
  EXPECT_EQ(bigEndian->pixels[0], 0x7E);
  EXPECT_EQ(bigEndian->pixels[1], 0x08);
  uint16_t stored = 0;
  // Copying the two bytes into an integer reads them in the host's order, so the check holds on
  // either kind of host.
  std::memcpy(&stored, native->pixels, 2);
  EXPECT_EQ(stored, 0x7E08);
  // SURF_PixelGet undoes the byte order, so callers see equal values from both surfaces.
  EXPECT_EQ(At(bigEndian, 0, 0), At(native, 0, 0));
}

TEST_F(GfxTest, FillsCoverTheirUnitsAtTheSurfacesDensity) {
  Surface* surface = Make(4, 2, 1, 512);
  // Density 512 gives two pixels per unit, so one unit across and two wide becomes pixels 2 to 5
  // on two rows. With the device-pixel flag the next call sets the single pixel at (0, 3) instead.
  ASSERT_EQ(GFX_FillRect(surface, nullptr, 1, 0, 2, 1, GFX_BLACK, 0), ERR_NONE);
  ASSERT_EQ(GFX_FillRect(surface, nullptr, 0, 3, 1, 1, GFX_BLACK, GFX_FILL_DEVICE_PIXELS), ERR_NONE);
  EXPECT_EQ(Picture(surface), Rows({"..####..", "..####..", "........", "#......."}));
}

TEST_F(GfxTest, EraseUsesTheBackgroundColour) {
  Surface* surface = Make(3, 1, 16);
  FillAll(surface, 0);
  DrawContext context;
  DC_Reset(&context);
  DC_SetBackColor(&context, 0x00FF00);
  ASSERT_EQ(GFX_EraseRect(surface, &context, 0, 0, 1, 1, GFX_COLOR_CONTEXT, 0), ERR_NONE);
  ASSERT_EQ(GFX_EraseRect(surface, nullptr, 1, 0, 1, 1, GFX_COLOR_CONTEXT, 0), ERR_NONE);
  ASSERT_EQ(GFX_EraseRect(surface, &context, 2, 0, 1, 1, 0x0000FF, 0), ERR_NONE);
  EXPECT_EQ(At(surface, 0, 0), 0x03E0u);
  EXPECT_EQ(At(surface, 1, 0), 0xFFFFu) << "a fresh context's white";
  EXPECT_EQ(At(surface, 2, 0), 0x001Fu);
  // The flag only changes which colour is picked; the context's stored colours stay as they are.
  context.flags = DC_FLAG_SWAP_COLORS;
  ASSERT_EQ(GFX_EraseRect(surface, &context, 0, 0, 1, 1, GFX_COLOR_CONTEXT, 0), ERR_NONE);
  EXPECT_EQ(At(surface, 0, 0), 0u) << "swapped, the background is the black foreground";
}

TEST_F(GfxTest, PatternsAlignToTheSurfacesOrigin) {
  Surface* surface = Make(12, 4, 8);
  const uint8_t pattern[8] = {0xF0, 0x81, 0x00, 0xFF, 0xAA, 0x55, 0x0F, 0x01};
  // The pattern row follows y and the bit follows x on the surface, highest bit first, not the
  // rectangle's corner. The first row drawn is y = 1 and uses 0x81, whose set bits fall on x = 7
  // and x = 8. Set bits take the first colour, clear bits the second.
  ASSERT_EQ(GFX_FillPattern(surface, nullptr, 3, 1, 7, 3, 0xFF0000, 0x0000FF, pattern, 0), ERR_NONE);
  const uint32_t red = GFX_ColorToPixel(0xFF0000, 8), blue = GFX_ColorToPixel(0x0000FF, 8);
  EXPECT_EQ(PictureBy(surface, [&](uint32_t v) { return v == red    ? 'R'
                                                        : v == blue ? 'b'
                                                                    : '.'; }),
            Rows({"............", "...bbbbRRb..", "...bbbbbbb..", "...RRRRRRR.."}));
  EXPECT_EQ(GFX_FillPattern(surface, nullptr, 0, 0, 1, 1, 0, 0, nullptr, 0), ERR_GFX_BAD_ARGUMENT);
}

TEST_F(GfxTest, APatternsColoursComeFromTheContextWhenNotGiven) {
  Surface* surface = Make(8, 1, 1);
  // Starting from all black proves that the clear bits of the pattern are really painted white and
  // not skipped.
  FillAll(surface, 1);
  const uint8_t pattern[8] = {0xCC, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(GFX_FillPattern(surface, nullptr, 0, 0, 8, 1, GFX_COLOR_CONTEXT, GFX_COLOR_CONTEXT, pattern, 0), ERR_NONE);
  EXPECT_EQ(Picture(surface), Rows({"##..##.."}));
}

TEST_F(GfxTest, AnInvertedSurfaceTakesTheInverseOfEveryValue) {
  Surface* mono = Make(4, 1, 1, 256, SURF_FLAG_INVERTED);
  Surface* grey = Make(2, 1, 4, 256, SURF_FLAG_INVERTED);
  ASSERT_EQ(GFX_FillRect(mono, nullptr, 0, 0, 2, 1, GFX_BLACK, 0), ERR_NONE);
  ASSERT_EQ(GFX_FillRect(mono, nullptr, 2, 0, 2, 1, GFX_WHITE, 0), ERR_NONE);
  ASSERT_EQ(GFX_FillRect(grey, nullptr, 0, 0, 1, 1, 0x555555, 0), ERR_NONE);  // value 10
  // Black is normally 1 and white 0 at this depth. Inverted, the two black pixels store 0 and the
  // two white ones 1, which gives 0011 in the high four bits.
  EXPECT_EQ(mono->pixels[0], 0x30);
  // The inverse at 4 bits is taken from 15: 15 - 10 = 5.
  EXPECT_EQ(At(grey, 0, 0), 5u);
}

// ---------------------------------------------------------------------------
// Coverage masks

TEST_F(GfxTest, CoverageMixesTheColourWithThePixelsUnderIt) {
  Surface* surface = Make(4, 1, 16);
  FillAll(surface, GFX_ColorToPixel(GFX_WHITE, 16));
  const uint8_t coverage[4] = {255, 128, 0, 64};
  ASSERT_EQ(GFX_DrawCoverage(surface, nullptr, 0, 0, 4, 1, coverage, 4, 0x0000FF), ERR_NONE);
  EXPECT_EQ(At(surface, 0, 0), 0x001Fu);
  const uint32_t half = GFX_PixelToColor(At(surface, 1, 0), 16, nullptr);
  // Half coverage should leave about half of the red. The tolerance of 8 is one step of a 5-bit
  // field.
  EXPECT_NEAR(int((half >> 16) & 0xFF), 0xF8 / 2, 8);
  // Blue is full in both the white ground and the colour drawn, so mixing must not change it.
  EXPECT_EQ(half & 0xFF, 0xF8u);
  EXPECT_EQ(At(surface, 2, 0), 0x7FFFu);
  // A quarter coverage lets more of the white through than a half does, so more red remains.
  EXPECT_GT((GFX_PixelToColor(At(surface, 3, 0), 16, nullptr) >> 16) & 0xFF, (half >> 16) & 0xFF);
}

TEST_F(GfxTest, CoverageOnLowDepthsMixesGreysOrTakesTheColourOverHalf) {
  Surface* mono = Make(3, 1, 1);
  Surface* grey = Make(2, 1, 4);
  Surface* indexed = Make(1, 1, 8);
  const uint8_t coverage[3] = {127, 128, 255};
  ASSERT_EQ(GFX_DrawCoverage(mono, nullptr, 0, 0, 3, 1, coverage, 3, GFX_BLACK), ERR_NONE);
  // One bit cannot hold a mixture, so coverage 127 leaves the pixel alone and 128 takes the
  // colour.
  EXPECT_EQ(Picture(mono), Rows({".##"}));
  // The mask starts at its second value, so the pixels get 128 and 255. Half black over white is
  // about level 127, which is 15 - 7 = 8 at 4 bits.
  ASSERT_EQ(GFX_DrawCoverage(grey, nullptr, 0, 0, 2, 1, coverage + 1, 3, GFX_BLACK), ERR_NONE);
  EXPECT_EQ(At(grey, 0, 0), 8u);
  EXPECT_EQ(At(grey, 1, 0), 15u);
  ASSERT_EQ(GFX_DrawCoverage(indexed, nullptr, 0, 0, 1, 1, coverage + 1, 1, GFX_BLACK), ERR_NONE);
  EXPECT_EQ(At(indexed, 0, 0), GFX_ColorToPixel(0x7F7F7F, 8));
}

TEST_F(GfxTest, CoverageIsClippedAndPlacedInUnits) {
  Surface* surface = Make(2, 2, 1, 512);  // 4 x 4 pixels
  const uint8_t coverage[] = {255, 255, 255, 255, 255, 255, 255, 255, 255};
  // The position is in units and lands on pixel (2, 2), but the mask has one value per device
  // pixel and is not enlarged. Only its first two columns and rows fit on the 4 x 4 surface.
  ASSERT_EQ(GFX_DrawCoverage(surface, nullptr, 1, 1, 3, 3, coverage, 3, GFX_BLACK), ERR_NONE);
  EXPECT_EQ(Picture(surface), Rows({"....", "....", "..##", "..##"}));
  EXPECT_EQ(GFX_DrawCoverage(surface, nullptr, 0, 0, 2, 2, nullptr, 2, GFX_BLACK), ERR_GFX_BAD_ARGUMENT);
}

}  // namespace
