// The colour picker run as a user meets it: the keys and taps it is given
// are posted as the window's messages, and probes look at the running
// picker (its selection and the pixels of its swatches and sample) once it
// has taken them and drawn itself.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "form_fixture.h"
#include "form_probe.h"
#include "graphics/color.h"
#include "graphics/pixels.h"
#include "gui/controls/control.h"
#include "gui/dialogs/colorpicker.h"
#include "gui/form/formrun.h"
#include "gui/input/input.h"

namespace {

constexpr uint32_t kEnter = 13, kEscape = 27, kTab = 9;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

FourCharCode Swatch(int index) { return FCC("Sw00") + (uint32_t(index / 10) << 8) + uint32_t(index % 10); }

using formprobe::Control;
using formprobe::Press;
using formprobe::PressKey;
using formprobe::Tap;

// The colour of a pixel of the control, inset pixels in from its left
// edge, half-way down.
uint32_t PixelIn(const Form& form, FourCharCode tag, int32_t inset) {
  const FormGeometry& g = Control(form, tag).geometry;
  return SURF_PixelGet(form.surface, g.value[FORM_X] + inset, g.value[FORM_Y] + g.value[FORM_H] / 2);
}
uint32_t Pixel(uint32_t rgb) { return GFX_ColorToPixel(rgb, 16); }

// The mark: a dark frame two pixels wide, then a light one.
bool Marked(const Form& form, int index) {
  return PixelIn(form, Swatch(index), 1) == Pixel(kBlack) && PixelIn(form, Swatch(index), 2) == Pixel(kWhite);
}

FourCharCode SelectedTag(const Form& form) {
  return form.selected >= 0 ? form.controls[size_t(form.selected)].tag : 0;
}

class ColorPickerTest : public FormTest {
 protected:
  void TearDown() override {
    probes_.reset();
    FormTest::TearDown();
  }

  void StartPicker(const std::vector<std::string>& more = {}) {
    std::vector<std::string> sources = {ReadText(ResourcesFolder() / "colorpicker.res")};
    sources.insert(sources.end(), more.begin(), more.end());
    Start(sources, false, KOBL_GRAPHICS | KOBL_INPUT);
    probes_.emplace();
  }

  // Runs check on the picker once it has taken what was posted before and
  // drawn itself; the check may post more, and probe again.
  void Probe(formprobe::Probes::Check check) { probes_->Probe(std::move(check)); }

