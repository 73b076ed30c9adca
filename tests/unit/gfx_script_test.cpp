// The headless script's input and screenshot commands: the events they put
// into the queue, in which rounds, and the PNG file of the screen.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "plat/platform.h"

namespace {

// An event with the loop round in which it was dispatched, so that a test can tell events of one
// round from those of a later one.
struct Seen {
  PlatEvent event;
  int round;
};

// Record takes no context argument, so what it collects and the round it stamps are globals. They
// outlive a test, and SetUp clears them.
std::vector<Seen> g_seen;
int g_round = 0;

void Record(const PlatEvent& event) { g_seen.push_back({event, g_round}); }

class GfxScriptTest : public testing::Test {
 protected:
  // Gives the test a folder of its own for the script, the data and the screenshots, and empties
  // the record left by the test before.
  void SetUp() override {
    // mkdtemp writes the unique name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/gfx-script-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    g_seen.clear();
    g_round = 0;
  }

  // Run has already shut the platform down, but a test that calls PLAT_Init itself leaves it
  // running until here. Afterwards the platform is started headless again for whatever test comes
  // next.
  void TearDown() override {
    PLAT_WindowProcSet(nullptr);
    PLAT_Shutdown();
    PLAT_InitHeadless();
    std::filesystem::remove_all(folder_);
  }

  // Starts the platform on the script with its window open, and runs the
  // idle loop until the script asks to close. The exit status.
  int Run(const std::string& script, const std::function<void()>& started = {}) {
    const std::string path = folder_ + "/script";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // script before PLAT_Init is given its path.
    std::ofstream(path) << script;
    // Named strings because argv needs writable char pointers that stay valid during the start.
    // The data folder lies inside the test's own folder.
    std::string program = "quillometer", option = "--headless", data = "--data", dataPath = folder_ + "/data";
    char* argv[] = {program.data(), data.data(), dataPath.data(), option.data(), const_cast<char*>(path.c_str()),
                    nullptr};
    // With -1 the program goes on to its loop; the exit status itself comes from PLAT_Shutdown at
    // the end.
    EXPECT_EQ(PLAT_Init(5, argv), -1);
    const PlatChar title[] = {'Q', 0};
    EXPECT_TRUE(PLAT_WindowOpen(title));
    // The callback runs after PLAT_Init, since a new start drops commands added earlier, and after
    // the window opens, so that it can reach the screen's pixels.
    if (started) started();
    // Set just before the loop: what is dispatched earlier never reaches g_seen.
    PLAT_WindowProcSet(Record);
    // The global itself is the loop counter, so Record stamps events with the current round. The
    // limit of 1000 ends the test even if no close arrives.
    for (g_round = 0; g_round < 1000; ++g_round) {
      if (PLAT_EventDispatch() == 0) PLAT_EventWait(1000);
      // Looks at the last recorded event, so a close left in g_seen by an earlier run would end
      // the loop in its first round. Tests that run several scripts clear g_seen between them for
      // this reason.
      if (!g_seen.empty() && g_seen.back().event.kind == PLAT_EV_CLOSE) break;
    }
    PLAT_WindowProcSet(nullptr);
    PLAT_WindowClose();
    return PLAT_Shutdown();
  }

  // The input events (not the close) as "kind:key@x,y" in order.
  static std::vector<std::string> Trace() {
    // Builds one string per event, so that a whole run compares with a plain list and a mismatch
    // prints readably. Kinds without a case, the close among them, add nothing.
    std::vector<std::string> trace;
    for (const Seen& seen : g_seen) {
      const PlatEvent& e = seen.event;
      switch (e.kind) {
        case PLAT_EV_PEN_DOWN:
          trace.push_back("down " + Point(e) + (e.doubleTap ? " double" : ""));
          break;
        case PLAT_EV_PEN_MOVE:
          trace.push_back("move " + Point(e));
          break;
        case PLAT_EV_PEN_UP:
          trace.push_back("up " + Point(e));
          break;
        case PLAT_EV_KEY_DOWN:
          trace.push_back("keydown " + std::to_string(e.key) + Mods(e));
          break;
        case PLAT_EV_KEY_UP:
          trace.push_back("keyup " + std::to_string(e.key) + Mods(e));
          break;
        case PLAT_EV_CHAR:
          trace.push_back("char " + std::to_string(e.key) + Mods(e));
          break;
        case PLAT_EV_FOCUS_GAINED: trace.push_back("focus"); break;
        case PLAT_EV_FOCUS_LOST: trace.push_back("blur"); break;
        case PLAT_EV_MINIMISED: trace.push_back("minimise"); break;
        case PLAT_EV_RESTORED: trace.push_back("restore"); break;
        // For a size change x and y carry the new width and height, so 320x240 reads "size
        // 320,240".
        case PLAT_EV_SIZE_CHANGED: trace.push_back("size " + Point(e)); break;
        default:
          break;
      }
    }
    return trace;
  }

