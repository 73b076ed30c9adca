// A dialog bound to the program's variables: a list of bindings fills the
// form's controls before it runs and, unless it ends with CANC, writes the
// controls back into the variables in list order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/form/form.h"
#include "machine/types.h"

// The kinds of binding and what follows each in the list. A variable of
// 32, 16 or 8 bits is named by the kind's place in its group of three
// (signed 32 and 16 bits, unsigned 8). A text variable, an array and a check list's bits carry
// their size, so that nothing is written past them.
enum : intptr_t {
  GUI_BIND_END = 0,
  GUI_BIND_VALUE_32 = 1, GUI_BIND_VALUE_16 = 2, GUI_BIND_VALUE_8 = 3,  // control, variable
  GUI_BIND_SET_VALUE = 4,                                             // control, value
  GUI_BIND_LIST_32 = 5, GUI_BIND_LIST_16 = 6, GUI_BIND_LIST_8 = 7,     // list, trigger, variable
  GUI_BIND_EQUALS_32 = 11, GUI_BIND_EQUALS_16 = 12, GUI_BIND_EQUALS_8 = 13,  // control, variable, value
  GUI_BIND_MASK_32 = 21, GUI_BIND_MASK_16 = 22, GUI_BIND_MASK_8 = 23,        // control, variable, mask
  GUI_BIND_NOT_MASK_32 = 31, GUI_BIND_NOT_MASK_16 = 32, GUI_BIND_NOT_MASK_8 = 33,
  GUI_BIND_BITS_32 = 41, GUI_BIND_BITS_16 = 42, GUI_BIND_BITS_8 = 43,  // control, variable, shift, width
  GUI_BIND_TEXT = 51,                    // control, text variable, its size in bytes
  GUI_BIND_SET_TEXT = 52,                // control, text
  GUI_BIND_NUMBER_32 = 53, GUI_BIND_NUMBER_16 = 54, GUI_BIND_NUMBER_8 = 55,  // control, variable
  GUI_BIND_SET_NUMBER = 56,              // control, value
  GUI_BIND_DECIMAL = 57,                 // control, DecimalNumber variable
  GUI_BIND_HANDLER = 60, GUI_BIND_HANDLER_VALUE = 61, GUI_BIND_TICK = 62, GUI_BIND_FLAGS = 63,
  GUI_BIND_CHECKS_32 = 68, GUI_BIND_CHECKS_16 = 69, GUI_BIND_CHECKS_8 = 70,  // check list, variable
  GUI_BIND_ROWS_32 = 71, GUI_BIND_ROWS_16 = 72, GUI_BIND_ROWS_8 = 73,        // list, array, element count
  GUI_BIND_DATE_TIME = 74, GUI_BIND_DATE = 75, GUI_BIND_TIME = 76,           // string box, TimeSecs variable
  GUI_BIND_SHOW = 200,                   // control, flag
};

constexpr uint32_t GUI_RESULT_BAD_BINDINGS = FCC("ERRR");

// Applies the bindings, runs the form (with the options of kinds 60 to 63)
// and writes back unless the result is CANC; the form's result. A binding
// whose control is missing or whose variable is null is skipped; an
// unknown kind stops the list before the form runs: ERRR, and a line on
// 'REPO'.
uint32_t GUI_DialogPopupArgs(Form* form, const intptr_t* list, size_t count);
template <typename... Bindings>
uint32_t GUI_DialogPopup(Form* form, Bindings... bindings) {
  const intptr_t list[] = {(intptr_t)(bindings)..., GUI_BIND_END};
  return GUI_DialogPopupArgs(form, list, sizeof...(Bindings) + 1);
}
