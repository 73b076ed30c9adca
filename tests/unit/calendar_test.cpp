/*
 * Checks the two platform calls that convert between a calendar record and a 64-bit file time
 * counted from 1 January 1601. Known moments are converted both ways, followed by rejected fields,
 * leap days, the end of the range, null outputs and partial milliseconds. The last test steps
 * through nine centuries one day at a time and feeds each result back into the other call, so the
 * two directions must agree. The tests share no changing state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "plat/platform.h"

namespace {

// A tick is therefore 100 nanoseconds, and a day has 864,000,000,000 of them.
constexpr uint64_t kTicksPerMs = 10'000;
constexpr uint64_t kTicksPerDay = 86'400'000 * kTicksPerMs;

// The third member of the record is the weekday, left at 0 because the conversion to a file time
// ignores it.
PlatCalendar Cal(uint16_t year, uint16_t month, uint16_t day, uint16_t hour = 0,
                 uint16_t minute = 0, uint16_t second = 0, uint16_t millisecond = 0) {
  return PlatCalendar{year, month, 0, day, hour, minute, second, millisecond};
}

// Leaves the weekday out, since Cal does not fill it in; tests that care compare it separately.
bool SameMoment(const PlatCalendar& a, const PlatCalendar& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond;
}

// Weekdays count from Sunday as 0: 1 January 1970, a Thursday, has 4.
struct KnownMoment {
  PlatCalendar cal;
  uint64_t fileTime;
  uint16_t weekday;
};

// File times of well-known moments (the Unix epoch is 116444736000000000 on
// this scale) and the last moment the calendar record can hold.
const KnownMoment kKnownMoments[] = {
    {Cal(1601, 1, 1), 0, 1},
    {Cal(1904, 1, 1), 95'616'288'000'000'000, 5},
    {Cal(1970, 1, 1), 116'444'736'000'000'000, 4},
    {Cal(2000, 2, 29, 12, 34, 56, 789), 125'963'012'967'890'000, 2},
    {Cal(2040, 2, 6, 6, 28, 15), 138'565'960'950'000'000, 1},
    {Cal(30827, 12, 31, 23, 59, 59, 999), 9'223'149'887'999'990'000, 5},
};

TEST(PlatCalendarTest, KnownMomentsConvertBothWays) {
  for (const KnownMoment& known : kKnownMoments) {
    SCOPED_TRACE(known.fileTime);
    // Starts at 1 because the first moment converts to 0, which an untouched zero would hide.
    uint64_t fileTime = 1;
    ASSERT_TRUE(PLAT_CalendarToFileTime(known.cal, &fileTime));
    EXPECT_EQ(fileTime, known.fileTime);

    PlatCalendar back{};
    ASSERT_TRUE(PLAT_FileTimeToCalendar(known.fileTime, &back));
    EXPECT_TRUE(SameMoment(back, known.cal));
    EXPECT_EQ(back.weekday, known.weekday);
  }
}

TEST(PlatCalendarTest, InputWeekdayIsIgnored) {
  PlatCalendar cal = Cal(1970, 1, 1);
  // 6 would be Saturday, but the date is a Thursday; the date must win.
  cal.weekday = 6;
  uint64_t fileTime = 0;
  ASSERT_TRUE(PLAT_CalendarToFileTime(cal, &fileTime));
  EXPECT_EQ(fileTime, 116'444'736'000'000'000u);
}

TEST(PlatCalendarTest, RejectsFieldsOutsideTheCalendar) {
  const PlatCalendar rejected[] = {
      Cal(1600, 12, 31), Cal(30828, 1, 1),  Cal(2000, 0, 1),           Cal(2000, 13, 1),
      Cal(2000, 1, 0),   Cal(2000, 1, 32),  Cal(1900, 2, 29),          Cal(2000, 2, 30),
      Cal(2023, 4, 31),  Cal(2000, 1, 1, 24), Cal(2000, 1, 1, 0, 60),  Cal(2000, 1, 1, 0, 0, 60),
      Cal(2000, 1, 1, 0, 0, 0, 1000),
  };
  for (const PlatCalendar& cal : rejected) {
    SCOPED_TRACE(testing::Message() << cal.year << '-' << cal.month << '-' << cal.day << ' '
                                    << cal.hour << ':' << cal.minute << ':' << cal.second << '.'
                                    << cal.millisecond);
    // A marker value: a refused conversion must leave the output as it was.
    uint64_t fileTime = 42;
    EXPECT_FALSE(PLAT_CalendarToFileTime(cal, &fileTime));
    EXPECT_EQ(fileTime, 42u);
  }
}

TEST(PlatCalendarTest, LeapDaysOfTheGregorianRule) {
  uint64_t fileTime = 0;
  EXPECT_TRUE(PLAT_CalendarToFileTime(Cal(1904, 2, 29), &fileTime));
  EXPECT_TRUE(PLAT_CalendarToFileTime(Cal(2000, 2, 29), &fileTime));
  EXPECT_TRUE(PLAT_CalendarToFileTime(Cal(2400, 2, 29), &fileTime));
  // 2100 divides by 100 but not by 400, so it has no 29 February, unlike 2000 and 2400.
  EXPECT_FALSE(PLAT_CalendarToFileTime(Cal(2100, 2, 29), &fileTime));
  EXPECT_FALSE(PLAT_CalendarToFileTime(Cal(2023, 2, 29), &fileTime));
}

TEST(PlatCalendarTest, FileTimesPastTheLastYearFail) {
  PlatCalendar out = Cal(1999, 1, 1);
  // One millisecond after the last known moment, which makes it the first tick of the year 30828.
  EXPECT_FALSE(PLAT_FileTimeToCalendar(9'223'149'888'000'000'000u, &out));
  EXPECT_FALSE(PLAT_FileTimeToCalendar(UINT64_MAX, &out));
  EXPECT_EQ(out.year, 1999);
}

TEST(PlatCalendarTest, NullOutputsAreRefused) {
  EXPECT_FALSE(PLAT_CalendarToFileTime(Cal(2000, 1, 1), nullptr));
  EXPECT_FALSE(PLAT_FileTimeToCalendar(0, nullptr));
}

TEST(PlatCalendarTest, TimeOfDayAndSubMillisecondTicks) {
  const uint64_t day = 116'444'736'000'000'000;  // 1970-01-01
  PlatCalendar out{};
  // Ticks below a millisecond are cut off and not rounded, so the last tick of the day stays at
  // 23:59:59.999.
  ASSERT_TRUE(PLAT_FileTimeToCalendar(day + kTicksPerDay - 1, &out));
  EXPECT_TRUE(SameMoment(out, Cal(1970, 1, 1, 23, 59, 59, 999)));
  ASSERT_TRUE(PLAT_FileTimeToCalendar(day + kTicksPerDay, &out));
  EXPECT_TRUE(SameMoment(out, Cal(1970, 1, 2)));
  EXPECT_EQ(out.weekday, 5);
  ASSERT_TRUE(PLAT_FileTimeToCalendar(day + kTicksPerMs - 1, &out));
  EXPECT_TRUE(SameMoment(out, Cal(1970, 1, 1)));
}

// Walks day by day from 1601 through 2500, checking each day against the
// one before it: the closed-form conversion must agree with simple counting
// at every month end, leap day and century.
TEST(PlatCalendarTest, ConsecutiveDaysCountUpCorrectly) {
  PlatCalendar previous{};
  ASSERT_TRUE(PLAT_FileTimeToCalendar(0, &previous));
  // Runs until the first day of 2501 has been checked and become previous.
  for (uint64_t fileTime = kTicksPerDay; previous.year <= 2500; fileTime += kTicksPerDay) {
    PlatCalendar cal{};
    ASSERT_TRUE(PLAT_FileTimeToCalendar(fileTime, &cal));

    const bool leap =
        (previous.year % 4 == 0 && previous.year % 100 != 0) || previous.year % 400 == 0;
    const uint16_t monthDays[] = {31, uint16_t(leap ? 29 : 28), 31, 30, 31, 30,
                                  31, 31,                       30, 31, 30, 31};
    PlatCalendar expected = previous;
    // The length is looked up for the month that is ending; a carry out of December moves on to
    // the next year.
    if (++expected.day > monthDays[previous.month - 1]) {
      expected.day = 1;
      if (++expected.month > 12) {
        expected.month = 1;
        ++expected.year;
      }
    }
    ASSERT_TRUE(SameMoment(cal, expected)) << cal.year << '-' << cal.month << '-' << cal.day;
    ASSERT_EQ(cal.weekday, (previous.weekday + 1) % 7);

    uint64_t back = 0;
    ASSERT_TRUE(PLAT_CalendarToFileTime(cal, &back));
    ASSERT_EQ(back, fileTime);
    previous = cal;
  }
}

}  // namespace
