/*
 * Checks the C-string helpers for copying, appending, comparing, and converting between numbers
 * and text. The bounded calls run against a marked 32-byte buffer, so both their result and any
 * write past the given size can be seen. Comparison, number and parsing tests are tables in which
 * each row names an input and its exact result. Null source strings run through most of the tables
 * and are expected to behave like empty ones.
 */
#include "machine/strings.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kUntouched = '\x7E';

// A destination whose bytes behind the allowed size can be checked.
class StringsBoundedTest : public ::testing::Test {
 protected:
  // Marks the whole buffer before placing the text, so that everything after its NUL still carries
  // the mark. The text and its NUL must fit in 32 bytes.
  void Prepare(const char* initial) {
    buffer_.fill(kUntouched);
    std::strcpy(buffer_.data(), initial);
  }

  void ExpectNothingBehind(size_t size, size_t initialLength) {
    // The starting text may itself be longer than size. For "abcdef" with size 3 the check begins
    // at byte 7, behind the old NUL, and not at byte 3.
    for (size_t i = std::max(size, initialLength + 1); i < buffer_.size(); ++i) {
      ASSERT_EQ(buffer_[i], kUntouched) << "byte " << i << " written with size " << size;
    }
  }

  std::array<char, 32> buffer_{};
};

// The size includes the NUL, so 3 leaves room for "he" and 1 for the NUL alone. The result is the
// number of characters written, not the length of the source.
TEST_F(StringsBoundedTest, CopyNCutsAndAlwaysEnds) {
  struct Case {
    const char* src;
    uint16_t size;
    const char* expected;
  };
  const Case cases[] = {
      {"hello", 1, ""}, {"hello", 3, "he"}, {"hello", 6, "hello"},
      {"hi", 20, "hi"}, {nullptr, 5, ""},   {"", 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.src ? c.src : "(null)") + " size " + std::to_string(c.size));
    buffer_.fill(kUntouched);
    EXPECT_EQ(STR_CopyN(buffer_.data(), c.src, c.size), std::strlen(c.expected));
    EXPECT_STREQ(buffer_.data(), c.expected);
    ExpectNothingBehind(c.size, 0);
    // A null destination must give the same count as a real one.
    EXPECT_EQ(STR_CopyN(nullptr, c.src, c.size), std::strlen(c.expected));
  }
}

// Size 0 leaves no room even for a NUL, so the old text must survive.
TEST_F(StringsBoundedTest, CopyNOfSizeZeroWritesNothing) {
  Prepare("keep");
  EXPECT_EQ(STR_CopyN(buffer_.data(), "other", 0), 0);
  EXPECT_STREQ(buffer_.data(), "keep");
}

// Size covers the whole result with its NUL, not just the added part: "abc" and "def" in 6 bytes
// give "abcde". When the old text already fills or exceeds size, it stays as it is and its own
// length is returned, as with "abcdef" and size 3.
TEST_F(StringsBoundedTest, CatNKeepsTheWholeTextInsideSize) {
  struct Case {
    const char* initial;
    const char* src;
    uint16_t size;
    const char* expected;
  };
  const Case cases[] = {
      {"abc", "de", 10, "abcde"},  {"abc", "def", 6, "abcde"},   {"abc", "def", 4, "abc"},
      {"abc", "def", 0, "abc"},    {"abcdef", "x", 3, "abcdef"}, {"", "xyz", 3, "xy"},
      {"abc", nullptr, 10, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.initial) + " + " + (c.src ? c.src : "(null)") + " size " +
                 std::to_string(c.size));
    Prepare(c.initial);
    EXPECT_EQ(STR_CatN(buffer_.data(), c.src, c.size), std::strlen(c.expected));
    EXPECT_STREQ(buffer_.data(), c.expected);
    ExpectNothingBehind(c.size, std::strlen(c.initial));
  }
}

TEST(StringsUnbounded, CopyCatAndLen) {
  char text[16] = "junk";
  STR_Copy(text, "Time");
  STR_Cat(text, " log");
  // Appending null changes nothing, whereas copying null further down empties the text.
  STR_Cat(text, nullptr);
  EXPECT_STREQ(text, "Time log");
  EXPECT_EQ(STR_Len(text), 8);
  STR_Copy(text, nullptr);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(STR_Len(nullptr), 0);
  // Lengths beyond 16 bits stay at 0xFFFF; a wrapped count would give 70000 - 65536 = 4464.
  EXPECT_EQ(STR_Len(std::string(70000, 'x').c_str()), 0xFFFF);
}

