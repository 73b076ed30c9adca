// The report generator on a year of the largest log the format holds
// (65535 records: the record count is 16-bit) and 50 accounts: the full
// report and the comma-separated data of the year, against Timewarrior's
// `timew summary` over the same intervals, run in the same benchmark run
// on a private database of its own.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "accounts.h"
#include "bench_env.h"
#include "file/fileio.h"
#include "file/resource.h"
#include "history/log.h"
#include "machine/strings.h"
#include "machine/timesecs.h"
#include "prefs.h"
#include "report/report.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLogRecords = 65535;
constexpr int kAccounts = 50;
constexpr uint32_t kYearSeconds = 365 * 86400;
// The division rounds down, so the last record starts 65534 * 481 = 31521854 seconds into the
// year, still inside its 31536000.
constexpr uint32_t kStep = kYearSeconds / kLogRecords;  // 481 seconds
constexpr int kStopEvery = 10;                          // every tenth record is a stop marker
constexpr char kTimew[] = "/usr/bin/timew";

// Grows the string by four zero bytes first, because PutBig is given an offset to write at and not
// an append position.
void AppendBig(std::string& bytes, uint32_t value) {
  bytes.append(4, '\0');
  bench::PutBig(bytes, bytes.size() - 4, value, 4);
}

// A program file whose resource stream holds the report's strings.
std::string ProgramWithReportStrings() {
  const std::map<std::string, std::string> strings = {
      {"rAct", "QUILLOMETER ACTIVITY REPORT\n\tfor "},
      {"rHed", "\"Date\",\"Account\",\"Category\",\"Hours\",\"Start\",\"End\",\"Expense\",\"Distance\",\"Code\","
               "\"Note\"\n"},
      {"rSum", "\nBILLING SUMMARY:\n"}, {"rTot", "\n\tBILLABLE TOTALS:"}, {"rCat", "\n\tCATEGORY BREAKDOWN:"},
      {"rAbr", "\n\n\tACTIVITY CODE BREAKDOWN:"}, {"rAno", "Other"}, {"rPrg", "In progress"}, {"rHou", "Hours"},
      {"rExp", "Expense"}, {"rCod", "Code:\t\t"}, {"rMi0", "Miles:\t\t"}, {"rMi1", "Kilom:\t\t"}};
  // These four bytes come first, so the first resource body starts at offset 4.
  std::string file = "code";
  std::string directory, names;
  uint32_t id = 1000;
  // Each directory entry is 16 bytes: type, id, offset, size. The offset is the file size before
  // the body is appended, so the body must be added last.
  auto add = [&](FourCharCode type, uint32_t resourceId, const std::string& body) {
    AppendBig(directory, type);
    AppendBig(directory, resourceId);
    AppendBig(directory, uint32_t(file.size()));
    AppendBig(directory, uint32_t(body.size()));
    file += body;
  };
  // The map iterates in key order, so ids follow the sorted names: rAbr gets 1001, rAct 1002. The
  // name entry has to repeat the id just given to the body.
  for (const auto& [name, text] : strings) {
    add(RES_TYPE_STRING, ++id, text + std::string(1, '\0'));
    AppendBig(names, RES_TYPE_STRING);
    names += name;
    AppendBig(names, id);
  }
  // The stored length counts only the name entries, not this eight-byte header: 13 names of 12
  // bytes give 156.
  std::string table;
  AppendBig(table, RES_TYPE_NAME_TABLE);
  AppendBig(table, uint32_t(names.size()));
  add(RES_TYPE_NAME_TABLE, 1, table + names);
  // The offset has to be taken before the directory is appended. The file then ends in a 12-byte
  // trailer of tag, directory offset and directory size.
  const auto directoryAt = uint32_t(file.size());
  file += directory;
  AppendBig(file, FCC("TRES"));
  AppendBig(file, directoryAt);
  AppendBig(file, uint32_t(directory.size()));
  return file;
}

