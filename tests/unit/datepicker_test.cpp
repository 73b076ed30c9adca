// The date picker: its handler on the shipped form 10004, driven event by
// event, and whole runs of GUI_DialogDate and GUI_PickDateInto driven by
// keys alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form_fixture.h"
#include "gui/controls/control.h"
#include "gui/dialogs/datepicker.h"
#include "gui/form/formrun.h"
#include "machine/sysinput.h"
#include "machine/system.h"
#include "machine/timesecs.h"
#include "plat/platform.h"

namespace {

// A screen with a string box holding a date and time, for the picker to
// pick into.
constexpr char kBoxForm[] = R"(
resource FORM tBox 900
  Iden #900
  Tagg tBox
  FBeg
  STRG {
    Tagg When
    Text ""
  }
  FEnd
end
)";

constexpr uint32_t kTab = 9, kEnter = 13, kEscape = 27;
constexpr char kBack = 1;  // Shift+Tab among the characters of a run's keys

TimeSecs Midnight(int16_t month, int16_t day, int16_t year) { return TIME_Join(month, day, year, 0, 0, 0); }

FourCharCode DayTag(int index) { return FCC("DY00") + (FourCharCode(index / 10) << 8) + FourCharCode(index % 10); }

FourCharCode MonthTag(int16_t month) { return FCC("MONA") + FourCharCode(month - 1); }

std::string Code(FourCharCode code) {
  const char text[] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
  return text;
}

class DatePickerTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Start({ReadText(ResourcesFolder() / "datepicker.res"), ReadText(ResourcesFolder() / "menus.res"), kBoxForm}, false, KOBL_GRAPHICS | KOBL_INPUT);
    ASSERT_TRUE(PLAT_ClockIsSettable());
    PLAT_ClockSet(PlatCalendar{2027, 1, 0, 3, 10, 0, 0, 0});  // Sunday 3 January 2027, 10:00
  }
  void TearDown() override {
    GUI_FormFree(&form_);
    FormTest::TearDown();
  }

  // The picker loaded and opened on the value, as GUI_FormRun opens it.
  void Open(TimeSecs value) {
    value_ = value;
    ASSERT_EQ(GUI_FormLoad(&form_, GUI_DATE_FORM, 0), ERR_NONE);
    Send(GUI_EVENT_OPEN, nullptr, 0);
  }
  int32_t Send(int32_t event, const intptr_t* args, int32_t count) {
    return DatePickerHandler(0, form_, reinterpret_cast<uintptr_t>(&value_), &result_, event, args, count);
  }
  // A tap on the control, as the runtime reports it.
  int32_t Use(FourCharCode tag) {
    FormControl* control = Control(tag);
    const intptr_t args[] = {intptr_t(tag), reinterpret_cast<intptr_t>(control), intptr_t(control->kind), 0, 0};
    return Send(GUI_EVENT_CONTROL, args, 5);
  }
  void TypeYear(const char* text) { CTL_SetText(Control(FCC("YLAB")), 0, text); }
  void Tick() {
    const intptr_t args[] = {-1, -1};
    Send(GUI_EVENT_TICK, args, 2);
  }

  FormControl* Control(FourCharCode tag) {
    FormControl* control = CTL_Find(form_, tag);
    EXPECT_NE(control, nullptr) << Code(tag);
    return control;
  }
  bool Hidden(int index) { return CTL_GetFlags(Control(DayTag(index))) & CTL_FLAG_UNUSABLE; }
  std::string DayText(int index) { return CTL_GetText(Control(DayTag(index)), 0); }
  // The button that shows the day.
  int ButtonOf(int day) {
    const std::string number = std::to_string(day);
    for (int index = 0; index < 38; ++index) {
      if (!Hidden(index) && (DayText(index) == number || DayText(index) == "(" + number + ")")) return index;
    }
    ADD_FAILURE() << "no button shows day " << day;
    return 0;
  }
  std::string Year() { return CTL_GetText(Control(FCC("YLAB")), 0); }
  // The months whose button is on, 1 to 12.
  std::vector<int16_t> MonthsOn() {
    std::vector<int16_t> on;
    for (int16_t month = 1; month <= 12; ++month) {
      if (CTL_GetValue(Control(MonthTag(month)))) on.push_back(month);
    }
    return on;
  }
  FourCharCode Selected() {
    return form_->selected >= 0 ? form_->controls[size_t(form_->selected)].tag : 0;
  }

  // The month shown is `month` of `year`: its button alone on, the year in
  // the field, day 1 on the button `first`, the last day on first + days -
  // 1, every other button hidden, and "(d)" on the day `marked` alone (0:
  // on none).
  void ExpectMonth(int16_t month, int16_t year, int first, int days, int marked) {
    EXPECT_EQ(MonthsOn(), std::vector<int16_t>{month});
    EXPECT_EQ(Year(), std::to_string(year));
    for (int index = 0; index < 38; ++index) {
      const int day = index - first + 1;
      if (day < 1 || day > days) {
        EXPECT_TRUE(Hidden(index)) << "button " << index << " of " << month << "/" << year;
        continue;
      }
      EXPECT_FALSE(Hidden(index)) << "button " << index << " of " << month << "/" << year;
      const std::string number = std::to_string(day);
      EXPECT_EQ(DayText(index), day == marked ? "(" + number + ")" : number) << month << "/" << year;
    }
  }

  static void PostChar(uint32_t character) { SYS_MessagePost(SysMessage{SYS_MSG_CHAR, false, 0, 0, character, 0}); }
  static void PostShiftTab() { SYS_MessagePost(SysMessage{SYS_MSG_KEY_DOWN, false, 0, 0, kTab, SYS_MOD_SHIFT}); }
  static void PostKeys(const std::string& keys) {
    for (const char key : keys) {
      if (key == kBack) PostShiftTab();
      else PostChar(uint8_t(key));
    }
  }

  Form* form_ = nullptr;
  TimeSecs value_ = 0;
  uint32_t result_ = 0;
};

