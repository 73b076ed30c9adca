/*
 * Checks the formatter's directives, its limits and the agreement between writing and counting.
 * Most tests hand a table of cases to Check, which formats each into the fixture's marked buffer,
 * compares text and count, and then repeats the call without a buffer to see that the same count
 * comes back. The remaining tests call STR_Format or STR_FormatArgs directly for unlimited
 * counting, 16-bit saturation and the conversion of C++ argument types.
 */
#include "machine/strformat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "machine/types.h"

namespace {

// Numbers are kept as 32 unsigned bits: -42 becomes 2^32 - 42 = 0xFFFFFFD6, and the 64-bit value
// below loses its leading 1.
static_assert(StrArg(-42).number == 0xFFFFFFD6u);
static_assert(StrArg(int64_t{0x123456789}).number == 0x23456789u);
static_assert(StrArg("x").kind == StrArg::TEXT);
// A null pointer must become text and not the number 0, so that %s can print it as an empty
// string.
static_assert(StrArg(nullptr).kind == StrArg::TEXT && StrArg(nullptr).text == nullptr);
static_assert(StrArg(static_cast<const unsigned char*>(nullptr)).kind == StrArg::TEXT);

struct FormatCase {
  const char* format;
  std::vector<StrArg> args;
  // Counts characters without the closing NUL, so the buffer needs max + 1 bytes.
  uint16_t max;
  const char* expected;
};

constexpr uint16_t kRoomy = 200;
constexpr char kUntouched = '\x7E';

// Formats into a buffer much larger than max + 1 so that any write past the
// NUL shows up as a changed byte behind it.
class StrFormatTest : public ::testing::Test {
 protected:
  uint16_t Format(const FormatCase& c) {
    buffer_.fill(kUntouched);
    // The buffer is marked again before this call, so bytes left by an earlier case can't hide a
    // stray write.
    const uint16_t count =
        STR_FormatArgs(buffer_.data(), c.max, c.format, c.args.data(), c.args.size());
    ExpectNothingBehind(c.max);
    return count;
  }

  void Check(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases) {
      // The null format is a real case in the tables, and std::string can't be built from a null
      // pointer.
      SCOPED_TRACE(std::string("format \"") + (c.format ? c.format : "(null)") + "\"");
      const uint16_t count = Format(c);
      EXPECT_EQ(std::string(buffer_.data()), c.expected);
      EXPECT_EQ(count, std::strlen(c.expected));
      EXPECT_EQ(buffer_[count], '\0');
      // Counting with the same max must predict the buffered result exactly
      // (max 0 means something else there: no limit).
      if (c.max != 0) {
        EXPECT_EQ(STR_FormatArgs(nullptr, c.max, c.format, c.args.data(), c.args.size()), count);
      }
    }
  }

  void ExpectNothingBehind(uint16_t max) {
    // The NUL may sit at index max, so checking starts one byte later: with max 10, byte 11 is the
    // first that must be unchanged.
    for (size_t i = size_t{max} + 1; i < buffer_.size(); ++i) {
      ASSERT_EQ(buffer_[i], kUntouched) << "byte " << i << " written with max " << max;
    }
  }

  std::array<char, 300> buffer_{};
};

// Values up to 4095 print as $ and three hexadecimal digits, so 1000 gives $3E8. Larger ones print
// as four characters, high byte first, with zero bytes shown as spaces: 4096 is 00 00 10 00. A
// width has no effect.
TEST_F(StrFormatTest, FourCharCodes) {
  Check({
      {"%t", {FCC("TEXT")}, kRoomy, "TEXT"},
      {"%t", {0x00414243u}, kRoomy, " ABC"},
      {"%t", {0x41420043u}, kRoomy, "AB C"},
      {"%t", {1000}, kRoomy, "$3E8"},
      {"%t", {0}, kRoomy, "$000"},
      {"%t", {4095}, kRoomy, "$FFF"},
      {"%t", {4096}, kRoomy, "  \x10 "},
      {"%t", {0x0072616Du}, kRoomy, " ram"},
      {"%08t", {FCC("SUSP")}, kRoomy, "SUSP"},
  });
}

// The h forms keep the low 16 bits and sign-extend them: 0x12345 becomes 0x2345 = 9029, 40000
// becomes 40000 - 65536 = -25536, and 0x8000 prints as FFFF8000 in hexadecimal. %c keeps the low
// byte, so 0x142 is 'B'.
TEST_F(StrFormatTest, DecimalAndHexadecimal) {
  Check({
      {"%ld", {2147483647}, kRoomy, "2147483647"},
      {"%d", {INT32_MIN}, kRoomy, "-2147483648"},
      {"%ld", {-42}, kRoomy, "-42"},
      {"%hd", {0x12345}, kRoomy, "9029"},
      {"%hd", {40000}, kRoomy, "-25536"},
      {"%hd", {-1}, kRoomy, "-1"},
      {"%lx", {0xDEADBEEFu}, kRoomy, "DEADBEEF"},
      {"%lx", {-42}, kRoomy, "FFFFFFD6"},
      {"%lx", {0}, kRoomy, "0"},
      {"%hx", {0x8000}, kRoomy, "FFFF8000"},
      {"%hx", {0xABC1234}, kRoomy, "1234"},
      {"%c%c", {'A', 0x142}, kRoomy, "AB"},
  });
}

