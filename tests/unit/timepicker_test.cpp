// The time pickers: the digit rules as tables, the handler on the shipped
// picker forms driven by keys and taps as the form runtime hands them on,
// and the dialogs run in the form loop on posted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.h"
#include "gui/controls/control.h"
#include "gui/dialogs/timepicker.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "history/logpick.h"
#include "machine/sysinput.h"
#include "machine/system.h"
#include "machine/timesecs.h"
#include "prefs.h"

namespace {

// Takes exactly four digits and does not check them: "1030" becomes {1, 0, 3, 0}.
TimePickDigits Digits(const char* hhmm, bool pm = false) {
  return TimePickDigits{{int8_t(hhmm[0] - '0'), int8_t(hhmm[1] - '0'), int8_t(hhmm[2] - '0'), int8_t(hhmm[3] - '0')}, pm};
}

// Adds " PM" but nothing for AM, so a morning time reads the same on both clocks.
std::string Text(const TimePickDigits& digits) {
  std::string text;
  for (int8_t digit : digits.digit) text += char('0' + digit);
  return text + (digits.pm ? " PM" : "");
}

// --- The digit rules ------------------------------------------------------

struct TypeCase {
  const char* name;
  bool twelveHour;
  const char* before;  // HHMM
  // The field that has the focus before the first digit is typed.
  TimePickField at;
  const char* typed;   // digits, one after another from at
  const char* after;
  TimePickField focus;  // where the focus is after the last digit
};

void PrintTo(const TypeCase& c, std::ostream* out) { *out << c.name; }

class TimePickTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TimePickTypeTest, DigitsTypedInTurnGiveTheTimeAndTheFocus) {
  const TypeCase& c = GetParam();
  TimePickDigits digits = Digits(c.before);
  TimePickField at = c.at;
  // The field returned for one digit is where the next one goes. For "25" on 24 hours the 2 leaves
  // the focus on the hour's units; 25 is no hour, so the 5 drops the ten and 1030 ends as 0530.
  for (const char* typed = c.typed; *typed; ++typed) at = GUI_TimePickType(&digits, at, *typed - '0', c.twelveHour);
  EXPECT_EQ(Text(digits), c.after);
  EXPECT_EQ(at, c.focus);
}

// A digit that cannot start an hour is taken as the whole hour: 7 on twelve hours gives 07 and
// skips to the minutes. One that can start it may correct the units beside it: 2 typed over 17
// would give 27 and becomes 23. An 8 cannot be the tens of the minutes, so it begins a new hour,
// 08. From OK or Cancel typing starts at the hour: 0 and 9 turn 1745 into 0745 and then 0945.
INSTANTIATE_TEST_SUITE_P(
    Rules, TimePickTypeTest,
    ::testing::Values(
        TypeCase{"SevenOnTwelveHoursIsTheSecondDigit", true, "1030", TIME_PICK_HOUR_TENS, "7", "0730",
                 TIME_PICK_MINUTE_TENS},
        TypeCase{"TwoThenFiveOnTwentyFourHoursIsFive", false, "1030", TIME_PICK_HOUR_TENS, "25", "0530",
                 TIME_PICK_MINUTE_TENS},
        TypeCase{"TwoCapsTheSecondDigitAtThree", false, "1730", TIME_PICK_HOUR_TENS, "2", "2330",
                 TIME_PICK_HOUR_UNITS},
        TypeCase{"OneCapsTheSecondDigitAtTwoOnTwelveHours", true, "0930", TIME_PICK_HOUR_TENS, "1", "1230",
                 TIME_PICK_HOUR_UNITS},
        TypeCase{"ZeroBesideZeroOnTwelveHoursIsOne", true, "1030", TIME_PICK_HOUR_TENS, "0", "0130",
                 TIME_PICK_HOUR_UNITS},
        TypeCase{"ZeroAfterZeroOnTwelveHoursIsTwelve", true, "0130", TIME_PICK_HOUR_UNITS, "0", "1230",
                 TIME_PICK_MINUTE_TENS},
        TypeCase{"ThreeOrMoreOnTwelveHoursDropsTheTen", true, "1030", TIME_PICK_HOUR_UNITS, "3", "0330",
                 TIME_PICK_MINUTE_TENS},
        TypeCase{"FourAfterTwoOnTwentyFourHoursDropsTheTwenty", false, "2030", TIME_PICK_HOUR_UNITS, "4", "0430",
                 TIME_PICK_MINUTE_TENS},
        TypeCase{"EightForTheMinutesTensRestartsTheHour", false, "1730", TIME_PICK_MINUTE_TENS, "8", "0830",
                 TIME_PICK_MINUTE_TENS},
        TypeCase{"AWholeTimeEndsOnOkAtTwentyFourHours", false, "0000", TIME_PICK_HOUR_TENS, "1745", "1745",
                 TIME_PICK_OK},
        TypeCase{"AWholeTimeEndsOnAmPmAtTwelveHours", true, "1200", TIME_PICK_HOUR_TENS, "1159", "1159",
                 TIME_PICK_AM_PM},
        TypeCase{"ADigitOnOkStartsAtTheHour", false, "1745", TIME_PICK_OK, "09", "0945", TIME_PICK_MINUTE_TENS},
        TypeCase{"ADigitOnCancelStartsAtTheHour", true, "1145", TIME_PICK_CANCEL, "1", "1145",
                 TIME_PICK_HOUR_UNITS}),
    [](const auto& info) { return std::string(info.param.name); });

