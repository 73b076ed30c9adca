/*
 * Hands out blocks from the C library with a header in front of the data, and keeps them in a
 * doubly linked list from oldest to newest. The list ends live in a state block, so MEM_Init must
 * come before any allocation. Allocation builds a block, fills it, links it and stores either its
 * data or its header address in the caller's variable; freeing finds the header again from that
 * address and undoes these steps. Resizing is an allocation, a copy and a free, so the address
 * changes.
 */
#include "machine/memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "machine/state.h"

namespace {

constexpr uint16_t kMemStateKey = 0xF200;

// The fixed part of a block. Packed to 4 so that it is exactly 40 bytes and
// may sit on any 4-byte boundary: the front slack of a block then only has
// to move it by 0, 4, 8 or 12 bytes to put the data on a 16-byte boundary.
#pragma pack(push, 4)
struct MemHeader {
  MemHeader* next;  // newer block
  MemHeader* prev;  // older block
  MemHeader* self;
  int32_t size;
  uint16_t tag;
  uint16_t lockCount;
  uint16_t pathLength;
  int32_t line;
};
#pragma pack(pop)

static_assert(sizeof(MemHeader) == 40);
// Fixes the layout described in the header comment; the 40 bytes assume 8-byte pointers.
static_assert(offsetof(MemHeader, size) == 24 && offsetof(MemHeader, tag) == 28 &&
              offsetof(MemHeader, lockCount) == 30 && offsetof(MemHeader, pathLength) == 32 &&
              offsetof(MemHeader, line) == 36);

// The reserved word and the second copy of the path length.
constexpr size_t kTrailerSize = 2 * sizeof(uint16_t);
constexpr size_t kDataAlignment = 16;
// Keeps the path area's length a multiple of 4 that fits its 16-bit field.
constexpr size_t kMaxPathArea = 0xFFFC;

// Both ends are null while no block exists. useCount counts the starts after the first, so it is 0
// with a single user.
struct MemState {
  MemHeader* head;  // oldest
  MemHeader* tail;  // newest
  uint16_t useCount;
};

MemState* FindState() { return SYS_StateFind<MemState>(kMemStateKey); }

// Counts the NUL and rounds up to a multiple of 4: a path of 5 characters needs 6 bytes and gets
// 8.
size_t PathAreaLength(const char* sourcePath) {
  if (sourcePath == nullptr) return 0;
  const size_t withNul = std::strlen(sourcePath) + 1;
  return std::min((withNul + 3) & ~size_t(3), kMaxPathArea);
}

std::byte* DataOf(MemHeader* header) {
  return reinterpret_cast<std::byte*>(header) + sizeof(MemHeader) + header->pathLength +
         kTrailerSize;
}

// Walks back from the data: the two bytes just before it hold the path length, which tells how far
// away the header is. It works only for the exact start of a block's data, not for a pointer into
// it or a handle.
MemHeader* HeaderOf(const void* data) {
  const auto* bytes = static_cast<const std::byte*>(data);
  uint16_t pathLength;
  std::memcpy(&pathLength, bytes - sizeof(uint16_t), sizeof pathLength);
  const std::byte* header = bytes - kTrailerSize - pathLength - sizeof(MemHeader);
  return reinterpret_cast<MemHeader*>(const_cast<std::byte*>(header));
}

// The block (header) address the caller's variable stands for.
MemHeader* BlockOf(void* held, uint32_t handleFlag) {
  if (handleFlag & MEM_HANDLE) return static_cast<MemHeader*>(held);
  return HeaderOf(held);
}

void* HeldPointerOf(MemHeader* header, uint32_t handleFlag) {
  if (handleFlag & MEM_HANDLE) return header;
  return DataOf(header);
}

// Copying the bytes lets var be the address of any object pointer type without reading it through
// a mismatched type.
void* ReadVariable(const void* var) {
  void* held;
  std::memcpy(&held, var, sizeof held);
  return held;
}

void WriteVariable(void* var, void* value) { std::memcpy(var, &value, sizeof value); }

// Makes an unlinked block with a path area of pathArea bytes, or null.
MemHeader* NewBlock(int32_t size, size_t pathArea) {
  const size_t front = sizeof(MemHeader) + pathArea + kTrailerSize;
  // Without a path, front is 40 + 0 + 4 = 44, so slack is 4 and the data starts at 48. With a path
  // area of 24, front is 68, slack 12 and the data starts at 80.
  const size_t slack = (kDataAlignment - front % kDataAlignment) % kDataAlignment;
  // The total is rounded up to the multiple of the alignment that aligned_alloc expects: 10 data
  // bytes without a path need 58 and take 64. A size of 0 still yields a real block.
  const size_t total = (slack + front + size_t(size) + kDataAlignment - 1) & ~(kDataAlignment - 1);
  auto* base = static_cast<std::byte*>(std::aligned_alloc(kDataAlignment, total));
  if (base == nullptr) return nullptr;
  auto* header = reinterpret_cast<MemHeader*>(base + slack);
  header->self = header;
  header->size = size;
  header->pathLength = uint16_t(pathArea);
  return header;
}

// Writes the caller's fields, the path area and the trailer of a new block.
void FillBlock(MemHeader* header, uint16_t tag, uint32_t zeroFlag, uint32_t handleFlag,
               const char* sourcePath, int32_t line) {
  header->tag = tag;
  header->lockCount = (handleFlag & MEM_HANDLE) ? 0 : 1;
  header->line = line;
  // Taken from the header, not from sourcePath: it is 0 when the block was made without room for
  // its path, and the path is then not copied.
  const uint16_t pathLength = header->pathLength;
  char* pathArea = reinterpret_cast<char*>(header) + sizeof(MemHeader);
  if (pathLength > 0) {
    std::memset(pathArea, 0, pathLength);
    // Copies at most pathLength - 1 characters, so a path cut to fit still ends in a NUL from the
    // memset.
    std::memcpy(pathArea, sourcePath, std::min<size_t>(std::strlen(sourcePath), pathLength - 1));
  }
  const uint16_t trailer[2] = {0, pathLength};
  std::memcpy(pathArea + pathLength, trailer, sizeof trailer);
  if (zeroFlag & MEM_ZERO_FILL) std::memset(DataOf(header), 0, size_t(header->size));
}

void LinkAsNewest(MemState* state, MemHeader* header) {
  header->next = nullptr;
  header->prev = state->tail;
  if (state->tail != nullptr) {
    state->tail->next = header;
  } else {
    state->head = header;
  }
  state->tail = header;
}

void Unlink(MemState* state, MemHeader* header) {
  if (header->prev != nullptr) {
    header->prev->next = header->next;
  } else {
    state->head = header->next;
  }
  if (header->next != nullptr) {
    header->next->prev = header->prev;
  } else {
    state->tail = header->prev;
  }
}

// The platform allocation starts at most 12 bytes in front of the header, on
// a 16-byte boundary.
void ReleaseBlock(MemHeader* header) {
  auto* self = reinterpret_cast<std::byte*>(header->self);
  // The low four bits of the header address equal the slack NewBlock added, so subracting them
  // gives back the address that free needs.
  std::free(self - (reinterpret_cast<uintptr_t>(self) & (kDataAlignment - 1)));
}

}  // namespace