  std::optional<formprobe::Probes> probes_;
};

struct MarkCase {
  const char* name;
  uint32_t color;
  int marked;  // -1: no swatch
  FourCharCode selected;
};

class ColorPickerMarkTest : public ColorPickerTest, public testing::WithParamInterface<MarkCase> {};

TEST_P(ColorPickerMarkTest, OpensWithTheColourMarkedAndShownAndEscapeKeepsIt) {
  const MarkCase& c = GetParam();
  StartPicker();
  Probe([&c](const Form& form) {
    for (int i = 0; i < 32; ++i) EXPECT_EQ(Marked(form, i), i == c.marked) << "swatch " << i;
    EXPECT_EQ(SelectedTag(form), c.selected);
    EXPECT_EQ(PixelIn(form, FCC("Smpl"), 3), Pixel(c.color & 0xFFFFFF)) << "the sample";
    EXPECT_EQ(form.title, "Select Color");
    Press(kEscape);
  });
  uint32_t rgb = c.color;
  EXPECT_EQ(GUI_DialogColor(&rgb, nullptr), -1);
  EXPECT_EQ(rgb, c.color);
  EXPECT_EQ(GUI_FormCurrent(), nullptr) << "the picker is freed";
}

INSTANTIATE_TEST_SUITE_P(
    Colors, ColorPickerMarkTest,
    testing::Values(MarkCase{"Orange", 0xFF9900, 17, FCC("Sw17")}, MarkCase{"Black", 0x000000, 7, FCC("Sw07")},
                    MarkCase{"TopByteIgnored", 0xAB0000FF, 21, FCC("Sw21")},
                    MarkCase{"NotInThePalette", 0x123456, -1, FCC("OKAY")}),
    [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST_F(ColorPickerTest, ATappedSwatchIsMarkedShownAndGivenByOk) {
  StartPicker();
  Probe([this](const Form& form) {
    EXPECT_EQ(form.title, "Pen colour");
    Tap(form, Swatch(21));
    Probe([this](const Form& form) {
      EXPECT_TRUE(Marked(form, 21));
      EXPECT_FALSE(Marked(form, 7)) << "the mark left the colour it opened on";
      EXPECT_EQ(SelectedTag(form), Swatch(21)) << "the keys go on from the swatch tapped";
      EXPECT_EQ(PixelIn(form, FCC("Smpl"), 3), Pixel(0x0000FF));
      Tap(form, FCC("OKAY"));
    });
  });
  uint32_t rgb = kBlack;
  EXPECT_EQ(GUI_DialogColor(&rgb, "Pen colour"), 0);
  EXPECT_EQ(rgb, 0x0000FFu);
}

TEST_F(ColorPickerTest, OkWithoutAChoiceGivesTheColourItOpenedOn) {
  StartPicker();
  Press(kEnter);
  uint32_t rgb = 0x123456;
  EXPECT_EQ(GUI_DialogColor(&rgb, ""), 0);
  EXPECT_EQ(rgb, 0x123456u);
}

TEST_F(ColorPickerTest, CancelAfterAChoiceLeavesTheColour) {
  for (const FourCharCode how : {FCC("Esc "), FCC("CANC")}) {
    SCOPED_TRACE(how == FCC("CANC") ? "the Cancel button" : "Escape");
    if (!started_) StartPicker();
    Probe([this, how](const Form& form) {
      Tap(form, Swatch(16));
      Probe([how](const Form& form) {
        EXPECT_TRUE(Marked(form, 16));
        if (how == FCC("CANC")) Tap(form, FCC("CANC"));
        else Press(kEscape);
      });
    });
    uint32_t rgb = 0x999999;
    EXPECT_EQ(GUI_DialogColor(&rgb, nullptr), -1);
    EXPECT_EQ(rgb, 0x999999u);
  }
}

// From OK (the colour is not in the palette): up to the bottom row's third
// swatch, right, up a row, Tab twice along the row, left; Enter.
TEST_F(ColorPickerTest, KeysAloneChooseAColour) {
  StartPicker();
  PressKey(INPUT_VK_UP);
  Probe([](const Form& form) {
    EXPECT_TRUE(Marked(form, 26));
    EXPECT_EQ(PixelIn(form, FCC("Smpl"), 3), Pixel(0x999900)) << "the choice follows the selection";
    PressKey(INPUT_VK_RIGHT);
    PressKey(INPUT_VK_UP);
    Press(kTab);
    Press(kTab);
    PressKey(INPUT_VK_LEFT);
  });
  Probe([](const Form& form) {
    EXPECT_EQ(SelectedTag(form), Swatch(20));
    for (int i = 0; i < 32; ++i) EXPECT_EQ(Marked(form, i), i == 20) << "swatch " << i;
    EXPECT_EQ(PixelIn(form, FCC("Smpl"), 3), Pixel(0x00FFFF));
    Press(kEnter);
  });
  uint32_t rgb = 0x123456;
  EXPECT_EQ(GUI_DialogColor(&rgb, nullptr), 0);
  EXPECT_EQ(rgb, 0x00FFFFu);
}

TEST_F(ColorPickerTest, WithoutTheFormOrAVariableNothingOpens) {
  Start({}, false, KOBL_GRAPHICS | KOBL_INPUT);
  uint32_t rgb = 0xFF0000;
  EXPECT_EQ(GUI_DialogColor(&rgb, nullptr), -1) << "no form 10001";
  EXPECT_EQ(rgb, 0xFF0000u);
  EXPECT_EQ(GUI_DialogColor(nullptr, nullptr), -1);
  EXPECT_EQ(GUI_FormCurrent(), nullptr);
}

// A form with a control that shows a colour, as a CPck's target does: its
// handler paints the control with the colour kept with it.
constexpr char kHostForm[] = R"(
resource FORM Host 300
  Iden #300
  Tagg Host
  FBeg
  GRAF {
    Tagg Ink_
    Rect (Auto, Auto, 40, 20)
    UDrw
  }
  FEnd
end
)";

int32_t HostHandler(FourCharCode, Form*, uintptr_t, uint32_t*, int32_t event, const intptr_t* args, int32_t count) {
  if (event != GUI_EVENT_USER_DRAW || count < 2) return 0;
  auto* control = reinterpret_cast<FormControl*>(args[1]);
  GUI_DrawColorSwatch(control, uint32_t(CTL_Command(control, 17)));
  return 1;
}

TEST_F(ColorPickerTest, PickIntoKeepsAndShowsTheColourAfterOkOnly) {
  StartPicker({kHostForm});
  Form* host = nullptr;
  ASSERT_EQ(GUI_FormLoad(&host, FCC("Host"), 0), ERR_NONE);
  host->handler = HostHandler;
  FormControl* ink = CTL_Find(host, FCC("Ink_"));
  ASSERT_NE(ink, nullptr);
  CTL_Command(ink, 16, 0xFF0000);
  CTL_Draw(ink);

  Probe([this](const Form& form) {
    EXPECT_TRUE(Marked(form, 16)) << "the picker opens on the control's colour";
    Tap(form, Swatch(19));
    Probe([](const Form&) { Press(kEscape); });
  });
  GUI_PickColorInto(ink);
  EXPECT_EQ(CTL_Command(ink, 17), 0xFF0000) << "Cancel keeps the colour";
  EXPECT_EQ(PixelIn(*host, FCC("Ink_"), 5), Pixel(0xFF0000));

  Probe([this](const Form& form) {
    Tap(form, Swatch(19));
    Probe([](const Form&) { Press(kEnter); });
  });
  GUI_PickColorInto(ink);
  EXPECT_EQ(CTL_Command(ink, 17), 0x00FF00) << "OK keeps the colour chosen";
  EXPECT_EQ(PixelIn(*host, FCC("Ink_"), 5), Pixel(0x00FF00)) << "and the control shows it";
  EXPECT_EQ(GUI_FormCurrent(), host);

  GUI_PickColorInto(nullptr);
  EXPECT_EQ(GUI_FormCurrent(), host) << "nothing opens for no control";
  GUI_FormFree(&host);
}

}  // namespace
