// Pop-up triggers (PTRG: the current text with a drop-down mark; its list
// is opened by the runtime through the Lstg behaviour) and string boxes
// (STRG: the text in a box). Both take the press of button.h.
#pragma once

#include "gui/form/form.h"

void TRIGGER_Paint(Form* form, FormControl* control);
void STRINGBOX_Paint(Form* form, FormControl* control);
