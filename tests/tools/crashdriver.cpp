// crashdriver: kills the program's own operations at random moments and
// checks what each kill leaves.
//
// Each round draws an operation (account add, tap, entry save and delete,
// restart, an account's entries given to another or deleted, purge, quick
// list, backup, restore, card sync with a second device), runs it once
// unkilled on a copy of the data to learn what it does and how long it
// takes, then on the data itself in a child killed with SIGKILL after a
// random number of microseconds of it; after one kill in four the next
// start is killed too while its opens settle what the kill left. A fresh
// child then opens the databases as the next start would and reads every
// file of the data folder and the card. Every
// file that the unkilled copy keeps must be sound, in its order and either
// as it was before the operation or as the copy left it, and exactly as the
// copy when the killed child had finished; any other file is a scratch file
// of an unfinished step. The databases of every round are also read, a
// batch at a time, by Perl's Palm::PDB, which must read the same records.
//
// Usage: crashdriver --program BUILD/quillometer --perl-check kill_check.pl
//                    [--kills N] [--seed S] [--ops a,b,...] [--work DIR]
//                    [--batch N] [--keep-going] [--verbose]
// Without --work a temporary folder is used and removed unless a round
// fails; its state is then kept and named.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "crashdriver.h"

namespace {

namespace fs = std::filesystem;
using crash::Operation;

constexpr int kSetUpAccounts = 14;
constexpr int kSetUpDays = 80;
constexpr int kPeerAccounts = 4;
constexpr int kPeerDays = 3;
constexpr int64_t kFirstMoment = 1772438400;  // 2026-03-02 08:00:00
constexpr int64_t kShortestStep = 60, kLongestStep = 4 * 3600;
constexpr uint64_t kStartKilledOneIn = 4;  // of the kills in an operation, those followed by a killed start
const std::string kRefused = "REFUSED";  // what a damaged database is expected to get from Perl

struct Options {
  std::string program, perlCheck, work;
  int kills = 400;
  uint64_t seed = 15;
  int batch = 100;
  bool keepGoing = false;
  bool verbose = false;
  std::vector<Operation> operations;
};

[[noreturn]] void Usage(const std::string& problem) {
  std::fprintf(stderr,
               "crashdriver: %s\nusage: crashdriver --program QUILLOMETER --perl-check SCRIPT [--kills N] "
               "[--seed S] [--ops a,b,...] [--work DIR] [--batch N] [--keep-going] [--verbose]\n",
               problem.c_str());
  std::exit(2);
}

std::vector<Operation> ParseOperations(const std::string& list) {
  std::vector<Operation> chosen;
  std::stringstream items(list);
  for (std::string item; std::getline(items, item, ',');) {
    bool known = false;
    for (const crash::OperationKind& kind : crash::Operations()) {
      if (item == kind.name) {
        chosen.push_back(kind.operation);
        known = true;
      }
    }
    if (!known) Usage("no operation '" + item + "'");
  }
  return chosen;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int k = 1; k < argc; ++k) {
    const std::string option = argv[k];
    if (option == "--keep-going" || option == "--verbose") {
      (option == "--verbose" ? options.verbose : options.keepGoing) = true;
      continue;
    }
    if (k + 1 >= argc) Usage(option + " needs a value");
    const std::string value = argv[++k];
    if (option == "--program") options.program = value;
    else if (option == "--perl-check") options.perlCheck = value;
    else if (option == "--work") options.work = value;
    else if (option == "--kills") options.kills = std::stoi(value);
    else if (option == "--seed") options.seed = std::stoull(value);
    else if (option == "--batch") options.batch = std::max(1, std::stoi(value));
    else if (option == "--ops") options.operations = ParseOperations(value);
    else Usage("unknown option " + option);
  }
  if (options.program.empty() || options.perlCheck.empty()) Usage("--program and --perl-check are needed");
  options.program = fs::absolute(options.program).string();
  options.perlCheck = fs::absolute(options.perlCheck).string();
  if (options.operations.empty()) {
    for (const crash::OperationKind& kind : crash::Operations()) options.operations.push_back(kind.operation);
  }
  return options;
}

