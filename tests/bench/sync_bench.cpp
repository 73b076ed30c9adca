// One manual sync of the log between two devices whose logs hold 65535
// records each (the most a database holds), against the floor of reading
// its four databases once (the local log, my last export, the other
// device's export and my copy of it from my last merge).
//
// Both devices last synced when they shared the same records; since then
// each has made 1% of its log (655 records) that the other lacks. Since
// the local log is full, the merge can add none of them: it tests every
// record of both exports and copies the files. A second case starts the
// local log 1% short of full, so that the merge takes the other device's
// 655 records and writes the log.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_env.h"
#include "file/dbase.h"
#include "file/fileio.h"
#include "history/log.h"
#include "prefs.h"
#include "sync/sync.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFull = 65535;
constexpr int kDifferent = 655;  // 1%
constexpr uint32_t kFirstStart = 0xC0000000;
constexpr uint32_t kStep = 600;

std::string LogRecord(uint32_t start, uint32_t note) {
  std::string record(28, '\0');
  bench::PutBig(record, 0, start, 4);
  bench::PutBig(record, 4, 7 + note % 5, 4);
  bench::PutBig(record, 18, 0xFFFE, 2);
  record += "note " + std::to_string(note);
  record += '\0';
  return record;
}

std::string Database(const std::vector<std::string>& records, const char* name, const char* type) {
  return bench::DatabaseFile(name, std::string(type) + "Qlmr", records);
}

std::string TimeDatabase(uint32_t first, uint32_t second) {
  std::string record(8, '\0');
  bench::PutBig(record, 0, first, 4);
  bench::PutBig(record, 4, second, 4);
  return Database({record}, "Quillometer_SyncTime", "CsTm");
}

// The two logs: records in common, and 1% of each device's own, spread
// over the whole time range.
struct Logs {
  std::vector<std::string> common, mine, theirs;
};

std::vector<std::string> Merged(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> all = a;
  all.insert(all.end(), b.begin(), b.end());
  std::stable_sort(all.begin(), all.end(), [](const std::string& x, const std::string& y) {
    return std::lexicographical_compare(x.begin(), x.begin() + 4, y.begin(), y.begin() + 4,
                                        [](char p, char q) { return uint8_t(p) < uint8_t(q); });
  });
  return all;
}

Logs MakeLogs(int common) {
  Logs logs;
  std::mt19937 random(11);
  for (int i = 0; i < common; ++i) logs.common.push_back(LogRecord(kFirstStart + kStep * uint32_t(i), uint32_t(i)));
  for (int i = 0; i < kDifferent; ++i) {
    const uint32_t slot = random() % uint32_t(common);
    logs.mine.push_back(LogRecord(kFirstStart + kStep * slot + 100, 900000 + uint32_t(i)));
    logs.theirs.push_back(LogRecord(kFirstStart + kStep * slot + 200, 800000 + uint32_t(i)));
  }
  return logs;
}

