/*
 * Checks the input module from three sides: the queue of pushed entries, their translation into
 * action codes through the KMAP resource and an optional mapping file, and the polling of pen and
 * held keys. The fixture compiles a small KMAP and starts the module on it; a test that wants a
 * mapping file has to put it in place before StartInput, since the start reads it. Translation is
 * seen by pushing an entry and taking it out again with a key set. The polling tests replace the
 * platform with functions over one global pass counter, so time moves only when the module pumps
 * and nothing really sleeps.
 */
#include "gui/input/input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "machine/system.h"

namespace {

namespace fs = std::filesystem;

// The mapping text that the module must hold after a start on kKmapSource. A MAP line names the
// set, the action and the physical key: in the set File the key "PUP " gives SCUP. Key names are
// four characters long, so the blank after PUP belongs to the name.
constexpr const char* kKmap =
    "LOC:File- \n"
    "MAP@File:SCUP=PUP - \n"
    "MAP@File:SCDN=PDWN- \n"
    "ACT@File:SCUP- \n"
    "ACT@File:SCDN- \n";

// The same text as resource source, with its line ends escaped for the resource compiler. It has
// to stay equal to kKmap character by character, because tests compare the two.
constexpr const char* kKmapSource =
    "resource tSTR KMAP\n"
    "  text \"LOC:File- \\n\"\n"
    "       \"MAP@File:SCUP=PUP - \\n\"\n"
    "       \"MAP@File:SCDN=PDWN- \\n\"\n"
    "       \"ACT@File:SCUP- \\n\"\n"
    "       \"ACT@File:SCDN- \\n\"\n"
    "end\n";

// Every declaration and key of KMAP, so used as it stands, with a set of
// its own.
const std::string kFileWithTestSet = std::string(kKmap) +
                                     "LOC:Test- \n"
                                     "MAP@Test:FAST=PDW*- \n"
                                     "MAP@Test:NULL=PLFT- \n"
                                     "MAP@Test:SCRL=PRG*- \n"
                                     "MAP@Test:LETA=$(a- \n"
                                     "MAP@Test:CAPA=$65- \n"
                                     "MAP@Test:DELE=$127- \n"
                                     "KEY@Test:TOPP=0038,1024- \n"
                                     "KEY@Test:PSEL=0013,0000- \n"
                                     "KEY@Test:NULL=0039,0000- \n";

constexpr FourCharCode kFile = FCC("File");
constexpr FourCharCode kTest = FCC("Test");

// Makes a code readable in a failure message: up to 0xFFFF it is a number, above that four
// characters with the first in the top byte. So 127 gives "127" and FCC("SCUP") gives "SCUP".
std::string Code(uint32_t code) {
  if (code <= 0xFFFF) return std::to_string(code);
  return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

class InputTest : public FormTest {
 protected:
  // The creator code is the "Qlmr" in the name MapFile gives, so it is set before any test starts
  // the module.
  void SetUp() override {
    FormTest::SetUp();
    SYS_AppCreatorSet(FCC("Qlmr"));
  }

  // Also runs after tests that never started the module or have shut it down already, so
  // INPUT_Shutdown must bear being called then.
  void TearDown() override {
    INPUT_Shutdown();
    SYS_AppCreatorSet(0);
    FormTest::TearDown();
  }

  // Starts the forms on the given resource source and then the input module, which reads the
  // mapping file during INPUT_Init.
  void StartInput(const std::string& source = kKmapSource) {
    Start({source}, false);
    // A failed ASSERT inside Start returns from Start alone, so the failure has to be asked for
    // before going on.
    if (HasFatalFailure()) return;
    ASSERT_EQ(INPUT_Init(), ERR_NONE);
  }

  fs::path MapFile() const { return ProgramFolder() / "Key_Mappings_Qlmr.dat"; }

  // The code INPUT_Next gives for one entry pushed.
  static uint32_t Translate(FourCharCode set, uint32_t code, uint16_t kind, uint32_t modifiers = 0) {
    // Expects an empty queue, as an older entry would come out first. EXPECT is used because
    // ASSERT can't stand in a function that returns a value; after a failure the result is 0.
    EXPECT_EQ(INPUT_Push(code, code, modifiers, kind), ERR_NONE);
    uint32_t translated = 0;
    EXPECT_EQ(INPUT_Next(set, &translated, nullptr, nullptr), ERR_NONE);
    return translated;
  }
};

// ---------------------------------------------------------------------------
// The queue

TEST_F(InputTest, QueueHoldsTwentyAndRefusesTheNext) {
  StartInput();
  // The keys count up from 0 while the refused entry has 99, so the key taken out next shows which
  // entry is the oldest.
  for (uint32_t i = 0; i < INPUT_QUEUE_MAX; ++i) ASSERT_EQ(INPUT_Push('a' + i, i, 0, INPUT_KIND_CHARACTER), ERR_NONE);
  EXPECT_EQ(INPUT_Push('z', 99, 0, INPUT_KIND_CHARACTER), ERR_INPUT_QUEUE_FULL);
  EXPECT_EQ(INPUT_Pending(), INPUT_QUEUE_MAX);
  uint32_t key = 0;
  ASSERT_EQ(INPUT_Next(INPUT_SET_NONE, nullptr, &key, nullptr), ERR_NONE);
  EXPECT_EQ(key, 0u) << "the oldest first; the refused entry was dropped";
  EXPECT_EQ(INPUT_Push('z', 99, 0, INPUT_KIND_CHARACTER), ERR_NONE) << "a place came free";
}

// Each round fills up to 15 entries and takes 12, leaving 3. The pushes are 15, 12 and 12, so the
// 21st entry, the first beyond the capacity of twenty, comes in the second round while older ones
// still wait.
TEST_F(InputTest, EntriesComeOutOldestFirstAcrossTheWrap) {
  StartInput();
  std::vector<uint32_t> expected;
  uint32_t next = 0;
  for (int round = 0; round < 3; ++round) {
    while (INPUT_Pending() < 15) {
      // The modifiers are three times the key, so an entry whose fields came from two different
      // pushes would show.
      ASSERT_EQ(INPUT_Push(next, next, next * 3, INPUT_KIND_PLATFORM_KEY), ERR_NONE);
      expected.push_back(next++);
    }
    for (int i = 0; i < 12; ++i) {
      uint32_t key = 0, modifiers = 0;
      ASSERT_EQ(INPUT_Next(INPUT_SET_RAW, nullptr, &key, &modifiers), ERR_NONE);
      ASSERT_EQ(key, expected.front());
      EXPECT_EQ(modifiers, key * 3);
      expected.erase(expected.begin());
    }
  }
  EXPECT_EQ(INPUT_Pending(), expected.size());
}

TEST_F(InputTest, EmptyQueueLeavesTheOutputsAlone) {
  StartInput();
  // Values that differ from each other and from 0, so that any write to an output shows.
  uint32_t code = 7, key = 8, modifiers = 9;
  EXPECT_EQ(INPUT_Next(kFile, &code, &key, &modifiers), ERR_INPUT_QUEUE_EMPTY);
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(key, 8u);
  EXPECT_EQ(modifiers, 9u);
}

// Before the start the calls answer with an error or with nothing: no pending entries and an empty
// text rather than a null pointer. After it, a kind that is neither character nor platform key is
// refused and must not take a place in the queue.
TEST_F(InputTest, RefusesAnotherKindAndWorkBeforeTheStart) {
  EXPECT_EQ(INPUT_Push('a', 'a', 0, INPUT_KIND_CHARACTER), ERR_INPUT_NOT_STARTED);
  EXPECT_EQ(INPUT_Next(kFile, nullptr, nullptr, nullptr), ERR_INPUT_NOT_STARTED);
  EXPECT_EQ(INPUT_Pending(), 0u);
  EXPECT_STREQ(INPUT_MappingText(), "");
  StartInput();
  EXPECT_EQ(INPUT_Push('a', 'a', 0, 1), ERR_INPUT_BAD_PARAMETERS);
  EXPECT_EQ(INPUT_Pending(), 0u);
}

// ---------------------------------------------------------------------------
// Translation

struct TranslationCase {
  // Becomes the name of the generated test, so it must be unique and made of letters and digits.
  const char* name;
  FourCharCode set;
  uint16_t kind;
  uint32_t code, modifiers;
  // Either a four-character action or the plain number of a character or key.
  uint32_t expected;
};

class InputTranslationTest : public InputTest, public ::testing::WithParamInterface<TranslationCase> {};

// Runs each case against the KMAP lines plus the set Test. The key is pushed as the code plus
// 1000, so a result that mixed up the translated code and the untouched key would show.
TEST_P(InputTranslationTest, GivesTheKeyOfTheSet) {
  WriteFile(MapFile(), kFileWithTestSet);
  StartInput();
  const TranslationCase& c = GetParam();
  ASSERT_EQ(INPUT_Push(c.code, c.code + 1000, c.modifiers, c.kind), ERR_NONE);
  uint32_t code = 0, key = 0, modifiers = 0;
  ASSERT_EQ(INPUT_Next(c.set, &code, &key, &modifiers), ERR_NONE);
  EXPECT_EQ(Code(code), Code(c.expected));
  EXPECT_EQ(key, c.code + 1000) << "the untranslated key";
  EXPECT_EQ(modifiers, c.modifiers);
}

constexpr uint16_t kKey = INPUT_KIND_PLATFORM_KEY;
constexpr uint16_t kChar = INPUT_KIND_CHARACTER;

// In the set Test, Down is PDWN and matches the wildcard PDW*. Left is mapped to NULL, which
// counts as no mapping, so the default MVLF returns. Up gives TOPP only with modifiers 1024, which
// is Shift; without them it is MVUP, as File's line doesn't apply. Key 13 becomes the physical
// name PSEL, whose default is SLCT. Right has a NULL key line, keeps its name PRGT and so matches
// PRG*. Delete is a platform key, yet the character line $127 catches it.
INSTANTIATE_TEST_SUITE_P(
    Keys, InputTranslationTest,
    ::testing::Values(
        TranslationCase{"UpScrollsInFile", kFile, kKey, INPUT_VK_UP, 0, FCC("SCUP")},
        TranslationCase{"DownScrollsInFile", kFile, kKey, INPUT_VK_DOWN, 0, FCC("SCDN")},
        TranslationCase{"UpMovesWithoutASet", INPUT_SET_NONE, kKey, INPUT_VK_UP, 0, FCC("MVUP")},
        TranslationCase{"LeftMovesInFile", kFile, kKey, INPUT_VK_LEFT, 0, FCC("MVLF")},
        TranslationCase{"RightMoves", INPUT_SET_NONE, kKey, INPUT_VK_RIGHT, 0, FCC("MVRT")},
        TranslationCase{"PageUpScrolls", INPUT_SET_NONE, kKey, INPUT_VK_PAGE_UP, 0, FCC("SCUP")},
        TranslationCase{"PageDownScrolls", INPUT_SET_NONE, kKey, INPUT_VK_PAGE_DOWN, 0, FCC("SCDN")},
        TranslationCase{"HomeSelects", INPUT_SET_NONE, kKey, INPUT_VK_HOME, 0, FCC("SLCT")},
        TranslationCase{"SelectSelects", INPUT_SET_NONE, kKey, INPUT_VK_SELECT, 0, FCC("SLCT")},
        TranslationCase{"EndLaunches", INPUT_SET_NONE, kKey, INPUT_VK_END, 0, FCC("LNCH")},
        TranslationCase{"TwoIsTheMenu", INPUT_SET_NONE, kKey, 2, 0, FCC("MENU")},
        TranslationCase{"AppsIsTheMenu", INPUT_SET_NONE, kKey, INPUT_VK_APPS, 0, FCC("MENU")},
        TranslationCase{"LeftAltIsTheMenu", INPUT_SET_NONE, kKey, INPUT_VK_LEFT_ALT, 0, FCC("MENU")},
        TranslationCase{"RightAltIsTheMenu", INPUT_SET_NONE, kKey, INPUT_VK_RIGHT_ALT, 0, FCC("MENU")},
        TranslationCase{"CancelIsBack", kFile, kKey, INPUT_VK_CANCEL, 0, FCC("BACK")},
        TranslationCase{"DeleteIsCharacter127", INPUT_SET_NONE, kKey, INPUT_VK_DELETE, 0, 127},
        TranslationCase{"F1IsApp1", INPUT_SET_NONE, kKey, INPUT_VK_F1, 0, FCC("APP1")},
        TranslationCase{"F3IsApp3", INPUT_SET_NONE, kKey, INPUT_VK_F1 + 2, 0, FCC("APP3")},
        TranslationCase{"F5IsApp5", INPUT_SET_NONE, kKey, INPUT_VK_F5, 0, FCC("APP5")},
        TranslationCase{"OtherKeyBelow256IsItsCharacter", INPUT_SET_NONE, kKey, 'A', 0, 'A'},
        TranslationCase{"KeyAbove255StaysItsNumber", INPUT_SET_NONE, kKey, 300, 0, 300},
        TranslationCase{"CharacterStays", kFile, kChar, 'a', 0, 'a'},
        TranslationCase{"RawGivesTheCode", INPUT_SET_RAW, kKey, INPUT_VK_UP, INPUT_MOD_SHIFT, INPUT_VK_UP},
        TranslationCase{"WildcardOfTheSet", kTest, kKey, INPUT_VK_DOWN, 0, FCC("FAST")},
        TranslationCase{"NullFallsBackToTheDefault", kTest, kKey, INPUT_VK_LEFT, 0, FCC("MVLF")},
        TranslationCase{"OtherSetsLinesDoNotCount", kTest, kKey, INPUT_VK_UP, 0, FCC("MVUP")},
        TranslationCase{"BracketCharacterMap", kTest, kChar, 'a', 0, FCC("LETA")},
        TranslationCase{"DecimalCharacterMap", kTest, kChar, 'A', 0, FCC("CAPA")},
        TranslationCase{"CharacterMapsTakeThePlatformsCharacters", kTest, kKey, INPUT_VK_DELETE, 0, FCC("DELE")},
        TranslationCase{"KeyLineWithItsModifiers", kTest, kKey, INPUT_VK_UP, INPUT_MOD_SHIFT, FCC("TOPP")},
        TranslationCase{"KeyLineNameTakesTheDefault", kTest, kKey, 13, 0, FCC("SLCT")},
        TranslationCase{"NullKeyLineLeavesThePhysicalName", kTest, kKey, INPUT_VK_RIGHT, 0, FCC("SCRL")}),
    [](const ::testing::TestParamInfo<TranslationCase>& info) { return std::string(info.param.name); });

// Needs no fixture, as the defaults are asked for without starting the module. Names without a
// default of their own come back unchanged, such as BCK2 and FNXT.
TEST(InputDefaultActionTest, NamesNoSetMapsTakeTheirActions) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"PSEL", "SLCT"}, {"PUP ", "MVUP"}, {"PDWN", "MVDN"}, {"PLFT", "MVLF"}, {"PRGT", "MVRT"}, {"SUP ", "SCUP"},
      {"SDWN", "SCDN"}, {"PHLD", "SEL2"}, {"JHLD", "SEL2"}, {"POFF", "DOZE"}, {"PONN", "WAKE"}, {"MREC", "RCRD"},
      {"JSEL", "SLCT"}, {"JUP ", "SCUP"}, {"JUP2", "SCUP"}, {"JDWN", "SCDN"}, {"JDN2", "SCDN"}, {"BACK", "BACK"},
      {"BCK2", "BCK2"}, {"FNXT", "FNXT"}, {"FPRV", "FPRV"}, {"MENU", "MENU"}};
  for (const auto& [name, action] : cases) {
    // Packs the name with its first character in the top byte: "PUP " is 0x50555020, so the
    // closing blank counts. The casts to uint8_t keep a negative char from filling the upper bits.
    const uint32_t code = uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
                          uint32_t(uint8_t(name[2])) << 8 | uint8_t(name[3]);
    EXPECT_EQ(Code(INPUT_DefaultAction(code)), action) << name;
  }
}

