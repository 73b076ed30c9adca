// The input module's queue, translation and state of the pen and keys.
#include "gui/input/input.h"

#include <array>
#include <cstring>
#include <string>

#include "file/fileio.h"
#include "file/resource.h"
#include "gui/input/keymap.h"
#include "machine/debug.h"
#include "machine/memory.h"
#include "machine/state.h"
#include "machine/strformat.h"
#include "machine/system.h"

namespace {

constexpr VolumeIndex kMapVolume = 0;
constexpr const char* kMapFolder = "!";

struct QueueEntry {
  uint32_t code, key, modifiers;
  uint16_t kind;
};

struct InputState {
  std::array<QueueEntry, INPUT_QUEUE_MAX> queue;
  uint32_t oldest, count;
  char* mappingText;  // a MEM block ending in a NUL
  // The keys of the modifier word that INPUT_State gave and that have been
  // held ever since: a held key is told once, not at every look.
  uint32_t toldHeld;
  bool (*isDown)(uint32_t virtualKey);
  bool (*penDown)(int32_t* x, int32_t* y);
  void (*pump)();
  void (*wait)(uint32_t ms);
};

InputState* State() { return SYS_StateFind<InputState>(INPUT_STATE_KEY); }

struct ModifierKey {
  uint32_t virtualKey, bit;
};
constexpr std::array kModifierKeys = {
    ModifierKey{INPUT_VK_ESCAPE, INPUT_MOD_ESCAPE},
    ModifierKey{INPUT_VK_PAGE_UP, INPUT_MOD_PAGE_UP},
    ModifierKey{INPUT_VK_PAGE_DOWN, INPUT_MOD_PAGE_DOWN},
    ModifierKey{INPUT_VK_F1, INPUT_MOD_F1},
    ModifierKey{INPUT_VK_F1 + 1, INPUT_MOD_F2},
    ModifierKey{INPUT_VK_F1 + 2, INPUT_MOD_F3},
    ModifierKey{INPUT_VK_F1 + 3, INPUT_MOD_F4},
    ModifierKey{INPUT_VK_F5, INPUT_MOD_F5},
    ModifierKey{INPUT_VK_HOME, INPUT_MOD_HOME},
    ModifierKey{INPUT_VK_CANCEL, INPUT_MOD_CANCEL},
    ModifierKey{INPUT_VK_SHIFT, INPUT_MOD_SHIFT},
    ModifierKey{INPUT_VK_CONTROL, INPUT_MOD_CONTROL},
    ModifierKey{INPUT_VK_ALT, INPUT_MOD_ALT},
};

struct NamePair {
  uint32_t from, to;
};
constexpr std::array kPhysicalNames = {
    NamePair{2, FCC("MENU")},
    NamePair{INPUT_VK_APPS, FCC("MENU")},
    NamePair{INPUT_VK_LEFT_ALT, FCC("MENU")},
    NamePair{INPUT_VK_RIGHT_ALT, FCC("MENU")},
    NamePair{INPUT_VK_CANCEL, FCC("BACK")},
    NamePair{INPUT_VK_PAGE_UP, FCC("SUP ")},
    NamePair{INPUT_VK_PAGE_DOWN, FCC("SDWN")},
    NamePair{INPUT_VK_END, FCC("LNCH")},
    NamePair{INPUT_VK_HOME, FCC("PSEL")},
    NamePair{INPUT_VK_SELECT, FCC("PSEL")},
    NamePair{INPUT_VK_LEFT, FCC("PLFT")},
    NamePair{INPUT_VK_UP, FCC("PUP ")},
    NamePair{INPUT_VK_RIGHT, FCC("PRGT")},
    NamePair{INPUT_VK_DOWN, FCC("PDWN")},
    NamePair{INPUT_VK_DELETE, 127},
    NamePair{INPUT_VK_F1, FCC("APP1")},
    NamePair{INPUT_VK_F1 + 1, FCC("APP2")},
    NamePair{INPUT_VK_F1 + 2, FCC("APP3")},
    NamePair{INPUT_VK_F1 + 3, FCC("APP4")},
    NamePair{INPUT_VK_F5, FCC("APP5")},
};
constexpr std::array kDefaultActions = {
    NamePair{FCC("PSEL"), FCC("SLCT")}, NamePair{FCC("PUP "), FCC("MVUP")}, NamePair{FCC("PDWN"), FCC("MVDN")},
    NamePair{FCC("PLFT"), FCC("MVLF")}, NamePair{FCC("PRGT"), FCC("MVRT")}, NamePair{FCC("SUP "), FCC("SCUP")},
    NamePair{FCC("SDWN"), FCC("SCDN")}, NamePair{FCC("PHLD"), FCC("SEL2")}, NamePair{FCC("JHLD"), FCC("SEL2")},
    NamePair{FCC("POFF"), FCC("DOZE")}, NamePair{FCC("PONN"), FCC("WAKE")}, NamePair{FCC("MREC"), FCC("RCRD")},
    NamePair{FCC("JSEL"), FCC("SLCT")}, NamePair{FCC("JUP "), FCC("SCUP")}, NamePair{FCC("JUP2"), FCC("SCUP")},
    NamePair{FCC("JDWN"), FCC("SCDN")}, NamePair{FCC("JDN2"), FCC("SCDN")},
};

template <size_t N>
uint32_t Looked(const std::array<NamePair, N>& table, uint32_t from) {
  for (const NamePair& pair : table) {
    if (pair.from == from) return pair.to;
  }
  return from;
}

std::string BuiltInText() {
  ResRef ref = nullptr;
  const auto* bytes = reinterpret_cast<const char*>(RES_Get(&ref, RES_TYPE_STRING, FCC("KMAP")));
  std::string text = bytes ? std::string(bytes, strnlen(bytes, RES_Size(ref))) : std::string();
  RES_Release(&ref);
  return text;
}

// The mapping file's text up to its first NUL; empty when there is no
// file, it cannot be read whole or it is larger than a mapping ever is.
std::string FileText() {
  char name[FILE_NAME_MAX + 1];
  STR_Format(name, FILE_NAME_MAX, INPUT_MAP_FILE_FORMAT, SYS_AppCreator());
  FileRef* file = nullptr;
  if (FILE_Open(&file, kMapVolume, kMapFolder, name, FILE_MODE_READ) != ERR_NONE) return {};
  const int32_t size = FILE_Size(file);
  std::string text;
  if (size > INPUT_MAP_FILE_MAX) {
    DBG_Print(FCC("REPO"), 0, 0, -1, "INPUT_Init: '%s' has %ld bytes, more than %ld: not used\n", name, size,
              INPUT_MAP_FILE_MAX);
  } else if (size > 0) {
    text.resize(size_t(size));
    if (FILE_Read(file, text.data(), size) != size) text.clear();
  }
  FILE_Close(&file);
  return text.substr(0, strnlen(text.c_str(), text.size()));
}

ErrCode KeepText(InputState* state, const std::string& text) {
  const ErrCode error = MEM_Alloc(&state->mappingText, int32_t(text.size() + 1), 0, 0, 0, MEM_HERE);
  if (error != ERR_NONE) return error;
  std::memcpy(state->mappingText, text.c_str(), text.size() + 1);
  return ERR_NONE;
}

uint32_t NameOf(const InputState& state, FourCharCode set, const QueueEntry& entry) {
  FourCharCode named = 0;
  if (KEYMAP_FindKey(state.mappingText, set, entry.code, entry.modifiers, &named)) return named;
  return INPUT_PhysicalName(entry.code);
}

uint32_t Translated(const InputState& state, FourCharCode set, const QueueEntry& entry) {
  if (set == INPUT_SET_RAW) return entry.code;
  FourCharCode action = 0;
  if (entry.kind == INPUT_KIND_CHARACTER) {
    return KEYMAP_FindAction(state.mappingText, set, entry.code, &action) ? action : entry.code;
  }
  const uint32_t name = NameOf(state, set, entry);
  return KEYMAP_FindAction(state.mappingText, set, name, &action) ? action : INPUT_DefaultAction(name);
}

struct Look {
  bool penDown;
  int32_t x, y;
  uint32_t held;  // the modifier word of every key held
};

Look LookNow(const InputState& state) {
  Look look{};
  if (state.penDown) look.penDown = state.penDown(&look.x, &look.y);
  look.held = INPUT_Modifiers();
  return look;
}

bool Satisfied(const InputState& state, uint32_t flags, const Look& look, uint32_t untold) {
  const bool penDownWait = (flags & INPUT_WAIT_PEN_DOWN) && state.penDown;
  const bool keyWait = (flags & INPUT_WAIT_KEY) && state.isDown;
  const bool downOrKey = !(penDownWait || keyWait) || (penDownWait && look.penDown) || (keyWait && untold != 0);
  const bool penUp = !(flags & INPUT_WAIT_PEN_UP) || !look.penDown;
  const bool noKey = !(flags & INPUT_WAIT_NO_KEY) || look.held == 0;
  return downOrKey && penUp && noKey;
}

}  // namespace

