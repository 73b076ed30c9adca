// The library's colour picker, form 10001: a palette of swatches, the
// current colour marked and shown as a sample; the choice follows the pen
// and the keyboard's selection (arrows and Tab), Enter takes it, Escape
// leaves it. Colours are 0x00RRGGBB; the top byte is ignored.
#pragma once

#include <cstdint>

#include "gui/form/form.h"

// Runs the picker on *rgb (its swatch marked and selected when the palette
// holds it, else no swatch marked and OK selected), under title when one is
// given and not empty, else the form's. 0 after OK, with *rgb the colour
// chosen (the one it had when nothing was chosen); -1 after Cancel, and
// when rgb is null or the form cannot be loaded or run: *rgb unchanged.
int32_t GUI_DialogColor(uint32_t* rgb, const char* title);

// A control's colour picker (the behaviour CPck): opens the picker on the
// control's colour (CTL_Command 17) and, after OK, keeps the colour chosen
// with it (CTL_Command 16) and draws it again. Nothing for a null control.
// The control shows the colour when its form's handler paints it on event
// 17, e.g. with GUI_DrawColorSwatch: no control kind paints a kept colour.
void GUI_PickColorInto(FormControl* control);

// Paints the control's rectangle in rgb inside a dark frame, into its
// form's surface, and puts it on the screen; what a handler answering event
// 17 for a colour's control calls. Nothing for a null control or one
// without a form or surface.
void GUI_DrawColorSwatch(FormControl* control, uint32_t rgb);