struct MonthCase {
  const char* what;
  TimeSecs value;
  int16_t month, year;
  int first, days, marked;
};

TEST_F(DatePickerTest, OpeningShowsTheValuesMonthWithItsDayMarkedAndSelected) {
  const MonthCase cases[] = {
      {"a month from a Sunday", Midnight(3, 31, 2026), 3, 2026, 0, 31, 31},
      {"a month into the sixth row", Midnight(1, 14, 2027), 1, 2027, 5, 31, 14},
      {"the last button a day can take", TIME_Join(8, 31, 2026, 17, 45, 0), 8, 2026, 6, 31, 31},
      {"four rows exactly", Midnight(2, 1, 2026), 2, 2026, 0, 28, 1},
      {"a leap February", Midnight(2, 29, 2028), 2, 2028, 2, 29, 29},
      {"a leap February of a year of 400", Midnight(2, 15, 2000), 2, 2000, 2, 29, 15},
      {"a common February", Midnight(2, 28, 2027), 2, 2027, 1, 28, 28},
      {"the clock's first month", 0, 1, 1904, 5, 31, 1},
      {"the clock's last whole month", Midnight(12, 31, 2039), 12, 2039, 4, 31, 31},
  };
  for (const MonthCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.value);
    ExpectMonth(c.month, c.year, c.first, c.days, c.marked);
    EXPECT_EQ(Selected(), DayTag(c.first + c.marked - 1)) << "the keys start on the value's day";
    EXPECT_EQ(result_, 0u);
    GUI_FormFree(&form_);
  }
}

