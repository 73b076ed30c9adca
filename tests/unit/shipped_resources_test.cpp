// The resources the program ships, compiled from resources/*.res as the
// build compiles them and read back through the library: the texts, names
// and numbers the program's code asks for must be there, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "file/alert.h"
#include "file/resource.h"
#include "res_stream.h"
#include "source.h"
#include "stream.h"

namespace {

constexpr FourCharCode kBitmap = FCC("BMAP");
constexpr FourCharCode kAlert = FCC("ALRT");
constexpr FourCharCode kWave = FCC("WAVE");

// Climbs from this source file over unit and tests to the project's root, so
// tests/unit/shipped_resources_test.cpp leads to "resources". If the compiler was given a relative
// path, the tests must run from the folder it is relative to.
std::filesystem::path ResourceFolder() {
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources";
}

// The program file: a stand-in for the code, then the stream of every
// shipped source, in the order the build passes them (sorted by name).
Bytes ShippedProgram() {
  // A fixed version and stamp make the bytes the same on each run.
  const rescomp::BuildSettings settings{"1.00.00", "03/01/10-09:54"};
  std::vector<std::string> sources;
  for (const auto& entry : std::filesystem::directory_iterator(ResourceFolder())) {
    if (entry.path().extension() == ".res") sources.push_back(entry.path().string());
  }
  // A directory iterator promises no order, while assigned numbers and the name table depend on
  // the order of the sources. Without the sort, the result could vary from one machine to another.
  std::sort(sources.begin(), sources.end());
  std::vector<rescomp::Resource> resources;
  for (const std::string& source : sources) {
    std::vector<rescomp::Resource> more = rescomp::CompileSourceFile(source, settings);
    resources.insert(resources.end(), more.begin(), more.end());
  }
  // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
  // the \x7F escape. The text is 17 bytes long, which puts the first resource at offset 17.
  const std::string_view code = "\x7F" "ELF program code";
  Bytes file(code.begin(), code.end());
  // The base is the file's size before the stream is appended, so this call has to come before the
  // insert.
  const Bytes stream = rescomp::AssembleStream(std::move(resources), settings, uint32_t(file.size()));
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

// Packs four characters at run time, the first in the high byte, for names that aren't literals.
// The casts to uint8_t keep a character above 0x7F from spreading its sign over the higher bytes.
// The text must have at least four characters.
FourCharCode CodeOf(const char* text) {
  return (FourCharCode(uint8_t(text[0])) << 24) | (FourCharCode(uint8_t(text[1])) << 16) |
         (FourCharCode(uint8_t(text[2])) << 8) | FourCharCode(uint8_t(text[3]));
}

// Turns a code back into its characters so that failures are readable. A zero byte ends the text
// early, so code 0 gives an empty string.
std::string Code(FourCharCode code) {
  const char text[] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
  return text;
}

// Compiles the shipped sources once for the suite and starts the library on those same bytes
// before each test. The helpers then go through the library's own calls, by number or by name, as
// the program does.
class ShippedResourcesTest : public ResourceFixture {
 protected:
  // The bytes are held by a pointer that this call fills and TearDownTestSuite frees, so they
  // exist before the first SetUp and until the last test is done.
  static void SetUpTestSuite() { program_ = new Bytes(ShippedProgram()); }
  static void TearDownTestSuite() {
    delete program_;
    program_ = nullptr;
  }
  void SetUp() override {
    ResourceFixture::SetUp();
    Start(*program_);
  }

  // The argument may be a number or a four-character name, since the library takes both in one
  // parameter. A length of 0 is reported as "(missing)", so a string that exists but is empty
  // looks the same as an absent one.
  static std::string String(uint32_t idOrName) {
    std::vector<char> buffer(4096);
    const uint16_t length = RES_GetString(buffer.data(), uint16_t(buffer.size()), idOrName);
    return length ? std::string(buffer.data(), length) : "(missing)";
  }

  // RES_NameOf gives the number back unchanged when it finds no name, and that is read here as
  // "(none)".
  static std::string CommandName(uint16_t number) {
    const uint32_t name = RES_NameOf(RES_TYPE_MENU_ITEM, number);
    return name == number ? "(none)" : Code(name);
  }

  static Bytes* program_;
};

Bytes* ShippedResourcesTest::program_ = nullptr;

struct StringCase {
  FourCharCode name;
  const char* text;
};

TEST_F(ShippedResourcesTest, StringsTheCodeAsksForByName) {
  // Format marks such as %hd are compared as stored, because nothing is filled in on this path.
  // The literals with \xA0 are split before "Account" and "Day", since A and D are hexadecimal
  // digits and would be drawn into the escape.
  const StringCase cases[] = {
      {FCC("NAME"), "Quillometer"},
      {FCC("vmTX"), "Latestlook"},
      {FCC("INam"), "Identity"},
      {FCC("$All"), "All (%hd)"},
      {FCC("$Unf"), "Unfiled"},
      {FCC("$Cat"), "Category %c"},
      {FCC("$Unu"), "Inactive"},
      {FCC("$Edi"), "Categories..."},
      {FCC("hOng"), "- Open Event -"},
      {FCC("hBak"), "Backing up Logs"},
      {FCC("aRes"), "Restoring Accounts"},
      {FCC("rTxt"), "Report.TXT"},
      {FCC("rAct"), "QUILLOMETER ACTIVITY REPORT\n\tfor "},
      {FCC("rHed"), "\"Date\",\"Account\",\"Category\",\"Hours\",\"Start\",\"End\",\"Expense\",\"Distance\","
                    "\"Code\",\"Note\"\n"},
      {FCC("rAbr"), "\n\n\tACTIVITY CODE BREAKDOWN:"},
      {FCC("rMi0"), "Miles:\t\t"},
      {FCC("rMi1"), "Kilom:\t\t"},
      {FCC("rcIP"), "% Income by\xA0" "Account"},
      {FCC("rcMd"), "Logged Kilometers per\xA0" "Day"},
      {FCC("$Syn"), "Synchronizing..."},
      {FCC("$Hst"), "Logs"},
      {FCC("KMAP"), "LOC:File- \nMAP@File:SCUP=PUP - \nMAP@File:SCDN=PDWN- \nACT@File:SCUP- \nACT@File:SCDN- \n"},
  };
  for (const StringCase& c : cases) EXPECT_EQ(String(c.name), c.text) << Code(c.name);
}

// These strings are reached by number here and some of them by name in the test above: 1 gives the
// same text as NAME and 3 the same as vmTX. Renumbering a source would break the first kind of
// lookup and leave the second intact.
TEST_F(ShippedResourcesTest, StringsWithFixedNumbers) {
  EXPECT_EQ(String(1), "Quillometer");
  EXPECT_EQ(String(3), "Latestlook");
  EXPECT_EQ(RES_FindByName(RES_TYPE_STRING, FCC("$All")), 23u);
  EXPECT_EQ(RES_FindByName(RES_TYPE_STRING, FCC("vmID")), 2u);
}

TEST_F(ShippedResourcesTest, TextsShownInTheViewerStartWithAShortTitleLine) {
  // The viewer takes the first line as its title when it is shorter than 39
  // characters.
  for (FourCharCode name : {FCC("Help"), FCC("Abou"), FCC("Free")}) {
    const std::string text = String(name);
    const size_t lineEnd = text.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << Code(name);
    EXPECT_LT(lineEnd, 39u) << Code(name);
  }
  // "Quillometer" has 11 characters, so the title line ends at index 11 and an empty line follows
  // it.
  EXPECT_EQ(String(FCC("Help")).substr(0, 13), "Quillometer\n\n");
}

// Each title holds exactly one non-breaking space and no ordinary blank after it, so the last two
// words stay on one line. In "% Income by\xA0Account" the pair is "by" and "Account".
TEST_F(ShippedResourcesTest, ChartTitlesBindTheirLastTwoWords) {
  const char* names[] = {"rcIA", "rcIP", "rcIC", "rcIR", "rcID", "rcHA", "rcHP", "rcHC", "rcHR", "rcHD",
                         "rcEA", "rcEC", "rcED", "rcMA", "rcMa", "rcMC", "rcMc", "rcMD", "rcMd"};
  for (const char* name : names) {
    const std::string title = String(CodeOf(name));
    const size_t glue = title.find('\xA0');
    // The test must stop here when nothing is found: npos + 1 wraps to 0, and the last search
    // would then start from the beginning of the title.
    ASSERT_NE(glue, std::string::npos) << name;
    EXPECT_EQ(title.find(' ', glue), std::string::npos) << name << ": a blank after the non-breaking one";
    EXPECT_EQ(title.find('\xA0', glue + 1), std::string::npos) << name;
  }
}

TEST_F(ShippedResourcesTest, ActivityCodesRunWithoutAGapAndThenStop) {
  // The codes database is filled from hC00 on until the first missing name.
  char name[5] = "hC00";
  for (int index = 0; index <= 70; ++index) {
    // Writes the index as two digits into the name, so 37 gives "hC37". Two digits are enough for
    // the 71 codes from 00 to 70.
    name[2] = char('0' + index / 10);
    name[3] = char('0' + index % 10);
    const std::string line = String(CodeOf(name));
    // Makes sure that line[4] exists and that some text follows the blank. A missing code gets
    // past this check, as "(missing)" has nine characters, but fails the next one, where its fifth
    // character is 's'.
    ASSERT_GT(line.size(), 5u) << name;
    EXPECT_EQ(line[4], ' ') << name << ": the code is the first four characters";
  }
  EXPECT_EQ(String(FCC("hC00")), "A100 Activity");
  EXPECT_EQ(String(FCC("hC70")), "L530 Oral Argument");
  // The gap after hC70 matters as much as the codes before it, because the fill stops at the first
  // missing name.
  EXPECT_EQ(String(FCC("hC71")), "(missing)");
}

struct AlertCase {
  FourCharCode name;
  uint32_t id;
  FourCharCode kind;
  const char* message;
  std::vector<const char*> buttons;
};

// The messages are compared with their %s and %hd marks in place. The reads and button counts use
// ASSERT, because the checks after them would otherwise look at fields that weren't filled or at
// buttons that aren't there.
TEST_F(ShippedResourcesTest, AlertsByName) {
  const AlertCase cases[] = {
      {FCC("aRem"), 72, FCC("Conf"), "Delete account '%s'?", {"&Delete", "&Cancel"}},
      {FCC("vmER"), 4, FCC("Errr"), "Unable to find a wireless connection and/or web browser.", {"&OK"}},
      {FCC("hFut"), 82, FCC("Warn"), "The last activity log entry occurs in the future.  Continue anyway?",
       {"&Continue", "C&ancel"}},
      {FCC("SyAC"), 142, FCC("Conf"), "Import Account:\n\n%s\n\nfrom device '%s'?",
       {"&Import", "&All", "&None", "&Skip"}},
      {FCC("Sync"), 137, FCC("Info"),
       "Synchronization Complete\n\nFiles exported: %hd\nFiles synched: %hd\nFiles imported: %hd\n"
       "Records added: %hd\nRecords removed: %hd\nRecords updated: %hd",
       {"&OK"}},
      {FCC("Res?"), 62, FCC("Conf"), "Un-hide all previously hidden pop-up tips?", {"&Un-hide", "&Cancel"}},
  };
  for (const AlertCase& c : cases) {
    ResAlert alert{};
    ASSERT_EQ(RES_AlertRead(c.name, false, nullptr, 0, &alert), ERR_NONE) << Code(c.name);
    EXPECT_EQ(alert.id, c.id) << Code(c.name);
    EXPECT_EQ(alert.kind, c.kind) << Code(c.name);
    EXPECT_STREQ(alert.message, c.message) << Code(c.name);
    ASSERT_EQ(alert.buttonCount, int16_t(c.buttons.size())) << Code(c.name);
    for (size_t i = 0; i < c.buttons.size(); ++i) EXPECT_STREQ(alert.buttons[i], c.buttons[i]) << Code(c.name);
  }
}

// Walks the directory instead of a list of names, so an alert added to the sources is checked
// without a change here. Reading by number also reaches alerts that have no name.
TEST_F(ShippedResourcesTest, EveryAlertNamesItselfAndHasKeysForItsButtons) {
  for (uint32_t index = 0; index < RES_DirectoryCount(); ++index) {
    FourCharCode type = 0;
    uint32_t id = 0, size = 0;
    ASSERT_TRUE(RES_DirectoryEntry(index, &type, &id, &size));
    if (type != kAlert) continue;
    ResAlert alert{};
    ASSERT_EQ(RES_AlertRead(id, false, nullptr, 0, &alert), ERR_NONE) << id;
    EXPECT_EQ(alert.id, id);
    EXPECT_NE(alert.kind, 0u) << id;
    EXPECT_NE(alert.title[0], 0) << id;
    EXPECT_NE(alert.message[0], 0) << id;
    // Below 10000, the name inside the record must match the one in the name table. Higher numbers
    // are exempt. Comparing through Code makes a mismatch print as letters.
    if (id < 10000) {
      EXPECT_EQ(Code(RES_NameOf(kAlert, id)), Code(alert.name)) << id;
    }
    ASSERT_GT(alert.buttonCount, 0) << id;
    // Buttons are counted from 0, so with two buttons 0 and 1 are valid. The count is known to be
    // positive by now, which makes the cast to unsigned harmless to the comparison.
    EXPECT_LT(alert.defaultButton, uint32_t(alert.buttonCount)) << id;
    EXPECT_LT(alert.escapeButton, uint32_t(alert.buttonCount)) << id;
    for (int16_t button = 0; button < alert.buttonCount; ++button) {
      // The character after the first '&' is the button's key, as the 'a' in "C&ancel". A mark at
      // the very end is followed by the terminator and fails the letter check. The cast is needed
      // because isalpha isn't defined for negative values.
      const char* mark = std::strchr(alert.buttons[button], '&');
      ASSERT_NE(mark, nullptr) << id << " button " << button;
      EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(mark[1]))) << id << " button " << button;
    }
  }
}

