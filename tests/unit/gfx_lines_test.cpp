// Lines and frames: both end points, clipping, density, dotted drawing at
// every depth, and the colours a context gives.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx_fixture.h"
#include "graphics/lines.h"

namespace {

// The two end points of a line and the picture it must give on a surface of 6 x 4 pixels, one text
// per row.
struct LineCase {
  int16_t x1, y1, x2, y2;
  std::vector<const char*> rows;
};

class GfxLineTest : public GfxTest, public testing::WithParamInterface<LineCase> {};

TEST_P(GfxLineTest, DrawsBothEndPointsInEitherDirection) {
  const LineCase& c = GetParam();
  Surface* forward = Make(6, 4, 1);
  Surface* backward = Make(6, 4, 1);
  ASSERT_EQ(GFX_Line(forward, nullptr, c.x1, c.y1, c.x2, c.y2, GFX_BLACK, 0), ERR_NONE);
  // The same line with its ends exchanged must give the same pixels, so rounding may not depend on
  // the direction of drawing.
  ASSERT_EQ(GFX_Line(backward, nullptr, c.x2, c.y2, c.x1, c.y1, GFX_BLACK, 0), ERR_NONE);
  std::string expected;
  for (const char* row : c.rows) expected += std::string(row) + '\n';
  EXPECT_EQ(Picture(forward), expected);
  EXPECT_EQ(Picture(backward), expected);
}

// The case from (0, 3) to (5, 0) is the one where rounding matters: six columns share four rows,
// so the two middle rows hold two pixels each. The first case has equal end points and must still
// set one pixel.
INSTANTIATE_TEST_SUITE_P(Shapes, GfxLineTest,
                         testing::Values(LineCase{2, 2, 2, 2, {"......", "......", "..#...", "......"}},
                                         LineCase{0, 1, 5, 1, {"......", "######", "......", "......"}},
                                         LineCase{4, 0, 4, 3, {"....#.", "....#.", "....#.", "....#."}},
                                         LineCase{0, 0, 3, 3, {"#.....", ".#....", "..#...", "...#.."}},
                                         LineCase{0, 3, 5, 0, {".....#", "...##.", ".##...", "#....."}},
                                         // Clipped at every edge: only the pixels inside are drawn.
                                         LineCase{-2, -2, 8, 8, {"#.....", ".#....", "..#...", "...#.."}},
                                         LineCase{-5, 2, 40, 2, {"......", "......", "######", "......"}}));

TEST_F(GfxTest, ASteepLineHasOnePixelInEveryRow) {
  Surface* surface = Make(20, 40, 8);
  // The line goes 14 columns across and 37 rows down, so it has to advance by rows; advancing by
  // columns would leave rows empty.
  ASSERT_EQ(GFX_Line(surface, nullptr, 3, 1, 17, 38, GFX_BLACK, 0), ERR_NONE);
  int32_t lastX = 3;
  for (int32_t y = 0; y < 40; ++y) {
    int32_t count = 0, x = -1;
    for (int32_t column = 0; column < 20; ++column) {
      // Black is 255 at 8 bits.
      if (At(surface, column, y) == 255) {
        ++count;
        x = column;
      }
    }
    EXPECT_EQ(count, (y >= 1 && y <= 38) ? 1 : 0) << "row " << y;
    if (count == 1) {
      // A jump of more than one column between neighbouring rows would be a visible break in the
      // line.
      EXPECT_LE(std::abs(x - lastX), 1) << "row " << y;  // connected
      lastX = x;
    }
  }
  EXPECT_EQ(At(surface, 3, 1), 255u);
  EXPECT_EQ(At(surface, 17, 38), 255u);
}

TEST_F(GfxTest, LinesScaleTheirEndPointsByTheDensity) {
  Surface* surface = Make(4, 2, 1, 512);
  // Only the end points are scaled, to pixels 2 and 6, and the line stays one pixel thick. A fill
  // from unit 1 to 3 would instead cover whole units, two pixels high.
  ASSERT_EQ(GFX_Line(surface, nullptr, 1, 0, 3, 0, GFX_BLACK, 0), ERR_NONE);
  EXPECT_EQ(Picture(surface), Rows({"..#####.", "........", "........", "........"}));
}

TEST_F(GfxTest, AOnePixelFrameSetsExactlyOnePixel) {
  Surface* surface = Make(3, 3, 1);
  ASSERT_EQ(GFX_FrameRect(surface, nullptr, 0, 0, 1, 1, GFX_BLACK, 0), ERR_NONE);
  EXPECT_EQ(Picture(surface), Rows({"#..", "...", "..."}));
}

TEST_F(GfxTest, FramesRunFromTheCornerToSizeLessOne) {
  Surface* surface = Make(7, 5, 1);
  // The far edges are at corner + size - 1, here column 5 and row 3, so a frame lies on the
  // outermost pixels of a fill with the same numbers.
  ASSERT_EQ(GFX_FrameRect(surface, nullptr, 1, 1, 5, 3, GFX_BLACK, 0), ERR_NONE);
  ASSERT_EQ(GFX_FrameRect(surface, nullptr, 0, 0, 0, 4, GFX_BLACK, 0), ERR_NONE);   // no width: nothing
  ASSERT_EQ(GFX_FrameRect(surface, nullptr, 0, 0, 4, -1, GFX_BLACK, 0), ERR_NONE);  // nor a negative height
  EXPECT_EQ(Picture(surface), Rows({".......", ".#####.", ".#...#.", ".#####.", "......."}));
  Surface* thin = Make(4, 4, 1);
  // At a width of 1 the left and right edges fall together and leave a plain vertical line; the 2
  // x 2 frame below has no inside left to keep clear.
  ASSERT_EQ(GFX_FrameRect(thin, nullptr, 1, 0, 1, 4, GFX_BLACK, 0), ERR_NONE);
  ASSERT_EQ(GFX_FrameRect(thin, nullptr, 2, 1, 2, 2, GFX_BLACK, 0), ERR_NONE);
  EXPECT_EQ(Picture(thin), Rows({".#..", ".###", ".###", ".#.."}));
}

TEST_F(GfxTest, AFrameAtDoubleDensityOutlinesTheFilledArea) {
  Surface* surface = Make(3, 2, 1, 512);
  // The size is scaled before one pixel is taken off: 3 x 2 units are 6 x 4 pixels, so the edges
  // end at column 5 and row 3. Taking one off first would end them at column 4 and row 2.
  ASSERT_EQ(GFX_FrameRect(surface, nullptr, 0, 0, 3, 2, GFX_BLACK, 0), ERR_NONE);
  EXPECT_EQ(Picture(surface), Rows({"######", "#....#", "#....#", "######"}));
}

TEST_F(GfxTest, DottedLinesAtEightAndSixteenBitsAlternateWithWhite) {
  for (int16_t depth : {8, 16}) {
    SCOPED_TRACE(depth);
    Surface* surface = Make(6, 6, depth);
    // The ground is neither red nor white, so the white dots that are drawn can be told from
    // pixels left untouched.
    FillAll(surface, GFX_ColorToPixel(0x336699, depth));
    ASSERT_EQ(GFX_DottedLine(surface, nullptr, 0, 1, 5, 1, 0xFF0000, 0), ERR_NONE);
    ASSERT_EQ(GFX_DottedFrameRect(surface, nullptr, 0, 2, 4, 4, 0xFF0000, 0), ERR_NONE);
    const uint32_t red = GFX_ColorToPixel(0xFF0000, depth), white = GFX_ColorToPixel(GFX_WHITE, depth);
    const uint32_t ground = GFX_ColorToPixel(0x336699, depth);
    // The colour goes where x + y is even and white where it is odd, counted from the surface's
    // origin. Pixel (0, 1) is therefore white and (0, 2) red, and the line and the frame next to
    // it fit into one checkered pattern.
    EXPECT_EQ(
        PictureBy(surface, [&](uint32_t v) { return v == red      ? 'R'
                                                    : v == white  ? '.'
                                                    : v == ground ? 'g'
                                                                  : '?'; }),
        Rows({"gggggg", ".R.R.R", "R.R.gg", ".ggRgg", "Rgg.gg", ".R.Rgg"}));
  }
}

TEST_F(GfxTest, DottedLinesAtLowDepthsAreLighterPatterns) {
  Surface* mono = Make(8, 2, 1);
  ASSERT_EQ(GFX_DottedLine(mono, nullptr, 0, 0, 7, 0, GFX_BLACK, 0), ERR_NONE);
  // The second row is the same line one pixel lower; its dots sit one column further left, which
  // shows that y takes part in the pattern.
  ASSERT_EQ(GFX_DottedLine(mono, nullptr, 0, 1, 7, 1, GFX_BLACK, 0), ERR_NONE);
  EXPECT_EQ(Picture(mono), Rows({"##..##..", "#..##..#"}));  // two on, two off, fixed to the surface

  for (int16_t depth : {2, 4}) {
    SCOPED_TRACE(depth);
    Surface* grey = Make(4, 1, depth);
    ASSERT_EQ(GFX_DottedLine(grey, nullptr, 0, 0, 3, 0, GFX_BLACK, 0), ERR_NONE);
    const uint32_t black = GFX_ColorToPixel(GFX_BLACK, depth);
    // The dots use about half of the solid value, rounded up: 3 - 1 = 2 at 2 bits and 15 - 7 = 8
    // at 4 bits.
    EXPECT_EQ(At(grey, 0, 0), black - black / 2);
    EXPECT_EQ(At(grey, 1, 0), 0u);
    EXPECT_EQ(At(grey, 2, 0), black - black / 2);
    EXPECT_LT(At(grey, 0, 0), black) << "lighter than the solid colour";
  }
}

TEST_F(GfxTest, AContextWithAPatternDrawsItsLinesDotted) {
  Surface* surface = Make(6, 1, 8);
  DrawContext context;
  DC_Reset(&context);
  // The call below is the plain GFX_Line; this field alone makes it dotted, with the colour on
  // even columns of row 0.
  context.pattern = 1;
  ASSERT_EQ(GFX_Line(surface, &context, 0, 0, 5, 0, GFX_COLOR_CONTEXT, 0), ERR_NONE);
  EXPECT_EQ(Picture(surface), Rows({"#.#.#."}));
}

TEST_F(GfxTest, TheContextsColourIsItsForegroundOrItsBackgroundWhenSwapped) {
  Surface* surface = Make(2, 2, 16);
  DrawContext context;
  DC_Reset(&context);
  DC_SetForeColor(&context, 0xFF0000);
  DC_SetBackColor(&context, 0x0000FF);
  ASSERT_EQ(GFX_Line(surface, &context, 0, 0, 1, 0, GFX_COLOR_CONTEXT, 0), ERR_NONE);
  context.flags |= DC_FLAG_SWAP_COLORS;
  ASSERT_EQ(GFX_Line(surface, &context, 0, 1, 1, 1, GFX_COLOR_CONTEXT, 0), ERR_NONE);
  EXPECT_EQ(At(surface, 1, 0), 0x7C00u);
  EXPECT_EQ(At(surface, 1, 1), 0x001Fu);
  // Runs down column 0 only, so column 1, checked above, keeps the context's colours.
  ASSERT_EQ(GFX_Line(surface, nullptr, 0, 0, 0, 1, GFX_COLOR_CONTEXT, 0), ERR_NONE);  // a fresh context: black
  EXPECT_EQ(At(surface, 0, 1), 0u);
}

TEST_F(GfxTest, DrawingNeedsASurfaceWithPixelsAndTheModule) {
  EXPECT_EQ(GFX_Line(nullptr, nullptr, 0, 0, 1, 1, GFX_BLACK, 0), ERR_GFX_FAILED);
  EXPECT_EQ(GFX_FrameRect(nullptr, nullptr, 0, 0, 1, 1, GFX_BLACK, 0), ERR_GFX_FAILED);
  Surface* surface = Make(2, 2, 8);
  // The copy lets the test clear the pixel pointer while the real surface keeps its own, which the
  // module needs to free it.
  Surface noPixels = *surface;
  noPixels.pixels = nullptr;
  EXPECT_EQ(GFX_Line(&noPixels, nullptr, 0, 0, 1, 1, GFX_BLACK, 0), ERR_GFX_FAILED);
  // This also frees the surface made above, so from here on only the copy may be used, and it gets
  // a local buffer as its pixels.
  GFX_Shutdown();
  uint8_t pixels[4] = {};
  noPixels.pixels = pixels;
  EXPECT_EQ(GFX_Line(&noPixels, nullptr, 0, 0, 1, 1, GFX_BLACK, 0), ERR_GFX_FAILED) << "the module is not started";
  // The refusal must come before anything is written, so the buffer still holds its zero.
  EXPECT_EQ(pixels[0], 0);
  // Starts the module again so that TearDown shuts down a running one.
  ASSERT_EQ(GFX_Init(), ERR_NONE);
}

}  // namespace
