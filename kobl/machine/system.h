// Queries about the device and its owner, and the dispatch of the
// window's waiting messages.
#pragma once

#include "machine/types.h"

// The platform's start from the command line: -1 to run the program, or the
// exit status to end with at once. The stop returns the exit status.
int SYS_PlatformStart(int argc, char** argv);
int SYS_PlatformStop();
// The start of a command-line tool: the platform's options at the front of
// argv, then a subcommand, whose index is stored in *next. -1 to go on, or
// the exit status to end with at once.
int SYS_ToolStart(int argc, char** argv, int* next);

// The program file (a native path), whose name names the program folder; a
// tool that works on the program's data names the program's file instead of
// its own before it starts the library.
const char* SYS_ProgramFile();
void SYS_ProgramFileSet(const char* path);
// Whether the program folder in the data folder can hold the program's
// files, with the reason on standard error when not. Creates nothing.
bool SYS_DataFolderCheck();

// A message box with an OK button; without a window, the text goes to
// standard error.
void SYS_MessageBox(const WideChar* title, const WideChar* text);
// Opens the web address (8-bit text) in the desktop's browser; false when
// there is none to open it in, or it is no http or https address.
bool SYS_OpenAddress(const char* address);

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

// The window's messages. The platform's events are turned into these in the
// runtime core, so that no layer above it depends on the platform's types.
enum SysMessageKind : uint16_t {
  SYS_MSG_PEN_DOWN,
  SYS_MSG_PEN_MOVE,
  SYS_MSG_PEN_UP,
  SYS_MSG_RIGHT_UP,      // the secondary button released
  SYS_MSG_KEY_DOWN,      // key: a Windows CE virtual key number
  SYS_MSG_KEY_UP,
  SYS_MSG_CHAR,          // key: a 16-bit character
  SYS_MSG_FOCUS_GAINED,
  SYS_MSG_FOCUS_LOST,
  SYS_MSG_MINIMISED,
  SYS_MSG_SIZE_CHANGED,  // x, y: the new screen width and height
  SYS_MSG_PAINT,
  SYS_MSG_CLOSE,
  SYS_MSG_TIMER,         // key: the timer's identifier
  SYS_MSG_RESTORED,      // shown again after SYS_MSG_MINIMISED
};

enum : uint32_t {
  SYS_MOD_SHIFT = 0x1,
  SYS_MOD_CONTROL = 0x2,
  SYS_MOD_ALT = 0x4,
};

struct SysMessage {
  SysMessageKind kind;
  bool doubleTap;      // a pen-down close to the last one in time and place
  int32_t x, y;        // pen position in screen pixels, or size
  uint32_t key;
  uint32_t modifiers;  // SYS_MOD_* held at the time of the message
};

// The routine that receives every dispatched message; null for none.
using SysMessageProc = void (*)(const SysMessage& message);
void SYS_MessageProcSet(SysMessageProc proc);
// Dispatches every waiting message; with none waiting, waits up to 100 ms.
void SYS_Yield();
// Dispatches every waiting message and returns at once: the one call by
// which long work (a report's passes, the card sync's scans) lets the user
// interface run between two of its steps. The number dispatched.
int32_t SYS_DispatchWaiting();
