/*
 * Exercises decimal numbers kept as a 32-bit magnitude, a power-of-ten exponent, a sign and a
 * radix. Most tests walk a table: Num or Make builds the operands, one routine runs, and Text or
 * ExpectFields judges the result by its digits or its raw fields. Parsing and formatting have
 * tables of their own but also serve as tools for the other tests, so a fault in them can surface
 * far away. Later parts cover chart positions and labels, sine and cosine by a short series, and
 * the big-endian record form.
 */
#include "utils/decimal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "machine/timesecs.h"

namespace {

// Ignores how many characters were read, so a malformed text would silently become the number in
// front of the fault. Table texts have to be complete numbers.
DecimalNumber Num(const char* text) {
  DecimalNumber x{};
  NUM_Parse(&x, text);
  return x;
}

// Sets the fields directly, which allows forms that the parser does not give, such as other
// radices or magnitudes near 2^32.
DecimalNumber Make(uint32_t magnitude, int16_t exponent, bool negative = false,
                   uint8_t radix = 10) {
  return DecimalNumber{magnitude, exponent, uint8_t(negative), radix};
}

// Keeps the scale visible: 1.50 and 1.5 are equal in value but give different texts, so a
// comparison here also checks how many digits a result carries. A number too long for the buffer
// shows up as "OVR".
std::string Text(const DecimalNumber& x) {
  std::array<char, 64> out{};
  NUM_Format(&x, out.data(), uint16_t(out.size()));
  return out.data();
}

// Compares the representation and not the value, so 500 with exponent 0 and 5 with exponent 2
// count as different. The radix is left to the caller.
void ExpectFields(const DecimalNumber& x, uint32_t magnitude, int16_t exponent, bool negative) {
  EXPECT_EQ(x.magnitude, magnitude);
  EXPECT_EQ(x.exponent, exponent);
  EXPECT_EQ(x.negative, uint8_t(negative));
}

// ---- NUM_Scale -------------------------------------------------------------

TEST(DecimalScale, MovesTheRepresentationWithoutChangingTheValue) {
  struct Case {
    DecimalNumber x;
    int16_t target;
    bool truncate;
    uint32_t magnitude;
    int16_t exponent;
  };
  // The target is a wish, not a promise. 125e-1 can be multiplied by ten seven times, to
  // 1250000000e-8; once more would pass 2^32. Without truncation 1250e-2 gives up its single
  // trailing zero and stops at 125e-1. A zero takes an ordinary target as its exponent, but
  // exponent 0 for the extreme ones.
  const Case cases[] = {
      {Make(125, -1), -3, false, 12500, -3},
      {Make(125, -1), -100, false, 1250000000, -8},  // as many digits as fit
      {Make(1250, -2), 0, false, 125, -1},           // only trailing zeros go
      {Make(1259, -2), 0, true, 12, 0},              // cut toward zero
      {Make(5, 2), 0, false, 500, 0},
      {Make(4294967295u, 0), -1, false, 4294967295u, 0},  // no room to grow
      {Make(7, -3), 5, true, 0, 5},
      {Make(0, 5), -2, false, 0, -2},
      {Make(0, 5), 32767, false, 0, 0},
      {Make(0, 5), -32767, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x.magnitude) + "e" + std::to_string(c.x.exponent) + " to " +
                 std::to_string(c.target));
    DecimalNumber x = c.x;
    // The return value is the exponent actually reached, so callers can see whether the target was
    // met.
    EXPECT_EQ(NUM_Scale(&x, c.target, c.truncate), c.exponent);
    EXPECT_EQ(x.magnitude, c.magnitude);
    EXPECT_EQ(x.exponent, c.exponent);
  }
  EXPECT_EQ(NUM_Scale(nullptr, 3, true), 0);
}

// ---- NUM_Op arithmetic -----------------------------------------------------

struct ArithmeticCase {
  const char* a;
  uint16_t op;
  const char* b;
  const char* expected;
};

// Expected texts follow the digit budget: sums keep one digit of headroom,
// products drop digits beyond 31 bits, quotients keep about nine digits and
// a divisor is cut below 655360.
const ArithmeticCase kArithmeticCases[] = {
    {"0.10", NUM_ADD, "0.20", "0.30"},
    {"12.5", NUM_ADD, "-0.75", "11.75"},
    {"-1.25", NUM_ADD, "-2.5", "-3.75"},
    {"123.456", NUM_ADD, "0.0001", "123.4561"},
    {"1000000", NUM_ADD, "0.000001", "1000000"},  // beyond nine digits
    {"2000000000", NUM_ADD, "2000000000", "4000000000"},
    {"-5.5", NUM_ADD, "5.5", "0"},
    {"1", NUM_SUBTRACT, "3", "-2"},
    {"0.30", NUM_SUBTRACT, "1.25", "-0.95"},
    {"100", NUM_SUBTRACT, "0.01", "99.99"},
    {"-2", NUM_SUBTRACT, "-2", "0"},
    {"75.50", NUM_MULTIPLY, "95", "7172.50"},
    {"1.5", NUM_MULTIPLY, "-2", "-3.0"},
    {"-0.5", NUM_MULTIPLY, "-0.5", "0.25"},
    {"0", NUM_MULTIPLY, "-5.5", "0"},
    {"100000", NUM_MULTIPLY, "100000", "10000000000"},
    {"65536", NUM_MULTIPLY, "65536", "4294967290"},  // 2^32, last digit dropped
    {"46341", NUM_MULTIPLY, "46341", "2147488280"},  // just past 31 bits
    {"0.0125", NUM_MULTIPLY, "400", "5.0000"},
    {"0.001", NUM_MULTIPLY, "0.001", "0.000001"},
    {"7172.50", NUM_DIVIDE, "60", "119.541666"},
    {"1", NUM_DIVIDE, "3", "0.333333330"},
    {"10", NUM_DIVIDE, "4", "2.50000000"},
    {"-1", NUM_DIVIDE, "8", "-0.125000000"},
    {"-7", NUM_DIVIDE, "-7", "1.00000000"},
    {"0", NUM_DIVIDE, "-3", "0"},
    {"1", NUM_DIVIDE, "1000000", "0.000001000000000"},
    {"100", NUM_DIVIDE, "123456789", "0.00000081000518"},  // divisor cut to 123456e3
};

// The expected texts include the digits a result has lost. 46341 squared is 2147488281, above
// 2^31, so its last digit goes and 214748828e1 prints as 2147488280. 717250e-2 divided by 60 is
// cut after nine digits, to 119.541666.
TEST(DecimalOp, ArithmeticTable) {
  for (const ArithmeticCase& c : kArithmeticCases) {
    SCOPED_TRACE(std::string(c.a) + " op " + std::to_string(c.op) + " " + c.b);
    DecimalNumber a = Num(c.a);
    const DecimalNumber b = Num(c.b);
    const DecimalNumber bBefore = b;
    EXPECT_EQ(NUM_Op(&a, c.op, &b), 0);
    EXPECT_EQ(Text(a), c.expected);
    // The operands are aligned before they are combined; that work must not show in b, which
    // callers pass as constant.
    EXPECT_EQ(std::memcmp(&b, &bBefore, sizeof b), 0);
    // A zero result must not keep a minus sign, or it would differ byte for byte from a plain
    // zero.
    if (a.magnitude == 0) {
      EXPECT_EQ(a.negative, 0);
    }
  }
}

