// Form bitmaps (FBMP): the 'BMAP' resource named by Imag, else numbered by
// Bmap, centred in the control.
#pragma once

#include "gui/form/form.h"

void BITMAPCTL_Paint(Form* form, FormControl* control);
