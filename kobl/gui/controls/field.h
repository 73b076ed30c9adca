// Text fields: the editing record, typing, the caret keys, the selection,
// the form's undo copy and the clipboard, and the field's drawing.
//
// The field's text is its control's texts[0] (made when first edited), in
// the program's 8-bit text. Every routine accepts a missing form or field,
// a control that is not a 'FELD' and one of another form, and then does
// nothing (FIELD_Command: -1). Positions that the program left outside the
// text (a shorter CTL_SetText) are clamped before use.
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
  int32_t penAt;        // where the pen went down: the anchor of a drag
};

// The field takes the focus (mode as CTL_SetValue: 1 keep the selection,
// 2 caret at the start of the selection, 3 select all, 4 select all unless
// the selection is empty and at the end, 5 caret at the selection's end) or
// loses it (0). Taking it makes the field's state on first use, sets
// form->focused to the field's index (a field that had it loses it first),
// shows the caret and starts a new typing step for the undo copy; losing
// it hides the caret and sets form->focused to -1 if it was this field.
// Both redraw the field.
void FIELD_Focus(Form* form, FormControl* field, int32_t mode);
// Draws the field inside its rectangle (the frame in the margin around it
// is the control's) into form->surface and shows that area: the form's fill
// colour (given by the description) or body colour behind, the text in the
// field's font and the form's text colour (black unless given), one line
// scrolled sideways or, with Mlin, wrapped lines scrolled by lines; the
// selection on the scheme's yellow (slot 21); an underline per row with
// Undr (slot 18); bullets for Mask; the caret, a 1-pixel bar, when the field
// is focused, caretShown and nothing is selected. Nothing for a hidden or
// unusable field or without a surface.
void FIELD_Paint(Form* form, FormControl* field);
// The pen went down on the field at (x, y), relative to the form: the
// field takes the focus and the caret goes to the character boundary
// nearest the pen (SAll: everything is selected). False, touching nothing,
// for a hidden, unusable, not editable or NTap field.
bool FIELD_PenDown(Form* form, FormControl* field, int32_t x, int32_t y);
// The pen moved while the field holds it: the selection spans from where
// the pen went down to the pen, scrolling to follow it past the edges.
void FIELD_PenTrack(Form* form, FormControl* field, int32_t x, int32_t y);
// A key reaching the focused field: typing, Backspace, Delete, the caret
// keys (MVLF, MVRT with Shift and Alt; MVUP, MVDN in multi-line fields).
// False when the field leaves the key to the form (a caret key that cannot
// move, Tab or Enter in a one-line field, a key the field refuses); always
// false for an unfocused, hidden or not editable field. The rules are
// FEDIT_Key's (fieldedit.h). A typed change takes the form's undo copy
// first when it starts a new run: something was selected, or the caret is
// not where the last typed change left it, or the copy is another field's.
bool FIELD_Key(Form* form, FormControl* field, uint32_t key, uint32_t modifiers);
// Once a second while focused: toggles the caret and redraws.
void FIELD_Blink(Form* form, FormControl* field, uint32_t second);
// The field operations of CTL_Command: 1 cut, 2 copy, 3 paste, 4 select
// all, 5 undo, 11 get the selection (into *arg1, *arg2), 12 set it, 13
// insert text, 14 delete the selection, 15 options from bits, 27 save the
// undo copy.
//
// Copy and cut put the selection on the clipboard as 16-bit text (-1 when
// the clipboard refuses it; cut then deletes nothing). Paste takes the
// clipboard's text, each character the 8-bit text lacks as '?', and
// inserts it, like 13 (arg1: NUL-terminated 8-bit text; -1 for none), in
// place of the selection under the rules of typing: CR dropped, LF and Tab
// only in Mlin fields, the numeric filter, other control characters
// dropped, and cut to what keeps the text within maxChars. Cut, paste,
// insert and delete take the form's undo copy before they change
// anything; undo swaps the field's text and selection with the copy, only
// when the copy is this field's, so that a second undo restores the
// change. 12 clamps arg1 and arg2 to the text and puts them in order. 15
// sets or clears Undr (bit 1), NTap (2), Numb (4) and Nedt (8). Cut,
// paste, undo, 13 and 14 return -1 for a field that is not editable; every
// operation returns 0 otherwise (also when there was nothing to do), and
// -1 for another operation.
intptr_t FIELD_Command(Form* form, FormControl* field, int32_t operation, intptr_t arg1, intptr_t arg2);
