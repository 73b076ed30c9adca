// The desktop's clipboard: Unicode text in and out (SDL's in a window; a
// process-wide one without a window, so that scripts and tests can paste).
#pragma once

#include <cstddef>

#include "machine/types.h"

// Puts the text (count units of 16-bit text) on the clipboard; false when
// the system refuses.
bool SYS_ClipboardSet(const WideChar* text, size_t count);
// The clipboard's text: at most cap - 1 units and a 0 into out; returns
// the count, 0 for an empty clipboard.
size_t SYS_ClipboardGet(WideChar* out, size_t cap);
