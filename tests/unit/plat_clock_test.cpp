/*
 * Checks the settable clock of the headless platform, which moves when told to and not with real
 * time. A helper starts the platform at a given moment, the clock is moved or set, and the local
 * time is then compared as text that includes the weekday. Alongside runs the millisecond tick
 * count, a 32-bit value that follows advances and sleeps but not a newly set time.
 */
#include <gtest/gtest.h>

#include "platform_start.h"

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "plat/platform.h"

namespace {

constexpr uint32_t kSecond = 1000;
constexpr uint32_t kHour = 3600 * kSecond;
constexpr uint32_t kDay = 24 * kHour;

// The structure holds the weekday between month and day; here it comes last so that it can be left
// out where it is not compared. 0 is Sunday.
PlatCalendar Cal(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                 uint16_t second = 0, uint16_t millisecond = 0, uint16_t weekday = 0) {
  return PlatCalendar{year, month, weekday, day, hour, minute, second, millisecond};
}

std::string Text(const PlatCalendar& cal) {
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u (weekday %u)", cal.year,
                cal.month, cal.day, cal.hour, cal.minute, cal.second, cal.millisecond, cal.weekday);
  return text;
}

std::string Now() {
  PlatCalendar cal{};
  PLAT_ClockLocal(&cal);
  return Text(cal);
}

uint64_t FileTime(const PlatCalendar& cal) {
  uint64_t fileTime = 0;
  EXPECT_TRUE(PLAT_CalendarToFileTime(cal, &fileTime)) << Text(cal);
  return fileTime;
}

class PlatClockTest : public testing::Test {
 protected:
  // Starts the platform afresh so that a moment set here does not carry over into the next test.
  void TearDown() override { PLAT_InitHeadless(); }

  static void StartAt(const char* now) {
    ASSERT_EQ(StartPlatform({"--now", now}), -1) << now;
    ASSERT_TRUE(PLAT_ClockIsSettable());
  }
};

TEST_F(PlatClockTest, StartsAtTheGivenMoment) {
  StartAt("2026-06-15 09:30");
  EXPECT_EQ(Now(), Text(Cal(2026, 6, 15, 9, 30, 0, 0, 1)));
  StartAt("2028-02-29 23:59:58");
  EXPECT_EQ(Now(), Text(Cal(2028, 2, 29, 23, 59, 58, 0, 2)));
}

struct Step {
  const char* start;
  void (*move)(uint32_t ms);
  uint32_t ms;
  PlatCalendar expected;
};

// The moves cross day, month and year ends and a leap day; stopping 1 ms short of midnight gives
// 23:59:59.999. Forty days from 30 April are 31 to reach 31 May and 9 more to 9 June.
const Step kSteps[] = {
    {"2026-06-15 09:30", PLAT_ClockAdvance, 1, Cal(2026, 6, 15, 9, 30, 0, 1, 1)},
    {"2026-06-15 09:30", PLAT_Sleep, kDay, Cal(2026, 6, 16, 9, 30, 0, 0, 2)},
    {"2026-12-31 23:59:30", PLAT_ClockAdvance, 30 * kSecond, Cal(2027, 1, 1, 0, 0, 0, 0, 5)},
    {"2026-12-31 23:59:30", PLAT_Sleep, 30 * kSecond - 1, Cal(2026, 12, 31, 23, 59, 59, 999, 4)},
    {"2026-01-31 23:00", PLAT_Sleep, kHour, Cal(2026, 2, 1, 0, 0, 0, 0, 0)},
    {"2028-02-28 23:59:59", PLAT_ClockAdvance, kSecond, Cal(2028, 2, 29, 0, 0, 0, 0, 2)},
    {"2027-02-28 12:00", PLAT_ClockAdvance, 12 * kHour, Cal(2027, 3, 1, 0, 0, 0, 0, 1)},
    {"2026-04-30 18:45:10", PLAT_Sleep, 40 * kDay, Cal(2026, 6, 9, 18, 45, 10, 0, 2)},
};

