/*
 * Keeps a time of day as four digits and a PM flag, and edits it on a form whose controls are the
 * only store between events. Pure rules split, join, type and step the digits; the form code reads
 * the controls into a TimePickDigits, applies a rule, writes the digits back and usually moves the
 * focus. The caller's TimeSecs is read on opening and written only on acceptance, by OK or by
 * Enter on the AM/PM list. The two entry points at the end run the library's form on a local
 * TimeSecs and pass the time on only after OK.
 */
#include "gui/dialogs/timepicker.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "gui/controls/control.h"
#include "gui/form/formrun.h"
#include "machine/sysclipboard.h"
#include "machine/system.h"
#include "machine/timesecs.h"

namespace {

constexpr uint32_t kTwelveHourForm = 10002, kTwentyFourHourForm = 10003;
constexpr FourCharCode kTwelveHourName = FCC("Time");
constexpr FourCharCode kDigitTags[TIME_PICK_DIGITS] = {FCC("Hou1"), FCC("Hou2"), FCC("Min1"), FCC("Min2")};
constexpr FourCharCode kAmPm = FCC("AmPm"), kOk = FCC("OKAY"), kCancel = FCC("CANC");
constexpr uint32_t kBackspace = 8, kEnter = 13;
constexpr char kPalmDigits[] = "ertdfgxcv";
constexpr char kKeypadDigits[] = ".adgjmptw";

// The highest first hour digit, and the highest second one beside it.
int FirstHourMax(bool twelveHour) { return twelveHour ? 1 : 2; }
int SecondHourMax(bool twelveHour) { return twelveHour ? 2 : 3; }

// The hour's units may reach 9 here whatever the tens are; a step past the valid hour is put right
// afterwards by CorrectSteppedHour.
int FieldTop(TimePickField at, bool twelveHour) {
  switch (at) {
    case TIME_PICK_HOUR_TENS: return FirstHourMax(twelveHour);
    case TIME_PICK_MINUTE_TENS: return 5;
    default: return 9;
  }
}

bool IsDigitField(TimePickField at) { return at >= TIME_PICK_HOUR_TENS && at <= TIME_PICK_MINUTE_UNITS; }

// The field's enum value is the array index and is not checked, so pass digit fields only.
int8_t& Digit(TimePickDigits* digits, TimePickField at) { return digits->digit[size_t(at)]; }

// A first hour digit at its top caps the second.
void CapSecondHour(TimePickDigits* digits, bool twelveHour) {
  int8_t& second = Digit(digits, TIME_PICK_HOUR_UNITS);
  // On a 24-hour picker 19 whose tens become 2 would read 29 and is cut to 23; on a 12-hour one 09
  // whose tens become 1 is cut to 12.
  if (Digit(digits, TIME_PICK_HOUR_TENS) == FirstHourMax(twelveHour) && second > SecondHourMax(twelveHour)) {
    second = int8_t(SecondHourMax(twelveHour));
  }
}

// The typed digit stays and the tens give way. On a 12-hour picker 0 after 0 becomes 12, and 5
// after 1 becomes 05; on a 24-hour one 7 after 2 becomes 07, while 7 after 1 stays 17.
TimePickField TypeSecondHour(TimePickDigits* digits, int digit, bool twelveHour) {
  int8_t& first = Digit(digits, TIME_PICK_HOUR_TENS);
  Digit(digits, TIME_PICK_HOUR_UNITS) = int8_t(digit);
  if (twelveHour && digit == 0 && first == 0) {
    first = 1;
    Digit(digits, TIME_PICK_HOUR_UNITS) = 2;
  } else if (twelveHour ? digit >= 3 : (digit > 3 && first == 2)) {
    first = 0;
  }
  return TIME_PICK_MINUTE_TENS;
}

TimePickField TypeFirstHour(TimePickDigits* digits, int digit, bool twelveHour) {
  // A digit too high for the tens is taken as the whole hour: 7 gives 07 and the focus skips to
  // the minutes. The tens are cleared first so that TypeSecondHour does not judge the digit beside
  // the old ones.
  if (digit > FirstHourMax(twelveHour)) {
    Digit(digits, TIME_PICK_HOUR_TENS) = 0;
    return TypeSecondHour(digits, digit, twelveHour);
  }
  Digit(digits, TIME_PICK_HOUR_TENS) = int8_t(digit);
  CapSecondHour(digits, twelveHour);
  // Typing 0 over the tens of 10 would leave 00, which a 12-hour clock lacks, so it becomes 01.
  if (twelveHour && digit == 0 && Digit(digits, TIME_PICK_HOUR_UNITS) == 0) Digit(digits, TIME_PICK_HOUR_UNITS) = 1;
  return TIME_PICK_HOUR_UNITS;
}

// After a step of an hour digit, the hour is made valid again.
void CorrectSteppedHour(TimePickDigits* digits, TimePickField at, bool twelveHour) {
  int8_t& first = Digit(digits, TIME_PICK_HOUR_TENS);
  int8_t& second = Digit(digits, TIME_PICK_HOUR_UNITS);
  if (at == TIME_PICK_HOUR_TENS) CapSecondHour(digits, twelveHour);
  // The highest tens digit that allows any units up to 9. Stepping the units up from 23 gives 24,
  // then 14; on a 12-hour picker 12 gives 13, then 03.
  const int8_t lowered = twelveHour ? 0 : 1;
  if (second > SecondHourMax(twelveHour) && first > lowered) first = lowered;
  // The digit that was not stepped yields: tens stepped from 10 give 01, units stepped down from
  // 01 give 10.
  if (twelveHour && first == 0 && second == 0) (at == TIME_PICK_HOUR_TENS ? second : first) = 1;
}

}  // namespace

