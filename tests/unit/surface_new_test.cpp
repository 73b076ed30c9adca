// Surfaces: their layout, palettes, clips and locks, the screen surface and
// what the window shows of it, captures of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx_fixture.h"
#include "graphics/copy.h"
#include "graphics/rects.h"
#include "graphics/screen.h"
#include "machine/memory.h"
#include "plat/backend.h"
#include "plat/platform.h"

namespace {

// Width and height are in units; pixelWidth and pixelHeight are what they come to at the given
// density. rowBytes is the expected length of one row in memory.
struct LayoutCase {
  int16_t width, height, depth, density;
  uint16_t rowBytes;
  int32_t pixelWidth, pixelHeight;
};

class SurfaceLayoutTest : public GfxTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(SurfaceLayoutTest, RowsHoldWholeBytesInEvenCounts) {
  const LayoutCase& c = GetParam();
  Surface* surface = Make(c.width, c.height, c.depth, c.density);
  ASSERT_NE(surface, nullptr);
  int16_t width = 0, height = 0, depth = 0, density = 0;
  uint16_t rowBytes = 0;
  // Starts at a value other than the expected 0, so a call that forgets to write the flags is
  // noticed.
  uint32_t flags = 1;
  ASSERT_EQ(SURF_GetInfo(surface, &width, &height, &depth, &density, nullptr, &flags, &rowBytes), ERR_NONE);
  EXPECT_EQ(width, c.width);
  EXPECT_EQ(height, c.height);
  EXPECT_EQ(depth, c.depth);
  // Densities 0 and -1 both ask for the standard 256.
  EXPECT_EQ(density, c.density <= 0 ? 256 : c.density);
  EXPECT_EQ(rowBytes, c.rowBytes);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(SURF_PixelWidth(surface), c.pixelWidth);
  EXPECT_EQ(SURF_PixelHeight(surface), c.pixelHeight);
  // A surface without pixels still owns a block of one byte, so its pixel pointer refers to real
  // memory.
  EXPECT_EQ(MEM_Size(surface->pixels), std::max(1, int32_t(c.rowBytes) * c.pixelHeight));
  EXPECT_EQ(surface->widePixels, c.depth > 7);
}

// Each row is rounded up to whole bytes and then to an even count: 17 pixels at 1 bit need 3 bytes
// and get 4, and 13 pixels at 8 bits get 14. Density scales first and drops fractions: at 384, 13
// * 384 / 256 is 19.5, so the row has 19 pixels in 20 bytes, and 5 units of height become 7 rows.
INSTANTIATE_TEST_SUITE_P(Depths, SurfaceLayoutTest,
                         testing::Values(LayoutCase{13, 5, 1, 256, 2, 13, 5}, LayoutCase{13, 5, 2, 256, 4, 13, 5},
                                         LayoutCase{13, 5, 4, 256, 8, 13, 5}, LayoutCase{13, 5, 8, 256, 14, 13, 5},
                                         LayoutCase{13, 5, 16, 256, 26, 13, 5}, LayoutCase{16, 2, 1, 256, 2, 16, 2},
                                         LayoutCase{17, 2, 1, 256, 4, 17, 2}, LayoutCase{13, 5, 1, 512, 4, 26, 10},
                                         LayoutCase{13, 5, 8, 384, 20, 19, 7}, LayoutCase{13, 5, 8, 0, 14, 13, 5},
                                         LayoutCase{13, 5, 8, -1, 14, 13, 5}, LayoutCase{0, 0, 16, 256, 0, 0, 0}));

TEST_F(GfxTest, NewSurfacesAreZeroAndKeepOnlyTheCallersByteOrderAndInversion) {
  // Asks for two flags a caller may choose and two it may not. The latter must be dropped without
  // an error, since a surface wrongly flagged as the screen would stand for the window's pixels.
  Surface* surface = Make(20, 3, 16, 256, SURF_FLAG_NATIVE_ORDER | SURF_FLAG_INVERTED | SURF_FLAG_SCREEN | 0x80);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->flags, uint32_t(SURF_FLAG_NATIVE_ORDER | SURF_FLAG_INVERTED));
  EXPECT_FALSE(surface->isScreen);
  const std::vector<uint8_t> zeros(size_t(surface->rowBytes) * 3, 0);
  EXPECT_EQ(std::vector<uint8_t>(surface->pixels, surface->pixels + zeros.size()), zeros);
  GfxRect clip{};
  SURF_GetClip(surface, &clip);
  EXPECT_EQ(clip.width, 20);
  EXPECT_EQ(clip.height, 3);
}

