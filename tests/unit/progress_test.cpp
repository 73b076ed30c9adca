#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "graphics/color.h"
#include "graphics/library.h"
#include "graphics/pixels.h"
#include "graphics/rects.h"
#include "graphics/screen.h"
#include "graphics/surface.h"
#include "gui/dialogs/progress.h"
#include "gui/form/formrun.h"
#include "gui/form/guistate.h"
#include "machine/sysinput.h"
#include "machine/system.h"

namespace {

class ProgressTest : public FormTest {
 protected:
  // The screen's size is taken when the window opens.
  void Begin(int width, int height) {
    ASSERT_TRUE(SYS_ScreenSizeSet(width, height));
    Start({}, false, KOBL_GRAPHICS);
    ASSERT_EQ(SYS_ScreenWidth(), width);
  }

  void TearDown() override {
    GUI_DialogProgressClose(&box_);
    FormTest::TearDown();
  }

  static uint32_t Pixel(int32_t x, int32_t y) {
    Surface* screen = nullptr;
    EXPECT_EQ(SURF_Screen(&screen), ERR_NONE);
    const uint32_t pixel = SURF_PixelGet(screen, x, y);
    SURF_Free(&screen);
    return pixel;
  }
  static uint32_t Color(uint32_t rgb) { return GFX_ColorToPixel(rgb, 16); }

  static std::vector<uint32_t> ScreenPixels() {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < SYS_ScreenHeight(); ++y) {
      for (int32_t x = 0; x < SYS_ScreenWidth(); ++x) pixels.push_back(Pixel(x, y));
    }
    return pixels;
  }

  // A screen of stripes, so that a restore in the wrong place shows.
  static void PaintStripes() {
    Surface* screen = nullptr;
    ASSERT_EQ(SURF_Screen(&screen), ERR_NONE);
    for (int16_t y = 0; y < SYS_ScreenHeight(); y += 2) {
      GFX_FillRect(screen, nullptr, 0, y, int16_t(SYS_ScreenWidth()), 1, 0x00A050, 0);
    }
    SURF_Free(&screen);
  }

  // The columns of the text line that differ from the background.
  std::vector<int32_t> InkColumns() const {
    const ProgressLayout at = GUI_DialogProgressLayout(box_);
    const uint32_t back = Color(GUI_SchemeColor(0));
    std::vector<int32_t> columns;
    for (int32_t x = at.box.x + 1; x < at.box.x + at.box.w - 1; ++x) {
      for (int32_t y = at.text.y; y < at.text.y + at.text.h; ++y) {
        if (Pixel(x, y) != back) {
          columns.push_back(x);
          break;
        }
      }
    }
    return columns;
  }

  static void Post(SysMessageKind kind, int32_t x, int32_t y) { SYS_MessagePost(SysMessage{kind, false, x, y, 0, 0}); }

  ProgressBox* box_ = nullptr;
};

struct GeometryCase {
  int width, height;
  bool button;
};

class ProgressGeometryTest : public ProgressTest, public testing::WithParamInterface<GeometryCase> {};

