// String and number routines on the program's 8-bit text.
//
// Lengths and sizes are 16-bit, as everywhere in the library: a text longer
// than 65535 characters counts as 65535 long. A null source text counts as
// empty. Comparisons report the difference of the first unequal characters
// taken as signed 8-bit values, so bytes from 0x80 up sort below ASCII.
#pragma once

#include <cstdint>

// Unbounded copy and append; the caller guarantees the room.
void STR_Copy(char* dst, const char* src);
void STR_Cat(char* dst, const char* src);
uint16_t STR_Len(const char* s);  // 0 for null

// size counts the NUL. Copies at most size - 1 characters and always ends
// the text; returns the characters copied. With a null dst nothing is
// written and the result is the count that would be copied. Size 0 writes
// nothing and returns 0.
uint16_t STR_CopyN(char* dst, const char* src, uint16_t size);
// Appends as much of src as fits in size bytes with the NUL and returns the
// new length. A text that already fills size stays as it is.
uint16_t STR_CatN(char* dst, const char* src, uint16_t size);

// Case-sensitive; 0 when equal up to n characters or to a common end.
int16_t STR_CompareN(const char* a, const char* b, uint16_t n);
int16_t STR_Compare(const char* a, const char* b);
// Folds only a to z to upper case before comparing.
int16_t STR_CompareNoCaseN(const char* a, const char* b, uint16_t n);
int16_t STR_CompareNoCase(const char* a, const char* b);

// Number to text; every one returns the length. With a null out only the
// length is computed. The longest decimal text is 11 characters, the longest
// hexadecimal one 8, each plus its NUL.
uint16_t STR_FromLong(char* out, int32_t value);
uint16_t STR_FromHex(char* out, uint32_t value);  // upper case, no leading zeros
// Decimal text cut to size bytes with the NUL, as STR_CopyN does.
uint16_t STR_FromLongN(char* out, int32_t value, uint16_t size);

// Leading decimal number: blanks, an optional sign, digits up to the first
// other character; 0 if there are none. Values beyond the 32-bit range come
// out as INT32_MAX or INT32_MIN.
int32_t STR_ToLong(const char* text);
// Up to eight hexadecimal digits of either case, stopping at any other
// character; no sign and no prefix.
uint32_t STR_HexToLong(const char* text);
