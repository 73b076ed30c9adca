// The log entry forms' time and duration pickers: the program's picker
// forms (Time, Ti24, Hour) run with the library's TimePickerHandler.
#pragma once

#include <cstdint>

#include "machine/types.h"

// Picks the time of day of *time on Ti24 when the preferences' uses24Hour
// is set, else on Time. True after OK, with *time at its own date, the
// picked hour and minute and second 0; false after Cancel, or when the form
// cannot be loaded, with *time as it was.
bool LOG_PickTime(TimeSecs* time);

// Picks a duration of 0 to 23:59 on the form Hour, preset with *seconds
// (a negative preset shows 0:00, one of a day or more its time of day).
// True after OK: *seconds becomes the digits' duration in whole minutes,
// except that a preset of a day or more whose digits were left as shown
// keeps its whole length. False after Cancel, or when the form cannot be
// loaded, with *seconds as it was.
bool LOG_PickDuration(int32_t* seconds);