// Invalid arguments and a lack of room are reported differently. 2048 x 2048 at 16 bits is legal
// in itself but needs 8388608 bytes, so it gives ERR_GFX_NO_SURFACE. Density -2 is refused
// although -1 is accepted as the standard one. Whatever the reason, the output pointer stays null.
TEST_F(GfxTest, SurfacesRefuseDepthsSizesAndDensitiesTheyCannotHave) {
  Surface* surface = nullptr;
  EXPECT_EQ(SURF_New(nullptr, 4, 4, 8, 256, false, 0), ERR_GFX_BAD_ARGUMENT);
  for (int16_t depth : {0, 3, 5, 12, 24, 32})
    EXPECT_EQ(SURF_New(&surface, 4, 4, depth, 256, false, 0), ERR_GFX_BAD_ARGUMENT) << depth;
  EXPECT_EQ(SURF_New(&surface, -1, 4, 8, 256, false, 0), ERR_GFX_BAD_ARGUMENT);
  EXPECT_EQ(SURF_New(&surface, 4, -1, 8, 256, false, 0), ERR_GFX_BAD_ARGUMENT);
  EXPECT_EQ(SURF_New(&surface, 4, 4, 8, -2, false, 0), ERR_GFX_BAD_ARGUMENT);
  EXPECT_EQ(SURF_New(&surface, 20000, 4, 8, 512, false, 0), ERR_GFX_BAD_ARGUMENT);   // 40000 pixels a row
  EXPECT_EQ(SURF_New(&surface, 2048, 2048, 16, 256, false, 0), ERR_GFX_NO_SURFACE);  // 8 MB of pixels
  EXPECT_EQ(surface, nullptr);
}

TEST_F(GfxTest, AnOwnPaletteStartsAsTheDepthsColours) {
  Surface* grey = nullptr;
  Surface* indexed = nullptr;
  Surface* wide = nullptr;
  ASSERT_EQ(SURF_New(&grey, 2, 2, 2, 256, true, 0), ERR_NONE);
  ASSERT_EQ(SURF_New(&indexed, 2, 2, 8, 256, true, 0), ERR_NONE);
  ASSERT_EQ(SURF_New(&wide, 2, 2, 16, 256, true, 0), ERR_NONE);
  uint32_t palette[256] = {};
  ASSERT_EQ(SURF_GetInfo(grey, nullptr, nullptr, nullptr, nullptr, palette, nullptr, nullptr), ERR_NONE);
  // Two bits give four greys from white to black in equal steps of 0x55.
  EXPECT_EQ(std::vector<uint32_t>(palette, palette + 4), (std::vector<uint32_t>{0xFFFFFF, 0xAAAAAA, 0x555555, 0}));
  ASSERT_EQ(SURF_GetInfo(indexed, nullptr, nullptr, nullptr, nullptr, palette, nullptr, nullptr), ERR_NONE);
  EXPECT_TRUE(std::equal(palette, palette + 256, GFX_SystemPalette()));
  // Marks the first entry, because a 16-bit surface gets no palette even when one is asked for,
  // and SURF_GetInfo must then leave the caller's array alone.
  palette[0] = 0x123456;
  ASSERT_EQ(SURF_GetInfo(wide, nullptr, nullptr, nullptr, nullptr, palette, nullptr, nullptr), ERR_NONE);
  EXPECT_EQ(wide->palette, nullptr);
  EXPECT_EQ(palette[0], 0x123456u) << "a surface without its own palette writes none";
}

