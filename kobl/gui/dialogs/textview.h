// A long text shown in the library's text viewer, read only, until OK.
#pragma once

#include <cstdint>

#include "machine/types.h"

// Shows the string resource (an id or a four-character name) in the text
// viewer form 10000 under the title given, or, without one, under the
// text's first line when that is shorter than 39 characters. The form's
// result; 0 when the string or the form cannot be had.
uint32_t GUI_ShowText(uint32_t stringIdOrName, const char* title);
