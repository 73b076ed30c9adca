/*
 * Turns typed items, text and records into scaled integers, computes with them, and writes them
 * back as labels, pixel offsets or packed records. ScaleTo is the step the rest leans on: it
 * trades digits against exponent so that two values can meet at one exponent or fill the magnitude
 * before a division. NUM_Op checks operator and radix first, and the internal arithmetic below it
 * relies on that. The arithmetic works on copies and assigns its target last, so an error leaves
 * the target as it was. There is no shared mutable state, and calls need no set order beyond
 * filling a value before using it.
 */
#include "utils/decimal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>

#include "machine/bigendian.h"
#include "machine/strformat.h"
#include "machine/strings.h"
#include "machine/timesecs.h"

namespace {

// 2^31 - 1, so a magnitude held within it also fits an int32_t with either sign.
constexpr uint32_t kLargestMagnitude = 0x7FFFFFFF;
constexpr uint8_t kDecimal = 10;
// Targets of NUM_Scale: as many digits as fit, and as few as keep the value.
constexpr int16_t kMostDigits = -100;
constexpr int16_t kFewestDigits = 100;
constexpr int16_t kAnyExponent = 32767;  // a zero given this target takes exponent 0
// A parsed magnitude takes another digit while below this.
constexpr uint32_t kParseRoom = kLargestMagnitude / 10;
// A divisor is cut below radix x this, so that the remainder step keeps
// several digits of the quotient.
constexpr uint32_t kDivisorRoom = 65536;
constexpr std::string_view kOverflowText = "OVR";
constexpr uint16_t kLongestText = 0xFFFF;
constexpr uint32_t kSecondsPerMinute = 60;

// Angles as whole numbers of 10^-7 radians.
constexpr int16_t kAngleExponent = -7;
// The half turn is exactly twice this value and the full turn exactly twice the half, so the
// folding in NUM_Sin lands within a quarter turn, give or take one unit. Changing one of them
// alone would break that.
constexpr uint32_t kQuarterTurn = 15707963;
constexpr uint32_t kHalfTurn = 31415926;
constexpr uint32_t kThreeQuarterTurns = 47123890;
constexpr uint32_t kFullTurn = 62831852;
constexpr uint32_t kOne = 10000000;  // 1.0 at exponent -7

// Labels keep a number's own representation from this many decimals on.
constexpr int16_t kKeepDecimals = 1000;
// Must match the day number that WriteMonthAndYear formats; 22 cannot be taken for a month.
constexpr std::string_view kLabelDay = "22";

// A stored radix of 0 means 10, so code that divides by or compares a radix goes through here and
// never divides by 0.
uint32_t RadixOf(const DecimalNumber& x) { return x.radix == 0 ? kDecimal : x.radix; }

// A zero with its sign byte set does not count as negative, so -0 and 0 compare equal.
bool IsNegative(const DecimalNumber& x) { return x.negative != 0 && x.magnitude != 0; }

// Widened to 64 bits because a magnitude may use all 32 bits, which an int32_t could not negate or
// hold.
int64_t SignedMagnitude(const DecimalNumber& x) {
  return x.negative ? -int64_t(x.magnitude) : int64_t(x.magnitude);
}

// Exponents are summed as int32_t and tested here before they are narrowed; a narrowed one would
// already have wrapped.
bool FitsExponent(int32_t exponent) {
  return exponent >= std::numeric_limits<int16_t>::min() &&
         exponent <= std::numeric_limits<int16_t>::max();
}

DecimalNumber Negated(DecimalNumber x) {
  x.negative = x.negative ? 0 : 1;
  return x;
}

int16_t ScaleTo(DecimalNumber& x, int16_t target, bool truncate) {
  const uint32_t radix = RadixOf(x);
  // Every power of 1 is 1, so no exponent is better than the one there; this
  // also keeps the bits of a carried text pointer intact.
  if (radix == NUM_TEXT_RADIX) return x.exponent;
  // Multiplying a zero never makes it reach the room below, so without this case the downward loop
  // would run all the way to the target.
  if (x.magnitude == 0) {
    x.exponent = (target == kAnyExponent || target == -kAnyExponent) ? 0 : target;
    return x.exponent;
  }
  // Upwards, 1250 with exponent -2 and target 100 becomes 125 with exponent -1; without truncate
  // it stops there, because the 5 would be lost.
  while (x.exponent < target) {
    if (!truncate && x.magnitude % radix != 0) break;
    x.magnitude /= radix;
    ++x.exponent;
    // Once every digit is gone the remaining steps change nothing, so the exponent jumps to the
    // target and ends the loop.
    if (x.magnitude == 0) x.exponent = target;
  }
  // Below this bound one more multiplication stays under kLargestMagnitude. In radix 10 it is
  // 214748364, so 3 with target -100 stops at 300000000 with exponent -8, which is why a filled
  // magnitude has at least nine digits.
  const uint32_t room = kLargestMagnitude / radix;
  while (x.exponent > target && x.magnitude < room) {
    x.magnitude *= radix;
    --x.exponent;
  }
  return x.exponent;
}

// A zero result carries no sign, so that records and comparisons see one zero.
void ClearZeroSign(DecimalNumber& x) {
  if (x.magnitude == 0) x.negative = 0;
}

// Drops trailing digits until the magnitude is at most room.
bool NarrowTo(DecimalNumber& x, uint32_t room) {
  // Each pass cuts one digit. Radix 1 cannot shrink a magnitude and the highest exponent cannot
  // rise, so both end in false instead of an endless loop.
  while (x.magnitude > room) {
    if (RadixOf(x) < 2 || x.exponent == std::numeric_limits<int16_t>::max()) return false;
    ScaleTo(x, int16_t(x.exponent + 1), true);
  }
  return true;
}

// Both operands are brought to one exponent with a digit of headroom, so the
// sum of two magnitudes (each at most 0xFFFFFFFF / radix) cannot overflow.
int32_t Add(DecimalNumber& a, DecimalNumber b) {
  // Worked on as a copy, because a must stay unchanged on an error and its old exponent is needed
  // at the end.
  DecimalNumber sum = a;
  ScaleTo(sum, kMostDigits, false);
  ScaleTo(b, kMostDigits, false);
  // The one extra step is the headroom. For 0.30 + 12.5 the filled exponents are -9 and -8, so
  // both go to -7 as 3000000 and 125000000.
  const int32_t common = std::max(sum.exponent, b.exponent) + 1;
  if (!FitsExponent(common)) return NUM_ERR_EXPONENT;
  ScaleTo(sum, int16_t(common), true);
  ScaleTo(b, int16_t(common), true);
  const int64_t total = SignedMagnitude(sum) + SignedMagnitude(b);
  sum.negative = total < 0;
  sum.magnitude = uint32_t(total < 0 ? -total : total);
  // Returns towards the exponent a came with, without losing digits: 128000000 with exponent -7
  // becomes 1280 with exponent -2, so a sum of amounts keeps its two decimals.
  ScaleTo(sum, a.exponent, false);
  a = sum;
  return 0;
}

// Needs a radix of at least 2, which NUM_Op ensures; with radix 1 the loop that drops digits could
// run forever. Example: 125 with exponent -1 times 3 with exponent -1 gives 375 with exponent -2.
int32_t Multiply(DecimalNumber& a, DecimalNumber b) {
  if (a.magnitude == 0 || b.magnitude == 0) {
    a = DecimalNumber{0, 0, 0, a.radix};
    return 0;
  }
  const uint32_t radix = RadixOf(a);
  const uint32_t room = kLargestMagnitude / radix;
  DecimalNumber product = a;
  if (!NarrowTo(product, room) || !NarrowTo(b, room)) return NUM_ERR_EXPONENT;
  // Both factors are at most kLargestMagnitude / radix here, so the product fits 64 bits with
  // ease.
  uint64_t digits = uint64_t(product.magnitude) * b.magnitude;
  int32_t dropped = 0;
  // Brings the product back within 31 bits; the digits cut off are counted and added to the
  // exponent, so the value keeps its size.
  for (; digits > kLargestMagnitude; ++dropped) digits /= radix;
  const int32_t exponent = int32_t(product.exponent) + b.exponent + dropped;
  if (!FitsExponent(exponent)) return NUM_ERR_EXPONENT;
  product.magnitude = uint32_t(digits);
  product.exponent = int16_t(exponent);
  product.negative = uint8_t(a.negative ^ b.negative);
  a = product;
  return 0;
}

// The divisor cut to fewer than radix x 65536 so that the remainder,
// widened to nine digits and divided once more, adds several more digits.
DecimalNumber ShortDivisor(DecimalNumber d) {
  const uint64_t limit = uint64_t(RadixOf(d)) * kDivisorRoom;
  // Trailing zeros go first because that costs nothing: 1000000 becomes 1 with exponent 6 and
  // needs no cut. A divisor such as 1234567 is then shortened to 123456 with exponent 1.
  ScaleTo(d, kFewestDigits, false);
  while (d.magnitude >= limit && RadixOf(d) > 1 &&
         d.exponent < std::numeric_limits<int16_t>::max()) {
    ScaleTo(d, int16_t(d.exponent + 1), true);
  }
  return d;
}

// Divides in two steps and adds the partial quotients. For 1 / 600007, 1000000000 gives 1666 with
// remainder 388338; that is widened to 388338000 and gives 647 three places lower, together
// 1666647 with exponent -12.
int32_t Divide(DecimalNumber& a, const DecimalNumber& b) {
  if (b.magnitude == 0) return NUM_ERR_DIVIDE_BY_ZERO;
  DecimalNumber dividend = a;
  ScaleTo(dividend, kMostDigits, false);
  const DecimalNumber d = ShortDivisor(b);
  const uint32_t quotient = dividend.magnitude / d.magnitude;
  // The remainder takes the dividend's sign, so that both partial quotients have the same sign and
  // Add lets them grow together. The divisor's sign is applied once, after the sum.
  DecimalNumber rest{dividend.magnitude - quotient * d.magnitude, dividend.exponent,
                     dividend.negative, dividend.radix};
  const int32_t exponent = int32_t(dividend.exponent) - d.exponent;
  if (!FitsExponent(exponent)) return NUM_ERR_EXPONENT;
  DecimalNumber result{quotient, int16_t(exponent), dividend.negative, dividend.radix};
  if (rest.magnitude != 0) {
    ScaleTo(rest, kMostDigits, false);
    rest.magnitude /= d.magnitude;
    const int32_t restExponent = int32_t(rest.exponent) - d.exponent;
    if (!FitsExponent(restExponent)) return NUM_ERR_EXPONENT;
    rest.exponent = int16_t(restExponent);
  } else {
    rest.exponent = kMostDigits;
  }
  if (const int32_t error = Add(result, rest); error != 0) return error;
  result.negative = uint8_t(result.negative ^ b.negative);
  ClearZeroSign(result);
  a = result;
  return 0;
}

// m x radix^e as a whole number, cut toward zero, within +-0x7FFFFFFF.
int32_t SaturatedWhole(const DecimalNumber& x) {
  const uint32_t radix = RadixOf(x);
  uint64_t value = x.magnitude;
  // Stops as soon as the value is 0, so a very low exponent does not cost thousands of divisions.
  for (int32_t e = x.exponent; e < 0 && value != 0; ++e) value /= radix;
  // The value is at most 31 bits before each multiplication and the radix fits a byte, so 64 bits
  // suffice. The loop ends at the first value past the limit, which is then capped: 3 with
  // exponent 9 gives 2147483647.
  for (int32_t e = x.exponent; e > 0 && value <= kLargestMagnitude && radix > 1; --e) {
    value *= radix;
  }
  const auto whole = int32_t(std::min<uint64_t>(value, kLargestMagnitude));
  return IsNegative(x) ? -whole : whole;
}

// b + 0.5 with b's sign, cut toward zero: half away from zero.
int32_t Round(DecimalNumber& a, const DecimalNumber& b) {
  DecimalNumber rounded{1, 0, b.negative, b.radix};
  const bool halved = RadixOf(b) > 1 && Divide(rounded, NUM_FromWhole(2, b.radix)) == 0;
  // If the half cannot be formed or added, b itself is used, and the result is then cut instead of
  // rounded.
  if (!halved || Add(rounded, b) != 0) rounded = b;
  ScaleTo(rounded, 0, true);
  ClearZeroSign(rounded);
  a = rounded;
  return SaturatedWhole(rounded);
}

// -1, 0 or 1 as a is below, equal to or above b, both kept at nine digits at
// a common exponent.
int Order(const DecimalNumber& a, const DecimalNumber& b) {
  DecimalNumber left = a;
  DecimalNumber right = b;
  ScaleTo(left, kMostDigits, false);
  ScaleTo(right, kMostDigits, false);
  // The higher exponent is the one both can reach, since going down might not fit. Digits below it
  // are cut, so 2.147483647 and 2.14748364 compare equal.
  const int16_t common = std::max(left.exponent, right.exponent);
  ScaleTo(left, common, true);
  ScaleTo(right, common, true);
  // The signs come from the operands as given, because a small value may have been cut to zero at
  // the common exponent and would have lost its sign.
  const bool leftNegative = IsNegative(a);
  if (leftNegative != IsNegative(b)) return leftNegative ? -1 : 1;
  const int magnitudes = (left.magnitude > right.magnitude) - (left.magnitude < right.magnitude);
  return leftNegative ? -magnitudes : magnitudes;
}

bool IsComparison(uint16_t op) {
  return op == NUM_LESS || op == NUM_GREATER || op == NUM_EQUAL || op == NUM_NOT_EQUAL ||
         op == NUM_LESS_EQUAL || op == NUM_GREATER_EQUAL;
}

bool IsArithmetic(uint16_t op) {
  return op == NUM_ADD || op == NUM_SUBTRACT || op == NUM_MULTIPLY || op == NUM_DIVIDE;
}

int32_t Holds(uint16_t op, int order) {
  switch (op) {
    case NUM_LESS: return order < 0;
    case NUM_GREATER: return order > 0;
    case NUM_EQUAL: return order == 0;
    case NUM_NOT_EQUAL: return order != 0;
    case NUM_LESS_EQUAL: return order <= 0;
    // Reached for NUM_GREATER_EQUAL; NUM_Op has already turned away unknown operators.
    default: return order >= 0;
  }
}

// Operators that combine a and b; the operands' radices already agree.
int32_t Combine(DecimalNumber& a, uint16_t op, const DecimalNumber& b) {
  switch (op) {
    case NUM_ADD: return Add(a, b);
    case NUM_SUBTRACT: return Add(a, Negated(b));
    case NUM_MULTIPLY: return Multiply(a, b);
    case NUM_DIVIDE: return Divide(a, b);
    default: return Holds(op, Order(a, b));
  }
}

// Appends a parsed digit while the magnitude has room; later digits raise
// the exponent before the point and are dropped after it. False when the
// exponent has no room left.
bool TakeDigit(DecimalNumber& x, uint32_t digit, bool afterPoint) {
  // The largest result of taking a digit is 2147483639, still within 31 bits. "12345678901" fills
  // ten digits as 1234567890, and the last 1 raises the exponent to 1.
  if (x.magnitude < kParseRoom) {
    if (afterPoint) {
      // Zeros after the point count as well: "0.05" lowers the exponent twice and ends as 5 with
      // exponent -2.
      if (x.exponent == std::numeric_limits<int16_t>::min()) return false;
      --x.exponent;
    }
    x.magnitude = x.magnitude * 10 + digit;
  } else if (!afterPoint) {
    if (x.exponent == std::numeric_limits<int16_t>::max()) return false;
    ++x.exponent;
  }
  return true;
}

uint16_t DigitCount(uint32_t magnitude) {
  uint16_t count = 1;
  for (; magnitude >= 10; magnitude /= 10) ++count;
  return count;
}

// Characters NUM_Format writes for a non-zero magnitude.
int32_t FormattedLength(const DecimalNumber& x) {
  const int32_t digits = DigitCount(x.magnitude);
  const int32_t sign = x.negative ? 1 : 0;
  if (x.exponent >= 0) return sign + digits + x.exponent;
  const int32_t decimals = -int32_t(x.exponent);
  return sign + (decimals < digits ? digits + 1 : 2 + decimals);
}

// The caller must have room for FormattedLength characters and the NUL. Trailing zeros are kept,
// so 1280 with exponent -2 is written "12.80".
void WriteFormatted(const DecimalNumber& x, char* out) {
  std::array<char, 10> digits{};
  const uint16_t count = DigitCount(x.magnitude);
  uint32_t rest = x.magnitude;
  // Fills from the last digit backwards, as the remainder by 10 yields the lowest digit first; ten
  // places hold any 32-bit magnitude.
  for (uint16_t i = count; i-- > 0; rest /= 10) digits[i] = char('0' + rest % 10);
  if (x.negative) *out++ = '-';
  const int32_t decimals = -int32_t(x.exponent);
  if (decimals >= count) {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, decimals - count, '0');
    out = std::copy_n(digits.begin(), count, out);
  } else if (decimals > 0) {
    out = std::copy_n(digits.begin(), count - decimals, out);
    *out++ = '.';
    out = std::copy_n(digits.begin() + (count - decimals), decimals, out);
  } else {
    out = std::copy_n(digits.begin(), count, out);
    out = std::fill_n(out, -decimals, '0');
  }
  *out = '\0';
}

