// Text fields: the editing record, typing, the caret keys, the selection,
// the form's undo copy and the clipboard, and the field's drawing.
#pragma once

#include <cstdint>
#include <string>

#include "gui/form/form.h"

struct CtlFieldState {
  int32_t caret;        // index into the text
  int32_t start, end;   // the selection, start <= end; equal: none
  int32_t anchor;       // the end the selection grows from with Shift
  int32_t scroll;       // first line shown (multi-line) or first pixel column (one line)
  bool caretShown;      // the blink's phase
  uint32_t blinkSecond; // the second the caret last blinked in
  int32_t typedAt;      // where the last typed change left the caret, -1 for none
};

// The field takes the focus (mode as CTL_SetValue: 1 keep the selection,
// 2 caret at the start of the selection, 3 select all, 4 select all unless
// the selection is empty and at the end, 5 caret at the selection's end) or
// loses it (0).
void FIELD_Focus(Form* form, FormControl* field, int32_t mode);
void FIELD_Paint(Form* form, FormControl* field);
bool FIELD_PenDown(Form* form, FormControl* field, int32_t x, int32_t y);
void FIELD_PenTrack(Form* form, FormControl* field, int32_t x, int32_t y);
// A key reaching the focused field: typing, Backspace, Delete, the caret
// keys (MVLF, MVRT with Shift and Alt; MVUP, MVDN in multi-line fields).
// False when the field leaves the key to the form (a caret key that cannot
// move, Tab or Enter in a one-line field, a key the field refuses).
bool FIELD_Key(Form* form, FormControl* field, uint32_t key, uint32_t modifiers);
// Once a second while focused: toggles the caret and redraws.
void FIELD_Blink(Form* form, FormControl* field, uint32_t second);
// The field operations of CTL_Command: 1 cut, 2 copy, 3 paste, 4 select
// all, 5 undo, 11 get the selection (into *arg1, *arg2), 12 set it, 13
// insert text, 14 delete the selection, 15 options from bits, 27 save the
// undo copy.
intptr_t FIELD_Command(Form* form, FormControl* field, int32_t operation, intptr_t arg1, intptr_t arg2);
