// Conversion between the program's 8-bit text and the platform's 16-bit text.
//
// The 8-bit text is Latin-1 with the euro sign at 0x80 and the bullet at
// 0x95; widening maps those two to U+20AC and U+2022 and every other byte to
// the code point of the same value. Narrowing keeps the low byte of each
// unit, so the two additions do not survive a round trip (U+20AC comes back
// as 0xAC, U+2022 as 0x22).
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/types.h"

WideChar STR_WidenChar(uint8_t c);
uint8_t STR_NarrowChar(WideChar c);

// Widens the NUL-terminated 8-bit text at the start of buffer in place.
// Returns -1, leaving the text as it was, if the buffer cannot hold
// 2 * (length + 1) bytes; 0 otherwise. The buffer needs no 16-bit alignment.
int16_t STR_ToWide(void* buffer, uint32_t sizeInBytes);
// Narrows in place the 16-bit text at the start of buffer, up to its 0 unit
// or sizeInBytes / 2 units, and always ends the result with a NUL inside the
// buffer. Returns 0, or -1 for a null buffer.
int16_t STR_ToNarrow(void* buffer, uint32_t sizeInBytes);

// Converted copies in static buffers, two per function used in turn: a result
// stays valid until the same function has been called twice more. Longer text
// is cut to 499 wide or 999 narrow characters; null text gives empty text.
const WideChar* STR_ToWideTemp(const char* text);
const char* STR_ToNarrowTemp(const WideChar* text);

// The UTF-8 form of one 8-bit character (its widened code point): 1 to 3
// bytes in out, their count returned.
constexpr size_t STR_UTF8_CHAR_MAX = 3;
size_t STR_CharToUtf8(uint8_t c, char out[STR_UTF8_CHAR_MAX]);
// The 8-bit character of a code point, the reverse of STR_WidenChar; -1 for
// a code point the 8-bit text has no character for (0x80 and 0x95 among
// them, whose bytes stand for the euro sign and the bullet).
int16_t STR_CharFromCodePoint(uint32_t codePoint);

size_t STR_WideLen(const WideChar* text);  // units before the 0 unit; 0 for null
