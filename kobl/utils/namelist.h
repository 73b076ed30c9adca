// Name lists: a growable list of texts, each entry one memory block holding a
// fixed number of caller bytes ("extra") followed by the NUL-terminated text.
// Used for short lists such as the file chooser's and list controls'.
#pragma once

#include <cstdint>

#include "machine/types.h"

struct NameList;

// An empty list with room for 5 entries.
ErrCode NL_New(NameList** out, uint16_t extraSize);
// Replaces the entry at index, or appends one when index == count. A null
// text removes the entry at index and closes the gap; a null extra stores
// zero bytes. ERR_NL_INDEX for an index outside the list (or above the count).
ErrCode NL_Set(NameList* list, int32_t index, const char* text, const void* extra);
// text: the entry's text; entry: its block (the extra bytes, then the text).
// Either output may be null. ERR_NL_INDEX outside 0 .. count - 1.
ErrCode NL_Get(const NameList* list, int32_t index, const char** text, void** entry);
int32_t NL_Count(const NameList* list);  // 0 for null
// Releases every entry and the list, and clears the variable.
void NL_Free(NameList** var);