TimePickDigits GUI_TimePickSplit(int16_t hour, int16_t minute, bool twelveHour) {
  const int h = std::clamp<int>(hour, 0, 23), m = std::clamp<int>(minute, 0, 59);
  // Hour 0 shows as 12 with pm false, 12 as 12 with pm true, and 13 as 01 with pm true.
  const int shown = twelveHour ? (h % 12 == 0 ? 12 : h % 12) : h;
  return TimePickDigits{{int8_t(shown / 10), int8_t(shown % 10), int8_t(m / 10), int8_t(m % 10)}, twelveHour && h >= 12};
}

void GUI_TimePickJoin(const TimePickDigits& digits, bool twelveHour, int16_t* hour, int16_t* minute) {
  int h = digits.digit[0] * 10 + digits.digit[1];
  // 12 must become 0 before the PM half is added, or 12 PM would come to 24 and be clamped to 23.
  if (twelveHour) h = (h == 12 ? 0 : h) + (digits.pm ? 12 : 0);
  *hour = int16_t(std::clamp(h, 0, 23));
  *minute = int16_t(std::clamp(digits.digit[2] * 10 + digits.digit[3], 0, 59));
}

TimePickField GUI_TimePickType(TimePickDigits* digits, TimePickField at, int digit, bool twelveHour) {
  if (digit < 0 || digit > 9) return at;
  switch (at) {
    case TIME_PICK_HOUR_UNITS: return TypeSecondHour(digits, digit, twelveHour);
    case TIME_PICK_MINUTE_TENS:
      // No minute starts with 6 to 9, so such a digit begins the time anew: 8 sets the hour to 08
      // and leaves the focus on the minute's tens.
      if (digit > 5) return TypeFirstHour(digits, digit, twelveHour);
      Digit(digits, at) = int8_t(digit);
      return TIME_PICK_MINUTE_UNITS;
    case TIME_PICK_MINUTE_UNITS:
      Digit(digits, at) = int8_t(digit);
      return twelveHour ? TIME_PICK_AM_PM : TIME_PICK_OK;
    default: return TypeFirstHour(digits, digit, twelveHour);
  }
}

TimePickField GUI_TimePickBack(TimePickField at) {
  if (at == TIME_PICK_HOUR_TENS) return TIME_PICK_CANCEL;
  // Stepping back by one relies on the digit fields being consecutive in TimePickField.
  return IsDigitField(at) ? TimePickField(at - 1) : at;
}

void GUI_TimePickStep(TimePickDigits* digits, TimePickField at, int direction, bool twelveHour) {
  if (!IsDigitField(at) || direction == 0) return;
  const int top = FieldTop(at, twelveHour);
  int8_t& digit = Digit(digits, at);
  // Only the sign of direction counts. A digit wraps without a carry, so stepping the minute units
  // up from 59 gives 50.
  if (direction < 0) digit = int8_t(digit <= 0 ? top : digit - 1);
  else digit = int8_t(digit >= top ? 0 : digit + 1);
  if (at == TIME_PICK_HOUR_TENS || at == TIME_PICK_HOUR_UNITS) CorrectSteppedHour(digits, at, twelveHour);
}

