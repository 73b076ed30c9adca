// Event listeners and broadcast. Modules register callbacks for events
// (four-character codes such as 'SUSP' and 'TIMR'); a broadcast calls the
// application's system hook and then every matching callback.
//
// The table is allocated from the C library rather than with MEM_Alloc: it
// outlives the memory module and is released by the program's entry routine
// at the very end.
#pragma once

#include <cstdint>

#include "machine/types.h"

using SysListener = int32_t (*)(FourCharCode event, uintptr_t arg1, uintptr_t user, uintptr_t arg2);
using SysSystemHook = int32_t (*)(FourCharCode event, uintptr_t arg2);

// The application's system hook, called first by every broadcast; null = none.
void SYS_HookSet(SysSystemHook hook);

// Appends an entry. Fails silently when memory runs out (or for a null
// callback); nothing relies on registration succeeding.
void SYS_ListenerAdd(FourCharCode event, SysListener callback, uintptr_t user);
// Removes every entry with this event code and callback.
void SYS_ListenerRemove(FourCharCode event, SysListener callback);

// Calls the hook with (event, arg2), then every callback registered for the
// event in table order as callback(event, arg1, user, arg2). A callback may
// add or remove listeners. ERR_NONE if a callback was called, else
// ERR_CORE_UNHANDLED.
ErrCode SYS_Broadcast(FourCharCode event, uintptr_t arg1, uintptr_t arg2);

// Releases the table; the program's entry routine calls it last.
void SYS_ListenerFreeTable();