// A pointer's low 56 bits spread over magnitude, exponent and sign byte;
// false for a pointer beyond them.
bool FromPointer(const char* text, DecimalNumber* x) {
  const uint64_t bits = reinterpret_cast<uintptr_t>(text);
  if ((bits >> 56) != 0) return false;
  *x = DecimalNumber{uint32_t(bits), int16_t(uint16_t(bits >> 32)), uint8_t(bits >> 48),
                     NUM_TEXT_RADIX};
  return true;
}

// The text a text item carries; false for any other value.
bool ToPointer(const DecimalNumber& x, const char** text) {
  if (x.radix != NUM_TEXT_RADIX) return false;
  // The exponent goes through uint16_t first; widened as a signed value, a negative one would set
  // the higher bits of the pointer.
  const uint64_t bits = uint64_t(x.magnitude) | (uint64_t(uint16_t(x.exponent)) << 32) |
                        (uint64_t(x.negative) << 48);
  *text = reinterpret_cast<const char*>(uintptr_t(bits));
  return true;
}

// A size of 0 marks an unknown type, which NUM_FromItem rejects before it reads anything.
size_t ItemSize(int16_t itemType) {
  switch (itemType) {
    case NUM_ITEM_INT32: return sizeof(int32_t);
    case NUM_ITEM_INT16: return sizeof(int16_t);
    case NUM_ITEM_INT8: return sizeof(int8_t);
    case NUM_ITEM_DECIMAL: return sizeof(DecimalNumber);
    case NUM_ITEM_TEXT: return sizeof(const char*);
    case NUM_ITEM_DATE:
    case NUM_ITEM_TIME:
    case NUM_ITEM_DAY:
    case NUM_ITEM_MONTH: return sizeof(TimeSecs);
    default: return 0;
  }
}

