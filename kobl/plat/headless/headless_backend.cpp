// The headless backend: no window, a screen in memory, the settable clock,
// and input read from a script, one command per line. Pen and key commands
// put the events a window would send into the event queue; "wait MS" lets
// the program run for MS milliseconds of the clock; "focus", "blur",
// "minimise", "restore" and "resize WxH" send what the window system sends;
// "shot FILE" writes the screen as a PNG file; "clipboard TEXT" fills the
// clipboard for the program to paste; the end of the script, or
// "quit", asks the program to close. Upper layers add commands of their
// own. A '#' starts a comment anywhere on a line. With --verbose every
// event dispatched is traced on standard error, for tests that check what
// the input did.
//
// The script is read through its file descriptor, waiting with poll beside
// the pipe that SIGTERM and SIGINT write into, so that a run waiting for a
// line on standard input still ends at once, and ends as a close request:
// the program stops as it always does and saves what it holds.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <string_view>
#include <vector>

#include "plat/backend.h"
#include "plat/internal.h"

namespace {

// The events of one script command that a window would send at different
// moments: each group is queued by its own pump, so that the program sees
// the pen down (or the key held) before it is released.
using EventGroup = std::vector<PlatEvent>;

// The script's lines as they come from a file, a pipe or a terminal.
struct ScriptInput {
  int fd = -1;
  bool ownsFd = false;
  std::string pending;  // bytes read past the last line handed out
  bool atEnd = false;
};

// A command an upper layer added.
struct AddedCommand {
  std::string name;
  PlatScriptRun run;
  void* context;
};

struct HeadlessState {
  bool scripted = false;           // false: no script, waits just pass time
  int lineNumber = 0;
  bool ended = false;              // the script asked to close, ended or failed
  uint32_t waitUntil = 0;          // the clock tick a "wait" runs to
  bool waiting = false;
  std::deque<EventGroup> later;    // groups still to queue, in order
  bool tappedBefore = false;       // a pen went down before, at lastTap*
  uint32_t lastTapTicks = 0;
  int32_t lastTapX = 0, lastTapY = 0;
  std::vector<AddedCommand> added;  // the last added is asked first
};

// A pen-down this close to the previous one in time and place is a double
// tap, as the window system's double click.
constexpr uint32_t kDoubleTapMs = 500;
constexpr int32_t kDoubleTapDistance = 32;
// A script is text; a longer line is some other file given by mistake.
constexpr size_t kLongestLine = 65536;
constexpr size_t kReadPiece = 4096;
// Words quoted in an error message are cut to this many characters.
constexpr size_t kQuotedChars = 24;

HeadlessState g_headless;
// Apart from the rest of the state, which is reset by assigning it fresh.
ScriptInput g_input;
volatile std::sig_atomic_t g_closeSignal = 0;
int g_signalPipe[2] = {-1, -1};

void OnCloseSignal(int) {
  g_closeSignal = 1;
  const int saved = errno;
  const char byte = 1;
  const ssize_t written = write(g_signalPipe[1], &byte, 1);
  (void)written;
  errno = saved;
}

void SetCloseSignals(void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void CloseSignalPipe() {
  for (int& end : g_signalPipe) {
    if (end >= 0) close(end);
    end = -1;
  }
}

bool OpenSignalPipe() {
  CloseSignalPipe();
  return pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

void CloseInput(ScriptInput& input) {
  if (input.ownsFd && input.fd >= 0) close(input.fd);
  input.fd = -1;
  input.ownsFd = false;
  input.pending.clear();
  input.atEnd = false;
}

enum class LineRead { kLine, kEnd, kInterrupted, kTooLong };

// The next line without its line feed; the last line of a file needs none.
// Waits for input, and returns kInterrupted once a close signal came, even
// with lines still at hand: the program is leaving.
LineRead ReadLine(ScriptInput& input, std::string* line) {
  for (;;) {
    if (g_closeSignal) return LineRead::kInterrupted;
    const size_t feed = input.pending.find('\n');
    if (feed != std::string::npos || (input.atEnd && !input.pending.empty())) {
      const size_t length = feed == std::string::npos ? input.pending.size() : feed;
      if (length > kLongestLine) return LineRead::kTooLong;
      line->assign(input.pending, 0, length);
      input.pending.erase(0, feed == std::string::npos ? length : length + 1);
      return LineRead::kLine;
    }
    if (input.atEnd) return LineRead::kEnd;
    if (input.pending.size() > kLongestLine) return LineRead::kTooLong;
    pollfd waits[2] = {{input.fd, POLLIN, 0}, {g_signalPipe[0], POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      input.atEnd = true;
      continue;
    }
    if (waits[1].revents) return LineRead::kInterrupted;
    if (!waits[0].revents) continue;
    char piece[kReadPiece];
    const ssize_t got = read(input.fd, piece, sizeof piece);
    if (got > 0) {
      input.pending.append(piece, size_t(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      input.atEnd = true;
    }
  }
}

void QueueClose() {
  PlatEvent event{};
  event.kind = PLAT_EV_CLOSE;
  PLAT_EventQueue(event);
}

// A word of the script in quotes for a message: short, and every byte
// outside printable ASCII as \xNN, so that a binary file given as a
// script cannot fill the terminal or drive it.
std::string Quoted(std::string_view word) {
  std::string text = "'";
  for (size_t i = 0; i < word.size() && i < kQuotedChars; ++i) {
    const auto byte = uint8_t(word[i]);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '\'') {
      text += char(byte);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    }
  }
  return text + (word.size() > kQuotedChars ? "'..." : "'");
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

PlatEvent MakeEvent(PlatEventKind kind, int32_t x = 0, int32_t y = 0, uint32_t key = 0, uint32_t modifiers = 0) {
  PlatEvent event{};
  event.kind = kind;
  event.x = x;
  event.y = y;
  event.key = key;
  event.modifiers = modifiers;
  return event;
}

void QueueGroup(const EventGroup& group) {
  for (const PlatEvent& event : group) PLAT_EventQueue(event);
}

// Queues the first group now and keeps the others for the following pumps.
void QueueSteps(std::vector<EventGroup> steps) {
  if (steps.empty()) return;
  QueueGroup(steps.front());
  g_headless.later.insert(g_headless.later.end(), steps.begin() + 1, steps.end());
}

// "X Y": a point on the screen and nothing after it.
bool ParsePoint(std::istringstream& args, int32_t* x, int32_t* y) {
  long long px = -1, py = -1;
  std::string rest;
  if (!(args >> px >> py) || (args >> rest)) return false;
  if (px < 0 || py < 0 || px >= PLAT_ScreenWidth() || py >= PLAT_ScreenHeight()) return false;
  *x = int32_t(px);
  *y = int32_t(py);
  return true;
}

bool PointOrError(std::istringstream& args, const char* command, int32_t* x, int32_t* y) {
  if (ParsePoint(args, x, y)) return true;
  ScriptError(std::string(command) + " needs X and Y inside the " + std::to_string(PLAT_ScreenWidth()) + "x" +
              std::to_string(PLAT_ScreenHeight()) + " screen");
  return false;
}

PlatEvent PenDown(int32_t x, int32_t y) {
  PlatEvent event = MakeEvent(PLAT_EV_PEN_DOWN, x, y);
  const uint32_t now = PLAT_Ticks();
  event.doubleTap = g_headless.tappedBefore && now - g_headless.lastTapTicks <= kDoubleTapMs &&
                    std::abs(x - g_headless.lastTapX) <= kDoubleTapDistance &&
                    std::abs(y - g_headless.lastTapY) <= kDoubleTapDistance;
  g_headless.tappedBefore = true;
  g_headless.lastTapTicks = now;
  g_headless.lastTapX = x;
  g_headless.lastTapY = y;
  return event;
}

// The point of a pen command, when the pen is down or up as the command
// needs. A command runs only once the groups of the one before are all
// queued, so the queue's pen state is the script's.
bool PenPoint(std::istringstream& args, const char* command, bool needsPenDown, int32_t* x, int32_t* y) {
  if (!PointOrError(args, command, x, y)) return false;
  if (PLAT_PenIsDown(nullptr, nullptr) == needsPenDown) return true;
  ScriptError(std::string(command) + (needsPenDown ? " needs the pen down" : " while the pen is down"));
  return false;
}

void CommandTap(std::istringstream& args) {
  int32_t x = 0, y = 0;
  if (PenPoint(args, "tap", false, &x, &y)) QueueSteps({{PenDown(x, y)}, {MakeEvent(PLAT_EV_PEN_UP, x, y)}});
}

void CommandDown(std::istringstream& args) {
  int32_t x = 0, y = 0;
  if (PenPoint(args, "down", false, &x, &y)) QueueSteps({{PenDown(x, y)}});
}

void CommandMove(std::istringstream& args) {
  int32_t x = 0, y = 0;
  if (PenPoint(args, "move", true, &x, &y)) QueueSteps({{MakeEvent(PLAT_EV_PEN_MOVE, x, y)}});
}

void CommandUp(std::istringstream& args) {
  int32_t x = 0, y = 0;
  if (PenPoint(args, "up", true, &x, &y)) QueueSteps({{MakeEvent(PLAT_EV_PEN_UP, x, y)}});
}

struct Modifier {
  std::string_view name;
  uint32_t flag;
  uint32_t virtualKey;
};

constexpr Modifier kModifiers[] = {
    {"shift", PLAT_MOD_SHIFT, PLAT_VK_LSHIFT},
    {"ctrl", PLAT_MOD_CONTROL, PLAT_VK_LCONTROL},
    {"alt", PLAT_MOD_ALT, PLAT_VK_LALT},
};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// "key [MODIFIER+]...NAME": the modifiers go down first and up last, as
// fingers on a keyboard do.
void CommandKey(std::istringstream& args) {
  std::string keys, rest;
  if (!(args >> keys) || (args >> rest)) {
    ScriptError("key needs one key name, such as Enter, Ctrl+S or F1");
    return;
  }
  uint32_t modifiers = 0;
  std::vector<uint32_t> held;
  size_t plus = 0;
  while ((plus = keys.find('+')) != std::string::npos && plus + 1 < keys.size()) {
    const std::string name = Lower(keys.substr(0, plus));
    const auto modifier = std::find_if(std::begin(kModifiers), std::end(kModifiers),
                                       [&](const Modifier& m) { return m.name == name; });
    if (modifier == std::end(kModifiers)) {
      ScriptError("unknown modifier " + Quoted(keys.substr(0, plus)));
      return;
    }
    modifiers |= modifier->flag;
    held.push_back(modifier->virtualKey);
    keys.erase(0, plus + 1);
  }
  const uint32_t virtualKey = PLAT_KeyByName(keys);
  if (!virtualKey) {
    ScriptError("unknown key " + Quoted(keys));
    return;
  }
  const uint32_t typed = PLAT_KeyTypedCharacter(virtualKey, modifiers);
  const uint32_t character = typed ? typed : PLAT_KeyCharacter(virtualKey, modifiers);
  EventGroup press, release;
  for (const uint32_t key : held) press.push_back(MakeEvent(PLAT_EV_KEY_DOWN, 0, 0, key, modifiers));
  press.push_back(MakeEvent(PLAT_EV_KEY_DOWN, 0, 0, virtualKey, modifiers));
  if (character) press.push_back(MakeEvent(PLAT_EV_CHAR, 0, 0, character, modifiers));
  release.push_back(MakeEvent(PLAT_EV_KEY_UP, 0, 0, virtualKey, modifiers));
  for (auto key = held.rbegin(); key != held.rend(); ++key) {
    release.push_back(MakeEvent(PLAT_EV_KEY_UP, 0, 0, *key, modifiers));
  }
  QueueSteps({press, release});
}

// "type TEXT": the text after one blank, as characters typed without keys
// (UTF-8 in the script, 16-bit characters in the events). The blanks in
// front of a comment are not typed.
void CommandType(std::istringstream& args, bool commented) {
  std::string text;
  std::getline(args, text);
  if (commented) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  }
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  if (text.empty()) {
    ScriptError("type needs a text");
    return;
  }
  std::vector<PlatChar> units(text.size() + 1);
  const size_t count = PLAT_Utf16FromUtf8(text, units.data(), units.size());
  EventGroup typed;
  for (size_t i = 0; i < count; ++i) typed.push_back(MakeEvent(PLAT_EV_CHAR, 0, 0, units[i]));
  QueueSteps({typed});
}

// "clipboard TEXT": puts the text after one blank on the clipboard, as
// another program's copy would, for the program to paste; with no text the
// clipboard is emptied. The blanks in front of a comment are not copied.
void CommandClipboard(std::istringstream& args, bool commented) {
  std::string text;
  std::getline(args, text);
  if (commented) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  }
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  PLAT_ClipboardStoreSet(text);
}

void CommandShot(std::istringstream& args) {
  std::string path, rest;
  if (!(args >> path) || (args >> rest)) {
    ScriptError("shot needs one file name");
    return;
  }
  int width = 0, height = 0, pitch = 0;
  const uint32_t* pixels = PLAT_ScreenPixels(&width, &height, &pitch);
  if (!pixels) {
    ScriptError("shot: the screen is not open");
    return;
  }
  if (!PLAT_PngWrite(path.c_str(), pixels, width, height, pitch)) ScriptError("shot: cannot write " + path);
}

// "focus", "blur", "minimise", "restore": what the window system sends
// when the window gains or loses the keyboard, or is minimised and shown
// again.
void QueueWindowEvent(std::istringstream& args, const char* command, PlatEventKind kind) {
  std::string rest;
  if (args >> rest) {
    ScriptError(std::string(command) + " takes no arguments");
    return;
  }
  QueueSteps({{MakeEvent(kind)}});
}

void CommandFocus(std::istringstream& args) { QueueWindowEvent(args, "focus", PLAT_EV_FOCUS_GAINED); }
void CommandBlur(std::istringstream& args) { QueueWindowEvent(args, "blur", PLAT_EV_FOCUS_LOST); }
void CommandMinimise(std::istringstream& args) { QueueWindowEvent(args, "minimise", PLAT_EV_MINIMISED); }
void CommandRestore(std::istringstream& args) { QueueWindowEvent(args, "restore", PLAT_EV_RESTORED); }

// The sizes a window may take, as --screen allows.
constexpr int kSmallestSide = 100, kLargestSide = 4096;

bool ParseSize(std::istringstream& args, int* width, int* height) {
  std::string size, rest;
  if (!(args >> size) || (args >> rest)) return false;
  int w = 0, h = 0;
  char x = 0, after = 0;
  if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &after) != 3 || x != 'x') return false;
  if (w < kSmallestSide || w > kLargestSide || h < kSmallestSide || h > kLargestSide) return false;
  *width = w;
  *height = h;
  return true;
}

// "resize WxH": the user gave the window a new size; the screen takes it,
// as it does in a window.
void CommandResize(std::istringstream& args) {
  int width = 0, height = 0;
  if (!ParseSize(args, &width, &height)) {
    ScriptError("resize needs a size WxH, each side " + std::to_string(kSmallestSide) + " to " +
                std::to_string(kLargestSide));
    return;
  }
  if (!PLAT_WindowIsOpen()) {
    ScriptError("resize: the screen is not open");
    return;
  }
  if (width == PLAT_ScreenWidth() && height == PLAT_ScreenHeight()) return;
  PLAT_ScreenResize(width, height);
  QueueSteps({{MakeEvent(PLAT_EV_SIZE_CHANGED, width, height)}});
}

struct Command {
  std::string_view name;
  void (*run)(std::istringstream& args);
};

constexpr Command kCommands[] = {
    {"tap", CommandTap},   {"down", CommandDown}, {"move", CommandMove}, {"up", CommandUp},
    {"key", CommandKey},   {"wait", CommandWait}, {"shot", CommandShot}, {"quit", CommandQuit},
    {"focus", CommandFocus}, {"blur", CommandBlur}, {"minimise", CommandMinimise}, {"restore", CommandRestore},
    {"resize", CommandResize},
};

// Whether a command an upper layer added took the line.
bool RunAddedCommand(const std::string& name, std::string arguments) {
  const size_t first = arguments.find_first_not_of(" \t");
  arguments.erase(0, first == std::string::npos ? arguments.size() : first);
  while (!arguments.empty() && (arguments.back() == ' ' || arguments.back() == '\t')) arguments.pop_back();
  // A command may add or remove commands as it runs.
  const std::vector<AddedCommand> added = g_headless.added;
  for (auto command = added.rbegin(); command != added.rend(); ++command) {
    if (command->name != name) continue;
    char error[256] = "";
    switch (command->run(command->context, arguments.c_str(), error, sizeof error)) {
      case PLAT_SCRIPT_DONE: return true;
      case PLAT_SCRIPT_FAILED:
        error[sizeof error - 1] = 0;
        ScriptError(name + ": " + (error[0] ? error : "failed"));
        return true;
      case PLAT_SCRIPT_PASS: break;
    }
  }
  return false;
}

void RunLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const size_t comment = line.find('#');
  const bool commented = comment != std::string::npos;
  if (commented) line.resize(comment);
  std::istringstream words(line);
  std::string name, rest;
  if (!(words >> name)) return;
  std::getline(words, rest);
  if (RunAddedCommand(name, rest)) return;
  std::istringstream args(rest);
  if (name == "type") {
    CommandType(args, commented);
    return;
  }
  if (name == "clipboard") {
    CommandClipboard(args, commented);
    return;
  }
  for (const Command& command : kCommands) {
    if (command.name == name) {
      command.run(args);
      return;
    }
  }
  ScriptError("unknown command " + Quoted(name));
}

// The end of the input closes the program, as a close signal does; the
// signal also ends the script, since the program is leaving.
void EndScript() {
  g_headless.ended = true;
  QueueClose();
}

// After the first close signal a second one ends the program at once, in
// case its stop does not come.
void TakeCloseSignal() {
  g_closeSignal = 0;
  SetCloseSignals(SIG_DFL);
  EndScript();
}

// Queues the next group of an earlier command, or reads script lines until
// one of them queues input or starts a wait.
void ReadScript() {
  if (!g_headless.later.empty()) {
    QueueGroup(g_headless.later.front());
    g_headless.later.pop_front();
    return;
  }
  std::string line;
  while (!g_headless.ended && !g_headless.waiting && !PLAT_EventWaiting()) {
    switch (ReadLine(g_input, &line)) {
      case LineRead::kLine:
        ++g_headless.lineNumber;
        RunLine(line);
        break;
      case LineRead::kTooLong:
        ++g_headless.lineNumber;
        ScriptError("the line is longer than " + std::to_string(kLongestLine) + " bytes");
        return;
      case LineRead::kEnd: EndScript(); return;
      case LineRead::kInterrupted: TakeCloseSignal(); return;
    }
  }
}

bool WindowOpen(const std::string&) { return true; }
void WindowClose() {}
void WindowRaise() {}
void Present() {}
void PresentArea(int, int, int, int) {}

void Pump(uint32_t waitMs) {
  if (g_closeSignal) {
    TakeCloseSignal();
    return;
  }
  if (!g_headless.scripted) {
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

// Without a window system the platform's own store is the clipboard, and
// sounds are only counted.
bool ClipboardSet(const std::string&) { return false; }
bool ClipboardGet(std::string*) { return false; }
void SoundPlay(const PlatWave&) {}
bool CapsLockIsOn() { return false; }

void Shutdown() {
  if (g_headless.scripted) SetCloseSignals(SIG_DFL);
  CloseInput(g_input);
  CloseSignalPipe();
  g_headless = HeadlessState{};
}

// A script that is a folder reads as nothing, which would pass for an
// empty script; it is refused as EISDIR.
bool OpenScriptFile(const std::string& path, ScriptInput* input) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status{};
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    const int reason = S_ISDIR(status.st_mode) ? EISDIR : errno;
    close(fd);
    errno = reason;
    return false;
  }
  input->fd = fd;
  input->ownsFd = true;
  return true;
}

}  // namespace

