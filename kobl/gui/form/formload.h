// Loading a form: its record found in the resource stream, read, and laid
// out at what the forms cache remembers for this screen and text size, or
// fitted and remembered when the cache has nothing.
#pragma once

#include <cstdint>

#include "gui/form/form.h"
#include "machine/types.h"

enum : uint32_t {
  FORM_LOAD_BOTTOM = 0x1,           // no form stands below it
  FORM_LOAD_OVER = 0x2,             // it opens over another form
  FORM_LOAD_NO_CACHE = 0x80000000,  // neither read nor write the cache
};

// How the last layout of a form came about, for tools and tests.
struct FormLayoutReport {
  bool fromCache;   // laid out once with the cached scale and size
  int32_t layouts;  // layouts the fitting search made (0 from the cache)
};

// Loads the 'FORM' or 'ALRT' resource with that id or four-character name.
// Without FORM_LOAD_BOTTOM or FORM_LOAD_OVER the program's first form is
// taken for the bottom form.
// message, when not null, replaces the text of the alert's MESS control
// (the caller has formatted it). ERR_FAILED when the resource is missing,
// ERR_GUI_CANNOT_BUILD when its record is damaged (said on 'REPO').
ErrCode FORM_Load(Form** out, FourCharCode type, uint32_t idOrName, uint32_t options, const char* message,
                  FormLayoutReport* report = nullptr);

// Lays a loaded form out again for the screen and text size now in force:
// from the cache, or fitted and stored.
void FORM_LayoutForScreen(Form* form, FormLayoutReport* report = nullptr);

// Frees the form and clears the variable; nothing for none.
void FORM_Free(Form** var);
