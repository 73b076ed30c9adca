// The number, time and money texts of the reports, and the arithmetic of
// minutes and percentages they share.
#pragma once

#include <cstdint>

#include "machine/types.h"
#include "report/report.h"
#include "utils/decimal.h"

enum class ReportDurationStyle : uint8_t {
  kHoursMinutes,  // "1:57"
  kTenths,        // "2.0": hours and tenths, rounded half up
};

// Kinds 3 to 5 show tenths; every other kind hours and minutes.
ReportDurationStyle REPORT_DurationStyleOf(uint16_t kind);

// The whole minutes between the minute marks of two times (seconds are
// dropped from each first).
int32_t REPORT_IntervalMinutes(TimeSecs start, TimeSecs end);

// (part x 100 + whole div 2) div whole; 0 for a whole of 0.
int32_t REPORT_Percent(int32_t part, int32_t whole);

// The duration in its style, "%ld:%02ld" or "%ld.%ld", with one blank
// after it when asked. size counts the NUL; returns the length.
uint16_t REPORT_FormatDuration(char* out, uint16_t size, int32_t minutes, ReportDurationStyle style,
                               bool trailingBlank);
// The non-breaking spaces (0xA0) that align a duration in a text report:
// two when its printed whole hours are below 10, one below 100, else none.
// out holds 3 bytes; returns the length.
uint16_t REPORT_DurationIndent(char* out, int32_t minutes, ReportDurationStyle style);

// The currency symbol, with one blank after it when it ends in an ASCII
// letter ("USD 12.50", "$12.50"). size counts the NUL.
void REPORT_CurrencyPrefix(char* out, uint16_t size, const AppPrefs& prefs);

// Money of the listing and the comma-separated data: cut or padded to the
// currency digits. "OVR" when it does not fit size (which counts the NUL).
void REPORT_FormatMoney(char* out, uint16_t size, const DecimalNumber* value, int16_t currencyDigits);
// Money of the summary: rounded half away from zero to the currency
// digits, in place, so that totals are sums of printed amounts.
void REPORT_RoundMoney(DecimalNumber* value, int16_t currencyDigits);

// The characters of a code, the first from the high byte, up to a zero
// byte. out holds 5 bytes; returns the length.
uint16_t REPORT_CodeText(char* out, FourCharCode code);

// "Mar 5, 2026"; out holds 16 bytes.
uint16_t REPORT_LongDate(char* out, TimeSecs t);
// The system's short date with a two-digit year; out holds 16 bytes.
uint16_t REPORT_ShortDate(char* out, TimeSecs t);
// The time of day without seconds, five characters; out holds 6 bytes.
uint16_t REPORT_TimeOfDay(char* out, TimeSecs t);

inline bool REPORT_IsZero(const DecimalNumber& value) { return value.magnitude == 0; }

// sum += value for the 32-bit minutes and distances, wrapping around
// rather than overflowing on damaged records of absurd sizes.
inline void REPORT_AddTo(int32_t* sum, int32_t value) { *sum = int32_t(uint32_t(*sum) + uint32_t(value)); }
