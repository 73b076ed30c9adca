/*
 * Converts between calendar fields and 32-bit second counts by way of the platform's 64-bit file
 * time, which counts 100-nanosecond ticks from 1601. TIME_Now and TIME_Join share FromCalendar,
 * and TIME_Split runs the same arithmetic backwards. Times and short dates are written by the
 * platform as 16-bit text, then narrowed and cut to the fixed lengths that callers size their
 * buffers for; long dates are built here from kMonthNames.
 */
#include "machine/timesecs.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "machine/strformat.h"
#include "plat/platform.h"

namespace {

constexpr uint64_t kFileTicksPerSecond = 10'000'000;
constexpr uint64_t kSecondsFrom1601To1904 = 9'561'628'800;
constexpr size_t kShortTimeUnits = 9;  // room for "12:59 PM" and its 0
constexpr size_t kShownTimeChars = 5;
constexpr size_t kShortDateUnits = 64;
constexpr uint16_t kShortDateChars = 8;
constexpr uint16_t kLongDateChars = 15;

constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Before 1904 the subtraction wraps; the low 32 bits are kept either way.
TimeSecs FromCalendar(const PlatCalendar& cal) {
  uint64_t fileTime = 0;
  // A refused date gives 0, which is also the count for 1904-01-01 00:00:00, so the result alone
  // does not tell the two apart.
  if (!PLAT_CalendarToFileTime(cal, &fileTime)) return 0;
  return TimeSecs(fileTime / kFileTicksPerSecond - kSecondsFrom1601To1904);
}

// The program's 8-bit text keeps the low byte of each 16-bit unit.
std::string Narrow(const WideChar* text, size_t maxChars) {
  std::string narrow;
  for (; text && *text && narrow.size() < maxChars; ++text) narrow += char(*text & 0xFF);
  return narrow;
}

// out must hold maxChars + 1 bytes, since the NUL goes after a text of full length.
uint16_t CopyOut(char* out, std::string_view text, size_t maxChars) {
  const size_t length = std::min(text.size(), maxChars);
  std::copy_n(text.begin(), length, out);
  out[length] = 0;
  return uint16_t(length);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TimeSecs TIME_Now() {
  PlatCalendar now{};
  PLAT_ClockLocal(&now);
  return FromCalendar(now);
}

void TIME_Split(TimeSecs t, int16_t* weekday, int16_t* month, int16_t* day, int16_t* year,
                int16_t* hour, int16_t* minute, int16_t* second) {
  PlatCalendar cal{};
  // Widening t before the addition matters: the offset alone exceeds 32 bits.
  PLAT_FileTimeToCalendar((uint64_t(t) + kSecondsFrom1601To1904) * kFileTicksPerSecond, &cal);
  const auto store = [](int16_t* field, uint16_t value) {
    if (field) *field = int16_t(value);
  };
  store(weekday, cal.weekday);
  store(month, cal.month);
  store(day, cal.day);
  store(year, cal.year);
  store(hour, cal.hour);
  store(minute, cal.minute);
  store(second, cal.second);
}

// Negative fields turn into values above every calendar limit, so the
// platform's check refuses them too.
TimeSecs TIME_Join(int16_t month, int16_t day, int16_t year, int16_t hour, int16_t minute,
                   int16_t second) {
  PlatCalendar cal{};
  cal.year = uint16_t(year);
  cal.month = uint16_t(month);
  cal.day = uint16_t(day);
  cal.hour = uint16_t(hour);
  cal.minute = uint16_t(minute);
  cal.second = uint16_t(second);
  return FromCalendar(cal);
}

uint16_t TIME_FormatTime(char* out, int16_t hour, int16_t minute) {
  if (!out) return 0;
  // Zero-filled so that Narrow finds an end at once if the platform writes nothing.
  std::array<PlatChar, kShortTimeUnits> platformText{};
  PLAT_FormatShortTime(hour, minute, platformText.data(), platformText.size());
  return CopyOut(out, Narrow(platformText.data(), kShownTimeChars), kShownTimeChars);
}

uint16_t TIME_FormatDate(char* out, int16_t month, int16_t day, int16_t year, bool longForm) {
  if (!out) return 0;
  if (!longForm) {
    std::array<PlatChar, kShortDateUnits> platformText{};
    PLAT_FormatShortDate(year, month, day, platformText.data(), platformText.size());
    return TIME_ShortDateFromPlatform(out, platformText.data(), month, day, year);
  }
  // The check has to come before month - 1 is used as an index into kMonthNames.
  if (month < 1 || month > 12) {
    out[0] = 0;
    return 0;
  }
  return STR_Format(out, kLongDateChars, "%s %hd, %hd", kMonthNames[size_t(month - 1)], day, year);
}

uint16_t TIME_ShortDateFromPlatform(char* out, const WideChar* platformText, int16_t month,
                                    int16_t day, int16_t year) {
  if (!out) return 0;
  // The whole text is kept until the year is shortened: 01/05/2010 has ten characters and fits the
  // eight of the short form only as 01/05/10.
  std::string date = Narrow(platformText, std::string::npos);
  const size_t yearAt = date.find(std::to_string(year));
  if (yearAt != std::string::npos) date.erase(yearAt, 2);
  // An empty text, or one that opens with a letter such as a weekday name, falls through to the
  // fixed layout below.
  if (!date.empty() && IsDigit(date[0])) return CopyOut(out, date, kShortDateChars);

  // The magnitude keeps both remainders below from going negative, so each gives a digit
  // character; int also holds the negation of -32768. A year of 2010 gives 1 and 0.
  const int yearMagnitude = year < 0 ? -year : year;
  return STR_Format(out, kShortDateChars, "%hd/%hd/%c%c", month, day,
                    char('0' + yearMagnitude / 10 % 10), char('0' + yearMagnitude % 10));
}

uint32_t TIME_Ticks() { return PLAT_Ticks(); }

void TIME_Sleep(uint32_t ms) { PLAT_Sleep(ms); }
