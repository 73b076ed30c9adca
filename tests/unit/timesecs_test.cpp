/*
 * Checks the conversion between calendar fields and a 32-bit count of seconds since the start of
 * 1904, the clock functions built on it, and the text forms of times and dates. Joining and
 * splitting are tested against one table in both directions. The clock tests set the headless
 * platform to a known moment and move it by hand. The time format depends on how the platform was
 * started, so those tests restart it for the clock they need and put it back afterwards.
 */
#include <gtest/gtest.h>

#include "platform_start.h"

#include <string>

#include "machine/timesecs.h"
#include "plat/platform.h"

namespace {

struct Fields {
  // Weekdays count from Sunday as 0, months and days from 1: 30 April 2023, a Sunday, has weekday
  // 0.
  int16_t weekday, month, day, year, hour, minute, second;
};

Fields Split(TimeSecs t) {
  Fields f{};
  TIME_Split(t, &f.weekday, &f.month, &f.day, &f.year, &f.hour, &f.minute, &f.second);
  return f;
}

// The seconds can be checked by hand: 29 February 1904 comes 31 + 28 = 59 days after the start,
// and 59 * 86,400 is 5,097,600. The last moment in the table is the largest 32-bit value.
struct Moment {
  Fields fields;
  TimeSecs secs;
};

// Leap days, month and year ends, and both ends of the range.
const Moment kMoments[] = {
    {{5, 1, 1, 1904, 0, 0, 0}, 0},
    {{1, 2, 29, 1904, 0, 0, 0}, 5'097'600},
    {{6, 12, 31, 1904, 23, 59, 59}, 31'622'399},
    {{5, 12, 31, 1999, 23, 59, 59}, 3'029'529'599},
    {{6, 1, 1, 2000, 0, 0, 0}, 3'029'529'600},
    {{2, 2, 29, 2000, 0, 0, 0}, 3'034'627'200},
    {{2, 1, 5, 2010, 9, 5, 30}, 3'345'527'130},
    {{0, 4, 30, 2023, 12, 0, 0}, 3'765'700'800},
    {{4, 2, 29, 2024, 23, 59, 59}, 3'792'095'999},
    {{2, 1, 31, 2040, 8, 30, 0}, 4'294'456'200},
    {{1, 2, 6, 2040, 6, 28, 15}, 4'294'967'295},
};

TEST(TimeSecsTest, JoinAndSplitAgreeWithTheCalendar) {
  for (const Moment& m : kMoments) {
    const Fields& f = m.fields;
    SCOPED_TRACE(testing::Message() << f.year << '-' << f.month << '-' << f.day << ' ' << f.hour
                                    << ':' << f.minute << ':' << f.second);
    EXPECT_EQ(TIME_Join(f.month, f.day, f.year, f.hour, f.minute, f.second), m.secs);
    const Fields back = Split(m.secs);
    EXPECT_EQ(back.weekday, f.weekday);
    EXPECT_EQ(back.month, f.month);
    EXPECT_EQ(back.day, f.day);
    EXPECT_EQ(back.year, f.year);
    EXPECT_EQ(back.hour, f.hour);
    EXPECT_EQ(back.minute, f.minute);
    EXPECT_EQ(back.second, f.second);
  }
}

TEST(TimeSecsTest, SplitFillsOnlyTheOutputsGiven) {
  // All outputs may be null at once; the call then has nothing to store and must not crash.
  TIME_Split(4'294'967'295u, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  int16_t year = 0, second = 0;
  TIME_Split(4'294'967'295u, nullptr, nullptr, nullptr, &year, nullptr, nullptr, &second);
  EXPECT_EQ(year, 2040);
  EXPECT_EQ(second, 15);
}

TEST(TimeSecsTest, JoinGivesZeroForFieldsOutsideTheCalendar) {
  // Each row is month, day, year, hour, minute, second, with one field out of bounds. 29 February
  // fails in 2023, which is no leap year. A result of 0 is also the valid count for the first
  // second of 1904, so the value alone does not tell a refusal from that moment.
  const int16_t bad[][6] = {
      {0, 1, 2010, 0, 0, 0},  {13, 1, 2010, 0, 0, 0}, {1, 0, 2010, 0, 0, 0},
      {2, 30, 2000, 0, 0, 0}, {2, 29, 2023, 0, 0, 0}, {4, 31, 2023, 0, 0, 0},
      {1, 1, 2010, 24, 0, 0}, {1, 1, 2010, 0, 60, 0}, {1, 1, 2010, 0, 0, 60},
      {-1, 1, 2010, 0, 0, 0}, {1, -1, 2010, 0, 0, 0}, {1, 1, -2010, 0, 0, 0},
      {1, 1, 2010, -1, 0, 0}, {1, 1, 1600, 0, 0, 0},
  };
  for (const auto& f : bad) {
    EXPECT_EQ(TIME_Join(f[0], f[1], f[2], f[3], f[4], f[5]), 0u)
        << f[2] << '-' << f[0] << '-' << f[1] << ' ' << f[3] << ':' << f[4] << ':' << f[5];
  }
}

// Moments outside 1904..2040 keep the low 32 bits of their count.
TEST(TimeSecsTest, JoinOutsideTheRangeWraps) {
  // One second after the largest count, so exactly 2^32, which leaves 0.
  EXPECT_EQ(TIME_Join(2, 6, 2040, 6, 28, 16), 0u);
  // 330 days after 6 February 2040, less the 6:28:16 already counted: 28,512,000 - 23,296.
  EXPECT_EQ(TIME_Join(1, 1, 2041, 0, 0, 0), 28'488'704u);
  // One second before the start is -1, which reads as the largest count and so equals the last
  // moment in range.
  EXPECT_EQ(TIME_Join(12, 31, 1903, 23, 59, 59), 4'294'967'295u);
}

class TimeSecsClock : public testing::Test {
 protected:
  void SetUp() override {
    PLAT_InitHeadless();
    // 5 January 2010, 9:05:30 and 400 ms. The 400 ms let the next test stop just short of a full
    // second.
    PLAT_ClockSet(PlatCalendar{2010, 1, 0, 5, 9, 5, 30, 400});
  }
  void TearDown() override { PLAT_InitHeadless(); }
};

TEST_F(TimeSecsClock, NowFollowsTheLocalClock) {
  const TimeSecs start = TIME_Join(1, 5, 2010, 9, 5, 30);
  EXPECT_EQ(TIME_Now(), start);
  PLAT_ClockAdvance(599);  // 30.999 s: the part of a second is dropped
  EXPECT_EQ(TIME_Now(), start);
  PLAT_ClockAdvance(1);
  EXPECT_EQ(TIME_Now(), start + 1);
}

TEST_F(TimeSecsClock, SleepAndTicksRunOnTheSameClock) {
  const uint32_t ticks = TIME_Ticks();
  const TimeSecs now = TIME_Now();
  // A whole minute, so the 400 ms the clock starts with cannot tip the seconds count over.
  TIME_Sleep(60'000);
  EXPECT_EQ(TIME_Ticks() - ticks, 60'000u);
  EXPECT_EQ(TIME_Now(), now + 60);
}

struct FormatTimeCase {
  const char* clock;
  int16_t hour, minute;
  const char* text;
};

// The reports' five-character column: a 12-hour time loses its marker.
const FormatTimeCase kFormatTimeCases[] = {
    {"24", 9, 5, "09:05"}, {"24", 23, 59, "23:59"}, {"24", 0, 0, "00:00"},
    {"12", 9, 5, "9:05 "}, {"12", 23, 59, "11:59"}, {"12", 0, 7, "12:07"},
    {"12", 12, 0, "12:00"},
};

class TimeSecsFormatTime : public testing::Test {
 protected:
  static void ForceClock(const char* hours) {
    ASSERT_EQ(StartPlatform({"--clock", hours}), -1);
  }
  void TearDown() override { PLAT_InitHeadless(); }
};

// On the 12-hour clock the cut falls behind the digits: "11:59 PM" leaves "11:59", while the
// shorter "9:05 AM" keeps its blank, "9:05 ". The length is 5 either way, so the column stays
// aligned.
TEST_F(TimeSecsFormatTime, KeepsTheFirstFiveCharacters) {
  for (const FormatTimeCase& c : kFormatTimeCases) {
    ForceClock(c.clock);
    char out[8] = "xxxxxxx";
    EXPECT_EQ(TIME_FormatTime(out, c.hour, c.minute), 5u);
    EXPECT_STREQ(out, c.text) << c.clock << "-hour clock, " << c.hour << ':' << c.minute;
  }
}

TEST_F(TimeSecsFormatTime, RefusesTimesOutsideTheDay) {
  ForceClock("24");
  char out[8] = "xxxxxxx";
  EXPECT_EQ(TIME_FormatTime(out, 24, 0), 0u);
  // A refusal also empties the buffer, so old text cannot be taken for a result.
  EXPECT_STREQ(out, "");
  EXPECT_EQ(TIME_FormatTime(out, 12, -1), 0u);
  EXPECT_EQ(TIME_FormatTime(nullptr, 12, 0), 0u);
}

TEST(TimeSecsFormatDate, LongForm) {
  char out[16];
  EXPECT_EQ(TIME_FormatDate(out, 1, 5, 2010, true), 11u);
  EXPECT_STREQ(out, "Jan 5, 2010");
  TIME_FormatDate(out, 12, 31, 1999, true);
  EXPECT_STREQ(out, "Dec 31, 1999");
  // The full text would be "May -3000, -3000", 16 characters; it is cut to 15 so that the NUL
  // still fits in the 16 bytes.
  EXPECT_EQ(TIME_FormatDate(out, 5, -3000, -3000, true), 15u);
  EXPECT_STREQ(out, "May -3000, -300");
}

TEST(TimeSecsFormatDate, LongFormRefusesMonthsOutsideTheYear) {
  char out[16] = "x";
  // Only the month is checked here, as it picks the name; the test above shows that an impossible
  // day or year is printed as it is.
  EXPECT_EQ(TIME_FormatDate(out, 0, 5, 2010, true), 0u);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(TIME_FormatDate(out, 13, 5, 2010, true), 0u);
  EXPECT_EQ(TIME_FormatDate(nullptr, 1, 5, 2010, true), 0u);
}

// The platform's own text for a date, next to the fields of the same date from which the fallback
// is built.
struct ShortDateCase {
  std::u16string platform;
  int16_t month, day, year;
  const char* text;
};

const ShortDateCase kShortDateCases[] = {
    {u"01/05/2010", 1, 5, 2010, "01/05/10"},
    {u"5.1.2010", 1, 5, 2010, "5.1.10"},
    {u"2010-01-05", 1, 5, 2010, "10-01-05"},
    {u"1/5/10", 1, 5, 2010, "1/5/10"},           // no four-digit year to cut
    {u"2010/20/2010", 20, 1, 2010, "10/20/20"},  // only the first occurrence
    {u"05/01/2010 AD", 1, 5, 2010, "05/01/10"},  // cut to 8 characters
    {u"Jan 5, 2010", 1, 5, 2010, "1/5/10"},      // not a digit first: fallback
    {u"\u200F05/01/2010", 1, 5, 2010, "1/5/10"},
    {u"", 12, 31, 1999, "12/31/99"},
    {u"", 1, 5, 2005, "1/5/05"},
};

TEST(TimeSecsFormatDate, ShortFormFromThePlatformText) {
  for (const ShortDateCase& c : kShortDateCases) {
    const std::u16string platform = c.platform;
    char out[16] = "xxxxxxxxxxxxxxx";
    const uint16_t length = TIME_ShortDateFromPlatform(
        out, reinterpret_cast<const WideChar*>(platform.c_str()), c.month, c.day, c.year);
    EXPECT_STREQ(out, c.text) << c.year << '-' << c.month << '-' << c.day;
    EXPECT_EQ(length, std::string(c.text).size());
  }
}

TEST(TimeSecsFormatDate, ShortFormFallbackStaysWithinEightCharacters) {
  char out[16];
  // The fallback would be "-1000/-1000/10" and is cut like any other text.
  EXPECT_EQ(TIME_ShortDateFromPlatform(out, nullptr, -1000, -1000, 2010), 8u);
  EXPECT_STREQ(out, "-1000/-1");
  EXPECT_EQ(TIME_ShortDateFromPlatform(nullptr, nullptr, 1, 5, 2010), 0u);
}

// Whatever the machine's locale, the short date begins with a digit, fits
// eight characters and shows the year as two digits.
TEST(TimeSecsFormatDate, ShortFormOnThisMachine) {
  char out[16];
  const uint16_t length = TIME_FormatDate(out, 1, 5, 2010, false);
  EXPECT_GT(length, 0u);
  EXPECT_LE(length, 8u);
  EXPECT_TRUE(out[0] >= '0' && out[0] <= '9') << out;
  EXPECT_EQ(std::string(out).find("2010"), std::string::npos) << out;
  EXPECT_NE(std::string(out).find("10"), std::string::npos) << out;

  // There is no 30 February for the platform to format, so the fallback shows the fields
  // unchecked, and the text is the same in every locale.
  TIME_FormatDate(out, 2, 30, 2010, false);
  EXPECT_STREQ(out, "2/30/10");
}

}  // namespace