// ---------------------------------------------------------------------------
// The mapping file

TEST_F(InputTest, WithoutAFileKmapIsUsedAndNoFileIsMade) {
  // The file is looked for both after the start and after the shutdown, since either could have
  // written one.
  StartInput();
  EXPECT_STREQ(INPUT_MappingText(), kKmap);
  EXPECT_FALSE(fs::exists(MapFile()));
  INPUT_Shutdown();
  EXPECT_FALSE(fs::exists(MapFile()));
}

// Holds the shipped resource to the exact text of kKmap, so a change to KMAP in strings.res needs
// the same change here.
TEST_F(InputTest, ShippedKmapScrollsFileWithTheUpKey) {
  StartInput(ReadText(ResourcesFolder() / "strings.res"));
  EXPECT_STREQ(INPUT_MappingText(), kKmap);
  EXPECT_EQ(Code(Translate(kFile, INPUT_VK_UP, kKey)), "SCUP");
}

// A file without a LOC line can only give another action to a key that KMAP already maps in the
// same set. Its MVLF for "PUP " replaces SCUP; its line for Test has no counterpart and is
// dropped, which leaves Down at the default MVDN. The file itself must stay as it was.
TEST_F(InputTest, FileWithoutADeclarationOnlyChangesKmapsActions) {
  WriteFile(MapFile(), "MAP@File:MVLF=PUP - \nMAP@Test:FAST=PDWN- \nACT@File:SCUP- \n");
  StartInput();
  std::string expected = kKmap;
  // Finds the MAP line by its "=PUP " and replaces just the four characters of the action. The ACT
  // line also holds SCUP and keeps it.
  expected.replace(expected.find("SCUP=PUP "), 4, "MVLF");
  EXPECT_STREQ(INPUT_MappingText(), expected.c_str());
  EXPECT_EQ(Code(Translate(kFile, INPUT_VK_UP, kKey)), "MVLF");
  EXPECT_EQ(Code(Translate(kTest, INPUT_VK_DOWN, kKey)), "MVDN") << "the file's other lines are not used";
  EXPECT_EQ(ReadFile(MapFile()), "MAP@File:MVLF=PUP - \nMAP@Test:FAST=PDWN- \nACT@File:SCUP- \n");
}

