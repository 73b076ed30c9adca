// TimeSecs: seconds since 1904-01-01 00:00:00 of local wall-clock time, the
// time value of every record, file and preference. The calendar arithmetic
// is the platform's; this module only moves between its scale and ours and
// formats dates and times the way the program shows them.
#pragma once

#include <cstdint>

#include "machine/types.h"

constexpr TimeSecs TIME_SECONDS_PER_DAY = 86400;

// The midnight that begins the day of t.
constexpr TimeSecs TIME_Midnight(TimeSecs t) { return t - t % TIME_SECONDS_PER_DAY; }

TimeSecs TIME_Now();

// Weekday 0 is Sunday, month 1 to 12, four-digit year. Every output may be
// null.
void TIME_Split(TimeSecs t, int16_t* weekday, int16_t* month, int16_t* day, int16_t* year,
                int16_t* hour, int16_t* minute, int16_t* second);

// 0 when the fields are not a date and time of the calendar. A moment past
// the range of TimeSecs (after 2040-02-06 06:28:15, or before 1904) keeps
// the low 32 bits of its count.
TimeSecs TIME_Join(int16_t month, int16_t day, int16_t year, int16_t hour, int16_t minute,
                   int16_t second);

// The first five characters of the time in the system's short time format:
// "09:05" or "23:59" on a 24-hour clock, "9:05 " or "11:59" on a 12-hour
// clock (the AM/PM marker falls outside the five). `out` holds at least 6
// bytes; returns the length, 0 with "" for an hour or minute outside the day.
uint16_t TIME_FormatTime(char* out, int16_t hour, int16_t minute);

// Long form "Jan 5, 2010" (at most 15 characters; "" for a month outside
// 1..12); short form the system's short date with a two-digit year, at most
// 8 characters. `out` holds at least 16 bytes; returns the length.
uint16_t TIME_FormatDate(char* out, int16_t month, int16_t day, int16_t year, bool longForm);

// The short form of TIME_FormatDate from the platform's text of the date
// (null counts as empty): the year's text, where it first occurs, loses its
// first two characters; a result that does not begin with a digit is
// replaced by month/day/yy ("1/5/10"). `out` holds at least 9 bytes.
uint16_t TIME_ShortDateFromPlatform(char* out, const WideChar* platformText, int16_t month,
                                    int16_t day, int16_t year);

uint32_t TIME_Ticks();  // milliseconds, wrapping at 2^32
void TIME_Sleep(uint32_t ms);
