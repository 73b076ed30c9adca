/*
 * Turns a flat list of numbers into bindings, loads the form's controls from them, runs the form
 * and stores what the controls then hold. ParseList splits and checks the whole list first, so a
 * bad one is refused before a control is touched. Before then fills the form in list order, and
 * After walks the same bindings the other way unless the form was cancelled. Both reach sized
 * variables through Read, Unsigned and Write at the width WidthOf gives. The bindings hold bare
 * pointers, so the variables must outlive the run.
 */
#include "gui/dialogs/dialogpopup.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gui/controls/control.h"
#include "gui/form/formrun.h"
#include "machine/debug.h"
#include "machine/strings.h"
#include "machine/timesecs.h"
#include "utils/decimal.h"

namespace {

constexpr uint32_t kCancel = FCC("CANC");
constexpr size_t kDecimalText = 20;  // 19 characters and the NUL

// One binding as it stood in the list. Four places are enough because ArgumentCount gives no kind
// more; places a kind does not use stay 0.
struct Binding {
  intptr_t kind;
  intptr_t args[4];
};

// How many arguments follow each kind; -1 for a kind that is not one.
int ArgumentCount(intptr_t kind) {
  switch (kind) {
    case 1: case 2: case 3: case 4: case 52: case 53: case 54: case 55: case 56: case 57:
    case 68: case 69: case 70: case 74: case 75: case 76: case 200: return 2;
    case 5: case 6: case 7: case 11: case 12: case 13: case 21: case 22: case 23:
    case 31: case 32: case 33: case 51: case 71: case 72: case 73: return 3;
    case 41: case 42: case 43: return 4;
    case 60: case 61: case 62: case 63: return 1;
    default: return -1;
  }
}

// The variable's width in bits by the kind's position in its group of three.
int WidthOf(intptr_t kind) {
  switch (kind) {
    case 1: case 5: case 11: case 21: case 31: case 41: case 53: case 68: case 71: return 32;
    case 2: case 6: case 12: case 22: case 32: case 42: case 54: case 69: case 72: return 16;
    default: return 8;
  }
}

// The sign survives for 32 and 16 bits but not for 8: a byte of 0xFF reads as 255, so kind 13
// matches it with the value 255 and not with -1.
int64_t Read(const void* variable, int width) {
  if (width == 32) return *static_cast<const int32_t*>(variable);
  if (width == 16) return *static_cast<const int16_t*>(variable);
  return *static_cast<const uint8_t*>(variable);
}

void Write(void* variable, int width, int64_t value) {
  if (width == 32) *static_cast<int32_t*>(variable) = int32_t(value);
  else if (width == 16) *static_cast<int16_t*>(variable) = int16_t(value);
  else *static_cast<uint8_t*>(variable) = uint8_t(value);
}

// Cuts off the sign bits that Read extends, so that shifts and masks see just the variable: a
// 16-bit -1 comes out as 0xFFFF. Width 64 is tested apart because shifting 1ull by 64 is
// undefined.
uint64_t Unsigned(const void* variable, int width) {
  const uint64_t mask = width == 64 ? ~0ull : (1ull << width) - 1;
  return uint64_t(Read(variable, width)) & mask;
}

bool ParseList(const intptr_t* list, size_t count, std::vector<Binding>* out) {
  // A zero ends the list only where a kind is expected; arguments are stepped over, so a zero
  // among them is plain data. Running out after a complete binding is accepted too.
  for (size_t i = 0; i < count && list[i] != GUI_BIND_END;) {
    const intptr_t kind = list[i];
    const int arguments = ArgumentCount(kind);
    // The last argument sits at i + arguments and must lie inside the list: kind 1 at index 0
    // needs a count of at least 3.
    if (arguments < 0 || i + size_t(arguments) >= count) return false;
    Binding binding{kind, {0, 0, 0, 0}};
    for (int a = 0; a < arguments; ++a) binding.args[a] = list[i + 1 + size_t(a)];
    out->push_back(binding);
    i += 1 + size_t(arguments);
  }
  return true;
}

// The kinds that set the run's options rather than bind a control.
bool IsRunOption(intptr_t kind) { return kind >= GUI_BIND_HANDLER && kind <= GUI_BIND_FLAGS; }

void* Variable(const Binding& b, int index) { return reinterpret_cast<void*>(b.args[index]); }

void ShowNumber(FormControl* control, int64_t value) {
  const std::string text = std::to_string(value);
  CTL_SetText(control, 0, text.c_str());
}

int64_t NumberOf(const FormControl* control) {
  const char* text = CTL_GetText(control, 0);
  return text && *text ? STR_ToLong(text) : 0;
}

// A bit field fits its variable: bits beyond the width are not touched.
bool BitsFit(int shift, int width, int variableWidth) { return shift >= 0 && width > 0 && shift + width <= variableWidth; }

void Before(Form* form, const Binding& b) {
  FormControl* control = IsRunOption(b.kind) ? nullptr : CTL_Find(form, uint32_t(b.args[0]));
  const int width = WidthOf(b.kind);
  switch (b.kind) {
    case 1: case 2: case 3: CTL_SetValue(control, int32_t(Read(Variable(b, 1), width))); break;
    case 4: CTL_SetValue(control, int32_t(b.args[1])); break;
    case 5: case 6: case 7: {
      const int32_t row = int32_t(Read(Variable(b, 2), width));
      CTL_SetValue(control, row);
      // The trigger takes the text of the chosen row; a row without text leaves the trigger as it
      // was.
      if (const char* text = CTL_GetText(control, row)) CTL_SetText(CTL_Find(form, uint32_t(b.args[1])), 0, text);
      break;
    }
    case 11: case 12: case 13: CTL_SetValue(control, Read(Variable(b, 1), width) == b.args[2] ? 1 : 0); break;
    // One set bit of the mask is enough to show on, while After sets or clears all of them: with
    // mask 6 a variable of 2 shows on and, left on, is stored as 6.
    case 21: case 22: case 23: CTL_SetValue(control, (Unsigned(Variable(b, 1), width) & uint64_t(b.args[2])) ? 1 : 0); break;
    case 31: case 32: case 33: CTL_SetValue(control, (Unsigned(Variable(b, 1), width) & uint64_t(b.args[2])) ? 0 : 1); break;
    case 41: case 42: case 43: {
      const int shift = int(b.args[2]), bits = int(b.args[3]);
      if (!BitsFit(shift, bits, width)) break;
      CTL_SetValue(control, int32_t((Unsigned(Variable(b, 1), width) >> shift) & ((1ull << bits) - 1)));
      break;
    }
    case 51: {
      const char* text = static_cast<const char*>(Variable(b, 1));
      const size_t size = size_t(std::max<intptr_t>(b.args[2], 0));
      // The text may fill its buffer without a NUL: strnlen stops at the size, and the string copy
      // supplies the terminator.
      CTL_SetText(control, 0, std::string(text, strnlen(text, size)).c_str());
      break;
    }
    case 52: CTL_SetText(control, 0, reinterpret_cast<const char*>(b.args[1])); break;
    case 53: case 54: case 55: ShowNumber(control, Read(Variable(b, 1), width)); break;
    case 56: ShowNumber(control, b.args[1]); break;
    case 57: {
      char text[kDecimalText] = "";
      NUM_Format(static_cast<const DecimalNumber*>(Variable(b, 1)), text, uint16_t(sizeof text));
      CTL_SetText(control, 0, text);
      break;
    }
    case 60: form->handler = reinterpret_cast<FormHandler>(b.args[0]); break;
    case 61: form->handlerValue = uintptr_t(b.args[0]); break;
    case 62: form->tickMs = int32_t(b.args[0]); break;
    // Flags are added to those the form already has, whereas the handler, its value and the tick
    // replace what was there.
    case 63: form->extraOptions |= uint32_t(b.args[0]); break;
    case 68: case 69: case 70:
      for (int32_t row = 0; row < CTL_GetCount(control) && row < width; ++row) {
        CTL_SetRowValue(control, row, int32_t((Unsigned(Variable(b, 1), width) >> row) & 1));
      }
      break;
    case 71: case 72: case 73: {
      const int32_t elements = int32_t(std::max<intptr_t>(b.args[2], 0));
      const int bytes = width / 8;
      const char* array = static_cast<const char*>(Variable(b, 1));
      for (int32_t row = 0; row < CTL_GetCount(control) && row < elements; ++row) {
        CTL_SetRowValue(control, row, int32_t(Read(array + row * bytes, width)));
      }
      break;
    }
    // Commands 18 and 20 put the clock value into the box; After reads it back with 19 and 21.
    case 74: case 75: CTL_Command(control, 18, intptr_t(*static_cast<const TimeSecs*>(Variable(b, 1)))); break;
    case 76: CTL_Command(control, 20, intptr_t(*static_cast<const TimeSecs*>(Variable(b, 1)))); break;
    case 200:
      if (b.args[1] == 0) CTL_Hide(control);
      else CTL_Show(control, false);
      break;
    default: break;
  }
}

// Stores one control's state in its variable. Kinds 4, 52, 56 and 200 only prepare the form and
// end in the default. Run options must not get here: their first argument would be taken for a
// control's tag.
void After(Form* form, const Binding& b) {
  FormControl* control = CTL_Find(form, uint32_t(b.args[0]));
  if (!control) return;
  const int width = WidthOf(b.kind);
  void* variable = Variable(b, b.kind >= 5 && b.kind <= 7 ? 2 : 1);
  switch (b.kind) {
    case 1: case 2: case 3: Write(variable, width, CTL_GetValue(control)); break;
    case 5: case 6: case 7: Write(variable, width, CTL_GetValue(control)); break;
    case 11: case 12: case 13:
      // Only a control that is on writes, so several can share one variable as a choice: with
      // values 1, 2 and 3 and the second on, it becomes 2. With none on it keeps its value; with
      // several on, the last in the list wins.
      if (CTL_GetValue(control)) Write(variable, width, b.args[2]);
      break;
    case 21: case 22: case 23: case 31: case 32: case 33: {
      const bool on = CTL_GetValue(control) != 0;
      const bool set = b.kind <= 23 ? on : !on;
      const uint64_t value = Unsigned(variable, width);
      Write(variable, width, int64_t(set ? value | uint64_t(b.args[2]) : value & ~uint64_t(b.args[2])));
      break;
    }
    case 41: case 42: case 43: {
      const int shift = int(b.args[2]), bits = int(b.args[3]);
      if (!BitsFit(shift, bits, width)) break;
      const uint64_t field = ((1ull << bits) - 1) << shift;
      // Replaces just the field: shift 4 and 3 bits make it 0x70, so 0x9F with a control value of
      // 5 becomes 0x8F | 0x50 = 0xDF. The last mask keeps a control value too large for the field
      // out of the neighbouring bits.
      const uint64_t value = (Unsigned(variable, width) & ~field) | ((uint64_t(CTL_GetValue(control)) << shift) & field);
      Write(variable, width, int64_t(value));
      break;
    }
    case 51: {
      const size_t size = size_t(std::max<intptr_t>(b.args[2], 0));
      if (size == 0) break;
      const char* text = CTL_GetText(control, 0);
      // The size is capped before it is narrowed to 16 bits, where 65536 would turn into 0.
      STR_CopyN(static_cast<char*>(variable), text ? text : "", uint16_t(std::min<size_t>(size, UINT16_MAX)));
      break;
    }
    case 53: case 54: case 55: Write(variable, width, NumberOf(control)); break;
    case 57: {
      const char* text = CTL_GetText(control, 0);
      NUM_Parse(static_cast<DecimalNumber*>(variable), text && *text ? text : "0");
      break;
    }
    case 68: case 69: case 70: {
      // Starting from the old value keeps the bits that have no row: three rows on an 8-bit
      // variable leave bits 3 to 7 alone.
      uint64_t value = Unsigned(variable, width);
      for (int32_t row = 0; row < CTL_GetCount(control) && row < width; ++row) {
        if (CTL_GetRowValue(control, row)) value |= 1ull << row;
        else value &= ~(1ull << row);
      }
      Write(variable, width, int64_t(value));
      break;
    }
    case 71: case 72: case 73: {
      const int32_t elements = int32_t(std::max<intptr_t>(b.args[2], 0));
      const int bytes = width / 8;
      char* array = static_cast<char*>(variable);
      for (int32_t row = 0; row < CTL_GetCount(control) && row < elements; ++row) {
        Write(array + row * bytes, width, CTL_GetRowValue(control, row));
      }
      break;
    }
    case 74: case 75: *static_cast<TimeSecs*>(variable) = TimeSecs(CTL_Command(control, 19)); break;
    case 76: *static_cast<TimeSecs*>(variable) = TimeSecs(CTL_Command(control, 21)); break;
    default: break;
  }
}

// Bindings that name a variable skip when it is null or the control is
// missing; those of the run's options never skip.
bool Usable(Form* form, const Binding& b) {
  if (IsRunOption(b.kind)) return true;
  if (!CTL_Find(form, uint32_t(b.args[0]))) return false;
  // The second argument of these kinds is passed on as it is and may rightly be 0 (kind 200 hides
  // its control on 0), so it is not tested as a variable's address.
  const bool hasVariable = !(b.kind == 4 || b.kind == 52 || b.kind == 56 || b.kind == 200);
  const int index = b.kind >= 5 && b.kind <= 7 ? 2 : 1;
  return !hasVariable || b.args[index] != 0;
}

}  // namespace

uint32_t GUI_DialogPopupArgs(Form* form, const intptr_t* list, size_t count) {
  std::vector<Binding> bindings;
  if (!form || !ParseList(list, count, &bindings)) {
    DBG_Print(FCC("REPO"), 0, 0, -1, "GUI_DialogPopup: Bad parameters (non-longword aligned tag?)\n");
    return GUI_RESULT_BAD_BINDINGS;
  }
  for (const Binding& binding : bindings) {
    if (Usable(form, binding)) Before(form, binding);
  }
  const uint32_t result = GUI_FormRun(form);
  if (result == kCancel) return result;
  for (const Binding& binding : bindings) {
    // Usable is asked again rather than remembered, so a control that can no longer be found after
    // the run is skipped.
    if (Usable(form, binding) && !IsRunOption(binding.kind)) After(form, binding);
  }
  return result;
}
