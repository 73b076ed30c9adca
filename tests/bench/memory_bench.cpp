/*
 * Times the memory module's allocate and free pair at three sizes and among live blocks, and its
 * array sort on a fixed shuffle of 100 integers. The allocation benchmarks start the module
 * through a session object, so shutdown runs when the function returns, while the sort runs
 * without one.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "machine/memory.h"

namespace {

// Starts the memory module for the length of one benchmark.
struct MemorySession {
  MemorySession() { MEM_Init(); }
  ~MemorySession() { MEM_Shutdown(); }
};

void BM_MemAllocFree(benchmark::State& state) {
  MemorySession session;
  const auto size = int32_t(state.range(0));
  for (auto _ : state) {
    void* data = nullptr;
    MEM_Alloc(&data, size, 0, 0, 0, MEM_HERE);
    benchmark::DoNotOptimize(data);
    MEM_Free(&data, 0, MEM_HERE);
  }
}
BENCHMARK(BM_MemAllocFree)->Arg(16)->Arg(256)->Arg(4096);

// The same pair with a hundred older blocks alive, as in a running program.
void BM_MemAllocFreeAmongLiveBlocks(benchmark::State& state) {
  MemorySession session;
  std::vector<void*> live(100);
  for (void*& block : live) MEM_Alloc(&block, 64, 0, 0, 0, MEM_HERE);
  for (auto _ : state) {
    void* data = nullptr;
    MEM_Alloc(&data, 64, 0, MEM_ZERO_FILL, 0, MEM_HERE);
    benchmark::DoNotOptimize(data);
    MEM_Free(&data, 0, MEM_HERE);
  }
}
BENCHMARK(BM_MemAllocFreeAmongLiveBlocks);

// Copies the elements out with memcpy because they arrive as untyped pointers. Comparing instead
// of subtracting cannot overflow: 3 against 7 gives 0 - 1 = -1, and equal values give 0.
int32_t CompareInts(const void* a, const void* b, uintptr_t) {
  int32_t left;
  int32_t right;
  std::memcpy(&left, a, sizeof left);
  std::memcpy(&right, b, sizeof right);
  return (left > right) - (left < right);
}

void BM_MemSortArray100Ints(benchmark::State& state) {
  std::vector<int32_t> shuffled(100);
  std::iota(shuffled.begin(), shuffled.end(), 0);
  // The fixed seed makes each run sort the same permutation.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(42));
  std::vector<int32_t> values;
  for (auto _ : state) {
    // The sort works in place, so without this copy later iterations would get sorted input. The
    // copy is part of the measured time.
    values = shuffled;
    MEM_SortArray(values.data(), uint32_t(values.size()), sizeof(int32_t), CompareInts, 0);
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_MemSortArray100Ints);

}  // namespace
