// Ovals, rounded rectangles and polygons against reference shapes worked
// out independently: pixel centres inside the ideal shape.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx_fixture.h"
#include "graphics/fillpoly.h"
#include "graphics/lines.h"
#include "graphics/rects.h"
#include "graphics/shapes.h"

namespace {

struct Size {
  int16_t width, height;
};

// Scales the distance from the centre by the half axes, so the edge lies at 1 and counts as
// inside. In a 5 by 5 circle the centre of pixel 0,0 gives 0.64 + 0.64 = 1.28, outside, and that
// of pixel 1,0 gives 0.16 + 0.64 = 0.8, inside.
bool InEllipse(double x, double y, double width, double height) {
  const double dx = (x - width / 2) / (width / 2), dy = (y - height / 2) / (height / 2);
  return dx * dx + dy * dy <= 1.0;
}

// A pixel of an outline: inside the filled picture with a neighbour above,
// below, left or right outside it.
std::string OutlineOf(const std::string& filled, int32_t width, int32_t height) {
  // A picture row is width + 1 characters long because of its line end: with width 5, pixel 2,1 is
  // at index 1 * 6 + 2 = 8. Places beyond the picture count as outside, so filled pixels on its
  // border belong to the outline.
  const auto inside = [&](int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < width && y < height && filled[size_t(y) * size_t(width + 1) + size_t(x)] == '#';
  };
  return GfxTest::PictureOf(width, height, [&](int32_t x, int32_t y) {
    return inside(x, y) && !(inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1));
  });
}

class GfxOvalTest : public GfxTest, public testing::WithParamInterface<Size> {};

TEST_P(GfxOvalTest, FillsThePixelsWhoseCentresLieInTheEllipse) {
  const Size size = GetParam();
  // The extra 4 leave a margin of 2 pixels on each side, in which anything drawn outside the
  // oval's box would show up.
  Surface* surface = Make(int16_t(size.width + 4), int16_t(size.height + 4), 8);
  ASSERT_EQ(GFX_FillOval(surface, nullptr, 2, 2, size.width, size.height, GFX_BLACK, 0), ERR_NONE);
  // Taking off the offset of 2 and adding 0.5 gives the pixel's centre within the oval's own box:
  // x = 2 becomes 0.5.
  const std::string expected = PictureOf(size.width + 4, size.height + 4, [&](int32_t x, int32_t y) {
    return x >= 2 && y >= 2 && InEllipse(x - 2 + 0.5, y - 2 + 0.5, size.width, size.height);
  });
  EXPECT_EQ(Picture(surface), expected);
}

TEST_P(GfxOvalTest, FramesTheFilledOvalsEdge) {
  const Size size = GetParam();
  Surface* filled = Make(size.width, size.height, 1);
  Surface* framed = Make(size.width, size.height, 1);
  ASSERT_EQ(GFX_FillOval(filled, nullptr, 0, 0, size.width, size.height, GFX_BLACK, 0), ERR_NONE);
  ASSERT_EQ(GFX_FrameOval(framed, nullptr, 0, 0, size.width, size.height, GFX_BLACK, 0), ERR_NONE);
  // The expected frame is derived from the drawn fill, so this test only holds the two calls to
  // each other; the test above holds the fill to the ideal ellipse.
  EXPECT_EQ(Picture(framed), OutlineOf(Picture(filled), size.width, size.height));
}

// The sizes mix odd and even sides, a single pixel, a column one pixel wide and a long flat oval,
// where rounding at the ends matters most.
INSTANTIATE_TEST_SUITE_P(Sizes, GfxOvalTest,
                         testing::Values(Size{1, 1}, Size{2, 2}, Size{1, 6}, Size{7, 3}, Size{8, 8}, Size{20, 11},
                                         Size{33, 33}, Size{64, 9}));

TEST_F(GfxTest, ASmallCircleHasItsCornersCut) {
  Surface* surface = Make(5, 5, 1);
  ASSERT_EQ(GFX_FillOval(surface, nullptr, 0, 0, 5, 5, GFX_BLACK, 0), ERR_NONE);
  // Written out by hand, so these pictures also guard against a mistake shared by the drawing code
  // and InEllipse.
  EXPECT_EQ(Picture(surface), Rows({".###.", "#####", "#####", "#####", ".###."}));
  Surface* ring = Make(5, 5, 1);
  ASSERT_EQ(GFX_FrameOval(ring, nullptr, 0, 0, 5, 5, GFX_BLACK, 0), ERR_NONE);
  EXPECT_EQ(Picture(ring), Rows({".###.", "#...#", "#...#", "#...#", ".###."}));
}

