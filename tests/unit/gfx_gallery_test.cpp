// The gallery: pictures of the drawing primitives at every depth and of the
// shipped bitmaps at every depth and density, for people to look at. It
// writes PNG files into the folder that QLM_GALLERY names and is skipped
// without it:
//
//   QLM_GALLERY=build/gallery build/tests/unit_tests --gtest_filter='GfxGallery*'
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gallery.h"
#include "gfx_fixture.h"
#include "graphics/bitmap.h"
#include "graphics/copy.h"
#include "graphics/coverage.h"
#include "graphics/fillpoly.h"
#include "graphics/lines.h"
#include "graphics/rects.h"
#include "graphics/shapes.h"

namespace {

namespace fs = std::filesystem;

// All positions are in units of a 320 x 240 area, so the same calls compose the same picture at
// any density. The null contexts mean that the colours come from the arguments, or from a fresh
// context's white for the erase.
void DrawPrimitives(Surface* surface) {
  GFX_EraseRect(surface, nullptr, 0, 0, 320, 240, GFX_COLOR_CONTEXT, 0);
  // A fan of nine lines from one point, from vertical to flatter than the diagonal's start; even
  // ones are red and odd ones blue, so neighbours can be told apart.
  for (int16_t i = 0; i <= 8; ++i)
    GFX_Line(surface, nullptr, 10, 10, int16_t(10 + 10 * i), 90, 0x0000FF * (i % 2) + 0xCC0000 * (1 - i % 2), 0);
  GFX_DottedLine(surface, nullptr, 100, 10, 190, 90, 0x008800, 0);
  GFX_FrameRect(surface, nullptr, 100, 10, 40, 30, GFX_BLACK, 0);
  GFX_DottedFrameRect(surface, nullptr, 150, 10, 40, 30, 0x880088, 0);
  GFX_FillRect(surface, nullptr, 200, 10, 50, 30, 0xFF9933, 0);
  // Each row moves the set bits one pixel to the right and the rows repeat after four, which makes
  // unbroken diagonal stripes.
  const uint8_t hatch[8] = {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11};
  GFX_FillPattern(surface, nullptr, 260, 10, 50, 30, 0x336699, 0xFFFFCC, hatch, 0);
  GFX_FrameRound(surface, nullptr, 10, 100, 60, 40, 10, GFX_BLACK, 0);
  GFX_FillRound(surface, nullptr, 80, 100, 60, 40, 12, 0x66CC66, 0);
  GFX_FillRound(surface, nullptr, 150, 100, 70, 24, 0, 0x6666CC, GFX_ROUND_FULL);
  GFX_FrameOval(surface, nullptr, 230, 100, 80, 50, 0xCC0000, 0);
  GFX_FillOval(surface, nullptr, 10, 160, 70, 70, 0xFFCC00, 0);
  // The outline uses the same box as the filled oval before it, so any gap or overhang between the
  // two shapes is visible.
  GFX_FrameOval(surface, nullptr, 10, 160, 70, 70, GFX_BLACK, 0);
  // The points are listed so that the edges cross each other, which makes the picture show how the
  // polygon fill treats the middle of the star.
  const GfxPoint star[] = {{45, 0}, {72, 70}, {0, 25}, {90, 25}, {18, 70}};
  GFX_FillPolygon(surface, nullptr, star, 5, 90, 160, 0, 0x9933CC);
  GFX_FramePolygon(surface, nullptr, star, 5, 190, 160, 0, GFX_BLACK, 0);
  std::vector<uint8_t> ramp(100 * 20);
  for (int32_t y = 0; y < 20; ++y) {
    // The coverage rises from 0 in the first column to 255 in the last; column 50 gets 50 * 255 /
    // 99 = 128.
    for (int32_t x = 0; x < 100; ++x) ramp[size_t(y * 100 + x)] = uint8_t(x * 255 / 99);
  }
  // Mask sizes count device pixels, so on the double-density surface the ramp takes up half as
  // much of the picture in each direction.
  GFX_DrawCoverage(surface, nullptr, 200, 215, 100, 20, ramp.data(), 100, 0x000080);
}

class GfxGalleryTest : public GalleryTest<GfxTest> {
 protected:
  // The drawing of real bitmaps needs the shipped resources in place of the empty stream that
  // GfxTest starts on.
  Bytes Program() override { return ShippedBitmapProgram(); }
};

TEST_F(GfxGalleryTest, PrimitivesAtEveryDepth) {
  for (int16_t depth : {1, 2, 4, 8, 16}) {
    Surface* surface = Make(320, 240, depth);
    DrawPrimitives(surface);
    GalleryWritePng(surface, folder_ / ("primitives-" + std::to_string(depth) + "bit.png"));
  }
  // Has 640 x 480 pixels for the same 320 x 240 units.
  Surface* dense = Make(320, 240, 16, 512);
  DrawPrimitives(dense);
  GalleryWritePng(dense, folder_ / "primitives-16bit-double-density.png");
}

// One row per depth, each bitmap at the standard density and then at the
// system density of the 480-pixel screen.
TEST_F(GfxGalleryTest, ShippedBitmapsAtEveryDepthAndDensity) {
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < RES_DirectoryCount(); ++i) {
    FourCharCode type = 0;
    uint32_t id = 0;
    // The directory lists every kind of resource, so entries of other types are passed over.
    if (RES_DirectoryEntry(i, &type, &id, nullptr) && type == BMP_RESOURCE_TYPE) ids.push_back(id);
  }
  // Without any bitmap the sheet would have no width, so the test stops here.
  ASSERT_FALSE(ids.empty());
  constexpr int16_t kCell = 40;
  const int16_t depths[] = {1, 2, 4, 8, 16};
  Surface* sheet = Make(int16_t(kCell * 2 * ids.size()), int16_t(kCell * std::size(depths)), 16);
  for (size_t row = 0; row < std::size(depths); ++row) {
    // Each row is drawn on a surface of its own depth first, because the sheet itself is 16 bits
    // deep.
    Surface* cells = Make(sheet->width, kCell, depths[row]);
    GFX_FillRect(cells, nullptr, 0, 0, cells->width, kCell, 0xE0E8F0, 0);  // shows what is transparent
    for (size_t column = 0; column < ids.size(); ++column) {
      // Every bitmap takes two cells of 40 units: column 1 starts at 80, with its two pictures
      // centred at 100 and 140.
      const int16_t left = int16_t(2 * kCell * column);
      EXPECT_EQ(BMP_Draw(cells, nullptr, ids[column], int16_t(left + kCell / 2), kCell / 2,
                         BMP_DRAW_CENTER_X | BMP_DRAW_CENTER_Y),
                ERR_NONE);
      EXPECT_EQ(BMP_Draw(cells, nullptr, ids[column], int16_t(left + kCell + kCell / 2), kCell / 2,
                         BMP_DRAW_CENTER_X | BMP_DRAW_CENTER_Y | BMP_DRAW_SYSTEM_DENSITY),
                ERR_NONE);
    }
    // The copy brings the row to the sheet's depth and places it 40 units below the one before.
    SURF_Copy(sheet, nullptr, 0, int16_t(kCell * row), 0, 0, cells->width, kCell, cells, 0, 0);
    SURF_Free(&cells);
  }
  GalleryWritePng(sheet, folder_ / "bitmaps.png");
}

}  // namespace