// The sign counts towards the width and goes before the zeros, but after filling spaces. A number
// longer than its width is not cut, very large widths are capped, and a width does not carry over
// to the next directive. Text, characters and %% ignore it.
TEST_F(StrFormatTest, WidthAndZeroFill) {
  Check({
      {"%05ld", {42}, kRoomy, "00042"},
      {"%05ld", {-42}, kRoomy, "-0042"},
      {"%5ld", {-42}, kRoomy, "  -42"},
      {"%02ld", {-15}, kRoomy, "-15"},
      {"%08lx", {0x3E8}, kRoomy, "000003E8"},
      {"%4hx", {0xFF}, kRoomy, "  FF"},
      {"%02hd:%02hd", {9, 5}, kRoomy, "09:05"},
      {"%25ld", {7}, kRoomy, "          7"},
      {"%099ld", {-7}, kRoomy, "-00000000007"},
      {"%05ld %ld", {1, 2}, kRoomy, "00001 2"},
      {"%5s|%5c|%5%", {"ab", 'x'}, kRoomy, "ab|x|%"},
  });
}

// Unknown directives are copied without using up an argument: in the last case %q leaves the 7 for
// %ld. A bare %x is unknown too, as is a width whose last digit is 0.
TEST_F(StrFormatTest, TextThatIsNoDirectiveIsCopied) {
  Check({
      {"%q", {}, kRoomy, "%q"},
      {"%lq", {}, kRoomy, "%lq"},
      {"%hs", {"x"}, kRoomy, "%hs"},
      {"%x", {1}, kRoomy, "%x"},
      {"%0ld", {1}, kRoomy, "%0ld"},
      {"%10ld", {1}, kRoomy, "%10ld"},
      {"100%", {}, kRoomy, "100%"},
      {"%%", {}, kRoomy, "%"},
      {"%q%%%ld", {7}, kRoomy, "%q%7"},
  });
}

// A mismatched argument is still used up. In the second case %ld prints 0 for "text"; if it left
// the text in place, %s would print it.
TEST_F(StrFormatTest, MissingOrMismatchedArgumentsReadAsNeutral) {
  Check({
      {"[%ld|%s|%t|%lx]", {}, kRoomy, "[0||$000|0]"},
      {"%ld %s", {"text", 42}, kRoomy, "0 "},
      {"%s%s", {nullptr, static_cast<const char*>(nullptr)}, kRoomy, ""},
      {"%s", {reinterpret_cast<const unsigned char*>("\x80uro")}, kRoomy, "\x80uro"},
  });
  // With a null argument array the count of 5 is disregarded, and both directives read as missing.
  EXPECT_EQ(STR_FormatArgs(buffer_.data(), kRoomy, "%ld%s", nullptr, 5), 1);
  EXPECT_STREQ(buffer_.data(), "0");
}

// Text from %s stops one character short of max, while literal text, numbers and codes can fill
// it. With max 10, %s yields nine letters and a following "!" still takes the tenth place.
TEST_F(StrFormatTest, BufferHoldsAtMostMaxCharacters) {
  Check({
      {"%s", {"ABCDEFGHIJKL"}, 10, "ABCDEFGHI"},
      {"ABCDEFGHIJKL", {}, 10, "ABCDEFGHIJ"},
      {"%s!!!", {"ABCDEFGHIJKL"}, 10, "ABCDEFGHI!"},
      {"ab%s", {"WXYZ"}, 5, "abWX"},
      {"%s", {"A"}, 1, ""},
      {"abcd%s", {"A"}, 4, "abcd"},
      {"%5ld", {1}, 3, "   "},
      {"%05ld", {-1}, 3, "-00"},
      {"%t", {FCC("TEXT")}, 2, "TE"},
      {"abc", {}, 0, ""},
      {nullptr, {"x"}, kRoomy, ""},
  });
}

TEST_F(StrFormatTest, CountingWithoutLimitMeasuresTheWholeResult) {
  const char* const format = "%s: %05ld of %t";
  const char* const name = "A rather long project name";
  const uint16_t full = STR_Format(nullptr, 0, format, name, -42, FCC("TEXT"));
  EXPECT_EQ(full, std::strlen("A rather long project name: -0042 of TEXT"));
  EXPECT_EQ(STR_Format(nullptr, 10, format, name, -42, FCC("TEXT")), 10);

  // The count leaves out the NUL, hence the extra byte. Here full is 41, so the buffer has 42
  // bytes and the second pass must fill it exactly.
  std::vector<char> exact(full + 1u);
  EXPECT_EQ(STR_Format(exact.data(), full, format, name, -42, FCC("TEXT")), full);
  EXPECT_STREQ(exact.data(), "A rather long project name: -0042 of TEXT");
}

TEST_F(StrFormatTest, CountingStopsAtTheLargest16BitCount) {
  const std::string huge(70000, 'x');
  // The true length is 140000; a 16-bit counter that wrapped would report 8928 instead of staying
  // at the top.
  EXPECT_EQ(STR_Format(nullptr, 0, "%s%s", huge.c_str(), huge.c_str()), 0xFFFF);
}

TEST_F(StrFormatTest, VariadicFormAcceptsEveryArgumentKind) {
  enum Mode { OFF, ON };
  enum class Level : int16_t { LOW = -3 };
  char name[] = "Ada";
  // Covers a char array, a plain enum, a scoped enum, a bool, a small unsigned integer and a null
  // pointer. The null adds nothing, so the 13 characters end with the space before %s.
  const uint16_t count = STR_Format(buffer_.data(), kRoomy, "%s %hd %ld %hd %c %s", name, ON,
                                    Level::LOW, true, static_cast<uint8_t>(0x95), nullptr);
  EXPECT_STREQ(buffer_.data(), "Ada 1 -3 1 \x95 ");
  EXPECT_EQ(count, 13);
  EXPECT_EQ(STR_Format(buffer_.data(), kRoomy, "plain"), 5);
  EXPECT_STREQ(buffer_.data(), "plain");
}

}  // namespace