TEST_F(InputTest, FileInAReadOnlyFolderIsRead) {
  WriteFile(MapFile(), kFileWithTestSet);
  fs::permissions(ProgramFolder(), fs::perms::owner_read | fs::perms::owner_exec);
  Start({kKmapSource}, false);
  // The result is kept and checked after the permissions are restored. An ASSERT at this point
  // would leave the test at once and the folder read-only.
  const ErrCode started = INPUT_Init();
  fs::permissions(ProgramFolder(), fs::perms::owner_all);
  ASSERT_EQ(started, ERR_NONE);
  EXPECT_EQ(INPUT_MappingText(), kFileWithTestSet);
}

TEST_F(InputTest, ReadOnlyFolderWithoutAFileIsNoFailure) {
  // No file is written in this test, so the folder has to be made before its permissions can be
  // changed.
  fs::create_directories(ProgramFolder());
  fs::permissions(ProgramFolder(), fs::perms::owner_read | fs::perms::owner_exec);
  Start({kKmapSource}, false);
  const ErrCode started = INPUT_Init();
  fs::permissions(ProgramFolder(), fs::perms::owner_all);
  ASSERT_EQ(started, ERR_NONE);
  EXPECT_STREQ(INPUT_MappingText(), kKmap);
  EXPECT_FALSE(fs::exists(MapFile()));
}