  static std::string Point(const PlatEvent& e) { return std::to_string(e.x) + "," + std::to_string(e.y); }
  // The modifier bits as one decimal number, or nothing when none is set: 2 gives " +2", 0 gives
  // "".
  static std::string Mods(const PlatEvent& e) { return e.modifiers ? " +" + std::to_string(e.modifiers) : ""; }

  // The round of the event of this kind with nth others before it. The count drops only on a
  // matching kind, because && skips nth-- otherwise: with nth = 1 the first match lowers it to 0
  // and the second one returns.
  static int RoundOf(PlatEventKind kind, size_t nth = 0) {
    for (const Seen& seen : g_seen) {
      if (seen.event.kind == kind && nth-- == 0) return seen.round;
    }
    // This is below every real round, so an "earlier than" check would pass with the first event
    // missing. The tests compare the whole trace first, which proves that both events are there.
    return -1;
  }

  std::string folder_;
};

// The second tap follows at once and counts as a double tap although it lies 20 pixels to the
// right. The third is only one pixel away, but comes after the wait of 600 and is single again.
TEST_F(GfxScriptTest, ATapPutsThePenDownAndLiftsItInTheNextRound) {
  EXPECT_EQ(Run("tap 10 20\ntap 30 25\nwait 600\ntap 31 25\nquit\n"), 0);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"down 10,20", "up 10,20", "down 30,25 double", "up 30,25", "down 31,25",
                                               "up 31,25"}));
  EXPECT_LT(RoundOf(PLAT_EV_PEN_DOWN), RoundOf(PLAT_EV_PEN_UP));
}

// The script has no quit command: reaching its end is enough for status 0.
TEST_F(GfxScriptTest, DownMoveAndUpDrag) {
  EXPECT_EQ(Run("down 5 5\nmove 6 7\nmove 100 200\nup 100 201\n"), 0);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"down 5,5", "move 6,7", "move 100,200", "up 100,201"}));
}

// A modifier is a key of its own around the main key: 160 goes down first and comes up last, and
// its own two events already carry the bit. Shift turns the character 97 into 65, and Ctrl+S gives
// the control character 83 - 64 = 19.
TEST_F(GfxScriptTest, KeysGoDownTypeTheirCharacterAndComeUp) {
  EXPECT_EQ(Run("key Enter\nkey a\nkey shift+a\nkey F1\nkey Ctrl+S\nkey esc\n"), 0);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"keydown 13",     "char 13",       "keyup 13",  // Enter
                                               "keydown 65",     "char 97",       "keyup 65",  // a
                                               "keydown 160 +1", "keydown 65 +1", "char 65 +1", "keyup 65 +1",
                                               "keyup 160 +1",   "keydown 112",   "keyup 112",  // F1: no character
                                               "keydown 162 +2", "keydown 83 +2", "char 19 +2", "keyup 83 +2",
                                               "keyup 162 +2",   "keydown 27",    "char 27",    "keyup 27"}));
  EXPECT_LT(RoundOf(PLAT_EV_KEY_DOWN), RoundOf(PLAT_EV_KEY_UP)) << "the key is held for a round";
}

// The three bytes E2 82 AC are one UTF-8 character, so they must arrive as a single event with the
// code 0x20AC, traced as "char 8364". Typed text makes no key events, or the trace would hold
// keydown and keyup entries too.
TEST_F(GfxScriptTest, TypeSendsTheTextAsCharacters) {
  EXPECT_EQ(Run("type Tea for 2 \xE2\x82\xAC\n"), 0);
  std::vector<std::string> expected;
  for (uint32_t c : {'T', 'e', 'a', ' ', 'f', 'o', 'r', ' ', '2', ' '}) expected.push_back("char " + std::to_string(c));
  expected.push_back("char " + std::to_string(0x20AC));
  EXPECT_EQ(Trace(), expected);
}

