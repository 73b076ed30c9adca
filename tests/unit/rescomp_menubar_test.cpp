// The resource compiler's menu bars: the Palm menu-bar layout with offsets
// from the start of the body, and the menu-command names.
#include <string>

#include "menubar.h"
#include "rescomp_support.h"

namespace {

using namespace std::string_literals;
using rescomp_test::Compile;
using rescomp_test::ErrorOf;
using rescomp_test::Text;

// Each char keeps the low eight bits, so Be32 can hand over its whole value for the lower half.
// The braces make a string of two characters; parentheses would mean a count and a character.
std::string Be16(uint32_t v) { return std::string{char(v >> 8), char(v)}; }
std::string Be32(uint32_t v) { return Be16(v >> 16) + Be16(v); }
std::string Bounds(uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  return Be16(left) + Be16(top) + Be16(width) + Be16(height);
}

// Compares the whole body with one built by hand, so a shift in any field shows up.
TEST(RescompMenuBar, LaysOutThePalmMenuBar) {
  const std::string source =
      "resource MBAR Main 32\n"
      "  menu \"Ab\" 40 20\n"
      "    item Cmd1 33 \"X\" E\n"
      "    separator 34\n"
      "  menu \"C\" 50\n"
      "end\n";
  const std::vector<rescomp::Resource> resources = Compile(source);
  ASSERT_EQ(resources.size(), 1u);
  // The second menu states no title width, so the compiler estimates it from the text. The test
  // uses the same function and padding instead of a fixed number.
  const uint32_t cWidth = rescomp::EstimatedTextWidth("C") + rescomp::kTitlePadding;
  // The fields before the menu count add up to 26 bytes, which puts the count at offset 26.
  const std::string header = std::string(16, '\0') + Be16(0) + Be16(0xFFFF) + Be16(0) + Be32(0) + Be16(2) + Be32(0);
  // Header 32 bytes, two pull-downs of 34 from 32, two items of 8 from 100,
  // then the strings from 116: "Ab", "X", "-", "C".
  const std::string tools = Be32(0) + Bounds(0, 14, 40, 11 + 5) + Be32(0) + Bounds(0, 0, 20, 12) + Be32(116) +
                            Be16(2) + Be32(100);
  // Left is 20 because the first title is 20 wide. The menu has no items, so its height is 0 and
  // its items offset is 116, where the items end. Its title follows "Ab", "X" and "-", which take
  // 3 + 2 + 2 bytes: 116 + 7 = 123.
  const std::string edit = Be32(0) + Bounds(20, 14, 50, 0) + Be32(0) + Bounds(20, 0, cWidth, 12) + Be32(123) +
                           Be16(0) + Be32(116);
  // An item is its number, shortcut byte, a zero byte and its text offset. The separator has no
  // shortcut and "-" as its text.
  const std::string items = Be16(33) + "E\0"s + Be32(119) + Be16(34) + "\0\0"s + Be32(121);
  const std::string strings = "Ab\0X\0-\0C\0"s;
  EXPECT_EQ(Text(resources[0].body), header + tools + edit + items + strings);
  // Only the item has a name to record; the separator takes number 34 but adds no command.
  ASSERT_EQ(resources[0].commands.size(), 1u);
  EXPECT_EQ(resources[0].commands[0].name, rescomp::Fcc("Cmd1"));
  EXPECT_EQ(resources[0].commands[0].number, 33u);
}

// Every title and item text offset of a larger bar points at a string
// inside the body, and the strings are the texts of the source.
TEST(RescompMenuBar, EveryStringOffsetLiesInsideTheBody) {
  const std::string source =
      "resource MBAR Main 32\n"
      "  menu \"Tools\" 64\n    item EXIT 33 \"Exit\"\n    separator 34\n    item Purg 35 \"Purge log entries...\" E\n"
      "  menu \"Options\" 96\n    item Iden 36 \"Switch Identity...\" I\n    item Abou 37 \"About \xE2\x80\xA2\"\n"
      "  menu \"Empty\" 30\n"
      "end\n";
  const std::string body = Text(Compile(source).front().body);
  // at() throws when the first byte lies outside the body; it does not check the bytes read after
  // it.
  auto be16 = [&](size_t at) { return BE_Read16(reinterpret_cast<const uint8_t*>(&body.at(at))); };
  auto be32 = [&](size_t at) { return BE_Read32(reinterpret_cast<const uint8_t*>(&body.at(at))); };
  // ASSERT macros need a function returning void, so this lambda uses EXPECT. With an offset
  // beyond the body's end substr throws, which also fails the test.
  auto stringAt = [&](uint32_t offset) {
    EXPECT_LT(offset, body.size());
    const size_t nul = body.find('\0', offset);
    EXPECT_NE(nul, std::string::npos);
    return body.substr(offset, nul - offset);
  };
  std::vector<std::string> texts;
  ASSERT_EQ(be16(26), 3u);
  for (size_t menu = 0; menu < 3; ++menu) {
    const size_t at = 32 + 34 * menu;
    texts.push_back(stringAt(be32(at + 24)));
    const uint32_t items = be32(at + 30);
    for (uint32_t item = 0; item < be16(at + 28); ++item) texts.push_back(stringAt(be32(items + 8 * item + 4)));
  }
  // A title comes before the texts of its items, and the empty menu adds its title alone. The
  // bullet, three bytes of UTF-8 in the source, becomes the single byte 0x95, its code in
  // Windows-1252.
  const std::vector<std::string> expected = {"Tools",   "Exit", "-", "Purge log entries...", "Options",
                                             "Switch Identity...", "About \x95", "Empty"};
  EXPECT_EQ(texts, expected);
}

TEST(RescompMenuBar, MalformedMenusAreErrorsAtTheirLine) {
  struct Case {
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {"  item EXIT 33 \"Exit\"", "test.res:2: item before the first menu"},
      {"  menu \"T\"", "test.res:2: the statement is menu TEXT WIDTH [TITLE-WIDTH]"},
      {"  menu T 10", "test.res:2: the menu's title must be a text"},
      {"  menu \"T\" 0", "test.res:2: the pull-down width must lie from 1 to 1000"},
      {"  menu \"T\" 10\n  item EXIT 70000 \"Exit\"", "test.res:3: the command number must lie from 0 to 65535"},
      {"  menu \"T\" 10\n  item EXIT 33 \"Exit\" EE", "test.res:3: a shortcut is one letter, not EE"},
      {"  menu \"T\" 10\n  item EXITS 33 \"Exit\"", "test.res:3: the command's name must be a four-character code"},
      {"  menu \"T\" 10\n  separator", "test.res:3: the statement is separator NUMBER"},
      {"  menu \"T\" 10\n  Text \"x\"", "test.res:3: a menu bar holds menu, item and separator statements"},
      {"", "test.res:1: a menu bar needs a menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string source = "resource MBAR Main 32\n" + c.body + (c.body.empty() ? "" : "\n") + "end\n";
    // Compares only the beginning of the error. The second ErrorOf call runs only when the check
    // fails.
    EXPECT_EQ(ErrorOf(source).rfind(c.message, 0), 0u) << ErrorOf(source);
  }
}

}  // namespace
