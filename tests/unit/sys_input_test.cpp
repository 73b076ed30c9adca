/*
 * Drives the system layer with the platform running headless and checks its timers, clock, posted
 * messages, key and pen state and script commands. Record is installed as the message procedure
 * and appends what is dispatched to the global g_seen, which tests clear before the part they want
 * to look at and then compare. Script tests go through RunScript, which shuts the platform down,
 * starts it again with a script and leaves a fresh headless platform for TearDown. The command
 * routines leave their traces in g_marks instead, so each script run begins by emptying it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "machine/sysinput.h"
#include "machine/system.h"
#include "plat/platform.h"

namespace {

struct Seen {
  SysMessage message;
  uint32_t ticks;
};

std::vector<Seen> g_seen;

// Takes the tick at dispatch, not at posting, so that a test can tell at which clock time a
// timer's message came.
void Record(const SysMessage& message) { g_seen.push_back({message, SYS_Ticks()}); }

class SysInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PLAT_InitHeadless();
    g_seen.clear();
    SYS_MessageProcSet(Record);
  }
  void TearDown() override {
    SYS_MessageProcSet(nullptr);
    PLAT_Shutdown();
    if (!scriptPath_.empty()) unlink(scriptPath_.c_str());
  }

  // Runs a headless script until it asks to close; the exit status.
  // started adds the commands once the platform has started.
  int RunScript(const std::string& script, void (*started)()) {
    // SetUp has already started the platform, so that run has to end before PLAT_Init can start
    // one with the script.
    PLAT_Shutdown();
    // mkstemp writes the real name over the X's, so this must be a writable array; the same array
    // is then the script argument in argv.
    char path[] = "/tmp/sys-input-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    close(fd);
    scriptPath_ = path;
    std::ofstream(scriptPath_) << script;
    // argv needs writable characters, so the strings are locals that outlive the PLAT_Init call.
    std::string program = "quillometer", option = "--headless";
    char* argv[] = {program.data(), option.data(), path, nullptr};
    EXPECT_EQ(PLAT_Init(3, argv), -1);
    SYS_MessageProcSet(Record);
    g_seen.clear();
    // The commands must be there before the first SYS_Yield, or script lines naming them would be
    // unknown.
    started();
    // The limit of 100 rounds keeps a script that never closes from hanging the test; the check
    // after the loop then fails.
    for (int round = 0; round < 100 && !Closed(); ++round) SYS_Yield();
    EXPECT_TRUE(Closed());
    // The shutdown returns the script run's exit status, so it is read before the next platform
    // start.
    const int status = PLAT_Shutdown();
    PLAT_InitHeadless();
    return status;
  }

  // Looks at the last message only, so a close counts just while nothing has been dispatched after
  // it.
  static bool Closed() { return !g_seen.empty() && g_seen.back().message.kind == SYS_MSG_CLOSE; }

  // Stays empty in tests that run no script, and TearDown then has no file to remove.
  std::string scriptPath_;
};

// ---------------------------------------------------------------------------
// Timers and the clock

TEST_F(SysInputTest, TimersFireOnTheSettableClockUntilStopped) {
  const uint32_t start = SYS_Ticks();
  SYS_TimerStart(7, 250);
  SYS_TimerStart(9, 400);
  while (SYS_Ticks() - start <= 1000) SYS_Yield();
  std::vector<std::string> fired;
  for (const Seen& seen : g_seen) {
    ASSERT_EQ(seen.message.kind, SYS_MSG_TIMER);
    fired.push_back(std::to_string(seen.message.key) + "@" + std::to_string(seen.ticks - start));
  }
  // Timer 7 is due at multiples of 250 and timer 9 at multiples of 400, in one shared time order.
  // The loop runs just past 1000, so 7@1000 is in, while 9@1200 and 7@1250 are not yet due.
  EXPECT_EQ(fired, (std::vector<std::string>{"7@250", "9@400", "7@500", "7@750", "9@800", "7@1000"}));

  g_seen.clear();
  SYS_TimerStop(7);
  SYS_TimerStop(9);
  while (SYS_Ticks() - start < 3000) SYS_Yield();
  EXPECT_TRUE(g_seen.empty()) << "a stopped timer stays silent";
}

TEST_F(SysInputTest, ASleepMovesTheSettableClockWithoutDispatching) {
  SYS_TimerStart(1, 10);
  const uint32_t start = SYS_Ticks();
  // With a period of 10 the timer falls due 30 times in these 300 ticks, yet nothing may reach
  // Record until the dispatch below.
  SYS_Sleep(300);
  EXPECT_EQ(SYS_Ticks() - start, 300u);
  EXPECT_TRUE(g_seen.empty());
  SYS_DispatchWaiting();
  ASSERT_EQ(g_seen.size(), 1u) << "a late timer sends one message, not one per period missed";
  EXPECT_EQ(g_seen[0].message.key, 1u);
}

// ---------------------------------------------------------------------------
// Posted messages, keys and pen

TEST_F(SysInputTest, EveryPostedKindArrivesAsItWasPosted) {
  for (uint16_t kind = SYS_MSG_PEN_DOWN; kind <= SYS_MSG_RESTORED; ++kind) {
    // Each field gets a different value so that swapped fields would show: kind 3 gives a double
    // tap, x 3, y 9, key 103 and modifiers 3. The remainder keeps modifiers within three bits.
    const SysMessage posted{SysMessageKind(kind), kind % 2 == 1, int32_t(kind), int32_t(kind * 3),
                            uint32_t(kind + 100), uint32_t(kind % 8)};
    SYS_MessagePost(posted);
    // Cleared between post and dispatch, so a message delivered by the post itself would be lost
    // and fail the count.
    g_seen.clear();
    ASSERT_EQ(SYS_DispatchWaiting(), 1) << kind;
    ASSERT_EQ(g_seen.size(), 1u) << kind;
    const SysMessage& got = g_seen[0].message;
    EXPECT_EQ(got.kind, posted.kind);
    EXPECT_EQ(got.doubleTap, posted.doubleTap) << kind;
    EXPECT_EQ(got.x, posted.x) << kind;
    EXPECT_EQ(got.y, posted.y) << kind;
    EXPECT_EQ(got.key, posted.key) << kind;
    EXPECT_EQ(got.modifiers, posted.modifiers) << kind;
  }
  SYS_MessagePost(SysMessage{SysMessageKind(999), false, 0, 0, 0, 0});
  EXPECT_EQ(SYS_DispatchWaiting(), 0) << "an unknown kind is dropped";
}

TEST_F(SysInputTest, KeysAndPenFollowThePostedMessages) {
  constexpr uint32_t kKeyA = 'A';
  EXPECT_FALSE(SYS_KeyIsDown(kKeyA));
  SYS_MessagePost(SysMessage{SYS_MSG_KEY_DOWN, false, 0, 0, kKeyA, 0});
  SYS_MessagePost(SysMessage{SYS_MSG_PEN_DOWN, false, 12, 34, 0, 0});
  // Nothing has been dispatched at this point: the state has to follow from the posting alone.
  EXPECT_TRUE(SYS_KeyIsDown(kKeyA));
  EXPECT_FALSE(SYS_KeyIsDown(kKeyA + 1));
  EXPECT_FALSE(SYS_KeyIsDown(100000)) << "a number past the table is up";
  int32_t x = 0, y = 0;
  EXPECT_TRUE(SYS_PenIsDown(&x, &y));
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 34);
  EXPECT_TRUE(SYS_PenIsDown(nullptr, nullptr));

  SYS_MessagePost(SysMessage{SYS_MSG_PEN_UP, false, 13, 35, 0, 0});
  SYS_MessagePost(SysMessage{SYS_MSG_FOCUS_LOST, false, 0, 0, 0, 0});
  EXPECT_FALSE(SYS_PenIsDown(&x, &y));
  // The position follows the pen up message too, from 12 to 13.
  EXPECT_EQ(x, 13);
  EXPECT_FALSE(SYS_KeyIsDown(kKeyA)) << "keys count as up once the window lost the keyboard";
  EXPECT_FALSE(SYS_CapsLockIsOn()) << "no window, no Caps Lock";
}

// ---------------------------------------------------------------------------
// Script commands added through the core

struct Marks {
  std::vector<std::string> runs;  // "<which>:<arguments>"
};

Marks g_marks;

SysScriptResult First(void* context, const char* arguments, char*, size_t) {
  g_marks.runs.push_back(std::string(static_cast<const char*>(context)) + ":" + arguments);
  return SYS_SCRIPT_DONE;
}

// Takes "mark skip..." no further than passing it on, and fails on "mark bad".
SysScriptResult Second(void* context, const char* arguments, char* error, size_t errorSize) {
  const std::string text = arguments;
  // Searching backwards from position 0 can match only at the start of the text, so this is a
  // prefix test.
  if (text.rfind("skip", 0) == 0) return SYS_SCRIPT_PASS;
  if (text == "bad") {
    std::snprintf(error, errorSize, "bad mark");
    return SYS_SCRIPT_FAILED;
  }
  g_marks.runs.push_back(std::string(static_cast<const char*>(context)) + ":" + arguments);
  return SYS_SCRIPT_DONE;
}

// The context serves twice: the routines print it to show which one ran, and its address is part
// of what SYS_ScriptCommandRemove matches.
char kFirst[] = "first";
char kSecond[] = "second";

void AddBoth() {
  EXPECT_TRUE(SYS_ScriptCommandAdd("mark", First, kFirst));
  EXPECT_TRUE(SYS_ScriptCommandAdd("mark", Second, kSecond));
}

TEST_F(SysInputTest, ScriptCommandsAddedThroughTheCoreRunPassAndFail) {
  g_marks = {};
  // Second records the first line; the double space inside the arguments survives, while the
  // comment and the blank before it are cut. "skip it" is passed on by Second and so recorded by
  // First.
  EXPECT_EQ(RunScript("mark one  two # comment\nmark skip it\nwait 10\n", AddBoth), 0);
  EXPECT_EQ(g_marks.runs, (std::vector<std::string>{"second:one  two", "first:skip it"}))
      << "the last added is asked first, and a pass goes to the one before";

  g_marks = {};
  // Had the run gone on after the failure, the second line would have left "second:never" in
  // g_marks.
  EXPECT_EQ(RunScript("mark bad\nmark never\n", AddBoth), 1) << "a failure ends the run with status 1";
  EXPECT_TRUE(g_marks.runs.empty());
}

TEST_F(SysInputTest, BadNamesAndNoRoutineAreRefused) {
  EXPECT_FALSE(SYS_ScriptCommandAdd("two words", First, kFirst));
  EXPECT_FALSE(SYS_ScriptCommandAdd("", First, kFirst));
  EXPECT_FALSE(SYS_ScriptCommandAdd("x#y", First, kFirst));
  EXPECT_FALSE(SYS_ScriptCommandAdd(nullptr, First, kFirst));
  EXPECT_FALSE(SYS_ScriptCommandAdd("mark", nullptr, kFirst));
}

TEST_F(SysInputTest, ARemovedCommandIsUnknownAgain) {
  g_marks = {};
  EXPECT_EQ(RunScript("mark x\n",
                      [] {
                        AddBoth();
                        SYS_ScriptCommandRemove("mark", Second, kSecond);
                        SYS_ScriptCommandRemove("mark", First, kSecond);  // another context: stays
                      }),
            0);
  EXPECT_EQ(g_marks.runs, (std::vector<std::string>{"first:x"}));

  g_marks = {};
  EXPECT_EQ(RunScript("mark x\n",
                      [] {
                        AddBoth();
                        SYS_ScriptCommandRemove("mark", Second, kSecond);
                        SYS_ScriptCommandRemove("mark", First, kFirst);
                      }),
            1)
      << "an unknown command is a script error";
  EXPECT_TRUE(g_marks.runs.empty());
}

// Removes the command added before it, which the same line would ask next.
SysScriptResult RemoveFirst(void*, const char*, char*, size_t) {
  SYS_ScriptCommandRemove("mark", First, kFirst);
  return SYS_SCRIPT_PASS;
}

TEST_F(SysInputTest, ACommandRemovedWhileALineRunsIsNotAskedAgain) {
  g_marks = {};
  EXPECT_EQ(RunScript("mark x\n",
                      [] {
                        EXPECT_TRUE(SYS_ScriptCommandAdd("mark", First, kFirst));
                        // Added last and so asked first, RemoveFirst takes First away and then
                        // passes. The search must go on in the list as it now stands; a next entry
                        // remembered from before the call would still record "first:x".
                        EXPECT_TRUE(SYS_ScriptCommandAdd("mark", RemoveFirst, nullptr));
                      }),
            1)
      << "with the one that would take it gone, the line is unknown";
  EXPECT_TRUE(g_marks.runs.empty());
}

}  // namespace
