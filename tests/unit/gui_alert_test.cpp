#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "form_fixture.h"
#include "graphics/bitmap.h"
#include "graphics/graphics.h"
#include "graphics/pixels.h"
#include "graphics/rects.h"
#include "graphics/surface.h"
#include "gui/dialogs/alert.h"
#include "gui/dialogs/formchain.h"
#include "gui/form/formexpr.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"

namespace {

// The test alerts of the forms' driver, with the shipped bitmaps their
// icons come from.
class GuiAlertTest : public FormTest {
 protected:
  // The screen's size is set before the window opens, which then keeps it.
  void StartWithAlerts(int width = 240, int height = 320) {
    ASSERT_TRUE(SYS_ScreenSizeSet(width, height));
    Start({ShippedBitmaps(), ReadText(std::filesystem::path(__FILE__).parent_path().parent_path() / "forms" /
                                      "alerts.res")},
          true, KOBL_GRAPHICS);
  }

};

// The message's text: its control less the room the layout gives above it.
int32_t MessageHeight(const Form& form) {
  for (const FormControl& control : form.controls) {
    if (control.kind == FCC("MESS")) return control.geometry.value[FORM_H] - FORM_Units(3, GUI_UnitScale());
  }
  return 0;
}

// The icon of the alert's kind lies on the alert's surface exactly as the
// bitmap alone draws over the alert's body, 5 units from its left edge and
// 15 units below its top, or 21 below it beside a message taller than 20
// units; on a small screen and a large one, whose units differ.
class GuiAlertIconTest : public GuiAlertTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(GuiAlertIconTest, TheIconOfTheKindStandsBesideTheMessage) {
  const auto [width, height] = GetParam();
  StartWithAlerts(width, height);
  // One line of message never counts as tall and four always do; the
  // others wrap as the screen's width and fonts have them.
  enum Message { SHORT, TALL, EITHER };
  struct Case {
    FourCharCode alert;
    uint32_t icon;
    Message message;
  };
  const Case cases[] = {{FCC("aFmt"), 10004, EITHER},
                        {FCC("aTwo"), 10005, SHORT},
                        {FCC("aThr"), 10006, TALL},
                        {FCC("aErr"), 10007, EITHER}};
  // Alerts open over a screen, which gives them their title bar.
  Form* screen = nullptr;
  ASSERT_EQ(GUI_FormLoad(&screen, FCC("tAlr"), 0), ERR_NONE);
  const int32_t units = GUI_UnitScale();
  for (const Case& c : cases) {
    SCOPED_TRACE("alert " + std::to_string(c.icon));
    Form* form = nullptr;
    ASSERT_EQ(GUI_FormLoad(&form, c.alert, GUI_LOAD_ALERT), ERR_NONE);
    FORM_Draw(form, true);
    const bool tall = MessageHeight(*form) > FORM_Units(20, units);
    if (c.message != EITHER) {
      ASSERT_EQ(tall, c.message == TALL);
    }

    int16_t iconWidth = 0, iconHeight = 0;
    ASSERT_EQ(BMP_Info(c.icon, &iconWidth, &iconHeight, nullptr, 0), ERR_NONE);
    const int16_t drawnWidth = int16_t(iconWidth * GFX_SystemDensity() / GFX_DENSITY_STANDARD);
    const int16_t drawnHeight = int16_t(iconHeight * GFX_SystemDensity() / GFX_DENSITY_STANDARD);
    Surface* alone = nullptr;
    ASSERT_EQ(SURF_New(&alone, drawnWidth, drawnHeight, 16, GFX_DENSITY_STANDARD, false, SURF_FLAG_NATIVE_ORDER),
              ERR_NONE);
    const uint32_t body = GUI_FormColor(*form, FORM_COLOR_BODY);
    GFX_FillRect(alone, nullptr, 0, 0, drawnWidth, drawnHeight, body, 0);
    ASSERT_EQ(BMP_Draw(alone, nullptr, c.icon, 0, 0, BMP_DRAW_SYSTEM_DENSITY), ERR_NONE);

    const int32_t left = FORM_Units(5, units);
    const int32_t top = FORM_Units(tall ? 21 : 15, units);
    int32_t iconPixels = 0, wrong = 0;
    for (int32_t y = 0; y < drawnHeight; ++y) {
      for (int32_t x = 0; x < drawnWidth; ++x) {
        const uint32_t want = SURF_PixelGet(alone, x, y);
        if (want != SURF_PixelGet(alone, 0, 0)) ++iconPixels;
        if (SURF_PixelGet(form->surface, left + x, top + y) != want) ++wrong;
      }
    }
    EXPECT_GT(iconPixels, drawnWidth * drawnHeight / 4);
    EXPECT_EQ(wrong, 0);
    SURF_Free(&alone);
    GUI_FormFree(&form);
  }
  GUI_FormFree(&screen);
}

INSTANTIATE_TEST_SUITE_P(Screens, GuiAlertIconTest, ::testing::Values(std::pair{240, 320}, std::pair{640, 480}));

// A form without the alert's type or kind gets no icon: its corner keeps
// the body's colour.
TEST_F(GuiAlertTest, FormsOtherThanAlertsHaveNoIcon) {
  StartWithAlerts();
  Form* form = nullptr;
  ASSERT_EQ(GUI_FormLoad(&form, FCC("tCh1"), 0), ERR_NONE);
  FORM_Draw(form, true);
  const int32_t units = GUI_UnitScale();
  Surface* body = nullptr;
  ASSERT_EQ(SURF_New(&body, 1, 1, 16, GFX_DENSITY_STANDARD, false, SURF_FLAG_NATIVE_ORDER), ERR_NONE);
  GFX_FillRect(body, nullptr, 0, 0, 1, 1, GUI_FormColor(*form, FORM_COLOR_BODY), 0);
  EXPECT_EQ(SURF_PixelGet(form->surface, FORM_Units(5, units) + 8, FORM_Units(15, units) + 8),
            SURF_PixelGet(body, 0, 0));
  SURF_Free(&body);
  GUI_FormFree(&form);
}

// The run's result as the alert's answer: buttons by index, control codes
// as they are, and -1 for a stop, an error or a number that is no button.
TEST_F(GuiAlertTest, TheRunResultBecomesTheAnswer) {
  StartWithAlerts();
  Form* form = nullptr;
  ASSERT_EQ(GUI_FormLoad(&form, FCC("aThr"), GUI_LOAD_ALERT), ERR_NONE);
  const struct {
    uint32_t result;
    int32_t answer;
  } cases[] = {{1, 0},  {2, 1}, {3, 2}, {4, -1}, {0, -1}, {255, -1}, {256, 256}, {FCC("OKAY"), int32_t(FCC("OKAY"))},
               {FCC("STOP"), -1}, {FCC("ERR!"), -1}};
  for (const auto& c : cases) EXPECT_EQ(GUI_AlertAnswer(*form, c.result), c.answer) << c.result;
  GUI_FormFree(&form);
}

// Without the forms module nothing is shown: the alert answers -1 and a
// form run by name stops.
TEST_F(GuiAlertTest, NothingRunsWithoutTheFormsModule) {
  StartWithAlerts();
  KOBL_Stop(KOBL_FORMS);
  const ResAlertPresenterScope presenter(GUI_AlertPresenter());
  EXPECT_EQ(RES_AlertArgs(FCC("aFmt"), int16_t(5), "week.txt"), -1);
  EXPECT_EQ(GUI_FormRunByName(FCC("tCh1")), FCC("STOP"));
  ASSERT_EQ(GUI_Start(KOBL_FORMS), ERR_NONE);
}

// A name that is no form: nothing to run.
TEST_F(GuiAlertTest, AMissingFormIsAnError) {
  StartWithAlerts();
  EXPECT_EQ(GUI_FormRunByName(FCC("none")), FCC("ERR!"));
}

}  // namespace
