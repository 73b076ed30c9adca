#include "machine/listener.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

struct ListenerEntry {
  SysListener callback;
  uintptr_t user;
  FourCharCode event;
  uint32_t reserved;
};

ListenerEntry* gListeners = nullptr;
uint16_t gListenerCount = 0;
SysSystemHook gHook = nullptr;

}  // namespace

void SYS_HookSet(SysSystemHook hook) { gHook = hook; }

// The table grows by exactly one entry per registration; there are only a
// handful of listeners.
void SYS_ListenerAdd(FourCharCode event, SysListener callback, uintptr_t user) {
  if (callback == nullptr || gListenerCount == std::numeric_limits<uint16_t>::max()) return;
  auto* grown = static_cast<ListenerEntry*>(std::malloc((gListenerCount + 1) * sizeof(ListenerEntry)));
  if (grown == nullptr) return;
  std::copy_n(gListeners, gListenerCount, grown);
  std::free(gListeners);
  gListeners = grown;
  gListeners[gListenerCount++] = ListenerEntry{callback, user, event, 0};
}

// The last entry fills each freed slot and is not examined again in this pass.
void SYS_ListenerRemove(FourCharCode event, SysListener callback) {
  for (uint16_t i = 0; i < gListenerCount; ++i) {
    if (gListeners[i].callback == callback && gListeners[i].event == event) {
      gListeners[i] = gListeners[--gListenerCount];
    }
  }
}

// The table and its count are read afresh for every entry because a callback
// may change them.
ErrCode SYS_Broadcast(FourCharCode event, uintptr_t arg1, uintptr_t arg2) {
  if (gHook != nullptr) gHook(event, arg2);
  bool called = false;
  for (uint16_t i = 0; i < gListenerCount; ++i) {
    const ListenerEntry entry = gListeners[i];
    if (entry.event != event) continue;
    entry.callback(event, arg1, entry.user, arg2);
    called = true;
  }
  return called ? ERR_NONE : ERR_CORE_UNHANDLED;
}

void SYS_ListenerFreeTable() {
  std::free(gListeners);
  gListeners = nullptr;
  gListenerCount = 0;
}
