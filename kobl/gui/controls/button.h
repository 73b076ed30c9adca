// Buttons (BUTN, a BTNS row's buttons, REPT) and the pen and key handling
// of every control that is simply pressed and used: pop-up triggers,
// string boxes and hot spots take the same press.
#pragma once

#include <cstdint>

#include "gui/form/form.h"

// The button's face: framed as its flags say (none, bold, rounded), filled
// orange when `on`, the caption centred with its key letter underlined.
void BUTTON_Face(Form* form, const FormControl& control, bool on);

void BUTTON_Paint(Form* form, FormControl* control);
// The press: pressed while the pen is on the control (with its frame);
// a button's value follows it. Release: whether the pen left it inside.
bool BUTTON_PenDown(Form* form, FormControl* control, int32_t x, int32_t y);
void BUTTON_PenTrack(Form* form, FormControl* control, int32_t x, int32_t y);
bool BUTTON_PenRelease(Form* form, FormControl* control, int32_t x, int32_t y);
// SLCT uses the control.
bool BUTTON_Key(Form* form, FormControl* control, uint32_t key, uint32_t modifiers);