TEST_F(DatePickerTest, AValueAfterTheLastWholeYearOpensOnItsLastMonthWithNoDayMarked) {
  Open(TIME_Join(1, 15, 2040, 8, 0, 0));
  ExpectMonth(12, 2039, 4, 31, 0);
  EXPECT_EQ(Selected(), MonthTag(12));
  EXPECT_EQ(Use(FCC("YRGT")), 1);
  ExpectMonth(12, 2039, 4, 31, 0);
  Use(DayTag(34));
  EXPECT_EQ(value_, Midnight(12, 31, 2039));
}

// From 31 March, February shows with no day marked, for it has no 31st;
// months and years shown never change the value, only a day does.
TEST_F(DatePickerTest, MonthAndYearButtonsShowAnotherMonthAndLeaveTheValue) {
  struct Step {
    FourCharCode control;
    int16_t month, year;
    int first, days, marked;
  };
  const Step steps[] = {
      {FCC("MONB"), 2, 2026, 0, 28, 0},   // from 31 March: February has no 31st
      {FCC("YRGT"), 2, 2027, 1, 28, 0},
      {FCC("YRGT"), 2, 2028, 2, 29, 0},   // leap
      {FCC("MONC"), 3, 2028, 3, 31, 0},
      {FCC("YLFT"), 3, 2027, 1, 31, 0},
      {FCC("YLFT"), 3, 2026, 0, 31, 31},  // back to the value's month
      {FCC("MONL"), 12, 2026, 2, 31, 0},
  };
  Open(Midnight(3, 31, 2026));
  for (const Step& step : steps) {
    SCOPED_TRACE(Code(step.control) + " to " + std::to_string(step.month) + "/" + std::to_string(step.year));
    EXPECT_EQ(Use(step.control), 1);
    ExpectMonth(step.month, step.year, step.first, step.days, step.marked);
    EXPECT_EQ(value_, Midnight(3, 31, 2026));
    EXPECT_EQ(result_, 0u) << "the form runs on";
  }
}

TEST_F(DatePickerTest, ADayClosesWithThatDaysMidnightAndAHiddenDayDoesNothing) {
  Open(TIME_Join(3, 31, 2026, 14, 30, 0));
  Use(FCC("MONB"));
  EXPECT_EQ(Use(DayTag(28)), 1) << "the 29th of a February of 28 days";
  EXPECT_EQ(result_, 0u);
  EXPECT_EQ(value_, TIME_Join(3, 31, 2026, 14, 30, 0));
  EXPECT_EQ(Use(DayTag(13)), 1);
  EXPECT_EQ(result_, DayTag(13));
  EXPECT_EQ(value_, Midnight(2, 14, 2026));
}

// From 31 December 2026 by the month and year buttons into January 2027,
// and back from 1 January 2027 into December 2026.
TEST_F(DatePickerTest, ADayIsPickedAcrossTheEndOfAMonthAndAYear) {
  struct Across {
    const char* what;
    TimeSecs from;
    std::vector<FourCharCode> steps;
    int button;
    TimeSecs picked;
  };
  const Across cases[] = {
      {"forwards, year first", Midnight(12, 31, 2026), {FCC("YRGT"), FCC("MONA")}, 5, Midnight(1, 1, 2027)},
      {"forwards, month first", Midnight(12, 31, 2026), {FCC("MONA"), FCC("YRGT")}, 6, Midnight(1, 2, 2027)},
      {"backwards", Midnight(1, 1, 2027), {FCC("MONL"), FCC("YLFT")}, 32, Midnight(12, 31, 2026)},
      {"into the next month", Midnight(1, 31, 2027), {FCC("MONB")}, 1, Midnight(2, 1, 2027)},
  };
  for (const Across& c : cases) {
    SCOPED_TRACE(c.what);
    result_ = 0;
    Open(c.from);
    for (FourCharCode step : c.steps) Use(step);
    Use(DayTag(c.button));
    EXPECT_EQ(result_, DayTag(c.button));
    EXPECT_EQ(value_, c.picked);
    GUI_FormFree(&form_);
  }
}

