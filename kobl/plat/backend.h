// The two backends behind the platform interface: a real SDL window, or the
// headless backend with a memory screen, a script for input and a settable
// clock. Only the platform layer's own files include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "plat/platform.h"

// A RIFF WAVE that PLAT_WaveParse found sound: samples points into the
// bytes it was given, a whole number of frames.
struct PlatWave {
  const uint8_t* samples = nullptr;
  size_t size = 0;            // bytes of samples
  uint16_t channels = 0;      // 1 or 2
  uint16_t bitsPerSample = 0; // 8 (unsigned) or 16 (signed, little-endian)
  uint32_t sampleRate = 0;    // frames a second
};

struct PlatBackend {
  bool (*windowOpen)(const std::string& titleUtf8);
  void (*windowClose)();
  void (*windowRaise)();
  void (*present)();  // shows the screen pixels
  void (*presentArea)(int x, int y, int width, int height);  // an area inside the screen
  // Moves waiting input into the event queue, waiting at most waitMs for
  // the first of it.
  void (*pump)(uint32_t waitMs);
  void (*messageBox)(const std::string& titleUtf8, const std::string& textUtf8);
  void (*shutdown)();
  // The system's clipboard as UTF-8; false when the backend has none (the
  // process-wide store then holds the text).
  bool (*clipboardSet)(const std::string& textUtf8);
  bool (*clipboardGet)(std::string* textUtf8);
  // Starts playing a checked wave at once, cutting the sound still playing;
  // drops it silently without an audio device.
  void (*soundPlay)(const PlatWave& wave);
  bool (*capsLockIsOn)();
};

extern const PlatBackend kSdlBackend;
extern const PlatBackend kHeadlessBackend;

const PlatBackend& PLAT_Backend();

// Headless: the script to read ("" for none). False when it cannot be opened.
bool PLAT_HeadlessOpenScript(const std::string& path);

// Event queue, timers and input state (events.cpp).
void PLAT_EventQueue(const PlatEvent& event);  // also tracks keys and pen
bool PLAT_EventWaiting();
void PLAT_EventReset();
// Milliseconds until the next timer is due (0 when one is due now), or
// UINT32_MAX when no timer runs.
uint32_t PLAT_TimerNextDue();

// Keys (keys.cpp). The character a key sends beside its key event on any
// layout (Backspace, Tab, Enter, Escape, Control and a letter), or 0.
uint32_t PLAT_KeyCharacter(uint32_t virtualKey, uint32_t modifiers);
// The character a letter, digit or the space bar types on a US layout, or 0.
uint32_t PLAT_KeyTypedCharacter(uint32_t virtualKey, uint32_t modifiers);
// The virtual key of a name ("Enter", "F1", "a"), case aside; 0 for none.
uint32_t PLAT_KeyByName(std::string_view name);

// Screen pixels (screen.cpp) and their showing (present.cpp).
void PLAT_ScreenResize(int width, int height);
void PLAT_ScreenRelease();
void PLAT_ScreenPresentForget();  // drops the marked changes and the count
// Updates of the window since the screen opened: a test's measure of
// frames.
uint32_t PLAT_ScreenPresentCount();

// Clock (clock.cpp).
void PLAT_ClockStart(bool settable, const PlatCalendar* start);

// Instance lock (instance.cpp): answers raise requests that are waiting.
void PLAT_InstancePoll();

// Sound (sound.cpp). False for bytes that are not a wave the platform plays.
bool PLAT_WaveParse(const uint8_t* bytes, size_t size, PlatWave* out);
void PLAT_SoundReset();  // the played count back to 0

// The process-wide clipboard (clipboard.cpp), for a backend without one of
// the system's.
void PLAT_ClipboardStoreSet(const std::string& textUtf8);
const std::string& PLAT_ClipboardStore();

// A failure that must end the program with a non-zero status.
void PLAT_SetFailed();
