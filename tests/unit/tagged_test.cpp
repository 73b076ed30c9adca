/*
 * Checks the reader of tagged records: a cursor is opened on a record's bytes, and each
 * RES_TagNext yields one element with its tag, shape, offset and value. The records are built in
 * memory with Elements, and the Walk helpers collect what the cursor finds. A record whose header
 * does not fit its bytes must fail to open, while a bad length further in must end the walk and
 * set the cursor's damaged flag. That flag therefore has to be read after the walk, since a plain
 * end and a damaged one both make RES_TagNext return false.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file/tagged.h"
#include "res_stream.h"

namespace {

constexpr FourCharCode kForm = FCC("FORM");

struct Seen {
  FourCharCode tag;
  ResTagShape shape;
  uint32_t offset;
};

std::vector<Seen> Walk(ResTagCursor* cursor) {
  std::vector<Seen> seen;
  ResTagElement element;
  while (RES_TagNext(cursor, &element)) seen.push_back({element.tag, element.shape, element.offset});
  return seen;
}

std::vector<Seen> WalkRecord(const Bytes& record, bool* damaged = nullptr) {
  ResTagCursor cursor;
  // Type 0 accepts a record of any type. This is an EXPECT because an ASSERT cannot stand in a
  // function that returns a value.
  EXPECT_TRUE(RES_TagOpen(&cursor, record.data(), uint32_t(record.size()), 0));
  std::vector<Seen> seen = Walk(&cursor);
  if (damaged) *damaged = cursor.damaged;
  return seen;
}

TEST(TaggedTest, ElementsHaveTheShapeTheirTagGives) {
  const Bytes record = Elements()
                           .Number(FCC("Iden"), -4)
                           .Code(FCC("Tagg"), FCC("aRem"))
                           .Flag(FCC("Modl"))
                           .Block(FCC("TITL"), Elements().Text("Tip"))
                           .Sized(FCC("Edat"), {1, 2, 3, 4, 5})
                           .Tag(FCC("Rect"))
                           .Tag(FCC("Auto"))
                           .Number(FCC("Tagr"), 0)  // 'Tagr' takes the next token as its code
                           .Tag(FCC("+___"))
                           .Code(FCC("Dflt"), 0)
                           .Text("loose text")
                           .Record(kForm);
  // Offsets count from the record's start, so the first element lies at 8, behind the header. A
  // number or code takes 8 bytes and a flag 4. TITL takes 16: tag, length and the 8 bytes of its
  // text element, which puts Edat at 44. Edat's 5 bytes are padded to 8, so Rect starts at 60; its
  // expression runs over five tokens, 20 bytes, up to Dflt at 80.
  const std::vector<Seen> expected = {
      {FCC("Iden"), RES_TAG_NUMBER, 8},   {FCC("Tagg"), RES_TAG_CODE, 16}, {FCC("Modl"), RES_TAG_FLAG, 24},
      {FCC("TITL"), RES_TAG_BLOCK, 28},   {FCC("Edat"), RES_TAG_DATA, 44}, {FCC("Rect"), RES_TAG_EXPRESSION, 60},
      {FCC("Dflt"), RES_TAG_CODE, 80},    {FCC("Text"), RES_TAG_TEXT, 88},
  };
  const std::vector<Seen> seen = WalkRecord(record);
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].tag, expected[i].tag) << i;
    EXPECT_EQ(seen[i].shape, expected[i].shape) << i;
    EXPECT_EQ(seen[i].offset, expected[i].offset) << i;
  }
}

TEST(TaggedTest, ElementsCarryTheirValues) {
  const Bytes record = Elements()
                           .Number(FCC("Iden"), -4)
                           .Code(FCC("Tagg"), FCC("aRem"))
                           .Block(FCC("BTNS"), Elements().Text("&OK").Text("&Cancel").Flag(FCC("FEnd")))
                           .Tag(FCC("Cord"))
                           .Tag(FCC("Prvr"))
                           .Tag(FCC("#_\0\x04"))
                           .Text("")
                           .Record(kForm);
  ResTagCursor cursor;
  ASSERT_TRUE(RES_TagOpen(&cursor, record.data(), uint32_t(record.size()), kForm));
  ResTagElement element;
  ASSERT_TRUE(RES_TagNext(&cursor, &element));
  EXPECT_EQ(element.number, -4);
  ASSERT_TRUE(RES_TagNext(&cursor, &element));
  EXPECT_EQ(element.code, FCC("aRem"));

  ASSERT_TRUE(RES_TagNext(&cursor, &element));
  // The block gets a cursor of its own, so walking the buttons does not move the outer one, which
  // goes on with 'Cord'.
  ResTagCursor buttons = RES_TagEnter(element);
  std::vector<std::string> captions;
  ResTagElement inner;
  while (RES_TagNext(&buttons, &inner)) {
    if (inner.shape == RES_TAG_TEXT) captions.emplace_back(inner.text, inner.textLength);
  }
  EXPECT_FALSE(buttons.damaged);
  EXPECT_EQ(captions, (std::vector<std::string>{"&OK", "&Cancel"}));
  // This relies on the failed RES_TagNext that ended the loop leaving the element as it was.
  EXPECT_EQ(inner.tag, FCC("FEnd"));  // the last child block holds the end of the children

  ASSERT_TRUE(RES_TagNext(&cursor, &element));
  EXPECT_EQ(element.shape, RES_TAG_EXPRESSION);
  ASSERT_EQ(element.contentSize, 8u);  // 'Prvr', and a number token with its 4
  uint16_t value = 0;
  // The content starts after the tag 'Cord', so offset 4 skips 'Prvr'. The token's last two bytes,
  // 0 and 4, are the value.
  EXPECT_TRUE(RES_TagNumberToken(BE_Read32(element.content + 4), &value));
  EXPECT_EQ(value, 4);

  ASSERT_TRUE(RES_TagNext(&cursor, &element));
  // An empty text is still an element and must not be taken for the end of the record.
  EXPECT_STREQ(element.text, "");
  EXPECT_FALSE(RES_TagNext(&cursor, &element));
  EXPECT_FALSE(cursor.damaged);
}

TEST(TaggedTest, UnknownBlocksAreSteppedOverByTheirLength) {
  // The unknown block's content would read as elements that lie.
  const Bytes junk = {'Z', 'Z', 'Z', 'Z', 0xFF, 0xFF, 0xFF, 0xFF, 'T', 'e', 'x', 't', 'a', 'b'};
  const Bytes record = Elements()
                           .Sized(FCC("ABCD"), junk)
                           .Sized(FCC("Edat"), {7})
                           .Code(FCC("Tagg"), FCC("next"))
                           .Record(kForm);
  // Starts out true so that the check below proves the walk reported a clean end.
  bool damaged = true;
  const std::vector<Seen> seen = WalkRecord(record, &damaged);
  EXPECT_FALSE(damaged);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].offset, 8u + 8 + 16);  // the 14 content bytes padded to 16
  EXPECT_EQ(seen[2].tag, FCC("Tagg"));
  // Edat has 8 bytes of tag and length and one content byte padded to 4, so the next element is 12
  // further on, at 44.
  EXPECT_EQ(seen[2].offset, seen[1].offset + 12);
  EXPECT_EQ(seen[2].offset % 4, 0u);
}

TEST(TaggedTest, NumbersAreSingleNumberTokens) {
  struct Case {
    Elements elements;
    ResTagShape shape;
    int16_t number;
  };
  // Only exactly one number token after the tag makes a number. Another tag, a '#' token that is
  // no number, several number tokens or no token at all give an expression, whose number stays 0.
  const Case cases[] = {
      {Elements().Number(FCC("Iden"), 4), RES_TAG_NUMBER, 4},
      {Elements().Number(FCC("Bwid"), -1), RES_TAG_NUMBER, -1},
      {Elements().Tag(FCC("Iden")).Tag(FCC("Auto")), RES_TAG_EXPRESSION, 0},
      {Elements().Tag(FCC("Iden")).Tag(FCC("#___")), RES_TAG_EXPRESSION, 0},
      {Elements().Number(FCC("Iden"), 4).Number(FCC("#_\0\0"), 1), RES_TAG_EXPRESSION, 0},
      {Elements().Tag(FCC("Iden")).Code(FCC("Tagg"), 0), RES_TAG_EXPRESSION, 0},
  };
  for (const Case& c : cases) {
    const Bytes record = c.elements.Record(kForm);
    ResTagCursor cursor;
    ASSERT_TRUE(RES_TagOpen(&cursor, record.data(), uint32_t(record.size()), kForm));
    ResTagElement element;
    ASSERT_TRUE(RES_TagNext(&cursor, &element));
    // The loop variable refers into the array, so the difference of the pointers is the index of
    // the failing case.
    EXPECT_EQ(element.shape, c.shape) << &c - cases;
    EXPECT_EQ(element.number, c.number) << &c - cases;
  }
}

// Each case is a record whose lengths lie somewhere; the walk must stop
// there and say so, after the good elements before it.
struct LieCase {
  const char* what;
  Bytes record;
  size_t goodElements;
};

// Works on its own copy, so the caller's record keeps its length. The length sits in bytes 4 to 7,
// after the type, and does not count the 8 header bytes.
Bytes WithLength(Bytes record, uint32_t length) {
  SetBe32(record, 4, length);
  return record;
}

std::vector<LieCase> LieCases() {
  // Every case begins with this sound element, so a count of 1 shows that the walk got past it and
  // gave out nothing of the bad one. The first case claims 256 bytes of content where 8 follow;
  // the third has 3 bytes of text where the padding needs 4.
  const Elements good = Elements().Number(FCC("Iden"), 1);
  return {
      {"block longer than the record", Elements(good).Tag(FCC("TITL")).Raw({0, 0, 1, 0}).Raw(Bytes(8)).Record(kForm), 1},
      {"text without its NUL", Elements(good).Tag(FCC("Text")).Raw({'a', 'b', 'c', 'd'}).Record(kForm), 1},
      {"text padding past the end", Elements(good).Tag(FCC("Text")).Raw({'a', 'b', 0}).Record(kForm), 1},
      {"code cut short", Elements(good).Tag(FCC("Tagg")).Record(kForm), 1},
      {"block header cut short", Elements(good).Tag(FCC("MESS")).Raw({0, 0}).Record(kForm), 1},
      {"pair token without its code", Elements(good).Tag(FCC("Rect")).Tag(FCC("Tagl")).Record(kForm), 1},
      {"bytes left after the last tag", Elements(good).Raw({1, 2}).Record(kForm), 1},
  };
}

TEST(TaggedTest, LyingLengthsStopTheWalk) {
  for (const LieCase& c : LieCases()) {
    bool damaged = false;
    EXPECT_EQ(WalkRecord(c.record, &damaged).size(), c.goodElements) << c.what;
    EXPECT_TRUE(damaged) << c.what;
  }
}

TEST(TaggedTest, RecordsThatLieAboutThemselvesDoNotOpen) {
  const Bytes record = Elements().Number(FCC("Iden"), 1).Record(kForm);
  struct Case {
    const char* what;
    Bytes bytes;
    FourCharCode type;
  };
  // The record has 16 bytes, 8 of them header, so a length of 16 reaches 8 bytes too far.
  // 0xFFFFFFFC plus the header wraps to 4 in 32 bits and would pass a check made on the sum. The
  // short case asks for type 0, so that only its size can be the reason for the refusal.
  const Case cases[] = {
      {"length past the bytes", WithLength(record, uint32_t(record.size())), kForm},
      {"length that wraps", WithLength(record, 0xFFFFFFFC), kForm},
      {"shorter than a header", Bytes(record.begin(), record.begin() + 6), 0},
      {"another type", record, FCC("ALRT")},
  };
  for (const Case& c : cases) {
    ResTagCursor cursor;
    EXPECT_FALSE(RES_TagOpen(&cursor, c.bytes.data(), uint32_t(c.bytes.size()), c.type)) << c.what;
    ResTagElement element;
    // A cursor that failed to open must still be fit to walk, and yield nothing.
    EXPECT_FALSE(RES_TagNext(&cursor, &element)) << c.what;
  }
  ResTagCursor cursor;
  EXPECT_FALSE(RES_TagOpen(&cursor, nullptr, 100, 0));
}

TEST(TaggedTest, ARecordShorterThanItsBytesEndsAtItsLength) {
  Bytes record = Elements().Number(FCC("Iden"), 1).Code(FCC("Tagg"), 5).Record(kForm);
  // The 8 bytes of 'Tagg' now lie behind the record's end. They are ignored, not counted as
  // damage, because the bytes given may be more than the record needs.
  SetBe32(record, 4, 8);  // only 'Iden' belongs to the record
  bool damaged = true;
  EXPECT_EQ(WalkRecord(record, &damaged).size(), 1u);
  EXPECT_FALSE(damaged);
}

}  // namespace
