// The reader of form descriptions: a 'FORM' or 'ALRT' record walked into a
// Form and its controls. Nothing is read outside the record's bytes; the
// expressions of the geometry are kept, for the layout engine to evaluate.
#pragma once

#include <cstdint>

#include "gui/form/form.h"
#include "machine/types.h"

// What FORM_Read does.
enum : uint32_t {
  FORM_READ_CONTROLS = 0x1,  // create the controls
  FORM_READ_GEOMETRY = 0x2,  // lay the form out at the standard spacing scale
  FORM_READ_FLAGS = 0x4,     // apply the flag elements to the controls' flag words
  FORM_READ_TEXTS = 0x8,     // take the texts
  FORM_READ_ALL = 0xF,
};

// Reads the record of size bytes into form, whose type, resource id and
// sequence number the caller has set (an Iden of Auto takes the sequence
// number). ERR_GUI_CANNOT_BUILD, with the form's fields partly set, when
// the record is not of the form's type or an element's length lies; the
// reason goes to the 'REPO' debug channel.
ErrCode FORM_Read(Form* form, const uint8_t* record, uint32_t size, uint32_t options);