// Locks are counted, so every SURF_LockBits needs its own SURF_UnlockBits before the surface can
// be freed. A refused SURF_Free leaves the caller's pointer in place, while a successful one sets
// it to null, and freeing that null pointer again is no error.
TEST_F(GfxTest, ALockedSurfaceStaysUntilItsLastUnlock) {
  Surface* surface = Make(8, 8, 8);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(SURF_LockBits(surface), surface->pixels);
  EXPECT_EQ(SURF_LockBits(surface), surface->pixels);
  EXPECT_EQ(SURF_Free(&surface), ERR_GFX_LOCKED);
  ASSERT_NE(surface, nullptr);
  SURF_UnlockBits(surface);
  EXPECT_EQ(SURF_Free(&surface), ERR_GFX_LOCKED);
  SURF_UnlockBits(surface);
  // The count must stop at 0; if it went to -1, the next lock would bring it to 0 and no longer
  // protect the surface.
  SURF_UnlockBits(surface);  // one unlock too many changes nothing
  EXPECT_EQ(surface->lockCount, 0);
  EXPECT_EQ(SURF_Free(&surface), ERR_NONE);
  EXPECT_EQ(surface, nullptr);
  EXPECT_EQ(SURF_Free(&surface), ERR_NONE);
  EXPECT_EQ(SURF_LockBits(nullptr), nullptr);
}

TEST_F(GfxTest, ShutdownFreesTheSurfacesLeftBehind) {
  const uint32_t before = MEM_BlockCount();
  // The pointer is dropped on purpose, so that only GFX_Shutdown can still release this surface.
  Make(10, 10, 8);
  Surface* locked = Make(10, 10, 16);
  // A lock stops SURF_Free but must not stop the shutdown.
  SURF_LockBits(locked);
  Surface* screen = nullptr;
  ASSERT_EQ(SURF_Screen(&screen), ERR_NONE);
  EXPECT_GT(MEM_BlockCount(), before);
  GFX_Shutdown();
  EXPECT_EQ(GFX_State(), nullptr);
  EXPECT_EQ(MEM_BlockCount(), before);
  // The surface behind screen is gone by now; the variable serves only as an output for calls that
  // have to fail.
  EXPECT_EQ(SURF_New(&screen, 4, 4, 8, 256, false, 0), ERR_GFX_FAILED);
  EXPECT_EQ(SURF_Screen(&screen), ERR_GFX_FAILED);
  // Starts the graphics again, so that they are running when the test ends, as they were when it
  // began.
  ASSERT_EQ(GFX_Init(), ERR_NONE);
}

TEST_F(GfxTest, TheClipIsCutToTheSurfaceAndBoundsDrawing) {
  Surface* surface = Make(8, 4, 1);
  ASSERT_NE(surface, nullptr);
  // Spans columns -3 to 2 and rows 1 to 10. Cut to the 8 x 4 surface, that leaves x 0 with width 3
  // and y 1 with height 3; the part lost on the left shortens the width and does not shift the
  // rectangle.
  const GfxRect outside{-3, 1, 6, 10};
  SURF_SetClip(surface, &outside);
  GfxRect clip{};
  SURF_GetClip(surface, &clip);
  EXPECT_EQ(clip.x, 0);
  EXPECT_EQ(clip.y, 1);
  EXPECT_EQ(clip.width, 3);
  EXPECT_EQ(clip.height, 3);
  // The fill asks for the whole surface, so the picture shows the clip itself.
  EXPECT_EQ(GFX_FillRect(surface, nullptr, 0, 0, 8, 4, GFX_BLACK, 0), ERR_NONE);
  EXPECT_EQ(Picture(surface), Rows({"........", "###.....", "###.....", "###....."}));
  // A negative width means an empty clip, not a rectangle that extends to the left.
  const GfxRect empty{5, 2, -4, 1};
  SURF_SetClip(surface, &empty);
  SURF_GetClip(surface, &clip);
  EXPECT_EQ(clip.width, 0);
  // Null lifts the clip and brings back the full surface.
  SURF_SetClip(surface, nullptr);
  SURF_GetClip(surface, &clip);
  EXPECT_EQ(clip.x, 0);
  EXPECT_EQ(clip.width, 8);
  EXPECT_EQ(clip.height, 4);
}

