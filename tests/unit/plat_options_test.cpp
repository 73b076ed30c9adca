/*
 * Starts the platform with many command lines and environments and checks the folders, clock,
 * screen and exit status that come out. Most tests go through Tool, which runs the start of a
 * command-line tool and gets -1 when the run may go on, then read the outcome back through the
 * PLAT_ getters. Tests of the program's own start call PLAT_Init directly. The options, the
 * environment and the platform's state are shared by the whole process, so the fixture clears the
 * variables before each test and puts them back after it, and table tests clear them again between
 * cases.
 */
#include <gtest/gtest.h>

#include "platform_start.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plat/internal.h"

namespace {

using Args = std::vector<std::string>;
using Environment = std::vector<std::pair<const char*, const char*>>;

// The variables SetUp saves and clears and TearDown restores. A variable that a test sets must
// stand here, or its value leaks into the tests that follow. HOME is in the list too, but the
// loops inside the tests skip it, because SetUp has pointed it at the temporary folder.
constexpr const char* kVariables[] = {"QUILLOMETER_DATA", "QUILLOMETER_DOCUMENTS", "QUILLOMETER_CARD",
                                      "XDG_DATA_HOME",    "XDG_CONFIG_HOME",       "HOME"};

// Labels a case in the trace of a failure. The space goes in only once there is text, so
// {"--clock", "13"} gives "--clock 13", and an empty argument after an option shows as a trailing
// space.
std::string Join(const Args& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + arg;
  return text;
}

// Returns an empty string when getcwd fails, which includes a path too long for the buffer; the
// caller must check for that before building expected paths.
std::string WorkingFolder() {
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) ? cwd : "";
}

// Every test runs with a fresh home folder and none of the variables that
// name folders; the caller's environment comes back afterwards.
class PlatOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // The value is copied before unsetenv, since the pointer from getenv need not outlive a
      // change of the environment. An unset variable is kept as nullopt, apart from one that is
      // set but empty, so that TearDown can bring back either state.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    // mkdtemp writes the folder's name over the six X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char home[] = "/tmp/plat-options-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    home_ = home;
    setenv("HOME", home, 1);
  }

  // Undoes SetUp in an order that matters: first the variables, then the temporary home folder,
  // and last a headless start, which so runs under the caller's environment and not with HOME
  // naming a removed folder.
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    // With an error code remove_all reports a failure instead of throwing, so a leftover file
    // cannot end the test run here.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
    PLAT_InitHeadless();
  }

  // Overwrites variables that are set but clears none, so a test that calls it in a loop must
  // first unset what the case before left behind.
  static void SetEnvironment(const Environment& environment) {
    for (const auto& [name, value] : environment) setenv(name, value, 1);
  }

  // The arguments exclude the program's name, which StartPlatform puts in front; an index returned
  // in next therefore counts from the name as 0. A null next is allowed and the index is then
  // dropped.
  static int Tool(Args args, int* next = nullptr) { return StartPlatform(std::move(args), next); }

  // "~" at the front of an expected path stands for the test's home folder.
  std::string Expand(const std::string& path) const {
    // An empty path compares unequal to "~" and comes back empty, which the cases without a card
    // rely on. With a home of /tmp/h, "~/Documents" becomes /tmp/h/Documents.
    return path.compare(0, 1, "~") == 0 ? home_ + path.substr(1) : path;
  }

  // Replaces the file a case before may have written, as the stream truncates it. The temporary
  // stream closes at the end of the statement, so the text is on disk before the platform starts.
  void WriteUserDirs(const std::string& configFolder, const std::string& text) const {
    std::filesystem::create_directories(configFolder);
    std::ofstream(configFolder + "/user-dirs.dirs") << text;
  }

  // The names point at the literals in kVariables, which live as long as the program; the values
  // are copies of their own.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  std::string home_;
};

// One environment and command line with the three folders they must lead to. Expected paths may
// begin with "~", and an empty card means that an empty path is expected.
struct FolderCase {
  const char* what;
  Environment environment;
  Args args;
  std::string data, documents, card;
};