TEST(DecimalOp, MagnitudesNearTwoToThe32) {
  struct Case {
    DecimalNumber a;
    uint16_t op;
    DecimalNumber b;
    uint32_t magnitude;
    int16_t exponent;
  };
  const DecimalNumber top = Make(4294967295u, 0);
  // Doubling 4294967295 first cuts it to 42949672e2, which gives 85899344e2. In the square of
  // 2147483647 both operands lose their last digit: 2147483640 squared begins with 461168598,
  // while the exact square would begin with 461168601. The rows thus fix where digits are dropped,
  // not just the rough size.
  const Case cases[] = {
      {top, NUM_MULTIPLY, Make(2, 0), 85899344, 2},      // a cut twice before the product
      {top, NUM_ADD, Make(1, 0), 429496729, 1},          // 1 is below the kept digits
      {Make(2147483647, 0), NUM_ADD, Make(1, 0), 214748364, 1},  // the headroom digit goes
      {top, NUM_SUBTRACT, Make(4294967295u, 0, true), 858993458, 1},
      {top, NUM_DIVIDE, Make(65536, 0), 65535999, -3},   // 65535.99998...
      {Make(2147483647, 0), NUM_MULTIPLY, Make(2147483647, 0), 461168598, 10},
      {Make(50000, 0), NUM_MULTIPLY, Make(50000, 0), 250000000, 1},  // 2.5e9 needs 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    DecimalNumber a = c.a;
    ASSERT_EQ(NUM_Op(&a, c.op, &c.b), 0);
    ExpectFields(a, c.magnitude, c.exponent, false);
  }
}

TEST(DecimalOp, BillingExampleRoundsToCents) {
  DecimalNumber income = Num("75.50");
  const DecimalNumber minutes = Make(95, 0);
  const DecimalNumber hour = Make(60, 0);
  // Multiplying first keeps the cents exact: 75.50 times 95 is 7172.50. Dividing first would carry
  // the cut of the quotient into the product.
  ASSERT_EQ(NUM_Op(&income, NUM_MULTIPLY, &minutes), 0);
  ASSERT_EQ(NUM_Op(&income, NUM_DIVIDE, &hour), 0);
  EXPECT_EQ(Text(income), "119.541666");
  // The summary's rounding: one more digit, add 5, cut.
  NUM_Scale(&income, -3, true);
  // Adding to the magnitude is a half cent just because the exponent is now -3 and the amount is
  // positive: 119541 becomes 119546, which is then cut to 11954e-2.
  income.magnitude += 5;
  NUM_Scale(&income, -2, true);
  EXPECT_EQ(Text(income), "119.54");
}

// Assignment takes over a foreign radix without complaint, where arithmetic would refuse the pair.
// Comparing bytes works because the four fields fill their eight bytes without padding.
TEST(DecimalOp, AssignCopiesEveryField) {
  DecimalNumber a = Make(1, 0);
  const DecimalNumber b = Make(42, -7, true, 16);
  EXPECT_EQ(NUM_Op(&a, NUM_ASSIGN, &b), 0);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

// With one object on both sides, writing the result too early would change the second operand as
// well. 1.5 squared has to read both values before it stores 2.25.
TEST(DecimalOp, AnOperandMayBeTheResult) {
  DecimalNumber a = Num("1.5");
  EXPECT_EQ(NUM_Op(&a, NUM_MULTIPLY, &a), 0);
  EXPECT_EQ(Text(a), "2.25");
  EXPECT_EQ(NUM_Op(&a, NUM_SUBTRACT, &a), 0);
  EXPECT_EQ(Text(a), "0");
}

// The zero's exponent of -4 and its sign are both dropped, and so is the sign of -12.25.
TEST(DecimalOp, MultiplyByZeroGivesPlainZero) {
  DecimalNumber a = Num("-12.25");
  const DecimalNumber zero = Make(0, -4, true);
  ASSERT_EQ(NUM_Op(&a, NUM_MULTIPLY, &zero), 0);
  ExpectFields(a, 0, 0, false);
}

// One row drives two operators: the whole part cuts toward zero, while rounding takes halves away
// from zero. For -2.5 that is -2 and -3.
struct RoundCase {
  const char* x;
  const char* whole;  // "#"
  int32_t rounded;    // "##"
};

const RoundCase kRoundCases[] = {
    {"0.5", "0", 1},    {"-0.5", "0", -1},    {"2.49", "2", 2},   {"2.5", "2", 3},
    {"-2.5", "-2", -3}, {"12.99", "12", 13},  {"-12.99", "-12", -13},
    {"0", "0", 0},      {"1234", "1234", 1234},
};

TEST(DecimalOp, WholePartAndRounding) {
  for (const RoundCase& c : kRoundCases) {
    SCOPED_TRACE(c.x);
    const DecimalNumber x = Num(c.x);
    DecimalNumber whole{};
    EXPECT_EQ(NUM_Op(&whole, NUM_WHOLE, &x), 0);
    EXPECT_EQ(Text(whole), c.whole);
    // The whole part is always brought to exponent 0, so its magnitude can be used directly as an
    // integer.
    EXPECT_EQ(whole.exponent, 0);
    if (whole.magnitude == 0) {
      EXPECT_EQ(whole.negative, 0);
    }

    DecimalNumber rounded{};
    // Rounding returns the rounded integer itself, where the arithmetic operators return a status
    // of 0. The same value is also stored in the first operand.
    EXPECT_EQ(NUM_Op(&rounded, NUM_ROUND, &x), c.rounded);
    EXPECT_EQ(Text(rounded), std::to_string(c.rounded));
  }
}

// Nothing needs cutting here, but 5e2 still has to be written out as 500e0 to keep the rule that a
// whole part has exponent 0.
TEST(DecimalOp, WholeOfAPositiveExponentWritesTheZeros) {
  const DecimalNumber x = Make(5, 2);
  DecimalNumber whole{};
  ASSERT_EQ(NUM_Op(&whole, NUM_WHOLE, &x), 0);
  ExpectFields(whole, 500, 0, false);
}

TEST(DecimalOp, RoundingBeyondThe32BitRangeSaturates) {
  DecimalNumber a{};
  const DecimalNumber huge = Make(5, 20);
  // The returned integer is limited to the 32-bit range while the stored number keeps its full
  // size, as the text below shows. On the negative side the limit is -2147483647, one short of the
  // smallest 32-bit value.
  EXPECT_EQ(NUM_Op(&a, NUM_ROUND, &huge), 0x7FFFFFFF);
  EXPECT_EQ(Text(a), "500000000000000000000");
  const DecimalNumber negative = Make(5, 20, true);
  EXPECT_EQ(NUM_Op(&a, NUM_ROUND, &negative), -0x7FFFFFFF);
}

struct CompareCase {
  const char* a;
  uint16_t op;
  const char* b;
  int32_t holds;
};

// Pairs such as 1.50 and 1.5 have different magnitudes and exponents but equal values, so
// comparing fields would fail. Negative numbers reverse the order of the magnitudes, and a signed
// zero equals an unsigned one.
const CompareCase kCompareCases[] = {
    {"1.50", NUM_EQUAL, "1.5", 1},
    {"1.50", NUM_NOT_EQUAL, "1.5", 0},
    {"1", NUM_NOT_EQUAL, "1.000", 0},
    {"-2", NUM_LESS, "1", 1},
    {"1", NUM_LESS, "-2", 0},
    {"-2", NUM_LESS, "-3", 0},
    {"-3", NUM_LESS, "-2", 1},
    {"-3", NUM_GREATER, "-2", 0},
    {"0", NUM_EQUAL, "-0", 1},
    {"-0", NUM_LESS, "0", 0},
    {"2", NUM_GREATER_EQUAL, "2.0", 1},
    {"2.01", NUM_LESS_EQUAL, "2", 0},
    {"2", NUM_LESS_EQUAL, "2.00", 1},
    {"0.1", NUM_GREATER, "0.09", 1},
    {"1000000000", NUM_GREATER, "999999999", 1},
    {"0.000000001", NUM_GREATER, "0", 1},
    {"-0.000000001", NUM_LESS, "0", 1},
    {"-1000000", NUM_LESS, "0.000001", 1},
};

TEST(DecimalOp, Comparisons) {
  for (const CompareCase& c : kCompareCases) {
    SCOPED_TRACE(std::string(c.a) + " op " + std::to_string(c.op) + " " + c.b);
    DecimalNumber a = Num(c.a);
    const DecimalNumber before = a;
    const DecimalNumber b = Num(c.b);
    EXPECT_EQ(NUM_Op(&a, c.op, &b), c.holds);
    // Comparing may need both numbers at one exponent, yet a must come back with the digits it
    // had, because its scale decides how it prints.
    EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0) << "a keeps its representation";
  }
}

