#include "machine/state.h"

#include <cstdlib>
#include <cstring>

namespace {

// The state area follows the header; the header's alignment keeps the area on
// a 16-byte boundary.
struct alignas(16) StateBlock {
  StateBlock* next;
  StateBlock* prev;
  uint32_t reserved;
  uint32_t key;
};

// The list is circular through this sentinel; null links mean it has not
// been used yet.
StateBlock gSentinel;

StateBlock* Sentinel() {
  if (gSentinel.next == nullptr) {
    gSentinel.next = &gSentinel;
    gSentinel.prev = &gSentinel;
  }
  return &gSentinel;
}

void* AreaOf(StateBlock* block) { return block + 1; }

StateBlock* FindBlock(uint16_t key) {
  StateBlock* sentinel = Sentinel();
  for (StateBlock* block = sentinel->next; block != sentinel; block = block->next) {
    if (block->key == key) return block;
  }
  return nullptr;
}

void WriteArea(void* out, void* area) { std::memcpy(out, &area, sizeof area); }

}  // namespace

ErrCode SYS_StateNew(void* out, uint16_t key, uint32_t size) {
  auto* block = static_cast<StateBlock*>(std::calloc(1, sizeof(StateBlock) + size));
  if (block == nullptr) return ERR_MEM_NO_MEMORY;
  StateBlock* sentinel = Sentinel();
  block->key = key;
  block->next = sentinel;
  block->prev = sentinel->prev;
  sentinel->prev->next = block;
  sentinel->prev = block;
  if (out != nullptr) WriteArea(out, AreaOf(block));
  return ERR_NONE;
}

ErrCode SYS_StateGet(void* out, uint16_t key) {
  StateBlock* block = FindBlock(key);
  if (block == nullptr) return ERR_STATE_MISSING;
  if (out != nullptr) WriteArea(out, AreaOf(block));
  return ERR_NONE;
}

ErrCode SYS_StateDelete(uint16_t key) {
  StateBlock* block = FindBlock(key);
  if (block == nullptr) return ERR_STATE_MISSING;
  block->prev->next = block->next;
  block->next->prev = block->prev;
  std::free(block);
  return ERR_NONE;
}
