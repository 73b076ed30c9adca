/*
 * Keeps the started modules as a stack: KOBL_StartTable pushes, StopDownTo pops, and KOBL_Stop can
 * also take entries from the middle.
 */
#include "machine/start.h"

#include <array>

namespace {

// The started modules in the order of their starts. The record outlives
// the memory module, which is one of the modules it stops.
struct StartState {
  std::array<KoblModule, KOBL_STARTS_MAX> started;
  size_t count = 0;
};

StartState g_start;

// The count drops before stop runs, so a module being stopped here is already off the record.
void StopDownTo(size_t keep) {
  while (g_start.count > keep) g_start.started[--g_start.count].stop();
}

}  // namespace

ErrCode KOBL_StartTable(std::span<const KoblModule> table, uint32_t wanted) {
  const size_t before = g_start.count;
  for (const KoblModule& module : table) {
    if ((module.id & wanted) == 0) continue;
    if (g_start.count == KOBL_STARTS_MAX) {
      StopDownTo(before);
      return ERR_FAILED;
    }
    if (const ErrCode error = module.start(); error != ERR_NONE) {
      StopDownTo(before);
      return error;
    }
    // Recorded only after its start succeeded, so a rollback does not stop the module that failed.
    g_start.started[g_start.count++] = module;
  }
  return ERR_NONE;
}

void KOBL_Stop(uint32_t which) {
  std::array<bool, KOBL_STARTS_MAX> stopped{};
  for (size_t i = g_start.count; i-- > 0 && which != 0;) {
    if ((g_start.started[i].id & which) == 0) continue;
    // Clearing the bit limits an id to one stop: after starts 1, 2, 1, stopping 1 leaves 1, 2.
    which &= ~g_start.started[i].id;
    g_start.started[i].stop();
    stopped[i] = true;
  }
  // Closes the gaps in place, keeping the start order that later stops reverse.
  size_t kept = 0;
  for (size_t i = 0; i < g_start.count; ++i) {
    if (!stopped[i]) g_start.started[kept++] = g_start.started[i];
  }
  g_start.count = kept;
}

void KOBL_StopAll() { StopDownTo(0); }

bool KOBL_IsStarted(uint32_t id) {
  for (size_t i = 0; i < g_start.count; ++i) {
    if (g_start.started[i].id & id) return true;
  }
  return false;
}