// No common exponent can hold both numbers in 32 bits: the gap is some forty digits. In the second
// pair the magnitudes are equal, so the exponents alone decide.
TEST(DecimalOp, LargeAndTinyCompareByValue) {
  DecimalNumber big = Make(4294967295u, 0);
  const DecimalNumber tiny = Make(1, -30);
  EXPECT_EQ(NUM_Op(&big, NUM_GREATER, &tiny), 1);
  DecimalNumber small = Make(4294967295u, -20);
  EXPECT_EQ(NUM_Op(&small, NUM_LESS, &big), 1);
}

// ---- NUM_Op errors -----------------------------------------------------------

class DecimalOpErrors : public testing::Test {
 protected:
  // The operation fails with `error` and leaves a as it was.
  void ExpectRefused(DecimalNumber a, uint16_t op, const DecimalNumber& b, int32_t error) {
    // The parameter is a copy, so the operation works on a local number, and this second copy
    // shows whether a refused operation changed it.
    const DecimalNumber before = a;
    EXPECT_EQ(NUM_Op(&a, op, &b), error);
    EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0);
  }
};

TEST_F(DecimalOpErrors, DivisionByZero) {
  ExpectRefused(Num("5"), NUM_DIVIDE, Make(0, 0), NUM_ERR_DIVIDE_BY_ZERO);
  // A zero divisor is found by its magnitude, whatever its exponent and sign are, and zero divided
  // by zero is refused as well.
  ExpectRefused(Num("0"), NUM_DIVIDE, Make(0, -3, true), NUM_ERR_DIVIDE_BY_ZERO);
}

TEST_F(DecimalOpErrors, RadixMismatch) {
  EXPECT_EQ(uint16_t(NUM_ERR_RADIX), 0xFE80);
  ExpectRefused(Make(5, 0), NUM_ADD, Make(5, 0, false, 16), NUM_ERR_RADIX);
  ExpectRefused(Make(5, 0, false, 16), NUM_LESS, Make(5, 0), NUM_ERR_RADIX);
  // Two equal radices are not enough; radix 1 is refused even when both sides have it.
  ExpectRefused(Make(5, 0, false, 1), NUM_MULTIPLY, Make(5, 0, false, 1), NUM_ERR_RADIX);
}

// A number left at radix 0 counts as decimal and mixes with radix 10. The result keeps the 0 of
// its left operand.
TEST_F(DecimalOpErrors, RadixZeroIsTen) {
  DecimalNumber a = Make(5, 0, false, 0);
  const DecimalNumber b = Make(5, -1, false, 10);
  EXPECT_EQ(NUM_Op(&a, NUM_ADD, &b), 0);
  EXPECT_EQ(Text(a), "5.5");
  EXPECT_EQ(a.radix, 0);
}

// Both a made-up operator and the value 0 must be refused with the left operand untouched.
TEST_F(DecimalOpErrors, UnknownOperator) {
  ExpectRefused(Num("5"), NUM_OPCODE("%="), Num("2"), NUM_ERR_OPERATOR);
  ExpectRefused(Num("5"), 0, Num("2"), NUM_ERR_OPERATOR);
  ExpectRefused(Num("5"), NUM_OPCODE("=="), Make(2, 0, false, 16), NUM_ERR_RADIX);
}

// The exponent has to stay within 16 bits. The product would need 60000 and the quotient -60000.
// The sum starts at the upper limit of 32767, and making room for its extra digit would raise the
// exponent once more.
TEST_F(DecimalOpErrors, ExponentOutOfRange) {
  ExpectRefused(Make(1, 30000), NUM_MULTIPLY, Make(1, 30000), NUM_ERR_EXPONENT);
  ExpectRefused(Make(1, -30000), NUM_DIVIDE, Make(1, 30000), NUM_ERR_EXPONENT);
  ExpectRefused(Make(2147483647, 32767), NUM_ADD, Make(2147483647, 32767), NUM_ERR_EXPONENT);
}

TEST_F(DecimalOpErrors, NullOperands) {
  DecimalNumber a = Num("1");
  EXPECT_EQ(NUM_Op(nullptr, NUM_ADD, &a), NUM_ERR_ARGUMENT);
  EXPECT_EQ(NUM_Op(&a, NUM_ADD, nullptr), NUM_ERR_ARGUMENT);
}

// ---- NUM_Parse and NUM_Format ------------------------------------------------

struct ParseCase {
  const char* text;
  uint32_t magnitude;
  int16_t exponent;
  bool negative;
  // Counts characters and not digits, so a sign and a decimal point are included: "-0,3" reads 4.
  uint16_t read;
};

