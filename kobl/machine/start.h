// The library's start and stop: the modules of an ordered table, started in
// the table's order and stopped in the reverse order. The table belongs to
// the layer that knows every module in it (graphics/library.h holds the
// library's); this module only keeps what it started.
#pragma once

#include <span>

#include "machine/types.h"

struct KoblModule {
  uint32_t id;  // one bit, so that a caller names a set of modules as a mask
  ErrCode (*start)();
  void (*stop)();
};

// The most starts kept at once; a start beyond them is refused.
constexpr size_t KOBL_STARTS_MAX = 32;

// Starts, in the table's order, each module of the table whose id is in
// wanted. When one fails, the modules this call started are stopped again,
// the latest first, and its error is returned.
ErrCode KOBL_StartTable(std::span<const KoblModule> table, uint32_t wanted);

// Stops the latest start of each module whose id is in which, the latest
// first, so that a caller's start and stop pair up even when another
// caller started the same module before it.
void KOBL_Stop(uint32_t which);
// Stops every started module, the latest first.
void KOBL_StopAll();

// Whether a module of that id was started and not stopped since.
bool KOBL_IsStarted(uint32_t id);