// Copies bytes instead of casting the pointer, so an item need not be aligned for its type.
template <typename T>
T ReadItem(const void* item) {
  T value;
  std::memcpy(&value, item, sizeof value);
  return value;
}

template <typename T>
void WriteItem(void* item, const T& value) {
  std::memcpy(item, &value, sizeof value);
}

bool ReadValue(int16_t itemType, const void* item, DecimalNumber* x) {
  switch (itemType) {
    case NUM_ITEM_INT32: *x = NUM_FromWhole(ReadItem<int32_t>(item)); return true;
    case NUM_ITEM_INT16: *x = NUM_FromWhole(ReadItem<int16_t>(item)); return true;
    case NUM_ITEM_INT8: *x = NUM_FromWhole(ReadItem<int8_t>(item)); return true;
    case NUM_ITEM_DECIMAL: *x = ReadItem<DecimalNumber>(item); return true;
    case NUM_ITEM_TEXT: return FromPointer(ReadItem<const char*>(item), x);
    // Stands for the four time types, since NUM_FromItem lets no unknown type through. 3660
    // seconds become 61 minutes.
    default: *x = NUM_FromWhole(int32_t(ReadItem<TimeSecs>(item) / kSecondsPerMinute)); return true;
  }
}

// x taken as whole minutes, as the TimeSecs of that minute.
TimeSecs MinutesToTime(const DecimalNumber& x) {
  constexpr int64_t kLastMinute = std::numeric_limits<TimeSecs>::max() / kSecondsPerMinute;
  DecimalNumber whole = x;
  ScaleTo(whole, 0, true);
  // A negative count becomes 0, and the upper limit keeps the multiplication by 60 within
  // TimeSecs.
  const int64_t minutes = std::clamp<int64_t>(SaturatedWhole(whole), 0, kLastMinute);
  return TimeSecs(minutes * kSecondsPerMinute);
}

