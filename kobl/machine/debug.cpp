/*
 * Formats a debug line into a fixed buffer and hands it to a channel: a message box, the console,
 * or a sink that a higher layer has installed. The shared record lives in a state block, so
 * DBG_Init must run before printing or installing sinks, and DBG_Shutdown drops the sinks with it.
 * A print resolves the channel, formats the text, emits it and only then records the line.
 * DBG_SetMode matches keys one at a time against a sequence; completing it switches the debug
 * level, which decides whether lower-case channel codes resolve.
 */
#include "machine/debug.h"

#include <array>
#include <cstring>

#include "machine/state.h"
#include "machine/textconv.h"
#include "machine/timesecs.h"
#include "plat/platform.h"

namespace {

struct DebugState {
  FourCharCode channel;  // the current channel; 0 is the Null channel
  int16_t lastLine;
  uint32_t modeWord;     // debug level << 16 | position in the toggle sequence
  DbgSink textSink;      // writes the 'TEXT' channel; null until the file layer runs
  DbgScreenSink screenSink;  // draws the 'SCRN' channel; null until text drawing runs
};

struct Channel {
  FourCharCode code;
  const char* name;
  const char* description;
  int16_t columns;
  int16_t capability;
};

// In index order: 0 Null, 1 Screen, 2 Text File, 3 Reporter, 4 MessageBox.
constexpr std::array<Channel, 6> kChannels = {{
    {0, "Null", "Discards debug text", 0, 0},
    {FCC("SCRN"), "Screen", "Draws debug text directly to screen display", 32, 1},
    {FCC("TEXT"), "Text File", "Outputs debug text to file in root of first stdio-capable device", 0, 3},
    {FCC("REPO"), "Reporter", "Outputs debug text to simulator console", 0, 3},
    {FCC("MBOX"), "MessageBox", "Outputs text to a popup window", 0, 0},
    {FCC("MEMO"), "", "", 0, 0},
}};
// 'MEMO' lies behind this limit, so it can be found by its code but not by an index.
constexpr FourCharCode kIndexedChannels = 5;

constexpr size_t kLineMax = 255;
constexpr uint32_t kToggleHoldMs = 1000;
constexpr char kMessageBoxTitle[] = "KOBL Debug Output";

DebugState* State() { return SYS_StateFind<DebugState>(DBG_STATE_KEY); }

uint16_t DebugLevel(const DebugState& state) { return uint16_t(state.modeWord >> 16); }

const Channel* FindChannel(FourCharCode code) {
  for (const Channel& channel : kChannels) {
    if (channel.code == code) return &channel;
  }
  return nullptr;
}

// Lower-case codes stand for their upper-case channel while debug mode is on.
FourCharCode UpperCase(FourCharCode code) { return code & ~0x20202020u; }

bool IsConditional(FourCharCode code) {
  constexpr FourCharCode kConditional[] = {FCC("memo"), FCC("repo"), FCC("scrn"), FCC("text")};
  for (FourCharCode conditional : kConditional) {
    if (code == conditional) return true;
  }
  return false;
}

// Numbers below kIndexedChannels pick a table entry directly; four-character codes are far larger,
// so the two cannot collide. state may be null, and then the lower-case codes find nothing.
const Channel* Resolve(FourCharCode code, const DebugState* state) {
  if (code < kIndexedChannels) return &kChannels[code];
  if (IsConditional(code)) {
    return state && DebugLevel(*state) != 0 ? FindChannel(UpperCase(code)) : nullptr;
  }
  return FindChannel(code);
}

// At a scale metric of 256 a line is 11 high, which gives 160 / 11 = 14 rows. A metric too small
// for a line height of 1 gives 0 rows instead of a division by zero.
int16_t ScreenRows() {
  const int lineHeight = 11 * PLAT_ScaleMetric() / 256;
  return int16_t(lineHeight > 0 ? 160 / lineHeight : 0);
}

// The screen line of a 'SCRN' print; -1 when the screen has no rows.
int16_t ScreenLine(int16_t line, int16_t lastLine) {
  const int16_t rows = ScreenRows();
  if (rows <= 0) return -1;
  // With 14 rows and lastLine 13, a negative line becomes 14, which is out of range and wraps to
  // 0. An explicit line past the last row also goes to 0.
  const int32_t at = line < 0 ? int32_t(lastLine) + 1 : line;
  return int16_t(at >= 0 && at < rows ? at : 0);
}

ErrCode Emit(const Channel& channel, const char* text, int16_t column, int16_t startVolume, int16_t line,
             const DebugState& state) {
  switch (channel.code) {
    case FCC("MBOX"): {
      const WideChar* title = STR_ToWideTemp(kMessageBoxTitle);
      PLAT_MessageBox(title, STR_ToWideTemp(text));
      break;
    }
    case FCC("REPO"):
      if (PLAT_Verbose()) PLAT_ConsoleWrite(STR_ToWideTemp(text));
      break;
    case FCC("TEXT"):
      if (state.textSink) return state.textSink(text, startVolume, line, state.lastLine);
      break;
    case FCC("SCRN"):
      if (state.screenSink && line >= 0) return state.screenSink(text, column, line);
      break;
    default:
      break;
  }
  return ERR_NONE;
}

void Toggle(DebugState& state, int32_t level) {
  const bool turnOn = DebugLevel(state) == 0 && level != 0;
  if (turnOn) {
    // Replacing the whole word also restarts the key sequence: level 2 gives 0x00020000, position
    // 0.
    state.modeWord = uint32_t(level) << 16;
    DBG_Print(FCC("SCRN"), 0, 0, -1, "Debug Mode On (level %ld) ", level);
  } else {
    state.modeWord = 0;
    // The upper-case code is needed here: the level is already 0, so 'scrn' would no longer
    // resolve.
    DBG_Print(FCC("SCRN"), 0, 0, -1, "Debug Mode Off ");
  }
  TIME_Sleep(kToggleHoldMs);
}

}  // namespace

