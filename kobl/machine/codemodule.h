// Code modules: a routine of the program wrapped in a small handle so that
// callers can treat it like a separately loaded module of a given kind.
#pragma once

#include <cstdint>

#include "machine/types.h"

// No variable was given for the handle.
constexpr ErrCode ERR_CORE_BAD_ARGUMENT = 0xF101;

using SysCodeRoutine = int32_t (*)(int32_t, void* argBlock, int32_t);

struct SysCodeHandle {
  SysCodeRoutine routine;
  FourCharCode kind;
};

// Wraps routine in a handle of kind 'code' (allocated with MEM_Alloc) and
// reports the kind 'dflt' in *kind (kind may be null). Without a routine:
// ERR_CORE_NO_ROUTINE and kind 'none'; without memory: ERR_CORE_NO_MEMORY;
// without out: ERR_CORE_BAD_ARGUMENT.
// *out is null after a failure. id names the module and is not used further.
ErrCode SYS_CodeOpen(SysCodeHandle** out, FourCharCode id, SysCodeRoutine routine, FourCharCode* kind);
// routine(0, argBlock, 0) when the handle's kind is 'code' or 0, else 0.
int32_t SYS_CodeCall(SysCodeHandle* handle, void* argBlock);
// Frees the handle and clears the variable.
void SYS_CodeClose(SysCodeHandle** var);
// Open, call, close: the routine's result, or 0 when it could not be opened.
int32_t SYS_CodeRun(FourCharCode id, SysCodeRoutine routine, void* argBlock);