// Reading stops at the first character that does not continue the number: the second point in
// "1.2.3", the minus in "3-4". A leading blank stops it at once. A lone "-" is consumed and leaves
// a negative zero. Digits that no longer fit are still read and counted: in front of the point
// they raise the exponent, behind it they are dropped.
const ParseCase kParseCases[] = {
    {"12.50", 1250, -2, false, 5},
    {"-0,3", 3, -1, true, 4},
    {"1.2.3", 12, -1, false, 3},
    {"0.005", 5, -3, false, 5},
    {"007", 7, 0, false, 3},
    {".5", 5, -1, false, 2},
    {"5.", 5, 0, false, 2},
    {"12x", 12, 0, false, 2},
    {"3-4", 3, 0, false, 1},
    {"abc", 0, 0, false, 0},
    {"", 0, 0, false, 0},
    {" 5", 0, 0, false, 0},
    {"-", 0, 0, true, 1},
    {"--5", 0, 0, true, 1},
    {"123456789012", 1234567890, 2, false, 12},        // digits past the tenth raise the exponent
    {"2147483649", 214748364, 1, false, 10},           // full at 214748364
    {"1.23456789012345", 1234567890, -9, false, 16},   // digits after the point dropped
};

TEST(DecimalParse, Table) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.text);
    // Starts from values that match no row as a whole, with radix 16, so that each field has to be
    // written by the parser even when nothing is read.
    DecimalNumber x = Make(99, 9, true, 16);
    EXPECT_EQ(NUM_Parse(&x, c.text), c.read);
    ExpectFields(x, c.magnitude, c.exponent, c.negative);
    EXPECT_EQ(x.radix, 10);
  }
}

// A null text still resets the number to a plain zero, so the old value can't be taken for a
// result.
TEST(DecimalParse, NullText) {
  DecimalNumber x = Make(99, 9, true);
  EXPECT_EQ(NUM_Parse(&x, nullptr), 0);
  ExpectFields(x, 0, 0, false);
  EXPECT_EQ(NUM_Parse(nullptr, "12"), 0);
}

// The exponent has 16 bits: a number stops where it would run out.
TEST(DecimalParse, EndlessDigitsStopAtTheExponentLimit) {
  const std::string whole = "1" + std::string(40000, '0');
  DecimalNumber x{};
  // Ten digits fill the magnitude and each further zero raises the exponent, up to 32767. The
  // count of 32777 is above the signed 16-bit range and needs the unsigned one.
  EXPECT_EQ(NUM_Parse(&x, whole.c_str()), 10 + 32767);
  ExpectFields(x, 1000000000, 32767, false);

  const std::string fraction = "0." + std::string(40000, '0') + "1";
  // Behind the two characters "0." each zero lowers the exponent by one until -32768 is reached;
  // the final 1 is not read, so the value stays zero.
  EXPECT_EQ(NUM_Parse(&x, fraction.c_str()), 2 + 32768);
  ExpectFields(x, 0, -32768, false);
}

struct FormatCase {
  DecimalNumber x;
  const char* text;
};

// An exponent above zero writes zeros behind the digits, 12e2 as 1200, and one below the digit
// count writes zeros in front, 5e-3 as 0.005. A zero magnitude is written as a single 0 without
// sign or decimals.
const FormatCase kFormatCases[] = {
    {Make(5, -3), "0.005"},
    {Make(12, 2), "1200"},
    {Make(0, -5), "0"},
    {Make(0, 3, true), "0"},
    {Make(1250, -2), "12.50"},
    {Make(3, -1, true), "-0.3"},
    {Make(125, -3), "0.125"},
    {Make(4294967295u, 0), "4294967295"},
    {Make(4294967295u, -10), "0.4294967295"},
    {Make(4294967295u, -3, true), "-4294967.295"},
    {Make(7, 0, false, 0), "7"},
};

TEST(DecimalFormat, Table) {
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(c.text);
    std::array<char, 32> out{};
    EXPECT_EQ(NUM_Format(&c.x, out.data(), uint16_t(out.size())), 0);
    EXPECT_STREQ(out.data(), c.text);
  }
}

TEST(DecimalFormat, TextThatDoesNotFitBecomesOvr) {
  const DecimalNumber x = Make(1250, -2);  // "12.50": six bytes with the NUL
  std::array<char, 8> out{};
  // Six bytes are the exact fit for "12.50" and its terminator. One byte less gives the marker
  // instead of a shortened number, which could be read as a different amount.
  EXPECT_EQ(NUM_Format(&x, out.data(), 6), 0);
  EXPECT_STREQ(out.data(), "12.50");
  EXPECT_EQ(NUM_Format(&x, out.data(), 5), NUM_ERR_TEXT_SIZE);
  EXPECT_STREQ(out.data(), "OVR");
  // The marker itself is cut to the buffer, here to two letters and the terminator. With size 0
  // not even a terminator may be written.
  EXPECT_EQ(NUM_Format(&x, out.data(), 3), NUM_ERR_TEXT_SIZE);
  EXPECT_STREQ(out.data(), "OV");
  out.fill('x');
  EXPECT_EQ(NUM_Format(&x, out.data(), 0), NUM_ERR_TEXT_SIZE);
  EXPECT_EQ(out[0], 'x');

  std::array<char, 64> wide{};
  // Written out this would take 32768 digits, so the length has to be judged before the zeros are
  // written.
  const DecimalNumber huge = Make(1, 32767);
  EXPECT_EQ(NUM_Format(&huge, wide.data(), uint16_t(wide.size())), NUM_ERR_TEXT_SIZE);
  EXPECT_STREQ(wide.data(), "OVR");
}

TEST(DecimalFormat, RefusesOtherRadicesAndNulls) {
  std::array<char, 16> out{};
  out.fill('x');
  const DecimalNumber hex = Make(255, 0, false, 16);
  EXPECT_EQ(NUM_Format(&hex, out.data(), uint16_t(out.size())), NUM_ERR_RADIX);
  // A refusal leaves an empty string, so a caller that ignores the error shows nothing instead of
  // old text.
  EXPECT_STREQ(out.data(), "");
  EXPECT_EQ(NUM_Format(nullptr, out.data(), uint16_t(out.size())), NUM_ERR_ARGUMENT);
  EXPECT_EQ(NUM_Format(&hex, nullptr, 16), NUM_ERR_ARGUMENT);
}

struct CurrencyCase {
  const char* amount;
  std::array<const char*, 3> shown;  // with 0, 2 and 3 currency digits
};

// Cutting -0.07 to no decimals gives "0" without its sign, and a zero stays "0" at any number of
// digits, so it gets no ".00".
const CurrencyCase kCurrencyCases[] = {
    {"1234.5", {"1234", "1234.50", "1234.500"}},
    {"-0.07", {"0", "-0.07", "-0.070"}},
    {"19.999", {"19", "19.99", "19.999"}},
    {"100", {"100", "100.00", "100.000"}},
    {"0", {"0", "0", "0"}},
    {"-250000", {"-250000", "-250000.00", "-250000.000"}},
};