// The resources hold a string NAME but no KMAP. The file is then the whole mapping, even without a
// LOC line, which would otherwise limit it to changing KMAP's actions. A key it doesn't map takes
// its default.
TEST_F(InputTest, WithoutKmapTheFileIsTheText) {
  WriteFile(MapFile(), "MAP@Test:FAST=PDW*- \n");
  StartInput("resource tSTR NAME\n  text \"Test\"\nend\n");
  EXPECT_EQ(Code(Translate(kTest, INPUT_VK_DOWN, kKey)), "FAST");
  EXPECT_EQ(Code(Translate(kFile, INPUT_VK_UP, kKey)), "MVUP");
}

struct HostileCase {
  const char* name;
  // Puts whatever the case needs at the path of the mapping file: a file, a folder, a link or a
  // FIFO.
  std::function<void(const fs::path& place)> make;
  bool used;  // whether the file's text is used: it adds the set Test
};

class InputHostileFileTest : public InputTest, public ::testing::WithParamInterface<HostileCase> {};

// Up in File gives SCUP either way, because the good file begins with KMAP's own lines. Down in
// Test tells the two outcomes apart: FAST comes from the file, MVDN is the default.
TEST_P(InputHostileFileTest, FallsBackToKmapWithoutACrash) {
  GetParam().make(MapFile());
  // Some cases use ASSERT while they set up their file; it leaves their lambda only, so the test
  // has to stop here.
  if (HasFatalFailure()) return;
  StartInput();
  EXPECT_EQ(Code(Translate(kFile, INPUT_VK_UP, kKey)), "SCUP");
  EXPECT_EQ(Code(Translate(kTest, INPUT_VK_DOWN, kKey)), GetParam().used ? "FAST" : "MVDN");
  // Compared only when the file is rejected: nothing of it may then be left in the text.
  if (!GetParam().used) {
    EXPECT_STREQ(INPUT_MappingText(), kKmap);
  }
}

