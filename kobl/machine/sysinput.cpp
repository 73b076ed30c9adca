#include "machine/sysinput.h"

#include <string>
#include <map>
#include <optional>

#include "plat/platform.h"

namespace {

std::optional<PlatEventKind> EventKind(SysMessageKind kind) {
  switch (kind) {
    case SYS_MSG_PEN_DOWN: return PLAT_EV_PEN_DOWN;
    case SYS_MSG_PEN_MOVE: return PLAT_EV_PEN_MOVE;
    case SYS_MSG_PEN_UP: return PLAT_EV_PEN_UP;
    case SYS_MSG_RIGHT_UP: return PLAT_EV_RIGHT_UP;
    case SYS_MSG_KEY_DOWN: return PLAT_EV_KEY_DOWN;
    case SYS_MSG_KEY_UP: return PLAT_EV_KEY_UP;
    case SYS_MSG_CHAR: return PLAT_EV_CHAR;
    case SYS_MSG_FOCUS_GAINED: return PLAT_EV_FOCUS_GAINED;
    case SYS_MSG_FOCUS_LOST: return PLAT_EV_FOCUS_LOST;
    case SYS_MSG_MINIMISED: return PLAT_EV_MINIMISED;
    case SYS_MSG_SIZE_CHANGED: return PLAT_EV_SIZE_CHANGED;
    case SYS_MSG_PAINT: return PLAT_EV_PAINT;
    case SYS_MSG_CLOSE: return PLAT_EV_CLOSE;
    case SYS_MSG_TIMER: return PLAT_EV_TIMER;
    case SYS_MSG_RESTORED: return PLAT_EV_RESTORED;
  }
  return std::nullopt;
}

uint32_t EventModifiers(uint32_t modifiers) {
  uint32_t platform = 0;
  if (modifiers & SYS_MOD_SHIFT) platform |= PLAT_MOD_SHIFT;
  if (modifiers & SYS_MOD_CONTROL) platform |= PLAT_MOD_CONTROL;
  if (modifiers & SYS_MOD_ALT) platform |= PLAT_MOD_ALT;
  return platform;
}

// A script command as the upper layer added it. The platform holds only its
// number as the context, so that a command removed while another one runs
// (the platform still asks the commands of the line it started with) is
// found missing rather than read after its removal.
struct ScriptCommand {
  std::string name;
  SysScriptRun run;
  void* context;
};

std::map<uintptr_t, ScriptCommand> g_scriptCommands;
uintptr_t g_nextScriptCommand = 1;

PlatScriptResult RunScriptCommand(void* number, const char* arguments, char* error, size_t errorSize) {
  const auto found = g_scriptCommands.find(reinterpret_cast<uintptr_t>(number));
  if (found == g_scriptCommands.end()) return PLAT_SCRIPT_PASS;
  // Copied: the command may remove itself as it runs.
  const ScriptCommand command = found->second;
  switch (command.run(command.context, arguments, error, errorSize)) {
    case SYS_SCRIPT_DONE: return PLAT_SCRIPT_DONE;
    case SYS_SCRIPT_FAILED: return PLAT_SCRIPT_FAILED;
    case SYS_SCRIPT_PASS: break;
  }
  return PLAT_SCRIPT_PASS;
}

void* AsContext(uintptr_t number) { return reinterpret_cast<void*>(number); }

}  // namespace

bool SYS_KeyIsDown(uint32_t virtualKey) { return PLAT_KeyIsDown(virtualKey); }

bool SYS_PenIsDown(int32_t* x, int32_t* y) { return PLAT_PenIsDown(x, y); }

bool SYS_CapsLockIsOn() { return PLAT_CapsLockIsOn(); }

void SYS_TimerStart(uint32_t id, uint32_t periodMs) { PLAT_TimerStart(id, periodMs); }

void SYS_TimerStop(uint32_t id) { PLAT_TimerStop(id); }

uint32_t SYS_Ticks() { return PLAT_Ticks(); }

void SYS_Sleep(uint32_t ms) { PLAT_Sleep(ms); }

void SYS_MessagePost(const SysMessage& message) {
  const std::optional<PlatEventKind> kind = EventKind(message.kind);
  if (!kind) return;
  PLAT_EventPost(PlatEvent{*kind, message.doubleTap, message.x, message.y, message.key,
                           EventModifiers(message.modifiers)});
}

bool SYS_ScriptCommandAdd(const char* name, SysScriptRun run, void* context) {
  if (!run) return false;
  const uintptr_t number = g_nextScriptCommand++;
  if (!PLAT_ScriptCommandAdd(name, RunScriptCommand, AsContext(number))) return false;
  g_scriptCommands.emplace(number, ScriptCommand{name, run, context});
  return true;
}

void SYS_ScriptCommandRemove(const char* name, SysScriptRun run, void* context) {
  if (!name) return;
  std::erase_if(g_scriptCommands, [&](const auto& entry) {
    const ScriptCommand& command = entry.second;
    if (command.name != name || command.run != run || command.context != context) return false;
    PLAT_ScriptCommandRemove(name, RunScriptCommand, AsContext(entry.first));
    return true;
  });
}