ErrCode INPUT_Init() {
  if (State()) return ERR_NONE;
  const std::string text = KEYMAP_Choose(BuiltInText(), FileText());
  InputState* state = nullptr;
  ErrCode error = SYS_StateNew(&state, INPUT_STATE_KEY, sizeof(InputState));
  if (error != ERR_NONE) return error;
  error = KeepText(state, text);
  if (error != ERR_NONE) SYS_StateDelete(INPUT_STATE_KEY);
  return error;
}

void INPUT_Shutdown() {
  InputState* state = State();
  if (!state) return;
  MEM_Free(&state->mappingText, 0, MEM_HERE);
  SYS_StateDelete(INPUT_STATE_KEY);
}

const char* INPUT_MappingText() {
  const InputState* state = State();
  return state ? state->mappingText : "";
}

ErrCode INPUT_Push(uint32_t code, uint32_t key, uint32_t modifiers, uint16_t kind) {
  InputState* state = State();
  if (!state) return ERR_INPUT_NOT_STARTED;
  if (kind != INPUT_KIND_CHARACTER && kind != INPUT_KIND_PLATFORM_KEY) return ERR_INPUT_BAD_PARAMETERS;
  if (state->count == INPUT_QUEUE_MAX) return ERR_INPUT_QUEUE_FULL;
  state->queue[(state->oldest + state->count) % INPUT_QUEUE_MAX] = QueueEntry{code, key, modifiers, kind};
  ++state->count;
  return ERR_NONE;
}