// The month and year: the short date of the 22nd without that "22" and the
// separator next to it.
void WriteMonthAndYear(int16_t month, int16_t year, char* out) {
  TIME_FormatDate(out, month, 22, year, false);
  const std::string_view date(out);
  const size_t day = date.find(kLabelDay);
  if (day == std::string_view::npos) return;
  // Takes the separator before the day, or the one after it when the day comes first: "5/22/2024"
  // becomes "5/2024", and "22.05.2024" becomes "05.2024".
  const size_t from = day == 0 ? 0 : day - 1;
  const size_t count = std::min(kLabelDay.size() + 1, date.size() - from);
  // The ranges overlap, which memmove allows, and the final + 1 moves the NUL along.
  std::memmove(out + from, out + from + count, date.size() - from - count + 1);
}

// The label's middle part for the date and time item types; false for the
// other types.
bool WriteTimeItem(int16_t itemType, const DecimalNumber& x, char* out) {
  int16_t month = 0, day = 0, year = 0, hour = 0, minute = 0;
  TIME_Split(MinutesToTime(x), nullptr, &month, &day, &year, &hour, &minute, nullptr);
  switch (itemType) {
    case NUM_ITEM_DATE: TIME_FormatDate(out, month, day, year, false); return true;
    case NUM_ITEM_TIME: TIME_FormatTime(out, hour, minute); return true;
    case NUM_ITEM_DAY: STR_Format(out, 15, "%hd", day); return true;
    case NUM_ITEM_MONTH: WriteMonthAndYear(month, year, out); return true;
    default: return false;
  }
}