// ---------------------------------------------------------------------------
// The screen

class GfxScreenTest : public GfxTest {
 protected:
  // Reads one pixel of what the window shows, as a red, green and blue value. The pitch counts
  // pixels, not bytes, and may not be assumed equal to the width. The position is not checked, so
  // it must lie inside the window.
  static uint32_t Shown(int32_t x, int32_t y) {
    int width = 0, pitch = 0;
    const uint32_t* pixels = PLAT_ScreenPixels(&width, nullptr, &pitch);
    return pixels[size_t(y) * size_t(pitch) + size_t(x)];
  }
};

TEST_F(GfxScreenTest, TheScreenSurfaceStandsForTheWindow) {
  Surface* screen = nullptr;
  ASSERT_EQ(SURF_Screen(&screen), ERR_NONE);
  int16_t width = 0, height = 0, depth = 0, density = 0;
  uint32_t flags = 0;
  ASSERT_EQ(SURF_GetInfo(screen, &width, &height, &depth, &density, nullptr, &flags, nullptr), ERR_NONE);
  EXPECT_EQ(width, 480);
  EXPECT_EQ(height, 640);
  EXPECT_EQ(depth, 16);
  EXPECT_EQ(density, 256);
  EXPECT_EQ(flags, uint32_t(SURF_FLAG_SCREEN | SURF_FLAG_NATIVE_ORDER));
  EXPECT_EQ(At(screen, 479, 639), 0x7FFFu) << "the screen starts white";
  int16_t noneWidth = 0;
  uint32_t noneFlags = 0;
  // A null surface asks about the screen, so size and flags must match those of the screen surface
  // above.
  ASSERT_EQ(SURF_GetInfo(nullptr, &noneWidth, nullptr, nullptr, nullptr, nullptr, &noneFlags, nullptr), ERR_NONE);
  EXPECT_EQ(noneWidth, 480);
  EXPECT_EQ(noneFlags, flags);
  const uint32_t blocks = MEM_BlockCount();
  ASSERT_EQ(SURF_Free(&screen), ERR_NONE);
  // Just one block may go, because the surface is only a handle on pixels that the screen keeps.
  EXPECT_EQ(MEM_BlockCount(), blocks - 1) << "freeing a screen surface leaves the screen's pixels";
}

TEST_F(GfxScreenTest, DrawingOnTheScreenShowsItsColoursInTheWindow) {
  Surface* screen = nullptr;
  ASSERT_EQ(SURF_Screen(&screen), ERR_NONE);
  EXPECT_EQ(Shown(0, 0), 0xFFFFFFu) << "white 5-5-5 shows as full white";
  ASSERT_EQ(GFX_FillRect(screen, nullptr, 10, 20, 3, 2, 0xFF8040, 0), ERR_NONE);
  // Each colour part drops its low three bits: FF, 80 and 40 become 31, 16 and 8, which pack to
  // 0x7E08. Widened again, 16 gives 128 + 4 = 0x84 and 8 gives 64 + 2 = 0x42, so the window shows
  // slightly different values from those asked for.
  EXPECT_EQ(At(screen, 10, 20), 0x7E08u);
  EXPECT_EQ(Shown(10, 20), 0xFF8442u);  // each 5-bit field widened by its top bits
  EXPECT_EQ(Shown(12, 21), 0xFF8442u);
  // The rectangle ends at column 12 and row 21, so this pixel and the one below must still be
  // white.
  EXPECT_EQ(Shown(13, 21), 0xFFFFFFu);
  EXPECT_EQ(Shown(10, 22), 0xFFFFFFu);
  // Pixels changed behind a lock show when the last lock goes.
  uint8_t* pixels = SURF_LockBits(screen);
  // A second lock shows that the window is brought up to date when the count reaches 0 and not at
  // each unlock: after the first unlock the pixel still appears white.
  SURF_LockBits(screen);
  SURF_PixelSet(screen, 0, 0, 0);
  SURF_UnlockBits(screen);
  EXPECT_EQ(Shown(0, 0), 0xFFFFFFu);
  SURF_UnlockBits(screen);
  EXPECT_EQ(Shown(0, 0), 0u);
  EXPECT_NE(pixels, nullptr);
}