struct StepCase {
  const char* name;
  bool twelveHour;
  const char* before;
  TimePickField at;
  // 1 steps the digit up and -1 steps it down.
  int direction;
  const char* after;
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class TimePickStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(TimePickStepTest, AStepKeepsTheHourATimeOfDay) {
  const StepCase& c = GetParam();
  TimePickDigits digits = Digits(c.before);
  GUI_TimePickStep(&digits, c.at, c.direction, c.twelveHour);
  EXPECT_EQ(Text(digits), c.after);
}

// In the hour cases the stepped digit stands and the other one gives way. On twelve hours 09 with
// its ten stepped up would be 19 and becomes 12; 10 with its units stepped down would be 19 and
// becomes 09. On 24 hours 23 with its units stepped up would be 24 and becomes 14. A minute digit
// wraps by itself and carries nothing: 0050 with its tens stepped up is 0000, with the hour
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rules, TimePickStepTest,
    ::testing::Values(StepCase{"NineteenBecomesTwelveOnTwelveHours", true, "0900", TIME_PICK_HOUR_TENS, 1, "1200"},
                      StepCase{"TheFirstDigitWrapsDownToItsTop", false, "0500", TIME_PICK_HOUR_TENS, -1, "2300"},
                      StepCase{"TheFirstDigitWrapsUpToZero", false, "2300", TIME_PICK_HOUR_TENS, 1, "0300"},
                      StepCase{"TwentyFourLowersTheTenToOne", false, "2359", TIME_PICK_HOUR_UNITS, 1, "1459"},
                      StepCase{"TenDownIsNineOnTwelveHours", true, "1000", TIME_PICK_HOUR_UNITS, -1, "0900"},
                      StepCase{"ZeroHourMakesTheOtherDigitOne", true, "0100", TIME_PICK_HOUR_UNITS, -1, "1000"},
                      StepCase{"ZeroTenMakesTheUnitsOne", true, "1000", TIME_PICK_HOUR_TENS, -1, "0100"},
                      StepCase{"TheMinutesTensWrapAtFive", false, "0050", TIME_PICK_MINUTE_TENS, 1, "0000"},
                      StepCase{"TheMinutesUnitsWrapDownToNine", false, "0000", TIME_PICK_MINUTE_UNITS, -1, "0009"},
                      StepCase{"AButtonOfNoDigitStepsNothing", false, "1234", TIME_PICK_OK, 1, "1234"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimePickRules, TwelveHoursShowMidnightAsTwelveAmAndNoonAsTwelvePm) {
  struct Case {
    int16_t hour, minute;
    const char* shown;
  };
  for (const Case& c : {Case{0, 30, "1230"}, Case{12, 0, "1200 PM"}, Case{23, 59, "1159 PM"}, Case{9, 5, "0905"}}) {
    const TimePickDigits digits = GUI_TimePickSplit(c.hour, c.minute, true);
    EXPECT_EQ(Text(digits), c.shown) << c.hour << ":" << c.minute;
    // Starting from -1 shows an output that the join fails to write, which matters for hour 0.
    int16_t hour = -1, minute = -1;
    // Joining has to undo the split: 12 without PM goes back to hour 0, and 12 with PM stays 12.
    GUI_TimePickJoin(digits, true, &hour, &minute);
    EXPECT_EQ(hour, c.hour);
    EXPECT_EQ(minute, c.minute);
  }
  EXPECT_EQ(Text(GUI_TimePickSplit(0, 30, false)), "0030");
  // Hour and minute are limited separately: 31 becomes 23 and -4 becomes 0.
  EXPECT_EQ(Text(GUI_TimePickSplit(31, -4, false)), "2300") << "clamped into the day";
}

TEST(TimePickRules, KeysTypeDigitsByTheMakersMap) {
  struct Case {
    uint32_t key;
    int palm, keypad;
  };
  // The letter d is in both maps with different digits, 4 and 3, so mixing up the maps would show.
  // V and P are given as capitals because case must not matter. A result of -1 means that the key
  // types no digit.
  for (const Case& c : {Case{'0', 0, 0}, Case{'9', 9, 9}, Case{'e', 1, -1}, Case{'V', 9, -1}, Case{'d', 4, 3},
                        Case{'.', -1, 1}, Case{'a', -1, 2}, Case{'P', -1, 7}, Case{'w', -1, 9}, Case{'z', -1, -1},
                        Case{8, -1, -1}, Case{0, -1, -1}, Case{GUI_KEY_SELECT, -1, -1}}) {
    EXPECT_EQ(GUI_TimePickKeyDigit(c.key, true), c.palm) << c.key;
    EXPECT_EQ(GUI_TimePickKeyDigit(c.key, false), c.keypad) << c.key;
  }
}

// The walk starts inside the digits and ends on Cancel; on OK the key moves nothing.
TEST(TimePickRules, BackspaceWalksBackToCancel) {
  EXPECT_EQ(GUI_TimePickBack(TIME_PICK_MINUTE_UNITS), TIME_PICK_MINUTE_TENS);
  EXPECT_EQ(GUI_TimePickBack(TIME_PICK_HOUR_UNITS), TIME_PICK_HOUR_TENS);
  EXPECT_EQ(GUI_TimePickBack(TIME_PICK_HOUR_TENS), TIME_PICK_CANCEL);
  EXPECT_EQ(GUI_TimePickBack(TIME_PICK_OK), TIME_PICK_OK);
}

// --- The handler on the forms ----------------------------------------------

constexpr uint32_t kEnter = 13, kEscape = 27, kBackspace = 8;

// The date is fixed, so the tests can tell whether a picker keeps the day, 14, while it changes
// the time.
TimeSecs At(int16_t hour, int16_t minute, int16_t second = 0) { return TIME_Join(3, 14, 2010, hour, minute, second); }

class TimePickerFormTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Start({ReadText(ResourcesFolder() / "timepickers.res"), ReadText(ResourcesFolder() / "menus.res")}, false, KOBL_GRAPHICS | KOBL_INPUT);
  }
  // The form goes before the base class takes down what it was loaded on. In tests that run only
  // the dialogs form_ is still null here.
  void TearDown() override {
    GUI_FormFree(&form_);
    FormTest::TearDown();
  }

