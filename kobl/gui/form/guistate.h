// The forms module's state block, shared by the module's own files.
#pragma once

#include <array>
#include <cstdint>

#include "gui/form/form.h"

// A pen message kept for the form loop: the window procedure only notes
// input; the loop acts on it, so that no handler runs inside another's
// long work.
struct GuiPenEvent {
  uint16_t kind;  // SYS_MSG_PEN_DOWN, _MOVE, _UP, _RIGHT_UP
  int32_t x, y;   // screen pixels
};

constexpr size_t GUI_PEN_QUEUE = 32;

struct GuiState {
  int32_t unitScale;
  int32_t screenWidth, screenHeight;
  int32_t nonClientWidth, nonClientHeight;  // the window's frame and bars
  int32_t formsLoaded;
  Form* top;                  // the newest open form
  bool quit;                  // the window was closed: forms return STOP
  bool popupTracking;         // a menu or a pop-up list runs its own loop
  bool minimised;
  uint32_t backgroundSince;   // ticks when the window was minimised
  int32_t penX, penY;
  bool penDown;
  uint32_t penDownSince;      // ticks when the pen went down
  bool penUpHeld;             // a pen-up kept for the next timer message
  int32_t heldX, heldY;
  bool clickMuted;
  int32_t loopDepth;          // GUI_FormRun calls running
  int32_t yieldingLoop;       // the loop whose wait dispatches messages now, 0 for none
  std::array<GuiPenEvent, GUI_PEN_QUEUE> pens;
  size_t penCount;
  bool penTaken;              // the last pen-down was kept for the loop
  bool tickDue;               // the loop timer fired: the loop sends the tick
  std::array<uint16_t, 8> libraryTimers;  // 'TM' timers fired, for the loop to broadcast
  size_t libraryTimerCount;
  bool altAlone;              // Alt went down and no other key since
  uint32_t letterKeyDown;     // the letter key ('A'..'Z') that went down last, 0 after another key
  char shortcut;              // a Control-letter for the loop's menu bar, 0 for none
  uint32_t shortcutModifiers;  // the modifier word it came with
};

GuiState* GUI_State();