TEST_F(GfxScreenTest, ACaptureRestoresWhatItCovered) {
  Surface* screen = nullptr;
  ASSERT_EQ(SURF_Screen(&screen), ERR_NONE);
  GFX_FillRect(screen, nullptr, 100, 100, 50, 50, 0x336699, 0);
  GFX_FillRect(screen, nullptr, 120, 120, 5, 5, 0xFF0000, 0);
  const GfxRect area{110, 110, 30, 20};
  Surface* saved = nullptr;
  ASSERT_EQ(SURF_Capture(&saved, &area), ERR_NONE);
  int16_t width = 0, height = 0, depth = 0;
  SURF_GetInfo(saved, &width, &height, &depth, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(width, 30);
  EXPECT_EQ(height, 20);
  EXPECT_EQ(depth, 16);
  // The capture has its own origin, so the red square at (120, 120) on the screen is found at (10,
  // 10).
  EXPECT_EQ(At(saved, 10, 10), GFX_ColorToPixel(0xFF0000, 16));
  const uint32_t before = Shown(121, 121);
  // Wipes the whole screen, so that anything seen afterwards must come from the capture.
  GFX_FillRect(screen, nullptr, 0, 0, 480, 640, GFX_WHITE, 0);
  // Restoring also uses up the capture: the surface is freed and the pointer set to null.
  ASSERT_EQ(SURF_Restore(&saved, 110, 110), ERR_NONE);
  EXPECT_EQ(saved, nullptr);
  EXPECT_EQ(Shown(121, 121), before);
  EXPECT_EQ(At(screen, 110, 110), GFX_ColorToPixel(0x336699, 16));
  // The area covers columns 110 to 139; the neighbours at 109 and 140 must keep the white of the
  // wipe.
  EXPECT_EQ(At(screen, 109, 110), 0x7FFFu);
  EXPECT_EQ(At(screen, 140, 110), 0x7FFFu);
}

TEST_F(GfxScreenTest, ACaptureIsCutToTheScreen) {
  // Only 10 of the 40 columns and rows lie on the 480 x 640 screen, and the capture has just that
  // size.
  const GfxRect corner{470, 630, 40, 40};
  Surface* saved = nullptr;
  ASSERT_EQ(SURF_Capture(&saved, &corner), ERR_NONE);
  EXPECT_EQ(saved->width, 10);
  EXPECT_EQ(saved->height, 10);
  // From (475, 635) only 5 x 5 of the 10 x 10 pixels fit, which still counts as success.
  ASSERT_EQ(SURF_Restore(&saved, 475, 635), ERR_NONE);  // cut to the screen again
  // A null area captures the whole screen.
  ASSERT_EQ(SURF_Capture(&saved, nullptr), ERR_NONE);
  EXPECT_EQ(saved->width, 480);
  EXPECT_EQ(SURF_Free(&saved), ERR_NONE);
  // SURF_Free has set the pointer to null, and without a capture there is nothing to restore.
  EXPECT_EQ(SURF_Restore(&saved, 0, 0), ERR_GFX_BAD_ARGUMENT);
}

TEST_F(GfxScreenTest, ScreenSurfacesFollowTheWindowsSize) {
  Surface* screen = nullptr;
  ASSERT_EQ(SURF_Screen(&screen), ERR_NONE);
  GFX_FillRect(screen, nullptr, 0, 0, 10, 10, GFX_BLACK, 0);
  PLAT_ScreenResize(300, 200);  // as the window does when the user drags its edge
  // The same surface is used again without asking for a new one. The rectangle fits the new 300 x
  // 200 corner exactly, so it shows completely only if drawing uses the new size and row length.
  ASSERT_EQ(GFX_FillRect(screen, nullptr, 290, 190, 10, 10, GFX_BLACK, 0), ERR_NONE);
  EXPECT_EQ(screen->width, 300);
  EXPECT_EQ(screen->height, 200);
  EXPECT_EQ(At(screen, 5, 5), 0u) << "what fits stays";
  EXPECT_EQ(At(screen, 299, 199), 0u);
  EXPECT_EQ(Shown(5, 5), 0u);
  EXPECT_EQ(Shown(299, 199), 0u);
  EXPECT_EQ(Shown(150, 100), 0xFFFFFFu);
}

TEST_F(GfxTest, TheInstalledPaletteColoursEightBitPixels) {
  Surface* indexed = Make(1, 1, 8);
  Surface* wide = Make(1, 1, 16);
  SURF_PixelSet(indexed, 0, 0, 5);
  std::vector<uint32_t> palette(GFX_SystemPalette(), GFX_SystemPalette() + 256);
  // Index 5 becomes a blue of 0xF8, which is 31 in five bits, so the 16-bit copy must read 0x001F.
  // The surfaces have no palette of their own and therefore follow the installed one.
  palette[5] = 0x0000F8;
  GFX_SetPalette(palette.data());
  ASSERT_EQ(SURF_Copy(wide, nullptr, 0, 0, 0, 0, 1, 1, indexed, 0, 0), ERR_NONE);
  EXPECT_EQ(At(wide, 0, 0), 0x001Fu);
  // Null brings the system palette back, and the repeated copy shows that the colours prepared for
  // 16 bits are renewed with it.
  GFX_SetPalette(nullptr);
  ASSERT_EQ(SURF_Copy(wide, nullptr, 0, 0, 0, 0, 1, 1, indexed, 0, 0), ERR_NONE);
  EXPECT_EQ(At(wide, 0, 0), GFX_ColorToPixel(GFX_SystemPalette()[5], 16));
}

}  // namespace