  // The form opened on the value as GUI_FormRun opens it, without its loop:
  // the test hands the keys and pens on as the loop would.
  void Open(uint32_t idOrName, TimeSecs value) {
    // The value and the handler must be in place before the open event, because the digits are
    // filled in from the value then. The handler gets the address of value_, so the accepted time
    // is written straight into this member, where Value() reads it.
    value_ = value;
    ASSERT_EQ(GUI_FormLoad(&form_, idOrName, 0), ERR_NONE);
    form_->handler = TimePickerHandler;
    form_->handlerValue = reinterpret_cast<uintptr_t>(&value_);
    GUI_FormEvent(form_, GUI_EVENT_OPEN, nullptr, 0);
  }
  void Keys(const std::string& keys) {
    // The cast keeps a character above 0x7F from turning into a huge key through sign extension.
    for (char key : keys) FORM_KeyDispatch(form_, uint8_t(key), 0);
  }
  void Key(uint32_t key) { FORM_KeyDispatch(form_, key, 0); }
  void Tap(FourCharCode tag) {
    const FormControl* control = CTL_Find(form_, tag);
    ASSERT_NE(control, nullptr);
    // A control's position is relative to its form, so both origins are added; half the width and
    // height then give its centre.
    const int32_t x = form_->geometry.value[FORM_X] + control->geometry.value[FORM_X] + control->geometry.value[FORM_W] / 2;
    const int32_t y = form_->geometry.value[FORM_Y] + control->geometry.value[FORM_Y] + control->geometry.value[FORM_H] / 2;
    // Down and up at the same point make a tap.
    FORM_PenDispatch(form_, GuiPenEvent{SYS_MSG_PEN_DOWN, x, y});
    FORM_PenDispatch(form_, GuiPenEvent{SYS_MSG_PEN_UP, x, y});
  }
  // The four digits and, on a 12-hour form, " AM" or " PM".
  std::string Shown() {
    std::string text;
    // Read from the controls and not from value_, so this is what the user sees before OK.
    for (FourCharCode tag : {FCC("Hou1"), FCC("Hou2"), FCC("Min1"), FCC("Min2")}) text += CTL_GetText(CTL_Find(form_, tag), 0);
    // The 24-hour and duration forms have no such list and give the four digits alone.
    if (FormControl* list = CTL_Find(form_, FCC("AmPm"))) text += CTL_GetValue(list) == 1 ? " PM" : " AM";
    return text;
  }
  // The index is negative when nothing is selected; that reads as tag 0. The focused field below
  // works the same way, and a button can be selected while no field has the focus.
  FourCharCode Selected() const { return form_->selected >= 0 ? form_->controls[size_t(form_->selected)].tag : 0; }
  FourCharCode FocusedField() const { return form_->focused >= 0 ? form_->controls[size_t(form_->focused)].tag : 0; }
  std::string Value() const {
    int16_t hour = 0, minute = 0, second = 0, day = 0;
    // The day is included to show that the date survives, and the seconds to show that they are
    // dropped.
    TIME_Split(value_, nullptr, nullptr, &day, nullptr, &hour, &minute, &second);
    char text[32];
    std::snprintf(text, sizeof text, "%d %02d:%02d:%02d", day, hour, minute, second);
    return text;
  }

