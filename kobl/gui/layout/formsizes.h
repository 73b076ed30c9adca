// The automatic sizes of controls: what an Auto width or height adds to
// its given value, measured from the control's texts in its font at the
// current text size.
#pragma once

#include <cstdint>

#include "gui/form/form.h"

struct FormSizer {
  int32_t unitScale;  // U
  int32_t scale;      // the spacing scale S
};

// The inset percentage of a value: 0 for AMin, 125 for AMax, 100 for
// AStd, S for a plain Auto.
int32_t FORM_InsetPercent(uint16_t flags, int32_t scale);

// The auto width of the kinds that do not fill (0 for those that do, and
// for kinds without one).
int32_t FORM_AutoWidth(const FormSizer& sizer, const FormControl& control, uint16_t flags);

// A filling width cut back to the widest text, for labels, check boxes
// and messages; other kinds keep it.
int32_t FORM_ShrunkWidth(const FormSizer& sizer, const FormControl& control, int32_t fill);

// The auto height at the given width (0 for kinds without one).
int32_t FORM_AutoHeight(const FormSizer& sizer, const FormControl& control, int32_t width, uint16_t flags);

// The widest of the texts, each measured up to its first line feed; at
// least 1.
int32_t FORM_WidestText(const FormControl& control);