// Several commands may carry one name: 41 and 249 both lead to Save, and 247 and 254 to SLCT. The
// reverse can't happen, since a number has one name. 34 stands for the commands without any.
TEST_F(ShippedResourcesTest, MenuCommandsReachTheFormsByName) {
  const std::pair<uint16_t, const char*> cases[] = {
      {33, "EXIT"}, {34, "(none)"}, {35, "Purg"}, {41, "Save"}, {44, "Sync"}, {46, "Iden"},
      {55, "FrDL"}, {56, "Abou"},   {243, "UNDO"}, {247, "SLCT"}, {249, "Save"}, {254, "SLCT"},
  };
  for (const auto& [number, name] : cases) EXPECT_EQ(CommandName(number), name) << number;
}

// Every item of every shipped bar: separators have no command name, every
// other item has one; pull-downs fit the 160-pixel reference screen.
TEST_F(ShippedResourcesTest, MenuBarsAreWellFormed) {
  for (FourCharCode barName : {FCC("Main"), FCC("EDIT"), FCC("ACCT")}) {
    ResRef ref = nullptr;
    const uint8_t* bar = RES_Get(&ref, RES_TYPE_MENU_BAR, barName);
    ASSERT_NE(bar, nullptr) << Code(barName);
    const uint32_t size = RES_Size(ref);
    // The count is signed, so it must be seen to be positive before the loop casts it to uint16_t;
    // a negative one would become a large number of menus.
    const int32_t menus = RES_MenuCount(bar, size);
    ASSERT_GT(menus, 0) << Code(barName);
    for (uint16_t m = 0; m < uint16_t(menus); ++m) {
      ResMenu menu{};
      ASSERT_TRUE(RES_MenuRead(bar, size, m, &menu));
      EXPECT_LE(menu.width, 155) << Code(barName) << " " << menu.title;
      for (uint16_t i = 0; i < menu.itemCount; ++i) {
        ResMenuItem item{};
        ASSERT_TRUE(RES_MenuItemRead(bar, size, m, i, &item));
        const bool separator = std::strcmp(item.text, "-") == 0;
        // The comparison works in both directions: a separator with a name fails, and so does an
        // ordinary item without one.
        EXPECT_EQ(CommandName(item.command) == "(none)", separator) << Code(barName) << " " << item.text;
      }
    }
    RES_Release(&ref);
  }
}