std::string ClockText(int64_t moment) {
  const time_t t = time_t(moment);
  tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// ---------------------------------------------------------------------------
// Children

struct Child {
  pid_t pid = -1;
  int report = -1;  // the read end of its pipe
};

Child Spawn(const std::function<void(int)>& body) {
  int ends[2];
  if (pipe(ends) != 0) Usage("no pipe");
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) Usage("no fork");
  if (pid == 0) {
    close(ends[0]);
    body(ends[1]);
    _exit(3);
  }
  close(ends[1]);
  return {pid, ends[0]};
}

// Reads a child's report a line at a time.
class Lines {
 public:
  explicit Lines(int fd) : fd_(fd) {}
  ~Lines() { close(fd_); }
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;

  std::optional<std::string> Next() {
    while (true) {
      const size_t feed = buffer_.find('\n');
      if (feed != std::string::npos) {
        std::string line = buffer_.substr(0, feed);
        buffer_.erase(0, feed + 1);
        return line;
      }
      char chunk[4096];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, size_t(n));
    }
  }

 private:
  int fd_;
  std::string buffer_;
};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream items(line);
  for (std::string item; std::getline(items, item, '\t');) fields.push_back(item);
  return fields;
}

int Reap(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// An unkilled child's "D" line: what it did, or why it could not.
struct Outcome {
  bool finished = false;
  int64_t micros = 0;
  std::string result;
};

Outcome Collect(Lines& lines) {
  Outcome outcome;
  while (const auto line = lines.Next()) {
    const std::vector<std::string> fields = Fields(*line);
    if (fields.empty()) continue;
    if (fields[0] == "E") outcome.result = "could not start: " + (fields.size() > 1 ? fields[1] : "");
    if (fields[0] == "D" && fields.size() >= 3) {
      outcome.finished = true;
      outcome.micros = std::stoll(fields[1]);
      outcome.result = fields[2];
    }
  }
  return outcome;
}

Outcome RunToEnd(const std::function<void(int)>& body) {
  const Child child = Spawn(body);
  Lines lines(child.report);
  Outcome outcome = Collect(lines);
  Reap(child.pid);
  return outcome;
}

// Killed `delay` microseconds after it said it begins; spins rather than
// sleeps so that the moment is as exact as the scheduler allows.
Outcome RunKilled(const std::function<void(int)>& body, int64_t delay) {
  const Child child = Spawn(body);
  Lines lines(child.report);
  Outcome outcome;
  const auto begun = lines.Next();
  if (begun && *begun == "S") {
    const auto at = std::chrono::steady_clock::now() + std::chrono::microseconds(delay);
    while (std::chrono::steady_clock::now() < at) {
    }
    kill(child.pid, SIGKILL);
    outcome = Collect(lines);
  } else {
    outcome.result = "did not begin: " + begun.value_or("");
    kill(child.pid, SIGKILL);
  }
  Reap(child.pid);
  return outcome;
}

// ---------------------------------------------------------------------------
// What a check child read

// A database: the digest that Perl computes too, a digest of the header's
// and the records' attributes, the record count, the name in its header and
// its type and creator. Any other file: a CRC of its bytes and its size.
struct FileState {
  bool database = false;
  std::vector<std::string> fields;
  bool operator==(const FileState&) const = default;

  const std::string& Digest() const { return fields[0]; }
  std::string Text() const {
    if (!database) return "file of " + fields[1] + " bytes, CRC " + fields[0];
    return "database '" + fields[3] + "' " + fields[4] + " of " + fields[2] + " records, digest " + fields[0] +
           ", attributes " + fields[1];
  }
};

struct Fault {
  std::string path;  // of the file, or what could not be opened
  std::string text;
};

bool IsFile(const std::string& path) { return path.starts_with("data/") || path.starts_with("card/"); }

struct Checked {
  std::map<std::string, FileState> files;  // the files read as sound
  std::vector<Fault> faults;
  std::string error;

  bool Refused(const std::string& path) const {
    return std::any_of(faults.begin(), faults.end(), [&](const Fault& fault) { return fault.path == path; });
  }
  // The first fault that `earlier` did not have already: a scratch file
  // that a kill left damaged stays so until the step that uses the name
  // next, and is no new fault of a later step.
  std::string NewFault(const Checked& earlier) const {
    if (!error.empty()) return error;
    for (const Fault& fault : faults) {
      if (!earlier.Refused(fault.path)) return fault.path + ": " + fault.text;
    }
    return "";
  }
};

Checked Check(const crash::Start& start) {
  Checked checked;
  const Child child = Spawn([&](int report) { crash::RunCheck(start, report); });
  Lines lines(child.report);
  while (const auto line = lines.Next()) {
    const std::vector<std::string> fields = Fields(*line);
    if (fields.size() >= 3 && fields[0] == "X") checked.faults.push_back({fields[1], fields[2]});
    if ((fields.size() == 7 && fields[0] == "F") || (fields.size() == 4 && fields[0] == "R")) {
      checked.files[fields[1]] = {fields[0] == "F", {fields.begin() + 2, fields.end()}};
    }
    if (fields.size() >= 2 && fields[0] == "E") checked.error = fields[1];
  }
  const int status = Reap(child.pid);
  if (checked.error.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    checked.error = "the check ended with status " + std::to_string(status);
  }
  return checked;
}

std::string Describe(const std::optional<FileState>& state) {
  if (!state) return "absent";
  return state->Text();
}

std::optional<FileState> Find(const Checked& checked, const std::string& path) {
  const auto found = checked.files.find(path);
  if (found == checked.files.end()) return std::nullopt;
  return found->second;
}

// ---------------------------------------------------------------------------
// The rounds

struct Tally {
  int rounds = 0, killed = 0, faults = 0;
};

class Run {
 public:
  explicit Run(const Options& options) : options_(options), random_(options.seed) {
    const fs::path work = options_.work;
    real_ = TreeAt(work / "device");
    copy_ = TreeAt(work / "copy");
    before_ = TreeAt(work / "before");
    restart_ = TreeAt(work / "start");
    peer_ = {(work / "peer" / "data").string(), real_.card};
    batch_ = work / "batch";
    for (const std::string& folder : {real_.data, real_.card, peer_.data}) fs::create_directories(folder);
    for (const Operation operation : options_.operations) {
      for (const crash::OperationKind& kind : crash::Operations()) {
        if (kind.operation == operation) weights_.push_back(kind.weight);
      }
    }
  }

  // True when every round held; figures and faults on standard output.
  bool Go() {
    if (!SetUp()) return false;
    for (round_ = 1; round_ <= options_.kills; ++round_) {
      if (!Round() && !options_.keepGoing) break;
    }
    CheckBatchWithPerl();
    Summary();
    return failures_ == 0;
  }

 private:
  static crash::Tree TreeAt(const fs::path& folder) {
    return {(folder / "data").string(), (folder / "card").string()};
  }

  crash::Start At(const crash::Tree& tree) const { return {options_.program, tree, ClockText(clock_)}; }

  bool SetUp() {
    clock_ = kFirstMoment;
    const uint64_t seed = options_.seed;
    const Outcome device = RunToEnd([&](int r) { crash::RunSetUp(At(real_), kSetUpAccounts, kSetUpDays, seed, r); });
    const Outcome peer =
        RunToEnd([&](int r) { crash::RunSetUp(At(peer_), kPeerAccounts, kPeerDays, seed + 1, r); });
    if (!device.finished || !peer.finished) {
      std::printf("crashdriver: the set-up failed: %s; %s\n", device.result.c_str(), peer.result.c_str());
      return false;
    }
    std::printf("crashdriver: seed %llu, %s; peer %s\n", static_cast<unsigned long long>(options_.seed),
                device.result.c_str(), peer.result.c_str());
    if (!PeerStep()) {
      std::printf("crashdriver: the peer's first sync failed\n");
      return false;
    }
    current_ = Check(At(real_));
    if (const std::string fault = current_.NewFault({}); !fault.empty()) {
      std::printf("crashdriver: the data after the set-up is not sound: %s\n", fault.c_str());
      return false;
    }
    return true;
  }

  bool PeerStep() {
    const uint64_t seed = random_();
    const Outcome outcome = RunToEnd([&](int r) { crash::RunPeerStep(At(peer_), seed, r); });
    return outcome.finished;
  }

  Operation Draw() {
    std::discrete_distribution<size_t> pick(weights_.begin(), weights_.end());
    return options_.operations[pick(random_)];
  }

  static void CopyTree(const crash::Tree& from, const crash::Tree& to) {
    const fs::path folder = fs::path(to.data).parent_path();
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(from.data, to.data, fs::copy_options::recursive);
    fs::copy(from.card, to.card, fs::copy_options::recursive);
  }

  // The start after a kill killed too, while its opens finish or undo what
  // the kill left: timed by a start on a copy of the same state.
  std::string KillTheNextStart() {
    CopyTree(real_, restart_);
    const auto start = [this](const crash::Tree& tree) {
      return [this, tree](int r) { crash::RunStart(At(tree), r); };
    };
    const Outcome unkilled = RunToEnd(start(restart_));
    const int64_t delay = std::uniform_int_distribution<int64_t>(0, unkilled.micros + 1)(random_);
    const Outcome killed = RunKilled(start(real_), delay);
    ++startsKilled_;
    return "; the next start killed " + std::to_string(delay) + " us into " + std::to_string(unkilled.micros) +
           " us" + (killed.finished ? " (it had finished)" : "");
  }

  bool Round() {
    const Operation operation = Draw();
    const uint64_t seed = random_();
    clock_ += std::uniform_int_distribution<int64_t>(kShortestStep, kLongestStep)(random_);
    Tally& tally = tallies_[crash::NameOf(operation)];
    ++tally.rounds;
    if (operation == Operation::kSync) {
      // The peer's new export is part of the state before the sync.
      if (!PeerStep()) return Fail(tally, operation, "", "the peer's step failed");
      const Checked peered = Check(At(real_));
      if (const std::string fault = peered.NewFault(current_); !fault.empty()) {
        return Fail(tally, operation, "", "after the peer's step: " + fault);
      }
      current_ = peered;
    }
    CopyTree(real_, before_);
    CopyTree(real_, copy_);
    const auto body = [&](const crash::Tree& tree) {
      return [this, tree, operation, seed](int r) { crash::RunOperation(At(tree), operation, seed, r); };
    };
    const Outcome unkilled = RunToEnd(body(copy_));
    if (!unkilled.finished) return Fail(tally, operation, "", "the unkilled operation " + unkilled.result);
    const Checked after = Check(At(copy_));
    if (const std::string fault = after.NewFault(current_); !fault.empty()) {
      return Fail(tally, operation, unkilled.result, "unkilled, it leaves " + fault);
    }
    const int64_t delay =
        std::uniform_int_distribution<int64_t>(0, unkilled.micros + unkilled.micros / 20 + 1)(random_);
    const Outcome killed = RunKilled(body(real_), delay);
    std::string where = unkilled.result + "; killed " + std::to_string(delay) + " us into " +
                        std::to_string(unkilled.micros) + " us" + (killed.finished ? " (it had finished)" : "");
    if (!killed.finished) {
      ++tally.killed;
      if (random_() % kStartKilledOneIn == 0) where += KillTheNextStart();
    }
    const Checked now = Check(At(real_));
    const std::string fault = Judge(current_, after, now, killed, unkilled);
    if (options_.verbose) {
      const char* found = now.files == current_.files ? "as before" : now.files == after.files ? "as after" : "mixed";
      std::printf("round %d %s: %s; %s\n", round_, crash::NameOf(operation), where.c_str(), found);
    }
    Snapshot(now, where, operation);
    CountLeftovers(current_, after, now);
    if (!fault.empty()) {
      Fail(tally, operation, where, fault);
      // Going on from the unkilled result keeps one fault from repeating
      // in every later round; stopping keeps the fault for a look.
      if (options_.keepGoing) {
        CopyTree(copy_, real_);
        current_ = after;
      }
      return false;
    }
    current_ = now;
    if (int(snapshots_.size()) >= options_.batch) return CheckBatchWithPerl();
    return true;
  }

  // The files that the finished operation keeps must be sound and either as
  // they were or as it leaves them; a file it does not keep can only be a
  // step's scratch file, which the step that uses its name next deletes or
  // replaces, and may be in any state.
  static std::string Judge(const Checked& before, const Checked& after, const Checked& now, const Outcome& killed,
                           const Outcome& unkilled) {
    if (!now.error.empty()) return "the next start: " + now.error;
    for (const Fault& fault : now.faults) {
      const bool kept = after.files.contains(fault.path) || (killed.finished && !after.Refused(fault.path));
      if (!IsFile(fault.path) || kept) return fault.path + ": " + fault.text;
    }
    std::set<std::string> paths;
    for (const Checked* state : {&before, &after, &now}) {
      for (const auto& [path, file] : state->files) paths.insert(path);
    }
    for (const std::string& path : paths) {
      const auto was = Find(before, path), becomes = Find(after, path), is = Find(now, path);
      if (killed.finished && is != becomes) {
        return path + " is not what the finished operation left: " + Describe(is) + ", not " + Describe(becomes);
      }
      if (is == was || is == becomes || !after.files.contains(path)) continue;
      return path + " is neither as before nor as after: " + Describe(is) + " (before " + Describe(was) +
             ", after " + Describe(becomes) + ")";
    }
    if (killed.finished && killed.result != unkilled.result) {
      return "the same operation did otherwise on the copy: " + killed.result;
    }
    return "";
  }

  bool Fail(Tally& tally, Operation operation, const std::string& where, const std::string& fault) {
    ++tally.faults;
    ++failures_;
    std::printf("FAULT round %d (seed %llu) %s: %s\n      %s\n", round_,
                static_cast<unsigned long long>(options_.seed), crash::NameOf(operation), where.c_str(),
                fault.c_str());
    return false;
  }

  // The databases as this round left them, for Perl to read: those that
  // changed since it last read them, and those our reader refused.
  void Snapshot(const Checked& now, const std::string& where, Operation operation) {
    char folder[16];
    std::snprintf(folder, sizeof folder, "r%05d", round_);
    const auto take = [&](const std::string& path, const std::string& expected) {
      const fs::path from = fs::path(real_.data).parent_path() / path, to = batch_ / folder / path;
      std::error_code error;
      fs::create_directories(to.parent_path(), error);
      if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, error)) {
        snapshots_[(fs::path(folder) / path).string()] = expected;
      }
    };
    for (const auto& [path, file] : now.files) {
      if (!file.database || perlRead_[path] == file.fields) continue;
      perlRead_[path] = file.fields;
      take(path, file.Digest());
    }
    for (const Fault& fault : now.faults) {
      if (fault.path.starts_with("data/") || fault.path.starts_with("card/")) {
        perlRead_.erase(fault.path);
        take(fault.path, kRefused);
      }
    }
    rounds_[round_] = std::string(crash::NameOf(operation)) + ": " + where;
  }

  // What Perl printed for each file of the batch: its digest, or its fault
  // after kRefused.
  std::map<std::string, std::string> ReadBatchWithPerl() {
    std::map<std::string, std::string> read;
    const std::string script = options_.perlCheck, folder = batch_.string();
    const Child perl = Spawn([&](int report) {
      dup2(report, STDOUT_FILENO);
      execlp("perl", "perl", script.c_str(), folder.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    });
    {
      Lines lines(perl.report);
      while (const auto line = lines.Next()) {
        const std::vector<std::string> fields = Fields(*line);
        if (fields.size() >= 3 && fields[0] == "OK") read[fields[1]] = fields[2];
        if (fields.size() >= 3 && fields[0] == "FAULT") read[fields[1]] = kRefused + ": " + fields[2];
      }
    }
    const int status = Reap(perl.pid);
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
      std::printf("FAULT Perl's check (%s) ended with status %d\n", script.c_str(), status);
      ++failures_;
    }
    return read;
  }

  // Palm::PDB must read every sound database as our reader does; where our
  // reader refused one, whether Palm::PDB refuses it too is counted.
  bool CheckBatchWithPerl() {
    if (snapshots_.empty()) return true;
    const int failuresBefore = failures_;
    const std::map<std::string, std::string> read = ReadBatchWithPerl();
    for (const auto& [path, expected] : snapshots_) {
      const auto found = read.find(path);
      const std::string verdict = found == read.end() ? "nothing" : found->second;
      const int round = std::atoi(path.c_str() + 1);
      if (expected == kRefused) {
        const bool agrees = verdict.starts_with(kRefused);
        ++(agrees ? perlAgreed_ : perlDisagreed_);
        std::printf("      round %d, %s: Palm::PDB %s\n", round, path.c_str(),
                    agrees ? ("finds it too (" + verdict.substr(kRefused.size() + 2) + ")").c_str()
                           : "reads it as sound");
        continue;
      }
      ++perlReadCount_;
      if (verdict == expected) continue;
      std::printf("FAULT round %d (seed %llu) %s\n      %s: Palm::PDB reads %s, our reader %s\n", round,
                  static_cast<unsigned long long>(options_.seed), rounds_[round].c_str(), path.c_str(),
                  verdict.c_str(), expected.c_str());
      ++failures_;
    }
    snapshots_.clear();
    rounds_.clear();
    fs::remove_all(batch_);
    return failures_ == failuresBefore;
  }

  // The scratch files a kill left or changed: files the finished operation
  // does not keep.
  void CountLeftovers(const Checked& before, const Checked& after, const Checked& now) {
    std::set<std::string> paths;
    for (const auto& [path, file] : now.files) paths.insert(path);
    for (const Fault& fault : now.faults) paths.insert(fault.path);
    for (const std::string& path : paths) {
      if (after.files.contains(path)) continue;
      const bool same = Find(before, path) == Find(now, path) && before.Refused(path) == now.Refused(path);
      if (!same) ++leftovers_[path];
    }
  }

  void Summary() const {
    Tally all;
    for (const auto& [name, tally] : tallies_) {
      std::printf("  %-22s %4d rounds, %4d killed before it ended, %d faults\n", name.c_str(), tally.rounds,
                  tally.killed, tally.faults);
      all.rounds += tally.rounds;
      all.killed += tally.killed;
    }
    for (const auto& [name, rounds] : leftovers_) {
      std::printf("  scratch file %s left or changed by %d kills\n",
                  name.c_str(), rounds);
    }
    if (perlAgreed_ + perlDisagreed_ > 0) {
      std::printf("  of the %d databases our reader refused, Palm::PDB refused %d\n", perlAgreed_ + perlDisagreed_,
                  perlAgreed_);
    }
    std::printf("crashdriver: seed %llu, %d rounds, %d killed in the middle of an operation and %d of them in the "
                "next start too, %d databases read by Palm::PDB, %d faults\n",
                static_cast<unsigned long long>(options_.seed), all.rounds, all.killed, startsKilled_, perlReadCount_,
                failures_);
  }

  const Options& options_;
  std::mt19937_64 random_;
  std::vector<int> weights_;
  crash::Tree real_, copy_, before_, restart_, peer_;
  fs::path batch_;
  int64_t clock_ = kFirstMoment;
  int round_ = 0;
  int failures_ = 0;
  int perlReadCount_ = 0;
  int startsKilled_ = 0;
  int perlAgreed_ = 0, perlDisagreed_ = 0;
  std::map<std::string, int> leftovers_;  // scratch file: the kills that left it
  Checked current_;
  std::map<std::string, Tally> tallies_;
  std::map<std::string, std::vector<std::string>> perlRead_;  // path: the state Perl last read or will read
  std::map<std::string, std::string> snapshots_;  // batch path: our digest
  std::map<int, std::string> rounds_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  const bool temporary = options.work.empty();
  if (temporary) {
    std::string pattern = (fs::temp_directory_path() / "qlm-kill-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Usage("no temporary folder");
    options.work = pattern;
  } else {
    fs::remove_all(options.work);
  }
  Run run(options);
  const bool held = run.Go();
  if (!held) {
    std::printf("crashdriver: the state is kept in %s (device: now, before: before the round, copy: after)\n"
                "crashdriver: the same --seed and --kills up to the round replay the same operations on the same "
                "data (the moment of each kill only as exactly as the scheduler allows); --ops NAME draws only "
                "that operation\n",
                options.work.c_str());
    return 1;
  }
  if (temporary) fs::remove_all(options.work);
  return 0;
}
