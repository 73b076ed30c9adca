// The time pickers: a time of day as four one-digit fields (tens and units
// of the hour and of the minute), typed, stepped with the buttons above and
// below each digit, or reset, on a TimeSecs the caller hands to the handler
// as its value. One handler serves every picker form; a form is a 12-hour
// picker (hours 01 to 12 and an AM/PM list AmPm) when its name is 'Time'
// or its number 10002, else a 24-hour one (hours 00 to 23).
//
// Keys, by the form's clock and the device's maker class:
// - 0 to 9 always type their digit;
// - on a 12-hour picker "a"/"A" chooses AM and "p"/"P" PM and moves the
//   selection to OK; there they mean nothing else;
// - letters stand for digits too: on a device of maker class 'Palm'
//   (SYS_Info(SYS_INFO_MAKER)) the keyboard's e r t, d f g, x c v are 1 to
//   9; elsewhere the phone keypad's first letters . a d g j m p t w are 1
//   to 9 (a 2, p 7), either case;
// - Backspace moves back a digit, from the first hour digit to Cancel;
// - Enter or the select key with AmPm selected accepts; elsewhere Enter is
//   the form's default (OK) and Escape its escape (Cancel).
// A digit typed while no digit field has the focus goes to the first hour
// digit.
#pragma once

#include <array>
#include <cstdint>

#include "gui/form/form.h"
#include "machine/types.h"

// The picker's fields in the order of typing; the digit fields first.
enum TimePickField : int {
  TIME_PICK_HOUR_TENS,
  TIME_PICK_HOUR_UNITS,
  TIME_PICK_MINUTE_TENS,
  TIME_PICK_MINUTE_UNITS,
  TIME_PICK_AM_PM,
  TIME_PICK_OK,
  TIME_PICK_CANCEL,
};
constexpr int TIME_PICK_DIGITS = 4;

// What the picker shows: the four digits and, on a 12-hour picker, PM.
struct TimePickDigits {
  std::array<int8_t, TIME_PICK_DIGITS> digit;
  bool pm;
  bool operator==(const TimePickDigits&) const = default;
};

// --- The digit rules, pure ----------------------------------------------

// The digits of hour:minute (hour 0..23, minute 0..59, clamped into them):
// on a 12-hour picker the hour modulo 12, 0 shown as 12, PM from 12:00.
TimePickDigits GUI_TimePickSplit(int16_t hour, int16_t minute, bool twelveHour);
// The hour (0..23) and minute the digits show; on a 12-hour picker 12
// counts as 0 and PM adds 12. An hour or minute past the day (digits no
// rule lets through, such as 99) is clamped into it.
void GUI_TimePickJoin(const TimePickDigits& digits, bool twelveHour, int16_t* hour, int16_t* minute);
// A digit (0..9) typed into a field (any field but a digit field counts as
// the first hour digit): stores it with the corrections that keep the hour
// valid and returns the field that takes the focus next. A digit outside
// 0..9 changes nothing and keeps the field.
TimePickField GUI_TimePickType(TimePickDigits* digits, TimePickField at, int digit, bool twelveHour);
// The field that Backspace moves to from a digit field; at itself for others.
TimePickField GUI_TimePickBack(TimePickField at);
// Steps a digit field up (+1) or down (-1), wrapping within its range, with
// the corrections that keep the hour valid. Nothing for other fields.
void GUI_TimePickStep(TimePickDigits* digits, TimePickField at, int direction, bool twelveHour);
// The digit a key types: '0' to '9', or a letter of the maker's map; -1
// for any other key. The caller takes "a"/"p" of a 12-hour picker first.
int GUI_TimePickKeyDigit(uint32_t key, bool palmKeyboard);

// --- The forms ------------------------------------------------------------

// The handler of every picker form; the value is a TimeSecs*. Opening shows
// its time; OK makes it its own date at the digits' hour and minute, second
// 0; Cancel leaves it.
int32_t TimePickerHandler(FourCharCode name, Form* form, uintptr_t value, uint32_t* result, int32_t event,
                          const intptr_t* args, int32_t argCount);

// Runs the library's picker (form 10003 on a 24-hour system clock,
// SYS_Info(SYS_INFO_24_HOUR), else 10002) on 1 January 2000 at hour:minute
// (a null one counts as 0, others are clamped into 0..23 and 0..59), with
// title, when given and not empty, replacing the form's. 0 after OK, with
// hour and minute (where not null) set; -1 after Cancel, or when the form
// cannot be loaded, with both left as they were.
int32_t GUI_DialogTime(int16_t* hour, int16_t* minute, const char* title);

// A string box's time picker: the library's picker (as GUI_DialogTime
// chooses it) on the box's time (CTL_Command 21); after OK the box keeps
// its date and shows the new time (CTL_Command 20) and is redrawn. Nothing
// for a null box, or after Cancel.
void GUI_PickTimeInto(FormControl* box);