// Record i: every tenth a stop marker, the others one of the accounts in
// turn, with a code, an expense, a distance and a note on some.
LogEntry EntryOf(int i, TimeSecs yearStart, const std::vector<uint32_t>& ids) {
  LogEntry entry{yearStart + kStep * uint32_t(i), 0, 0, LOG_NO_EXPENSE, 0, 0};
  // Returning here leaves the account id at 0 and the expense at LOG_NO_EXPENSE. Indexes 9, 19, 29
  // and so on are markers.
  if (i % kStopEvery == kStopEvery - 1) return entry;
  // Record 53 goes to ids[3]. As 50 is a multiple of 10, the accounts at indexes 9, 19, 29, 39 and
  // 49 only ever fall on markers and get no time.
  entry.accountId = ids[size_t(i) % ids.size()];
  if (i % 3 == 0) entry.code = FCC("DSGN") + uint32_t(i % 7);
  // Record 905 gets 100 + 5 = 105 with exponent -2, which is 1.05.
  if (i % 5 == 0) entry.expense = DecimalNumber{uint32_t(100 + i % 900), -2, 0, 10};
  if (i % 4 == 0) entry.distance = i % 40;
  return entry;
}

// Stop markers have odd indexes, so they always get the empty note.
std::string NoteOf(int i) { return i % 2 == 0 ? "Work on item " + std::to_string(i) : ""; }

// The log database file as the layout has it, records made by the log's
// own packer.
std::string LogDatabase(TimeSecs yearStart, const std::vector<uint32_t>& ids) {
  std::vector<std::string> records;
  for (int i = 0; i < kLogRecords; ++i) {
    const LogEntry entry = EntryOf(i, yearStart, ids);
    const std::string note = NoteOf(i);
    // The packer writes into this buffer, so it must already have the full size for this note.
    std::string record(size_t(LOG_RecordSize(note.c_str())), '\0');
    LOG_PackRecord(&entry, note.c_str(), reinterpret_cast<uint8_t*>(record.data()));
    records.push_back(std::move(record));
  }
  return bench::DatabaseFile("Quillometer_History", "HistQlmr", records);
}

std::string TimewMoment(TimeSecs t) {
  int16_t month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  TIME_Split(t, nullptr, &month, &day, &year, &hour, &minute, &second);
  char text[40];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", year, month, day, hour, minute, second);
  return text;
}

// The same intervals in Timewarrior's data files, one per month, each
// tagged with its account's name.
void WriteTimewDatabase(const fs::path& folder, TimeSecs yearStart, const std::vector<uint32_t>& ids) {
  fs::create_directories(folder / "data");
  std::ofstream(folder / "timewarrior.cfg") << "";
  std::map<std::string, std::string> months;
  // An interval ends where the next record starts, so the last record, which has none after it, is
  // left out.
  for (int i = 0; i + 1 < kLogRecords; ++i) {
    const LogEntry entry = EntryOf(i, yearStart, ids);
    if (entry.accountId == LOG_STOP) continue;
    const std::string start = TimewMoment(entry.startTime);
    const std::string end = TimewMoment(entry.startTime + kStep);
    char tag[16];
    // Uses the same index and name pattern as the accounts made in Fill; change them together.
    std::snprintf(tag, sizeof tag, "Account%02d", int(size_t(i) % ids.size()));
    // The file is chosen by the start moment: 20260101T000000Z goes to month 2026-01.
    months[start.substr(0, 4) + "-" + start.substr(4, 2)] += "inc " + start + " - " + end + " # " + tag + "\n";
  }
  for (const auto& [month, lines] : months) std::ofstream(folder / "data" / (month + ".data")) << lines;
}

class ReportEnvironment {
 public:
  ReportEnvironment() : folder_("reportbench", {false, "2027-01-02 08:00", ProgramWithReportStrings()}) {
    if (folder_.started()) Fill();
  }

  bool started() const { return folder_.started(); }
  TimeSecs from() const { return yearStart_; }
  // The last second of the year, one before the next year begins.
  TimeSecs to() const { return yearStart_ + kYearSeconds - 1; }
  fs::path timewFolder() const { return fs::path(folder_.path()) / "timew"; }

