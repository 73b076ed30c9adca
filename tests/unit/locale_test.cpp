/*
 * Checks the wording of clock times and short dates and the rule that chooses between a 12-hour
 * and a 24-hour clock. The tables pass that choice in directly, so those results don't depend on
 * the machine's settings. The clock option tests start the platform with a forced choice instead,
 * and the date test accepts whatever layout the locale gives. Buffers are often filled with 'x'
 * beforehand, so that a terminator or an untouched unit can be told from what was there already.
 */
#include <gtest/gtest.h>

#include "platform_start.h"

#include <algorithm>
#include <string>

#include "plat/internal.h"
#include "plat/locale_rules.h"

namespace {

std::string Utf8(const PlatChar* text) { return PLAT_Utf8FromUtf16(text); }

struct ClockCase {
  int clockHours;
  const char* timeFormat;
  bool twelveHour;
};

// Time formats as locales give them: en_US "%r", de_DE "%T", the C locale
// "%H:%M:%S", and spellings with glibc's flags and modifiers.
const ClockCase kClockCases[] = {
    {0, "%r", true},
    {0, "%I:%M:%S %p", true},
    {0, "%l:%M:%S %p", true},
    {0, "%p %-I:%M", true},
    {0, "%OI:%M", true},
    {0, "%_2I:%M", true},
    {0, "%H:%M:%S", false},
    {0, "%T", false},
    {0, "%k:%M", false},
    {0, "%%I %H:%M", false},  // a literal %I is no field
    {0, "", false},
    {0, "%", false},
    {24, "%r", false},
    {12, "%T", true},
};

TEST(PlatLocaleTest, TwelveHourClockRule) {
  // A clockHours of 0 leaves the choice to the format, while 12 or 24 decides alone: 24 with "%r"
  // gives false and 12 with "%T" gives true.
  for (const ClockCase& c : kClockCases) {
    EXPECT_EQ(PLAT_ClockIsTwelveHour(c.clockHours, c.timeFormat), c.twelveHour)
        << "clock " << c.clockHours << " format \"" << c.timeFormat << '"';
  }
}

struct TimeCase {
  int hour, minute;
  bool twelveHour;
  const char* text;
};

const TimeCase kTimeCases[] = {
    {9, 5, true, "9:05 AM"},   {0, 0, true, "12:00 AM"},  {12, 0, true, "12:00 PM"},
    {11, 59, true, "11:59 AM"}, {13, 7, true, "1:07 PM"},  {23, 59, true, "11:59 PM"},
    {9, 5, false, "09:05"},    {0, 0, false, "00:00"},    {12, 30, false, "12:30"},
    {23, 59, false, "23:59"},
};

TEST(PlatLocaleTest, ShortTimeText) {
  for (const TimeCase& c : kTimeCases) {
    PlatChar out[16] = {};
    const size_t length = PLAT_ShortTimeText(c.hour, c.minute, c.twelveHour, out, 16);
    EXPECT_EQ(Utf8(out), c.text) << c.hour << ':' << c.minute;
    EXPECT_EQ(length, std::string(c.text).size());
  }
}

TEST(PlatLocaleTest, ShortTimeTextRefusesTimesOutsideTheDay) {
  const int bad[][2] = {{24, 0}, {-1, 0}, {0, 60}, {0, -1}};
  for (const auto& time : bad) {
    // The leading 'x' proves that a refused call still ends the buffer as an empty string.
    PlatChar out[16] = {'x', 0};
    EXPECT_EQ(PLAT_ShortTimeText(time[0], time[1], false, out, 16), 0u);
    EXPECT_EQ(out[0], 0);
  }
}

TEST(PlatLocaleTest, ShortTimeTextKeepsWithinCapacity) {
  PlatChar out[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  // The capacity counts the terminator: "11:59 PM" needs 9 units, so 6 keep five characters and a
  // zero in out[5], and out[6] stays untouched.
  EXPECT_EQ(PLAT_ShortTimeText(23, 59, true, out, 6), 5u);
  EXPECT_EQ(Utf8(out), "11:59");
  EXPECT_EQ(out[6], 'x');
  EXPECT_EQ(PLAT_ShortTimeText(23, 59, true, out, 0), 0u);
  EXPECT_EQ(PLAT_ShortTimeText(23, 59, true, nullptr, 8), 0u);
}

// The --clock option overrides whatever the machine's locale says.
class PlatLocaleClockOption : public testing::Test {
 protected:
  static void ForceClock(const char* hours) {
    ASSERT_EQ(StartPlatform({"--clock", hours}), -1);
  }
  // gtest calls this after a failed assertion too, so the platform is initialised again without
  // the forced hours however the test ends.
  void TearDown() override { PLAT_InitHeadless(); }
};

TEST_F(PlatLocaleClockOption, ForcesTheClock) {
  PlatChar out[16] = {};
  ForceClock("12");
  EXPECT_EQ(PLAT_FormatShortTime(23, 59, out, 16), 8u);
  EXPECT_EQ(Utf8(out), "11:59 PM");
  ForceClock("24");
  EXPECT_EQ(PLAT_FormatShortTime(9, 5, out, 16), 5u);
  EXPECT_EQ(Utf8(out), "09:05");
}

// The machine's locale decides the layout; every locale shows the year,
// with two or four digits.
TEST(PlatLocaleTest, ShortDateShowsTheDate) {
  PlatChar out[64] = {};
  const size_t length = PLAT_FormatShortDate(2010, 1, 5, out, 64);
  const std::string text = Utf8(out);
  EXPECT_GT(length, 0u);
  // "10" is found in 2010 as well as in a two-digit year, so the check holds for both.
  EXPECT_NE(text.find("10"), std::string::npos) << text;

  PlatChar shorter[4] = {};
  // Four units hold three characters and the terminator; min covers a text that is shorter still.
  const size_t kept = std::min<size_t>(length, 3);
  EXPECT_EQ(PLAT_FormatShortDate(2010, 1, 5, shorter, 4), kept);
  EXPECT_EQ(std::u16string(shorter, shorter + kept), std::u16string(out, out + kept));
  EXPECT_EQ(shorter[kept], 0);
}

TEST(PlatLocaleTest, ShortDateRefusesDatesOutsideTheCalendar) {
  // 65537 would turn into 1 if it were cut to 16 bits, so those rows need the range check to see
  // the full value.
  const int bad[][3] = {
      {2010, 2, 30}, {2010, 13, 1}, {2010, 0, 1}, {65537, 1, 1}, {2010, 1, 65537},
  };
  for (const auto& date : bad) {
    PlatChar out[64] = {'x', 0};
    EXPECT_EQ(PLAT_FormatShortDate(date[0], date[1], date[2], out, 64), 0u)
        << date[0] << '-' << date[1] << '-' << date[2];
    EXPECT_EQ(out[0], 0);
  }
  EXPECT_EQ(PLAT_FormatShortDate(2010, 1, 5, nullptr, 64), 0u);
}

}  // namespace
