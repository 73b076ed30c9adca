#include <benchmark/benchmark.h>

#include <array>

#include "utils/decimal.h"

namespace {

// Billing multiplies a rate by minutes and divides by 60 for every interval
// of a report; charts map every point the same way.
void BM_NumOpMultiply(benchmark::State& state) {
  const DecimalNumber minutes{95, 0, 0, 10};
  for (auto _ : state) {
    DecimalNumber income{7550, -2, 0, 10};
    benchmark::DoNotOptimize(NUM_Op(&income, NUM_MULTIPLY, &minutes));
    benchmark::DoNotOptimize(income);
  }
}
BENCHMARK(BM_NumOpMultiply);

void BM_NumOpDivide(benchmark::State& state) {
  const DecimalNumber hour{60, 0, 0, 10};
  for (auto _ : state) {
    DecimalNumber income{717250, -2, 0, 10};
    benchmark::DoNotOptimize(NUM_Op(&income, NUM_DIVIDE, &hour));
    benchmark::DoNotOptimize(income);
  }
}
BENCHMARK(BM_NumOpDivide);

// A divisor with many digits takes the slow path of cutting it down.
void BM_NumOpDivideLongDivisor(benchmark::State& state) {
  const DecimalNumber divisor{123456789, -4, 0, 10};
  for (auto _ : state) {
    DecimalNumber value{2000000000, -3, 1, 10};
    benchmark::DoNotOptimize(NUM_Op(&value, NUM_DIVIDE, &divisor));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_NumOpDivideLongDivisor);

// Every amount of a report's listing and CSV is written this way.
void BM_NumFormat(benchmark::State& state) {
  const DecimalNumber amount{11954, -2, 1, 10};
  std::array<char, 32> text{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(NUM_Format(&amount, text.data(), uint16_t(text.size())));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NumFormat);

void BM_NumFormatSmallFraction(benchmark::State& state) {
  const DecimalNumber amount{81000518, -14, 0, 10};
  std::array<char, 32> text{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(NUM_Format(&amount, text.data(), uint16_t(text.size())));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NumFormatSmallFraction);

}  // namespace