namespace {

// A screen larger than any tracked block (2000 x 2000 at 16 bits is 8 MB).
TEST(GfxLargeScreenTest, AScreenBeyondOneBlocksSizeStillOpens) {
  // The screen size is fixed when the platform starts, so this test does without the fixture and
  // brings up platform, memory, debugging and graphics itself, in that order.
  ASSERT_EQ(StartPlatform({"--screen", "2000x2000"}), -1);
  ASSERT_EQ(MEM_Init(), ERR_NONE);
  ASSERT_EQ(DBG_Init(), ERR_NONE);
  ASSERT_EQ(GFX_Init(), ERR_NONE);
  Surface* screen = nullptr;
  ASSERT_EQ(SURF_Screen(&screen), ERR_NONE);
  // Fills the last 10 x 10 pixels. Pixel (1999, 1999) is entry 3999999 of the window's pixels when
  // rows are 2000 long, so drawing and showing are checked at the far end of the memory.
  ASSERT_EQ(GFX_FillRect(screen, nullptr, 1990, 1990, 10, 10, GFX_BLACK, 0), ERR_NONE);
  int width = 0, pitch = 0;
  const uint32_t* shown = PLAT_ScreenPixels(&width, nullptr, &pitch);
  EXPECT_EQ(width, 2000);
  EXPECT_EQ(shown[1999 * pitch + 1999], 0u);
  // Row 1989 lies just above the rectangle and must still be white.
  EXPECT_EQ(shown[1989 * pitch + 1999], 0xFFFFFFu);
  // The parts are closed in the reverse of their starting order, the graphics first while the
  // memory blocks they hold can still be released.
  GFX_Shutdown();
  DBG_Shutdown();
  MEM_Shutdown();
  // Starts the platform afresh without the large screen, so that this test's window size does not
  // carry over to later tests.
  PLAT_InitHeadless();
}

}  // namespace
