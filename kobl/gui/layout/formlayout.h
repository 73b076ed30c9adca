// The layout engine: the form's and its controls' expressions evaluated
// into pixel rectangles, with the automatic sizes, gaps and placement that
// an Auto value leaves to it. Sizes come from the text module at the current text size; U and
// the screen area from the forms module.
#pragma once

#include <cstdint>

#include "gui/form/form.h"

// The form laid out anew at spacing scale S (0..200): its Rect evaluated
// against the screen area (a non-zero forced width or height replaces the
// one found), the form rules applied, then every control in order.
void FORM_Relayout(Form* form, int16_t scale, int32_t forcedWidth, int32_t forcedHeight);
