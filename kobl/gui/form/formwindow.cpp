// The window's messages while forms run: the window procedure notes input
// for the form loop (keys into the input queue, pen messages into the pen
// queue) and takes care of the window's own events at once.
#include <algorithm>

#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "gui/input/input.h"
#include "machine/listener.h"
#include "machine/system.h"
#include "machine/textconv.h"
#include "machine/timesecs.h"

namespace {

constexpr uint32_t kLoopTimer = 1;
constexpr uint32_t kBackgroundLimitMs = 180000;
constexpr uint32_t kLibraryTimerMark = (uint32_t('T') << 8) | uint32_t('M');

enum : uint32_t {
  kVkBack = 8, kVkTab = 9, kVkReturn = 13, kVkEscape = 27, kVkPageUp = 33, kVkPageDown = 34, kVkEnd = 35,
  kVkHome = 36, kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkSelect = 41, kVkDelete = 46,
  kVkApps = 93, kVkF1 = 112, kVkF5 = 116, kVkAlt = 18, kVkLeftAlt = 164, kVkRightAlt = 165,
};

// The input module's modifier word for the message's modifiers.
uint32_t ModifierWord(uint32_t modifiers) {
  uint32_t word = 0;
  if (modifiers & SYS_MOD_SHIFT) word |= INPUT_MOD_SHIFT;
  if (modifiers & SYS_MOD_CONTROL) word |= INPUT_MOD_CONTROL;
  if (modifiers & SYS_MOD_ALT) word |= INPUT_MOD_ALT;
  return word;
}

bool IsAlt(uint32_t key) { return key == kVkAlt || key == kVkLeftAlt || key == kVkRightAlt; }

bool QueuedAsPlatformKey(uint32_t key) {
  return key == kVkPageUp || key == kVkPageDown || key == kVkEnd || key == kVkHome || (key >= kVkLeft && key <= kVkDown) ||
         key == kVkSelect || key == kVkDelete || key == kVkApps || (key >= kVkF1 && key <= kVkF5);
}

// Input counts the background time of a window still minimised again from
// now; it never stops the count.
void Input(GuiState* state) {
  state->backgroundSince = state->minimised ? std::max(TIME_Ticks(), uint32_t(1)) : 0;
}

void KeyDown(GuiState* state, const SysMessage& message) {
  Input(state);
  const uint32_t key = message.key;
  const uint32_t modifiers = ModifierWord(message.modifiers);
  if (IsAlt(key)) {
    state->altAlone = true;
    return;
  }
  state->altAlone = false;
  state->letterKeyDown = key >= 'A' && key <= 'Z' ? key : 0;
  if (key == kVkTab && (message.modifiers & SYS_MOD_SHIFT)) {
    INPUT_Push(GUI_KEY_PREVIOUS, key, modifiers, INPUT_KIND_PLATFORM_KEY);
  } else if (key == kVkTab && (message.modifiers & SYS_MOD_CONTROL)) {
    INPUT_Push(GUI_KEY_NEXT, key, modifiers, INPUT_KIND_PLATFORM_KEY);
  } else if (QueuedAsPlatformKey(key)) {
    INPUT_Push(key, key, modifiers, INPUT_KIND_PLATFORM_KEY);
  }
}

// Alt pressed and let go alone opens the menus, as desktops do; Alt with
// another key (an arrow moving by word) does not.
void KeyUp(GuiState* state, const SysMessage& message) {
  if (!IsAlt(message.key) || !state->altAlone) return;
  state->altAlone = false;
  INPUT_Push(GUI_KEY_MENU, message.key, 0, INPUT_KIND_PLATFORM_KEY);
}

void Character(GuiState* state, const SysMessage& message) {
  Input(state);
  state->altAlone = false;
  const bool control = (message.modifiers & SYS_MOD_CONTROL) != 0;
  const uint32_t modifiers = ModifierWord(message.modifiers);
  const uint32_t wide = message.key;
  // Control-I, -M and -H give the characters of Tab, Enter and Backspace:
  // they are letters only when the letter's key went down.
  const bool letter = wide >= 1 && wide <= 26 && state->letterKeyDown == 'A' + wide - 1;
  if (wide == kVkTab && !letter && (message.modifiers & (SYS_MOD_SHIFT | SYS_MOD_CONTROL))) return;
  const bool editing = wide == kVkTab || wide == kVkReturn || wide == kVkBack;
  if (control && wide >= 1 && wide <= 26 && (!editing || letter)) {
    // A shortcut runs only from the form loop, never inside other work.
    if (state->yieldingLoop != 0) {
      state->shortcut = char('a' + wide - 1);
      state->shortcutModifiers = modifiers;
    }
    return;
  }
  const uint8_t character = wide <= 0xFF ? uint8_t(wide) : STR_NarrowChar(WideChar(wide));
  if (character == 0 || (wide > 0xFF && character == '?')) return;
  const bool editingKey = character == kVkBack || character == kVkTab || character == kVkReturn ||
                          character == kVkEscape || character == '\n';
  if (character < 0x20 && !editingKey) return;
  INPUT_Push(character, wide, modifiers, INPUT_KIND_CHARACTER);
}

void KeepPen(GuiState* state, uint16_t kind, int32_t x, int32_t y) {
  if (state->penCount == state->pens.size()) return;
  state->pens[state->penCount++] = GuiPenEvent{kind, x, y};
}

void Pen(GuiState* state, const SysMessage& message) {
  Input(state);
  state->penX = message.x;
  state->penY = message.y;
  switch (message.kind) {
    case SYS_MSG_PEN_DOWN:
      state->penDown = true;
      state->penDownSince = TIME_Ticks();
      // Taps while other work lets messages through are dropped: commands
      // run only from the form loop.
      state->penTaken = state->yieldingLoop != 0 || state->popupTracking;
      if (state->penTaken) KeepPen(state, SYS_MSG_PEN_DOWN, message.x, message.y);
      break;
    case SYS_MSG_PEN_MOVE:
      if (state->penTaken) KeepPen(state, SYS_MSG_PEN_MOVE, message.x, message.y);
      break;
    case SYS_MSG_PEN_UP:
      state->penDown = false;
      if (state->popupTracking && !state->penTaken) {
        // The pen went down before the pop-up opened: its lifting is kept
        // for the form, after the pop-up.
        state->penUpHeld = true;
        state->heldX = message.x;
        state->heldY = message.y;
      } else if (state->penTaken) {
        KeepPen(state, SYS_MSG_PEN_UP, message.x, message.y);
      }
      state->penTaken = false;
      break;
    default:
      if (state->yieldingLoop != 0) KeepPen(state, SYS_MSG_RIGHT_UP, message.x, message.y);
      break;
  }
}

void Timer(GuiState* state, const SysMessage& message) {
  if ((message.key >> 16) == kLibraryTimerMark) {
    if (state->libraryTimerCount < state->libraryTimers.size()) {
      state->libraryTimers[state->libraryTimerCount++] = uint16_t(message.key & 0xFFFF);
    }
    return;
  }
  if (message.key != kLoopTimer) return;
  if (state->penUpHeld && !state->popupTracking) {
    state->penUpHeld = false;
    KeepPen(state, SYS_MSG_PEN_UP, state->heldX, state->heldY);
  }
  state->tickDue = true;
  // Only a minimised window counts as in the background: a desktop window
  // that lost the focus is still in sight.
  if (state->minimised && state->backgroundSince != 0 && TIME_Ticks() - state->backgroundSince > kBackgroundLimitMs) {
    state->quit = true;
  }
}

void WindowProc(const SysMessage& message) {
  GuiState* state = GUI_State();
  if (!state) return;
  switch (message.kind) {
    case SYS_MSG_CLOSE: state->quit = true; break;
    case SYS_MSG_MINIMISED:
      state->minimised = true;
      state->backgroundSince = std::max(TIME_Ticks(), uint32_t(1));
      SYS_Broadcast(FCC("SUSP"), 0, 0);
      break;
    case SYS_MSG_RESTORED:
      state->minimised = false;
      Input(state);
      break;
    case SYS_MSG_FOCUS_GAINED: Input(state); break;
    case SYS_MSG_FOCUS_LOST: SYS_Broadcast(FCC("SUSP"), 0, 0); break;
    case SYS_MSG_SIZE_CHANGED: GUI_FormRelayoutAll(); break;
    case SYS_MSG_PAINT:
      Input(state);
      FORM_RepaintAll();
      break;
    case SYS_MSG_KEY_DOWN: KeyDown(state, message); break;
    case SYS_MSG_KEY_UP: KeyUp(state, message); break;
    case SYS_MSG_CHAR: Character(state, message); break;
    case SYS_MSG_TIMER: Timer(state, message); break;
    default: Pen(state, message); break;
  }
}

}  // namespace

void FORM_WindowProcInstall() { SYS_MessageProcSet(WindowProc); }

void FORM_WindowProcRemove() { SYS_MessageProcSet(nullptr); }
