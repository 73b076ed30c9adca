/*
 * Turns minutes, money, codes and times into the short texts the reports print, and does the
 * whole-number rounding behind them. It keeps no state of its own: each text goes into a buffer of
 * the caller. A duration and its indent take their hours from the same calculation, so they agree
 * on how many digits are printed.
 */
#include "report/reportformat.h"

#include <algorithm>
#include <cstring>

#include "machine/strformat.h"
#include "machine/timesecs.h"

namespace {

constexpr char kNoBreakSpace = char(0xA0);
constexpr int64_t kMinutesPerHour = 60;

// The added 30 is half of 60 and rounds half up: 117 minutes give 1200 / 60 = 20 tenths, printed
// as 2.0. The product is 64-bit because ten times a large count of minutes does not fit 32 bits.
int64_t TenthsOf(int32_t minutes) { return (int64_t(minutes) * 10 + 30) / kMinutesPerHour; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

ReportDurationStyle REPORT_DurationStyleOf(uint16_t kind) {
  // This is a range test, so the kinds that show tenths must keep consecutive numbers.
  return kind >= REPORT_FULL_TENTHS && kind <= REPORT_CSV_TENTHS ? ReportDurationStyle::kTenths
                                                                  : ReportDurationStyle::kHoursMinutes;
}

int32_t REPORT_IntervalMinutes(TimeSecs start, TimeSecs end) {
  // 10:00:59 to 10:01:00 counts as one minute. In return, intervals that meet end to end add up to
  // exactly the minutes of the whole span.
  return int32_t(int64_t(end / 60) - int64_t(start / 60));
}

int32_t REPORT_Percent(int32_t part, int32_t whole) {
  if (whole == 0) return 0;
  // Half the whole rounds to the nearest percent: 1 of 3 gives 101 / 3 = 33, and 2 of 3 gives 201
  // / 3 = 67.
  return int32_t((int64_t(part) * 100 + whole / 2) / whole);
}

uint16_t REPORT_FormatDuration(char* out, uint16_t size, int32_t minutes, ReportDurationStyle style,
                               bool trailingBlank) {
  // With a size of 0 the size - 1 below would wrap to 65535.
  if (size == 0) return 0;
  if (style == ReportDurationStyle::kTenths) {
    const int64_t tenths = TenthsOf(minutes);
    return STR_Format(out, uint16_t(size - 1), trailingBlank ? "%ld.%ld " : "%ld.%ld", int32_t(tenths / 10),
                      int32_t(tenths % 10));
  }
  return STR_Format(out, uint16_t(size - 1), trailingBlank ? "%ld:%02ld " : "%ld:%02ld", minutes / 60,
                    minutes % 60);
}

uint16_t REPORT_DurationIndent(char* out, int32_t minutes, ReportDurationStyle style) {
  const int64_t hours = style == ReportDurationStyle::kTenths ? TenthsOf(minutes) / 10 : minutes / 60;
  // Pads the hours to three columns. The rounding can change the answer: 597 minutes are 9:57 with
  // two spaces, but 10.0 with one.
  const uint16_t length = hours < 10 ? 2 : hours < 100 ? 1 : 0;
  std::memset(out, kNoBreakSpace, length);
  out[length] = '\0';
  return length;
}

void REPORT_CurrencyPrefix(char* out, uint16_t size, const AppPrefs& prefs) {
  if (size == 0) return;
  // The search ends with the field, so a symbol that fills it without a NUL is not read past its
  // end.
  const size_t length = strnlen(prefs.currencySymbol, sizeof prefs.currencySymbol);
  const bool blank = length > 0 && IsAsciiLetter(prefs.currencySymbol[length - 1]);
  const size_t kept = std::min<size_t>(length, size_t(size - 1 - (blank ? 1 : 0)));
  std::memcpy(out, prefs.currencySymbol, kept);
  if (blank) out[kept] = ' ';
  out[kept + (blank ? 1 : 0)] = '\0';
}

void REPORT_FormatMoney(char* out, uint16_t size, const DecimalNumber* value, int16_t currencyDigits) {
  // Scales a copy, so the caller can still add the value with all its digits to a sum.
  DecimalNumber shown = *value;
  NUM_Scale(&shown, int16_t(-currencyDigits), true);
  NUM_Format(&shown, out, size);
}

// Adding 5 rounds at the digit below the currency digits only when the
// value could be scaled to that digit; a value too large for it has no
// digit there to round.
void REPORT_RoundMoney(DecimalNumber* value, int16_t currencyDigits) {
  // With two currency digits 12.345 is scaled to 12345, becomes 12350 and is cut to 1235, which is
  // 12.35.
  const auto roundingDigit = int16_t(-(currencyDigits + 1));
  if (NUM_Scale(value, roundingDigit, true) == roundingDigit && value->magnitude != 0) value->magnitude += 5;
  NUM_Scale(value, int16_t(-currencyDigits), true);
}

uint16_t REPORT_CodeText(char* out, FourCharCode code) {
  uint16_t length = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = char(uint8_t(code >> shift));
    if (c == '\0') break;
    out[length++] = c;
  }
  out[length] = '\0';
  return length;
}

uint16_t REPORT_LongDate(char* out, TimeSecs t) {
  int16_t month = 0, day = 0, year = 0;
  TIME_Split(t, nullptr, &month, &day, &year, nullptr, nullptr, nullptr);
  return TIME_FormatDate(out, month, day, year, true);
}

uint16_t REPORT_ShortDate(char* out, TimeSecs t) {
  int16_t month = 0, day = 0, year = 0;
  TIME_Split(t, nullptr, &month, &day, &year, nullptr, nullptr, nullptr);
  return TIME_FormatDate(out, month, day, year, false);
}

uint16_t REPORT_TimeOfDay(char* out, TimeSecs t) {
  int16_t hour = 0, minute = 0;
  TIME_Split(t, nullptr, nullptr, nullptr, nullptr, &hour, &minute, nullptr);
  return TIME_FormatTime(out, hour, minute);
}
