// Decimal numbers: money amounts and chart values as a 32-bit magnitude with
// a power of the radix, so that amounts such as 0.30 keep their decimal
// digits exactly. Only integer arithmetic is used; there is no floating point
// anywhere in this module.
//
// A value has many representations (12.5 is 125 with exponent -1, or 12500
// with exponent -3); a zero magnitude is zero whatever the exponent and sign.
// The routines keep magnitudes below 2^31 - 1 and usually at least nine
// significant digits, so results carry about nine digits, not more.
//
// Results that are error codes are negative: read as 16-bit words they are
// the module's block 0xFE00..0xFEFF.
#pragma once

#include <cstddef>
#include <cstdint>

struct DecimalNumber {
  uint32_t magnitude;  // absolute value of the digits
  int16_t exponent;    // value = magnitude x radix^exponent
  uint8_t negative;    // 1 when the value is negative
  uint8_t radix;       // 0 or 10 mean 10; other radices are carried, not formatted
};

// Records and preference blocks hold these eight bytes as they are.
static_assert(sizeof(DecimalNumber) == 8);

// A whole number, in base 10 unless another radix is given.
constexpr DecimalNumber NUM_FromWhole(int32_t value, uint8_t radix = 10) {
  const uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
  return DecimalNumber{magnitude, 0, uint8_t(value < 0), radix};
}
static_assert(offsetof(DecimalNumber, magnitude) == 0);
static_assert(offsetof(DecimalNumber, exponent) == 4);
static_assert(offsetof(DecimalNumber, negative) == 6);
static_assert(offsetof(DecimalNumber, radix) == 7);

constexpr int16_t NUM_ERR_TEXT_SIZE = -512;       // 0xFE00: the text does not fit
constexpr int16_t NUM_ERR_RADIX = -384;           // 0xFE80: radices differ or cannot be used
constexpr int16_t NUM_ERR_OPERATOR = -383;        // 0xFE81: unknown operator
constexpr int16_t NUM_ERR_DIVIDE_BY_ZERO = -382;  // 0xFE82
constexpr int16_t NUM_ERR_EXPONENT = -381;        // 0xFE83: the exponent leaves the 16-bit range
constexpr int16_t NUM_ERR_ARGUMENT = -380;        // 0xFE84: null, out of range or unknown type

// An operator of NUM_Op: one or two characters, the first in the high byte
// ("=" is 0x003D, "+=" is 0x2B3D).
template <size_t N>
requires(N == 2 || N == 3)
constexpr uint16_t NUM_OPCODE(const char (&code)[N]) {
  if constexpr (N == 2) return uint8_t(code[0]);
  return uint16_t((uint8_t(code[0]) << 8) | uint8_t(code[1]));
}

constexpr uint16_t NUM_ASSIGN = NUM_OPCODE("=");
constexpr uint16_t NUM_ADD = NUM_OPCODE("+=");
constexpr uint16_t NUM_SUBTRACT = NUM_OPCODE("-=");
constexpr uint16_t NUM_MULTIPLY = NUM_OPCODE("*=");
constexpr uint16_t NUM_DIVIDE = NUM_OPCODE("/=");
constexpr uint16_t NUM_WHOLE = NUM_OPCODE("#");   // assign the whole-number part
constexpr uint16_t NUM_ROUND = NUM_OPCODE("##");  // round half away from zero
constexpr uint16_t NUM_LESS = NUM_OPCODE("<");
constexpr uint16_t NUM_GREATER = NUM_OPCODE(">");
constexpr uint16_t NUM_EQUAL = NUM_OPCODE("==");
constexpr uint16_t NUM_NOT_EQUAL = NUM_OPCODE("!=");
constexpr uint16_t NUM_LESS_EQUAL = NUM_OPCODE("<=");
constexpr uint16_t NUM_GREATER_EQUAL = NUM_OPCODE(">=");

// Item types of the chart engine's typed arrays.
enum : int16_t {
  NUM_ITEM_INT32 = 1,
  NUM_ITEM_DATE = 2,  // TimeSecs, shown as the short date
  NUM_ITEM_INT16 = 3,
  NUM_ITEM_INT8 = 4,
  NUM_ITEM_DECIMAL = 5,
  NUM_ITEM_TEXT = 6,   // const char*, shown as the text
  NUM_ITEM_TIME = 7,   // TimeSecs, shown as the time of day
  NUM_ITEM_DAY = 8,    // TimeSecs, shown as the day of the month
  NUM_ITEM_MONTH = 9,  // TimeSecs, shown as month and year
};

// Moves x's representation towards the target exponent and returns the
// exponent reached. Upwards the magnitude is divided by the radix, which
// without truncate stops at the first digit that would be lost; downwards it
// is multiplied while it stays below 0x7FFFFFFF, so a target of -100 keeps as
// many digits as fit. A zero takes the target (0 for a target of +-32767).
// A radix-1 value keeps its representation. Returns 0 for a null x.
int16_t NUM_Scale(DecimalNumber* x, int16_t target, bool truncate);

// a op= b; b is never changed and may be a itself. Returns 0 after "=",
// "+=", "-=", "*=", "/=" and "#"; the rounded whole number after "##" (a
// holds it; beyond the 32-bit range the result is +-0x7FFFFFFF); 1 or 0 for
// the comparisons, which leave a as it is. On an error a is unchanged:
// NUM_ERR_OPERATOR, NUM_ERR_RADIX when a and b have different radices (0 and
// 10 are the same) or radix 1, NUM_ERR_DIVIDE_BY_ZERO, NUM_ERR_EXPONENT when
// the result's exponent leaves the 16-bit range, NUM_ERR_ARGUMENT for null.
int32_t NUM_Op(DecimalNumber* a, uint16_t op, const DecimalNumber* b);