// Pseudo-random bytes from a fixed seed, so a failure repeats with the same content. The byte is
// taken from bits 16 to 23, as the lowest bits of such a generator repeat after a few steps.
std::string Garbage(size_t size) {
  std::string bytes(size, '\0');
  uint32_t seed = 4711;
  for (char& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = char(seed >> 16);
  }
  return bytes;
}

// Blanks at the end leave the mapping lines intact, so only the size decides whether the file is
// used. The size must not be below that of the text, or resize would cut it.
std::string PaddedTo(size_t size) {
  std::string text = kFileWithTestSet;
  text.resize(size, ' ');
  return text;
}

// Every line of the good file cut to its first n characters.
std::string EveryLineCut(size_t n) {
  // With n = 12 the line for FAST becomes "MAP@Test:FAS", cut in the action; with n = 16 it is
  // "MAP@Test:FAST=PD", cut in the key's name.
  std::string cut;
  size_t start = 0;
  while (start < kFileWithTestSet.size()) {
    // Always finds a line end, because the text closes with one.
    const size_t end = kFileWithTestSet.find('\n', start);
    cut += kFileWithTestSet.substr(start, std::min(end - start, n)) + "\n";
    start = end + 1;
  }
  return cut;
}

void Write(const fs::path& place, const std::string& bytes) { FileTestBase::WriteFile(place, bytes); }

