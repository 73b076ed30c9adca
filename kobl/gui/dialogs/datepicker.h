// The date picker: the library's month calendar (form 10004), on which a
// day is picked by a tap or by keys alone. The calendar shows one month of
// one year: its month button on, the year in the field YLAB, the days on
// the buttons DY00 to DY37 seven a row from Sunday, "(14)" on the day of
// the value, the buttons before the 1st and after the last day hidden.
//
// TimeSecs holds the years 1904 to 2039 whole (its last moment is
// 2040-02-06 06:28:15), and the picker shows only those years: a value
// after 2039 opens on December 2039 with no day marked, the year buttons
// stop at the first and the last year, and a typed year outside them is
// ignored. So every day the picker can give is a day of the clock.
#pragma once

#include <cstdint>

#include "gui/form/form.h"
#include "machine/types.h"

constexpr int16_t GUI_DATE_YEAR_FIRST = 1904;
constexpr int16_t GUI_DATE_YEAR_LAST = 2039;
constexpr uint32_t GUI_DATE_FORM = 10004;
constexpr int32_t GUI_DATE_TICK_MS = 200;

// The handler of form 10004; its value is the TimeSecs being picked (a
// TimeSecs*; without one the handler leaves every event to the runtime).
// Opening shows the value's month with the value's day selected for the
// keys. A month button shows that month of the year shown, YLFT and YRGT
// the same month a year before or after; the tick shows the year typed
// into YLAB. A day button sets the value to that day's midnight and ends
// the form with the button's tag, TDAY to today's midnight and ends it
// with 'TDAY'; the value changes nothing else. Keys: Enter or the select
// key on a selected button presses it, Enter in the year field shows the
// year typed and selects the month's button, 't' and 'c' (when no field
// has the focus) press Today and Cancel, Escape presses Cancel, which
// ends the form with 'CANC'. One picker runs at a time: it is modal and
// opens nothing over itself, and the month shown is the handler's.
int32_t DatePickerHandler(FourCharCode name, Form* form, uintptr_t value, uint32_t* result, int32_t event,
                          const intptr_t* args, int32_t argCount);

// Runs the picker on month/day/year at midnight; a null part counts as 1,
// 1 and 2000, and a date that is none of the calendar's is taken into it
// (the month into 1..12, the year into the clock's, the day into the
// month). A title that is neither null nor empty replaces "Pick Date". 0
// after a day was picked, written into the parts that are not null; -1
// when it ended otherwise (Cancel, Escape, the program quitting) or the
// form could not be loaded, the parts unchanged.
int32_t GUI_DialogDate(int16_t* month, int16_t* day, int16_t* year, const char* title);

// What a control's DPck behaviour does: picks a day for the box's TimeSecs
// (CTL_Command 19) and, on a pick, stores that day at the box's time of
// day with CTL_Command 18, which shows and redraws it. Nothing for a null
// box, nor after Cancel.
void GUI_PickDateInto(FormControl* box);
