// The headless backend: no window, a screen in memory, the settable clock,
// and input read from a script, one command per line. A "wait MS" lets the
// program run for MS milliseconds of the clock; the end of the script, or
// "quit", asks the program to close.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>

#include "plat/backend.h"
#include "plat/internal.h"

namespace {

struct HeadlessState {
  std::unique_ptr<std::ifstream> file;
  std::istream* script = nullptr;  // null: no script, waits just pass time
  int lineNumber = 0;
  bool ended = false;              // the script asked to close, ended or failed
  uint32_t waitUntil = 0;          // the clock tick a "wait" runs to
  bool waiting = false;
};

HeadlessState g_headless;
volatile std::sig_atomic_t g_closeSignal = 0;

void OnCloseSignal(int) { g_closeSignal = 1; }

void QueueClose() {
  PlatEvent event{};
  event.kind = PLAT_EV_CLOSE;
  PLAT_EventQueue(event);
}

void ScriptError(const std::string& message) {
  std::fprintf(stderr, "%s: script line %d: %s\n", PLAT_ProgramName(), g_headless.lineNumber, message.c_str());
  PLAT_SetFailed();
  g_headless.ended = true;
  QueueClose();
}

bool ParseMilliseconds(std::istringstream& args, uint32_t* ms) {
  long long value = -1;
  std::string rest;
  if (!(args >> value) || (args >> rest) || value < 0 || value > 24LL * 3600 * 1000) return false;
  *ms = uint32_t(value);
  return true;
}

void CommandWait(std::istringstream& args) {
  uint32_t ms = 0;
  if (!ParseMilliseconds(args, &ms)) {
    ScriptError("wait needs a number of milliseconds (0 to 86400000)");
    return;
  }
  g_headless.waitUntil = PLAT_Ticks() + ms;
  g_headless.waiting = ms > 0;
}

void CommandQuit(std::istringstream& args) {
  std::string rest;
  if (args >> rest) {
    ScriptError("quit takes no arguments");
    return;
  }
  g_headless.ended = true;
  QueueClose();
}

struct Command {
  std::string_view name;
  void (*run)(std::istringstream& args);
};

constexpr Command kCommands[] = {
    {"wait", CommandWait},
    {"quit", CommandQuit},
};

void RunLine(const std::string& line) {
  std::istringstream args(line);
  std::string name;
  if (!(args >> name) || name[0] == '#') return;
  for (const Command& command : kCommands) {
    if (command.name == name) {
      command.run(args);
      return;
    }
  }
  ScriptError("unknown command '" + name + "'");
}

// Reads script lines until one of them queues input or starts a wait.
void ReadScript() {
  std::string line;
  while (!g_headless.ended && !g_headless.waiting && !PLAT_EventWaiting()) {
    if (!std::getline(*g_headless.script, line)) {
      g_headless.ended = true;
      QueueClose();
      return;
    }
    ++g_headless.lineNumber;
    RunLine(line);
  }
}

bool WindowOpen(const std::string&) { return true; }
void WindowClose() {}
void WindowRaise() {}
void Present() {}

void Pump(uint32_t waitMs) {
  if (g_closeSignal) {
    g_closeSignal = 0;
    QueueClose();
    return;
  }
  if (!g_headless.script) {
    PLAT_ClockAdvance(waitMs);
    return;
  }
  if (g_headless.waiting) {
    const int32_t left = int32_t(g_headless.waitUntil - PLAT_Ticks());
    if (left > 0) {
      PLAT_ClockAdvance(std::min(waitMs, uint32_t(left)));
      return;
    }
    g_headless.waiting = false;
  }
  if (waitMs == 0) return;
  if (g_headless.ended) {
    // The program goes on after its close request: it is asked again.
    QueueClose();
    return;
  }
  ReadScript();
}

void MessageBox(const std::string& title, const std::string& text) {
  std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
}

void Shutdown() {
  if (g_headless.script) {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
  }
  g_headless = HeadlessState{};
}

}  // namespace

bool PLAT_HeadlessOpenScript(const std::string& path) {
  g_headless = HeadlessState{};
  g_closeSignal = 0;
  if (path.empty()) return true;
  if (path == "-") {
    g_headless.script = &std::cin;
  } else {
    g_headless.file = std::make_unique<std::ifstream>(path);
    if (!*g_headless.file) return false;
    g_headless.script = g_headless.file.get();
  }
  // A scripted run ends normally when it is interrupted.
  std::signal(SIGTERM, OnCloseSignal);
  std::signal(SIGINT, OnCloseSignal);
  return true;
}

const PlatBackend kHeadlessBackend = {WindowOpen, WindowClose, WindowRaise, Present, Pump, MessageBox, Shutdown};