// Characters are compared as signed values: \xE9 is -23, so against 'a' the result is -23 - 97 =
// -120. The caseless form raises only a to z to capitals, which leaves "[" against "{" and the two
// accented letters at a difference of 32. Folding can turn the order round: "a" against "C" is 30
// exactly but -2 without case. A string that ends early supplies 0.
TEST(StringsCompare, DifferenceOfFirstUnequalSignedCharacters) {
  struct Case {
    const char* a;
    const char* b;
    uint16_t n;
    int16_t exact;
    int16_t noCase;
  };
  const Case cases[] = {
      {"abc", "abd", 2, 0, 0},
      {"abc", "abd", 3, -1, -1},
      {"abc", "ABD", 3, 32, -1},
      {"abc", "ABC", 10000, 32, 0},
      {"abc", "ab", 10000, 'c', 'C'},
      {"", "", 10000, 0, 0},
      {nullptr, "a", 10000, -'a', -'A'},
      {"x", "y", 0, 0, 0},
      {"\xE9", "a", 10000, -23 - 'a', -23 - 'A'},
      {"\xE9", "\xC9", 10000, 32, 32},
      {"[", "{", 10000, -32, -32},
      {"a", "C", 10000, 'a' - 'C', -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + c.b + " n " + std::to_string(c.n));
    EXPECT_EQ(STR_CompareN(c.a, c.b, c.n), c.exact);
    EXPECT_EQ(STR_CompareNoCaseN(c.a, c.b, c.n), c.noCase);
    // The limit 10000 is longer than any string in the table, so these rows must also hold for the
    // forms without a limit.
    if (c.n == 10000) {
      EXPECT_EQ(STR_Compare(c.a, c.b), c.exact);
      EXPECT_EQ(STR_CompareNoCase(c.a, c.b), c.noCase);
    }
  }
}

// Hexadecimal shows the 32-bit pattern without a sign. INT32_MIN is the hard case for decimal,
// because its magnitude 2147483648 does not fit in an int32_t.
TEST(StringsNumberText, FromLongAndFromHex) {
  struct Case {
    int32_t value;
    const char* decimal;
    const char* hex;
  };
  const Case cases[] = {
      {0, "0", "0"},
      {42, "42", "2A"},
      {-42, "-42", "FFFFFFD6"},
      {1000, "1000", "3E8"},
      {INT32_MAX, "2147483647", "7FFFFFFF"},
      {INT32_MIN, "-2147483648", "80000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decimal);
    std::array<char, 16> text;
    text.fill(kUntouched);
    EXPECT_EQ(STR_FromLong(text.data(), c.value), std::strlen(c.decimal));
    EXPECT_STREQ(text.data(), c.decimal);
    EXPECT_EQ(STR_FromLong(nullptr, c.value), std::strlen(c.decimal));
    // Writes over the decimal text without clearing it, so a missing NUL would leave old digits
    // visible: "3E8" replaces "1000".
    EXPECT_EQ(STR_FromHex(text.data(), static_cast<uint32_t>(c.value)), std::strlen(c.hex));
    EXPECT_STREQ(text.data(), c.hex);
  }
}

// Size 4 holds three characters and the NUL, so -12345 is cut to its leading "-12". Size 0 leaves
// the earlier "77" in place.
TEST(StringsNumberText, FromLongNCutsLikeCopyN) {
  char text[8] = "junk";
  EXPECT_EQ(STR_FromLongN(text, -12345, 4), 3);
  EXPECT_STREQ(text, "-12");
  EXPECT_EQ(STR_FromLongN(text, 77, 8), 2);
  EXPECT_STREQ(text, "77");
  EXPECT_EQ(STR_FromLongN(text, 77, 0), 0);
  EXPECT_STREQ(text, "77");
}

// Leading white space is skipped, then one sign may follow, and digits must come directly after
// it: "- 5" and "+-5" both read as 0. Reading stops at the first other character. Values out of
// range stop at the nearest limit, however many digits there are.
TEST(StringsParse, ToLongReadsTheLeadingNumberAndSaturates) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"42", 42},
      {"  -17 minutes", -17},
      {"+8", 8},
      {"\t\n\v\f\r 5", 5},
      {"007", 7},
      {"abc", 0},
      {"", 0},
      {nullptr, 0},
      {"- 5", 0},
      {"+-5", 0},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"99999999999999999999", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"-99999999999999999999", INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    EXPECT_EQ(STR_ToLong(c.text), c.value);
  }
}

// Neither spaces, signs nor a 0x prefix are skipped: "0x10" reads the 0 and stops at the x. The
// ninth digit of "123456789" is ignored, so nothing is shifted out at the top.
TEST(StringsParse, HexToLongReadsAtMostEightDigits) {
  struct Case {
    const char* text;
    uint32_t value;
  };
  const Case cases[] = {
      {"1aFz", 0x1AF},
      {"123456789", 0x12345678},
      {"FFFFFFFF", 0xFFFFFFFF},
      {"deadBEEF", 0xDEADBEEF},
      {"0x10", 0},
      {"-1", 0},
      {" 1", 0},
      {"", 0},
      {nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    EXPECT_EQ(STR_HexToLong(c.text), c.value);
  }
}

}  // namespace