  Form* form_ = nullptr;
  TimeSecs value_ = 0;
};

TEST_F(TimePickerFormTest, HalfPastMidnightShowsAsTwelveThirtyAmAndOkKeepsIt) {
  Open(10002, At(0, 30, 45));
  EXPECT_EQ(Shown(), "1230 AM");
  EXPECT_EQ(FocusedField(), FCC("Hou1")) << "typing starts at the hour";
  Key(kEnter);
  EXPECT_EQ(form_->result, FCC("OKAY")) << "Enter on a digit is the default, OK";
  EXPECT_EQ(Value(), "14 00:30:00") << "its own date, the seconds dropped";
}

TEST_F(TimePickerFormTest, TypingMovesAlongTheDigitsAndAOrPChoosesTheHalf) {
  Open(FCC("Time"), At(9, 15));
  Keys("7");
  EXPECT_EQ(Shown(), "0715 AM");
  EXPECT_EQ(FocusedField(), FCC("Min1"));
  // The 4 and the 2 complete the minutes and p then sets the half of the day, which moves the
  // selection on to OK.
  Keys("42p");
  EXPECT_EQ(Shown(), "0742 PM") << "p is PM, not the keypad's 7";
  EXPECT_EQ(Selected(), FCC("OKAY"));
  // OK is selected by now, yet the letter still changes the half.
  Keys("A");
  EXPECT_EQ(Shown(), "0742 AM");
  Key(kEnter);
  EXPECT_EQ(Value(), "14 07:42:00");
}

