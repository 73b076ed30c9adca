// Module state blocks: each library module keeps its globals in one
// zero-filled block that it creates at start-up under its 16-bit key (the
// base of its error-code block) and finds again by that key.
//
// The blocks come from the C library, not from MEM_Alloc, because the memory
// module keeps its own state in one of them.
#pragma once

#include <cstdint>

#include "machine/types.h"

// Makes a new block without looking for an existing one; a module's start
// routine calls SYS_StateGet first. out: the address of the caller's pointer,
// which receives the zero-filled state area (16-byte aligned).
ErrCode SYS_StateNew(void* out, uint16_t key, uint32_t size);
ErrCode SYS_StateGet(void* out, uint16_t key);  // ERR_STATE_MISSING when none
ErrCode SYS_StateDelete(uint16_t key);          // ERR_STATE_MISSING when none

template <typename T>
T* SYS_StateFind(uint16_t key) {
  T* area = nullptr;
  return SYS_StateGet(&area, key) == ERR_NONE ? area : nullptr;
}
