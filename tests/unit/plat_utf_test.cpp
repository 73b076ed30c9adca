/*
 * Checks the conversions between UTF-8 and zero-terminated 16-bit text in both directions. Small
 * helpers wrap the two platform functions so that tables can compare plain vectors and strings
 * without terminators. Well-formed text up to U+FFFF must survive the round trip, while malformed
 * bytes, surrogates and characters beyond U+FFFF turn into U+FFFD. The last tests cover the output
 * capacity and missing buffers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/internal.h"

namespace {

constexpr PlatChar kReplacement = 0xFFFD;

using Units = std::vector<PlatChar>;

// A byte gives at most one unit, so the byte count plus one for the terminator is room enough. The
// 0xAAAA filling makes a missing terminator visible, and the returned count doesn't include it.
Units FromUtf8(std::string_view utf8) {
  Units out(utf8.size() + 1, 0xAAAA);
  const size_t count = PLAT_Utf16FromUtf8(utf8, out.data(), out.size());
  EXPECT_EQ(out[count], 0);
  out.resize(count);
  return out;
}

// Takes its own copy to append the terminator. A zero inside the units would end the text early.
std::string ToUtf8(Units units) {
  units.push_back(0);
  return PLAT_Utf8FromUtf16(units.data());
}

// Decoders differ in how many replacement characters one malformed sequence
// yields; what matters is that it yields some and spares its neighbours.
Units CollapseReplacements(const Units& units) {
  Units out;
  for (PlatChar unit : units) {
    // Drops a replacement that follows another one: U+FFFD, U+FFFD, A becomes U+FFFD, A.
    if (unit != kReplacement || out.empty() || out.back() != kReplacement) out.push_back(unit);
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  // Unsigned bytes keep the index in range: 0xC3 gives digits 12 and 3, so "C3 ".
  for (unsigned char byte : bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
    out += ' ';
  }
  return out;
}

struct WellFormed {
  std::string utf8;
  Units units;
};

// Includes both sides of the length and surrogate borders: 0x7FF takes two bytes and 0x800 three,
// while 0xD7FF and 0xE000 enclose the surrogates. A genuine U+FFFD in the text must pass
// unchanged.
const WellFormed kWellFormed[] = {
    {"", {}},
    {"Hours 9-5", {'H', 'o', 'u', 'r', 's', ' ', '9', '-', '5'}},
    {"caf\xC3\xA9", {'c', 'a', 'f', 0xE9}},
    {"\xC2\x80\xC2\xA0\xC3\xBF", {0x80, 0xA0, 0xFF}},
    {"\xDF\xBF\xE0\xA0\x80", {0x7FF, 0x800}},
    {"12\xE2\x82\xAC", {'1', '2', 0x20AC}},
    {"\xE2\x80\xA2 item", {0x2022, ' ', 'i', 't', 'e', 'm'}},
    {"\xEF\xBF\xBD\xEF\xBF\xBF", {0xFFFD, 0xFFFF}},
    {"\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},
};

TEST(PlatUtfTest, WellFormedTextConvertsBothWays) {
  for (const WellFormed& text : kWellFormed) {
    SCOPED_TRACE(Hex(text.utf8));
    EXPECT_EQ(FromUtf8(text.utf8), text.units);
    EXPECT_EQ(ToUtf8(text.units), text.utf8);
  }
}

TEST(PlatUtfTest, EverySixteenBitCharacterSurvivesTheRoundTrip) {
  Units all;
  // The counter is wider than 16 bits, since a 16-bit one would wrap and never pass 0xFFFF. Zero
  // is left out because it ends the text.
  for (uint32_t code = 1; code <= 0xFFFF; ++code) {
    if (code < 0xD800 || code > 0xDFFF) all.push_back(PlatChar(code));
  }
  const std::string utf8 = ToUtf8(all);
  // 127 one-byte, 1920 two-byte and 61440 three-byte characters make 188287 bytes; the second
  // 0x800 taken off is the surrogate range.
  EXPECT_EQ(utf8.size(), 0x7Fu + 2 * (0x800u - 0x80u) + 3 * (0x10000u - 0x800u - 0x800u));
  EXPECT_EQ(FromUtf8(utf8), all);
}

struct Malformed {
  const char* what;
  std::string utf8;
  Units expected;  // replacement runs collapsed to one
};

// Some literals are split because a hex escape swallows following hex digits: "\x80b" would be a
// single escape. The last three rows are valid UTF-8, but their characters don't fit one 16-bit
// unit and are replaced instead of becoming surrogate pairs.
const Malformed kMalformed[] = {
    {"lone continuation", "a\x80" "b", {'a', kReplacement, 'b'}},
    {"continuations only", "\xBF\x80\x80", {kReplacement}},
    {"truncated at the end", "x\xE2\x82", {'x', kReplacement}},
    {"truncated before ASCII", "\xE2\x82" "A", {kReplacement, 'A'}},
    {"truncated before a lead", "\xC3\xE2\x82\xAC", {kReplacement, 0x20AC}},
    {"overlong NUL", "\xC0\x80" "z", {kReplacement, 'z'}},
    {"overlong slash", "\xE0\x80\xAF", {kReplacement}},
    {"overlong euro", "\xF0\x82\x82\xAC" "!", {kReplacement, '!'}},
    {"high surrogate encoded", "\xED\xA0\x80" "a", {kReplacement, 'a'}},
    {"low surrogate encoded", "\xED\xBF\xBF", {kReplacement}},
    {"invalid lead bytes", "\xF8\x88\x80\x80\x80\xFE\xFF" "k", {kReplacement, 'k'}},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", {kReplacement}},
    {"U+10000", "\xF0\x90\x80\x80", {kReplacement}},
    {"emoji among text", "ok\xF0\x9F\x98\x80" "!", {'o', 'k', kReplacement, '!'}},
    {"largest character", "\xF4\x8F\xBF\xBF", {kReplacement}},
};

TEST(PlatUtfTest, MalformedOrWideUtf8BecomesReplacement) {
  for (const Malformed& text : kMalformed) {
    SCOPED_TRACE(text.what);
    EXPECT_EQ(CollapseReplacements(FromUtf8(text.utf8)), text.expected);
  }
}

TEST(PlatUtfTest, SurrogatesInUtf16BecomeReplacement) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(ToUtf8({'a', 0xD800, 'b'}), "a" + replacement + "b");
  EXPECT_EQ(ToUtf8({0xDC00}), replacement);
  EXPECT_EQ(ToUtf8({'x', 0xDBFF}), "x" + replacement);
  // Even a correct pair isn't joined into one character. The number of replacements is left open,
  // hence the collapsing.
  EXPECT_EQ(CollapseReplacements(FromUtf8(ToUtf8({'a', 0xD83D, 0xDE00, 'b'}))),
            (Units{'a', kReplacement, 'b'}));
}

TEST(PlatUtfTest, NullTextGivesEmptyUtf8) { EXPECT_EQ(PLAT_Utf8FromUtf16(nullptr), ""); }

struct Capped {
  size_t cap;
  size_t written;
};

TEST(PlatUtfTest, CapacityTruncatesAndAlwaysTerminates) {
  const std::string text = "\xE2\x82\xAC" "uro";  // four characters, six bytes
  const Units whole = {0x20AC, 'u', 'r', 'o'};
  // The capacity counts units including the terminator, so 4 leaves room for three characters.
  // From 5 on the whole text fits and more room changes nothing.
  const Capped cases[] = {{1, 0}, {2, 1}, {4, 3}, {5, 4}, {6, 4}, {50, 4}};
  for (const Capped& capped : cases) {
    SCOPED_TRACE(capped.cap);
    // The extra unit past the stated capacity is a guard that must keep its filling.
    Units out(capped.cap + 1, 0xAAAA);
    EXPECT_EQ(PLAT_Utf16FromUtf8(text, out.data(), capped.cap), capped.written);
    EXPECT_EQ(out[capped.written], 0);
    EXPECT_EQ(Units(out.begin(), out.begin() + std::ptrdiff_t(capped.written)),
              Units(whole.begin(), whole.begin() + std::ptrdiff_t(capped.written)));
    EXPECT_EQ(out[capped.cap], 0xAAAA) << "wrote beyond the capacity";
  }
}

// With capacity 0 not even a terminator may be written, so the sentinel stays. A null buffer gives
// 0 whatever capacity is claimed.
TEST(PlatUtfTest, NoRoomOrNoBufferWritesNothing) {
  PlatChar sentinel = 0xAAAA;
  EXPECT_EQ(PLAT_Utf16FromUtf8("abc", &sentinel, 0), 0u);
  EXPECT_EQ(sentinel, 0xAAAA);
  EXPECT_EQ(PLAT_Utf16FromUtf8("abc", nullptr, 10), 0u);
}

}  // namespace