TEST_F(TimePickerFormTest, EnterOnAmPmAcceptsAndEscapeCancels) {
  // 14:00 opens as 2 PM. The digits replace the hour and minute but not the half, so 1030 means
  // 22:30.
  Open(10002, At(14, 0));
  Keys("1030");
  EXPECT_EQ(Selected(), FCC("AmPm"));
  Key(kEnter);
  EXPECT_EQ(form_->result, FCC("OKAY"));
  EXPECT_EQ(Value(), "14 22:30:00") << "PM stays as it was";
  // The first form is released before the second is loaded into the same pointer.
  GUI_FormFree(&form_);
  Open(FCC("Ti24"), At(14, 0));
  Keys("1030");
  Key(kEscape);
  EXPECT_EQ(form_->result, FCC("CANC"));
  EXPECT_EQ(Value(), "14 14:00:00");
}

TEST_F(TimePickerFormTest, OnTwentyFourHoursLettersAreTheKeypadsDigits) {
  if (SYS_Info(SYS_INFO_MAKER) == FCC("Palm")) GTEST_SKIP() << "a Palm keyboard maps other letters";
  Open(FCC("Ti24"), At(9, 15));
  // From 09 the a, a 2, first gives 23; the p, a 7, cannot follow a 2 and makes it 07. Then j and
  // w fill in the minutes.
  Keys("apjw");
  EXPECT_EQ(Shown(), "0759") << "a 2, p 7, j 5, w 9: 2 then 7 drops the twenty";
  Keys("x");
  EXPECT_EQ(Shown(), "0759") << "a letter of no digit types nothing";
  EXPECT_EQ(Selected(), FCC("OKAY"));
}

TEST_F(TimePickerFormTest, BackspaceStepsBackToCancel) {
  Open(FCC("Ti24"), At(9, 15));
  Keys("12");
  EXPECT_EQ(FocusedField(), FCC("Min1"));
  // Two steps lead from the tens of the minutes over the units of the hour to its tens; a third
  // one leaves the digits for Cancel.
  Key(kBackspace);
  Key(kBackspace);
  EXPECT_EQ(FocusedField(), FCC("Hou1"));
  Key(kBackspace);
  EXPECT_EQ(Selected(), FCC("CANC"));
  EXPECT_EQ(FocusedField(), 0u);
  // The select key presses the selected button, here Cancel, so the value stays as it was opened.
  Key(GUI_KEY_SELECT);
  EXPECT_EQ(form_->result, FCC("CANC"));
  EXPECT_EQ(Value(), "14 09:15:00");
}

TEST_F(TimePickerFormTest, StepButtonsStepTheirDigitAndTakeTheFocus) {
  Open(10002, At(9, 0));
  Tap(FCC("H1Up"));
  EXPECT_EQ(Shown(), "1200 AM") << "19 is corrected to 12";
  EXPECT_EQ(FocusedField(), FCC("Hou1"));
  // The last digit wraps from 0 to 9 and borrows nothing from the hour.
  Tap(FCC("M2Dn"));
  EXPECT_EQ(Shown(), "1209 AM");
  EXPECT_EQ(FocusedField(), FCC("Min2"));
  EXPECT_EQ(form_->result, 0u) << "a step button does not close the form";
  // On this form the button clears the minutes and leaves the hour at 12.
  Tap(FCC("Zero"));
  EXPECT_EQ(Shown(), "1200 AM");
  Tap(FCC("OKAY"));
  EXPECT_EQ(form_->result, FCC("OKAY"));
  // 12 AM is stored as hour 0.
  EXPECT_EQ(Value(), "14 00:00:00");
}

// The selected characters of a field.
int32_t SelectedLength(FormControl* field) {
  int32_t start = 0, end = 0;
  // Command 11 writes the start and end of the selection through the two addresses, so a selection
  // without length counts as 0.
  CTL_Command(field, 11, reinterpret_cast<intptr_t>(&start), reinterpret_cast<intptr_t>(&end));
  return end - start;
}