TEST_F(GfxTest, AnOvalBeyondTheSurfaceDrawsItsVisiblePart) {
  Surface* surface = Make(10, 10, 8);
  // The oval's centre falls on the surface's top left corner, so only its lower right quarter is
  // visible. Pixel 0,0 is at 10.5,10.5 in the oval's box.
  ASSERT_EQ(GFX_FillOval(surface, nullptr, -10, -10, 20, 20, GFX_BLACK, 0), ERR_NONE);
  EXPECT_EQ(Picture(surface),
            PictureOf(10, 10, [](int32_t x, int32_t y) { return InEllipse(x + 10.5, y + 10.5, 20, 20); }));
  // The box runs from -20000 to 12000, so the centre is at -4000 and the radius is 16000. The
  // surface lies about 5700 from that centre, well inside, and white must wipe out the whole
  // quarter drawn before. Coordinates of this size also put the arithmetic to the test.
  ASSERT_EQ(GFX_FillOval(surface, nullptr, -20000, -20000, 32000, 32000, GFX_WHITE, 0), ERR_NONE);
  EXPECT_EQ(Picture(surface), PictureOf(10, 10, [](int32_t, int32_t) { return false; }));
}

// Rounded rectangles: quarter circles of the radius in the corners.
bool InRound(double x, double y, double width, double height, double radius) {
  const double cx = std::clamp(x, radius, width - radius), cy = std::clamp(y, radius, height - radius);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

struct RoundCase {
  int16_t width, height, radius;
};

class GfxRoundTest : public GfxTest, public testing::WithParamInterface<RoundCase> {};

TEST_P(GfxRoundTest, CornersAreQuarterCircles) {
  const RoundCase& c = GetParam();
  Surface* filled = Make(c.width, c.height, 1);
  Surface* framed = Make(c.width, c.height, 1);
  ASSERT_EQ(GFX_FillRound(filled, nullptr, 0, 0, c.width, c.height, c.radius, GFX_BLACK, 0), ERR_NONE);
  ASSERT_EQ(GFX_FrameRound(framed, nullptr, 0, 0, c.width, c.height, c.radius, GFX_BLACK, 0), ERR_NONE);
  // A radius too large is cut to half the shorter side: 10 by 6 with radius 50 gives min(50, 5, 3)
  // = 3. The cast makes the three values one type, as the list form of std::min requires.
  const double radius = std::min({int(c.radius), c.width / 2, c.height / 2});
  const std::string expected = PictureOf(c.width, c.height, [&](int32_t x, int32_t y) {
    // A radius of zero or less leaves square corners, so every pixel is filled.
    return radius <= 0 || InRound(x + 0.5, y + 0.5, c.width, c.height, radius);
  });
  EXPECT_EQ(Picture(filled), expected);
  // The frame is compared with the outline of the ideal shape, not of the drawn one, so a wrong
  // fill can't hide a wrong frame.
  EXPECT_EQ(Picture(framed), OutlineOf(expected, c.width, c.height));
}

INSTANTIATE_TEST_SUITE_P(Radii, GfxRoundTest,
                         testing::Values(RoundCase{12, 8, 3}, RoundCase{12, 8, 4}, RoundCase{9, 9, 2},
                                         RoundCase{30, 14, 6}, RoundCase{10, 6, 50}, RoundCase{7, 5, 0},
                                         RoundCase{7, 5, -3}));

TEST_F(GfxTest, RadiusZeroIsAPlainRectangleUnlessFullRoundingIsAsked) {
  Surface* plain = Make(9, 4, 1);
  Surface* frame = Make(9, 4, 1);
  Surface* pill = Make(9, 4, 1);
  ASSERT_EQ(GFX_FillRound(plain, nullptr, 0, 0, 9, 4, 0, GFX_BLACK, 0), ERR_NONE);
  // With radius 0 the flag is expected to leave the frame a plain rectangle, while it rounds the
  // fill below.
  ASSERT_EQ(GFX_FrameRound(frame, nullptr, 0, 0, 9, 4, 0, GFX_BLACK, GFX_ROUND_FULL), ERR_NONE);
  ASSERT_EQ(GFX_FillRound(pill, nullptr, 0, 0, 9, 4, 0, GFX_BLACK, GFX_ROUND_FULL), ERR_NONE);
  EXPECT_EQ(Picture(plain), PictureOf(9, 4, [](int32_t, int32_t) { return true; }));
  Surface* rect = Make(9, 4, 1);
  GFX_FrameRect(rect, nullptr, 0, 0, 9, 4, GFX_BLACK, 0);
  EXPECT_EQ(Picture(frame), Picture(rect));
  // Full rounding takes half the shorter side as the radius: 2 for a height of 4.
  EXPECT_EQ(Picture(pill), PictureOf(9, 4, [](int32_t x, int32_t y) { return InRound(x + 0.5, y + 0.5, 9, 4, 2); }));
}

TEST_F(GfxTest, EraseRoundUsesTheBackground) {
  Surface* surface = Make(6, 6, 8);
  // The surface starts with a value other than the erase colour's, so pixels left alone can be
  // told from erased ones.
  FillAll(surface, 255);
  DrawContext context;
  DC_Reset(&context);
  DC_SetBackColor(&context, 0xFF0000);
  // GFX_COLOR_CONTEXT makes the call take its colour from the context, here the back colour just
  // set. The centre of pixel 0,0 is 1.5 and 1.5 from the corner's centre, and 4.5 is over 2 * 2,
  // so it keeps its 255.
  ASSERT_EQ(GFX_EraseRound(surface, &context, 0, 0, 6, 6, 2, GFX_COLOR_CONTEXT, 0), ERR_NONE);
  EXPECT_EQ(At(surface, 3, 3), 125u);
  EXPECT_EQ(At(surface, 0, 0), 255u) << "the corner stays";
}

// ---------------------------------------------------------------------------
// Polygons

// Even-odd: crossings of a ray from the pixel's centre leftwards.
bool InPolygon(const std::vector<GfxPoint>& points, double x, double y) {
  bool inside = false;
  for (size_t i = 0; i < points.size(); ++i) {
    const GfxPoint a = points[i], b = points[(i + 1) % points.size()];
    // Each edge owns only one of its two end heights, so a ray through a corner shared by a rising
    // pair of edges counts it once. Level edges are skipped too, which keeps the divisor below
    // from being zero.
    if ((a.y <= y) == (b.y <= y)) continue;
    // The x at which the edge passes height y: from 2,1 to 37,9 at y = 5 it is 2 + 35 * 4 / 8 =
    // 19.5.
    const double crossing = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
    if (crossing <= x) inside = !inside;
  }
  return inside;
}

struct PolygonCase {
  // Also the suffix of the test's name, so it may hold only letters, digits and underscores, and
  // must be unique in the suite.
  const char* name;
  std::vector<GfxPoint> points;
};

class GfxPolygonTest : public GfxTest, public testing::WithParamInterface<PolygonCase> {};

TEST_P(GfxPolygonTest, FillsByTheEvenOddRule) {
  const std::vector<GfxPoint>& points = GetParam().points;
  Surface* surface = Make(40, 30, 8);
  ASSERT_EQ(GFX_FillPolygon(surface, nullptr, points.data(), int16_t(points.size()), 0, 0, 0, GFX_BLACK), ERR_NONE);
  EXPECT_EQ(Picture(surface),
            PictureOf(40, 30, [&](int32_t x, int32_t y) { return InPolygon(points, x + 0.5, y + 0.5); }));
}

// The star's sides cross, so its middle is enclosed twice and stays empty under the even-odd rule.
// "outside" has corners beyond the surface, "spike" narrows to less than a pixel, and "flat"
// encloses no area and must draw nothing.
INSTANTIATE_TEST_SUITE_P(Shapes, GfxPolygonTest,
                         testing::Values(PolygonCase{"triangle", {{2, 1}, {37, 9}, {11, 28}}},
                                         PolygonCase{"star", {{20, 1}, {31, 28}, {3, 10}, {37, 10}, {9, 28}}},
                                         PolygonCase{"concave", {{1, 1}, {38, 1}, {38, 28}, {20, 8}, {1, 28}}},
                                         PolygonCase{"spike", {{0, 0}, {39, 15}, {0, 1}}},
                                         PolygonCase{"outside", {{-30, -5}, {60, 10}, {-5, 50}}},
                                         PolygonCase{"flat", {{5, 5}, {30, 5}, {18, 5}}}),
                         [](const testing::TestParamInfo<PolygonCase>& info) { return info.param.name; });

TEST_F(GfxTest, APolygonOverIntegerCornersFillsAsTheRectangle) {
  Surface* polygon = Make(12, 12, 1);
  Surface* rect = Make(12, 12, 1);
  const GfxPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // The 1 and 2 move the polygon. Corners at 0 and 10 cover the ten pixels 0 to 9, since a pixel
  // counts by its centre and that of pixel 10 is at 10.5.
  ASSERT_EQ(GFX_FillPolygon(polygon, nullptr, square, 4, 1, 2, 0, GFX_BLACK), ERR_NONE);
  GFX_FillRect(rect, nullptr, 1, 2, 10, 10, GFX_BLACK, 0);
  EXPECT_EQ(Picture(polygon), Picture(rect));
}

TEST_F(GfxTest, PolygonsOfFewerThanThreePointsFillNothing) {
  Surface* surface = Make(8, 8, 1);
  const GfxPoint two[] = {{0, 0}, {7, 7}};
  EXPECT_EQ(GFX_FillPolygon(surface, nullptr, two, 2, 0, 0, 0, GFX_BLACK), ERR_NONE);
  EXPECT_EQ(GFX_FillPolygon(surface, nullptr, two, 0, 0, 0, 0, GFX_BLACK), ERR_NONE);
  // A null pointer is accepted when the count is 0, but with three points announced it is a bad
  // argument, as the calls below expect.
  EXPECT_EQ(GFX_FillPolygon(surface, nullptr, nullptr, 0, 0, 0, 0, GFX_BLACK), ERR_NONE);
  EXPECT_EQ(Picture(surface), PictureOf(8, 8, [](int32_t, int32_t) { return false; }));
  EXPECT_EQ(GFX_FillPolygon(surface, nullptr, nullptr, 3, 0, 0, 0, GFX_BLACK), ERR_GFX_BAD_ARGUMENT);
  EXPECT_EQ(GFX_FramePolygon(surface, nullptr, nullptr, 3, 0, 0, 0, GFX_BLACK, 0), ERR_GFX_BAD_ARGUMENT);
}

TEST_F(GfxTest, ManyCornersFillAsFewDo) {
  // A polygon of 200 points along a square's sides fills as the square.
  std::vector<GfxPoint> points;
  // Integer division repeats points: i = 0, 1 and 2 all give 0, and i = 3 gives 60 / 50 = 1. The
  // fill therefore also has to cope with edges of no length. Each side stops at 19 or 1, and the
  // next one starts with the corner.
  for (int16_t i = 0; i < 50; ++i) points.push_back({int16_t(i * 20 / 50), 0});
  for (int16_t i = 0; i < 50; ++i) points.push_back({20, int16_t(i * 20 / 50)});
  for (int16_t i = 0; i < 50; ++i) points.push_back({int16_t(20 - i * 20 / 50), 20});
  for (int16_t i = 0; i < 50; ++i) points.push_back({0, int16_t(20 - i * 20 / 50)});
  Surface* surface = Make(22, 22, 1);
  ASSERT_EQ(GFX_FillPolygon(surface, nullptr, points.data(), int16_t(points.size()), 0, 0, 0, GFX_BLACK), ERR_NONE);
  EXPECT_EQ(Picture(surface), PictureOf(22, 22, [](int32_t x, int32_t y) { return x < 20 && y < 20; }));
}

TEST_F(GfxTest, AFramedPolygonClosesOnItsFirstPoint) {
  Surface* framed = Make(6, 5, 1);
  const GfxPoint points[] = {{0, 0}, {4, 0}, {4, 3}};
  ASSERT_EQ(GFX_FramePolygon(framed, nullptr, points, 3, 1, 1, 0, GFX_BLACK, 0), ERR_NONE);
  Surface* lines = Make(6, 5, 1);
  // The three lines are the points moved by 1,1, the last one leading back to the start, which the
  // caller of GFX_FramePolygon doesn't repeat.
  GFX_Line(lines, nullptr, 1, 1, 5, 1, GFX_BLACK, 0);
  GFX_Line(lines, nullptr, 5, 1, 5, 4, GFX_BLACK, 0);
  GFX_Line(lines, nullptr, 5, 4, 1, 1, GFX_BLACK, 0);
  EXPECT_EQ(Picture(framed), Picture(lines));
  Surface* dot = Make(3, 3, 1);
  // A single point is still drawn as one pixel by the frame, although a fill of fewer than three
  // points draws nothing.
  ASSERT_EQ(GFX_FramePolygon(dot, nullptr, points, 1, 1, 1, 0, GFX_BLACK, 0), ERR_NONE);
  EXPECT_EQ(Picture(dot), Rows({"...", ".#.", "..."}));
}

TEST_F(GfxTest, PolygonPointsScaleByTheDensity) {
  Surface* surface = Make(4, 4, 1, 512);
  const GfxPoint points[] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
  ASSERT_EQ(GFX_FillPolygon(surface, nullptr, points, 4, 0, 0, 0, GFX_BLACK), ERR_NONE);
  // At density 512 the surface of 4 by 4 units has 8 by 8 pixels, so each coordinate doubles: 1 to
  // 3 becomes pixels 2 to 5.
  EXPECT_EQ(Picture(surface), PictureOf(8, 8, [](int32_t x, int32_t y) { return x >= 2 && x < 6 && y >= 2 && y < 6; }));
}

}  // namespace