ErrCode MEM_Init() {
  MemState* state = FindState();
  if (state != nullptr) {
    // Two starts leave useCount at 1, so the first MEM_Shutdown only lowers it and the second
    // releases everything.
    ++state->useCount;
    return ERR_NONE;
  }
  return SYS_StateNew(&state, kMemStateKey, sizeof(MemState)) == ERR_NONE ? ERR_NONE
                                                                            : ERR_MEM_NO_MEMORY;
}

void MEM_Shutdown() {
  MemState* state = FindState();
  if (state == nullptr) return;
  if (state->useCount > 0) {
    --state->useCount;
    return;
  }
  for (MemHeader* header = state->tail; header != nullptr;) {
    // Read before the release, because the link lies inside the block being freed.
    MemHeader* older = header->prev;
    ReleaseBlock(header);
    header = older;
  }
  SYS_StateDelete(kMemStateKey);
}

ErrCode MEM_Alloc(void* out, int32_t size, uint16_t tag, uint32_t zeroFlag, uint32_t handleFlag,
                  const char* sourcePath, int32_t line) {
  if (out == nullptr) return ERR_MEM_BAD_ARGUMENT;
  if (size < 0 || size > MEM_MAX_BLOCK_SIZE) return ERR_MEM_NO_MEMORY;
  MemState* state = FindState();
  if (state == nullptr) return ERR_MEM_NOT_STARTED;
  MemHeader* header = NewBlock(size, PathAreaLength(sourcePath));
  // When memory is short, a second try gives up the source path to save its space.
  if (header == nullptr) header = NewBlock(size, 0);
  if (header == nullptr) return ERR_MEM_NO_MEMORY;
  FillBlock(header, tag, zeroFlag, handleFlag, sourcePath, line);
  LinkAsNewest(state, header);
  WriteVariable(out, HeldPointerOf(header, handleFlag));
  return ERR_NONE;
}