// Appends texts to a bounded buffer and remembers whether any was cut.
class LabelText {
 public:
  LabelText(char* buffer, uint16_t size) : buffer_(buffer), size_(size) { buffer_[0] = '\0'; }

  void Append(const char* text) {
    const uint16_t wanted = STR_Len(text);
    const uint16_t length = STR_CatN(buffer_, text, size_);
    // If the buffer grew by less than the text's length, part of the text was left out. The flag
    // stays set, so a later short text cannot hide an earlier cut.
    if (length - length_ < wanted) cut_ = true;
    length_ = length;
  }

  int16_t AppendNumber(DecimalNumber x, int16_t decimals) {
    // The target exponent is minus the decimals: with 2, 12.345 is cut to "12.34" and 5 is filled
    // up to "5.00". Negative decimals cut whole digits, so -3 turns 12345 into "12000".
    if (decimals < kKeepDecimals) {
      const int32_t exponent =
          std::min<int32_t>(-int32_t(decimals), std::numeric_limits<int16_t>::max());
      ScaleTo(x, int16_t(exponent), true);
    }
    const int16_t result =
        NUM_Format(&x, buffer_ + length_, static_cast<uint16_t>(size_ - length_));
    length_ = STR_Len(buffer_);
    return result;
  }

  int16_t Result() const { return cut_ ? NUM_ERR_TEXT_SIZE : 0; }
  uint16_t Length() const { return length_; }