// The screen is 480 by 640 here, so x = 480 and y = 640 are the first values outside it. Pen
// commands must also fit the pen's state: no move or lift while it is up, and no second press
// while it is down.
TEST_F(GfxScriptTest, BadInputCommandsEndTheRunWithAFailure) {
  const char* scripts[] = {"tap 10\n",
                           "tap 10 20 30\n",
                           "tap -1 5\n",
                           "tap 480 5\n",
                           "tap 5 640\n",
                           "tap x y\n",
                           "move 5 5\n",
                           "up 5 5\n",
                           "down 1 1\ndown 2 2\n",
                           "down 1 1\ntap 2 2\n",
                           "key\n",
                           "key Hyper+A\n",
                           "key Fn\n",
                           "key A B\n",
                           "type\n",
                           "shot\n",
                           "shot a.png b.png\n",
                           "focus 1\n",
                           "blur x\n",
                           "minimise now\n",
                           "restore 2\n",
                           "resize\n",
                           "resize 99x200\n",
                           "resize 200x4097\n",
                           "resize 200 300\n",
                           "resize 200x300x\n",
                           "resize 200x300 1\n"};
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    // The close of the script before is still the last entry and would stop the next Run after one
    // round.
    g_seen.clear();
    EXPECT_EQ(Run(script), 1);
  }
}

// A PNG file read back through libpng as 0x00RRGGBB pixels.
struct Png {
  // Both stay 0 when the file can't be read, so tests assert the size before they index the
  // pixels.
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

Png ReadPng(const std::string& path) {
  png_image image{};
  // libpng's simplified reader needs a zeroed structure with its version set before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  Png png;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
  // The start of the read fills in the size and the file's own format. Choosing RGB here makes
  // libpng convert, and it must come before PNG_IMAGE_SIZE, which depends on the format.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png.width = image.width;
    png.height = image.height;
    // Three bytes make one pixel: 12 34 56 becomes 0x123456. The rows follow each other without
    // padding, so pixel (x, y) is at y * width + x.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
      png.pixels.push_back((uint32_t(rgb[i]) << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
  }
  png_image_free(&image);
  return png;
}

TEST_F(GfxScriptTest, WindowCommandsSendTheWindowSystemsEvents) {
  EXPECT_EQ(Run("blur\nminimise\nrestore\nfocus\nresize 320x240\nresize 320x240\ntap 300 200\n"), 0);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"blur", "minimise", "restore", "focus", "size 320,240",
                                               "down 300,200", "up 300,200"}))
      << "the same size again sends nothing, and taps reach the new screen";
}

// The screen grows from 480 to 500 in width and shrinks from 640 to 100 in height. The pixel at
// (4, 3) has to stay at its coordinates although the row length changes, and column 490 exists
// only in the new part.
TEST_F(GfxScriptTest, AResizedScreenKeepsItsPixelsWhereTheyFit) {
  const std::string shot = folder_ + "/resized.png";
  EXPECT_EQ(Run("resize 500x100\nshot " + shot + "\n", [] {
              int pitch = 0;
              uint32_t* pixels = PLAT_ScreenPixels(nullptr, nullptr, &pitch);
              // The pitch counts pixels, not bytes, as it indexes a uint32_t pointer.
              pixels[3 * pitch + 4] = 0x123456;
            }),
            0);
  const Png png = ReadPng(shot);
  ASSERT_EQ(png.width, 500u);
  ASSERT_EQ(png.height, 100u);
  EXPECT_EQ(png.pixels[3 * 500 + 4], 0x123456u);
  EXPECT_EQ(png.pixels[3 * 500 + 490], 0xFFFFFFu) << "the new part is white";
}

// Commands an upper layer adds: "mark TEXT" records its text, "tap @TAG"
// taps a named point and leaves "tap X Y" to the built-in command, "fail"
// fails with its reason.
struct Added {
  std::vector<std::string> marks;
  int seenBefore = -1;  // events dispatched when the first mark ran
};

PlatScriptResult Mark(void* context, const char* arguments, char*, size_t) {
  auto* added = static_cast<Added*>(context);
  // Taken at the first mark only; -1 says that none has run yet.
  if (added->seenBefore < 0) added->seenBefore = int(g_seen.size());
  added->marks.push_back(arguments);
  return PLAT_SCRIPT_DONE;
}

PlatScriptResult TapTag(void*, const char* arguments, char* error, size_t errorSize) {
  // An empty argument starts with the terminating zero, so it is passed on as well.
  if (arguments[0] != '@') return PLAT_SCRIPT_PASS;
  if (std::string(arguments) != "@OK") {
    std::snprintf(error, errorSize, "no control %s", arguments);
    return PLAT_SCRIPT_FAILED;
  }
  // Posts the press without a lift, which tells this command in the trace from the built-in tap
  // with its "up".
  PlatEvent down{};
  down.kind = PLAT_EV_PEN_DOWN;
  down.x = 40;
  down.y = 50;
  PLAT_EventPost(down);
  return PLAT_SCRIPT_DONE;
}

