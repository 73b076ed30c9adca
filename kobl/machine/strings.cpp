/*
 * Copies, appends, compares and converts NUL-terminated 8-bit text, keeping no state between
 * calls. The sized routines rest on BoundedLen, which never reads past its limit; STR_CatN
 * measures the destination and leaves the rest to STR_CopyN. Both comparison families run through
 * CompareFolded and differ only in the fold they hand it. Number to text builds its digits from
 * the right in a scratch array, because their count is not known beforehand, and Deliver then
 * copies or merely counts them.
 */
#include "machine/strings.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr uint16_t kLongestText = 0xFFFF;
// Two texts that agree in their first 10000 characters compare as equal in STR_Compare and
// STR_CompareNoCase, whatever follows.
constexpr uint16_t kCompareAll = 10000;

const char* OrEmpty(const char* text) { return text ? text : ""; }

// Length of text, looking at no more than limit characters.
uint16_t BoundedLen(const char* text, uint16_t limit) {
  uint16_t length = 0;
  if (text) {
    while (length < limit && text[length] != '\0') ++length;
  }
  return length;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The blanks the C library skips in front of a number.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int HexDigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Plain char is signed on some platforms and unsigned on others; the cast fixes the order, so 0xE9
// counts as -23 and sorts before 'A'.
int AsSigned(char c) { return static_cast<int8_t>(c); }

int FoldedUpper(char c) {
  const int value = AsSigned(c);
  return (value >= 'a' && value <= 'z') ? value - ('a' - 'A') : value;
}

template <typename Fold>
int16_t CompareFolded(const char* a, const char* b, uint16_t n, Fold fold) {
  a = OrEmpty(a);
  b = OrEmpty(b);
  for (uint16_t i = 0; i < n; ++i) {
    const int left = fold(a[i]);
    const int right = fold(b[i]);
    if (left != right) return static_cast<int16_t>(left - right);
    // Both characters are equal here, so a 0 is the end of both texts, and going on would read
    // past them.
    if (left == 0) break;
  }
  return 0;
}

// Digits are produced backwards into the end of a scratch buffer; this hands
// the finished run [first, last) to the caller.
uint16_t Deliver(char* out, const char* first, const char* last) {
  const auto length = static_cast<uint16_t>(last - first);
  if (out) {
    std::copy(first, last, out);
    out[length] = '\0';
  }
  return length;
}

}  // namespace

void STR_Copy(char* dst, const char* src) {
  if (dst) std::strcpy(dst, OrEmpty(src));
}

void STR_Cat(char* dst, const char* src) {
  if (dst) std::strcat(dst, OrEmpty(src));
}

uint16_t STR_Len(const char* s) { return BoundedLen(s, kLongestText); }

uint16_t STR_CopyN(char* dst, const char* src, uint16_t size) {
  if (size == 0) return 0;
  const uint16_t count = BoundedLen(src, size - 1);
  if (dst) {
    std::copy_n(src, count, dst);
    dst[count] = '\0';
  }
  return count;
}

uint16_t STR_CatN(char* dst, const char* src, uint16_t size) {
  if (!dst) return 0;
  const uint16_t used = STR_Len(dst);
  // The sum is computed as int, so a length of 65535 does not wrap to 0. With 5 characters in 6
  // bytes only the NUL fits, and nothing is appended.
  if (used + 1 >= size) return used;
  return used + STR_CopyN(dst + used, src, static_cast<uint16_t>(size - used));
}

int16_t STR_CompareN(const char* a, const char* b, uint16_t n) {
  return CompareFolded(a, b, n, AsSigned);
}

int16_t STR_Compare(const char* a, const char* b) { return STR_CompareN(a, b, kCompareAll); }

int16_t STR_CompareNoCaseN(const char* a, const char* b, uint16_t n) {
  return CompareFolded(a, b, n, FoldedUpper);
}

int16_t STR_CompareNoCase(const char* a, const char* b) {
  return STR_CompareNoCaseN(a, b, kCompareAll);
}

uint16_t STR_FromLong(char* out, int32_t value) {
  std::array<char, 11> scratch;
  char* const last = scratch.data() + scratch.size();
  char* first = last;
  // Unsigned negation keeps INT32_MIN representable.
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  // The body runs before the test so that 0 still gives one digit.
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--first = '-';
  return Deliver(out, first, last);
}

uint16_t STR_FromHex(char* out, uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<char, 8> scratch;
  char* const last = scratch.data() + scratch.size();
  char* first = last;
  do {
    *--first = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  return Deliver(out, first, last);
}

uint16_t STR_FromLongN(char* out, int32_t value, uint16_t size) {
  std::array<char, 12> text;
  STR_FromLong(text.data(), value);
  return STR_CopyN(out, text.data(), size);
}

int32_t STR_ToLong(const char* text) {
  if (!text) return 0;
  while (IsBlank(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  uint32_t magnitude = 0;
  for (; IsDigit(*text); ++text) {
    const auto digit = static_cast<uint32_t>(*text - '0');
    // Tests for overflow before multiplying. With limit 2147483647 and magnitude 214748364, a
    // digit 7 passes and reaches the limit exactly, while an 8 lowers the quotient to 214748363
    // and clamps. Once clamped, further digits leave the value at the limit.
    magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
  }
  return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

uint32_t STR_HexToLong(const char* text) {
  uint32_t value = 0;
  if (!text) return value;
  for (int digits = 0; digits < 8; ++digits) {
    const int digit = HexDigitValue(text[digits]);
    if (digit < 0) break;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}