// The folders of the run: the local device "alpha", the other device
// "bravo" on the card, the sync root as both left it.
class SyncEnvironment {
 public:
  explicit SyncEnvironment(bool localFull) : folder_("syncbench", {true, "", "no resources here"}) {
    if (!folder_.started()) return;
    const Logs logs = MakeLogs(kFull - kDifferent);
    const std::vector<std::string> local = localFull ? Merged(logs.common, logs.mine) : logs.common;
    const std::vector<std::string> remote = Merged(logs.common, logs.theirs);
    const fs::path data = fs::path(folder_.path()) / "data" / "quillometer";
    const fs::path root = fs::path(folder_.path()) / "card" / "CARDSYNC";
    files_ = {
        {data / "Quillometer_History.PDB", Database(local, "Quillometer_History", "Hist")},
        {root / "alpha" / "Quillometer_History.PDB", Database(logs.common, "Quillometer_History", "CsL2")},
        {root / "bravo" / "Quillometer_History.PDB", Database(remote, "Quillometer_History", "CsL2")},
        {root / "alpha" / "bravo" / "Quillometer_History.PDB", Database(logs.common, "Quillometer_History", "CsR2")},
        {root / "bravo" / "alpha" / "Quillometer_History.PDB", Database(logs.common, "Quillometer_History", "CsR2")},
        {root / "alpha" / "Quillometer_SyncTime.PDB", TimeDatabase(1000, 0)},
        {root / "bravo" / "Quillometer_SyncTime.PDB", TimeDatabase(3000, 0)},
        {root / "alpha" / "bravo" / "Quillometer_SyncTime.PDB", TimeDatabase(2000, 1000)},
        {root / "bravo" / "alpha" / "Quillometer_SyncTime.PDB", TimeDatabase(1000, 3000)},
    };
    std::string id = "DBLK????alpha";
    id.resize(41, '\0');
    bench::WriteFile(data / "Quillometer_SyncID.PDB", Database({id}, "Quillometer_SyncID", "CsID"));
    Restore();
    APP_PrefsReset(480);
    APP_Prefs().syncTarget = 2;
    APP_Prefs().syncMode = SYNC_SMART;
  }

  bool started() const { return folder_.started(); }

  // Every file as before the sync.
  void Restore() const {
    for (const auto& [path, bytes] : files_) bench::WriteFile(path, bytes);
    const fs::path backup = fs::path(folder_.path()) / "data" / "quillometer" / "Quillometer_History2.PDB";
    fs::remove(backup);
  }

  // The floor: every record of the four databases of the merge, read once.
  static int64_t ReadFourDatabases() {
    const char* places[][2] = {
        {"!", "0"}, {"!/CARDSYNC/alpha/", "2"}, {"!/CARDSYNC/bravo/", "2"}, {"!/CARDSYNC/alpha/bravo/", "2"}};
    int64_t sum = 0;
    std::vector<uint8_t> record(256);
    for (const auto& place : places) {
      FileRef* file = nullptr;
      FILE_Open(&file, VolumeIndex(place[1][0] - '0'), place[0], "Quillometer_History.PDB", FILE_MODE_READ);
      const uint16_t count = DB_NumRecords(file);
      for (uint16_t i = 0; i < count; ++i) {
        DB_ReadRecord(file, i, 0, 0, record.data());
        sum += record[3];
      }
      FILE_Close(&file);
    }
    return sum;
  }

 private:
  bench::Folder folder_;
  std::vector<std::pair<fs::path, std::string>> files_;
};

double SecondsOf(const std::chrono::steady_clock::duration& d) { return std::chrono::duration<double>(d).count(); }

double FloorSeconds() {
  constexpr int kTimes = 20;
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < kTimes; ++i) benchmark::DoNotOptimize(SyncEnvironment::ReadFourDatabases());
  return SecondsOf(std::chrono::steady_clock::now() - started) / kTimes;
}

void RunSync(benchmark::State& state, bool localFull) {
  SyncEnvironment environment(localFull);
  if (!bench::Ready(state, environment.started())) return;
  const double floor = FloorSeconds();
  double synced = 0;
  int16_t changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    environment.Restore();
    state.ResumeTiming();
    const auto started = std::chrono::steady_clock::now();
    changed = SYNC_Run(SYNC_MANUAL);
    synced += SecondsOf(std::chrono::steady_clock::now() - started);
  }
  const double perSync = synced / double(state.iterations());
  state.counters["floor_ms"] = floor * 1000;
  state.counters["times_floor"] = perSync / floor;
  state.counters["changed"] = changed == 0 ? 1 : 0;
}

void BM_SyncLogBothFull(benchmark::State& state) { RunSync(state, true); }
BENCHMARK(BM_SyncLogBothFull)->Unit(benchmark::kMillisecond);

void BM_SyncLogTakingAdditions(benchmark::State& state) { RunSync(state, false); }
BENCHMARK(BM_SyncLogTakingAdditions)->Unit(benchmark::kMillisecond);

}  // namespace
