// Calendar records <-> 100-nanosecond intervals since 1601-01-01, by pure
// arithmetic on the proleptic Gregorian calendar. No time zone is involved:
// both sides are local wall-clock time, so the C library's time functions
// (which would apply the zone and its daylight-saving rules) are not used.
#include "plat/platform.h"

namespace {

constexpr uint64_t kTicksPerMillisecond = 10'000;
constexpr uint64_t kMillisecondsPerDay = 86'400'000;
constexpr int64_t kDaysPerEra = 146'097;  // 400 Gregorian years
constexpr uint16_t kFirstYear = 1601;
constexpr uint16_t kLastYear = 30827;
constexpr uint16_t kMondayOfFirstDay = 1;  // 1601-01-01 was a Monday

constexpr uint16_t kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr bool IsLeapYear(uint32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr uint16_t DaysInMonth(uint32_t year, uint32_t month) {
  return month == 2 && IsLeapYear(year) ? 29 : kDaysInMonth[month - 1];
}

// Days since 0000-03-01 of the proleptic calendar. Counting the year from
// March puts the leap day at the end, so month lengths follow the fixed
// pattern that (153 * m + 2) / 5 captures.
constexpr int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  if (month <= 2) --year;
  const int64_t era = year / 400;  // years here are never negative
  const int64_t yearOfEra = year - era * 400;
  const int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;
  const int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * kDaysPerEra + dayOfEra;
}

struct CivilDate {
  int64_t year, month, day;
};

CivilDate CivilFromDays(int64_t days) {
  const int64_t era = days / kDaysPerEra;
  const int64_t dayOfEra = days - era * kDaysPerEra;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  const int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

constexpr int64_t kFirstDay = DaysFromCivil(kFirstYear, 1, 1);

bool IsValid(const PlatCalendar& cal) {
  return cal.year >= kFirstYear && cal.year <= kLastYear && cal.month >= 1 && cal.month <= 12 &&
         cal.day >= 1 && cal.day <= DaysInMonth(cal.year, cal.month) && cal.hour < 24 &&
         cal.minute < 60 && cal.second < 60 && cal.millisecond < 1000;
}

}  // namespace

bool PLAT_CalendarToFileTime(const PlatCalendar& cal, uint64_t* fileTime) {
  if (!fileTime || !IsValid(cal)) return false;
  const auto days = uint64_t(DaysFromCivil(cal.year, cal.month, cal.day) - kFirstDay);
  const uint64_t milliseconds =
      ((uint64_t(cal.hour) * 60 + cal.minute) * 60 + cal.second) * 1000 + cal.millisecond;
  *fileTime = (days * kMillisecondsPerDay + milliseconds) * kTicksPerMillisecond;
  return true;
}

bool PLAT_FileTimeToCalendar(uint64_t fileTime, PlatCalendar* out) {
  if (!out) return false;
  const uint64_t totalMilliseconds = fileTime / kTicksPerMillisecond;
  const uint64_t days = totalMilliseconds / kMillisecondsPerDay;
  const CivilDate date = CivilFromDays(int64_t(days) + kFirstDay);
  if (date.year > kLastYear) return false;

  uint64_t milliseconds = totalMilliseconds % kMillisecondsPerDay;
  PlatCalendar cal{};
  cal.year = uint16_t(date.year);
  cal.month = uint16_t(date.month);
  cal.day = uint16_t(date.day);
  cal.weekday = uint16_t((days + kMondayOfFirstDay) % 7);
  cal.millisecond = uint16_t(milliseconds % 1000);
  milliseconds /= 1000;
  cal.second = uint16_t(milliseconds % 60);
  milliseconds /= 60;
  cal.minute = uint16_t(milliseconds % 60);
  cal.hour = uint16_t(milliseconds / 60);
  *out = cal;
  return true;
}
