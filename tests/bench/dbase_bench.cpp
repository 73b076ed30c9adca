
// The database layer on a log of the largest size the format holds (65535
// records; the count is 16-bit): records of 29 to 52 bytes, ascending
// start times in their first four bytes, as the activity log keeps them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_env.h"
#include "file/dbase.h"
#include "file/fileio.h"

namespace {

constexpr int kLogRecords = 65535;
constexpr uint32_t kFirstStart = 0xC0000000;  // start times above 2^31, as after 2040
constexpr uint32_t kStartStep = 60;
constexpr int32_t kLargestRecord = 52;

uint32_t StartOf(const uint8_t* data) {
  return (uint32_t(data[0]) << 24) | (uint32_t(data[1]) << 16) | (uint32_t(data[2]) << 8) | data[3];
}

// The log's comparator: start times as unsigned numbers.
int32_t CompareStart(const DbRecord* a, const DbRecord* b, uintptr_t user) {
  ++*reinterpret_cast<int64_t*>(user);
  const uint32_t startA = StartOf(a->data), startB = StartOf(b->data);
  return startA < startB ? -1 : startA > startB ? 1 : 0;
}

std::string LogRecord(uint32_t start, int note) {
  std::string record(29 + size_t(note % 24), 'n');
  bench::PutBig(record, 0, start, 4);
  bench::PutBig(record, 4, 7, 4);
  record.back() = '\0';
  return record;
}

std::string LogDatabase(int count) {
  std::vector<std::string> records;
  for (int i = 0; i < count; ++i) records.push_back(LogRecord(kFirstStart + kStartStep * uint32_t(i), i * 7));
  return bench::DatabaseFile("BenchLog", "HistQlmr", records);
}

// The library on a temporary folder holding the log, for the whole run.
class LogEnvironment {
 public:
  LogEnvironment() : folder_("dbbench"), directory_(":" + folder_.path() + "/"), log_(LogDatabase(kLogRecords)) {
    Restore();
  }

  bool started() const { return folder_.started(); }
  std::string path() const { return folder_.path() + "/" + kName; }
  size_t size() const { return log_.size(); }

  // The log as it was built, for a benchmark that changes it.
  void Restore() const {
    std::ofstream out(path(), std::ios::binary | std::ios::trunc);
    out << log_;
  }

  FileRef* Open(FileMode mode) const {
    FileRef* file = nullptr;
    FILE_Open(&file, 0, directory_.c_str(), kName, mode);
    return file;
  }

 private:
  static constexpr const char* kName = "BenchLog.PDB";
  bench::Folder folder_;
  std::string directory_, log_;
};

const LogEnvironment& Environment() {
  static const LogEnvironment environment;
  return environment;
}

bool Ready(benchmark::State& state) { return bench::Ready(state, Environment().started()); }

// Where a record with this start time belongs: after every record that
// does not start later.
uint16_t SortedPlace(FileRef* file, uint32_t start) {
  uint16_t low = 0, high = DB_NumRecords(file);
  while (low < high) {
    const auto middle = uint16_t(low + (high - low) / 2);
    uint8_t key[4];
    DB_ReadRecord(file, middle, 0, 4, key);
    if (StartOf(key) <= start) {
      low = uint16_t(middle + 1);
    } else {
      high = middle;
    }
  }
  return low;
}

// read(2) of the whole file in 64 KiB pieces: the floor for any pass.
void BM_DbReadLogFileWithRead(benchmark::State& state) {
  if (!Ready(state)) return;
  std::vector<char> buffer(65536);
  for (auto _ : state) {
    const int fd = open(Environment().path().c_str(), O_RDONLY);
    int64_t total = 0;
    for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;) total += got;
    close(fd);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Environment().size()));
}
BENCHMARK(BM_DbReadLogFileWithRead)->Unit(benchmark::kMillisecond);

// read(2) of the whole file at once into a buffer of its size: the file
// in memory, as a pass that keeps what it reads would have it.
void BM_DbReadLogFileWhole(benchmark::State& state) {
  if (!Ready(state)) return;
  std::vector<char> buffer(Environment().size());
  for (auto _ : state) {
    const int fd = open(Environment().path().c_str(), O_RDONLY);
    benchmark::DoNotOptimize(read(fd, buffer.data(), buffer.size()));
    close(fd);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Environment().size()));
}
BENCHMARK(BM_DbReadLogFileWhole)->Unit(benchmark::kMillisecond);