uint32_t INPUT_Pending() {
  const InputState* state = State();
  return state ? state->count : 0;
}

ErrCode INPUT_Next(FourCharCode set, uint32_t* code, uint32_t* key, uint32_t* modifiers) {
  InputState* state = State();
  if (!state) return ERR_INPUT_NOT_STARTED;
  if (state->count == 0) return ERR_INPUT_QUEUE_EMPTY;
  const QueueEntry entry = state->queue[state->oldest];
  state->oldest = (state->oldest + 1) % INPUT_QUEUE_MAX;
  --state->count;
  if (code) *code = Translated(*state, set, entry);
  if (key) *key = entry.key;
  if (modifiers) *modifiers = entry.modifiers;
  return ERR_NONE;
}

uint32_t INPUT_PhysicalName(uint32_t virtualKey) { return Looked(kPhysicalNames, virtualKey); }

uint32_t INPUT_DefaultAction(uint32_t name) { return Looked(kDefaultActions, name); }

void INPUT_KeyStateSourceSet(bool (*isDown)(uint32_t virtualKey)) {
  if (InputState* state = State()) state->isDown = isDown;
}

void INPUT_PenStateSourceSet(bool (*penDown)(int32_t* x, int32_t* y)) {
  if (InputState* state = State()) state->penDown = penDown;
}

void INPUT_PumpSet(void (*pump)(), void (*wait)(uint32_t ms)) {
  if (InputState* state = State()) {
    state->pump = pump;
    state->wait = wait;
  }
}

uint32_t INPUT_Modifiers() {
  const InputState* state = State();
  if (!state || !state->isDown) return 0;
  uint32_t word = 0;
  for (const ModifierKey& key : kModifierKeys) {
    if (state->isDown(key.virtualKey)) word |= key.bit;
  }
  return word;
}

uint32_t INPUT_State(uint32_t flags, int32_t* x, int32_t* y, uint32_t* modifiers) {
  for (;;) {
    InputState* state = State();
    if (!state) return 0;
    if (state->pump) state->pump();
    state = State();
    if (!state) return 0;
    const Look look = LookNow(*state);
    state->toldHeld &= look.held;
    const uint32_t untold = look.held & ~state->toldHeld;
    if (Satisfied(*state, flags, look, untold)) {
      state->toldHeld |= untold;
      if (x) *x = look.x;
      if (y) *y = look.y;
      if (modifiers) *modifiers = untold;
      return (look.penDown ? INPUT_RESULT_PEN_DOWN : INPUT_RESULT_PEN_UP) |
             (untold ? INPUT_RESULT_KEY : INPUT_RESULT_NO_KEY);
    }
    if (state->wait) state->wait(INPUT_STATE_POLL_MS);
  }
}
