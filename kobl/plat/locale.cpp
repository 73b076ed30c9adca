// Short date and time formats from the C library's locale (LC_TIME of the
// user's environment). The locale is read once: the program never changes
// it, and asking again for every date shown would cost for nothing.
#include <clocale>
#include <ctime>
#include <string>
#include <string_view>

#include <langinfo.h>

#include "plat/internal.h"
#include "plat/locale_rules.h"

namespace {

struct LocaleTimeFormats {
  std::string date;  // D_FMT
  std::string time;  // T_FMT
};

const LocaleTimeFormats& Formats() {
  static const LocaleTimeFormats formats = [] {
    std::setlocale(LC_TIME, "");
    return LocaleTimeFormats{nl_langinfo(D_FMT), nl_langinfo(T_FMT)};
  }();
  return formats;
}

// Skips glibc's flags (_ - 0 ^ #), a field width and the E/O modifiers that
// may stand between '%' and the conversion letter.
size_t ConversionLetterAt(std::string_view format, size_t pos) {
  constexpr std::string_view kFlags = "_-0^#";
  while (pos < format.size() && kFlags.find(format[pos]) != std::string_view::npos) ++pos;
  while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') ++pos;
  if (pos < format.size() && (format[pos] == 'E' || format[pos] == 'O')) ++pos;
  return pos;
}

bool UsesTwelveHourField(std::string_view format) {
  for (size_t pos = 0; pos < format.size(); ++pos) {
    if (format[pos] != '%') continue;
    pos = ConversionLetterAt(format, pos + 1);
    if (pos >= format.size()) break;
    const char letter = format[pos];
    if (letter == 'I' || letter == 'l' || letter == 'r') return true;
  }
  return false;
}

// A format may name the weekday (%a), so the record carries it as well as
// the date.
bool DateAsTm(int year, int month, int day, std::tm* out) {
  // The calendar record's fields are 16 bits wide; larger values must not
  // wrap into a valid date.
  if (year < 0 || year > 0xFFFF || month < 0 || month > 12 || day < 0 || day > 31) return false;
  PlatCalendar cal{};
  cal.year = uint16_t(year);
  cal.month = uint16_t(month);
  cal.day = uint16_t(day);
  uint64_t fileTime = 0;
  if (!PLAT_CalendarToFileTime(cal, &fileTime) || !PLAT_FileTimeToCalendar(fileTime, &cal)) {
    return false;
  }
  *out = std::tm{};
  out->tm_year = year - 1900;
  out->tm_mon = month - 1;
  out->tm_mday = day;
  out->tm_wday = cal.weekday;
  out->tm_isdst = -1;
  return true;
}

}  // namespace

bool PLAT_ClockIsTwelveHour(int clockHours, std::string_view localeTimeFormat) {
  if (clockHours == 12) return true;
  if (clockHours == 24) return false;
  return UsesTwelveHourField(localeTimeFormat);
}

size_t PLAT_ShortTimeText(int hour, int minute, bool twelveHour, PlatChar* out, size_t cap) {
  if (!out || cap == 0) return 0;
  out[0] = 0;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return 0;
  std::string text;
  if (twelveHour) {
    const int shownHour = hour % 12 == 0 ? 12 : hour % 12;
    text = std::to_string(shownHour) + ':' + char('0' + minute / 10) + char('0' + minute % 10) +
           (hour < 12 ? " AM" : " PM");
  } else {
    text = {char('0' + hour / 10), char('0' + hour % 10), ':', char('0' + minute / 10),
            char('0' + minute % 10)};
  }
  return PLAT_Utf16FromUtf8(text, out, cap);
}

size_t PLAT_FormatShortDate(int year, int month, int day, PlatChar* out, size_t cap) {
  if (!out || cap == 0) return 0;
  out[0] = 0;
  std::tm date{};
  if (!DateAsTm(year, month, day, &date)) return 0;
  char text[128];
  const size_t length = std::strftime(text, sizeof text, Formats().date.c_str(), &date);
  return PLAT_Utf16FromUtf8(std::string_view(text, length), out, cap);
}

size_t PLAT_FormatShortTime(int hour, int minute, PlatChar* out, size_t cap) {
  const bool twelveHour = PLAT_ClockIsTwelveHour(PLAT_Options().clockHours, Formats().time);
  return PLAT_ShortTimeText(hour, minute, twelveHour, out, cap);
}