// The file is used up to INPUT_MAP_FILE_MAX bytes and ignored from one byte more. Garbage after
// the good lines does no harm, but a zero byte ends the text: in NulBeforeTheTestSet only KMAP's
// own lines come before it, so the set Test isn't seen.
INSTANTIATE_TEST_SUITE_P(
    Files, InputHostileFileTest,
    ::testing::Values(
        HostileCase{"Empty", [](const fs::path& p) { Write(p, ""); }, false},
        HostileCase{"Good", [](const fs::path& p) { Write(p, kFileWithTestSet); }, true},
        HostileCase{"AsLargeAsIsRead", [](const fs::path& p) { Write(p, PaddedTo(INPUT_MAP_FILE_MAX)); }, true},
        HostileCase{"LargerThanIsRead", [](const fs::path& p) { Write(p, PaddedTo(INPUT_MAP_FILE_MAX + 1)); }, false},
        HostileCase{"Huge",
                    [](const fs::path& p) {
                      Write(p, kFileWithTestSet);
                      // Grows the file to 3 GiB without writing the data; on file systems with
                      // sparse files it takes hardly any space. A reader that loaded the whole
                      // file before checking its size would show here.
                      fs::resize_file(p, uint64_t(3) << 30);
                    },
                    false},
        HostileCase{"Garbage", [](const fs::path& p) { Write(p, Garbage(60000)); }, false},
        HostileCase{"GarbageAfterTheGoodText", [](const fs::path& p) { Write(p, kFileWithTestSet + Garbage(3000)); },
                    true},
        HostileCase{"NulBeforeTheTestSet",
                    [](const fs::path& p) { Write(p, std::string(kKmap) + '\0' + kFileWithTestSet); }, false},
        HostileCase{"LinesCutShort", [](const fs::path& p) { Write(p, EveryLineCut(12)); }, false},
        HostileCase{"LinesCutInTheKey", [](const fs::path& p) { Write(p, EveryLineCut(16)); }, false},
        HostileCase{"NoLineEnds",
                    [](const fs::path& p) {
                      std::string text = kFileWithTestSet;
                      // Without line ends the whole text is a single line, so no mapping of the
                      // set Test may come from it.
                      std::erase(text, '\n');
                      Write(p, text);
                    },
                    false},
        HostileCase{"Folder", [](const fs::path& p) { fs::create_directories(p / "inner"); }, false},
        HostileCase{"LinkToNothing",
                    [](const fs::path& p) {
                      fs::create_directories(p.parent_path());
                      // The target is never made, so the directory entry exists while opening it
                      // fails.
                      fs::create_symlink(p.parent_path() / "gone", p);
                    },
                    false},
        HostileCase{"LinkToAFolder",
                    [](const fs::path& p) {
                      fs::create_directories(p.parent_path() / "elsewhere");
                      fs::create_symlink(p.parent_path() / "elsewhere", p);
                    },
                    false},
        HostileCase{"Fifo",
                    [](const fs::path& p) {
                      fs::create_directories(p.parent_path());
                      // Opening a FIFO for reading normally blocks until a writer comes, and none
                      // does here. A start that opened it that way would hang the test.
                      ASSERT_EQ(mkfifo(p.c_str(), 0644), 0);
                    },
                    false}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The pen and the held keys

// The platform as the tests play it: each pump is one pass of the loop,
// and the pen and the keys follow the pass they are at.
struct FakePlatform {
  // The number of pumps so far; it serves as the clock for the pen and the keys.
  int passes = 0, waits = 0;
  uint32_t waitedMs = 0;
  // By default the pen is up and no key is held, so a test sets just what it needs.
  std::function<bool(int pass)> pen = [](int) { return false; };
  std::function<bool(int pass, uint32_t virtualKey)> key = [](int, uint32_t) { return false; };
};
// The functions handed to the module carry no context, so they share this global. InputStateTest
// gives it a fresh value for each test.
FakePlatform g_fake;

void FakePump() { ++g_fake.passes; }
// Adds the time up instead of sleeping, so a test can check the exact wait and still ends at once.
void FakeWait(uint32_t ms) {
  ++g_fake.waits;
  g_fake.waitedMs += ms;
}
// The x coordinate moves with the passes, which shows whether a reported position is from the last
// pass or an earlier one. Both pointers are written without a check, so the module has to hand
// over valid ones even where its own caller gave nullptr.
bool FakePen(int32_t* x, int32_t* y) {
  *x = 10 + g_fake.passes;
  *y = 20;
  return g_fake.pen(g_fake.passes);
}
bool FakeKey(uint32_t virtualKey) { return g_fake.key(g_fake.passes, virtualKey); }

class InputStateTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    if (HasFatalFailure()) return;
    // Reset before the functions are installed, so the pass count starts at 0 and no pen or key
    // function of an earlier test remains.
    g_fake = FakePlatform{};
    StartInput();
    if (HasFatalFailure()) return;
    INPUT_PumpSet(FakePump, FakeWait);
    INPUT_PenStateSourceSet(FakePen);
    INPUT_KeyStateSourceSet(FakeKey);
  }

  // Holds one key from pass `from` up to, but not including, `until`. The values are captured by
  // copy because the function outlives this call.
  static std::function<bool(int, uint32_t)> Holds(uint32_t held, int from, int until = 1000) {
    return [=](int pass, uint32_t virtualKey) { return virtualKey == held && pass >= from && pass < until; };
  }
};

