// Drawing marks the screen's changed areas; the window is updated once a
// round of event dispatch, or before a wait, with the area that holds them.
#include <gtest/gtest.h>

#include "gfx_fixture.h"
#include "graphics/rects.h"
#include "graphics/screen.h"
#include "plat/backend.h"
#include "plat/platform.h"

namespace {

// Counts window updates from a clean baseline. SetUp flushes what opening the window or the base
// fixture left waiting before it notes the count, or the first dispatch of a test would present
// that too.
class PlatPresentTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked for
    // here.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PLAT_WindowIsOpen());
    ASSERT_EQ(SURF_Screen(&screen_), ERR_NONE);
    PLAT_ScreenFlush();
    before_ = PLAT_ScreenPresentCount();
  }

  uint32_t Presents() const { return PLAT_ScreenPresentCount() - before_; }

  Surface* screen_ = nullptr;
  uint32_t before_ = 0;
};

// The 300 squares fill 40 columns 12 pixels apart and 8 rows 20 apart, all inside the 480x640
// screen; number 299 lands at 228,140.
TEST_F(PlatPresentTest, AFormsWorthOfDrawingIsPresentedOnceAtTheEndOfDispatch) {
  for (int16_t i = 0; i < 300; ++i) {
    ASSERT_EQ(GFX_FillRect(screen_, nullptr, int16_t(i % 40 * 12), int16_t(i / 40 * 20), 10, 10, GFX_BLACK, 0),
              ERR_NONE);
  }
  EXPECT_EQ(Presents(), 0u) << "drawing alone updates no window";
  EXPECT_EQ(At(screen_, 0, 0), GFX_ColorToPixel(GFX_BLACK, 16)) << "the pixels change at once";
  PLAT_EventDispatch();
  EXPECT_EQ(Presents(), 1u);
  PLAT_EventDispatch();
  EXPECT_EQ(Presents(), 1u) << "a round without drawing presents nothing";
}

TEST_F(PlatPresentTest, AWaitPresentsWhatWasDrawnBeforeIt) {
  ASSERT_EQ(GFX_FillRect(screen_, nullptr, 5, 5, 10, 10, GFX_BLACK, 0), ERR_NONE);
  PLAT_EventWait(10);
  EXPECT_EQ(Presents(), 1u);
}

TEST_F(PlatPresentTest, AreasOutsideTheScreenPresentNothing) {
  struct Case {
    int x, y, width, height;
  };
  // Past the right edge, below the bottom, wholly left of the screen (-20 to -10), no width, and a
  // negative height.
  const Case cases[] = {{480, 0, 10, 10}, {0, 640, 10, 10}, {-20, 0, 10, 10}, {5, 5, 0, 10}, {5, 5, 10, -1}};
  for (const Case& area : cases) {
    PLAT_ScreenPresentArea(area.x, area.y, area.width, area.height);
    PLAT_ScreenFlush();
    EXPECT_EQ(Presents(), 0u) << area.x << "," << area.y << " " << area.width << "x" << area.height;
  }
}

TEST_F(PlatPresentTest, ClosingTheWindowForgetsWhatWasWaiting) {
  PLAT_ScreenPresentArea(0, 0, 10, 10);
  PLAT_WindowClose();
  PLAT_ScreenFlush();
  // Compared with 0 and not with the baseline, since closing the window also resets the count.
  EXPECT_EQ(PLAT_ScreenPresentCount(), 0u);
}

}  // namespace
