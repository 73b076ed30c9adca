/*
 * Keeps an ordered list of texts behind an array of pointers, one allocated block per entry.
 * NL_Set covers append, replace and remove: it makes room and builds the new block first, and
 * changes the list only when both have succeeded. Slots below count own their blocks, slots from
 * count to capacity hold nothing usable, and NL_Get hands out pointers into the blocks themselves.
 */
#include "utils/namelist.h"

#include <algorithm>
#include <cstring>

#include "machine/memory.h"

struct NameList {
  std::byte** entries;
  int32_t count;
  int32_t capacity;
  // Fixed by NL_New: every entry's text starts at this offset, so changing it later would misplace
  // the texts already stored.
  uint16_t extraSize;
};

namespace {

constexpr int32_t kSlotGrowth = 5;

bool IsEntryIndex(const NameList* list, int32_t index) {
  return list != nullptr && index >= 0 && index < list->count;
}

ErrCode NewEntry(std::byte** out, const NameList* list, const char* text, const void* extra) {
  const size_t textSize = std::strlen(text) + 1;
  const size_t entrySize = list->extraSize + textSize;
  // Compared as size_t, before the size is narrowed to int32_t for MEM_Alloc.
  if (entrySize > size_t(MEM_MAX_BLOCK_SIZE)) return ERR_MEM_NO_MEMORY;
  std::byte* entry = nullptr;
  const ErrCode err = MEM_Alloc(&entry, int32_t(entrySize), 0, 0, 0, MEM_HERE);
  if (err != ERR_NONE) return err;
  if (extra != nullptr) {
    std::memcpy(entry, extra, list->extraSize);
  } else {
    std::memset(entry, 0, list->extraSize);
  }
  std::memcpy(entry + list->extraSize, text, textSize);
  *out = entry;
  return ERR_NONE;
}

ErrCode EnsureSlotForAppend(NameList* list) {
  if (list->count < list->capacity) return ERR_NONE;
  const int32_t capacity = list->capacity + kSlotGrowth;
  const ErrCode err = MEM_Resize(&list->entries, capacity * int32_t(sizeof(std::byte*)), 0, 0, 0, MEM_HERE);
  // Raised only after the resize worked, so a failure leaves the old capacity in force.
  if (err == ERR_NONE) list->capacity = capacity;
  return err;
}

ErrCode RemoveEntry(NameList* list, int32_t index) {
  if (!IsEntryIndex(list, index)) return ERR_NL_INDEX;
  MEM_Free(&list->entries[index], 0, MEM_HERE);
  std::byte** slots = list->entries;
  // With 4 entries and index 1, slots 2 and 3 move to 1 and 2; slot 3 keeps a stale pointer that
  // the lowered count puts out of reach.
  std::copy(slots + index + 1, slots + list->count, slots + index);
  --list->count;
  return ERR_NONE;
}

}  // namespace

ErrCode NL_New(NameList** out, uint16_t extraSize) {
  if (out == nullptr) return ERR_NL_INDEX;
  NameList* list = nullptr;
  ErrCode err = MEM_Alloc(&list, sizeof(NameList), 0, MEM_ZERO_FILL, 0, MEM_HERE);
  if (err != ERR_NONE) return err;
  err = MEM_Alloc(&list->entries, kSlotGrowth * int32_t(sizeof(std::byte*)), 0, 0, 0, MEM_HERE);
  if (err != ERR_NONE) {
    MEM_Free(&list, 0, MEM_HERE);
    return err;
  }
  list->capacity = kSlotGrowth;
  list->extraSize = extraSize;
  *out = list;
  return ERR_NONE;
}

ErrCode NL_Set(NameList* list, int32_t index, const char* text, const void* extra) {
  if (text == nullptr) return RemoveEntry(list, index);
  if (list == nullptr || index < 0 || index > list->count) return ERR_NL_INDEX;
  const bool appending = index == list->count;
  if (appending) {
    const ErrCode err = EnsureSlotForAppend(list);
    if (err != ERR_NONE) return err;
  }
  std::byte* entry = nullptr;
  // Built before the old entry is freed, so a failure keeps the old one, and text or extra may
  // point into the entry being replaced.
  const ErrCode err = NewEntry(&entry, list, text, extra);
  if (err != ERR_NONE) return err;
  if (appending) {
    ++list->count;
  } else {
    MEM_Free(&list->entries[index], 0, MEM_HERE);
  }
  list->entries[index] = entry;
  return ERR_NONE;
}

ErrCode NL_Get(const NameList* list, int32_t index, const char** text, void** entry) {
  if (!IsEntryIndex(list, index)) return ERR_NL_INDEX;
  std::byte* block = list->entries[index];
  if (text != nullptr) *text = reinterpret_cast<const char*>(block + list->extraSize);
  if (entry != nullptr) *entry = block;
  return ERR_NONE;
}

int32_t NL_Count(const NameList* list) { return list == nullptr ? 0 : list->count; }

void NL_Free(NameList** var) {
  if (var == nullptr || *var == nullptr) return;
  NameList* list = *var;
  for (int32_t i = 0; i < list->count; ++i) MEM_Free(&list->entries[i], 0, MEM_HERE);
  MEM_Free(&list->entries, 0, MEM_HERE);
  MEM_Free(var, 0, MEM_HERE);
}