// The Edit menu is the first in the EDIT bar and the second in the ACCT bar, hence the indexes 0
// and 1. Items are compared by command name, since two numbers can stand for the same command.
TEST_F(ShippedResourcesTest, EditMenusOfBothBarsGiveTheSameCommands) {
  ResRef edit = nullptr, account = nullptr;
  const uint8_t* editBar = RES_Get(&edit, RES_TYPE_MENU_BAR, FCC("EDIT"));
  const uint8_t* accountBar = RES_Get(&account, RES_TYPE_MENU_BAR, FCC("ACCT"));
  ASSERT_NE(editBar, nullptr);
  ASSERT_NE(accountBar, nullptr);
  ResMenu editMenu{}, accountEdit{};
  ASSERT_TRUE(RES_MenuRead(editBar, RES_Size(edit), 0, &editMenu));
  ASSERT_TRUE(RES_MenuRead(accountBar, RES_Size(account), 1, &accountEdit));
  EXPECT_STREQ(accountEdit.title, "Edit");
  // One index runs over both menus below, so they must have equally many items before the loop
  // starts.
  ASSERT_EQ(accountEdit.itemCount, editMenu.itemCount);
  for (uint16_t i = 0; i < editMenu.itemCount; ++i) {
    ResMenuItem a{}, b{};
    ASSERT_TRUE(RES_MenuItemRead(editBar, RES_Size(edit), 0, i, &a));
    ASSERT_TRUE(RES_MenuItemRead(accountBar, RES_Size(account), 1, i, &b));
    EXPECT_STREQ(a.text, b.text);
    EXPECT_EQ(a.shortcut, b.shortcut);
    EXPECT_EQ(CommandName(a.command), CommandName(b.command)) << a.text;
  }
  RES_Release(&edit);
  RES_Release(&account);
}