// The cases build up the order of precedence: default, XDG variable, the program's own variable,
// option. "each folder on its own" shows that the choice is made per folder: --data settles the
// data folder, while the documents folder still comes from its variable and the card stays empty.
const FolderCase kFolderCases[] = {
    {"defaults", {}, {}, "~/.local/share", "~/Documents", ""},
    {"XDG data home", {{"XDG_DATA_HOME", "/x/share"}}, {}, "/x/share", "~/Documents", ""},
    {"variables",
     {{"QUILLOMETER_DATA", "/e/data"}, {"XDG_DATA_HOME", "/x/share"},
      {"QUILLOMETER_DOCUMENTS", "/e/docs"}, {"QUILLOMETER_CARD", "/e/card"}},
     {},
     "/e/data", "/e/docs", "/e/card"},
    {"options win",
     {{"QUILLOMETER_DATA", "/e/data"}, {"XDG_DATA_HOME", "/x/share"},
      {"QUILLOMETER_DOCUMENTS", "/e/docs"}, {"QUILLOMETER_CARD", "/e/card"}},
     {"--data", "/o/data", "--documents=/o/docs", "--card", "/o/card"},
     "/o/data", "/o/docs", "/o/card"},
    {"each folder on its own",
     {{"QUILLOMETER_DOCUMENTS", "/e/docs"}},
     {"--data=/o/data"},
     "/o/data", "/e/docs", ""},
    {"card from the variable", {{"QUILLOMETER_CARD", "/media/card"}}, {}, "~/.local/share", "~/Documents", "/media/card"},
};

TEST_F(PlatOptionsTest, FoldersComeFromOptionThenVariableThenDefault) {
  for (const FolderCase& folders : kFolderCases) {
    SCOPED_TRACE(folders.what);
    for (const char* name : kVariables) {
      // HOME must stay, since the defaults are expected below the test's home folder.
      if (std::string_view(name) != "HOME") unsetenv(name);
    }
    SetEnvironment(folders.environment);
    ASSERT_EQ(Tool(folders.args), -1);
    // The std::string on the right makes this compare the text of the paths.
    EXPECT_EQ(PLAT_FolderPath(PLAT_FOLDER_DATA), Expand(folders.data));
    EXPECT_EQ(PLAT_FolderPath(PLAT_FOLDER_DOCUMENTS), Expand(folders.documents));
    EXPECT_EQ(PLAT_FolderPath(PLAT_FOLDER_CARD), Expand(folders.card));
  }
}

struct UserDirsCase {
  const char* what;
  std::string text;
  std::string documents;
};

// An entry counts only when it is quoted and is either absolute or begins with $HOME. The others
// are no error: they fall back to ~/Documents, as a file without the entry does. The first case
// also loses its trailing slash, so "$HOME/Papers/" becomes ~/Papers.
const UserDirsCase kUserDirsCases[] = {
    {"under home", "# written by xdg-user-dirs-update\n\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/Papers/\"\n",
     "~/Papers"},
    {"absolute", "XDG_DOCUMENTS_DIR=\"/srv/shared docs\"\n", "/srv/shared docs"},
    {"relative is ignored", "XDG_DOCUMENTS_DIR=\"Papers\"\n", "~/Documents"},
    {"unquoted is ignored", "XDG_DOCUMENTS_DIR=$HOME/Papers\n", "~/Documents"},
    {"no entry", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "~/Documents"},
    {"empty file", "", "~/Documents"},
};

TEST_F(PlatOptionsTest, DocumentsFolderComesFromTheUserDirsFile) {
  for (const UserDirsCase& dirs : kUserDirsCases) {
    SCOPED_TRACE(dirs.what);
    // This is the place used when XDG_CONFIG_HOME is unset, as SetUp has left it.
    WriteUserDirs(home_ + "/.config", dirs.text);
    ASSERT_EQ(Tool({}), -1);
    EXPECT_EQ(PLAT_FolderPath(PLAT_FOLDER_DOCUMENTS), Expand(dirs.documents));
  }
}

TEST_F(PlatOptionsTest, UserDirsFileFollowsTheConfigHome) {
  // Both files exist and disagree, so the test fails if the one below ~/.config is still read once
  // XDG_CONFIG_HOME names another folder.
  WriteUserDirs(home_ + "/.config", "XDG_DOCUMENTS_DIR=\"$HOME/Wrong\"\n");
  WriteUserDirs(home_ + "/elsewhere", "XDG_DOCUMENTS_DIR=\"$HOME/Right\"\n");
  setenv("XDG_CONFIG_HOME", (home_ + "/elsewhere").c_str(), 1);
  ASSERT_EQ(Tool({}), -1);
  EXPECT_EQ(PLAT_FolderPath(PLAT_FOLDER_DOCUMENTS), home_ + "/Right");

  // An option or variable for the documents folder wins over the file.
  ASSERT_EQ(Tool({"--documents", "/o/docs"}), -1);
  // Without the std::string two character pointers would be compared by address and not by text.
  EXPECT_EQ(PLAT_FolderPath(PLAT_FOLDER_DOCUMENTS), std::string("/o/docs"));
}