TEST_F(PlatClockTest, AdvanceAndSleepMoveLocalTimeAndTicksAlike) {
  for (const Step& step : kSteps) {
    SCOPED_TRACE(testing::Message() << step.start << " + " << step.ms << " ms");
    StartAt(step.start);
    const uint32_t ticks = PLAT_Ticks();
    step.move(step.ms);
    EXPECT_EQ(Now(), Text(step.expected));
    EXPECT_EQ(PLAT_Ticks() - ticks, step.ms);
  }
}

TEST_F(PlatClockTest, LocalTimeOutrunsTheTickWrap) {
  StartAt("2026-06-15 09:30");
  const uint32_t ticks = PLAT_Ticks();
  // UINT32_MAX + 1 is 2^32 ms, or 49 days 17:02:47.296. The ticks wrap round to where they began
  // while the local time reaches 4 August.
  PLAT_ClockAdvance(UINT32_MAX);
  PLAT_Sleep(1);
  EXPECT_EQ(PLAT_Ticks(), ticks);
  EXPECT_EQ(Now(), Text(Cal(2026, 8, 4, 2, 32, 47, 296, 2)));
}

TEST_F(PlatClockTest, StandsStillWhileRealTimePasses) {
  PLAT_InitHeadless();
  ASSERT_TRUE(PLAT_ClockIsSettable());
  const uint32_t ticks = PLAT_Ticks();
  const std::string before = Now();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(PLAT_Ticks(), ticks);
  EXPECT_EQ(Now(), before);
}

TEST_F(PlatClockTest, WithoutAStartMomentBeginsAtTheSystemTime) {
  PLAT_InitHeadless();
  PlatCalendar settable{};
  PLAT_ClockLocal(&settable);
  const time_t seconds = time(nullptr);
  tm local{};
  localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from 0, and tm_sec may be 60 in a leap second, which is
  // held at 59 here.
  const PlatCalendar system = Cal(uint16_t(local.tm_year + 1900), uint16_t(local.tm_mon + 1),
                                  uint16_t(local.tm_mday), uint16_t(local.tm_hour),
                                  uint16_t(local.tm_min), uint16_t(local.tm_sec > 59 ? 59 : local.tm_sec));
  // File times count 100 ns units, so 10000 of them make a millisecond. The unsigned difference
  // becomes negative after the cast if the settable clock is behind.
  const int64_t apartMs = int64_t(FileTime(settable) - FileTime(system)) / 10000;
  EXPECT_LT(apartMs > 0 ? apartMs : -apartMs, 60 * 1000) << Text(settable) << " vs " << Text(system);
}

TEST_F(PlatClockTest, SetMovesLocalTimeButNotTicks) {
  StartAt("2026-06-15 09:30");
  PLAT_ClockAdvance(5 * kSecond);
  const uint32_t ticks = PLAT_Ticks();

  PLAT_ClockSet(Cal(2030, 1, 1, 8, 0, 0, 250));
  // The weekday passed in was 0, yet the clock reports 2: it is worked out from the date.
  EXPECT_EQ(Now(), Text(Cal(2030, 1, 1, 8, 0, 0, 250, 2)));
  EXPECT_EQ(PLAT_Ticks(), ticks);

  PLAT_ClockAdvance(1500);
  EXPECT_EQ(Now(), Text(Cal(2030, 1, 1, 8, 0, 1, 750, 2)));

  // A moment outside the calendar leaves the clock where it was.
  PLAT_ClockSet(Cal(2030, 2, 30, 8, 0));
  EXPECT_EQ(Now(), Text(Cal(2030, 1, 1, 8, 0, 1, 750, 2)));
  PLAT_ClockSet(Cal(2030, 1, 1, 24, 0));
  EXPECT_EQ(Now(), Text(Cal(2030, 1, 1, 8, 0, 1, 750, 2)));

  PLAT_ClockLocal(nullptr);
}

}  // namespace
