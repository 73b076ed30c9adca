/*
 * Runs GUI_DialogPopup on a form from the test resources and checks what its bindings show in the
 * controls and write back to the variables. A test sets g_answer and usually g_user, then passes
 * User as the first binding; on the open event User lets g_user inspect and change the controls,
 * then ends the form with g_answer. The variables are checked after the call returns: OKAY stores
 * the controls' values, CANC leaves the variables alone. g_answer carries over from one test to
 * the next, so each test sets it before it opens the form.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "form_fixture.h"
#include "gui/controls/control.h"
#include "gui/dialogs/dialogpopup.h"
#include "gui/form/formrun.h"
#include "utils/decimal.h"

namespace {

// The user, as a handler: on opening it changes controls and ends the form.
uint32_t g_answer = 0;
// A plain function pointer, so the lambdas assigned to it can capture nothing and reach the
// controls through `form` alone.
void (*g_user)(Form*) = nullptr;

int32_t User(FourCharCode, Form* form, uintptr_t, uint32_t* result, int32_t event, const intptr_t*, int32_t) {
  if (event != GUI_EVENT_OPEN) return 0;
  // Null in a test that only needs the form to end. It has to run before the return, while the
  // bound controls can still be changed.
  if (g_user) g_user(form);
  *result = g_answer;
  return 1;
}

class DialogPopupTest : public FormTest {
 protected:
  void SetUp() override {
    // The base goes first here and last in TearDown, so the form is loaded and freed while what
    // the base sets up still exists.
    FormTest::SetUp();
    Start({ReadText(TestFormsFolder() / "dialog_cases.res")}, false, KOBL_GRAPHICS);
    ASSERT_EQ(GUI_FormLoad(&form_, FCC("dBnd"), 0), ERR_NONE);
  }
  void TearDown() override {
    GUI_FormFree(&form_);
    // The pointer outlives the fixture; without this the next test would run the last one's
    // changes on its own form.
    g_user = nullptr;
    FormTest::TearDown();
  }
  FormControl* Control(const char (&tag)[5]) { return CTL_Find(form_, FCC(tag)); }
  Form* form_ = nullptr;
};

TEST_F(DialogPopupTest, PushButtonsOfOneGroupLeaveTheValueOfTheOneLeftOn) {
  // Both buttons bind this one variable, each with the value it stands for: 75 for SizT, 100 for
  // SizS. The handler turns the first off and the second on, so 100 is stored.
  int16_t size = 75;
  g_answer = FCC("OKAY");
  g_user = [](Form* form) {
    CTL_SetValue(CTL_Find(form, FCC("SizT")), 0);
    CTL_SetValue(CTL_Find(form, FCC("SizS")), 1);
  };
  const uint32_t result = GUI_DialogPopup(form_, GUI_BIND_HANDLER, User, GUI_BIND_EQUALS_16, FCC("SizT"), &size, 75,
                                          GUI_BIND_EQUALS_16, FCC("SizS"), &size, 100);
  EXPECT_EQ(result, FCC("OKAY"));
  EXPECT_EQ(size, 100);
}

TEST_F(DialogPopupTest, AnInvertedMaskShowsOnForZeroAndStoresOneWhenTurnedOff) {
  uint8_t flags = 0;
  g_answer = FCC("OKAY");
  g_user = [](Form* form) {
    EXPECT_EQ(CTL_GetValue(CTL_Find(form, FCC("Chk2"))), 1);
    CTL_SetValue(CTL_Find(form, FCC("Chk2")), 0);
  };
  // The bound bit is 1 and inverted: clear in `flags`, it shows as a checked box, and unchecking
  // the box sets it, so 0 becomes 1.
  GUI_DialogPopup(form_, GUI_BIND_HANDLER, User, GUI_BIND_NOT_MASK_8, FCC("Chk2"), &flags, 1);
  EXPECT_EQ(flags, 1);
}

TEST_F(DialogPopupTest, CancellingLeavesEveryVariableAsItWas) {
  int32_t choice = 1;
  char name[8] = "Acme";
  g_answer = FCC("CANC");
  g_user = [](Form* form) {
    // Both controls really change before the form ends, so the old values afterwards show that
    // cancelling skips the write-back.
    CTL_SetValue(CTL_Find(form, FCC("List")), 2);
    CTL_SetText(CTL_Find(form, FCC("Name")), 0, "Changed");
  };
  EXPECT_EQ(GUI_DialogPopup(form_, GUI_BIND_HANDLER, User, GUI_BIND_LIST_32, FCC("List"), FCC("Trig"), &choice,
                            GUI_BIND_TEXT, FCC("Name"), name, sizeof name),
            FCC("CANC"));
  EXPECT_EQ(choice, 1);
  EXPECT_STREQ(name, "Acme");
}

// What each kind puts into the form and takes back, on one run.
TEST_F(DialogPopupTest, EveryKindFillsTheFormAndWritesBack) {
  int32_t choice = 1, number = 42;
  int16_t bits = 0x0050;  // bits 4..6 hold 5
  uint8_t checks = 0x5;   // rows 0 and 2
  char name[6] = "Acme";
  DecimalNumber rate = NUM_FromWhole(12);
  uint32_t mask = 0x10;
  g_answer = FCC("OKAY");
  g_user = [](Form* form) {
    EXPECT_STREQ(CTL_GetText(CTL_Find(form, FCC("Trig")), 0), "One") << "the trigger shows the chosen row";
    EXPECT_STREQ(CTL_GetText(CTL_Find(form, FCC("Numb")), 0), "42");
    EXPECT_STREQ(CTL_GetText(CTL_Find(form, FCC("Rate")), 0), "12");
    EXPECT_EQ(CTL_GetValue(CTL_Find(form, FCC("Chk1"))), 1);
    EXPECT_EQ(CTL_GetRowValue(CTL_Find(form, FCC("Chks")), 2), 1);
    CTL_SetValue(CTL_Find(form, FCC("List")), 2);
    CTL_SetText(CTL_Find(form, FCC("Numb")), 0, "-7");
    CTL_SetText(CTL_Find(form, FCC("Rate")), 0, "2.5");
    // name[6] has room for five characters and the terminator, which leaves "A muc" of this text.
    CTL_SetText(CTL_Find(form, FCC("Name")), 0, "A much longer name");
    CTL_SetValue(CTL_Find(form, FCC("Chk1")), 0);
    // Row 1 is bit 1, so the rows that were on, 0x5, become 0x7.
    CTL_SetRowValue(CTL_Find(form, FCC("Chks")), 1, 1);
  };
  // The trailing 4 and 3 of the bits binding are the field's lowest bit and its width: (0x0050 >>
  // 4) & 7 is 5.
  GUI_DialogPopup(form_, GUI_BIND_HANDLER, User, GUI_BIND_LIST_32, FCC("List"), FCC("Trig"), &choice,
                  GUI_BIND_NUMBER_32, FCC("Numb"), &number, GUI_BIND_DECIMAL, FCC("Rate"), &rate, GUI_BIND_MASK_32,
                  FCC("Chk1"), &mask, 0x10, GUI_BIND_CHECKS_8, FCC("Chks"), &checks, GUI_BIND_TEXT, FCC("Name"), name,
                  sizeof name, GUI_BIND_BITS_16, FCC("SizT"), &bits, 4, 3);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(number, -7);
  char rateText[20] = "";
  NUM_Format(&rate, rateText, sizeof rateText);
  EXPECT_STREQ(rateText, "2.5");
  EXPECT_EQ(mask, 0u);
  EXPECT_STREQ(name, "A muc") << "a text binding writes no more than its variable holds";
  EXPECT_EQ(checks, 0x7);
  // Masks out bits 4 to 6, the bound field, and looks at the others, which were zero from the
  // start.
  EXPECT_EQ(bits & ~0x0070, 0x0000) << "bits outside the field are kept";
}

TEST_F(DialogPopupTest, AnArrayBindingWritesNoMoreElementsThanItHas) {
  // The binding is told of two elements, so 99 is a sentinel. The handler turns on row 2 as well,
  // which would overwrite it if the count were ignored.
  int16_t rows[3] = {2, 3, 99};
  g_answer = FCC("OKAY");
  g_user = [](Form* form) {
    EXPECT_EQ(CTL_GetRowValue(CTL_Find(form, FCC("Chks")), 1), 3);
    CTL_SetRowValue(CTL_Find(form, FCC("Chks")), 1, 0);
    CTL_SetRowValue(CTL_Find(form, FCC("Chks")), 2, 1);
  };
  GUI_DialogPopup(form_, GUI_BIND_HANDLER, User, GUI_BIND_ROWS_16, FCC("Chks"), rows, 2);
  EXPECT_EQ(rows[0], 2);
  EXPECT_EQ(rows[1], 0);
  EXPECT_EQ(rows[2], 99) << "the third row is beyond the array's two elements";
}

TEST_F(DialogPopupTest, BindingsToMissingControlsOrNullVariablesAreSkippedAndBadKindsRefused) {
  int32_t value = 3;
  g_answer = FCC("OKAY");
  // One binding names a control the form lacks, the other has a null variable. The form still runs
  // and returns its answer, and `value` keeps its 3.
  EXPECT_EQ(GUI_DialogPopup(form_, GUI_BIND_HANDLER, User, GUI_BIND_VALUE_32, FCC("None"), &value, GUI_BIND_VALUE_32,
                            FCC("Chk1"), static_cast<int32_t*>(nullptr)),
            FCC("OKAY"));
  EXPECT_EQ(value, 3);
  EXPECT_EQ(GUI_DialogPopup(form_, 99, FCC("Chk1")), GUI_RESULT_BAD_BINDINGS);
  // The list ends after the tag, before the variable and the bit numbers that a bits binding
  // takes.
  EXPECT_EQ(GUI_DialogPopup(form_, GUI_BIND_BITS_8, FCC("Chk1")), GUI_RESULT_BAD_BINDINGS) << "a list cut short";
}

}  // namespace