// Money is scaled to the currency's digits (extra digits dropped, missing
// ones added) and written; reading the text back gives the same amount.
TEST(DecimalFormat, CurrencyDigitsRoundTrip) {
  constexpr std::array<int16_t, 3> kDigits = {0, 2, 3};
  for (const CurrencyCase& c : kCurrencyCases) {
    for (size_t i = 0; i < kDigits.size(); ++i) {
      SCOPED_TRACE(std::string(c.amount) + " with " + std::to_string(kDigits[i]) + " digits");
      DecimalNumber amount = Num(c.amount);
      // The exponent is the negated digit count, and truncation forces it: 19.999 with two digits
      // becomes 19.99 and is not rounded up to 20.00.
      NUM_Scale(&amount, int16_t(-kDigits[i]), true);
      const std::string shown = Text(amount);
      EXPECT_EQ(shown, c.shown[i]);

      DecimalNumber back{};
      // The whole text must be consumed; a character left over would mean the formatter writes
      // something the parser does not accept.
      EXPECT_EQ(NUM_Parse(&back, shown.c_str()), shown.size());
      EXPECT_EQ(Text(back), shown);
      EXPECT_EQ(NUM_Op(&back, NUM_EQUAL, &amount), 1);
    }
  }
}

// ---- Chart routines ------------------------------------------------------------

struct MapCase {
  const char* v;
  const char* start;
  const char* span;
  int16_t pixels;
  int16_t offset;
};

// The offset is (v - start) / span times the pixels, rounded to the nearest pixel. For -15 on a
// range from -20 with span 40, 5 / 40 of 400 pixels is 50, and 2 / 3 of 100 is 67. Values far
// outside are held to the 16-bit limits, so they land off the chart on the correct side.
const MapCase kMapCases[] = {
    {"50", "0", "100", 200, 100},
    {"1", "0", "3", 100, 33},
    {"2", "0", "3", 100, 67},
    {"12.5", "10", "5", 100, 50},
    {"-15", "-20", "40", 400, 50},
    {"-1", "0", "2", 1, -1},  // -0.5 rounds away from zero
    {"10", "10", "7", 300, 0},
    {"17", "10", "7", 300, 300},
    {"2000000000", "0", "4000000000", 480, 240},
    {"1000000", "0", "1", 1000, 32767},
    {"-1000000", "0", "1", 1000, -32768},
    {"5", "5", "0", 100, 0},  // no span: everything at the start
};

TEST(DecimalMapRange, Table) {
  for (const MapCase& c : kMapCases) {
    SCOPED_TRACE(std::string(c.v) + " on " + c.start + " + " + c.span);
    const DecimalNumber v = Num(c.v);
    const DecimalNumber start = Num(c.start);
    const DecimalNumber span = Num(c.span);
    EXPECT_EQ(NUM_MapRange(&v, &start, &span, c.pixels), c.offset);
  }
  EXPECT_EQ(NUM_MapRange(nullptr, nullptr, nullptr, 10), 0);
}

TEST(DecimalFromItem, TypedArrays) {
  const std::array<int32_t, 2> longs = {-5, 2000000000};
  // The smallest value of a signed type has no positive counterpart in that type, so it must be
  // widened before its sign is taken off: -32768 becomes magnitude 32768.
  const std::array<int16_t, 2> shorts = {-32768, 7};
  const std::array<int8_t, 2> bytes = {-128, 127};
  const std::array<DecimalNumber, 2> decimals = {Make(1, 0), Make(1250, -2, true)};
  const std::array<TimeSecs, 2> times = {0, 86400 + 59};
  DecimalNumber x{};

  ASSERT_EQ(NUM_FromItem(&x, NUM_ITEM_INT32, longs.data(), 0), 0);
  ExpectFields(x, 5, 0, true);
  NUM_FromItem(&x, NUM_ITEM_INT32, longs.data(), 1);
  ExpectFields(x, 2000000000, 0, false);
  NUM_FromItem(&x, NUM_ITEM_INT16, shorts.data(), 0);
  ExpectFields(x, 32768, 0, true);
  NUM_FromItem(&x, NUM_ITEM_INT8, bytes.data(), 0);
  ExpectFields(x, 128, 0, true);
  NUM_FromItem(&x, NUM_ITEM_INT8, bytes.data(), 1);
  ExpectFields(x, 127, 0, false);
  NUM_FromItem(&x, NUM_ITEM_DECIMAL, decimals.data(), 1);
  ExpectFields(x, 1250, -2, true);
  // All four date and time types read the same seconds and store whole minutes, which keeps the
  // number small: 86459 / 60 is cut to 1440. How the minutes are shown is left to the label.
  for (int16_t type : {NUM_ITEM_DATE, NUM_ITEM_TIME, NUM_ITEM_DAY, NUM_ITEM_MONTH}) {
    NUM_FromItem(&x, type, times.data(), 1);
    ExpectFields(x, 1440, 0, false);  // whole minutes
  }
}

TEST(DecimalFromItem, RefusesWhatItCannotRead) {
  const std::array<int32_t, 1> longs = {5};
  DecimalNumber x = Make(9, 9, true);
  EXPECT_EQ(NUM_FromItem(&x, 0, longs.data(), 0), NUM_ERR_ARGUMENT);
  // A refused item still clears the number, so the 9e9 from above must be gone.
  ExpectFields(x, 0, 0, false);
  EXPECT_EQ(NUM_FromItem(&x, 10, longs.data(), 0), NUM_ERR_ARGUMENT);
  EXPECT_EQ(NUM_FromItem(&x, NUM_ITEM_INT32, nullptr, 0), NUM_ERR_ARGUMENT);
  EXPECT_EQ(NUM_FromItem(&x, NUM_ITEM_INT32, longs.data(), -1), NUM_ERR_ARGUMENT);
  EXPECT_EQ(NUM_FromItem(nullptr, NUM_ITEM_INT32, longs.data(), 0), NUM_ERR_ARGUMENT);
}

// A measure that remembers what it was asked: six pixels a character plus
// the font number.
struct MeasureLog {
  std::string text;
  int32_t font = -1;
};

// Takes exactly the given length and does not look for a terminator, so the log shows what the
// caller really asked to have measured. Adding the font number makes a wrong font visible in the
// width.
int16_t FixedWidth(const char* text, uint16_t length, int32_t font, uintptr_t user) {
  auto* log = reinterpret_cast<MeasureLog*>(user);
  log->text.assign(text, length);
  log->font = font;
  return int16_t(length * 6 + font);
}

class DecimalLabel : public testing::Test {
 protected:
  int16_t Label(const DecimalNumber& x, int16_t decimals, int16_t itemType,
                const char* prefix = nullptr, const char* suffix = nullptr,
                uint16_t size = 32) {
    // Filling the buffer first makes missing text or a missing terminator show up as x characters.
    // The size passed on must not exceed its 40 bytes.
    buffer_.fill('x');
    return NUM_Label(&x, decimals, buffer_.data(), size, &width_, 3, itemType, prefix, suffix,
                     &measure_);
  }

  std::string Written() const { return buffer_.data(); }