// A built-in name such as "tap" may be added, and the added command is asked first. Refused are
// names that are empty or hold a blank or the comment sign, and a null function.
TEST_F(GfxScriptTest, UpperLayersAddCommands) {
  Added added;
  const auto add = [&] {
    EXPECT_TRUE(PLAT_ScriptCommandAdd("mark", Mark, &added));
    EXPECT_TRUE(PLAT_ScriptCommandAdd("tap", TapTag, nullptr));
    EXPECT_FALSE(PLAT_ScriptCommandAdd("two words", Mark, &added));
    EXPECT_FALSE(PLAT_ScriptCommandAdd("", Mark, &added));
    EXPECT_FALSE(PLAT_ScriptCommandAdd("x#", Mark, &added));
    EXPECT_FALSE(PLAT_ScriptCommandAdd("mark", nullptr, &added));
  };
  // The blanks before the text and before the comment go, the two inside it stay: the first mark
  // gets "one  two", the bare one "". The built-in tap has given two events by then, hence
  // seenBefore is 2.
  EXPECT_EQ(Run("tap 1 2\nmark  one  two  # a comment\ntap @OK\nmark\n", add), 0);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"down 1,2", "up 1,2", "down 40,50"}));
  EXPECT_EQ(added.marks, (std::vector<std::string>{"one  two", ""}));
  EXPECT_EQ(added.seenBefore, 2) << "a command runs once the events before it are dispatched";

  g_seen.clear();
  EXPECT_EQ(Run("tap @CANCEL\ntap 1 2\n", add), 1);
  EXPECT_TRUE(Trace().empty()) << "a failed command ends the script";

  g_seen.clear();
  EXPECT_EQ(Run("mark x\n", [&] {
              add();
              PLAT_ScriptCommandRemove("mark", Mark, &added);
            }),
            1)
      << "a removed command is unknown again";
  g_seen.clear();
  EXPECT_EQ(Run("mark x\n"), 1) << "a new start drops the commands added before";
}

TEST_F(GfxScriptTest, AShotWritesTheScreenAsAPngFile) {
  const std::string shot = folder_ + "/screen.png";
  EXPECT_EQ(Run("wait 10\nshot " + shot + "\n"), 0);
  const Png png = ReadPng(shot);
  ASSERT_EQ(png.width, 480u);
  ASSERT_EQ(png.height, 640u);
  EXPECT_EQ(png.pixels[0], 0xFFFFFFu) << "the screen starts white";
  EXPECT_EQ(Run("shot " + folder_ + "/missing/folder/screen.png\n"), 1);
}

// Starts the platform itself instead of through Run, because it needs another screen size on the
// command line.
TEST_F(GfxScriptTest, AShotShowsWhatTheProgramDrew) {
  const std::string shot = folder_ + "/drawn.png";
  const std::string path = folder_ + "/script";
  std::ofstream(path) << "wait 10\nshot " << shot << "\n";
  std::string program = "quillometer", option = "--headless", screen = "--screen", size = "240x320";
  char* argv[] = {program.data(), option.data(), const_cast<char*>(path.c_str()), screen.data(), size.data(), nullptr};
  ASSERT_EQ(PLAT_Init(5, argv), -1);
  const PlatChar title[] = {'Q', 0};
  ASSERT_TRUE(PLAT_WindowOpen(title));
  int width = 0, pitch = 0;
  uint32_t* pixels = PLAT_ScreenPixels(&width, nullptr, &pitch);
  pixels[5 * pitch + 7] = 0x123456;
  // No window procedure is set to notice the close, so the loop runs a fixed number of rounds,
  // enough for the script's wait and shot.
  for (int round = 0; round < 100; ++round) {
    if (PLAT_EventDispatch() == 0) PLAT_EventWait(1000);
  }
  const Png png = ReadPng(shot);
  // The file's rows are 240 pixels long whatever the pitch is, so the pixel drawn at 5 * pitch + 7
  // is looked up at 5 * 240 + 7.
  ASSERT_EQ(png.width, 240u);
  ASSERT_EQ(png.height, 320u);
  EXPECT_EQ(png.pixels[5 * 240 + 7], 0x123456u);
  EXPECT_EQ(png.pixels[5 * 240 + 8], 0xFFFFFFu);
  PLAT_WindowClose();
}

}  // namespace