TEST_F(TimePickerFormTest, ATappedDigitTakesTheNextKeyAndOnlyItShowsSelected) {
  Open(FCC("Ti24"), At(9, 15));
  EXPECT_EQ(SelectedLength(CTL_Find(form_, FCC("Hou1"))), 1);
  Tap(FCC("Min1"));
  EXPECT_EQ(FocusedField(), FCC("Min1"));
  EXPECT_EQ(SelectedLength(CTL_Find(form_, FCC("Min1"))), 1);
  EXPECT_EQ(SelectedLength(CTL_Find(form_, FCC("Hou1"))), 0) << "a field keeps its selection drawn after the focus";
  // The digit replaces the tens of the minutes, and both focus and selection pass to the units.
  Keys("4");
  EXPECT_EQ(Shown(), "0945");
  EXPECT_EQ(SelectedLength(CTL_Find(form_, FCC("Min1"))), 0);
  EXPECT_EQ(SelectedLength(CTL_Find(form_, FCC("Min2"))), 1);
}

TEST_F(TimePickerFormTest, ZeroAllZeroesTheDuration) {
  Open(FCC("Hour"), At(7, 35));
  // Unlike the button Zero of the time form, this one clears the hours too: 0735 becomes 0000.
  Tap(FCC("Zer2"));
  EXPECT_EQ(Shown(), "0000");
}

// --- The dialogs in the form loop --------------------------------------------

void Post(uint32_t character) {
  // The message goes into the system queue, where the loop of a dialog opened later finds it.
  // Key() above hands a key straight to the form instead.
  SysMessage message{};
  message.kind = SYS_MSG_CHAR;
  message.key = character;
  SYS_MessagePost(message);
}

void Post(const std::string& keys) {
  for (char key : keys) Post(uint8_t(key));
}

TEST_F(TimePickerFormTest, TheDialogGivesTheTimeAfterOkAndLeavesItAfterCancel) {
  int16_t hour = 8, minute = 5;
  // 0930 and Enter: on AM/PM at 12 hours, on OK at 24.
  Post("0930");
  Post(kEnter);
  EXPECT_EQ(GUI_DialogTime(&hour, &minute, "Start"), 0);
  EXPECT_EQ(hour, 9);
  EXPECT_EQ(minute, 30);
  // The digits reach the picker before Escape does, yet hour and minute must come back untouched.
  Post("1111");
  Post(kEscape);
  EXPECT_EQ(GUI_DialogTime(&hour, &minute, nullptr), -1);
  EXPECT_EQ(hour, 9);
  EXPECT_EQ(minute, 30);
  EXPECT_EQ(GUI_FormCurrent(), nullptr) << "the picker is freed";
}

class TimePickerBoxTest : public TimePickerFormTest {
 protected:
  void SetUp() override {
    // Calls the base of TimePickerFormTest directly, so that the forms are started once, with the
    // extra box form among them. The inherited TearDown frees the form loaded here.
    FormTest::SetUp();
    Start({ReadText(ResourcesFolder() / "timepickers.res"), ReadText(ResourcesFolder() / "menus.res"), kBoxForm}, false, KOBL_GRAPHICS | KOBL_INPUT);
    ASSERT_EQ(GUI_FormLoad(&form_, FCC("tBox"), 0), ERR_NONE);
  }
  static constexpr char kBoxForm[] = R"(
resource FORM tBox 500
  Iden #500
  Tagg tBox
  FBeg
  STRG {
    Tagg Strt
  }
  FEnd
end
)";
};

