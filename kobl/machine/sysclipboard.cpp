/*
 * Passes clipboard text between the core's callers and the platform layer unchanged.
 */
#include "machine/sysclipboard.h"

#include "plat/platform.h"

bool SYS_ClipboardSet(const WideChar* text, size_t count) { return PLAT_ClipboardSet(text, count); }

size_t SYS_ClipboardGet(WideChar* out, size_t cap) { return PLAT_ClipboardGet(out, cap); }
