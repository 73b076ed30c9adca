/*
 * Posts events, runs timers and feeds scripts to the headless platform, then compares what reached
 * the window procedure with what was expected. RecordingProc stores each event with the clock's
 * time in g_delivered and then calls g_react, through which a test posts, restarts timers or
 * dispatches from inside a delivery. Trace and TimerTrace turn the record into text. The clock
 * moves when a test advances it or waits, so timer times are exact. The script tests add a start
 * with --headless and run an idle loop until the close event comes.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/platform.h"

namespace {

struct Delivered {
  PlatEvent event;
  uint32_t ticks;  // the clock when the window procedure saw it
};

std::vector<Delivered> g_delivered;
// A plain function pointer, so a test can only set a lambda without captures; what such a lambda
// needs has to be global or passed in the event.
void (*g_react)(const PlatEvent& event) = nullptr;  // what the procedure does besides recording

void RecordingProc(const PlatEvent& event) {
  // Recorded before the reaction runs: when g_react dispatches again, the outer event still stands
  // ahead of the nested ones in the trace.
  g_delivered.push_back({event, PLAT_Ticks()});
  if (g_react) g_react(event);
}

PlatEvent Event(PlatEventKind kind, uint32_t key = 0, int32_t x = 0, int32_t y = 0) {
  PlatEvent event{};
  event.kind = kind;
  event.key = key;
  event.x = x;
  event.y = y;
  return event;
}

PlatEvent Char(char c) { return Event(PLAT_EV_CHAR, uint32_t(c)); }

// Kind and key of every delivered event, as text that reads well in a failure.
std::string Trace() {
  std::string trace;
  for (const Delivered& delivered : g_delivered) {
    if (!trace.empty()) trace += ' ';
    switch (delivered.event.kind) {
      case PLAT_EV_CHAR: trace += char(delivered.event.key); break;
      case PLAT_EV_TIMER: trace += "T" + std::to_string(delivered.event.key); break;
      case PLAT_EV_PAINT: trace += "paint"; break;
      case PLAT_EV_CLOSE: trace += "close"; break;
      default: trace += "kind" + std::to_string(delivered.event.kind); break;
    }
  }
  return trace;
}

// Timer events as "T<id>@<ms since start>".
std::string TimerTrace(uint32_t start) {
  std::string trace;
  for (const Delivered& delivered : g_delivered) {
    if (delivered.event.kind != PLAT_EV_TIMER) continue;
    if (!trace.empty()) trace += ' ';
    trace += "T" + std::to_string(delivered.event.key) + "@" + std::to_string(delivered.ticks - start);
  }
  return trace;
}

class PlatEventsTest : public testing::Test {
 protected:
  void SetUp() override {
    // A new start drops keys, pen, timers and waiting events left by the test before, so each test
    // begins with an empty queue.
    PLAT_InitHeadless();
    g_delivered.clear();
    g_react = nullptr;
    PLAT_WindowProcSet(RecordingProc);
  }
  void TearDown() override {
    PLAT_WindowProcSet(nullptr);
    g_react = nullptr;
    PLAT_InitHeadless();
  }
};

TEST_F(PlatEventsTest, DispatchDeliversEveryWaitingEventInOrder) {
  PlatEvent pen = Event(PLAT_EV_PEN_DOWN, 0, 12, -3);
  pen.doubleTap = true;
  pen.modifiers = PLAT_MOD_SHIFT | PLAT_MOD_ALT;
  PLAT_EventPost(Char('a'));
  PLAT_EventPost(pen);
  PLAT_EventPost(Event(PLAT_EV_PAINT));

  EXPECT_EQ(PLAT_EventDispatch(), 3);
  ASSERT_EQ(g_delivered.size(), 3u);
  EXPECT_EQ(g_delivered[0].event.kind, PLAT_EV_CHAR);
  EXPECT_EQ(g_delivered[0].event.key, uint32_t('a'));
  const PlatEvent& got = g_delivered[1].event;
  EXPECT_EQ(got.kind, PLAT_EV_PEN_DOWN);
  EXPECT_TRUE(got.doubleTap);
  EXPECT_EQ(got.x, 12);
  EXPECT_EQ(got.y, -3);
  EXPECT_EQ(got.modifiers, uint32_t(PLAT_MOD_SHIFT | PLAT_MOD_ALT));
  EXPECT_EQ(g_delivered[2].event.kind, PLAT_EV_PAINT);

  // The return value is the number of events delivered; a second call finds nothing left.
  EXPECT_EQ(PLAT_EventDispatch(), 0);
  EXPECT_EQ(g_delivered.size(), 3u);
}

TEST_F(PlatEventsTest, EventsPostedByTheProcedureWaitForTheNextDispatch) {
  g_react = [](const PlatEvent& event) {
    if (event.kind == PLAT_EV_CHAR) PLAT_EventPost(Event(PLAT_EV_PAINT));
  };
  PLAT_EventPost(Char('a'));
  PLAT_EventPost(Char('b'));
  // The round is fixed at two events when it begins. Each of them posts a paint, and both paints
  // come in the second round, not between a and b.
  EXPECT_EQ(PLAT_EventDispatch(), 2);
  EXPECT_EQ(Trace(), "a b");
  EXPECT_EQ(PLAT_EventDispatch(), 2);
  EXPECT_EQ(Trace(), "a b paint paint");
  EXPECT_EQ(PLAT_EventDispatch(), 0);
}

// A procedure that runs its own event loop (a modal prompt) takes the rest
// of the round; the outer dispatch must not deliver those events again.
TEST_F(PlatEventsTest, NestedDispatchTakesTheRestOfTheRound) {
  g_react = [](const PlatEvent& event) {
    if (event.kind == PLAT_EV_CHAR && event.key == 'a') PLAT_EventDispatch();
  };
  PLAT_EventPost(Char('a'));
  PLAT_EventPost(Char('b'));
  PLAT_EventPost(Char('c'));
  // The inner dispatch, run while a is being handled, delivers b and c. The outer one then has
  // nothing left to deliver.
  PLAT_EventDispatch();
  EXPECT_EQ(Trace(), "a b c");
  EXPECT_EQ(PLAT_EventDispatch(), 0);
  EXPECT_EQ(Trace(), "a b c");
}

TEST_F(PlatEventsTest, WithoutAProcedureEventsAreDropped) {
  PLAT_WindowProcSet(nullptr);
  PLAT_EventPost(Char('a'));
  // An event without a procedure still counts as dispatched and is used up; setting the procedure
  // afterwards does not bring it back.
  EXPECT_EQ(PLAT_EventDispatch(), 1);
  PLAT_WindowProcSet(RecordingProc);
  EXPECT_EQ(PLAT_EventDispatch(), 0);
  EXPECT_TRUE(g_delivered.empty());
}

TEST_F(PlatEventsTest, TimerFiresOncePerPeriod) {
  const uint32_t start = PLAT_Ticks();
  PLAT_TimerStart(7, 100);
  EXPECT_EQ(PLAT_EventDispatch(), 0);
  // At 99 ms the timer is not yet due, at 100 it is. The second dispatch at the same time returns
  // 0, because one period gives one tick.
  PLAT_ClockAdvance(99);
  EXPECT_EQ(PLAT_EventDispatch(), 0);
  PLAT_ClockAdvance(1);
  EXPECT_EQ(PLAT_EventDispatch(), 1);
  EXPECT_EQ(PLAT_EventDispatch(), 0);
  PLAT_ClockAdvance(100);
  EXPECT_EQ(PLAT_EventDispatch(), 1);
  EXPECT_EQ(TimerTrace(start), "T7@100 T7@200");
}

TEST_F(PlatEventsTest, LateTimerDoesNotCatchUp) {
  const uint32_t start = PLAT_Ticks();
  PLAT_TimerStart(7, 100);
  // Three periods have passed by 350, yet one tick comes. The next is counted from the late
  // delivery, at 450, not from the old grid, at 400.
  PLAT_ClockAdvance(350);
  EXPECT_EQ(PLAT_EventDispatch(), 1);
  EXPECT_EQ(PLAT_EventDispatch(), 0);
  PLAT_ClockAdvance(100);
  EXPECT_EQ(PLAT_EventDispatch(), 1);
  EXPECT_EQ(TimerTrace(start), "T7@350 T7@450");
}

TEST_F(PlatEventsTest, WaitRunsTheClockToTheNextDueTimer) {
  const uint32_t start = PLAT_Ticks();
  PLAT_TimerStart(7, 100);
  PLAT_TimerStart(8, 40);
  // A wait stops at the earliest due timer, well before its limit of 1000. Timer 8 ticks at each
  // multiple of 40 and timer 7 at 100. Both are due again at 200, but the loop ends there before
  // another dispatch.
  while (PLAT_Ticks() - start < 200) {
    if (PLAT_EventDispatch() == 0) PLAT_EventWait(1000);
  }
  EXPECT_EQ(TimerTrace(start), "T8@40 T8@80 T7@100 T8@120 T8@160");
}

TEST_F(PlatEventsTest, WaitPassesTheWholeTimeWithoutTimersAndNoneWithAnEventWaiting) {
  const uint32_t start = PLAT_Ticks();
  PLAT_EventWait(250);
  EXPECT_EQ(PLAT_Ticks() - start, 250u);
  PLAT_EventPost(Char('a'));
  // With an event waiting the wait returns at once, so the clock stays at 250.
  PLAT_EventWait(250);
  EXPECT_EQ(PLAT_Ticks() - start, 250u);
}

TEST_F(PlatEventsTest, RestartBeginsTheTimerAnew) {
  const uint32_t start = PLAT_Ticks();
  PLAT_TimerStart(7, 100);
  PLAT_ClockAdvance(60);
  // The restart at 60 moves the first tick from 100 to 160, so the dispatch at 100 finds nothing.
  // The later restart at 160 also replaces the period: 160 + 30 = 190.
  PLAT_TimerStart(7, 100);
  PLAT_ClockAdvance(40);
  EXPECT_EQ(PLAT_EventDispatch(), 0);
  PLAT_ClockAdvance(60);
  EXPECT_EQ(PLAT_EventDispatch(), 1);
  PLAT_TimerStart(7, 30);
  PLAT_ClockAdvance(30);
  EXPECT_EQ(PLAT_EventDispatch(), 1);
  EXPECT_EQ(TimerTrace(start), "T7@160 T7@190");
}

// The procedure restarts the timer while its tick is still waiting in the
// same round, then runs a nested loop once the new period is over.
TEST_F(PlatEventsTest, RestartWhileTheTickWaitsKeepsOneTick) {
  const uint32_t start = PLAT_Ticks();
  // At 100 both r and the tick are in the round. Handling r restarts the timer with period 10 and
  // moves the clock to 110, where the nested dispatch delivers a single T7. The old tick must not
  // come as well; the next is due at 120.
  g_react = [](const PlatEvent& event) {
    if (event.kind != PLAT_EV_CHAR) return;
    PLAT_TimerStart(7, 10);
    PLAT_ClockAdvance(10);
    PLAT_EventDispatch();
  };
  PLAT_TimerStart(7, 100);
  PLAT_EventPost(Char('r'));
  PLAT_ClockAdvance(100);
  PLAT_EventDispatch();
  EXPECT_EQ(Trace(), "r T7");
  PLAT_ClockAdvance(10);
  EXPECT_EQ(PLAT_EventDispatch(), 1);
  EXPECT_EQ(TimerTrace(start), "T7@110 T7@120");
}

TEST_F(PlatEventsTest, StopRemovesTheWaitingTick) {
  g_react = [](const PlatEvent& event) {
    if (event.kind != PLAT_EV_CHAR) return;
    // Both ticks are already due when s is handled. Stopping timer 7 takes its tick out of the
    // running round, so the round counts two events, s and T8, while the paint posted here waits
    // for the next.
    PLAT_TimerStop(7);
    PLAT_EventPost(Event(PLAT_EV_PAINT));
  };
  PLAT_TimerStart(7, 100);
  PLAT_TimerStart(8, 100);
  PLAT_EventPost(Char('s'));
  PLAT_ClockAdvance(100);
  EXPECT_EQ(PLAT_EventDispatch(), 2);
  EXPECT_EQ(Trace(), "s T8");
  EXPECT_EQ(PLAT_EventDispatch(), 1);
  EXPECT_EQ(Trace(), "s T8 paint");

  g_react = nullptr;
  PLAT_TimerStop(8);
  // Stopping a timer that was never started has no effect.
  PLAT_TimerStop(99);
  PLAT_ClockAdvance(1000);
  EXPECT_EQ(PLAT_EventDispatch(), 0);
}

TEST_F(PlatEventsTest, KeysFollowKeyEvents) {
  PLAT_EventPost(Event(PLAT_EV_KEY_DOWN, PLAT_VK_SHIFT));
  PLAT_EventPost(Event(PLAT_EV_KEY_DOWN, 'A'));
  PLAT_EventDispatch();
  EXPECT_TRUE(PLAT_KeyIsDown(PLAT_VK_SHIFT));
  EXPECT_TRUE(PLAT_KeyIsDown('A'));
  EXPECT_FALSE(PLAT_KeyIsDown('B'));

  PLAT_EventPost(Event(PLAT_EV_KEY_UP, 'A'));
  PLAT_EventDispatch();
  EXPECT_FALSE(PLAT_KeyIsDown('A'));
  EXPECT_TRUE(PLAT_KeyIsDown(PLAT_VK_SHIFT));

  // Keys released while another window has the focus are never reported.
  PLAT_EventPost(Event(PLAT_EV_FOCUS_LOST));
  PLAT_EventDispatch();
  EXPECT_FALSE(PLAT_KeyIsDown(PLAT_VK_SHIFT));

  // Key codes this large must neither be recorded as down nor disturb the lookup.
  PLAT_EventPost(Event(PLAT_EV_KEY_DOWN, 1000));
  PLAT_EventPost(Event(PLAT_EV_KEY_DOWN, UINT32_MAX));
  PLAT_EventDispatch();
  EXPECT_FALSE(PLAT_KeyIsDown(1000));
  EXPECT_FALSE(PLAT_KeyIsDown(UINT32_MAX));
}

TEST_F(PlatEventsTest, PenFollowsPenEvents) {
  int32_t x = -1, y = -1;
  EXPECT_FALSE(PLAT_PenIsDown(&x, &y));

  PLAT_EventPost(Event(PLAT_EV_PEN_DOWN, 0, 10, 20));
  PLAT_EventDispatch();
  EXPECT_TRUE(PLAT_PenIsDown(&x, &y));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);

  PLAT_EventPost(Event(PLAT_EV_PEN_MOVE, 0, 15, 25));
  PLAT_EventDispatch();
  EXPECT_TRUE(PLAT_PenIsDown(&x, &y));
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 25);

  PLAT_EventPost(Event(PLAT_EV_PEN_UP, 0, 30, 40));
  PLAT_EventDispatch();
  // The position is filled in even when the pen is up, here with the point where it was lifted.
  // Either pointer may be null.
  EXPECT_FALSE(PLAT_PenIsDown(&x, &y));
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  EXPECT_FALSE(PLAT_PenIsDown(nullptr, nullptr));
}

TEST_F(PlatEventsTest, RestartingThePlatformForgetsInputAndTimers) {
  PLAT_EventPost(Event(PLAT_EV_KEY_DOWN, PLAT_VK_CONTROL));
  PLAT_EventPost(Event(PLAT_EV_PEN_DOWN, 0, 5, 5));
  PLAT_EventPost(Char('x'));
  PLAT_TimerStart(7, 10);
  PLAT_InitHeadless();
  EXPECT_FALSE(PLAT_KeyIsDown(PLAT_VK_CONTROL));
  EXPECT_FALSE(PLAT_PenIsDown(nullptr, nullptr));
  PLAT_ClockAdvance(100);
  // The count of 0 covers both the waiting x and the timer, which would have been due after 10 ms.
  EXPECT_EQ(PLAT_EventDispatch(), 0);
  EXPECT_TRUE(g_delivered.empty());
}

// ---------------------------------------------------------------------------
// The headless backend's script

class PlatHeadlessScriptTest : public PlatEventsTest {
 protected:
  // The platform is shut down before standard input is put back, since a script may be read from
  // it. The base class then starts the plain headless platform again for the next test.
  void TearDown() override {
    PLAT_Shutdown();
    RestoreStandardInput();
    if (!scriptPath_.empty()) unlink(scriptPath_.c_str());
    PlatEventsTest::TearDown();
  }

  void RunScript(const std::string& script) {
    char path[] = "/tmp/plat-script-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    scriptPath_ = path;
    std::ofstream(scriptPath_) << script;
    StartOn(path);
  }

  // The script is standard input: a pipe of which the test keeps the end
  // it writes to, the way a terminal or another program would.
  void RunStandardInput() {
    // The original standard input is kept in savedInput_ while the pipe's read end takes its
    // place. The write end stays open here, so the platform does not see the end of the script.
    ASSERT_EQ(pipe(input_), 0);
    savedInput_ = dup(STDIN_FILENO);
    ASSERT_EQ(dup2(input_[0], STDIN_FILENO), STDIN_FILENO);
    StartOn("-");
  }

  void StartOn(const char* script) {
    std::string program = "quillometer", option = "--headless", path = script;
    char* argv[] = {program.data(), option.data(), path.data(), nullptr};
    ASSERT_EQ(PLAT_Init(3, argv), -1);
    ASSERT_TRUE(PLAT_IsHeadless());
    // Set after the start, so the procedure is in place before the first dispatch of the script's
    // events.
    PLAT_WindowProcSet(RecordingProc);
  }

  void RestoreStandardInput() {
    // savedInput_ below 0 means nothing is replaced, which lets a test restore the input itself
    // and TearDown call this again.
    if (savedInput_ < 0) return;
    dup2(savedInput_, STDIN_FILENO);
    close(savedInput_);
    for (int end : input_) close(end);
    savedInput_ = -1;
  }

  // Runs the program's idle loop until the script asks it to close; the
  // ticks of the close request, counted from the start.
  static uint32_t RunUntilClose() {
    const uint32_t start = PLAT_Ticks();
    // Waiting only after an empty dispatch keeps the clock from running past events still to be
    // handled. The limit of 1000 rounds ends a run whose close never comes; UINT32_MAX then fails
    // the caller's comparison too.
    for (int round = 0; round < 1000; ++round) {
      if (PLAT_EventDispatch() == 0) PLAT_EventWait(1000);
      if (!g_delivered.empty() && g_delivered.back().event.kind == PLAT_EV_CLOSE) {
        return g_delivered.back().ticks - start;
      }
    }
    ADD_FAILURE() << "the script never asked to close";
    return UINT32_MAX;
  }

  std::string scriptPath_;
  int input_[2] = {-1, -1};
  int savedInput_ = -1;
};

TEST_F(PlatHeadlessScriptTest, WaitLetsTheClockRunAndQuitCloses) {
  // The close comes at 250, after the ticks at 100 and 200; the 5000 after quit is never waited
  // for.
  RunScript("# a comment, then a blank line\n\nwait 250\nquit\nwait 5000\n");
  const uint32_t start = PLAT_Ticks();
  PLAT_TimerStart(7, 100);
  EXPECT_EQ(RunUntilClose(), 250u);
  EXPECT_EQ(TimerTrace(start), "T7@100 T7@200");
  EXPECT_EQ(PLAT_Shutdown(), 0);
}

TEST_F(PlatHeadlessScriptTest, TheEndOfTheScriptClosesAndKeepsAsking) {
  RunScript("wait 30");
  EXPECT_EQ(RunUntilClose(), 30u);
  // With the record cleared, the second run has to find a new close request, and it comes without
  // the clock moving.
  g_delivered.clear();
  EXPECT_EQ(RunUntilClose(), 0u);
  EXPECT_EQ(PLAT_Shutdown(), 0);
}

TEST_F(PlatHeadlessScriptTest, ACommentStartsAnywhereOnALine) {
  // The waits add up to 20 + 30 = 50. No blank is needed before the #, so a#b types only the a.
  RunScript("wait 20 # let it run\nwait 30# and on\n  # indented\ntype Tea # for two\ntype a#b\nquit # done\n");
  EXPECT_EQ(RunUntilClose(), 50u);
  EXPECT_EQ(Trace(), "T e a a close") << "the blanks before a comment are not typed";
  EXPECT_EQ(PLAT_Shutdown(), 0);
}

TEST_F(PlatHeadlessScriptTest, LinesComeAsTheyAreWrittenToStandardInput) {
  RunStandardInput();
  const std::string lines = "wait 40\nquit\n";
  ASSERT_EQ(write(input_[1], lines.data(), lines.size()), ssize_t(lines.size()));
  EXPECT_EQ(RunUntilClose(), 40u);
  EXPECT_EQ(PLAT_Shutdown(), 0);
}

// A run blocked on a script line that does not come ends at the signal, as
// on a close request, and with status 0; the signal's own handling comes
// back when the run ends.
TEST_F(PlatHeadlessScriptTest, ACloseSignalEndsARunWaitingForItsScript) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    g_delivered.clear();
    RunStandardInput();
    // The signal comes from a second thread because this one is blocked reading a pipe into which
    // nothing is written.
    std::thread interrupter([signal] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      kill(getpid(), signal);
    });
    RunUntilClose();
    interrupter.join();
    EXPECT_EQ(Trace(), "close");
    EXPECT_EQ(PLAT_Shutdown(), 0);
    RestoreStandardInput();
    struct sigaction handling{};
    // A null new action only reads the current handling, which has to be the default again after
    // the shutdown.
    sigaction(signal, nullptr, &handling);
    EXPECT_EQ(handling.sa_handler, SIG_DFL);
  }
}

TEST_F(PlatHeadlessScriptTest, AnOverlongLineIsAnError) {
  RunScript("wait 20\n" + std::string(70000, 'x') + "\nwait 1000\n");
  // The wait of 20 before the long line still runs, the 1000 after it does not; the failure shows
  // in the exit status.
  EXPECT_EQ(RunUntilClose(), 20u);
  EXPECT_EQ(PLAT_Shutdown(), 1);
}

TEST_F(PlatHeadlessScriptTest, BadCommandsCloseWithAFailure) {
  // An unknown command, a missing, negative, surplus or non-numeric argument, a wait one
  // millisecond longer than a day, and a word after quit. Each must close at 20, before the wait
  // of 1000 that follows it.
  const char* scripts[] = {"jump 10\n",  "wait\n",          "wait -5\n", "wait 10 20\n",
                           "wait ten\n", "wait 86400001\n", "quit now\n"};
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    g_delivered.clear();
    RunScript(std::string("wait 20\n") + script + "wait 1000\n");
    EXPECT_EQ(RunUntilClose(), 20u);
    EXPECT_EQ(PLAT_Shutdown(), 1);
    // scriptPath_ holds only the latest path, so each file is removed before the next script
    // replaces it.
    unlink(scriptPath_.c_str());
  }
}

}  // namespace