ErrCode DBG_Init() {
  // SYS_StateNew does not look for an existing key, so this test keeps a repeated start from
  // adding a second block. Starts are not counted; one DBG_Shutdown ends the module.
  if (State()) return ERR_NONE;
  DebugState* state = nullptr;
  return SYS_StateNew(&state, DBG_STATE_KEY, sizeof(DebugState)) ? ERR_DBG_NO_MEMORY : ERR_NONE;
}

void DBG_Shutdown() { SYS_StateDelete(DBG_STATE_KEY); }

ErrCode DBG_ChannelInfo(FourCharCode channel, FourCharCode* code, const char** name,
                        const char** description, int16_t* columns, int16_t* rows,
                        int16_t* capability) {
  const Channel* found = Resolve(channel, State());
  if (!found) return ERR_DBG_BAD_CHANNEL;
  if (code) *code = found->code;
  if (name) *name = found->name;
  if (description) *description = found->description;
  if (columns) *columns = found->columns;
  if (rows) *rows = found->code == FCC("SCRN") ? ScreenRows() : 0;
  if (capability) *capability = found->capability;
  return ERR_NONE;
}

ErrCode DBG_PrintArgs(FourCharCode channel, int16_t column, int16_t startVolume, int16_t line,
                      const char* format, const StrArg* args, size_t count) {
  DebugState* state = State();
  if (!state) return ERR_DBG_NOT_STARTED;
  const Channel* target = Resolve(channel == 0 ? state->channel : channel, state);
  if (!target) return ERR_DBG_BAD_CHANNEL;
  // The extra place holds the NUL that follows up to kLineMax characters.
  char text[kLineMax + 1];
  STR_FormatArgs(text, kLineMax, format, args, count);
  if (target->code == FCC("SCRN")) line = ScreenLine(line, state->lastLine);
  const ErrCode result = Emit(*target, text, column, startVolume, line, *state);
  // Stored after Emit, because the text sink is given the previous line number. It is stored even
  // when the sink reports an error.
  state->lastLine = line;
  return result;
}

void DBG_SinkSet(FourCharCode channel, DbgSink sink) {
  DebugState* state = State();
  if (state && channel == FCC("TEXT")) state->textSink = sink;
}

void DBG_ScreenSinkSet(DbgScreenSink sink) {
  if (DebugState* state = State()) state->screenSink = sink;
}

uint16_t DBG_SetMode(char key, const char* sequence, int32_t level) {
  DebugState* state = State();
  if (!state) return 0;
  const size_t length = sequence ? std::strlen(sequence) : 0;
  if (length == 0) return DebugLevel(*state);
  size_t position = state->modeWord & 0xFF;
  // For the sequence "abc", the keys a, b, c move the position to 1, 2, 3, and 3 equals the
  // length, so the mode toggles. A wrong key returns to 0 and is not tried as a new first key. The
  // length test covers a caller that passes a shorter sequence than before.
  position = position < length && key == sequence[position] ? position + 1 : 0;
  state->modeWord = (state->modeWord & ~0xFFu) | uint32_t(position & 0xFF);
  if (position == length) Toggle(*state, level);
  return DebugLevel(*state);
}
