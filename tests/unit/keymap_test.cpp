/*
 * Tests map text made of tagged lines in three ways: finding the action for a key in a set,
 * finding the key name for a platform key code with its modifiers, and choosing between the
 * built-in text and the text of a file. The two lookups run through small helpers that turn a
 * failed search into kNone, and their results are compared as strings so that a mismatch prints
 * letters instead of a number. The choice returns a map text itself, so those tests compare it
 * whole, byte for byte. The tests change no shared state and can run in any order.
 */
#include "gui/input/keymap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The built-in text as the program's resources hold it.
constexpr const char* kBuiltIn =
    "LOC:File- \n"
    "MAP@File:SCUP=PUP - \n"
    "MAP@File:SCDN=PDWN- \n"
    "ACT@File:SCUP- \n"
    "ACT@File:SCDN- \n";

constexpr FourCharCode kFile = FCC("File");
constexpr FourCharCode kNone = 0;  // no action expected

// Unpacks the code from its high byte down, so FCC("SCUP") prints as "SCUP". Zero gets a word of
// its own, as four NUL characters would be unreadable in a failure message.
std::string Code(FourCharCode code) {
  if (code == kNone) return "(none)";
  return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// A failed search and a found action of zero both come back as kNone, so the table can't tell the
// two apart.
FourCharCode ActionOf(const std::string& text, FourCharCode set, uint32_t name) {
  FourCharCode action = kNone;
  return KEYMAP_FindAction(text, set, name, &action) ? action : kNone;
}

// One row of the table. The name becomes part of the test's name, so it must be unique and hold no
// blanks or punctuation.
struct ActionCase {
  const char* name;
  std::string text;
  FourCharCode set;
  // Both kinds share the number range: a character is at most 255, while a four-letter name such
  // as PDWN fills the high bytes too.
  uint32_t key;  // a physical key name or a character
  FourCharCode expected;
};

class KeymapActionTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(KeymapActionTest, FindsTheActionThatCounts) {
  const ActionCase& c = GetParam();
  EXPECT_EQ(Code(ActionOf(c.text, c.set, c.key)), Code(c.expected));
}

// Rows with two MAP@ lines settle precedence: PDWN takes MVDN from its exact line although PDW*
// stands earlier, and an exact NULL line stops the search before the wildcard, which still serves
// PDW2. After a dollar sign comes either a bracket and the character or one to three decimal
// digits from 1 to 255, so $(a is 97 and $65 is 'A'. The literal with \x01 is split before the "e"
// because a hex escape takes every hex digit that follows, and \x01e would be one escape.
INSTANTIATE_TEST_SUITE_P(
    Lines, KeymapActionTest,
    ::testing::Values(
        ActionCase{"BuiltInUp", kBuiltIn, kFile, FCC("PUP "), FCC("SCUP")},
        ActionCase{"BuiltInDown", kBuiltIn, kFile, FCC("PDWN"), FCC("SCDN")},
        ActionCase{"KeyTheSetLeavesOut", kBuiltIn, kFile, FCC("PLFT"), kNone},
        ActionCase{"AnotherSet", kBuiltIn, FCC("Edit"), FCC("PUP "), kNone},
        ActionCase{"NoSet", kBuiltIn, 0, FCC("PUP "), kNone},
        ActionCase{"NameNeedsItsBlank", "MAP@File:SCUP=PUP- \n", kFile, FCC("PUP "), kNone},
        ActionCase{"WildcardTakesTheSameThree", "MAP@File:SCDN=PDW*- \n", kFile, FCC("PDW2"), FCC("SCDN")},
        ActionCase{"WildcardTakesTheNameItself", "MAP@File:SCDN=PDW*- \n", kFile, FCC("PDWN"), FCC("SCDN")},
        ActionCase{"WildcardLeavesOtherNames", "MAP@File:SCDN=PDW*- \n", kFile, FCC("PUP "), kNone},
        ActionCase{"WildcardLeavesCharacters", "MAP@File:SCDN=$$$*- \n", kFile, '$', kNone},
        ActionCase{"ExactNameWinsOverAnEarlierWildcard", "MAP@File:SCDN=PDW*\nMAP@File:MVDN=PDWN\n", kFile, FCC("PDWN"),
                   FCC("MVDN")},
        ActionCase{"FirstOfTwoExactLines", "MAP@File:AAAA=PDWN\nMAP@File:BBBB=PDWN\n", kFile, FCC("PDWN"), FCC("AAAA")},
        ActionCase{"NullLeavesTheKeyWithoutAction", "MAP@File:NULL=PDWN\nMAP@File:SCDN=PDW*\n", kFile, FCC("PDWN"),
                   kNone},
        ActionCase{"NullKeepsTheWildcardForOthers", "MAP@File:NULL=PDWN\nMAP@File:SCDN=PDW*\n", kFile, FCC("PDW2"),
                   FCC("SCDN")},
        ActionCase{"BracketCharacter", "MAP@File:LETA=$(a- \n", kFile, 'a', FCC("LETA")},
        ActionCase{"BracketCharacterIsExact", "MAP@File:LETA=$(a- \n", kFile, 'A', kNone},
        ActionCase{"DecimalCharacter", "MAP@File:CAPA=$65- \n", kFile, 'A', FCC("CAPA")},
        ActionCase{"DecimalAtTheEndOfTheText", "MAP@File:CAPA=$65", kFile, 'A', FCC("CAPA")},
        ActionCase{"ThreeDigits", "MAP@File:TOPC=$255\n", kFile, 255, FCC("TOPC")},
        ActionCase{"CodeZeroIsNoCharacter", "MAP@File:ZERO=$0- \n", kFile, 0, kNone},
        ActionCase{"CodeAbove255IsNoCharacter", "MAP@File:HIGH=$256\n", kFile, 256, kNone},
        ActionCase{"FourDigitsAreNoCharacter", "MAP@File:HIGH=$0065\n", kFile, 'A', kNone},
        ActionCase{"DollarWithoutDigits", "MAP@File:DOLR=$x- \n", kFile, 'x', kNone},
        ActionCase{"CarriageReturns", "LOC:File\rMAP@File:SCUP=PUP \rMAP@File:SCDN=PDWN\r", kFile, FCC("PDWN"),
                   FCC("SCDN")},
        ActionCase{"CarriageReturnsAndLineFeeds", "LOC:File\r\nMAP@File:SCDN=PDWN\r\n", kFile, FCC("PDWN"),
                   FCC("SCDN")},
        ActionCase{"LineCutInTheKey", "MAP@File:SCDN=PDW", kFile, FCC("PDW\0"), kNone},
        ActionCase{"LineCutBeforeTheEquals", "MAP@File:SCDN\nMAP@File:MVDN=PDWN\n", kFile, FCC("PDWN"), FCC("MVDN")},
        ActionCase{"EqualsOutOfPlace", "MAP@File:SCDN:PDWN\n", kFile, FCC("PDWN"), kNone},
        ActionCase{"ColonOutOfPlace", "MAP@File=SCDN=PDWN\n", kFile, FCC("PDWN"), kNone},
        ActionCase{"TagInLowerCase", "map@File:SCDN=PDWN\n", kFile, FCC("PDWN"), kNone},
        ActionCase{"LeadingBlank", " MAP@File:SCDN=PDWN\n", kFile, FCC("PDWN"), kNone},
        ActionCase{"ControlCharacterInTheSet",
                   std::string("MAP@Fi\x01"
                               "e:SCDN=PDWN\n"),
                   FCC("Fi\x01"
                       "e"),
                   FCC("PDWN"), kNone},
        ActionCase{"ControlCharacterInTheAction",
                   std::string("MAP@File:SC\x7F"
                               "N=PDWN\n"),
                   kFile, FCC("PDWN"), kNone}),
    [](const ::testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

// The counterpart of ActionOf for KEY@ lines, with the same folding of a failed search into kNone.
FourCharCode KeyName(const std::string& text, FourCharCode set, uint32_t virtualKey, uint32_t modifiers) {
  FourCharCode name = kNone;
  return KEYMAP_FindKey(text, set, virtualKey, modifiers, &name) ? name : kNone;
}

TEST(KeymapKeyTest, NamesThePlatformKeyWithTheModifiersGiven) {
  // The two fields are four decimal digits each, the key code and then the modifier word. Key 38
  // appears twice in one set, so only the modifiers separate SCUP from TOPP.
  const std::string text =
      "KEY@File:SCUP=0038,0000- \n"
      "KEY@File:TOPP=0038,1024- \n"
      "KEY@File:NULL=0040,0000- \n"
      "KEY@Edit:EDUP=0038,0000- \n";
  EXPECT_EQ(Code(KeyName(text, kFile, 38, 0)), "SCUP");
  EXPECT_EQ(Code(KeyName(text, kFile, 38, 1024)), "TOPP") << "Shift held";
  // 1024 | 2048 is 3072, which equals neither 0 nor 1024. A test for the Shift bit alone would
  // wrongly give TOPP here.
  EXPECT_EQ(Code(KeyName(text, kFile, 38, 1024 | 2048)), Code(kNone)) << "the word must be equal";
  EXPECT_EQ(Code(KeyName(text, kFile, 40, 0)), Code(kNone)) << "NULL";
  EXPECT_EQ(Code(KeyName(text, FCC("Edit"), 38, 0)), "EDUP");
  EXPECT_EQ(Code(KeyName(text, kFile, 37, 0)), Code(kNone));
}

TEST(KeymapKeyTest, SkipsKeyLinesThatAreNotWellFormed) {
  // Each line breaks one part of the format: short fields, a wrong separator, a field of three
  // digits, a letter or a sign among the digits, a colon for the equals sign.
  for (const char* line : {"KEY@File:SCUP=38,0\n", "KEY@File:SCUP=0038;0000\n", "KEY@File:SCUP=0038,000\n",
                           "KEY@File:SCUP=003x,0000\n", "KEY@File:SCUP=0038,-001\n", "KEY@File:SCUP:0038,0000\n"}) {
    EXPECT_EQ(Code(KeyName(line, kFile, 38, 0)), Code(kNone)) << line;
    // The same bad line followed by a good one shows that the search goes on past it. The good
    // line has no line end, so the end of the text must close it as well.
    EXPECT_EQ(Code(KeyName(std::string(line) + "KEY@File:GOOD=0038,0000", kFile, 38, 0)), "GOOD") << line;
  }
}

TEST(KeymapChooseTest, EmptyFileGivesTheBuiltInText) { EXPECT_EQ(KEYMAP_Choose(kBuiltIn, ""), kBuiltIn); }

// Both built-in keys, PUP and PDWN, are mapped here, so the file replaces the built-in text even
// though it gives PUP another action, adds a set and leaves off the trailing dashes.
TEST(KeymapChooseTest, FileWithEveryDeclarationAndKeyIsUsedAsItStands) {
  const std::string file =
      "LOC:File\n"
      "LOC:Edit\n"
      "MAP@File:MVUP=PUP \n"
      "MAP@File:SCDN=PDWN\n"
      "MAP@Edit:SCUP=PLFT\n"
      "ACT@File:SCUP\n"
      "ACT@File:SCDN\n";
  EXPECT_EQ(KEYMAP_Choose(kBuiltIn, file), file);
}

// The file has no ACT@File:SCDN. Its MAP@Edit lines match no built-in line, since the set differs,
// so PDWN keeps SCDN and only the action of PUP changes.
TEST(KeymapChooseTest, FileLackingADeclarationOnlyChangesActionsOfBuiltInLines) {
  const std::string file =
      "LOC:Edit\n"
      "MAP@File:MVUP=PUP - \n"
      "MAP@Edit:SCUP=PLFT\n"
      "MAP@Edit:MVDN=PDWN\n"
      "ACT@File:SCUP\n";
  std::string expected = kBuiltIn;
  // Overwrites just the four letters of the action, so the key, the blanks and the dash of the
  // built-in line must survive the merge.
  expected.replace(expected.find("SCUP=PUP "), 4, "MVUP");
  EXPECT_EQ(KEYMAP_Choose(kBuiltIn, file), expected);
}

// Both ACT@ lines are present but nothing maps PDWN, so the file isn't used whole. NULL is carried
// over like any other action, which lets a file switch a built-in key off.
TEST(KeymapChooseTest, EveryDeclarationButAKeyIsNotEnough) {
  const std::string file = "ACT@File:SCUP\nACT@File:SCDN\nMAP@File:NULL=PUP \nMAP@Edit:SCUP=PLFT\n";
  std::string expected = kBuiltIn;
  expected.replace(expected.find("SCUP=PUP "), 4, "NULL");
  EXPECT_EQ(KEYMAP_Choose(kBuiltIn, file), expected);
}

TEST(KeymapChooseTest, ActionComesFromTheFirstWellFormedLineOfTheSameSetAndKey) {
  const std::string file =
      "MAP@File:SC\x01P=PUP \n"  // a control character: skipped
      "MAP@Edit:AAAA=PUP \n"     // another set
      "MAP@File:BBBB=PUP*\n"     // a wildcard is another key
      "MAP@File:CCCC=PUP \n"
      "MAP@File:DDDD=PUP \n";
  std::string expected = kBuiltIn;
  expected.replace(expected.find("SCUP=PUP "), 4, "CCCC");
  EXPECT_EQ(KEYMAP_Choose(kBuiltIn, file), expected);
}

TEST(KeymapChooseTest, CharacterKeysMatchByTheCharacter) {
  const std::string builtIn = "ACT@Text:LETA\nMAP@Text:LETA=$(a\n";
  std::string expected = builtIn;
  // The search includes "=$" because the ACT@ line comes first here and also holds LETA.
  expected.replace(expected.find("LETA=$"), 4, "ACTA");
  EXPECT_EQ(KEYMAP_Choose(builtIn, "MAP@Text:ACTA=$97\n"), expected) << "a is 97";
  const std::string file = "ACT@Text:LETA\nMAP@Else:ZZZZ=$(a\n";
  EXPECT_EQ(KEYMAP_Choose(builtIn, file), file) << "the key mapped in any set";
  // The ACT@ line is there, but a key counts as mapped only within a MAP@ line, so the built-in
  // text stays.
  EXPECT_EQ(KEYMAP_Choose(builtIn, "ACT@Text:LETA\nXX=$(a"), builtIn) << "the key outside a MAP@ line";
}

TEST(KeymapChooseTest, GarbageKeepsTheBuiltInText) {
  std::string garbage(4096, '\0');
  // A fixed seed gives the same bytes on each run, so a failure can be repeated. Unsigned
  // arithmetic wraps by definition, which the generator relies on.
  uint32_t seed = 99;
  for (char& byte : garbage) {
    seed = seed * 1103515245u + 12345u;
    // Takes bits 16 to 23, as the lowest bits of such a generator repeat after very few steps.
    byte = char(seed >> 16);
  }
  EXPECT_EQ(KEYMAP_Choose(kBuiltIn, garbage), kBuiltIn);
  EXPECT_EQ(KEYMAP_Choose(kBuiltIn, "MAP@File:SCUP=PU"), kBuiltIn) << "cut short without a line end";
  std::string joined = kBuiltIn;
  // Everything now sits on one line that begins with LOC:, so no MAP@ or ACT@ stands at the start
  // of a line.
  std::erase(joined, '\n');
  EXPECT_EQ(KEYMAP_Choose(kBuiltIn, joined), kBuiltIn) << "its line ends lost";
}

}  // namespace
