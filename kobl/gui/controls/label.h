// Labels (LABL: of several texts only the current one, the value its
// index) and an alert's message (MESS), in their fonts.
#pragma once

#include "gui/form/form.h"

// One line is aligned as the flags say (left unless Raln), vertically
// centred; longer texts wrap to the width.
void LABEL_Paint(Form* form, FormControl* control);
// The message wrapped to its width.
void MESSAGE_Paint(Form* form, FormControl* control);