  // Labels for dates and times expect minutes, so the tests convert seconds through the same
  // routine a chart would use.
  static DecimalNumber Minutes(TimeSecs t) {
    DecimalNumber x{};
    NUM_FromItem(&x, NUM_ITEM_DATE, &t, 0);
    return x;
  }

  std::array<char, 40> buffer_{};
  int16_t width_ = -1;
  MeasureLog log_;
  // Holds the address of this fixture's log, so each test sees just its own measurements.
  NumTextMeasure measure_{FixedWidth, reinterpret_cast<uintptr_t>(&log_)};
};

TEST_F(DecimalLabel, NumbersAreCutToTheDecimals) {
  struct Case {
    const char* x;
    int16_t decimals;
    const char* prefix;
    const char* suffix;
    const char* text;
  };
  // The decimals set the exponent, so -2 cuts 1234 to 12e2, shown as 1200. A count as large as
  // 1000 leaves the number as it is instead of filling in zeros.
  const Case cases[] = {
      {"12.567", 2, nullptr, nullptr, "12.56"},
      {"12.567", 0, "", "", "12"},
      {"12.5", 3, "$", " h", "$12.500 h"},
      {"12.567", 1000, nullptr, nullptr, "12.567"},  // kept as it is
      {"-0.5", 0, nullptr, nullptr, "0"},
      {"1234", -2, nullptr, "%", "1200%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Label(Num(c.x), c.decimals, NUM_ITEM_DECIMAL, c.prefix, c.suffix), 0);
    EXPECT_EQ(Written(), c.text);
    // The width covers prefix and suffix too: "$12.500 h" has nine characters and gives 9 * 6 + 3
    // = 57.
    EXPECT_EQ(width_, int16_t(6 * std::strlen(c.text) + 3));
    EXPECT_EQ(log_.text, c.text);
    EXPECT_EQ(log_.font, 3);
  }
}

TEST_F(DecimalLabel, TextItemsShowTheirText) {
  const std::array<const char*, 2> names = {"Travel", "Office"};
  DecimalNumber x{};
  // The number now refers to the text instead of holding a value, so the array has to live until
  // the label is made.
  ASSERT_EQ(NUM_FromItem(&x, NUM_ITEM_TEXT, names.data(), 1), 0);
  EXPECT_EQ(Label(x, 2, NUM_ITEM_TEXT, "[", "]"), 0);
  EXPECT_EQ(Written(), "[Office]");
}

TEST_F(DecimalLabel, TextItemsAreNoNumbers) {
  const std::array<const char*, 2> names = {"Travel", nullptr};
  DecimalNumber text{};
  ASSERT_EQ(NUM_FromItem(&text, NUM_ITEM_TEXT, names.data(), 0), 0);
  DecimalNumber sum = text;
  const DecimalNumber one = Make(1, 0);
  EXPECT_EQ(NUM_Op(&sum, NUM_ADD, &one), NUM_ERR_RADIX);
  // Even two text items cannot be added. Their radix keeps them out of arithmetic, which protects
  // the reference they carry from being changed into another one.
  EXPECT_EQ(NUM_Op(&sum, NUM_ADD, &text), NUM_ERR_RADIX);
  // Scaling has no error to report, so it must leave a text item alone; the label below would
  // otherwise follow a damaged reference.
  NUM_Scale(&sum, -100, false);
  EXPECT_EQ(Label(sum, 2, NUM_ITEM_TEXT), 0);
  EXPECT_EQ(Written(), "Travel");

  // A computed value is never taken for a pointer.
  EXPECT_EQ(Label(Make(123456, 0), 2, NUM_ITEM_TEXT, "<", ">"), NUM_ERR_ARGUMENT);
  EXPECT_EQ(Written(), "<>");

  // A null text is a valid item with nothing to show: it succeeds with an empty middle, unlike the
  // plain number above.
  ASSERT_EQ(NUM_FromItem(&text, NUM_ITEM_TEXT, names.data(), 1), 0);
  EXPECT_EQ(Label(text, 2, NUM_ITEM_TEXT, "<", ">"), 0);
  EXPECT_EQ(Written(), "<>");
}

TEST_F(DecimalLabel, DatesTimesAndDays) {
  // The 40 seconds are lost in the conversion to minutes, and no label shows them.
  const TimeSecs t = TIME_Join(3, 22, 2010, 9, 5, 40);
  char expected[16];

  // The expected text comes from the platform's own formatter, so the test holds for any short
  // date style.
  TIME_FormatDate(expected, 3, 22, 2010, false);
  EXPECT_EQ(Label(Minutes(t), 0, NUM_ITEM_DATE), 0);
  EXPECT_EQ(Written(), expected);

  TIME_FormatTime(expected, 9, 5);
  EXPECT_EQ(Label(Minutes(t), 0, NUM_ITEM_TIME), 0);
  EXPECT_EQ(Written(), expected);

  // The routine writes the bare day number; the ordinal ending is the suffix chosen by the caller.
  EXPECT_EQ(Label(Minutes(t), 0, NUM_ITEM_DAY, "on the ", "nd"), 0);
  EXPECT_EQ(Written(), "on the 22nd");
}

TEST_F(DecimalLabel, MonthAndYearDropTheDay) {
  char shortDate[16];
  TIME_FormatDate(shortDate, 3, 22, 2010, false);
  // The expected text below is written for this one date style, so under any other the test is
  // skipped, not failed.
  if (std::string(shortDate) != "03/22/10") GTEST_SKIP() << "short date here is " << shortDate;
  EXPECT_EQ(Label(Minutes(TIME_Join(3, 5, 2010, 12, 0, 0)), 0, NUM_ITEM_MONTH), 0);
  EXPECT_EQ(Written(), "03/10");
}

TEST_F(DecimalLabel, CutLabelsSayTheyWereCut) {
  // "Total " alone needs seven bytes with its terminator, so the prefix is already cut and the
  // number does not appear. Nine bytes in the next call hold "$12.50 p".
  EXPECT_EQ(Label(Num("12.5"), 2, NUM_ITEM_DECIMAL, "Total ", nullptr, 6), NUM_ERR_TEXT_SIZE);
  EXPECT_EQ(Written(), "Total");
  EXPECT_EQ(Label(Num("12.5"), 2, NUM_ITEM_DECIMAL, "$", " per hour", 9), NUM_ERR_TEXT_SIZE);
  EXPECT_EQ(Written(), "$12.50 p");
  // The width belongs to the eight characters that fit, so a cut label is still placed correctly.
  EXPECT_EQ(width_, 8 * 6 + 3);
}

TEST_F(DecimalLabel, WidthWithoutAMeasureIsZero) {
  std::array<char, 16> out{};
  int16_t width = -1;
  const DecimalNumber x = Num("7");
  // The measure and the width are both optional. Without a measure the width is set to 0, not left
  // at its old value.
  EXPECT_EQ(NUM_Label(&x, 0, out.data(), 16, &width, 0, NUM_ITEM_INT32, nullptr, nullptr, nullptr),
            0);
  EXPECT_STREQ(out.data(), "7");
  EXPECT_EQ(width, 0);
  EXPECT_EQ(NUM_Label(&x, 0, out.data(), 16, nullptr, 0, NUM_ITEM_INT32, nullptr, nullptr,
                      &measure_),
            0);
}

TEST_F(DecimalLabel, RefusesOtherRadicesAndNulls) {
  EXPECT_EQ(Label(Make(5, 0, false, 16), 0, NUM_ITEM_DECIMAL, "<", ">"), NUM_ERR_RADIX);
  // The prefix and suffix are written even when the number is refused, so the buffer holds a
  // proper string after the error.
  EXPECT_EQ(Written(), "<>");
  EXPECT_EQ(NUM_Label(nullptr, 0, buffer_.data(), 16, &width_, 0, 5, nullptr, nullptr, nullptr),
            NUM_ERR_ARGUMENT);
  const DecimalNumber x = Num("1");
  EXPECT_EQ(NUM_Label(&x, 0, nullptr, 16, &width_, 0, 5, nullptr, nullptr, nullptr),
            NUM_ERR_ARGUMENT);
  // A buffer of size 0 counts as a bad argument here, while NUM_Format reports it as text that
  // does not fit.
  EXPECT_EQ(NUM_Label(&x, 0, buffer_.data(), 0, &width_, 0, 5, nullptr, nullptr, nullptr),
            NUM_ERR_ARGUMENT);
}

// ---- NUM_Sin and NUM_Cos ----------------------------------------------------

struct TrigCase {
  const char* angle;
  uint32_t magnitude;  // at exponent -7
  bool negative;
};

// sin 0.5 by the three-term series is 0.47942708...; the quadrants fold onto it.
const TrigCase kSineCases[] = {
    {"0", 0, false},
    {"0.5", 4794270, false},
    {"2.6415926", 4794270, false},  // pi - 0.5
    {"3.6415926", 4794270, true},   // pi + 0.5
    {"-0.5", 4794270, true},
    {"6.7831852", 4794270, false},  // 0.5 + 2 pi
    {"1.5707963", 10000000, false},  // the series gives 1.0045, limited to 1
    {"-1.5707963", 10000000, true},
    {"4.712389", 10000000, true},
    {"3.1415926", 0, false},
    {"6.2831852", 0, false},
};

// The cosine is the sine a quarter turn later: -1.0707963 + 1.5707963 is 0.5, and so the last row
// repeats the digits of the sine table.
const TrigCase kCosineCases[] = {
    {"0", 10000000, false},
    {"1.5707963", 0, false},
    {"3.1415926", 10000000, true},
    {"-1.0707963", 4794270, false},  // sin 0.5
};

void ExpectTrig(int16_t (*routine)(DecimalNumber*, const DecimalNumber*), const TrigCase& c) {
  SCOPED_TRACE(c.angle);
  const DecimalNumber angle = Num(c.angle);
  // Starts at 10, which no sine or cosine can be, so a routine that stores nothing is noticed.
  DecimalNumber x = Make(1, 1);
  ASSERT_EQ(routine(&x, &angle), 0);
  ExpectFields(x, c.magnitude, -7, c.negative);
}

TEST(DecimalTrig, SineTable) {
  for (const TrigCase& c : kSineCases) ExpectTrig(NUM_Sin, c);
}

TEST(DecimalTrig, CosineTable) {
  for (const TrigCase& c : kCosineCases) ExpectTrig(NUM_Cos, c);
}

// The series s = x - x^3/6 + x^5/120 for x in 10^-7 radians, exactly, cut
// toward zero: s * 10^7 = (120e28 x - 20e14 x^3 + x^5) / 120e28.
int64_t SeriesReference(int64_t x) {
  // 120e28 does not fit 64 bits, so the product is built from smaller factors with a 128-bit one
  // in front; that makes each multiplication run in 128 bits. For x up to 10^7 the largest term is
  // about 1.2e37, below the signed limit of about 1.7e38.
  const __int128 scale = __int128(120) * 10000000000000000LL * 1000000000000LL;
  const __int128 big = x;
  const __int128 numerator =
      scale * big -
      __int128(20) * 100000000000000LL * big * big * big + big * big * big * big * big;
  return int64_t(numerator / scale);
}

TEST(DecimalTrig, FirstQuadrantFollowsTheSeries) {
  // Runs in uneven steps up to just under one radian, which is below a quarter turn, so no folding
  // takes place and the reference applies directly.
  for (uint32_t units = 0; units < 10000000; units += 123457) {
    const DecimalNumber angle = Make(units, -7);
    DecimalNumber sine{};
    ASSERT_EQ(NUM_Sin(&sine, &angle), 0);
    const int64_t expected = SeriesReference(units);
    // The routine may drop a fraction at each step, while the reference cuts once at the end; two
    // units in the last place allow for that.
    EXPECT_NEAR(int64_t(sine.magnitude), expected, 2) << units;
    EXPECT_EQ(sine.exponent, -7);
  }
}

TEST(DecimalTrig, LargeAnglesReduceExactly) {
  const DecimalNumber angle = Make(1000, 0);  // 10^10 units of 10^-7 rad
  // 10^10 units are beyond 32 bits, so the angle can't be reduced in its own magnitude. 159 full
  // turns of 62831852 leave 9735532 units, about 0.97 radians, and both calls must then agree to
  // the last byte.
  const DecimalNumber reduced = Make(uint32_t(10000000000LL % 62831852), -7);
  DecimalNumber fromLarge{};
  DecimalNumber fromReduced{};
  ASSERT_EQ(NUM_Sin(&fromLarge, &angle), 0);
  ASSERT_EQ(NUM_Sin(&fromReduced, &reduced), 0);
  EXPECT_EQ(std::memcmp(&fromLarge, &fromReduced, sizeof fromLarge), 0);
}

// The angle has to be read in full before the result is stored over it.
TEST(DecimalTrig, ResultMayReplaceTheAngle) {
  DecimalNumber x = Num("0.5");
  ASSERT_EQ(NUM_Sin(&x, &x), 0);
  ExpectFields(x, 4794270, -7, false);
}

TEST(DecimalTrig, RefusesOtherRadices) {
  const DecimalNumber angle = Make(1, 0, false, 16);
  DecimalNumber x = Make(5, 0);
  EXPECT_EQ(NUM_Sin(&x, &angle), NUM_ERR_RADIX);
  // A refused angle leaves zero in the result, where a refused NUM_Op leaves its operand
  // unchanged.
  EXPECT_EQ(x.magnitude, 0u);
  EXPECT_EQ(NUM_Cos(&x, &angle), NUM_ERR_RADIX);
  EXPECT_EQ(NUM_Sin(nullptr, &angle), NUM_ERR_ARGUMENT);
}

// ---- The record form ------------------------------------------------------------

TEST(DecimalRecord, BigEndianMagnitudeAndExponent) {
  const DecimalNumber x = Make(0x01020304, -2, true, 10);
  std::array<uint8_t, 8> record{};
  NUM_ToRecord(&x, record.data());
  // The magnitude comes first, then the exponent -2 as FF FE, both with the high byte in front;
  // the sign and the radix take one byte each.
  const std::array<uint8_t, 8> expected = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFE, 0x01, 0x0A};
  EXPECT_EQ(record, expected);

  DecimalNumber back{};
  NUM_FromRecord(&back, record.data());
  EXPECT_EQ(std::memcmp(&back, &x, sizeof x), 0);
}