int GUI_TimePickKeyDigit(uint32_t key, bool palmKeyboard) {
  if (key >= '0' && key <= '9') return int(key - '0');
  // Key 0 has to be refused here: strchr would find the string's terminator and yield 10. Keys
  // above 0x7F are refused before the narrowing to char.
  if (key == 0 || key > 0x7F) return -1;
  const char lower = char(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key);
  const char* map = palmKeyboard ? kPalmDigits : kKeypadDigits;
  const char* at = std::strchr(map, lower);
  // The place in the map plus one is the digit: d is at offset 3 of the Palm map and types 4, but
  // at offset 2 of the keypad map and types 3.
  return at ? int(at - map) + 1 : -1;
}

namespace {

bool IsTwelveHour(FourCharCode name, const Form& form) {
  return name == kTwelveHourName || form.number == int32_t(kTwelveHourForm);
}

FourCharCode TagOf(TimePickField field) {
  switch (field) {
    case TIME_PICK_AM_PM: return kAmPm;
    case TIME_PICK_OK: return kOk;
    case TIME_PICK_CANCEL: return kCancel;
    default: return kDigitTags[size_t(field)];
  }
}

// Reads the digits back from the controls before each edit. A field whose text does not start with
// a digit counts as 0, so the result stays within 0 to 9.
TimePickDigits Shown(Form* form) {
  TimePickDigits digits{{0, 0, 0, 0}, CTL_GetValue(CTL_Find(form, kAmPm)) == 1};
  for (int i = 0; i < TIME_PICK_DIGITS; ++i) {
    const char* text = CTL_GetText(CTL_Find(form, kDigitTags[i]), 0);
    digits.digit[size_t(i)] = int8_t(text && *text >= '0' && *text <= '9' ? *text - '0' : 0);
  }
  return digits;
}

void Show(Form* form, const TimePickDigits& digits, bool twelveHour) {
  for (int i = 0; i < TIME_PICK_DIGITS; ++i) {
    FormControl* field = CTL_Find(form, kDigitTags[i]);
    const char text[2] = {char('0' + digits.digit[size_t(i)]), '\0'};
    CTL_SetText(field, 0, text);
    CTL_Draw(field);
  }
  if (twelveHour) CTL_SetValue(CTL_Find(form, kAmPm), digits.pm ? 1 : 0);
}

// The keyboard's selection and, on a digit field, the focus with its digit
// selected, so that the digit the next key replaces stands out; a field
// keeps its selection drawn when it loses the focus, so the others' go.
void FocusOn(Form* form, TimePickField field) {
  const FourCharCode tag = TagOf(field);
  for (FourCharCode digit : kDigitTags) {
    // The target field is left out, so its own selection is not dropped just before it is set
    // again.
    if (digit != tag) CTL_Command(CTL_Find(form, digit), 12, 0, 0);
  }
  GUI_FormSetFocus(form, 1, tag);
  GUI_FormSetFocus(form, 0, tag);
  if (IsDigitField(field)) CTL_SetValue(CTL_Find(form, tag), 3);
}

// Where the keys go: the focused digit field, else the selected control.
TimePickField Focused(Form* form) {
  const int32_t index = form->focused >= 0 ? form->focused : form->selected;
  // With nothing focused or selected, or a control that is no picker field, the answer is OK.
  // GUI_TimePickType then puts a typed digit into the first hour digit.
  if (index < 0 || size_t(index) >= form->controls.size()) return TIME_PICK_OK;
  const FourCharCode tag = form->controls[size_t(index)].tag;
  for (int field = TIME_PICK_HOUR_TENS; field <= TIME_PICK_CANCEL; ++field) {
    if (TagOf(TimePickField(field)) == tag) return TimePickField(field);
  }
  return TIME_PICK_OK;
}

TimeSecs* ValueOf(uintptr_t value) { return reinterpret_cast<TimeSecs*>(value); }

void Open(Form* form, TimeSecs* value, bool twelveHour) {
  int16_t hour = 0, minute = 0;
  // Without a value the picker opens at 0:00, shown as 12:00 AM on a 12-hour form.
  if (value) TIME_Split(*value, nullptr, nullptr, nullptr, nullptr, &hour, &minute, nullptr);
  Show(form, GUI_TimePickSplit(hour, minute, twelveHour), twelveHour);
  FocusOn(form, TIME_PICK_HOUR_TENS);
}

void Accept(Form* form, TimeSecs* value, bool twelveHour) {
  if (!value) return;
  int16_t hour = 0, minute = 0;
  // Only the time of day is replaced: 14:30 adds 50400 + 1800 seconds to the midnight of the
  // value's own date.
  GUI_TimePickJoin(Shown(form), twelveHour, &hour, &minute);
  *value = TIME_Midnight(*value) + TimeSecs(hour) * 3600 + TimeSecs(minute) * 60;
}

// One step button: the tag of its control, the digit field it changes and the direction handed to
// GUI_TimePickStep.
struct StepButton {
  FourCharCode tag;
  TimePickField field;
  int direction;
};
constexpr StepButton kStepButtons[] = {
    {FCC("H1Up"), TIME_PICK_HOUR_TENS, 1},    {FCC("H1Dn"), TIME_PICK_HOUR_TENS, -1},
    {FCC("H2Up"), TIME_PICK_HOUR_UNITS, 1},   {FCC("H2Dn"), TIME_PICK_HOUR_UNITS, -1},
    {FCC("M1Up"), TIME_PICK_MINUTE_TENS, 1},  {FCC("M1Dn"), TIME_PICK_MINUTE_TENS, -1},
    {FCC("M2Up"), TIME_PICK_MINUTE_UNITS, 1}, {FCC("M2Dn"), TIME_PICK_MINUTE_UNITS, -1},
};

// The step buttons are silent in the forms: the click is the step's.
bool Step(Form* form, FourCharCode tag, bool twelveHour) {
  for (const StepButton& button : kStepButtons) {
    if (button.tag != tag) continue;
    TimePickDigits digits = Shown(form);
    GUI_TimePickStep(&digits, button.field, button.direction, twelveHour);
    Show(form, digits, twelveHour);
    // The focus follows the stepped digit, so the next key typed replaces that digit.
    FocusOn(form, button.field);
    if (!GUI_ClickMuted()) GUI_PlaySound(0);
    return true;
  }
  return false;
}

bool Reset(Form* form, FourCharCode tag, bool twelveHour) {
  if (tag != FCC("Zero") && tag != FCC("Zer2")) return false;
  TimePickDigits digits = Shown(form);
  // Zero clears from the minute's tens on, so 09:45 becomes 09:00; Zer2 clears all four digits.
  // The AM/PM choice and the focus stay as they are.
  const int first = tag == FCC("Zero") ? TIME_PICK_MINUTE_TENS : TIME_PICK_HOUR_TENS;
  for (int i = first; i < TIME_PICK_DIGITS; ++i) digits.digit[size_t(i)] = 0;
  Show(form, digits, twelveHour);
  return true;
}

// OK takes the digits into the value and closes as its button does.
int32_t Control(Form* form, TimeSecs* value, FourCharCode tag, bool twelveHour) {
  if (tag == kOk) {
    Accept(form, value, twelveHour);
    return 0;
  }
  // Reset is tried only when the tag is no step button. Any other control, Cancel included, gets 0
  // and leaves the value untouched.
  return Step(form, tag, twelveHour) || Reset(form, tag, twelveHour) ? 1 : 0;
}

void ChooseHalf(Form* form, bool pm) {
  CTL_SetValue(CTL_Find(form, kAmPm), pm ? 1 : 0);
  FocusOn(form, TIME_PICK_OK);
}

bool IsPrintable(uint32_t key) { return key >= 32 && key <= 255; }

int32_t Key(Form* form, TimeSecs* value, uint32_t key, bool twelveHour, uint32_t* result) {
  const TimePickField at = Focused(form);
  // Must come before the digit lookup, because a and p are also keypad letters for 2 and 7. On a
  // 24-hour picker they do type those digits.
  if (twelveHour && (key == 'a' || key == 'A' || key == 'p' || key == 'P')) {
    ChooseHalf(form, key == 'p' || key == 'P');
    return 1;
  }
  if (twelveHour && at == TIME_PICK_AM_PM && (key == kEnter || key == GUI_KEY_SELECT)) {
    // The value has to be stored before the result is set, since RunPicker's callers use it once
    // the result is OKAY.
    Accept(form, value, twelveHour);
    *result = kOk;
    return 1;
  }
  if (key == kBackspace && IsDigitField(at)) {
    // Backspace only moves the focus; the digit it leaves keeps its value.
    FocusOn(form, GUI_TimePickBack(at));
    return 1;
  }
  const int digit = GUI_TimePickKeyDigit(key, SYS_Info(SYS_INFO_MAKER) == FCC("Palm"));
  // On a digit field a printable key that types no digit is swallowed, so it cannot replace the
  // digit; other keys, such as Enter, return 0.
  if (digit < 0) return IsDigitField(at) && IsPrintable(key) ? 1 : 0;
  TimePickDigits digits = Shown(form);
  // On a 12-hour picker 9, 3, 0 gives 09:30: the 9 fills both hour digits, and after the 0 the
  // focus is on AM/PM.
  const TimePickField next = GUI_TimePickType(&digits, at, digit, twelveHour);
  Show(form, digits, twelveHour);
  FocusOn(form, next);
  return 1;
}

// The Edit menu on a digit: a paste types the clipboard's first characters
// as keys, so that only digits the rules allow reach the fields; cut and
// undo would leave a field without its digit, and do nothing.
int32_t MenuCommand(Form* form, TimeSecs* value, FourCharCode command, bool twelveHour, uint32_t* result) {
  if (command == FCC("CUTT") || command == FCC("UNDO")) return 1;
  if (command != FCC("PSTE")) return 0;
  constexpr size_t kMostTyped = 8;
  WideChar text[kMostTyped + 1] = {};
  const size_t count = SYS_ClipboardGet(text, std::size(text));
  // Each character goes through Key and moves the focus like a real key, so 9:30 types 9, 3 and 0
  // and the colon is swallowed. The loop stops once a key has set the result, as a pasted carriage
  // return on AM/PM does.
  for (size_t i = 0; i < count && *result == 0; ++i) {
    if (text[i] < 0x80) Key(form, value, text[i], twelveHour, result);
  }
  return 1;
}

// A tapped digit field took the focus and selected its digit; the digit
// that had the focus lets its selection go.
void PenUp(Form* form) {
  const TimePickField at = Focused(form);
  // Acts only when the focused control is also the selected one and is a digit field; a tap that
  // leaves things otherwise changes nothing here.
  if (form->focused >= 0 && form->focused == form->selected && IsDigitField(at)) FocusOn(form, at);
}

// The form of the library's picker for the system clock, with the title.
Form* LoadLibraryPicker(const char* title) {
  Form* form = nullptr;
  const uint32_t number = SYS_Info(SYS_INFO_24_HOUR) ? kTwentyFourHourForm : kTwelveHourForm;
  // The null returned on a failed load is taken by RunPicker as not accepted, so callers need no
  // check of their own.
  if (GUI_FormLoad(&form, number, 0) != ERR_NONE) return nullptr;
  if (title && *title) form->title = title;
  return form;
}

// Runs and frees the form on the value; whether it closed with OK.
bool RunPicker(Form* form, TimeSecs* value) {
  // Takes over the form and frees it whatever the outcome; the caller must not use it afterwards.
  if (!form) return false;
  const uint32_t result = GUI_FormRun(form, GUI_RUN_HANDLER, TimePickerHandler, GUI_RUN_VALUE, value);
  GUI_FormFree(&form);
  return result == kOk;
}

}  // namespace