TEST_F(DatePickerTest, TodayClosesWithTodaysMidnight) {
  Open(Midnight(3, 31, 2026));
  EXPECT_EQ(Use(FCC("TDAY")), 1);
  EXPECT_EQ(result_, FCC("TDAY"));
  EXPECT_EQ(value_, Midnight(1, 3, 2027));
}

TEST_F(DatePickerTest, CancelIsLeftToTheRuntime) {
  Open(Midnight(3, 31, 2026));
  EXPECT_EQ(Use(FCC("CANC")), 0);
  EXPECT_EQ(value_, Midnight(3, 31, 2026));
}

TEST_F(DatePickerTest, TheYearButtonsStopAtTheClocksFirstAndLastYears) {
  Open(Midnight(1, 1, 1904));
  EXPECT_EQ(Use(FCC("YLFT")), 1);
  ExpectMonth(1, 1904, 5, 31, 1);
  Use(FCC("MONL"));
  Use(FCC("YRGT"));
  ExpectMonth(12, 1905, 5, 31, 0);
  GUI_FormFree(&form_);

  Open(Midnight(12, 31, 2039));
  EXPECT_EQ(Use(FCC("YRGT")), 1);
  ExpectMonth(12, 2039, 4, 31, 31);
  Use(FCC("MONA"));
  EXPECT_EQ(Use(FCC("YRGT")), 1);
  ExpectMonth(1, 2039, 6, 31, 0);
  Use(FCC("YLFT"));
  ExpectMonth(1, 2038, 5, 31, 0);
}

TEST_F(DatePickerTest, TheTickShowsATypedYearOfTheClockAndIgnoresOthers) {
  struct Typed {
    const char* text;
    int16_t shownYear;
  };
  const Typed cases[] = {
      {"2031", 2031}, {"1850", 2026}, {"2040", 2026}, {"2999", 2026}, {"1903", 2026}, {"1904", 1904},
      {"2039", 2039}, {"", 2026},     {"20", 2026},   {"0", 2026},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(std::string("typed '") + c.text + "'");
    Open(Midnight(3, 31, 2026));
    TypeYear(c.text);
    Tick();
    EXPECT_EQ(MonthsOn(), std::vector<int16_t>{3}) << "the month stays";
    if (c.shownYear == 2026) {
      EXPECT_EQ(Year(), c.text) << "an ignored year stays as typed";
      EXPECT_EQ(DayText(30), "(31)") << "March 2026 is still shown";
    } else {
      EXPECT_EQ(Year(), c.text);
      Use(DayTag(ButtonOf(15)));
      EXPECT_EQ(value_, Midnight(3, 15, c.shownYear));
    }
    GUI_FormFree(&form_);
  }
}

// Whole runs, by keys alone: the value's day starts selected; Tab walks
// Today, Cancel, the year's arrows and field, the months, the days, and
// Shift+Tab walks back. The input queue holds 20 keys, as many as a run
// may post before it starts.
TEST_F(DatePickerTest, TheDialogRunsOnKeysAlone) {
  struct Keyed {
    const char* what;
    std::string keys;  // characters; kBack for Shift+Tab
    int32_t answer;
    int16_t month, day, year;
  };
  const std::string tab(1, char(kTab)), enter(1, char(kEnter)), escape(1, char(kEscape)), back(1, kBack);
  const Keyed cases[] = {
      {"Enter takes the value's day", enter, 0, 3, 31, 2026},
      {"Escape cancels", escape, -1, 3, 31, 2026},
      {"Enter on Cancel cancels", tab + tab + enter, -1, 3, 31, 2026},
      {"Enter on Today", tab + enter, 0, 1, 3, 2027},
      {"the key letter of Today", "t", 0, 1, 3, 2027},
      {"the key letter of Cancel", "C", -1, 3, 31, 2026},
      {"a day further back", back + back + enter, 0, 3, 29, 2026},
      // The typing replaces the field's text; Enter shows March 2027 and
      // selects its month; eight steps back, past the year's controls,
      // Cancel and Today, reach its 31st.
      {"a typed year", tab + tab + tab + tab + "2027" + enter + std::string(8, kBack) + enter, 0, 3, 31, 2027},
      // Back a year, on two, and back past the field and the arrow, Cancel
      // and Today to March 2027's 31st.
      {"the year's arrows", tab + tab + tab + enter + tab + tab + enter + enter + std::string(5, kBack) + enter, 0, 3,
       31, 2027},
  };
  for (const Keyed& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LE(c.keys.size(), 20u);
    PostKeys(c.keys);
    int16_t month = 3, day = 31, year = 2026;
    EXPECT_EQ(GUI_DialogDate(&month, &day, &year, nullptr), c.answer);
    EXPECT_EQ(month, c.month);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(GUI_FormCurrent(), nullptr) << "the picker is freed";
  }
}