 private:
  char* buffer_;
  uint16_t size_;
  uint16_t length_ = 0;
  bool cut_ = false;
};

bool LayoutFits(const void* record, const void* native, const NumRecordField* fields,
                uint16_t count, uint16_t recordSize) {
  // A null field list is accepted with a count of 0. The length is checked for the whole layout up
  // front, so nothing is written when it does not fit.
  return record && native && (fields || count == 0) && NUM_RecordLength(fields, count) <= recordSize;
}

// The size alone chooses the conversion, so an 8-byte field is taken to be a DecimalNumber
// whatever the structure holds there.
void PackField(uint8_t* record, const uint8_t* native, uint16_t size) {
  switch (size) {
    case 2: BE_Write16(record, ReadItem<uint16_t>(native)); break;
    case 4: BE_Write32(record, ReadItem<uint32_t>(native)); break;
    case NUM_RECORD_SIZE: {
      const auto value = ReadItem<DecimalNumber>(native);
      NUM_ToRecord(&value, record);
      break;
    }
    default: std::memcpy(record, native, size);
  }
}

void UnpackField(uint8_t* native, const uint8_t* record, uint16_t size) {
  switch (size) {
    case 2: WriteItem(native, BE_Read16(record)); break;
    case 4: WriteItem(native, BE_Read32(record)); break;
    case NUM_RECORD_SIZE: {
      DecimalNumber value{};
      NUM_FromRecord(&value, record);
      WriteItem(native, value);
      break;
    }
    default: std::memcpy(native, record, size);
  }
}

}  // namespace

int16_t NUM_Scale(DecimalNumber* x, int16_t target, bool truncate) {
  return x ? ScaleTo(*x, target, truncate) : 0;
}

int32_t NUM_Op(DecimalNumber* a, uint16_t op, const DecimalNumber* b) {
  if (!a || !b) return NUM_ERR_ARGUMENT;
  // Copied because b may be a itself; x -= x would otherwise read an operand while it is being
  // replaced.
  const DecimalNumber other = *b;
  switch (op) {
    case NUM_ASSIGN: *a = other; return 0;
    case NUM_WHOLE:
      *a = other;
      ScaleTo(*a, 0, true);
      ClearZeroSign(*a);
      return 0;
    case NUM_ROUND: return Round(*a, other);
    default: break;
  }
  if (!IsArithmetic(op) && !IsComparison(op)) return NUM_ERR_OPERATOR;
  // Assigning, cutting and rounding have returned by now, so they work for any radix and a text
  // item can still be copied.
  if (RadixOf(*a) != RadixOf(other) || RadixOf(other) < 2) return NUM_ERR_RADIX;
  return Combine(*a, op, other);
}

uint16_t NUM_Parse(DecimalNumber* x, const char* text) {
  if (!x) return 0;
  DecimalNumber value{0, 0, 0, kDecimal};
  uint16_t read = 0;
  bool afterPoint = false;
  // The limit keeps the 16-bit count from wrapping on very long text. "-12,5x" gives -12.5 and
  // returns 5.
  for (; text && read < kLongestText; ++read) {
    const char c = text[read];
    if (c == '-' && read == 0) {
      value.negative = 1;
    } else if (c == '.' || c == ',') {
      if (afterPoint) break;
      afterPoint = true;
    } else if (c >= '0' && c <= '9') {
      if (!TakeDigit(value, uint32_t(c - '0'), afterPoint)) break;
    } else {
      break;
    }
  }
  *x = value;
  return read;
}

