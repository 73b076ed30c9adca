/*
 * Exercises application start-up, the main loop and shutdown against a headless platform, then the
 * preferences record and its saved file. Tests give the platform a temporary folder and, where
 * resources are needed, a small program file built from compiled resource sources. The first
 * fixture records the events that reach a listener and the system hook in two globals. The second
 * drives start, stop and restart: stopping writes the live record to disk and the next start reads
 * it back, so a test changes the record or the file between runs and compares the outcome. The
 * platform and program file must be set before the application starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app.h"
#include "file/fileio.h"
#include "graphics/graphics.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "machine/debug.h"
#include "machine/listener.h"
#include "machine/memory.h"
#include "machine/state.h"
#include "machine/system.h"
#include "machine/timesecs.h"
#include "plat/platform.h"
#include "platform_start.h"
#include "prefs.h"
#include "source.h"
#include "stream.h"

namespace {

// State keys that must be present once AppStart has returned and gone after the application has
// stopped.
constexpr uint16_t kModuleKeys[] = {0xF200, DBG_STATE_KEY, FILE_STATE_KEY, GFX_STATE_KEY};

// Keeps just the first argument of an event, the one in which a timer's number arrives.
struct Heard {
  FourCharCode event;
  uintptr_t arg1;
};
// Both lists outlive a test, so SetUp empties them before it registers the callbacks that fill
// them.
std::vector<Heard> g_heard;
std::vector<FourCharCode> g_hooked;

int32_t Listen(FourCharCode event, uintptr_t arg1, uintptr_t, uintptr_t) {
  g_heard.push_back({event, arg1});
  return 0;
}

int32_t Hook(FourCharCode event, uintptr_t) {
  g_hooked.push_back(event);
  return 0;
}

namespace fs = std::filesystem;

// Builds a program image in memory: four filler bytes followed by the resource stream. The shipped
// strings are found relative to this source file, three parents up and then into resources, so the
// tree must be in place when the tests run. Resources from moreSource are appended behind the
// shipped ones.
std::vector<uint8_t> ProgramWithStrings(const std::string& moreSource) {
  const rescomp::BuildSettings settings{"1.00.00", "03/01/10-09:54"};
  const fs::path strings = fs::path(__FILE__).parent_path().parent_path().parent_path() / "resources" / "strings.res";
  std::vector<rescomp::Resource> resources = rescomp::CompileSourceFile(strings.string(), settings);
  if (!moreSource.empty()) {
    std::vector<rescomp::Resource> more = rescomp::CompileSource(moreSource, "more.res", settings);
    resources.insert(resources.end(), more.begin(), more.end());
  }
  std::vector<uint8_t> file = {'c', 'o', 'd', 'e'};
  // The size is taken while the vector holds just the filler, so the assembler is told 4, the
  // position at which the stream will begin in the finished file.
  const rescomp::Bytes stream = rescomp::AssembleStream(std::move(resources), settings, uint32_t(file.size()));
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

// Replaces earlier content. The temporary stream closes at the end of its statement, so the bytes
// are written out before the caller opens the file.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/quillometer-app-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    // A result of -1 is what the tests take as leave to go on.
    ASSERT_EQ(StartPlatform({"--data", folder_ + "/data", "--documents", folder_ + "/documents"}), -1);
    g_heard.clear();
    g_hooked.clear();
    SYS_HookSet(Hook);
    SYS_ListenerAdd(FCC("SUSP"), Listen, 0);
    SYS_ListenerAdd(FCC("TIMR"), Listen, 0);
  }
  // Undoes the registrations of SetUp, so that a later test's events do not land in these
  // callbacks, and removes the folder last.
  void TearDown() override {
    SYS_ListenerRemove(FCC("SUSP"), Listen);
    SYS_ListenerRemove(FCC("TIMR"), Listen);
    SYS_HookSet(nullptr);
    PLAT_InitHeadless();
    std::filesystem::remove_all(folder_);
  }

  std::string folder_;

  static void Post(PlatEventKind kind, uint32_t key = 0) {
    // Value-initialised, so the fields a test does not set are zero.
    PlatEvent event{};
    event.kind = kind;
    event.key = key;
    PLAT_EventPost(event);
  }
};

TEST_F(AppTest, StartOpensTheWindowAndStopEndsEveryModule) {
  ASSERT_EQ(AppStart(), 0);
  for (uint16_t key : kModuleKeys) EXPECT_NE(SYS_StateFind<void>(key), nullptr) << std::hex << key;
  EXPECT_TRUE(PLAT_WindowIsOpen());
  AppStop();
  for (uint16_t key : kModuleKeys) EXPECT_EQ(SYS_StateFind<void>(key), nullptr) << std::hex << key;
  EXPECT_FALSE(PLAT_WindowIsOpen());
  // Shutdown has to give back every memory block as well as the module states, so the count must
  // return to zero.
  EXPECT_EQ(MEM_BlockCount(), 0u);
}

// The program runs its forms: it needs its own resources.
TEST_F(AppTest, MainLoopRunsUntilTheWindowCloses) {
  const fs::path resources = fs::path(__FILE__).parent_path().parent_path().parent_path() / "resources";
  std::string formsSource;
  // Both form files are joined into one source text, which is then compiled as a single unit.
  for (const char* file : {"mainforms.res", "menus.res"}) {
    std::ifstream in(resources / file);
    formsSource.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::vector<uint8_t> program = ProgramWithStrings(formsSource);
  const fs::path programPath = fs::path(folder_) / "bin" / "quillometer";
  WriteBytes(programPath, std::string(program.begin(), program.end()));
  PLAT_ProgramFileSet(programPath.c_str());
  // The events are queued before AppMain runs. The close goes last because it ends the loop, and
  // the four before it have to be handled first.
  Post(PLAT_EV_MINIMISED);
  Post(PLAT_EV_FOCUS_LOST);
  Post(PLAT_EV_TIMER, 0x544D0007);  // a library timer: 'TM' and number 7
  Post(PLAT_EV_TIMER, 1);           // the form tick is no system event
  Post(PLAT_EV_CLOSE);
  EXPECT_EQ(AppMain(FCC("NORM"), 0, 0), 0);

  // Five posted events give three broadcasts: minimising and losing focus each become SUSP, the
  // library timer becomes TIMR, and the form tick and the close add nothing.
  ASSERT_EQ(g_heard.size(), 3u);
  EXPECT_EQ(g_heard[0].event, FCC("SUSP"));
  EXPECT_EQ(g_heard[1].event, FCC("SUSP"));
  EXPECT_EQ(g_heard[2].event, FCC("TIMR"));
  // The low half of 0x544D0007 arrives as the first argument; the high half, the letters T and M,
  // does not.
  EXPECT_EQ(g_heard[2].arg1, 7u);
  EXPECT_EQ(g_hooked, (std::vector<FourCharCode>{FCC("SUSP"), FCC("SUSP"), FCC("TIMR")}));
  // AppMain shuts the modules down itself, so the test makes no call to AppStop.
  for (uint16_t key : kModuleKeys) EXPECT_EQ(SYS_StateFind<void>(key), nullptr);
}

// The preferences through start-up and the stop sequence, on a program
// file that carries the shipped strings.

constexpr char kNow[] = "2010-03-01 09:54";
constexpr size_t kHeaderSize = 12;
// Four letters, then two little-endian 32-bit numbers: version 6 and the body size 0x56C, which is
// 1388 bytes. The explicit length is needed because the literal contains zero bytes; without it
// the string would end after five characters.
const std::string kHeader("PREF\x06\x00\x00\x00\x6C\x05\x00\x00", kHeaderSize);


// The leading part of the live record, which is the part that goes to disk. The fields behind it
// exist at run time only.
std::string PersistentBytes() {
  return std::string(reinterpret_cast<const char*>(&APP_Prefs()), APP_PREFS_SAVED_SIZE);
}

// The whole record including its run-time part, for comparing one start with another.
std::string RecordBytes() { return std::string(reinterpret_cast<const char*>(&APP_Prefs()), sizeof(AppPrefs)); }

class AppPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/quillometer-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override {
    // A test may end early on a failed assertion with the application still running; the flag
    // makes the stop happen in that case and skips it after a Stop.
    if (started_) AppStop();
    SYS_HookSet(nullptr);
    SYS_AppCreatorSet(0);
    PLAT_InitHeadless();
    fs::remove_all(folder_);
  }

  // The platform on the test's folders at a fixed moment, then AppStart.
  void Start(std::vector<std::string> options = {}, const std::string& moreSource = "") {
    // The common options go in front of the test's own. The fixed moment makes the default pay
    // period start predictable.
    const std::vector<std::string> common = {"--data", (folder_ / "data").string(), "--documents",
                                             (folder_ / "documents").string(), "--now", kNow};
    options.insert(options.begin(), common.begin(), common.end());
    // A failed assertion leaves this helper with started_ still false, so TearDown does not stop
    // an application that did not start.
    ASSERT_EQ(StartPlatform(options), -1);
    const std::vector<uint8_t> program = ProgramWithStrings(moreSource);
    const fs::path programPath = folder_ / "bin" / "quillometer";
    WriteBytes(programPath, std::string(program.begin(), program.end()));
    PLAT_ProgramFileSet(programPath.c_str());
    SYS_AppCreatorSet(kAppCreator);
    ASSERT_EQ(AppStart(), 0);
    started_ = true;
  }
  // Stopping is also what saves the preferences, so tests call this before they read the file.
  void Stop() {
    AppStop();
    started_ = false;
  }
  // A second run on the same platform.
  void Restart() {
    Stop();
    ASSERT_EQ(AppStart(), 0);
    started_ = true;
  }
  // A run that leaves nothing behind for the next one.
  void Forget() {
    // Removes the data folder after the stop, because the stop itself writes the file. The next
    // Start then meets the defaults again.
    Stop();
    fs::remove_all(folder_ / "data");
  }

  fs::path Saved() const { return folder_ / "data" / "quillometer" / "Saved_Preferences_Qlmr"; }
  // A file that cannot be opened reads as an empty string, so a missing file shows up as a wrong
  // size.
  std::string ReadSaved() const {
    std::ifstream in(Saved(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path folder_;
  bool started_ = false;
};

TEST_F(AppPrefsTest, FirstStartHasEveryDefault) {
  Start({"--clock", "24"});
  const AppPrefs& prefs = APP_Prefs();
  EXPECT_FALSE(fs::exists(Saved())) << "starting writes nothing";

  // The pointer array is copied into strings so that all the names are compared in one step, in
  // index order.
  const std::vector<std::string> categories(APP_CategoryNamePtrs(), APP_CategoryNamePtrs() + APP_CATEGORY_COUNT);
  EXPECT_EQ(categories, (std::vector<std::string>{"Unfiled", "Category A", "Category B", "Category C",
                                                  "Category D", "Category E", "Category F", "Category G",
                                                  "Category H", "Category I", "Category J", "Category K",
                                                  "Category L", "Category M", "Category N", "Inactive"}));
  for (int16_t identity = 0; identity < APP_IDENTITY_COUNT; ++identity) {
    EXPECT_EQ(std::string(prefs.identityNames[identity]), "Identity " + std::to_string(identity + 1));
  }
  // The same moment as kNow, given as month, day, year, hour, minute and second.
  EXPECT_EQ(prefs.payPeriodStart, TIME_Join(3, 1, 2010, 9, 54, 0));
  EXPECT_EQ(prefs.payPeriodWeeks, 2);
  EXPECT_EQ(APP_MainFormName(), FCC("Main"));
  EXPECT_EQ(prefs.currentCategory, APP_ALL_CATEGORIES);
  EXPECT_EQ(prefs.hiddenCategories, APP_INACTIVE_CATEGORY_BIT);
  EXPECT_EQ(prefs.currentIdentity, 0);
  EXPECT_EQ(prefs.fontOption, 1);
  EXPECT_EQ(prefs.uses24Hour, 1);
}

TEST_F(AppPrefsTest, TheScreenAndClockShapeTheRecord) {
  // Widths 320 and 319 sit on either side of the step between 125 and 100 percent text. The shape
  // byte is 0 for the square screen and 1 for the others, the narrowly unequal 319x240 included.
  const struct {
    const char* screen;
    const char* clock;
    int16_t textSize;
    uint8_t uses24Hour;
    char savedShape;
  } cases[] = {{"480x640", "24", 125, 1, 1},
               {"240x320", "12", 100, 0, 1},
               {"320x320", "24", 125, 1, 0},
               {"319x240", "12", 100, 0, 1}};
  for (const auto& c : cases) {
    Start({"--screen", c.screen, "--clock", c.clock});
    EXPECT_EQ(APP_Prefs().textSizePercent, c.textSize) << c.screen;
    EXPECT_EQ(APP_Prefs().uses24Hour, c.uses24Hour) << c.clock;
    Stop();
    const std::string saved = ReadSaved();
    // Checked with an assertion that ends the test, since the next line indexes into the string
    // and needs the full length.
    ASSERT_EQ(saved.size(), kHeaderSize + APP_PREFS_SAVED_SIZE);
    EXPECT_EQ(saved[kHeaderSize + 0x03C], c.savedShape) << c.screen;
    // Forget stops once more after the Stop above, so AppStop has to accept a second call in a
    // row. The folder goes after that, leaving no file for the next case.
    Forget();
  }
}

TEST_F(AppPrefsTest, AFileOfAnotherKindLeavesTheDefaults) {
  Start();
  // Taken from a start without a file, so it holds pure defaults. The fixed clock keeps the
  // time-based default equal in later starts.
  const std::string fresh = RecordBytes();
  Stop();
  // A filler unlike the defaults, so that a body accepted by mistake would show in the comparison.
  // The last file has no body at all and is shorter than a header.
  const std::string body(APP_PREFS_SAVED_SIZE, '\x55');
  const std::string files[] = {
      std::string("PREF\x05\x00\x00\x00\x6C\x05\x00\x00", kHeaderSize) + body,  // version 5
      std::string("PREF\x07\x00\x00\x00\x6C\x05\x00\x00", kHeaderSize) + body,  // version 7
      std::string("FERP\x06\x00\x00\x00\x6C\x05\x00\x00", kHeaderSize) + body,  // not a preferences file
      "PREF",
  };
  for (const std::string& file : files) {
    WriteBytes(Saved(), file);
    ASSERT_EQ(AppStart(), 0);
    started_ = true;
    EXPECT_EQ(RecordBytes(), fresh);
    Stop();
    EXPECT_EQ(ReadSaved().substr(0, kHeaderSize), kHeader) << "the next save writes version 6";
  }
}

TEST_F(AppPrefsTest, StartCorrectsWhatTheFileSaid) {
  const TimeSecs now = TIME_Join(3, 1, 2010, 9, 54, 0);
  // Negative weeks become 2, while 0 and 3 stay. The category survives only with remember set,
  // otherwise it becomes -1. A period start of 0 becomes the current time. The first row shows all
  // three: -1, 5 and 0 come back as 2, -1 and now.
  const struct {
    int16_t weeks;
    uint8_t remember;
    int16_t category;
    TimeSecs periodStart;
    int16_t weeksAfter;
    int16_t categoryAfter;
    TimeSecs periodStartAfter;
  } cases[] = {
      {-1, 0, 5, 0, 2, -1, now},
      {INT16_MIN, 1, 5, 12345, 2, 5, 12345},
      {0, 1, -1, 1, 0, -1, 1},  // monthly pay periods stay
      {3, 0, 0, 99, 3, -1, 99},
  };
  Start();
  for (const auto& c : cases) {
    // This reference is read again after Restart, which relies on the record keeping its address
    // across a stop and a start.
    AppPrefs& prefs = APP_Prefs();
    prefs.payPeriodWeeks = c.weeks;
    prefs.rememberCategory = c.remember;
    prefs.currentCategory = c.category;
    prefs.payPeriodStart = c.periodStart;
    Restart();
    EXPECT_EQ(prefs.payPeriodWeeks, c.weeksAfter) << c.weeks;
    EXPECT_EQ(prefs.currentCategory, c.categoryAfter) << int(c.remember) << " " << c.category;
    EXPECT_EQ(prefs.payPeriodStart, c.periodStartAfter);
  }
}

TEST_F(AppPrefsTest, SuspendSavesAtOnce) {
  Start();
  // The fixture installs no hook, so the test has to put the application's own in place before it
  // broadcasts.
  SYS_HookSet(AppSystemHook);
  APP_Prefs().purgeDays = 30;
  SYS_Broadcast(FCC("TIMR"), 7, 0);
  EXPECT_FALSE(fs::exists(Saved())) << "only a suspend saves";

  SYS_Broadcast(FCC("SUSP"), 0, 0);
  const std::string saved = ReadSaved();
  ASSERT_EQ(saved.size(), kHeaderSize + APP_PREFS_SAVED_SIZE);
  EXPECT_EQ(saved.substr(0, kHeaderSize), kHeader);
  EXPECT_EQ(saved.substr(kHeaderSize), PersistentBytes());
}

TEST_F(AppPrefsTest, SavedBytesComeBackAsTheyWere) {
  Start();
  AppPrefs& prefs = APP_Prefs();
  auto* bytes = reinterpret_cast<uint8_t*>(&prefs);
  // Gives neighbouring bytes different values: 3, 10, 17 and so on, wrapping at 256. The
  // multiplier is odd, so the pattern repeats only after 256 bytes and a shifted or swapped field
  // would not match.
  for (size_t i = 0; i < sizeof prefs; ++i) bytes[i] = uint8_t(i * 7 + 3);
  // What start-up corrects on its own would not come back.
  prefs.screenShapeFlag = 1;
  prefs.rememberCategory = 1;
  prefs.payPeriodWeeks = 3;
  prefs.payPeriodStart = 0x12345678;
  prefs.currentCategory = 7;
  prefs.reportCategory = 3;
  prefs.currentIdentity = 4;
  prefs.weekStartDay = 1;
  prefs.reportType = 11;
  prefs.currencyDigits = 3;
  prefs.textSizePercent = 90;
  // A category name must be neither empty, or the default would return, nor without its end, or
  // its last byte would be changed on loading.
  for (auto& name : prefs.categoryNames) {
    name[0] = 'a';
    name[APP_CATEGORY_NAME_SIZE - 1] = '\0';
  }
  // Identity names may be empty, so the end is enough. The currency symbol needs no help: the
  // pattern is zero at offset 987, since 987 * 7 + 3 is 27 * 256, and that lies inside its field.
  for (auto& name : prefs.identityNames) name[APP_IDENTITY_NAME_SIZE - 1] = '\0';
  const std::string persistent = PersistentBytes();

  Restart();
  EXPECT_EQ(PersistentBytes(), persistent);
  EXPECT_EQ(ReadSaved().substr(kHeaderSize), persistent);
  // The pattern had filled these counters with other values, so zeros show that start-up reset
  // them.
  EXPECT_TRUE(std::all_of(std::begin(prefs.categoryInUse), std::end(prefs.categoryInUse),
                          [](int16_t inUse) { return inUse == 0; }))
      << "the run-time part is rebuilt";
}

TEST_F(AppPrefsTest, SavedFileHasTheStoredLayout) {
  Start();
  AppPrefs& prefs = APP_Prefs();
  prefs.currentCategory = 0x0102;
  prefs.rememberCategory = 1;
  std::strcpy(prefs.categoryNames[15], "Gone");
  prefs.reportType = 0x0304;
  prefs.payPeriodStart = 0x05060708;
  prefs.currencyDigits = 0x090A;
  prefs.mainFormName = FCC("Full");
  // Its four parts are stored one after another without gaps: 44 33 22 11, then FD FF for -3, then
  // 01 and 0A.
  prefs.newAccountRate = DecimalNumber{0x11223344, -3, 1, 10};
  prefs.reportFrom = 0x0B0C0D0E;
  prefs.autoSyncOnExit = 1;
  prefs.currentIdentity = 9;
  std::strcpy(prefs.identityNames[9], "Last");
  prefs.uses24Hour = 7;  // never saved
  Stop();

  const std::string saved = ReadSaved();
  ASSERT_EQ(saved.size(), kHeaderSize + 0x56C);
  // Offsets count from the end of the header. Numbers are little-endian, so 0x05060708 is stored
  // as 08 07 06 05, and a four-character code appears reversed: Full becomes lluF.
  const struct {
    size_t offset;
    std::string bytes;
  } fields[] = {
      {0x03C, "\x01"},  // the screen is not square
      {0x03E, "\x02\x01"},
      {0x040, "\x01"},
      {0x17C, std::string("Gone\0", 5)},
      {0x386, "\x04\x03"},
      {0x394, "\x02\x00"},
      {0x398, "\x08\x07\x06\x05"},
      {0x39E, "\x0A\x09"},
      {0x3A8, std::string("\x00\x80\x00\x00", 4)},
      {0x3AC, "lluF"},
      {0x3B7, "\x01"},
      {0x3C0, std::string("$\0", 2)},
      {0x3F0, "\x44\x33\x22\x11\xFD\xFF\x01\x0A"},
      {0x3F8, std::string("\x1E\x00\x00\x00\xFE\xFF", 6)},
      {0x40C, "\x0E\x0D\x0C\x0B"},
      {0x423, "\x01"},
      {0x424, "\x7D\x00"},
      {0x42A, "\x09\x00"},
      {0x42C, std::string("Identity 1\0", 11)},
      {0x54C, std::string("Last\0", 5)},
  };
  for (const auto& field : fields) {
    EXPECT_EQ(saved.substr(kHeaderSize + field.offset, field.bytes.size()), field.bytes)
        << "offset 0x" << std::hex << field.offset;
  }
}

TEST_F(AppPrefsTest, TextsWithoutTheirEndEndInsideTheirFields) {
  Start();
  Stop();
  // The record can still be read after the stop, which gives a valid body to damage.
  std::string body = PersistentBytes();
  // First and last category name, the currency symbol, first and last identity name. The arrays
  // are contiguous: 0x041 + 15 * 21 is 0x17C and 0x42C + 9 * 32 is 0x54C, whose field ends exactly
  // at the body size 0x56C.
  const struct {
    size_t offset;
    size_t size;
  } texts[] = {{0x041, 21}, {0x17C, 21}, {0x3C0, 48}, {0x42C, 32}, {0x54C, 32}};
  // Each field is overwritten with the same number of bytes, so the offsets of the later ones
  // still hold.
  for (const auto& text : texts) body.replace(text.offset, text.size, text.size, 'x');
  // Offset 0x056 is the second category name, 21 bytes after the first.
  body.replace(0x056, 6, std::string("Trip\0z", 6));  // ends, with a byte behind its end
  WriteBytes(Saved(), kHeader + body);
  ASSERT_EQ(AppStart(), 0);
  started_ = true;
  const AppPrefs& prefs = APP_Prefs();
  // The last byte of a field is given up for the end mark, so 21 bytes keep 20 characters, 48 keep
  // 47 and 32 keep 31.
  EXPECT_EQ(std::string(prefs.categoryNames[0]), std::string(20, 'x'));
  EXPECT_EQ(std::string(prefs.categoryNames[15]), std::string(20, 'x'));
  EXPECT_EQ(std::string(prefs.currencySymbol), std::string(47, 'x'));
  EXPECT_EQ(std::string(prefs.identityNames[0]), std::string(31, 'x'));
  EXPECT_EQ(std::string(prefs.identityNames[9]), std::string(31, 'x'));
  // A text that already ends inside its field is left alone, even the byte behind its end.
  EXPECT_EQ(PersistentBytes().substr(0x056, 6), std::string("Trip\0z", 6));
}

TEST_F(AppPrefsTest, ClearedCategoryNamesComeBackButIdentityNamesDoNot) {
  Start();
  AppPrefs& prefs = APP_Prefs();
  prefs.categoryNames[2][0] = '\0';
  std::strcpy(prefs.categoryNames[3], "Travel");
  prefs.identityNames[0][0] = '\0';
  Restart();
  // Index 2 gets the default for its own position; Unfiled is index 0 and Category A index 1.
  EXPECT_STREQ(prefs.categoryNames[2], "Category B");
  EXPECT_STREQ(prefs.categoryNames[3], "Travel");
  EXPECT_STREQ(prefs.identityNames[0], "");
  EXPECT_STREQ(prefs.identityNames[1], "Identity 2");
}

TEST_F(AppPrefsTest, ABuildMarkedJTurnsTheFontOptionOff) {
  // The first letter decides: J and JP-2 both give 0, while E keeps the default of 1.
  const struct {
    const char* build;
    uint8_t fontOption;
  } cases[] = {{"J", 0}, {"JP-2", 0}, {"E", 1}, {"", 1}};
  for (const auto& c : cases) {
    // The build text is a string resource named BILD in the program file, so each case needs a new
    // program and a full Start, not just a Restart.
    Start({}, std::string("resource tSTR BILD\n  text \"") + c.build + "\"\nend\n");
    EXPECT_EQ(APP_Prefs().fontOption, c.fontOption) << c.build;
    Forget();
  }
}

// What the text module draws with after the display preferences reach it:
// a size it refuses, or none, leaves the one it had.
TEST_F(AppPrefsTest, TheDisplayPreferencesReachTheTextModule) {
  const struct {
    uint8_t fontOption;
    int16_t textSizePercent;
    int32_t sizeDrawn;
  } cases[] = {{0, 140, 140}, {1, 75, 75}, {1, 0, 100}, {0, -5, 100}, {1, 1001, 100}};
  Start();
  for (const auto& c : cases) {
    // Starting the text module anew for each case restores its size of 100. If it kept its state,
    // the refused 0 would leave the 75 of the case before.
    ASSERT_EQ(KOBL_Start(KOBL_TEXT), ERR_NONE);
    APP_Prefs().fontOption = c.fontOption;
    APP_Prefs().textSizePercent = c.textSizePercent;
    AppApplyTextPreferences();
    // The font option is applied even when the size beside it is refused, as in the last three
    // cases.
    EXPECT_EQ(TXT_GetOption(TXT_OPTION_WORD), c.fontOption) << c.textSizePercent;
    EXPECT_EQ(TXT_GetOption(TXT_OPTION_SIZE_PERCENT), c.sizeDrawn) << c.textSizePercent;
    KOBL_Stop(KOBL_TEXT);
  }
}

}  // namespace
