#include <benchmark/benchmark.h>

#include "machine/timesecs.h"

namespace {

// Reports split and join a time for every entry they show, so both run in
// the inner loops of report generation.
void BM_TimeSplit(benchmark::State& state) {
  TimeSecs t = 3'345'527'130;  // 2010-01-05 09:05:30
  for (auto _ : state) {
    int16_t weekday, month, day, year, hour, minute, second;
    TIME_Split(t, &weekday, &month, &day, &year, &hour, &minute, &second);
    benchmark::DoNotOptimize(weekday + month + day + year + hour + minute + second);
    t += 86'401;
  }
}
BENCHMARK(BM_TimeSplit);

void BM_TimeJoin(benchmark::State& state) {
  int16_t day = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TIME_Join(2, day, 2024, 23, 59, 59));
    day = int16_t(day % 29 + 1);
  }
}
BENCHMARK(BM_TimeJoin);

}  // namespace