// Names and numbers are separate ways in: the pictures marked with @ are asked for by name, those
// from 10004 and the sounds by number.
TEST_F(ShippedResourcesTest, BitmapsAndSoundsTheLibraryAndChooserLoad) {
  for (FourCharCode name : {FCC("@FIL"), FCC("@FOL"), FCC("@PAR"), FCC("@Dv0"), FCC("@Dv1"), FCC("@Dv2"),
                            FCC("@Dv3"), FCC("@Dv4"), FCC("@Rot"), FCC("@Par")}) {
    ResRef ref = nullptr;
    EXPECT_NE(RES_Get(&ref, kBitmap, name), nullptr) << Code(name);
    RES_Release(&ref);
  }
  for (uint32_t id : {10004u, 10005u, 10006u, 10007u}) {
    ResRef ref = nullptr;
    EXPECT_NE(RES_Get(&ref, kBitmap, id), nullptr) << id;
    RES_Release(&ref);
  }
  for (uint32_t id : {10000u, 10001u}) {
    ResRef ref = nullptr;
    const uint8_t* wave = RES_Get(&ref, kWave, id);
    // Stops before memcmp would read through a null pointer. The first four bytes are enough to
    // tell that the body is a RIFF file and not some other data.
    ASSERT_NE(wave, nullptr) << id;
    EXPECT_EQ(std::memcmp(wave, "RIFF", 4), 0) << id;
    RES_Release(&ref);
  }
}

}  // namespace