TEST_F(TimePickerBoxTest, ABoxKeepsItsDateAndShowsThePickedTime) {
  FormControl* box = CTL_Find(form_, FCC("Strt"));
  // Command 20 puts a time into the box and 21 reads it back.
  CTL_Command(box, 20, intptr_t(At(16, 20, 33)));
  Post("0745");
  Post(kEnter);  // on AM/PM at 12 hours, on OK at 24: both accept
  GUI_PickTimeInto(box);
  const TimeSecs picked = TimeSecs(CTL_Command(box, 21));
  int16_t day = 0, hour = 0, minute = 0, second = 0;
  TIME_Split(picked, nullptr, nullptr, &day, nullptr, &hour, &minute, &second);
  EXPECT_EQ(day, 14);
  // 16:20 opens as 4:20 PM on twelve hours, so 0745 typed there means 19:45.
  EXPECT_EQ(hour, SYS_Info(SYS_INFO_24_HOUR) ? 7 : 19) << "at 12 hours PM stays";
  EXPECT_EQ(minute, 45);
  EXPECT_EQ(second, 0);
  Post(kEscape);
  GUI_PickTimeInto(box);
  EXPECT_EQ(TimeSecs(CTL_Command(box, 21)), picked) << "Cancel changes nothing";
  GUI_PickTimeInto(nullptr);
  EXPECT_EQ(GUI_FormCurrent(), form_) << "no picker opened for no box";
}

// --- The log's pickers ---------------------------------------------------------

class LogPickTest : public TimePickerFormTest {};

TEST_F(LogPickTest, TheTimeFollowsThePreferencesClock) {
  TimeSecs time = At(9, 15, 30);
  // The preference is read when the picker opens, so changing it between two calls switches the
  // form.
  APP_Prefs().uses24Hour = 1;
  Post("1745");
  Post(kEnter);
  EXPECT_TRUE(LOG_PickTime(&time));
  EXPECT_EQ(time, At(17, 45));
  APP_Prefs().uses24Hour = 0;
  // The preset is now 17:45, and p keeps the half on PM whatever it was: 1:30 becomes 13:30.
  Post("0130p");
  Post(kEnter);
  EXPECT_TRUE(LOG_PickTime(&time)) << "the 12-hour form takes p";
  EXPECT_EQ(time, At(13, 30));
  Post(kEscape);
  EXPECT_FALSE(LOG_PickTime(&time));
  EXPECT_EQ(time, At(13, 30));
}

struct DurationCase {
  const char* name;
  // Preset and result are in seconds.
  int32_t preset;
  const char* keys;  // then Enter
  bool ok;
  int32_t after;
};

void PrintTo(const DurationCase& c, std::ostream* out) { *out << c.name; }

// The parameter comes in through the interface class because the fixture already descends from a
// test class.
class LogPickDurationTest : public LogPickTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(LogPickDurationTest, TheDurationAfterTheDialog) {
  const DurationCase& c = GetParam();
  int32_t seconds = c.preset;
  Post(c.keys);
  Post(c.ok ? kEnter : kEscape);
  EXPECT_EQ(LOG_PickDuration(&seconds), c.ok);
  EXPECT_EQ(seconds, c.after);
}

constexpr int32_t kDay = 86400;

// Below a day the result has whole minutes: 7540 seconds come back as 7500. A length of a day or
// more that is left as shown comes back to the second, 90059 as 90059. Once its digits are
// changed, they are the whole duration and the days are gone: 0015 gives 900. Cancel returns the
// preset itself, even a negative one.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogPickDurationTest,
    ::testing::Values(DurationCase{"SecondsBelowAMinuteGiveZero", 59, "", true, 0},
                      DurationCase{"WholeMinutesOfAnUnchangedPreset", 2 * 3600 + 5 * 60 + 40, "", true, 2 * 3600 + 5 * 60},
                      DurationCase{"TypedDigits", 600, "0130", true, 3600 + 30 * 60},
                      DurationCase{"ANegativePresetShowsZero", -300, "", true, 0},
                      DurationCase{"ADayOrMoreLeftAsShownKeepsItsLength", kDay + 3600 + 59, "", true, kDay + 3600 + 59},
                      DurationCase{"ADayOrMoreChangedIsTheNewDuration", 2 * kDay + 3600, "0015", true, 15 * 60},
                      DurationCase{"CancelKeepsThePreset", 3 * kDay + 7, "0015", false, 3 * kDay + 7},
                      DurationCase{"CancelKeepsANegativePreset", -300, "", false, -300}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