struct PathCase {
  Environment environment;
  Args args;
  PlatFolder folder;
  std::string expected;  // "." at the front stands for the working folder
};

// With a working folder of /work, "rel/data/" must become /work/rel/data and "card//" must become
// /work/card. The root "/" is the exception: its only slash has to stay. Options and variables
// follow the same rules.
TEST_F(PlatOptionsTest, PathsAreMadeAbsoluteWithoutTrailingSlashes) {
  const PathCase cases[] = {
      {{}, {"--data", "rel/data/"}, PLAT_FOLDER_DATA, "./rel/data"},
      {{}, {"--data=/abs/data///"}, PLAT_FOLDER_DATA, "/abs/data"},
      {{}, {"--data", "/"}, PLAT_FOLDER_DATA, "/"},
      {{{"XDG_DATA_HOME", "/x/share/"}}, {}, PLAT_FOLDER_DATA, "/x/share"},
      {{{"QUILLOMETER_CARD", "card//"}}, {}, PLAT_FOLDER_CARD, "./card"},
      {{{"QUILLOMETER_DOCUMENTS", "/e/docs/"}}, {}, PLAT_FOLDER_DOCUMENTS, "/e/docs"},
      {{}, {"--documents", "docs"}, PLAT_FOLDER_DOCUMENTS, "./docs"},
  };
  const std::string cwd = WorkingFolder();
  ASSERT_FALSE(cwd.empty());
  for (const PathCase& path : cases) {
    SCOPED_TRACE(Join(path.args));
    for (const char* name : kVariables) {
      if (std::string_view(name) != "HOME") unsetenv(name);
    }
    SetEnvironment(path.environment);
    ASSERT_EQ(Tool(path.args), -1);
    // Only the leading dot is replaced, so "./card" keeps its slash and is joined to the working
    // folder without another.
    const std::string expected =
        path.expected.compare(0, 1, ".") == 0 ? cwd + path.expected.substr(1) : path.expected;
    EXPECT_EQ(PLAT_FolderPath(path.folder), expected);
  }
}

// Pins what a start without options gives. A clockHours of 0 means that neither 12 nor 24 was
// asked for, and nowGiven tells a run with --now from one without it.
TEST_F(PlatOptionsTest, DefaultsWithoutOptions) {
  ASSERT_EQ(Tool({}), -1);
  EXPECT_TRUE(PLAT_IsHeadless());
  EXPECT_TRUE(PLAT_ClockIsSettable());
  EXPECT_FALSE(PLAT_Verbose());
  EXPECT_EQ(PLAT_ScreenWidth(), 480);
  EXPECT_EQ(PLAT_ScreenHeight(), 640);
  EXPECT_EQ(PLAT_ScaleMetric(), 512);
  EXPECT_EQ(PLAT_Options().zoom, 1);
  EXPECT_EQ(PLAT_Options().clockHours, 0);
  EXPECT_FALSE(PLAT_Options().nowGiven);
}

// The check is a plain function pointer, so the lambdas in the table cannot capture anything; they
// read the result from the platform's global state and must run right after the start they belong
// to.
struct ValueCase {
  const char* name;
  const char* value;
  void (*check)();
};