bool PLAT_ScriptCommandAdd(const char* name, PlatScriptRun run, void* context) {
  const std::string_view word = name ? name : "";
  const bool bad = word.empty() || !run || std::any_of(word.begin(), word.end(), [](char c) {
    return c == '#' || std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c));
  });
  if (bad) return false;
  g_headless.added.push_back({std::string(word), run, context});
  return true;
}

void PLAT_ScriptCommandRemove(const char* name, PlatScriptRun run, void* context) {
  std::erase_if(g_headless.added, [&](const AddedCommand& command) {
    return name && command.name == name && command.run == run && command.context == context;
  });
}

bool PLAT_HeadlessOpenScript(const std::string& path) {
  CloseInput(g_input);
  g_headless = HeadlessState{};
  g_closeSignal = 0;
  if (path.empty()) return true;
  if (path == "-") {
    g_input.fd = STDIN_FILENO;
  } else if (!OpenScriptFile(path, &g_input)) {
    return false;
  }
  if (!OpenSignalPipe()) {
    const int reason = errno;
    CloseInput(g_input);
    errno = reason;
    return false;
  }
  g_headless.scripted = true;
  // A scripted run ends normally when it is interrupted.
  SetCloseSignals(OnCloseSignal);
  return true;
}

const PlatBackend kHeadlessBackend = {WindowOpen,   WindowClose,  WindowRaise, Present,      PresentArea,
                                      Pump,         MessageBox,   Shutdown,    ClipboardSet, ClipboardGet,
                                      SoundPlay,    CapsLockIsOn};
