#include <benchmark/benchmark.h>

#include <array>

#include "machine/strformat.h"
#include "machine/types.h"

namespace {

// One line of a time report: project, start time, minutes, category code.
constexpr const char* kReportLine = "%s %02hd:%02hd %5ld %t";

void BM_StrFormatReportLine(benchmark::State& state) {
  std::array<char, 81> line;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        STR_Format(line.data(), 80, kReportLine, "Client meeting", 9, 5, 135, FCC("WORK")));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StrFormatReportLine);

// Sizing pass as the formatted file write uses it before allocating.
void BM_StrFormatCountReportLine(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        STR_Format(nullptr, 0, kReportLine, "Client meeting", 9, 5, 135, FCC("WORK")));
  }
}
BENCHMARK(BM_StrFormatCountReportLine);

}  // namespace