const ValueCase kValueCases[] = {
    {"--clock", "24", [] { EXPECT_EQ(PLAT_Options().clockHours, 24); }},
    {"--clock", "12", [] { EXPECT_EQ(PLAT_Options().clockHours, 12); }},
    {"--screen", "240x320",
     [] {
       EXPECT_EQ(PLAT_ScreenWidth(), 240);
       EXPECT_EQ(PLAT_ScreenHeight(), 320);
       // Half the default 480x640 in both directions gives half the default metric, 256 instead of
       // 512.
       EXPECT_EQ(PLAT_ScaleMetric(), 256);
     }},
    {"--zoom", "8", [] { EXPECT_EQ(PLAT_Options().zoom, 8); }},
    {"--now", "2026-03-04 05:06:07",
     [] {
       PlatCalendar now{};
       PLAT_ClockLocal(&now);
       EXPECT_EQ(now.year, 2026);
       EXPECT_EQ(now.month, 3);
       EXPECT_EQ(now.day, 4);
       // Weekdays count from Sunday as 0; 4 March 2026 is a Wednesday, hence 3.
       EXPECT_EQ(now.weekday, 3);
       EXPECT_EQ(now.hour, 5);
       EXPECT_EQ(now.minute, 6);
       EXPECT_EQ(now.second, 7);
     }},
    {"--now", "2026-12-31 23:59",
     [] {
       PlatCalendar now{};
       PLAT_ClockLocal(&now);
       EXPECT_EQ(now.day, 31);
       EXPECT_EQ(now.minute, 59);
       // The seconds may be left out and then count as 0.
       EXPECT_EQ(now.second, 0);
     }},
    {"--card", "/media/card", [] { EXPECT_STREQ(PLAT_FolderPath(PLAT_FOLDER_CARD), "/media/card"); }},
    // The first and the last moment the program's clock holds.
    {"--now", "1904-01-01 00:00",
     [] {
       PlatCalendar now{};
       PLAT_ClockLocal(&now);
       EXPECT_EQ(now.year, 1904);
       EXPECT_EQ(now.weekday, 5);
     }},
    {"--now", "2040-02-06 06:28:15",
     [] {
       // This lies 49710 days, 6 hours, 28 minutes and 15 seconds after the start of 1904, which
       // is 4294967295 seconds, the largest unsigned 32-bit number. One second more is among the
       // refused values below.
       PlatCalendar now{};
       PLAT_ClockLocal(&now);
       EXPECT_EQ(now.year, 2040);
       EXPECT_EQ(now.second, 15);
     }},
};

// Each case starts the platform twice, as "--zoom 8" and as "--zoom=8", and runs the same check
// after both. --verbose takes no value and so stands outside the table.
TEST_F(PlatOptionsTest, ValuesTakeEitherForm) {
  for (const ValueCase& option : kValueCases) {
    SCOPED_TRACE(testing::Message() << option.name << ' ' << option.value);
    ASSERT_EQ(Tool({option.name, option.value}), -1);
    option.check();
    ASSERT_EQ(Tool({std::string(option.name) + "=" + option.value}), -1);
    option.check();
  }
  ASSERT_EQ(Tool({"--verbose"}), -1);
  EXPECT_TRUE(PLAT_Verbose());
}

struct BadCase {
  Args args;
  const char* named;  // what the message must mention
};

// Covers values out of range, text left over after a number, days that do not exist, loose date
// forms, missing and empty values, values given to options that take none, and unknown options. A
// lone "--" is refused as well and does not end the options.
TEST_F(PlatOptionsTest, BadOptionsEndWithStatusTwoAndAReason) {
  const BadCase cases[] = {
      {{"--clock", "13"}, "--clock"},
      {{"--clock=0"}, "--clock"},
      {{"--clock", "+12"}, "--clock"},
      {{"--zoom", "0"}, "--zoom"},
      {{"--zoom=9"}, "--zoom"},
      {{"--zoom", "2x"}, "--zoom"},
      {{"--screen", "20x20"}, "--screen"},
      {{"--screen", "480"}, "--screen"},
      {{"--screen=480x"}, "--screen"},
      {{"--screen", "480x640x2"}, "--screen"},
      {{"--screen", "5000x640"}, "--screen"},
      {{"--now", "2026-02-30 10:00"}, "--now"},
      {{"--now", "2026-01-01"}, "--now"},
      {{"--now=2026-01-01 24:00"}, "--now"},
      {{"--now", "2026-01-01 10:00:60"}, "--now"},
      {{"--now", "2026-01-01 10:00 "}, "--now"},
      {{"--now", "2026-13-01 10:00"}, "--now"},
      {{"--now", "2026-01-0110:00"}, "--now"},
      {{"--now", "2026-1-01 10:00"}, "--now"},
      {{"--now", "+2026-01-01 10:00"}, "--now"},
      {{"--data"}, "--data"},
      {{"--data", ""}, "--data needs a value, not an empty one"},
      {{"--documents="}, "--documents needs a value, not an empty one"},
      {{"--card", ""}, "--card needs a value, not an empty one"},
      {{"--now", "1903-12-31 23:59:59"}, "1904-01-01 00:00:00 to 2040-02-06 06:28:15"},
      {{"--now", "2040-02-06 06:28:16"}, "--now"},
      {{"--now", "9999-12-31 23:59"}, "--now"},
      {{"--verbose", "--now"}, "--now"},
      {{"--verbose=yes"}, "--verbose"},
      {{"--help=me"}, "--help"},
      {{"--colour", "red"}, "--colour"},
      {{"--"}, "--"},
  };
  for (const BadCase& bad : cases) {
    SCOPED_TRACE(Join(bad.args));
    // Only one capture of stderr may be open at a time, so each case has to fetch its text before
    // the next begins; no check that could leave the loop may stand in between.
    testing::internal::CaptureStderr();
    const int status = Tool(bad.args);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_NE(message.find(bad.named), std::string::npos) << message;
  }
}

