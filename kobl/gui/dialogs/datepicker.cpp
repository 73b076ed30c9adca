/*
 * Runs a month calendar as a modal form and hands back the day picked, either through separate
 * month, day and year values or into a control. RunPicker passes a pointer to the caller's time
 * value to DatePickerHandler, which sends events to Command, OnKey or TakeTypedYear. Month and
 * year changes go through ShowMonth, the one place that sets shownFirst; the other steps read the
 * month shown back from it. The value itself changes only when a day or Today is picked, and the
 * result tag then tells RunPicker that it holds a pick.
 */
#include "gui/dialogs/datepicker.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "gui/controls/control.h"
#include "gui/form/formrun.h"
#include "machine/timesecs.h"

namespace {

// Enough for the longest month in the latest column: with a first weekday of 6, day 31 falls on
// index 36.
constexpr int32_t kDayButtons = 38;
constexpr int16_t kMonths = 12;
constexpr size_t kYearDigitsMax = 4;
constexpr uint32_t kEnter = 13;
constexpr int16_t kMissingMonth = 1, kMissingDay = 1, kMissingYear = 2000;
constexpr FourCharCode kYearField = FCC("YLAB");
constexpr FourCharCode kYearBack = FCC("YLFT");
constexpr FourCharCode kYearOn = FCC("YRGT");
constexpr FourCharCode kToday = FCC("TDAY");
constexpr FourCharCode kCancel = FCC("CANC");

// The midnight of the first day of the month shown.
TimeSecs shownFirst = 0;

// The month moves the last letter of the tag: 1 gives MONA, 3 gives MONC and 12 gives MONL.
constexpr FourCharCode MonthTag(int16_t month) { return FCC("MONA") + FourCharCode(month - 1); }

// The tens go into the second lowest byte and the units into the lowest, so index 17 gives DY17.
constexpr FourCharCode DayTag(int32_t index) {
  return FCC("DY00") + (FourCharCode(index / 10) << 8) + FourCharCode(index % 10);
}

// The month (1 to 12) of a month button's tag; 0 for any other tag.
int16_t MonthOf(FourCharCode tag) {
  return tag >= MonthTag(1) && tag <= MonthTag(kMonths) ? int16_t(tag - MonthTag(1) + 1) : 0;
}

// The index of a day button's tag; -1 for any other tag.
int32_t DayIndexOf(FourCharCode tag) {
  if ((tag >> 16) != (FCC("DY00") >> 16)) return -1;
  const int32_t tens = int32_t((tag >> 8) & 0xFF) - '0';
  const int32_t units = int32_t(tag & 0xFF) - '0';
  if (tens < 0 || tens > 9 || units < 0 || units > 9) return -1;
  const int32_t index = tens * 10 + units;
  // Two digits can name up to 99; those from 38 on have no button.
  return index < kDayButtons ? index : -1;
}

bool YearHeld(int32_t year) { return year >= GUI_DATE_YEAR_FIRST && year <= GUI_DATE_YEAR_LAST; }

// So 2000 is a leap year and 1900 is not.
bool IsLeap(int16_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table directly.
int16_t DaysIn(int16_t month, int16_t year) {
  static constexpr int16_t kDays[kMonths] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

struct Date {
  int16_t weekday, month, day, year;
};

Date DateOf(TimeSecs t) {
  Date date{};
  TIME_Split(t, &date.weekday, &date.month, &date.day, &date.year, nullptr, nullptr, nullptr);
  return date;
}

// The button of the first day: days before it are hidden.
int32_t FirstIndex() { return DateOf(shownFirst).weekday; }

// A null control counts as not shown, so callers may pass the result of a failed search.
bool Shown(const FormControl* control) {
  return control && !(CTL_GetFlags(control) & (CTL_FLAG_UNUSABLE | CTL_FLAG_HIDDEN));
}

// The field keeps what was typed while it reads as the year shown, so that
// the caret stays where the typing left it.
void ShowYear(Form* form, int16_t year) {
  FormControl* field = CTL_Find(form, kYearField);
  const std::string text = std::to_string(year);
  const char* shown = CTL_GetText(field, 0);
  if (!shown || text != shown) CTL_SetText(field, 0, text.c_str());
}

void ShowDays(Form* form, TimeSecs value, int16_t month, int16_t year) {
  const Date picked = DateOf(value);
  // The picked day is marked only while its own month is shown; 0 matches no button, since days
  // start at 1.
  const int16_t marked = picked.month == month && picked.year == year ? picked.day : 0;
  const int32_t first = FirstIndex();
  const int16_t days = DaysIn(month, year);
  for (int32_t index = 0; index < kDayButtons; ++index) {
    FormControl* button = CTL_Find(form, DayTag(index));
    // With a first weekday of 3 and 30 days, index 3 is day 1 and index 32 is day 30; indexes 0 to
    // 2 and 33 to 37 are hidden.
    const int32_t day = index - first + 1;
    if (day < 1 || day > days) {
      CTL_Hide(button);
      CTL_SetText(button, 0, "");
      continue;
    }
    const std::string number = std::to_string(day);
    CTL_SetText(button, 0, (day == marked ? "(" + number + ")" : number).c_str());
    CTL_Show(button, false);
  }
}

// Only months of the years the clock holds are shown, so every day button
// stands for a day of the clock.
void ShowMonth(Form* form, TimeSecs value, int16_t month, int16_t year) {
  // Must be set before ShowDays, which takes the first day's column from it through FirstIndex.
  shownFirst = TIME_Join(month, 1, year, 0, 0, 0);
  for (int16_t m = 1; m <= kMonths; ++m) CTL_SetValue(CTL_Find(form, MonthTag(m)), m == month ? 1 : 0);
  ShowYear(form, year);
  ShowDays(form, value, month, year);
}

// A step past the first or last year held does nothing, so the month shown stays valid.
void StepYear(Form* form, TimeSecs value, int16_t step) {
  const Date shown = DateOf(shownFirst);
  const int32_t year = shown.year + step;
  if (YearHeld(year)) ShowMonth(form, value, shown.month, int16_t(year));
}

// The year in the field: up to four digits and nothing else.
bool TypedYear(const char* text, int32_t* year) {
  const size_t length = text ? std::strlen(text) : 0;
  // The length limit also keeps the number within what std::stoi can return without throwing.
  if (length == 0 || length > kYearDigitsMax) return false;
  // The cast matters because std::isdigit is undefined for negative char values.
  if (!std::all_of(text, text + length, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) return false;
  *year = std::stoi(text);
  return true;
}

// Called on each tick as well as on Enter. A half-typed year outside the range held is ignored,
// and one equal to the year shown redraws nothing.
void TakeTypedYear(Form* form, TimeSecs value) {
  int32_t year = 0;
  if (!TypedYear(CTL_GetText(CTL_Find(form, kYearField), 0), &year) || !YearHeld(year)) return;
  const Date shown = DateOf(shownFirst);
  if (year != shown.year) ShowMonth(form, value, shown.month, int16_t(year));
}

// A value after the clock's last whole year opens on its last month.
void Open(Form* form, TimeSecs value) {
  Date date = DateOf(value);
  const bool held = YearHeld(date.year);
  // The day 0 here is never used: without a held date the selection goes to the month button
  // instead.
  if (!held) date = Date{0, kMonths, 0, GUI_DATE_YEAR_LAST};
  ShowMonth(form, value, date.month, date.year);
  // FirstIndex depends on the ShowMonth call above. With a first weekday of 3, day 10 selects
  // DY12.
  const FourCharCode selected = held ? DayTag(FirstIndex() + date.day - 1) : MonthTag(date.month);
  GUI_FormSetFocus(form, 0, selected);
}

// Returns true even when nothing is picked, so a press on a hidden or out-of-range day still
// counts as handled. Otherwise the value becomes midnight of that day: index 12 with a first
// weekday of 3 is day 10, nine days after shownFirst.
bool PickDay(TimeSecs* value, uint32_t* result, const FormControl* button, int32_t index) {
  if (!Shown(button)) return true;
  const Date shown = DateOf(shownFirst);
  const int32_t day = index - FirstIndex() + 1;
  if (!YearHeld(shown.year) || day < 1 || day > DaysIn(shown.month, shown.year)) return true;
  *value = shownFirst + TimeSecs(day - 1) * TIME_SECONDS_PER_DAY;
  *result = button->tag;
  return true;
}

// What a used control does; false for one left to the runtime (Cancel).
bool Command(Form* form, TimeSecs* value, uint32_t* result, const FormControl* control) {
  if (!control) return false;
  const FourCharCode tag = control->tag;
  // MonthOf gives 0 for other tags, so the test doubles as the match. The year shown is kept.
  if (const int16_t month = MonthOf(tag)) {
    ShowMonth(form, *value, month, DateOf(shownFirst).year);
    return true;
  }
  if (tag == kYearBack || tag == kYearOn) {
    StepYear(form, *value, tag == kYearOn ? 1 : -1);
    return true;
  }
  // Index 0 is a real day button, hence the test against 0 rather than for a nonzero index.
  if (const int32_t index = DayIndexOf(tag); index >= 0) return PickDay(value, result, control, index);
  // Today is picked at once, without first showing its month, and loses its time of day.
  if (tag == kToday) {
    *value = TIME_Midnight(TIME_Now());
    *result = kToday;
    return true;
  }
  return false;
}

// A negative index, as for no selection, gives null.
FormControl* At(Form* form, int32_t index) {
  return index >= 0 && size_t(index) < form->controls.size() ? &form->controls[size_t(index)] : nullptr;
}

bool IsButton(const FormControl& control) { return control.kind == FCC("BUTN") || control.kind == FCC("PUSH"); }

// A button pressed from the keyboard, as a tap would press it.
void Press(Form* form, TimeSecs* value, uint32_t* result, FormControl* button) {
  if (!GUI_ClickMuted() && !(button->flags & CTL_FLAG_SILENT)) GUI_PlaySound(0);
  // Command leaves Cancel to the runtime, which suits a tap; from the keyboard the result has to
  // be set here.
  if (button->tag == kCancel) *result = kCancel;
  else Command(form, value, result, button);
}

FormControl* ButtonWithLetter(Form* form, uint32_t key) {
  // The range test comes first because std::isalpha takes only unsigned char values and EOF.
  if (key > 0xFF || !std::isalpha(int(key))) return nullptr;
  const char letter = char(std::tolower(int(key)));
  for (FormControl& control : form->controls) {
    // Hidden buttons are passed over, so their letters do nothing.
    if (IsButton(control) && control.keyLetter == letter && Shown(&control)) return &control;
  }
  return nullptr;
}

// Typing belongs to the year field while it has the focus; Enter there
// shows the year at once and hands the keys on to the month buttons.
int32_t OnKey(Form* form, TimeSecs* value, uint32_t* result, uint32_t key) {
  const FormControl* focused = At(form, form->focused);
  if (focused) {
    // Returning 0 leaves the key to the focused control, so letters typed there do not press
    // buttons.
    if (key != kEnter || focused->tag != kYearField) return 0;
    TakeTypedYear(form, *value);
    GUI_FormSetFocus(form, 1, 0);
    GUI_FormSetFocus(form, 0, MonthTag(DateOf(shownFirst).month));
    return 1;
  }
  if (FormControl* lettered = ButtonWithLetter(form, key)) {
    Press(form, value, result, lettered);
    return 1;
  }
  if (key != kEnter) return 0;
  FormControl* selected = At(form, form->selected);
  if (!selected || !IsButton(*selected)) return 0;
  // Enter on a selected button that is hidden is consumed without pressing it.
  if (Shown(selected)) Press(form, value, result, selected);
  return 1;
}

// The year and month are clamped before the day because DaysIn needs both: day 31 of month 2 in a
// year that is not a leap year becomes 28.
TimeSecs StartValue(int16_t month, int16_t day, int16_t year) {
  const int16_t y = std::clamp(year, GUI_DATE_YEAR_FIRST, GUI_DATE_YEAR_LAST);
  const int16_t m = std::clamp(month, int16_t(1), kMonths);
  const int16_t d = std::clamp(day, int16_t(1), DaysIn(m, y));
  return TIME_Join(m, d, y, 0, 0, 0);
}

// True when a day was picked into *value.
bool RunPicker(TimeSecs* value, const char* title) {
  Form* form = nullptr;
  if (GUI_FormLoad(&form, GUI_DATE_FORM, 0) != ERR_NONE) return false;
  if (title && *title) form->title = title;
  // The handler writes the pick straight through value, so it must stay alive for the whole run.
  const uint32_t result = GUI_FormRun(form, GUI_RUN_HANDLER, DatePickerHandler, GUI_RUN_VALUE, value, GUI_RUN_TICK,
                                      GUI_DATE_TICK_MS);
  GUI_FormFree(&form);
  // Any other result, Cancel included, means no pick was made.
  return result == kToday || DayIndexOf(result) >= 0;
}

}  // namespace

// Opening sets up the month, ticks follow the typing in the year field, and used controls and keys
// may pick a day. A return of 1 marks the event as handled; ticks always return 0.
int32_t DatePickerHandler(FourCharCode, Form* form, uintptr_t value, uint32_t* result, int32_t event,
                          const intptr_t* args, int32_t argCount) {
  TimeSecs* picked = reinterpret_cast<TimeSecs*>(value);
  if (!form || !picked || !result) return 0;
  switch (event) {
    case GUI_EVENT_OPEN: Open(form, *picked); return 1;
    case GUI_EVENT_TICK: TakeTypedYear(form, *picked); return 0;
    case GUI_EVENT_CONTROL:
      // The count is checked before args[1] is read.
      return argCount >= 2 && Command(form, picked, result, reinterpret_cast<const FormControl*>(args[1])) ? 1 : 0;
    case GUI_EVENT_KEY: return argCount >= 1 ? OnKey(form, picked, result, uint32_t(args[0])) : 0;
    default: return 0;
  }
}

// A null part starts from its default and is not written back, so a null day opens on day 1. After
// -1 the caller's values are unchanged.
int32_t GUI_DialogDate(int16_t* month, int16_t* day, int16_t* year, const char* title) {
  TimeSecs value = StartValue(month ? *month : kMissingMonth, day ? *day : kMissingDay, year ? *year : kMissingYear);
  if (!RunPicker(&value, title)) return -1;
  const Date picked = DateOf(value);
  if (month) *month = picked.month;
  if (day) *day = picked.day;
  if (year) *year = picked.year;
  return 0;
}

void GUI_PickDateInto(FormControl* box) {
  if (!box) return;
  const TimeSecs before = TimeSecs(CTL_Command(box, 19));
  TimeSecs picked = before;
  if (!RunPicker(&picked, nullptr)) return;
  // The pick replaces the date and keeps the time of day: a value at 14:30 gets the new midnight
  // plus 52200 seconds.
  CTL_Command(box, 18, intptr_t(TIME_Midnight(picked) + before % TIME_SECONDS_PER_DAY));
}
