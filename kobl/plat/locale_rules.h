// The rules behind the locale's short time format, apart from the C library
// locale they are normally fed from, so that they can be checked with any
// format text. Only the platform layer and its tests include this.
#pragma once

#include <cstddef>
#include <string_view>

#include "plat/platform.h"

// True when the time reads on a 12-hour clock: clockHours 12 or 24 (the
// --clock option) decides; 0 follows the locale's time format (T_FMT), which
// is 12-hour when it uses a 12-hour field (%I, %l or %r, with or without
// glibc's flags, width and E/O modifiers).
bool PLAT_ClockIsTwelveHour(int clockHours, std::string_view localeTimeFormat);

// "9:05 AM" (12-hour, no leading zero, 12 for noon and midnight) or "09:05"
// (24-hour). Writes at most cap - 1 units and a terminating 0 and returns the
// count written; an hour outside 0..23 or a minute outside 0..59 gives "".
size_t PLAT_ShortTimeText(int hour, int minute, bool twelveHour, PlatChar* out, size_t cap);
