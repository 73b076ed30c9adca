/*
 * Wraps a routine pointer in an allocated handle that can be opened, called with an argument block
 * and closed; SYS_CodeRun does all three in one call.
 */
#include "machine/codemodule.h"

#include "machine/memory.h"

namespace {

void ReportKind(FourCharCode* kind, FourCharCode value) {
  if (kind != nullptr) *kind = value;
}

}  // namespace

ErrCode SYS_CodeOpen(SysCodeHandle** out, FourCharCode, SysCodeRoutine routine, FourCharCode* kind) {
  if (out == nullptr) return ERR_CORE_BAD_ARGUMENT;
  *out = nullptr;
  if (routine == nullptr) {
    ReportKind(kind, FCC("none"));
    return ERR_CORE_NO_ROUTINE;
  }
  SysCodeHandle* handle = nullptr;
  if (MEM_Alloc(&handle, sizeof(SysCodeHandle), 0, 0, 0, MEM_HERE) != ERR_NONE) {
    return ERR_CORE_NO_MEMORY;
  }
  *handle = SysCodeHandle{routine, FCC("code")};
  *out = handle;
  // The kind reported here differs from the one kept in the handle, which is what SYS_CodeCall
  // checks.
  ReportKind(kind, FCC("dflt"));
  return ERR_NONE;
}

int32_t SYS_CodeCall(SysCodeHandle* handle, void* argBlock) {
  // A result of 0 is therefore ambiguous: the routine returned it, or it was not run.
  if (handle == nullptr || handle->routine == nullptr) return 0;
  if (handle->kind != FCC("code") && handle->kind != 0) return 0;
  return handle->routine(0, argBlock, 0);
}

void SYS_CodeClose(SysCodeHandle** var) {
  if (var != nullptr) MEM_Free(var, 0, MEM_HERE);
}

int32_t SYS_CodeRun(FourCharCode id, SysCodeRoutine routine, void* argBlock) {
  SysCodeHandle* handle = nullptr;
  // A failed open leaves no handle, so there is nothing to close.
  if (SYS_CodeOpen(&handle, id, routine, nullptr) != ERR_NONE) return 0;
  const int32_t result = SYS_CodeCall(handle, argBlock);
  SYS_CodeClose(&handle);
  return result;
}