// Every record in order with no database layer at all: the whole file read
// at once, each entry decoded by hand and its record copied out, without a
// single check. What no record-by-record reader can beat.
void BM_DbReadRecordsByHand(benchmark::State& state) {
  if (!Ready(state)) return;
  std::vector<uint8_t> file(Environment().size());
  uint8_t record[kLargestRecord];
  for (auto _ : state) {
    const int fd = open(Environment().path().c_str(), O_RDONLY);
    benchmark::DoNotOptimize(read(fd, file.data(), file.size()));
    close(fd);
    const uint32_t count = (uint32_t(file[76]) << 8) | file[77];
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t at = StartOf(&file[78 + 8 * i]);
      const uint32_t end = i + 1 < count ? StartOf(&file[78 + 8 * (i + 1)]) : uint32_t(file.size());
      std::memcpy(record, &file[at], end - at);
      sum += record[3];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Environment().size()));
}
BENCHMARK(BM_DbReadRecordsByHand)->Unit(benchmark::kMillisecond);

// Every record in order with DB_ReadRecord, the file opened each time.
void BM_DbReadAllRecordsInOrder(benchmark::State& state) {
  if (!Ready(state)) return;
  uint8_t record[kLargestRecord];
  for (auto _ : state) {
    FileRef* file = Environment().Open(FILE_MODE_READ);
    const uint16_t count = DB_NumRecords(file);
    uint32_t sum = 0;
    for (uint16_t i = 0; i < count; ++i) {
      DB_ReadRecord(file, i, 0, 0, record);
      sum += record[3];
    }
    FILE_Close(&file);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Environment().size()));
}
BENCHMARK(BM_DbReadAllRecordsInOrder)->Unit(benchmark::kMillisecond);

int32_t SumFourthBytes(const DbPassRecord* records, int32_t count, uintptr_t user) {
  uint32_t& sum = *reinterpret_cast<uint32_t*>(user);
  for (int32_t i = 0; i < count; ++i) {
    if (records[i].size > 3) sum += records[i].data[3];
  }
  return count;
}

// Every record in order in one pass of DB_ForEachRecord, the file opened
// each time.
void BM_DbReadAllRecordsInPass(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) {
    FileRef* file = Environment().Open(FILE_MODE_READ);
    uint32_t sum = 0;
    DB_ForEachRecord(file, 0, SumFourthBytes, reinterpret_cast<uintptr_t>(&sum));
    FILE_Close(&file);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Environment().size()));
}
BENCHMARK(BM_DbReadAllRecordsInPass)->Unit(benchmark::kMillisecond);

// DB_Sort on the log in order: one pass, nothing moves.
void BM_DbSortOrderedLog(benchmark::State& state) {
  if (!Ready(state)) return;
  int64_t compares = 0;
  for (auto _ : state) {
    FileRef* file = Environment().Open(FILE_MODE_UPDATE);
    DB_Sort(file, CompareStart, reinterpret_cast<uintptr_t>(&compares));
    FILE_Close(&file);
  }
  state.counters["compares"] = benchmark::Counter(double(compares), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DbSortOrderedLog)->Unit(benchmark::kMillisecond);

// The price of a change that survives a kill or a power cut: one byte of
// the full log rewritten in place and committed (the copy beside it, its
// flush and the rename over the log).
void BM_DbCommitOneByteOfTheLog(benchmark::State& state) {
  if (!Ready(state)) return;
  FileRef* file = Environment().Open(FILE_MODE_UPDATE);
  uint8_t byte = 0;
  for (auto _ : state) {
    DB_WriteRecord(file, 0, 3, 1, &byte);
    benchmark::DoNotOptimize(FILE_Commit(file));
  }
  FILE_Close(&file);
  Environment().Restore();
}
BENCHMARK(BM_DbCommitOneByteOfTheLog)->Unit(benchmark::kMillisecond);

// What an activity change does: one new record at its sorted place in the
// open log, then DB_Sort. Arg 0 puts it among the latest entries, arg 1
// anywhere. The record is taken out again outside the timing.
void BM_DbInsertAtSortedPlaceThenSort(benchmark::State& state) {
  if (!Ready(state)) return;
  Environment().Restore();
  FileRef* file = Environment().Open(FILE_MODE_UPDATE);
  DB_DeleteRecords(file, 0, 1, nullptr);  // room for one more
  std::mt19937 random(5);
  const uint16_t count = DB_NumRecords(file);
  int64_t compares = 0;
  for (auto _ : state) {
    const uint32_t slot = state.range(0) == 0 ? count - 1 - random() % 20 : random() % count;
    const uint32_t start = kFirstStart + kStartStep * (slot + 1) + 30;
    const std::string record = LogRecord(start, int(random() % 24));
    const uint16_t place = SortedPlace(file, start);
    DB_InsertRecords(file, place, int32_t(record.size()), 1, nullptr);
    DB_WriteRecord(file, place, 0, int32_t(record.size()), record.data());
    DB_Sort(file, CompareStart, reinterpret_cast<uintptr_t>(&compares));
    state.PauseTiming();
    DB_DeleteRecords(file, place, 1, nullptr);
    state.ResumeTiming();
  }
  FILE_Close(&file);
  state.counters["compares"] = benchmark::Counter(double(compares), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DbInsertAtSortedPlaceThenSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