struct StateCase {
  const char* name;
  uint32_t flags;
  std::function<bool(int pass)> pen;
  // Cases without a key give 0 for all three fields; the span from 0 to 0 is empty, so nothing is
  // ever held.
  uint32_t heldKey;
  int heldFrom, heldUntil;
  int passes;  // pumps until the wait ends
  uint32_t result;
};

class InputStateWaitTest : public InputStateTest, public ::testing::WithParamInterface<StateCase> {};

// INPUT_State pumps, looks, and waits only if it isn't satisfied, so there is one wait fewer than
// there are passes. PenDown ends at pass 4: three waits, and x is 14.
TEST_P(InputStateWaitTest, WaitsEveryFiftyMillisecondsUntilSatisfied) {
  const StateCase& c = GetParam();
  g_fake.pen = c.pen;
  g_fake.key = Holds(c.heldKey, c.heldFrom, c.heldUntil);
  int32_t x = 0, y = 0;
  uint32_t modifiers = 0;
  EXPECT_EQ(INPUT_State(c.flags, &x, &y, &modifiers), c.result);
  EXPECT_EQ(g_fake.passes, c.passes);
  EXPECT_EQ(g_fake.waits, c.passes - 1);
  EXPECT_EQ(g_fake.waitedMs, uint32_t(c.passes - 1) * INPUT_STATE_POLL_MS);
  EXPECT_EQ(x, 10 + c.passes);
  EXPECT_EQ(y, 20);
}

auto PenFrom(int from, int until = 1000) {
  return [=](int pass) { return pass >= from && pass < until; };
}