 private:
  void Fill() {
    // Other benchmarks of the run may have left their accounts in the cache.
    ACCT_CacheFlush();
    APP_PrefsReset(480);
    for (int16_t category = 0; category < APP_CATEGORY_COUNT; ++category) {
      STR_Format(APP_Prefs().categoryNames[category], APP_CATEGORY_NAME_SIZE - 1, "Category %hd", category);
    }
    // The timew command line spells out this same year, so both must change together.
    yearStart_ = TIME_Join(1, 1, 2026, 0, 0, 0);
    std::vector<uint32_t> ids;
    for (int account = 0; account < kAccounts; ++account) {
      char name[ACCT_NAME_SIZE];
      STR_Format(name, ACCT_NAME_SIZE - 1, "Account%02d", account);
      const DecimalNumber rate = {uint32_t(40 + account), 0, 0, 10};
      const DecimalNumber distanceRate = {uint32_t(account % 3) * 25, -2, 0, 10};
      // The ids are collected in creation order, which lets EntryOf pick an account by index. Both
      // databases need them, so the accounts come first.
      ids.push_back(ACCT_Add(name, &rate, &distanceRate, int16_t(account % 4 * 5), 15, 15, nullptr,
                             int16_t(account % APP_CATEGORY_COUNT)));
    }
    // The temporary stream is closed at the end of this statement, so the log is completely
    // written before a report reads it.
    std::ofstream(fs::path(folder_.path()) / "data" / "quillometer" / "Quillometer_History.PDB", std::ios::binary)
        << LogDatabase(yearStart_, ids);
    WriteTimewDatabase(timewFolder(), yearStart_, ids);
  }

  bench::Folder folder_;
  TimeSecs yearStart_ = 0;
};

const ReportEnvironment& Environment() {
  // Built on the first call and then shared, so the setup cost is paid once and outside the timed
  // loops.
  static const ReportEnvironment environment;
  return environment;
}

bool Ready(benchmark::State& state) { return bench::Ready(state, Environment().started()); }

void Report(benchmark::State& state, ReportKind kind) {
  if (!Ready(state)) return;
  for (auto _ : state) {
    if (REPORT_Generate(kind, Environment().from(), Environment().to()) != 0) {
      // After SkipWithError the loop must be left, hence the return.
      state.SkipWithError("the work file could not be made");
      return;
    }
  }
}

void BM_ReportFullYear(benchmark::State& state) { Report(state, REPORT_FULL); }
BENCHMARK(BM_ReportFullYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReportCsvYear(benchmark::State& state) { Report(state, REPORT_CSV); }
BENCHMARK(BM_ReportCsvYear)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: `timew summary` of the same year, output to /dev/null.
void BM_ReportTimewarriorSummaryYear(benchmark::State& state) {
  if (!Ready(state)) return;
  if (access(kTimew, X_OK) != 0) {
    state.SkipWithError("timew is not installed");
    return;
  }
  const std::string database = Environment().timewFolder().string();
  for (auto _ : state) {
    const pid_t child = fork();
    if (child == 0) {
      // Set in the child only, so the benchmark process keeps its own environment.
      setenv("TIMEWARRIORDB", database.c_str(), 1);
      if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "r", stdin)) _exit(127);
      execl(kTimew, "timew", "summary", "2026-01-01", "-", "2027-01-01", static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit skips the exit handlers inherited from the parent, and
      // 127 reaches the parent as a failure.
      _exit(127);
    }
    int status = 0;
    // The order matters: a failed fork must not reach waitpid, where -1 would mean any child, and
    // status is meaningful only once waitpid has returned this child.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("timew summary failed");
      return;
    }
  }
}
// Real time is needed because the work happens in a child process, whose CPU time is not the
// benchmark's own. The count is fixed at two runs instead of being chosen by the library.
BENCHMARK(BM_ReportTimewarriorSummaryYear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