TEST_F(DatePickerTest, MissingPartsAndDatesOffTheCalendarOpenOnADayOfTheClock) {
  struct Start {
    const char* what;
    int16_t month, day, year;
    int16_t pickedMonth, pickedDay, pickedYear;
  };
  const Start cases[] = {
      {"30 February", 2, 30, 2026, 2, 28, 2026},
      {"month 13, day 40, 2050", 13, 40, 2050, 12, 31, 2039},
      {"month 0, 1850", 0, 0, 1850, 1, 1, 1904},
  };
  for (const Start& c : cases) {
    SCOPED_TRACE(c.what);
    PostChar(kEnter);
    int16_t month = c.month, day = c.day, year = c.year;
    EXPECT_EQ(GUI_DialogDate(&month, &day, &year, "When?"), 0);
    EXPECT_EQ(month, c.pickedMonth);
    EXPECT_EQ(day, c.pickedDay);
    EXPECT_EQ(year, c.pickedYear);
  }
  PostChar(kEnter);
  int16_t day = 9;
  EXPECT_EQ(GUI_DialogDate(nullptr, &day, nullptr, ""), 0) << "1 January 2000, but for the day";
  EXPECT_EQ(day, 9);
}

TEST_F(DatePickerTest, ThePickedDayGoesIntoTheBoxAtItsTimeOfDay) {
  Form* screen = nullptr;
  ASSERT_EQ(GUI_FormLoad(&screen, FCC("tBox"), 0), ERR_NONE);
  FormControl* box = CTL_Find(screen, FCC("When"));
  CTL_Command(box, 18, intptr_t(TIME_Join(3, 31, 2026, 14, 30, 15)));

  PostShiftTab();  // from the 31st to the 30th
  PostChar(kEnter);
  GUI_PickDateInto(box);
  EXPECT_EQ(TimeSecs(CTL_Command(box, 19)), TIME_Join(3, 30, 2026, 14, 30, 15));
  char shown[16] = "";
  TIME_FormatDate(shown, 3, 30, 2026, false);
  EXPECT_STREQ(CTL_GetText(box, 0), shown);

  PostChar(kEscape);
  GUI_PickDateInto(box);
  EXPECT_EQ(TimeSecs(CTL_Command(box, 19)), TIME_Join(3, 30, 2026, 14, 30, 15)) << "Cancel changes nothing";

  // A box after 2039 opens on December 2039 with its month selected; the
  // next Tab reaches the 1st.
  CTL_Command(box, 18, intptr_t(TIME_Join(1, 15, 2040, 8, 0, 0)));
  PostChar(kTab);
  PostChar(kEnter);
  GUI_PickDateInto(box);
  EXPECT_EQ(TimeSecs(CTL_Command(box, 19)), TIME_Join(12, 1, 2039, 8, 0, 0));

  GUI_PickDateInto(nullptr);
  EXPECT_EQ(GUI_FormCurrent(), screen) << "no box, no picker";
  GUI_FormFree(&screen);
}

}  // namespace
