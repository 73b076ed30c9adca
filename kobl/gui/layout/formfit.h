// The fitting search: the largest spacing scale at which nothing collides
// and, for an alert or a modal form whose height is auto (not AMax), the
// smallest height, between 48 units and the screen area's height less 20
// units, at which it still fits.
#pragma once

#include <cstdint>

#include "gui/form/form.h"

// Whether the search of the height applies to the form.
bool FORM_FitsHeight(const Form& form);

// Searches and ends with the form laid out at what it found: the largest
// collision-free scale, or scale 0 when every scale collides; then the
// smallest fitting height with its width. Returns the layouts it made.
int32_t FORM_Fit(Form* form);