int16_t NUM_Format(const DecimalNumber* x, char* buffer, uint16_t size) {
  if (!buffer) return NUM_ERR_ARGUMENT;
  if (size > 0) buffer[0] = '\0';
  if (!x) return NUM_ERR_ARGUMENT;
  if (RadixOf(*x) != kDecimal) return NUM_ERR_RADIX;
  const int32_t length = x->magnitude == 0 ? 1 : FormattedLength(*x);
  // Equal is already too long, since size includes the NUL.
  if (length >= size) {
    STR_CopyN(buffer, kOverflowText.data(), size);
    return NUM_ERR_TEXT_SIZE;
  }
  if (x->magnitude == 0) {
    STR_Copy(buffer, "0");
  } else {
    WriteFormatted(*x, buffer);
  }
  return 0;
}

int16_t NUM_MapRange(const DecimalNumber* v, const DecimalNumber* a, const DecimalNumber* d,
                     int16_t n) {
  if (!v || !a || !d || d->magnitude == 0) return 0;
  DecimalNumber t = *v;
  if (NUM_Op(&t, NUM_SUBTRACT, a) != 0) return 0;
  // Takes the radix of the difference so that the multiplication accepts it.
  const DecimalNumber pixels = NUM_FromWhole(n, t.radix);
  // Multiplies before dividing so that the division loses as little as possible: v 15, a 10, d 20
  // and n 200 give 5 x 200 / 20 = 50.
  if (NUM_Op(&t, NUM_MULTIPLY, &pixels) != 0 || NUM_Op(&t, NUM_DIVIDE, d) != 0) return 0;
  DecimalNumber rounded{};
  const int32_t offset = Round(rounded, t);
  return int16_t(std::clamp<int32_t>(offset, std::numeric_limits<int16_t>::min(),
                                     std::numeric_limits<int16_t>::max()));
}

int16_t NUM_FromItem(DecimalNumber* x, int16_t itemType, const void* items, int32_t index) {
  if (!x) return NUM_ERR_ARGUMENT;
  *x = DecimalNumber{0, 0, 0, kDecimal};
  const size_t size = ItemSize(itemType);
  if (!items || index < 0 || size == 0) return NUM_ERR_ARGUMENT;
  const auto* item = static_cast<const uint8_t*>(items) + size_t(index) * size;
  return ReadValue(itemType, item, x) ? 0 : NUM_ERR_ARGUMENT;
}

int16_t NUM_Label(const DecimalNumber* x, int16_t decimals, char* buffer, uint16_t size,
                  int16_t* width, int32_t font, int16_t itemType, const char* prefix,
                  const char* suffix, const NumTextMeasure* measure) {
  if (width) *width = 0;
  if (!x || !buffer || size == 0) return NUM_ERR_ARGUMENT;
  LabelText label(buffer, size);
  label.Append(prefix);
  int16_t result = 0;
  std::array<char, 16> item{};
  if (itemType == NUM_ITEM_TEXT) {
    const char* text = nullptr;
    if (!ToPointer(*x, &text)) result = NUM_ERR_ARGUMENT;
    label.Append(text);
  } else if (WriteTimeItem(itemType, *x, item.data())) {
    label.Append(item.data());
  } else {
    result = label.AppendNumber(*x, decimals);
  }
  label.Append(suffix);
  // An error from the value itself takes precedence over a cut label. The suffix and the width are
  // still handled after an error, so the buffer and the width agree.
  if (result == 0) result = label.Result();
  if (width && measure && measure->width) {
    *width = measure->width(buffer, label.Length(), font, measure->user);
  }
  return result;
}

