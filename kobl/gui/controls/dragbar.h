// Drag bars (VDRG upright, HDRG level): a track and a knob whose position
// is the value, 0..DMax. The knob stands for DNob of DMax + DNob along the
// track (a scroll bar's thumb), at least a few pixels long.
#pragma once

#include <cstdint>

#include "gui/form/form.h"

void DRAG_Paint(Form* form, FormControl* control);
// A tap on the track before or after the knob moves the value by DNob (at
// least 1) towards the tap; the pen on the knob drags it: the value follows
// the pen and every change sends GUI_EVENT_DRAG (id, control, kind, x, y).
// The bar is used when the pen is lifted.
bool DRAG_PenDown(Form* form, FormControl* control, int32_t x, int32_t y);
void DRAG_PenTrack(Form* form, FormControl* control, int32_t x, int32_t y);
bool DRAG_PenRelease(Form* form, FormControl* control, int32_t x, int32_t y);
// The arrows along the bar (MVUP, MVDN upright; MVLF, MVRT level) step the
// value by 1; false at the end it is going to, and for other keys.
bool DRAG_Key(Form* form, FormControl* control, uint32_t key, uint32_t modifiers);
// The value clamped to 0..DMax.
int32_t DRAG_Clamp(const FormControl& control, int32_t value);