// The fixed part of an account record: its u32 at record offset 62 is at 64
// in memory.
struct AccountFixed {
  char name[32];
  uint32_t accountId;
  uint32_t reserved;
  DecimalNumber hourlyRate;
  DecimalNumber distanceRate;
  int16_t roundingMinutes;
  int16_t minTaskMinutes;
  int16_t minBillMinutes;
  uint32_t reserved2;
};

// Each field gives its place in memory and its size; its place in the record follows from the
// sizes before it. They add up to 66 bytes, fewer than the struct takes, because the padding in
// front of the last member is not stored.
constexpr std::array<NumRecordField, 9> kAccountLayout = {{
    {offsetof(AccountFixed, name), 32},
    {offsetof(AccountFixed, accountId), 4},
    {offsetof(AccountFixed, reserved), 4},
    {offsetof(AccountFixed, hourlyRate), 8},
    {offsetof(AccountFixed, distanceRate), 8},
    {offsetof(AccountFixed, roundingMinutes), 2},
    {offsetof(AccountFixed, minTaskMinutes), 2},
    {offsetof(AccountFixed, minBillMinutes), 2},
    {offsetof(AccountFixed, reserved2), 4},
}};

class DecimalRecordPacker : public testing::Test {
 protected:
  void SetUp() override {
    std::strcpy(account_.name, "Client");
    account_.accountId = 0x11223344;
    account_.reserved = 0;
    account_.hourlyRate = Make(7550, -2);
    // Radix 0 means ten in arithmetic, but the record must return it as 0, so the two rates use
    // different values.
    account_.distanceRate = Make(30, -2, false, 0);
    account_.roundingMinutes = 15;
    account_.minTaskMinutes = 0;
    account_.minBillMinutes = -1;
    account_.reserved2 = 0xA1B2C3D4;
  }