ErrCode MEM_Free(void* var, uint32_t handleFlag, const char*, int32_t) {
  if (var == nullptr) return ERR_MEM_BAD_ARGUMENT;
  void* held = ReadVariable(var);
  // Freeing a null variable succeeds, even when the module is not started. As the variable is
  // cleared below, freeing it twice is harmless; other copies of the pointer are left dangling.
  if (held == nullptr) return ERR_NONE;
  MemState* state = FindState();
  if (state == nullptr) return ERR_MEM_NOT_STARTED;
  MemHeader* header = BlockOf(held, handleFlag);
  Unlink(state, header);
  ReleaseBlock(header);
  WriteVariable(var, nullptr);
  return ERR_NONE;
}

ErrCode MEM_Resize(void* var, int32_t newSize, uint16_t tag, uint32_t zeroFlag, uint32_t handleFlag,
                   const char* sourcePath, int32_t line) {
  if (var == nullptr) return ERR_MEM_BAD_ARGUMENT;
  void* replacement = nullptr;
  // The old block is untouched until the new one exists, so both need room at once. Bytes beyond
  // the old size are zero only with MEM_ZERO_FILL.
  const ErrCode err = MEM_Alloc(&replacement, newSize, tag, zeroFlag, handleFlag, sourcePath, line);
  if (err != ERR_NONE) return err;
  void* old = ReadVariable(var);
  if (old != nullptr) {
    MemHeader* oldHeader = BlockOf(old, handleFlag);
    MemHeader* newHeader = BlockOf(replacement, handleFlag);
    std::memcpy(DataOf(newHeader), DataOf(oldHeader),
                size_t(std::min(oldHeader->size, newHeader->size)));
    // This clears the variable, so the replacement is written afterwards.
    MEM_Free(var, handleFlag, sourcePath, line);
  }
  WriteVariable(var, replacement);
  return ERR_NONE;
}

int32_t MEM_Size(const void* data) { return data == nullptr ? 0 : HeaderOf(data)->size; }

// Blocks do not move while allocated, so the lock count is left alone and the pointer stays valid
// until the block is freed or resized.
void* MEM_Lock(void* handle) {
  return handle == nullptr ? nullptr : DataOf(static_cast<MemHeader*>(handle));
}

void MEM_Unlock(void*) {}

void MEM_Move(void* dst, const void* src, uint32_t n) {
  // The test allows null pointers with a length of 0, which memmove itself does not.
  if (n > 0) std::memmove(dst, src, n);
}

void MEM_Set(void* dst, uint8_t value, uint32_t n) {
  if (n > 0) std::memset(dst, value, n);
}

// Bytes from 0x80 up count as negative, unlike in memcmp: 0x80 against 0x01 gives -128 - 1 = -129.
int32_t MEM_Compare(const void* a, const void* b, uint32_t n) {
  const auto* left = static_cast<const signed char*>(a);
  const auto* right = static_cast<const signed char*>(b);
  for (uint32_t i = 0; i < n; ++i) {
    if (left[i] != right[i]) return int32_t(left[i]) - int32_t(right[i]);
  }
  return 0;
}

// Equal elements may change their order. compare must be consistent: if it were above 0 for a pair
// both ways round, the passes would never end. For 3, 1, 2 the first pass gives 1, 2, 3 and a
// second one confirms it.
void MEM_SortArray(void* base, uint32_t count, uint32_t elementSize, MemCompareFn compare,
                   uintptr_t user) {
  if (base == nullptr || compare == nullptr || elementSize == 0) return;
  auto* bytes = static_cast<std::byte*>(base);
  auto element = [&](uint32_t index) { return bytes + size_t(index) * elementSize; };
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (uint32_t i = 0; i < count; ++i) {
      for (uint32_t j = i + 1; j < count; ++j) {
        if (compare(element(i), element(j), user) > 0) {
          std::swap_ranges(element(i), element(i) + elementSize, element(j));
          exchanged = true;
        }
      }
    }
  }
}

// Walks the whole list, so the cost grows with the number of blocks.
uint32_t MEM_BlockCount() {
  const MemState* state = FindState();
  if (state == nullptr) return 0;
  uint32_t count = 0;
  for (const MemHeader* header = state->head; header != nullptr; header = header->next) ++count;
  return count;
}