int32_t TimePickerHandler(FourCharCode name, Form* form, uintptr_t value, uint32_t* result, int32_t event,
                          const intptr_t* args, int32_t argCount) {
  if (!form) return 0;
  // Worked out anew for each event, as the handler keeps no state of its own and serves both kinds
  // of form.
  const bool twelveHour = IsTwelveHour(name, *form);
  switch (event) {
    case GUI_EVENT_OPEN: Open(form, ValueOf(value), twelveHour); return 1;
    case GUI_EVENT_CONTROL: return argCount > 0 ? Control(form, ValueOf(value), FourCharCode(args[0]), twelveHour) : 0;
    // Key also gets result, because accepting on the AM/PM list sets it directly instead of going
    // through the OK button.
    case GUI_EVENT_KEY: return argCount > 0 ? Key(form, ValueOf(value), uint32_t(args[0]), twelveHour, result) : 0;
    case GUI_EVENT_MENU:
      return argCount > 0 ? MenuCommand(form, ValueOf(value), FourCharCode(args[0]), twelveHour, result) : 0;
    case GUI_EVENT_PEN_UP: PenUp(form); return 0;
    default: return 0;
  }
}

int32_t GUI_DialogTime(int16_t* hour, int16_t* minute, const char* title) {
  const int h = std::clamp<int>(hour ? *hour : 0, 0, 23), m = std::clamp<int>(minute ? *minute : 0, 0, 59);
  TimeSecs value = TIME_Join(1, 1, 2000, int16_t(h), int16_t(m), 0);
  // Returning before TIME_Split is what leaves hour and minute as they were after Cancel or a
  // failed load.
  if (!RunPicker(LoadLibraryPicker(title), &value)) return -1;
  TIME_Split(value, nullptr, nullptr, nullptr, nullptr, hour, minute, nullptr);
  return 0;
}

void GUI_PickTimeInto(FormControl* box) {
  if (!box) return;
  TimeSecs value = TimeSecs(CTL_Command(box, 21));
  if (!RunPicker(LoadLibraryPicker(nullptr), &value)) return;
  // The value still carries the box's date, since Accept builds on the midnight of the time read
  // above.
  CTL_Command(box, 20, intptr_t(value));
  CTL_Draw(box);
}
