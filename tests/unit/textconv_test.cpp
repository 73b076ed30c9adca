/*
 * Checks the conversions between one-byte text, two-byte units and UTF-8. Widening turns the bytes
 * 0x80 and 0x95 into the euro sign and the bullet, while narrowing keeps the low byte, so these
 * two do not come back. The in-place tests convert inside an exactly sized buffer from the
 * fixture. The last group looks at results that lie in temporary buffers, where a later call can
 * take over the place of an earlier result.
 */
#include "machine/textconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(TextConvChar, WidenAndNarrowFollowTheByteMapping) {
  struct Case {
    uint8_t narrow;
    WideChar wide;
    uint8_t back;
  };
  const Case cases[] = {
      {0x41, 0x0041, 0x41}, {0x80, 0x20AC, 0xAC}, {0x95, 0x2022, 0x22},
      {0xAC, 0x00AC, 0xAC}, {0xFF, 0x00FF, 0xFF}, {0x00, 0x0000, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.narrow));
    EXPECT_EQ(STR_WidenChar(c.narrow), c.wide);
    EXPECT_EQ(STR_NarrowChar(c.wide), c.back);
  }
  EXPECT_EQ(STR_NarrowChar(0x1FF), 0xFF);
}

TEST(TextConvChar, Utf8AndCodePointsRoundTripEveryByteButTheTwoStandIns) {
  struct Case {
    uint8_t byte;
    // A std::string and not a C string, because the byte 0x00 gives a result of length one that
    // holds a NUL.
    std::string utf8;
  };
  const Case cases[] = {
      {0x41, "A"},           {0x00, std::string(1, '\0')}, {0x7F, "\x7F"},
      {0x80, "\u20AC"},     {0x95, "\u2022"},             {0xA0, "\u00A0"},
      {0xE9, "\u00E9"},     {0xFF, "\u00FF"},             {0x81, "\u0081"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    char out[STR_UTF8_CHAR_MAX];
    EXPECT_EQ(std::string(out, STR_CharToUtf8(c.byte, out)), c.utf8);
    EXPECT_EQ(STR_CharFromCodePoint(STR_WidenChar(c.byte)), c.byte);
  }
  // U+0080 and U+0095 have no byte, since 0x80 and 0x95 stand for U+20AC and U+2022.
  for (const uint32_t unheld : {0x80u, 0x95u, 0x100u, 0x20ADu, 0x1F600u}) {
    EXPECT_EQ(STR_CharFromCodePoint(unheld), -1) << unheld;
  }
}

// The in-place conversions get char storage starting on an odd address, the
// way a caller's text buffer may lie, and sized exactly so that the address
// checker sees any access past the end.
class TextConvInPlaceTest : public ::testing::Test {
 protected:
  // The pointer holds until the next call, which refills the same storage. The filler is not zero,
  // so it cannot pass for a terminator that a conversion failed to write.
  char* Buffer(size_t size) {
    storage_.assign(size + 1, '\x7E');
    return storage_.data() + 1;
  }

  static std::vector<WideChar> UnitsOf(const char* bytes, size_t count) {
    // Copied as bytes because the buffer starts on an odd address, where a WideChar must not be
    // read directly.
    std::vector<WideChar> units(count);
    std::memcpy(units.data(), bytes, count * sizeof(WideChar));
    return units;
  }

  static void PutUnits(char* bytes, const std::vector<WideChar>& units) {
    std::memcpy(bytes, units.data(), units.size() * sizeof(WideChar));
  }

  std::vector<char> storage_;
};

TEST_F(TextConvInPlaceTest, ToWideFitsExactly) {
  // Four characters and the NUL make five units of two bytes, so 10 bytes just suffice and the 9
  // of the next test do not.
  char* text = Buffer(10);
  std::memcpy(text, "A\x80\x95z", 5);
  EXPECT_EQ(STR_ToWide(text, 10), 0);
  EXPECT_EQ(UnitsOf(text, 5), (std::vector<WideChar>{0x41, 0x20AC, 0x2022, 0x7A, 0}));
}

TEST_F(TextConvInPlaceTest, ToWideRefusesAndKeepsTextWhenTooSmall) {
  char* text = Buffer(9);
  std::memcpy(text, "A\x80\x95z", 5);
  const std::string before(text, 9);
  EXPECT_EQ(STR_ToWide(text, 9), -1);
  EXPECT_EQ(std::string(text, 9), before);
}

TEST_F(TextConvInPlaceTest, ToWideRefusesTextWithoutNulInTheBuffer) {
  char* text = Buffer(4);
  std::memcpy(text, "abcd", 4);
  EXPECT_EQ(STR_ToWide(text, 4), -1);
  EXPECT_EQ(std::string(text, 4), "abcd");
  EXPECT_EQ(STR_ToWide(nullptr, 100), -1);
}

TEST_F(TextConvInPlaceTest, ToNarrowStopsAtTheZeroUnit) {
  char* text = Buffer(12);
  PutUnits(text, {0x41, 0x20AC, 0x2022, 0x7A, 0, 0x42});
  EXPECT_EQ(STR_ToNarrow(text, 12), 0);
  EXPECT_STREQ(text, "A\xAC\x22z");
}

TEST_F(TextConvInPlaceTest, ToNarrowEndsInsideTheBuffer) {
  struct Case {
    uint32_t size;
    const char* expected;
  };
  // No zero unit is stored, so the end of the buffer stops the text. Seven bytes hold three whole
  // units and an odd byte; 2 bytes give A and its NUL; 1 byte has room for the NUL alone.
  const Case cases[] = {{7, "ABC"}, {6, "ABC"}, {2, "A"}, {1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char* text = Buffer(c.size);
    std::vector<WideChar> units{'A', 'B', 'C', 'D'};
    units.resize(c.size / sizeof(WideChar));
    PutUnits(text, units);
    EXPECT_EQ(STR_ToNarrow(text, c.size), 0);
    EXPECT_STREQ(text, c.expected);
  }
  EXPECT_EQ(STR_ToNarrow(Buffer(0), 0), 0);
}

TEST_F(TextConvInPlaceTest, RoundTripKeepsLatin1) {
  char* text = Buffer(8);
  std::memcpy(text, "\xE9t\xE9", 4);
  ASSERT_EQ(STR_ToWide(text, 8), 0);
  ASSERT_EQ(STR_ToNarrow(text, 8), 0);
  EXPECT_STREQ(text, "\xE9t\xE9");
}

TEST(TextConvTemp, ToWideTempWidensAndCuts) {
  const WideChar* wide = STR_ToWideTemp("\x80 5");
  EXPECT_EQ(STR_WideLen(wide), 3u);
  EXPECT_EQ(wide[0], 0x20AC);
  EXPECT_EQ(wide[2], '5');

  EXPECT_EQ(STR_WideLen(STR_ToWideTemp(std::string(600, 'x').c_str())), 499u);
  EXPECT_EQ(STR_WideLen(STR_ToWideTemp(std::string(499, 'x').c_str())), 499u);
  EXPECT_EQ(STR_WideLen(STR_ToWideTemp(nullptr)), 0u);
}

TEST(TextConvTemp, ToNarrowTempNarrowsAndCuts) {
  const WideChar euro[] = {0x20AC, '1', 0};
  // The literal is split because "\xAC1" would be read as one longer hex escape.
  EXPECT_STREQ(STR_ToNarrowTemp(euro),
               "\xAC"
               "1");

  std::vector<WideChar> longText(1200, 'y');
  longText.push_back(0);
  EXPECT_EQ(std::strlen(STR_ToNarrowTemp(longText.data())), 999u);
  EXPECT_STREQ(STR_ToNarrowTemp(nullptr), "");
}

TEST(TextConvTemp, TwoResultsStayValidAtOnce) {
  const WideChar* first = STR_ToWideTemp("one");
  const WideChar* second = STR_ToWideTemp("two");
  EXPECT_STREQ(STR_ToNarrowTemp(first), "one");
  EXPECT_STREQ(STR_ToNarrowTemp(second), "two");
  // The third result lands where the first one was, so the first two had to be compared before
  // this call.
  EXPECT_EQ(STR_ToWideTemp("three"), first);

  const WideChar wideA[] = {'a', 0};
  const WideChar wideB[] = {'b', 0};
  const char* a = STR_ToNarrowTemp(wideA);
  const char* b = STR_ToNarrowTemp(wideB);
  EXPECT_STREQ(a, "a");
  EXPECT_STREQ(b, "b");
  EXPECT_NE(a, b);
}

TEST(TextConvTemp, WideLenOfNullIsZero) { EXPECT_EQ(STR_WideLen(nullptr), 0u); }

}  // namespace
