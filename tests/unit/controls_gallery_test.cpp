/*
 * Loads one form, gives it a 16-bit surface, sets a few control values and then draws everything
 * under each face style in turn. Each pass samples a pixel of a pressed and of an idle button,
 * then may save the surface before the next pass paints over it. The face style is shared by all
 * controls and outlives the form, so the fixture puts it back to white.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "form_fixture.h"
#include "graphics/color.h"
#include "graphics/library.h"
#include "graphics/pixels.h"
#include "graphics/rects.h"
#include "graphics/surface.h"
#include "gui/controls/control.h"
#include "gui/form/formrun.h"
#include "image/exp_png.h"

namespace {

// The gallery form drawn whole in both face styles, with a pressed button,
// a selected row and checks; written as pictures when QLM_GALLERY names a
// folder.
class ControlsGalleryTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Start({ShippedBitmaps(), ReadText(TestFormsFolder() / "controls_gallery.res")}, true, KOBL_GRAPHICS);
  }


  void TearDown() override {
    CTL_FaceStyleSet(CTL_FACE_WHITE);
    FormTest::TearDown();
  }
};

// The body colour goes down first, so nothing of the pass before shows through where a control
// leaves pixels alone. Controls are drawn in the form's order, so a later one lands on top.
void DrawAll(Form* form) {
  const FormRect area{0, 0, form->geometry.value[FORM_W], form->geometry.value[FORM_H]};
  GFX_FillRect(form->surface, nullptr, 0, 0, int16_t(area.w), int16_t(area.h), GUI_FormColor(*form, FORM_COLOR_BODY),
               0);
  for (FormControl& control : form->controls) CTL_Draw(&control);
}

TEST_F(ControlsGalleryTest, EveryKindDrawsInsideTheForm) {
  Form* form = nullptr;
  ASSERT_EQ(FORM_Load(&form, FCC("FORM"), FCC("cGal"), FORM_LOAD_NO_CACHE, nullptr), ERR_NONE);
  const int16_t width = int16_t(form->geometry.value[FORM_W]);
  const int16_t height = int16_t(form->geometry.value[FORM_H]);
  ASSERT_EQ(SURF_New(&form->surface, width, height, 16, 0, false, 0), ERR_NONE);
  CTL_SetValue(CTL_Find(form, FCC("Lst1")), 2);
  CTL_SetRowValue(CTL_Find(form, FCC("Cls1")), 0, 1);
  CTL_SetValue(CTL_Find(form, FCC("Cls1")), 1);
  CTL_SetValue(CTL_Find(form, FCC("Hdr1")), 40);
  CTL_SetValue(CTL_Find(form, FCC("Vdr1")), 10);
  // Set directly, so the button draws pressed with no pen event.
  CTL_Find(form, FCC("Bpln"))->pressed = true;

  const char* folder = std::getenv("QLM_GALLERY");
  for (CtlFaceStyle style : {CTL_FACE_WHITE, CTL_FACE_BLUE}) {
    CTL_FaceStyleSet(style);
    DrawAll(form);
    const FormRect pressed = CTL_GetRect(CTL_Find(form, FCC("Bpln")));
    EXPECT_EQ(SURF_PixelGet(form->surface, pressed.x + 1, pressed.y + 1), GFX_ColorToPixel(CTL_COLOR_ON, 16));
    const FormRect idle = CTL_GetRect(CTL_Find(form, FCC("Bbld")));
    const uint32_t face = style == CTL_FACE_BLUE ? CTL_COLOR_FACE_BLUE : CTL_COLOR_FACE_WHITE;
    EXPECT_EQ(SURF_PixelGet(form->surface, idle.x + 2, idle.y + 2), GFX_ColorToPixel(face, 16));
    // An unset and an empty variable both skip the writing; the pixel checks have already run.
    if (!folder || !*folder) continue;
    std::filesystem::create_directories(folder);
    const std::filesystem::path path =
        std::filesystem::path(folder) / (style == CTL_FACE_BLUE ? "controls-blue.png" : "controls-white.png");
    EXPECT_EQ(IMG_SurfaceWritePng(form->surface, path.c_str()), ERR_NONE);
  }
  SURF_Free(&form->surface);
  FORM_Free(&form);
}

}  // namespace