  AccountFixed account_{};
};

TEST_F(DecimalRecordPacker, PacksTheAccountLayout) {
  std::array<uint8_t, 70> record{};
  record.fill(0xEE);
  // The array is longer than the size it is declared with, so the byte behind the record shows
  // whether packing stays within 66.
  ASSERT_EQ(NUM_PackRecord(record.data(), 66, &account_, kAccountLayout.data(),
                           uint16_t(kAccountLayout.size())),
            66);
  EXPECT_EQ(std::memcmp(record.data(), "Client", 7), 0);
  const std::vector<uint8_t> id(record.begin() + 32, record.begin() + 36);
  EXPECT_EQ(id, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
  const std::vector<uint8_t> rate(record.begin() + 40, record.begin() + 48);
  // The rate 75.50 is 7550, or 0x1D7E, with exponent -2. An eight-byte field is stored as a
  // decimal number and not as one 64-bit integer, whose bytes would come out in another order.
  EXPECT_EQ(rate, (std::vector<uint8_t>{0x00, 0x00, 0x1D, 0x7E, 0xFF, 0xFE, 0x00, 0x0A}));
  const std::vector<uint8_t> minutes(record.begin() + 56, record.begin() + 66);
  EXPECT_EQ(minutes,
            (std::vector<uint8_t>{0x00, 0x0F, 0x00, 0x00, 0xFF, 0xFF, 0xA1, 0xB2, 0xC3, 0xD4}));
  EXPECT_EQ(record[66], 0xEE);
}

TEST_F(DecimalRecordPacker, UnpackingRestoresEveryField) {
  std::array<uint8_t, 66> record{};
  ASSERT_EQ(NUM_PackRecord(record.data(), 66, &account_, kAccountLayout.data(),
                           uint16_t(kAccountLayout.size())),
            66);
  AccountFixed back{};
  ASSERT_EQ(NUM_UnpackRecord(&back, record.data(), 66, kAccountLayout.data(),
                             uint16_t(kAccountLayout.size())),
            66);
  EXPECT_STREQ(back.name, "Client");
  EXPECT_EQ(back.accountId, account_.accountId);
  EXPECT_EQ(std::memcmp(&back.hourlyRate, &account_.hourlyRate, 8), 0);
  EXPECT_EQ(std::memcmp(&back.distanceRate, &account_.distanceRate, 8), 0);
  EXPECT_EQ(back.roundingMinutes, 15);
  // The minus sign survives because the two bytes are read back as a signed value.
  EXPECT_EQ(back.minBillMinutes, -1);
  EXPECT_EQ(back.reserved2, 0xA1B2C3D4u);
}

TEST_F(DecimalRecordPacker, ItemsStartAtEvenOffsets) {
  struct Odd {
    char code[3];
    int16_t count;
  };
  const std::array<NumRecordField, 2> layout = {
      {{offsetof(Odd, code), 3}, {offsetof(Odd, count), 2}}};
  const Odd odd{{'a', 'b', 'c'}, 0x0102};
  std::array<uint8_t, 6> record{};
  record.fill(0xEE);
  // The three characters end at offset 3, so a zero byte is added and the count starts at 4.
  // Unpacking must skip that same byte, or the count would be read one byte early.
  ASSERT_EQ(NUM_PackRecord(record.data(), 6, &odd, layout.data(), 2), 6);
  EXPECT_EQ(record, (std::array<uint8_t, 6>{'a', 'b', 'c', 0, 0x01, 0x02}));
  Odd back{};
  ASSERT_EQ(NUM_UnpackRecord(&back, record.data(), 6, layout.data(), 2), 6);
  EXPECT_EQ(back.count, 0x0102);
}

TEST_F(DecimalRecordPacker, RefusesARecordTooShortForTheLayout) {
  std::array<uint8_t, 66> record{};
  record.fill(0xEE);
  // One byte short of the 66 needed. The size is checked before anything is written, so the first
  // byte keeps its mark.
  EXPECT_EQ(NUM_PackRecord(record.data(), 65, &account_, kAccountLayout.data(),
                           uint16_t(kAccountLayout.size())),
            NUM_ERR_ARGUMENT);
  EXPECT_EQ(record[0], 0xEE);
  AccountFixed back{};
  // 28 bytes do not even hold the 32-byte name.
  EXPECT_EQ(NUM_UnpackRecord(&back, record.data(), 28, kAccountLayout.data(),
                             uint16_t(kAccountLayout.size())),
            NUM_ERR_ARGUMENT);
  EXPECT_EQ(NUM_PackRecord(nullptr, 66, &account_, kAccountLayout.data(), 9), NUM_ERR_ARGUMENT);
  EXPECT_EQ(NUM_UnpackRecord(&back, record.data(), 66, nullptr, 9), NUM_ERR_ARGUMENT);
}

}  // namespace
