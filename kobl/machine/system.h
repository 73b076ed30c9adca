// Queries about the device and its owner, and the dispatch of the
// window's waiting messages.
#pragma once

#include "machine/types.h"
#include "plat/platform.h"

// The platform's start from the command line: -1 to run the program, or the
// exit status to end with at once. The stop returns the exit status.
int SYS_PlatformStart(int argc, char** argv);
int SYS_PlatformStop();

enum : int16_t {
  SYS_INFO_PLATFORM = 0,
  SYS_INFO_MAKER = 1,
  SYS_INFO_OS_VERSION = 4,
  SYS_INFO_BATTERY = 7,
  SYS_INFO_24_HOUR = 11,
};

constexpr uint16_t SYS_OWNER_NAME_MAX = 33;  // characters, without the NUL

uint32_t SYS_Info(int16_t kind);
// out holds SYS_OWNER_NAME_MAX + 1 bytes.
void SYS_OwnerName(char* out);

// The application's creator code, which names its files (preferences, key
// mappings, forms cache); the program sets it before it starts the library.
void SYS_AppCreatorSet(FourCharCode creator);
FourCharCode SYS_AppCreator();

// The window's messages, and the routine that receives them.
using SysMessage = PlatEvent;
using SysMessageProc = PlatWindowProc;
void SYS_MessageProcSet(SysMessageProc proc);
// Dispatches every waiting message; with none waiting, waits up to 100 ms.
void SYS_Yield();
// Dispatches every waiting message and returns at once: a long piece of
// work between two of its steps. The number dispatched.
int32_t SYS_DispatchWaiting();
