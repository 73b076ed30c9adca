// The state of keys and pen, the periodic timers, the clock, posted
// messages and the commands that upper layers add to headless scripts: the
// input services of the platform in the core's own types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/system.h"

// Whether a key is held, by its Windows CE virtual key number (the key of
// SYS_MSG_KEY_DOWN), as the dispatched and queued messages tell; false for
// numbers above 255. All keys count as up after SYS_MSG_FOCUS_LOST.
bool SYS_KeyIsDown(uint32_t virtualKey);
// Whether the pen is down; its last position into x and y (either may be
// null), in screen pixels.
bool SYS_PenIsDown(int32_t* x, int32_t* y);
// Whether Caps Lock is on, where the window system tells; false without a
// window. Caps Lock never sets SYS_MOD_SHIFT.
bool SYS_CapsLockIsOn();

// Periodic timers: each sends a SYS_MSG_TIMER message with its id as key
// every periodMs, never more than one waiting at a time. Starting a running
// timer restarts it; stopping takes its waiting message out of the queue.
// Up to 8 run at once; a ninth start is ignored.
void SYS_TimerStart(uint32_t id, uint32_t periodMs);
void SYS_TimerStop(uint32_t id);

// Milliseconds, wrapping at 2^32. In a headless run the clock is the
// settable one: it moves only when the program sleeps or waits.
uint32_t SYS_Ticks();
// Blocks for ms milliseconds without dispatching (moves the settable clock
// by ms at once).
void SYS_Sleep(uint32_t ms);

// Queues a message as if the window had sent it; it is dispatched in the
// next round. The key and pen state follow it as they follow the window's.
// A kind outside SysMessageKind is dropped.
void SYS_MessagePost(const SysMessage& message);

// Commands of the headless script that upper layers add ("tap @TAG",
// "dump FILE"). A command runs once the messages of the lines before it are
// dispatched and gets the text after its name, comments and outer blanks
// removed. SYS_SCRIPT_PASS leaves the line to the commands added before it,
// then to the built-in ones; SYS_SCRIPT_FAILED ends the script with the text
// the command wrote into error (at most errorSize bytes, NUL-terminated),
// and the run fails.
enum SysScriptResult { SYS_SCRIPT_DONE, SYS_SCRIPT_PASS, SYS_SCRIPT_FAILED };
using SysScriptRun = SysScriptResult (*)(void* context, const char* arguments, char* error, size_t errorSize);
// Adds the command NAME (one word, no '#', no blanks or control
// characters); the last one added is asked first. False for a bad name or
// no routine. The platform's start and stop drop every command.
bool SYS_ScriptCommandAdd(const char* name, SysScriptRun run, void* context);
// Removes every command added with this name, routine and context; a
// command may remove itself or another while it runs.
void SYS_ScriptCommandRemove(const char* name, SysScriptRun run, void* context);