// The index is that of the first argument left to the tool, with the program's name as 0.
struct NextCase {
  Args args;
  int next;
};

// In "--verbose export --zoom 0" the operand has index 2, and the bad zoom behind it is never
// judged. A lone "-" is an operand too. With options only, the index equals the argument count, as
// 4 for "--card /o/card --verbose".
TEST_F(PlatOptionsTest, ToolOptionsStopAtTheFirstOperand) {
  const NextCase cases[] = {
      {{}, 1},
      {{"export"}, 1},
      {{"export", "--data", "/o/data"}, 1},
      {{"--verbose", "export", "--zoom", "0"}, 2},
      {{"--data", "/o/data", "export", "out.csv"}, 3},
      {{"--data=/o/data", "--clock", "24", "-"}, 4},
      {{"--card", "/o/card", "--verbose"}, 4},
  };
  for (const NextCase& tool : cases) {
    SCOPED_TRACE(Join(tool.args));
    // No case expects -1, so an index that the start leaves untouched shows up as a failure.
    int next = -1;
    ASSERT_EQ(Tool(tool.args, &next), -1);
    EXPECT_EQ(next, tool.next);
  }
  // Options after the operand belong to the subcommand.
  ASSERT_EQ(Tool({"export", "--data", "/o/data"}), -1);
  EXPECT_EQ(PLAT_FolderPath(PLAT_FOLDER_DATA), home_ + "/.local/share");
}

