// The editing rules of text fields on a text and its selection: typing and
// its filters, deletion, the caret keys, wrapping, and pasted text.
//
// A text is written with its caret as '|' and, when something is selected,
// the selection's other end (the anchor) as '^': "a^bc|d" selects "bc" with
// the caret behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/fieldedit.h"
#include "gui/form/form.h"
#include "machine/system.h"

namespace {

// With every character 6 px wide, positions and wraps can be worked out by hand: column 3 is at 18
// px.
constexpr int32_t kCharWidth = 6;

// Takes the place of a font: the FEDIT functions get their measure as a parameter, so these tests
// need neither fonts nor a form.
int32_t FixedWidth(std::string_view piece) { return int32_t(piece.size()) * kCharWidth; }

// The marks are not copied into the text, so its length at a mark is that mark's position.
// "a^bc|d" gives the text "abcd", anchor 1, caret 3, start 1 and end 3.
FieldEdit Parse(const std::string& marked) {
  FieldEdit edit;
  // -1 means that no '^' was seen, and the anchor then falls on the caret. Zero could not mean
  // this, since the anchor may stand before the first character.
  int32_t anchor = -1;
  for (const char c : marked) {
    if (c == '|') edit.caret = int32_t(edit.text.size());
    else if (c == '^') anchor = int32_t(edit.text.size());
    else edit.text += c;
  }
  edit.anchor = anchor < 0 ? edit.caret : anchor;
  edit.start = std::min(edit.caret, edit.anchor);
  edit.end = std::max(edit.caret, edit.anchor);
  return edit;
}

// The reverse of Parse, and the place where each result is checked for its invariant: start and
// end are the smaller and larger of caret and anchor. An edit that moved the caret but forgot
// start or end fails here even if its text is right.
std::string Mark(const FieldEdit& edit) {
  EXPECT_EQ(edit.start, std::min(edit.caret, edit.anchor)) << "the selection starts at the caret or the anchor";
  EXPECT_EQ(edit.end, std::max(edit.caret, edit.anchor)) << "the selection ends at the caret or the anchor";
  std::string marked;
  // Runs one past the last character, because the caret or anchor may stand behind the whole text.
  for (int32_t at = 0; at <= int32_t(edit.text.size()); ++at) {
    if (at == edit.anchor && edit.anchor != edit.caret) marked += '^';
    if (at == edit.caret) marked += '|';
    if (at < int32_t(edit.text.size())) marked += edit.text[size_t(at)];
  }
  return marked;
}

constexpr uint32_t kShift = SYS_MOD_SHIFT, kAlt = SYS_MOD_ALT;
// The caret keys are four-character codes, far above the values 0 to 255 of characters, so one key
// parameter can carry both.
constexpr uint32_t kLeft = FCC("MVLF"), kRight = FCC("MVRT"), kUp = FCC("MVUP"), kDown = FCC("MVDN");
constexpr uint32_t kNumeric = CTL_FLAG_NUMERIC, kMultiLine = CTL_FLAG_MULTI_LINE;

// All keys of a case share the modifiers, and `after` is compared once, behind the last key.
struct KeyCase {
  const char* name;
  std::string before;
  std::vector<uint32_t> keys;  // each pressed with modifiers
  uint32_t modifiers;
  int32_t maxChars;
  uint32_t flags;
  std::string after;
  bool lastHandled;  // what the last key answered
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class FieldKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FieldKeyTest, GivesTextSelectionAndAnswer) {
  const KeyCase& c = GetParam();
  FieldEdit edit = Parse(c.before);
  FieldKeyResult last = FEDIT_REFUSED;
  for (const uint32_t key : c.keys) {
    const FieldEdit before = edit;
    // Built anew before each key, since the key before may have changed the text and with it the
    // line starts that up and down rely on. The view is ten characters wide.
    const FieldView view = FEDIT_View(edit.text, (c.flags & kMultiLine) != 0, 10 * kCharWidth, FixedWidth);
    last = FEDIT_Key(&edit, key, c.modifiers, c.flags, c.maxChars, &view);
    // Holds for every key of a case, not just the last: a refused key may not even drop the
    // selection.
    if (last == FEDIT_REFUSED) {
      EXPECT_EQ(Mark(edit), Mark(before)) << "a refused key changes nothing";
    }
    if (last == FEDIT_MOVED) {
      EXPECT_EQ(edit.text, before.text) << "a caret key leaves the text";
    }
  }
  EXPECT_EQ(Mark(edit), c.after);
  EXPECT_EQ(last != FEDIT_REFUSED, c.lastHandled);
}

const std::vector<uint32_t> kDigits = {'1', '2', '3', '4'};

// The limit counts the text as it will be: "a^b|" with room for two takes 'c' because the selected
// 'b' goes first. The numeric filter wins over the multi-line flag, so Tab is refused there too.
// 0x141 cut to eight bits would be 'A', so a key's range has to be tested before it is narrowed.
INSTANTIATE_TEST_SUITE_P(
    Typing, FieldKeyTest,
    ::testing::Values(
        KeyCase{"NumericTakesFourDigits", "|", kDigits, 0, 4, kNumeric, "1234|", true},
        KeyCase{"NumericRefusesAFifthDigit", "1234|", {'5'}, 0, 4, kNumeric, "1234|", false},
        KeyCase{"NumericRefusesLetters", "12|", {'a'}, 0, 4, kNumeric, "12|", false},
        KeyCase{"NumericRefusesBlank", "12|", {' '}, 0, 4, kNumeric, "12|", false},
        KeyCase{"NumericTakesSignAndSeparators", "|", {'-', '1', ',', '5', '.'}, 0, 9, kNumeric, "-1,5.|", true},
        KeyCase{"NumericRefusesTabEvenMultiLine", "1|", {9}, 0, 9, kNumeric | kMultiLine, "1|", false},
        KeyCase{"NumericBackspace", "12|", {8}, 0, 4, kNumeric, "1|", true},
        KeyCase{"TypingReplacesTheSelection", "a^bc|d", {'x'}, 0, 100, 0, "ax|d", true},
        KeyCase{"FullFieldRefuses", "ab|", {'c'}, 0, 2, 0, "ab|", false},
        KeyCase{"FullFieldTakesAReplacement", "a^b|", {'c'}, 0, 2, 0, "ac|", true},
        KeyCase{"EuroAndBulletAreCharacters", "|", {0x80, 0x95, 0xE9}, 0, 9, 0, "\x80\x95\xE9|", true},
        KeyCase{"ControlCharacterRefused", "a|", {1}, 0, 9, kMultiLine, "a|", false},
        KeyCase{"BellRefused", "a|", {7}, 0, 9, kMultiLine, "a|", false},
        KeyCase{"UnitSeparatorRefused", "a|", {31}, 0, 9, 0, "a|", false},
        KeyCase{"C1ControlRefused", "a|", {0x85}, 0, 9, 0, "a|", false},
        KeyCase{"NulRefused", "a|", {0}, 0, 9, 0, "a|", false},
        KeyCase{"BeyondTheCharactersRefused", "a|", {0x141}, 0, 9, 0, "a|", false}));

// 8 and 27 delete backwards and 127 forwards, but with a selection each of them deletes just that.
// With nothing on its side of the caret the key is refused. The limit plays no part: a full field
// of three characters still deletes.
INSTANTIATE_TEST_SUITE_P(
    Deleting, FieldKeyTest,
    ::testing::Values(KeyCase{"BackspaceBeforeCaret", "ab|c", {8}, 0, 9, 0, "a|c", true},
                      KeyCase{"BackspaceAtStartRefused", "|abc", {8}, 0, 9, 0, "|abc", false},
                      KeyCase{"BackspaceDeletesSelection", "a^bc|d", {8}, 0, 9, 0, "a|d", true},
                      KeyCase{"EscapeAsBackspace", "ab|", {27}, 0, 9, 0, "a|", true},
                      KeyCase{"EscapeDeletesSelection", "a|bc^d", {27}, 0, 9, 0, "a|d", true},
                      KeyCase{"DeleteAfterCaret", "a|bc", {127}, 0, 9, 0, "a|c", true},
                      KeyCase{"DeleteAtEndRefused", "abc|", {127}, 0, 9, 0, "abc|", false},
                      KeyCase{"DeleteDeletesSelection", "a|bc^d", {127}, 0, 9, 0, "a|d", true},
                      KeyCase{"DeleteInFullField", "ab|c", {127}, 0, 3, 0, "ab|", true}));

// A one-line field refuses Tab and Enter, which leaves them to the form. A multi-line field stores
// Enter (13) as a line feed, which counts towards maxChars like any other character.
INSTANTIATE_TEST_SUITE_P(
    LineKeys, FieldKeyTest,
    ::testing::Values(KeyCase{"TabOneLineRefused", "ab|", {9}, 0, 9, 0, "ab|", false},
                      KeyCase{"EnterOneLineRefused", "ab|", {13}, 0, 9, 0, "ab|", false},
                      KeyCase{"LineFeedOneLineRefused", "ab|", {10}, 0, 9, 0, "ab|", false},
                      KeyCase{"TabMultiLine", "ab|", {9}, 0, 9, kMultiLine, "ab\t|", true},
                      KeyCase{"EnterMultiLineStoresLineFeed", "a|b", {13}, 0, 9, kMultiLine, "a\n|b", true},
                      KeyCase{"LineFeedMultiLine", "ab|", {10}, 0, 9, kMultiLine, "ab\n|", true},
                      KeyCase{"EnterObeysMaxChars", "ab|", {13}, 0, 2, kMultiLine, "ab|", false}));

// Without Shift, a caret key on a selection only collapses it to that side, so Left on "a^bc|d"
// gives "a|bcd" with no further step. With Shift the anchor stays and the caret moves, even across
// it: from "ab^c|d" two steps left go 3, 2, 1. Alt stops wherever white space begins or ends, so
// "ab  cd\nef" has the stops 0, 2, 4, 6, 7 and 9, and five steps lead from the end to the start.
INSTANTIATE_TEST_SUITE_P(
    CaretSideways, FieldKeyTest,
    ::testing::Values(
        KeyCase{"Left", "ab|c", {kLeft}, 0, 9, 0, "a|bc", true},
        KeyCase{"LeftAtStartRefused", "|abc", {kLeft}, 0, 9, 0, "|abc", false},
        KeyCase{"RightAtEndRefused", "abc|", {kRight}, 0, 9, 0, "abc|", false},
        KeyCase{"LeftCollapsesToStart", "a^bc|d", {kLeft}, 0, 9, 0, "a|bcd", true},
        KeyCase{"RightCollapsesToEnd", "a|bc^d", {kRight}, 0, 9, 0, "abc|d", true},
        KeyCase{"LeftCollapsesAtTextStart", "^ab|", {kLeft}, 0, 9, 0, "|ab", true},
        KeyCase{"ShiftExtends", "ab|cd", {kRight, kRight}, kShift, 9, 0, "ab^cd|", true},
        KeyCase{"ShiftShrinksFromTheMovedEnd", "ab^cd|", {kLeft}, kShift, 9, 0, "ab^c|d", true},
        KeyCase{"ShiftCrossesTheAnchor", "ab^c|d", {kLeft, kLeft}, kShift, 9, 0, "a|b^cd", true},
        KeyCase{"ShiftLeftGrowsAtTheStart", "a|bc^d", {kLeft}, kShift, 9, 0, "|abc^d", true},
        KeyCase{"ShiftAtEndRefused", "ab^cd|", {kRight}, kShift, 9, 0, "ab^cd|", false},
        KeyCase{"AltRightStopsAtEachBoundary", "|ab  cd\nef", {kRight}, kAlt, 99, 0, "ab|  cd\nef", true},
        KeyCase{"AltRightOverWhiteSpace", "ab|  cd\nef", {kRight}, kAlt, 99, 0, "ab  |cd\nef", true},
        KeyCase{"AltRightLineFeedIsWhite", "ab  |cd\nef", {kRight, kRight}, kAlt, 99, 0, "ab  cd\n|ef", true},
        KeyCase{"AltRightToTheEnd", "ab  cd\n|ef", {kRight}, kAlt, 99, 0, "ab  cd\nef|", true},
        KeyCase{"AltLeftBackToTheStart", "ab  cd\nef|", {kLeft, kLeft, kLeft, kLeft, kLeft}, kAlt, 99, 0,
                "|ab  cd\nef", true},
        KeyCase{"AltLeftFromInsideAWord", "ab  cde|f", {kLeft}, kAlt, 99, 0, "ab  |cdef", true},
        KeyCase{"AltShiftSelectsAWord", "|ab cd", {kRight}, kAlt | kShift, 99, 0, "^ab| cd", true},
        KeyCase{"AltAtEndRefused", "ab |", {kRight}, kAlt, 99, 0, "ab |", false}));

// Lines are those of the wrapped view, ten characters wide: position 12 of "abcdefghijklmn" is
// column 2 of the second line, so Up leads to 2. The column is taken from the caret each time and
// not remembered: Down through the short "ab" comes out at column 2, not 3. A wheel key moves one
// line whatever its digit, and ':' is the character after '9', so "WUP:" is refused.
INSTANTIATE_TEST_SUITE_P(
    CaretUpDown, FieldKeyTest,
    ::testing::Values(
        KeyCase{"DownKeepsX", "abc|d\nabcdef", {kDown}, 0, 99, kMultiLine, "abcd\nabc|def", true},
        KeyCase{"DownToAShortLineEndsBeforeItsBreak", "abc|d\nab\nabcdef", {kDown}, 0, 99, kMultiLine,
                "abcd\nab|\nabcdef", true},
        KeyCase{"DownTwice", "abc|d\nab\nabcdef", {kDown, kDown}, 0, 99, kMultiLine, "abcd\nab\nab|cdef", true},
        KeyCase{"DownOnLastLineRefused", "ab\nab|c", {kDown}, 0, 99, kMultiLine, "ab\nab|c", false},
        KeyCase{"UpOnFirstLineRefused", "a|b\nabc", {kUp}, 0, 99, kMultiLine, "a|b\nabc", false},
        KeyCase{"Up", "abcd\nab|", {kUp}, 0, 99, kMultiLine, "ab|cd\nab", true},
        KeyCase{"UpIntoAWrappedLine", "abcdefghijkl|mn", {kUp}, 0, 99, kMultiLine, "ab|cdefghijklmn", true},
        KeyCase{"OneLineRefusesUp", "ab|", {kUp}, 0, 99, 0, "ab|", false},
        KeyCase{"OneLineRefusesWheel", "ab|", {FCC("WDN1")}, 0, 99, 0, "ab|", false},
        KeyCase{"WheelDown", "a|b\nabc", {FCC("WDN1")}, 0, 99, kMultiLine, "ab\na|bc", true},
        KeyCase{"WheelUpMovesOneLine", "ab\nab\na|b", {FCC("WUP3")}, 0, 99, kMultiLine, "ab\na|b\nab", true},
        KeyCase{"WheelTenIsNoWheel", "ab\na|b", {FCC("WUP:")}, 0, 99, kMultiLine, "ab\na|b", false},
        KeyCase{"UpOnTheFirstLineCollapsesToTheStart", "^ab|\ncd", {kUp}, 0, 99, kMultiLine, "|ab\ncd", true},
        KeyCase{"ShiftDownSelects", "a|b\ncd", {kDown}, kShift, 99, kMultiLine, "a^b\nc|d", true}));

// `starts` lists the position of each line's first character, so even an empty text has the one
// entry 0.
struct WrapCase {
  const char* name;
  std::string text;
  int32_t chars;  // the width, in characters
  std::vector<int32_t> starts;
};

void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

class FieldWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(FieldWrapTest, BreaksLines) {
  const WrapCase& c = GetParam();
  EXPECT_EQ(FEDIT_Wrap(c.text, true, c.chars * kCharWidth, FixedWidth).starts, c.starts);
}

// "one two " fills exactly eight characters, so "three" starts a line at 8. A blank that no longer
// fits hangs past the edge instead of opening a line: "abcd efg" at width 4 continues at 5, and in
// "abcd \nx" the break at 5 ends that same line, which gives 6. A break at the end opens an empty
// line whose start equals the text's length. Width 0 turns wrapping off.
INSTANTIATE_TEST_SUITE_P(
    Lines, FieldWrapTest,
    ::testing::Values(WrapCase{"Empty", "", 5, {0}}, WrapCase{"Fits", "abc", 5, {0}},
                      WrapCase{"AfterTheLastBlankThatFits", "one two three", 8, {0, 8}},
                      WrapCase{"ABlankHangsAtTheEdge", "abcd efg", 4, {0, 5}},
                      WrapCase{"WordWithoutBlankCutAtTheEdge", "abcdefghij", 4, {0, 4, 8}},
                      WrapCase{"HardBreaks", "ab\ncd", 5, {0, 3}},
                      WrapCase{"TrailingBreakEndsInAnEmptyLine", "ab\n", 5, {0, 3}},
                      WrapCase{"EmptyLines", "\n\n", 5, {0, 1, 2}},
                      WrapCase{"HangingBlankBeforeABreak", "abcd \nx", 4, {0, 6}},
                      WrapCase{"NoWidthNoWrap", "abcdefghij", 0, {0}}));

TEST(FieldLines, OneLineFieldIsOneLineWhateverItHolds) {
  // Neither the line break nor a width of one character splits the text once the multi-line
  // argument is false.
  EXPECT_EQ(FEDIT_Wrap("ab\ncd efgh", false, kCharWidth, FixedWidth).starts, std::vector<int32_t>{0});
}

TEST(FieldLines, PositionsAtAWrapShowOnTheNextLine) {
  // The lines start at 0 and 8. Position 8 ends the first and begins the second, and counts as the
  // second's, so the last position of the first line is 7.
  const FieldLines lines = FEDIT_Wrap("one two three", true, 8 * kCharWidth, FixedWidth);
  EXPECT_EQ(FEDIT_LineOf(lines, 7), 0);
  EXPECT_EQ(FEDIT_LineOf(lines, 8), 1);
  EXPECT_EQ(FEDIT_LineLast("one two three", lines, 0), 7);
  EXPECT_EQ(FEDIT_XOf("one two three", lines, 8, FixedWidth), 0);
  // The second line has boundaries at 12 px (position 10) and 18 px (position 11), so 14 falls to
  // the first and 16 to the second.
  EXPECT_EQ(FEDIT_PositionAt("one two three", lines, 1, 14, FixedWidth), 10) << "nearest boundary to 14 px";
  EXPECT_EQ(FEDIT_PositionAt("one two three", lines, 1, 16, FixedWidth), 11);
  EXPECT_EQ(FEDIT_PositionAt("one two three", lines, 0, 999, FixedWidth), 7) << "clamped to the line";
  EXPECT_EQ(FEDIT_PositionAt("one two three", lines, 0, -5, FixedWidth), 0);
}

struct InsertCase {
  const char* name;
  std::string before;
  std::string inserted;
  int32_t maxChars;
  uint32_t flags;
  std::string after;
  // Also true when the filter leaves nothing to insert but a selection was deleted: "1^2|" with
  // "abc" in a numeric field becomes "1|".
  bool changed;
};

void PrintTo(const InsertCase& c, std::ostream* out) { *out << c.name; }

class FieldInsertTest : public ::testing::TestWithParam<InsertCase> {};

TEST_P(FieldInsertTest, FiltersAndFits) {
  const InsertCase& c = GetParam();
  FieldEdit edit = Parse(c.before);
  EXPECT_EQ(FEDIT_Insert(&edit, c.inserted, c.flags, c.maxChars), c.changed);
  EXPECT_EQ(Mark(edit), c.after);
}

// The replaced selection frees its room first: "a^bc|" with a limit of 3 keeps one character and
// takes two of "xyz". The filter runs before the cut: "2a3 b45" becomes "2345", of which three fit
// behind "1", giving "1234"; cut first, it would end as "123".
INSTANTIATE_TEST_SUITE_P(
    Inserts, FieldInsertTest,
    ::testing::Values(InsertCase{"AtTheCaret", "a|d", "bc", 99, 0, "abc|d", true},
                      InsertCase{"ReplacesTheSelection", "a^bc|d", "x", 99, 0, "ax|d", true},
                      InsertCase{"CutToMaxChars", "ab|", "cdef", 4, 0, "abcd|", true},
                      InsertCase{"CutCountsTheReplacedSelection", "a^bc|", "xyz", 3, 0, "axy|", true},
                      InsertCase{"FullFieldRefuses", "abcd|", "e", 4, 0, "abcd|", false},
                      InsertCase{"NumericDropsWhatTypingRefuses", "1|", "2a3 b45", 4, kNumeric, "1234|", true},
                      InsertCase{"OneLineDropsBreaksAndTabs", "|", "a\tb\r\nc", 99, 0, "abc|", true},
                      InsertCase{"MultiLineKeepsThemButCR", "|", "a\tb\r\nc", 99, kMultiLine, "a\tb\nc|", true},
                      InsertCase{"ControlsAndEditingKeysDropped", "|", "a\x01\x08\x1B\x7F\x85z", 99, kMultiLine,
                                 "az|", true},
                      InsertCase{"NothingLeftDeletesTheSelection", "1^2|", "abc", 9, kNumeric, "1|", true},
                      InsertCase{"NothingLeftNoSelection", "1|", "abc", 9, kNumeric, "1|", false}));

TEST(FieldSelect, ClampsAndOrders) {
  FieldEdit edit = Parse("abcd|");
  // 9 and -3 are clamped to 4 and 0 and then put in order. The caret goes to the larger end,
  // whichever way round the two were given.
  FEDIT_Select(&edit, 9, -3);
  EXPECT_EQ(Mark(edit), "^abcd|");
  FEDIT_Select(&edit, 3, 1);
  EXPECT_EQ(Mark(edit), "a^bc|d");
}

TEST(FieldWideText, EveryCharacterTheEightBitTextLacksIsAQuestionMark) {
  // Ten units become nine characters, because 0xD83D and 0xDE00 form one pair. U+0080 may not pass
  // as the byte 0x80, which means the euro here. 0xD800 has no second half behind it, so it turns
  // into '?' alone and the 'z' after it is kept.
  const std::vector<WideChar> wide = {'A', 0x20AC, 0x2022, 0x4E2D, 0xD83D, 0xDE00, 0xE9, 0x80, 0xD800, 'z'};
  EXPECT_EQ(FEDIT_FromWide(wide.data(), wide.size()), "A\x80\x95??\xE9??z")
      << "a surrogate pair is one character; U+0080 and a lone surrogate are none of ours";
}

TEST(FieldWideText, WidensTheEuroAndTheBullet) {
  // The euro and the bullet change their value on the way; 0xE9 is the same number in both.
  EXPECT_EQ(FEDIT_ToWide("5\x80\x95\xE9"), (std::vector<WideChar>{'5', 0x20AC, 0x2022, 0xE9}));
}

}  // namespace