TEST_P(ProgressGeometryTest, FollowsTheScreenAndTheButton) {
  const GeometryCase c = GetParam();
  Begin(c.width, c.height);
  const int32_t u = GUI_UnitScale(), b = TXT_LineHeight(1), margin = u / 64;
  ASSERT_EQ(c.button ? GUI_DialogProgressOpen(&box_, GUI_PROGRESS_BUTTON, "Stop", GUI_PROGRESS_TITLE, "Work")
                     : GUI_DialogProgressOpen(&box_),
            ERR_NONE);
  const ProgressLayout at = GUI_DialogProgressLayout(box_);
  EXPECT_EQ(at.box.w, std::min(c.width - 10 * u / 256, 140 * u / 256));
  EXPECT_EQ(at.box.h, 2 * margin + 10 * u / 256 + b + 4 + (c.button ? b + margin : 0));
  EXPECT_EQ(at.box.x, (c.width - at.box.w) / 2);
  EXPECT_EQ(at.box.y, (c.height - at.box.h) / 2);
  EXPECT_EQ(at.text.y, at.box.y + margin);
  EXPECT_EQ(at.bar.y, at.text.y + b) << "the bar lies under the text line";
  EXPECT_EQ(at.bar.x, at.box.x + 10 * u / 256);
  EXPECT_EQ(at.bar.w, at.box.w - 20 * u / 256);
  EXPECT_EQ(at.bar.h, 10 * u / 256);
  if (c.button) {
    EXPECT_EQ(at.title.y + at.title.h, at.box.y) << "the title bar sits on the box";
    EXPECT_EQ(at.title.h, b);
    EXPECT_EQ(at.button.y, at.box.y + at.box.h - margin - b - 2);
    EXPECT_LE(std::abs(at.button.x * 2 + at.button.w - (at.box.x * 2 + at.box.w)), 1) << "centred";
    EXPECT_EQ(at.button.w, TXT_TextWidth(nullptr, "Stop", 0, DC_TAG_FONT, 1) + 10 * u / 256);
    EXPECT_GT(at.button.y, at.bar.y + at.bar.h);
  } else {
    EXPECT_EQ(at.title.h, 0);
    EXPECT_EQ(at.button.w, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ProgressGeometryTest,
                         testing::Values(GeometryCase{240, 320, false}, GeometryCase{240, 320, true},
                                         GeometryCase{480, 640, false}, GeometryCase{480, 640, true},
                                         GeometryCase{100, 160, false}));

TEST_F(ProgressTest, BarFillsInBandsAndTheRestIsBackground) {
  Begin(240, 320);
  ASSERT_EQ(GUI_DialogProgressOpen(&box_), ERR_NONE);
  ASSERT_EQ(GUI_DialogProgressSet(box_, 4, 2, "%s", "Half"), 0);
  const ProgressRect bar = GUI_DialogProgressLayout(box_).bar;
  const int32_t inner = bar.h - 4, top = bar.y + 2, x = bar.x + 3;
  EXPECT_EQ(Pixel(bar.x, bar.y + bar.h / 2), Color(0x000000)) << "black frame";
  EXPECT_EQ(Pixel(bar.x + 1, bar.y + bar.h / 2), Color(0xFFFFFF)) << "white frame inside";
  EXPECT_EQ(Pixel(x, top), Color(0x0000CA));
  EXPECT_EQ(Pixel(x, top + 1), Color(0x6666FF));
  EXPECT_EQ(Pixel(x, top + 1 + inner / 5), Color(0x6B6BFF));
  EXPECT_EQ(Pixel(x, top + inner - 2), Color(0x0000CA));
  EXPECT_EQ(Pixel(x, top + inner - 1), Color(0x0000A4)) << "the last row";
  const int32_t filled = GUI_DialogProgressFill(bar.w, 4, 2);
  EXPECT_EQ(Pixel(bar.x + 2 + filled - 1, top), Color(0x0000CA));
  EXPECT_EQ(Pixel(bar.x + 2 + filled, top), Color(GUI_SchemeColor(0))) << "right of the fill";

  ASSERT_EQ(GUI_DialogProgressSet(box_, 0, 4, "%s", "Other"), 0);
  EXPECT_EQ(Pixel(bar.x + 2 + filled, top), Color(GUI_SchemeColor(0))) << "a total of 0 leaves the bar";
  ASSERT_EQ(GUI_DialogProgressSet(box_, 4, 4, nullptr), 0);
  EXPECT_EQ(Pixel(bar.x + bar.w - 4, top), Color(0x0000CA)) << "full: bar width - 5 pixels";
  EXPECT_TRUE(InkColumns().empty()) << "no format erases the text";
}

TEST_F(ProgressTest, FillLengthGuardsTheBarAndTheProduct) {
  struct Case {
    int32_t barWidth, total, current, fill;
  };
  for (const Case c : {Case{105, 10, 5, 50}, Case{105, 10, 10, 100}, Case{105, 10, 0, 0},
                       Case{105, 0x7FFFFFFF, 0x7FFFFFFF, 100}, Case{105, 0x70000000, 0x38000000, 49},
                       Case{105, 0, 0, -1}, Case{105, 10, -1, -1}, Case{5, 10, 5, -1}, Case{0, 10, 5, -1},
                       Case{-20, 10, 5, -1}, Case{6, 10, 10, 1}, Case{105, 50, 1, 2}}) {
    EXPECT_EQ(GUI_DialogProgressFill(c.barWidth, c.total, c.current), c.fill)
        << c.barWidth << " " << c.total << " " << c.current;
  }
}

TEST_F(ProgressTest, TextWiderThanTheBarEndsWithinIt) {
  Begin(240, 320);
  for (const uint32_t options : {0u, uint32_t(GUI_PROGRESS_TEXT_CENTRED), uint32_t(GUI_PROGRESS_TEXT_BOLD)}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(GUI_DialogProgressOpen(&box_, GUI_PROGRESS_TEXT_OPTIONS, options), ERR_NONE);
    const ProgressRect bar = GUI_DialogProgressLayout(box_).bar;
    GUI_DialogProgressSet(box_, 1, 0, "%s and %s", std::string(60, 'W').c_str(), "more");
    const std::vector<int32_t> ink = InkColumns();
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.front(), bar.x);
    EXPECT_LT(ink.back(), bar.x + bar.w) << "cut to the bar";
    EXPECT_GT(ink.back(), bar.x + bar.w - TXT_TextWidth(nullptr, "W...", 0, DC_TAG_FONT, 1))
        << "ends in the dots at the bar's end";
    GUI_DialogProgressSet(box_, 1, 0, "%s", "ab");
    const std::vector<int32_t> shorter = InkColumns();
    ASSERT_FALSE(shorter.empty());
    EXPECT_LT(shorter.back(), ink.back()) << "the old text's tail is erased";
    if (options & GUI_PROGRESS_TEXT_CENTRED) EXPECT_GT(shorter.front(), bar.x + bar.w / 3);
    else EXPECT_LT(shorter.front(), bar.x + 3);
    GUI_DialogProgressClose(&box_);
  }
}

TEST_F(ProgressTest, KeptTextSurvivesAnUpdateWithoutFormat) {
  Begin(240, 320);
  ASSERT_EQ(GUI_DialogProgressOpen(&box_, GUI_PROGRESS_TEXT_OPTIONS, GUI_PROGRESS_TEXT_KEEP), ERR_NONE);
  GUI_DialogProgressSet(box_, 2, 1, "Step %ld", 1);
  const std::vector<int32_t> ink = InkColumns();
  GUI_DialogProgressSet(box_, 2, 2, nullptr);
  EXPECT_EQ(InkColumns(), ink);
}

TEST_F(ProgressTest, OnlyOneBoxAndTheScreenComesBack) {
  Begin(240, 320);
  PaintStripes();
  const std::vector<uint32_t> before = ScreenPixels();
  ASSERT_EQ(GUI_DialogProgressOpen(&box_, GUI_PROGRESS_TITLE, "Busy", GUI_PROGRESS_BUTTON, "Stop"), ERR_NONE);
  EXPECT_EQ(GUI_DialogProgressCurrent(), box_);
  EXPECT_NE(ScreenPixels(), before);
  ProgressBox* second = nullptr;
  EXPECT_EQ(GUI_DialogProgressOpen(&second), ERR_GUI_PROGRESS_BUSY);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(GUI_DialogProgressCurrent(), box_);
  GUI_DialogProgressSet(box_, 3, 1, "%s", "Working");
  GUI_DialogProgressClose(&box_);
  EXPECT_EQ(box_, nullptr);
  EXPECT_EQ(GUI_DialogProgressCurrent(), nullptr);
  EXPECT_EQ(ScreenPixels(), before) << "the saved pixels, title bar and outer ring included";
  EXPECT_FALSE(GUI_State()->popupTracking);
  ASSERT_EQ(GUI_DialogProgressOpen(&second), ERR_NONE) << "a box may open again after the close";
  GUI_DialogProgressClose(&second);
}

TEST_F(ProgressTest, UnknownOptionDrawsNothing) {
  Begin(240, 320);
  PaintStripes();
  const std::vector<uint32_t> before = ScreenPixels();
  box_ = reinterpret_cast<ProgressBox*>(&box_);
  EXPECT_EQ(GUI_DialogProgressOpen(&box_, GUI_PROGRESS_TITLE, "x", 12, 0), ERR_GUI_PROGRESS_BAD_OPTION);
  EXPECT_EQ(box_, nullptr);
  EXPECT_EQ(GUI_DialogProgressCurrent(), nullptr);
  EXPECT_EQ(ScreenPixels(), before);
  EXPECT_EQ(GUI_DialogProgressSet(nullptr, 1, 1, "%s", "x"), 0);
}

TEST_F(ProgressTest, TapOnTheButtonAborts) {
  Begin(240, 320);
  ASSERT_EQ(GUI_DialogProgressOpen(&box_, GUI_PROGRESS_BUTTON, "Stop"), ERR_NONE);
  const ProgressRect button = GUI_DialogProgressLayout(box_).button;
  const int32_t x = button.x + button.w / 2, y = button.y + button.h / 2;
  int32_t step = 0, result = 0;
  for (; step < 10 && result == 0; ++step) {
    if (step == 3) {
      Post(SYS_MSG_PEN_DOWN, button.x - 30, y);  // beside the button: dropped
      Post(SYS_MSG_PEN_UP, button.x - 30, y);
    }
    if (step == 5) {
      Post(SYS_MSG_PEN_DOWN, x, y);
      Post(SYS_MSG_PEN_MOVE, x + 1, y);
      Post(SYS_MSG_PEN_UP, x + 1, y);
    }
    result = GUI_DialogProgressSet(box_, 10, step, "Step %ld", step);
  }
  EXPECT_EQ(result, GUI_PROGRESS_ABORT);
  EXPECT_EQ(step, 6) << "the update after the tap";
  EXPECT_EQ(Pixel(button.x + 2, y), Color(GUI_SchemeColor(0))) << "drawn unpressed again";
  EXPECT_EQ(GUI_DialogProgressSet(box_, 10, 7, nullptr), 0) << "a tap aborts once";
  EXPECT_EQ(GUI_State()->penCount, 0u) << "the box's pens never reach the form";
}

TEST_F(ProgressTest, BoxWithoutButtonIgnoresTaps) {
  Begin(240, 320);
  ASSERT_EQ(GUI_DialogProgressOpen(&box_), ERR_NONE);
  const ProgressLayout at = GUI_DialogProgressLayout(box_);
  Post(SYS_MSG_PEN_DOWN, at.box.x + at.box.w / 2, at.box.y + at.box.h - 2);
  Post(SYS_MSG_PEN_UP, at.box.x + at.box.w / 2, at.box.y + at.box.h - 2);
  EXPECT_EQ(GUI_DialogProgressSet(box_, 2, 1, nullptr), 0);
  EXPECT_EQ(GUI_State()->penCount, 0u);
}

}  // namespace
