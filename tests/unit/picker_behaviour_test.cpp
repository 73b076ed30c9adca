// The pickers as a dialog's boxes open them: a string box whose behaviour
// is DPck or TPck opens the date or the time picker on its value when it is
// tapped, shows what was picked, and the dialog's date and time bindings
// hand the boxes' values to the caller's variables on OK only.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "form_fixture.h"
#include "form_probe.h"
#include "gui/controls/control.h"
#include "gui/dialogs/datepicker.h"
#include "gui/dialogs/dialogpopup.h"
#include "gui/form/formrun.h"
#include "machine/system.h"
#include "machine/timesecs.h"

namespace {

using formprobe::Press;
using formprobe::PressKey;
using formprobe::Tap;
using formprobe::Type;

constexpr uint32_t kEnter = 13, kEscape = 27;

constexpr char kDialog[] = R"(
resource FORM tWhn 700
  Iden #700
  Tagg tWhn
  Modl
  Dflt OKAY
  Escp CANC
  FBeg
  TITL {
    Text "When"
  }
  STRG {
    Tagg Date
    DPck Date
  }
  STRG {
    Tagg Time
    TPck Time
  }
  BUTN {
    Tagg OKAY
    Text "&OK"
  }
  BUTN {
    Tagg CANC
    Text "&Cancel"
  }
  FEnd
end
)";

class PickerBoxTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Start({ReadText(ResourcesFolder() / "datepicker.res"), ReadText(ResourcesFolder() / "timepickers.res"),
           ReadText(ResourcesFolder() / "menus.res"), kDialog},
          false, KOBL_GRAPHICS | KOBL_INPUT);
    probes_.emplace();
    ASSERT_EQ(GUI_FormLoad(&dialog_, FCC("tWhn"), 0), ERR_NONE);
  }
  void TearDown() override {
    probes_.reset();
    GUI_FormFree(&dialog_);
    FormTest::TearDown();
  }

  uint32_t Run() {
    return GUI_DialogPopup(dialog_, 75, FCC("Date"), &date_, 76, FCC("Time"), &time_, 0);
  }

  // On the dialog: the date box's picker takes the day after the value's
  // (its day is selected as it opens), the time box's takes 07:45 typed
  // (Enter accepts on AM/PM at 12 hours and on OK at 24), then ends as
  // finish says.
  void PickBoth(uint32_t finish) {
    probes_->Probe([this, finish](const Form& dialog) {
      EXPECT_EQ(dialog.name, FCC("tWhn"));
      Tap(dialog, FCC("Date"));
      probes_->Probe([this, finish](const Form& picker) {
        EXPECT_EQ(picker.resourceId, uint32_t(GUI_DATE_FORM)) << "the date box opens the date picker";
        PressKey(INPUT_VK_RIGHT);
        Press(kEnter);
        probes_->Probe([this, finish](const Form& back) {
          Tap(back, FCC("Time"));
          probes_->Probe([this, finish](const Form& picker) {
            EXPECT_EQ(picker.resourceId, SYS_Info(SYS_INFO_24_HOUR) ? 10003u : 10002u) << "the time box opens the time picker";
            Type("0745");
            Press(kEnter);
            probes_->Probe([finish](const Form& back) {
              EXPECT_EQ(back.name, FCC("tWhn"));
              Press(finish);
            });
          });
        });
      });
    });
  }

  Form* dialog_ = nullptr;
  std::optional<formprobe::Probes> probes_;
  TimeSecs date_ = TIME_Join(12, 30, 2026, 16, 20, 0);
  TimeSecs time_ = TIME_Join(1, 14, 2027, 9, 0, 0);
};

TEST_F(PickerBoxTest, TheBoxesPickAndOkHandsTheirValuesBack) {
  PickBoth(kEnter);
  EXPECT_EQ(Run(), FCC("OKAY"));
  EXPECT_EQ(date_, TIME_Join(12, 31, 2026, 16, 20, 0)) << "the next day at the box's time of day";
  EXPECT_EQ(time_, TIME_Join(1, 14, 2027, 7, 45, 0)) << "the picked time on the box's day";
  EXPECT_EQ(GUI_FormCurrent(), dialog_) << "the pickers are freed";
}

TEST_F(PickerBoxTest, CancellingTheDialogKeepsTheVariablesWhateverWasPicked) {
  const TimeSecs date = date_, time = time_;
  PickBoth(kEscape);
  EXPECT_EQ(Run(), FCC("CANC"));
  EXPECT_EQ(date_, date);
  EXPECT_EQ(time_, time);
}

}  // namespace