int16_t NUM_Sin(DecimalNumber* x, const DecimalNumber* angle) {
  if (!x || !angle) return NUM_ERR_ARGUMENT;
  if (RadixOf(*angle) != kDecimal) {
    *x = DecimalNumber{0, kAngleExponent, 0, kDecimal};
    return NUM_ERR_RADIX;
  }
  // The angle in 10^-7 radians modulo a full turn; a magnitude too large to
  // reach exponent -7 is reduced digit by digit.
  DecimalNumber units = *angle;
  ScaleTo(units, kAngleExponent, true);
  uint64_t turn = units.magnitude % kFullTurn;
  // turn stays below a full turn, so ten times it fits easily. An angle of 1000 stops at exponent
  // -6 with 57522220 left, and one more step gives 9735532, or 0.9735532 radians.
  for (int32_t e = units.exponent; e > kAngleExponent; --e) turn = turn * 10 % kFullTurn;
  // A turn of 0 becomes a full turn here; the folding below brings it back to 0.
  if (IsNegative(*angle)) turn = kFullTurn - turn;

  bool negate = false;
  // Folds by symmetry: the sine is negative in the second half of the turn, and each quarter
  // mirrors or repeats the first. An angle of 3.0 becomes 0.1415926.
  if (turn > kThreeQuarterTurns) {
    turn = kFullTurn - turn;
    negate = true;
  } else if (turn > kHalfTurn) {
    turn -= kHalfTurn;
    negate = true;
  } else if (turn > kQuarterTurn) {
    turn = kHalfTurn - turn;
  }

  const DecimalNumber first{uint32_t(turn), kAngleExponent, 0, kDecimal};
  DecimalNumber square = first;
  // The results of these calls are not checked because a folded angle keeps the exponents far
  // inside the 16-bit range and the divisors are 6 and 120.
  Multiply(square, first);
  DecimalNumber third = square;
  Multiply(third, first);
  DecimalNumber fifth = third;
  Multiply(fifth, square);
  Divide(third, NUM_FromWhole(6));
  Divide(fifth, NUM_FromWhole(120));
  DecimalNumber sine = first;
  Add(sine, Negated(third));
  Add(sine, fifth);
  ScaleTo(sine, kAngleExponent, true);
  // Near a quarter turn the three terms add up to about 1.0045, so the cap is needed. It compares
  // bare magnitudes and therefore must follow the scaling to exponent -7.
  sine.magnitude = std::min(sine.magnitude, kOne);
  sine.negative = uint8_t(negate && sine.magnitude != 0);
  *x = sine;
  return 0;
}

int16_t NUM_Cos(DecimalNumber* x, const DecimalNumber* angle) {
  if (!x || !angle) return NUM_ERR_ARGUMENT;
  DecimalNumber shifted = *angle;
  const DecimalNumber quarterTurn{kQuarterTurn, kAngleExponent, 0, angle->radix};
  // Uses cos(x) = sin(x + a quarter turn). An angle of another radix skips the addition and goes
  // on to NUM_Sin, which zeroes x and returns the error.
  if (RadixOf(shifted) == kDecimal) {
    if (const int32_t error = Add(shifted, quarterTurn); error != 0) return int16_t(error);
  }
  return NUM_Sin(x, &shifted);
}

void NUM_ToRecord(const DecimalNumber* x, uint8_t* record) {
  if (!x || !record) return;
  BE_Write32(record, x->magnitude);
  BE_Write16(record + 4, uint16_t(x->exponent));
  record[6] = x->negative;
  record[7] = x->radix;
}

void NUM_FromRecord(DecimalNumber* x, const uint8_t* record) {
  if (!x || !record) return;
  *x = DecimalNumber{BE_Read32(record), int16_t(BE_Read16(record + 4)), record[6], record[7]};
}

int32_t NUM_PackRecord(uint8_t* record, uint16_t recordSize, const void* fromStruct,
                       const NumRecordField* fields, uint16_t count) {
  if (!LayoutFits(record, fromStruct, fields, count, recordSize)) return NUM_ERR_ARGUMENT;
  const auto* native = static_cast<const uint8_t*>(fromStruct);
  int32_t offset = 0;
  for (uint16_t i = 0; i < count; ++i) {
    // The pad byte is written before the next field, not after the odd one, so a record ending in
    // an odd field gets none. Sizes 1, 4 and 3 start at 0, 2 and 6 and give a length of 9.
    if (offset % 2 != 0) record[offset++] = 0;
    PackField(record + offset, native + fields[i].offset, fields[i].size);
    offset += fields[i].size;
  }
  return offset;
}

int32_t NUM_UnpackRecord(void* toStruct, const uint8_t* record, uint16_t recordSize,
                         const NumRecordField* fields, uint16_t count) {
  if (!LayoutFits(record, toStruct, fields, count, recordSize)) return NUM_ERR_ARGUMENT;
  auto* native = static_cast<uint8_t*>(toStruct);
  int32_t offset = 0;
  for (uint16_t i = 0; i < count; ++i) {
    // Must step over the same pad bytes that NUM_PackRecord writes, whose value is not looked at.
    offset = (offset + 1) / 2 * 2;
    UnpackField(native + fields[i].offset, record + offset, fields[i].size);
    offset += fields[i].size;
  }
  return offset;
}