// The "--zoom 0" after --help would end with status 2 by itself, so a status of 0 shows that
// --help ends the start before later options are judged.
TEST_F(PlatOptionsTest, HelpShowsTheOptionsAndEndsWithZero) {
  char program[] = "quillometer", data[] = "--data", folder[] = "/o/data", help[] = "--help", zoom[] = "--zoom",
       zero[] = "0";
  char* argv[] = {program, data, folder, help, zoom, zero, nullptr};
  testing::internal::CaptureStdout();
  const int status = PLAT_Init(6, argv);
  const std::string usage = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  for (const char* option : {"--data", "--documents", "--card", "--clock", "--now", "--screen", "--zoom",
                             "--headless", "--verbose", "QUILLOMETER_DATA"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

// Under the tool start --help is not consumed: parsing stops at it, index 3 after the name, --data
// and its value, and nothing is printed.
TEST_F(PlatOptionsTest, AToolsHelpIsLeftToTheTool) {
  testing::internal::CaptureStdout();
  int next = 0;
  EXPECT_EQ(Tool({"--data", "/o/data", "--help", "res"}, &next), -1);
  EXPECT_EQ(next, 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The name comes from argv[0] without its folder and extension. The program file, by contrast,
// must exist on disk, so the made-up path in argv[0] cannot serve for it.
TEST_F(PlatOptionsTest, ProgramFileAndName) {
  char program[] = "/opt/tools/qlm-export.bin";
  char* argv[] = {program, nullptr};
  int next = 0;
  ASSERT_EQ(PLAT_InitTool(1, argv, &next), -1);
  EXPECT_STREQ(PLAT_ProgramName(), "qlm-export");
  const std::string file = PLAT_ProgramFile();
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(file[0], '/');
  EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
}

struct DataFolderCase {
  const char* what;
  std::string data;     // below the test's home folder
  const char* problem;  // in the message; null for a usable folder
};

// The check only looks: a usable folder that is missing is not made.
TEST_F(PlatOptionsTest, TheDataFolderMustBeAFolderTheProgramCanWriteAndName) {
  // Two obstacles for the cases below: a plain file where a folder is expected, and a folder whose
  // "quillometer" entry is a file, in the way of the program's own folder.
  std::ofstream(home_ + "/a-file") << "not a folder";
  std::filesystem::create_directories(home_ + "/program-file");
  std::ofstream(home_ + "/program-file/quillometer") << "where the program folder belongs";
  // A name must fit Latin-1, which ends at U+00FF: the e with acute is U+00E9 and passes, while
  // Omega (U+03A9) and the euro sign (U+20AC) do not. The byte FF occurs in no UTF-8 text. For a
  // path below a file the message names the file in the way, not the path that was given.
  const DataFolderCase cases[] = {
      {"a folder", "", nullptr},
      {"one to be made", "/new/share", nullptr},
      {"Latin-1", "/caf\xC3\xA9", nullptr},
      {"a file", "/a-file", "/a-file is not a folder"},
      {"below a file", "/a-file/share", "/a-file is not a folder"},
      {"a file as the program folder", "/program-file", "/program-file/quillometer is not a folder"},
      {"beyond Latin-1", "/\xCE\xA9mega", "8-bit text"},
      {"the euro sign", "/5 \xE2\x82\xAC", "8-bit text"},
      {"bytes that are not UTF-8", "/\xFF", "8-bit text"},
  };
  for (const DataFolderCase& folder : cases) {
    SCOPED_TRACE(folder.what);
    const std::string data = home_ + folder.data;
    // The tool's start accepts even an unusable folder; only the separate check reports it.
    ASSERT_EQ(Tool({"--data", data}), -1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLAT_DataFolderCheck(), folder.problem == nullptr);
    const std::string message = testing::internal::GetCapturedStderr();
    if (folder.problem) {
      EXPECT_NE(message.find("the data folder '" + data + "' cannot be used"), std::string::npos) << message;
      EXPECT_NE(message.find(folder.problem), std::string::npos) << message;
    } else {
      EXPECT_EQ(message, "");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(home_ + "/new"));
  EXPECT_FALSE(std::filesystem::exists(home_ + "/quillometer"));
}

TEST_F(PlatOptionsTest, AReadOnlyDataFolderIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the e2e test runs this as nobody";
  const std::string data = home_ + "/read-only";
  std::filesystem::create_directories(data);
  // Reading and entering stay allowed, so writing alone is what the check can object to.
  std::filesystem::permissions(data, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ASSERT_EQ(Tool({"--data", data}), -1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLAT_DataFolderCheck());
  EXPECT_NE(testing::internal::GetCapturedStderr().find(data + " cannot be written"), std::string::npos);
  std::filesystem::permissions(data, std::filesystem::perms::owner_all);
}

// The program itself checks its data folder at its start.
TEST_F(PlatOptionsTest, TheProgramEndsWithStatusOneOnAnUnusableDataFolder) {
  std::ofstream(home_ + "/a-file") << "not a folder";
  std::string program = "quillometer", data = "--data", folder = home_ + "/a-file", headless = "--headless",
              script = "/dev/null";
  char* argv[] = {program.data(), data.data(), folder.data(), headless.data(), script.data(), nullptr};
  testing::internal::CaptureStderr();
  // Status 1 sets an unusable folder apart from bad options, which end with 2. The empty script
  // from /dev/null is readable, so the folder is the only reason to stop.
  EXPECT_EQ(PLAT_Init(5, argv), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("is not a folder"), std::string::npos);
}

TEST_F(PlatOptionsTest, ProgramOptionsRefuseOperandsAndUnreadableScripts) {
  char program[] = "quillometer";
  char stray[] = "stray";
  char headless[] = "--headless";
  char missing[] = "/nonexistent/plat-options/script.txt";
  char* withOperand[] = {program, stray, nullptr};
  char* withMissingScript[] = {program, headless, missing, nullptr};

  struct sigaction before {}, after {};
  // A null new action only reads the current handling of the interrupt, to compare with after both
  // failed starts.
  sigaction(SIGINT, nullptr, &before);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLAT_Init(2, withOperand), 2);
  EXPECT_EQ(PLAT_Init(3, withMissingScript), 2);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find("stray"), std::string::npos) << messages;
  EXPECT_NE(messages.find(missing), std::string::npos) << messages;
  // A run that never started keeps the interrupt's own handling.
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