// Reads a number from the start of text: an optional '-' as the very first
// character, digits, and one decimal point ('.' or ','); any other
// character, or a second point, ends it. Digits beyond what the magnitude
// holds raise the exponent before the point and are dropped after it.
// x becomes the number (radix 10; 0 when nothing is read). Returns the count
// of characters read.
uint16_t NUM_Parse(DecimalNumber* x, const char* text);

// Writes x with '.' as the decimal point and a leading '-' when negative; a
// zero is "0". size counts the NUL. Returns 0; NUM_ERR_RADIX ("" written)
// for a radix other than 10; NUM_ERR_TEXT_SIZE when the text does not fit,
// the buffer then holding as much of "OVR" as fits; NUM_ERR_ARGUMENT for a
// null x or buffer.
int16_t NUM_Format(const DecimalNumber* x, char* buffer, uint16_t size);

// round((v - a) x n / d) in the 16-bit range: the pixel offset of v on an
// axis that starts at a, spans d and is n pixels long. 0 when d is zero or
// an argument is missing or of another radix.
int16_t NUM_MapRange(const DecimalNumber* v, const DecimalNumber* a, const DecimalNumber* d,
                     int16_t n);

// x becomes item `index` of a typed array. Integers take exponent 0 and
// their sign; TimeSecs items become whole minutes (value div 60). A text
// pointer does not fit a 32-bit magnitude here: x carries its low 32 bits in
// the magnitude, the next 24 in the exponent and sign bytes, and radix 1, so
// that arithmetic refuses it and only NUM_Label reads it back. Returns 0, or
// NUM_ERR_ARGUMENT (x zero) for an unknown type, a null array, a negative
// index or a pointer beyond 56 bits.
int16_t NUM_FromItem(DecimalNumber* x, int16_t itemType, const void* items, int32_t index);
// The radix of a text item's value from NUM_FromItem: arithmetic refuses
// it, so that no computed value is ever taken for a pointer.
constexpr uint8_t NUM_TEXT_RADIX = 1;

// Width in pixels of `length` characters of text in a font. Text drawing
// provides it; the library's numbers stay below the graphics layer.
using NumTextWidthFn = int16_t (*)(const char* text, uint16_t length, int32_t font,
                                   uintptr_t user);
struct NumTextMeasure {
  NumTextWidthFn width;
  uintptr_t user;
};

// The label of x on a chart axis: the prefix, x shown by item type, the
// suffix. Dates, times, days and months take x as whole minutes; numbers are
// cut to `decimals` decimals (1000 or more keeps them as they are) and
// written with NUM_Format. When width is given it receives the label's width
// from measure (0 without one) in the font. Returns 0, NUM_ERR_TEXT_SIZE when
// the label was cut to size (size counts the NUL), NUM_ERR_RADIX for a
// number of another radix, NUM_ERR_ARGUMENT for a null x or buffer, or for
// a text label of a value that is no text item (its text left empty).
int16_t NUM_Label(const DecimalNumber* x, int16_t decimals, char* buffer, uint16_t size,
                  int16_t* width, int32_t font, int16_t itemType, const char* prefix,
                  const char* suffix, const NumTextMeasure* measure);

// x = the sine or cosine of an angle in radians, exponent -7, from the
// series x - x^3/6 + x^5/120 on the angle folded into the first quadrant,
// limited to 1.0. x may be the angle itself. Returns 0; NUM_ERR_RADIX (x
// zero) for an angle not in radix 10; NUM_ERR_ARGUMENT for null.
int16_t NUM_Sin(DecimalNumber* x, const DecimalNumber* angle);
int16_t NUM_Cos(DecimalNumber* x, const DecimalNumber* angle);

// The record form: the magnitude and the exponent big-endian, the sign and
// radix bytes as they are, eight bytes in all. Null pointers do nothing.
constexpr uint16_t NUM_RECORD_SIZE = 8;
void NUM_ToRecord(const DecimalNumber* x, uint8_t* record);
void NUM_FromRecord(DecimalNumber* x, const uint8_t* record);

// The record packer: one field of a record layout, by its offset in the
// caller's in-memory structure (offsetof) and its size. In the record the
// fields follow each other in list order, each starting at an even offset
// (a pad byte of 0 after an odd size). Items of 2 and 4 bytes are
// big-endian integers, items of 8 bytes DecimalNumbers, any other size is
// copied as it is.
struct NumRecordField {
  uint16_t offset;
  uint16_t size;
};

// The record length of a layout: every field starts at an even offset.
constexpr int32_t NUM_RecordLength(const NumRecordField* fields, uint16_t count) {
  int32_t offset = 0;
  for (uint16_t i = 0; i < count; ++i) offset = (offset + 1) / 2 * 2 + fields[i].size;
  return offset;
}

// Both return the record length of the layout, or NUM_ERR_ARGUMENT, having
// written nothing, for a null pointer or a layout longer than recordSize.
int32_t NUM_PackRecord(uint8_t* record, uint16_t recordSize, const void* fromStruct,
                       const NumRecordField* fields, uint16_t count);
int32_t NUM_UnpackRecord(void* toStruct, const uint8_t* record, uint16_t recordSize,
                         const NumRecordField* fields, uint16_t count);
