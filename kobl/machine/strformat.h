// The bounded formatter.
//
// Format strings often come from resource data, which may be damaged, so the
// arguments travel as a typed array rather than C varargs: a directive that
// finds no argument, or one of the wrong kind, still reads something safe.
//
// Directives, each taking the next argument (%% takes none):
//   %%          a single %
//   %s          text (none, or a number, counts as empty)
//   %t          four-character code; below 4096 shown as $ and three hex digits
//   %c          the low byte of the argument
//   %d %ld      signed 32-bit decimal
//   %hd         low 16 bits, signed, decimal
//   %lx         32-bit upper-case hexadecimal
//   %hx         low 16 bits sign-extended, as 32-bit hexadecimal
// Between % and the letter: an optional 0 directly followed by a digit 1 to 9
// asks for zero fill, then digits 1 to 9 give a width (a 0 there is not a
// digit). The width pads decimal and hexadecimal numbers only, with at most
// 10 fill characters; a negative zero-filled number keeps its - in front of
// the zeros. A % that starts nothing of the above is copied as it stands and
// what follows it is ordinary text. A number argument where text is expected
// is empty text; a text argument where a number is expected is 0.
//
// With out, at most max characters and a NUL are written (out holds
// max + 1 bytes), and one %s yields at most max - count - 1 characters, count
// being the characters before it. With a null out nothing is written and the
// result is the count the same call would produce with a buffer; when max is
// also 0 the whole result is counted, up to 65535 characters, so that a caller
// can size a buffer exactly. A null format gives an empty result.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

struct StrArg {
  enum Kind : uint8_t { NUMBER, TEXT };

  Kind kind;
  uint32_t number;
  const char* text;

  // Any integer or enumeration, cut to its low 32 bits (-42 is 0xFFFFFFD6).
  template <typename T>
  requires std::is_integral_v<T> || std::is_enum_v<T>
  constexpr StrArg(T value) : kind(NUMBER), number(static_cast<uint32_t>(value)), text(nullptr) {}

  constexpr StrArg(const char* value) : kind(TEXT), number(0), text(value) {}
  constexpr StrArg(char* value) : StrArg(static_cast<const char*>(value)) {}
  // A null pointer needs no cast, which keeps these usable in constant
  // expressions for that value.
  constexpr StrArg(const unsigned char* value)
      : StrArg(value ? reinterpret_cast<const char*>(value) : nullptr) {}
  constexpr StrArg(unsigned char* value) : StrArg(static_cast<const unsigned char*>(value)) {}
  constexpr StrArg(std::nullptr_t) : StrArg(static_cast<const char*>(nullptr)) {}
};

// count is the number of entries in args; a null args counts as none.
uint16_t STR_FormatArgs(char* out, uint16_t max, const char* format, const StrArg* args,
                        size_t count);

template <typename... Args>
uint16_t STR_Format(char* out, uint16_t max, const char* format, Args... args) {
  const std::array<StrArg, sizeof...(Args)> list{StrArg(args)...};
  return STR_FormatArgs(out, max, format, list.data(), list.size());
}
