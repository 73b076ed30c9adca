// Tracked memory: every allocation of the library and the program goes
// through MEM_Alloc, so that MEM_Shutdown can release whatever is left and a
// debugger can tell from each block who asked for it.
//
// A block is one platform allocation laid out as
//   next, prev, self (pointers), size (int32), tag (u16), lock count (u16),
//   path length (u16), line (int32), source path area (NUL-terminated,
//   NUL-padded to a multiple of 4, absent when its length is 0),
//   reserved u16 (0), path length again (u16), data.
// The data always starts on a 16-byte boundary.
//
// Callers hold either a data pointer (handle flag bit 0 clear) or a handle,
// the block's own address (bit 0 set), and must tell MEM_Free which it is.
#pragma once

#include <cstdint>

#include "machine/types.h"

#define MEM_HERE __FILE__, __LINE__

// A null address was given where the caller's pointer variable belongs.
constexpr ErrCode ERR_MEM_BAD_ARGUMENT = 0xF201;

// Largest data area one block may have.
constexpr int32_t MEM_MAX_BLOCK_SIZE = 0x400000;

constexpr uint32_t MEM_ZERO_FILL = 0x1;  // zero flag bit 0
constexpr uint32_t MEM_HANDLE = 0x1;     // handle flag bit 0

// Starts the module, or adds one to its use count if it already runs.
ErrCode MEM_Init();
// Drops one use; the last one releases every block, newest first.
void MEM_Shutdown();

// out / var: the address of the caller's pointer variable (any object
// pointer type). On failure the variable is left as it was.
ErrCode MEM_Alloc(void* out, int32_t size, uint16_t tag, uint32_t zeroFlag, uint32_t handleFlag,
                  const char* sourcePath, int32_t line);
ErrCode MEM_Free(void* var, uint32_t handleFlag, const char* sourcePath, int32_t line);
// Moves the contents into a new block; on failure the old block stays.
ErrCode MEM_Resize(void* var, int32_t newSize, uint16_t tag, uint32_t zeroFlag, uint32_t handleFlag,
                   const char* sourcePath, int32_t line);

int32_t MEM_Size(const void* data);  // 0 for null
void* MEM_Lock(void* handle);        // the handle's data, or null for null
void MEM_Unlock(void* handle);

void MEM_Move(void* dst, const void* src, uint32_t n);  // overlap-safe
void MEM_Set(void* dst, uint8_t value, uint32_t n);
// The difference of the first unequal pair as signed characters, or 0.
int32_t MEM_Compare(const void* a, const void* b, uint32_t n);

using MemCompareFn = int32_t (*)(const void* a, const void* b, uintptr_t user);
// Exchange sort for short arrays: every pair i < j for which compare(i, j)
// is above 0 is exchanged; passes repeat until one exchanges nothing.
void MEM_SortArray(void* base, uint32_t count, uint32_t elementSize, MemCompareFn compare,
                   uintptr_t user);

// Blocks currently allocated (0 when the module is not started).
uint32_t MEM_BlockCount();
