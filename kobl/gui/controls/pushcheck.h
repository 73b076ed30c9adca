// Push buttons (PUSH) and check boxes (CHEK): controls that are on or off.
#pragma once

#include <cstdint>

#include "gui/form/form.h"

// Turns a push button on as a tap does: group 0 toggles; in group n it goes
// on and the others of group n go off (each redrawn).
void PUSH_Use(Form* form, FormControl* push);
// The push button on (value 1) with the others of its group off, as
// CTL_SetValue gives it; off (value 0) alone.
void PUSH_SetValue(Form* form, FormControl* push, int32_t value);

void PUSH_Paint(Form* form, FormControl* control);
bool PUSH_PenRelease(Form* form, FormControl* control, int32_t x, int32_t y);
bool PUSH_Key(Form* form, FormControl* control, uint32_t key, uint32_t modifiers);

// The box (15 units wide) with a tick when ticked, then the caption wrapped
// to the rest of the width.
void CHECK_Paint(Form* form, FormControl* control);
bool CHECK_PenRelease(Form* form, FormControl* control, int32_t x, int32_t y);
bool CHECK_Key(Form* form, FormControl* control, uint32_t key, uint32_t modifiers);