// Flags for a press or a key end the wait at whichever comes first: with the key at pass 3 and the
// pen at 9 it ends at 3. Pen up and no key must hold together: the pen lifts at 4, the key goes at
// 7, so it ends at 7. A key that wasn't waited for is still reported, as in PenDownIgnoresAKey.
INSTANTIATE_TEST_SUITE_P(
    Waits, InputStateWaitTest,
    ::testing::Values(
        StateCase{"NoWait", 0, PenFrom(1), 0, 0, 0, 1, INPUT_RESULT_PEN_DOWN | INPUT_RESULT_NO_KEY},
        StateCase{"PenDown", INPUT_WAIT_PEN_DOWN, PenFrom(4), 0, 0, 0, 4, INPUT_RESULT_PEN_DOWN | INPUT_RESULT_NO_KEY},
        StateCase{"PenDownIgnoresAKey", INPUT_WAIT_PEN_DOWN, PenFrom(4), INPUT_VK_SHIFT, 2, 1000, 4,
                  INPUT_RESULT_PEN_DOWN | INPUT_RESULT_KEY},
        StateCase{"PenDownOrAKey", INPUT_WAIT_PEN_DOWN | INPUT_WAIT_KEY, PenFrom(9), INPUT_VK_CONTROL, 3, 1000, 3,
                  INPUT_RESULT_PEN_UP | INPUT_RESULT_KEY},
        StateCase{"AKeyAlone", INPUT_WAIT_KEY, PenFrom(2), INPUT_VK_ESCAPE, 5, 1000, 5,
                  INPUT_RESULT_PEN_DOWN | INPUT_RESULT_KEY},
        StateCase{"PenUp", INPUT_WAIT_PEN_UP, PenFrom(0, 3), 0, 0, 0, 3, INPUT_RESULT_PEN_UP | INPUT_RESULT_NO_KEY},
        StateCase{"NoKey", INPUT_WAIT_NO_KEY, PenFrom(9), INPUT_VK_F1, 0, 6, 6,
                  INPUT_RESULT_PEN_UP | INPUT_RESULT_NO_KEY},
        StateCase{"PenUpAndNoKeyTogether", INPUT_WAIT_PEN_UP | INPUT_WAIT_NO_KEY, PenFrom(0, 4), INPUT_VK_F1, 0, 7, 7,
                  INPUT_RESULT_PEN_UP | INPUT_RESULT_NO_KEY}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// Each call with flags 0 is one pass. Shift is held in passes 1 and 2: the first call tells it,
// the second doesn't repeat it. Pass 3 sees it released, which makes the press at pass 4 a new
// one.
TEST_F(InputStateTest, HeldKeyIsToldOnceUntilItIsReleased) {
  g_fake.key = Holds(INPUT_VK_SHIFT, 1, 3);
  uint32_t modifiers = 0;
  EXPECT_EQ(INPUT_State(0, nullptr, nullptr, &modifiers) & INPUT_RESULT_KEY, INPUT_RESULT_KEY);
  EXPECT_EQ(modifiers, INPUT_MOD_SHIFT);
  EXPECT_EQ(INPUT_State(0, nullptr, nullptr, &modifiers) & INPUT_RESULT_NO_KEY, INPUT_RESULT_NO_KEY);
  EXPECT_EQ(modifiers, 0u) << "held since it was told";
  EXPECT_EQ(INPUT_State(0, nullptr, nullptr, &modifiers), INPUT_RESULT_PEN_UP | INPUT_RESULT_NO_KEY);
  g_fake.key = Holds(INPUT_VK_SHIFT, 4);
  EXPECT_EQ(INPUT_State(0, nullptr, nullptr, &modifiers) & INPUT_RESULT_KEY, INPUT_RESULT_KEY);
  EXPECT_EQ(modifiers, INPUT_MOD_SHIFT) << "pressed again";
}

// Alt is held all the time and told in pass 1. The wait then runs through passes 2 and 3 until
// Home goes down in pass 4, and the modifiers name Home alone although Alt is still down.
TEST_F(InputStateTest, KeyWaitIsNotEndedByAKeyAlreadyTold) {
  g_fake.key = [](int pass, uint32_t virtualKey) {
    return virtualKey == INPUT_VK_ALT || (virtualKey == INPUT_VK_HOME && pass >= 4);
  };
  uint32_t modifiers = 0;
  INPUT_State(0, nullptr, nullptr, &modifiers);
  EXPECT_EQ(modifiers, INPUT_MOD_ALT);
  EXPECT_EQ(INPUT_State(INPUT_WAIT_KEY, nullptr, nullptr, &modifiers), INPUT_RESULT_PEN_UP | INPUT_RESULT_KEY);
  EXPECT_EQ(g_fake.passes, 4);
  EXPECT_EQ(modifiers, INPUT_MOD_HOME);
}

// INPUT_Modifiers gives the keys held now and doesn't hide one that was told before. Nothing pumps
// in this test, so the pass stays 0 and Holds has to start there.
TEST_F(InputStateTest, ModifierWordHasABitPerKey) {
  const std::vector<std::pair<uint32_t, uint32_t>> cases = {
      {INPUT_VK_ESCAPE, 0x1},    {INPUT_VK_PAGE_UP, 0x2},
      {INPUT_VK_PAGE_DOWN, 0x4}, {INPUT_VK_F1, 0x8},
      {INPUT_VK_F1 + 1, 0x10},   {INPUT_VK_F1 + 2, 0x20},
      {INPUT_VK_F1 + 3, 0x40},   {INPUT_VK_F5, 0x200},
      {INPUT_VK_HOME, 0x80},     {INPUT_VK_CANCEL, 0x100},
      {INPUT_VK_SHIFT, 0x400},   {INPUT_VK_CONTROL, 0x800},
      {INPUT_VK_ALT, 0x1000},    {20, 0},  // Caps Lock is not Shift
      {INPUT_VK_UP, 0},
  };
  for (const auto& [virtualKey, bit] : cases) {
    g_fake.key = Holds(virtualKey, 0);
    EXPECT_EQ(INPUT_Modifiers(), bit) << virtualKey;
  }
  // Two held keys combine their bits: 0x400 and 0x1000 give 0x1400.
  g_fake.key = [](int, uint32_t virtualKey) { return virtualKey == INPUT_VK_SHIFT || virtualKey == INPUT_VK_ALT; };
  EXPECT_EQ(INPUT_Modifiers(), INPUT_MOD_SHIFT | INPUT_MOD_ALT);
}

// This fixture sets neither a pump nor a pen or key source. A wait for the pen or a key could then
// never be satisfied, so the call must return with pen up and no key instead of looping.
TEST_F(InputTest, WaitsWithoutSourcesEndAtOnce) {
  StartInput();
  int32_t x = -1, y = -1;
  // Starts at a value other than 0 to show that the output is really written.
  uint32_t modifiers = 99;
  const uint32_t all = INPUT_WAIT_PEN_DOWN | INPUT_WAIT_KEY | INPUT_WAIT_NO_KEY;
  EXPECT_EQ(INPUT_State(all, &x, &y, &modifiers), INPUT_RESULT_PEN_UP | INPUT_RESULT_NO_KEY);
  EXPECT_EQ(modifiers, 0u);
  EXPECT_EQ(INPUT_Modifiers(), 0u);
}

}  // namespace
