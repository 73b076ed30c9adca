#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "file/fileio.h"
#include "history/log.h"
#include "history/logplan.h"
#include "history/logwalk.h"
#include "machine/timesecs.h"

namespace {

// A walk that would keep more than this is walked anew each time.
constexpr size_t kMostKeptBytes = size_t(32) << 20;

// A record taken whole from a pass for the interval walk; its note ends in
// a NUL even when the record's own does not. Before the first record it is
// a stop marker with an empty note.
struct WalkRecord {
  LogEntry entry{};
  std::vector<uint8_t> bytes;

  bool Take(const DbPassRecord& record) {
    if (record.size < LOG_FIXED_SIZE) return false;
    bytes.assign(record.data, record.data + record.size);
    bytes.push_back(0);
    LOG_UnpackFixed(&entry, bytes.data());
    return true;
  }

  const char* Note() const { return bytes.empty() ? "" : reinterpret_cast<const char*>(bytes.data() + LOG_FIXED_SIZE); }
};

// The days a walk covers: from the midnight that starts the day of `from`
// to the midnight that ends the day of `to` (which may lie past the range
// of TimeSecs).
struct WalkDays {
  TimeSecs firstMidnight;
  uint64_t lastMidnight;

  bool operator==(const WalkDays&) const = default;
};

WalkDays DaysOf(TimeSecs from, TimeSecs to) {
  return {TIME_Midnight(from), uint64_t(TIME_Midnight(to)) + TIME_SECONDS_PER_DAY};
}

struct KeptInterval {
  LogEntry started;  // the record that starts it
  TimeSecs end;
  size_t noteAt;  // in KeptWalk::notes, ending in its NUL
};

// The intervals of the last whole walk of these days on this file, at this
// content version of it.
struct KeptWalk {
  const FileRef* file = nullptr;
  uint32_t version = 0;
  WalkDays days{};
  std::vector<KeptInterval> intervals;
  std::string notes;
  int32_t walking = 0;  // walks under way: a step that walks again neither keeps nor replaces anything

  bool Holds(const FileRef* log, const WalkDays& wanted) const {
    return file && file == log && version == FILE_ContentVersion(log) && days == wanted;
  }
  void Forget() {
    file = nullptr;
    intervals = {};
    notes = {};
  }
};

KeptWalk g_kept;

// Keeps what one walk hands to its step, when it is the only walk under
// way, and makes it the kept walk at the end unless the log changed
// meanwhile or it grew too large.
class WalkKeeper {
 public:
  WalkKeeper(const FileRef* log, const WalkDays& days)
      : keeping_(log && g_kept.walking == 0), log_(log), days_(days), version_(FILE_ContentVersion(log)) {
    ++g_kept.walking;
  }
  ~WalkKeeper() { --g_kept.walking; }
  WalkKeeper(const WalkKeeper&) = delete;
  WalkKeeper& operator=(const WalkKeeper&) = delete;

  void Add(const LogEntry& entry, TimeSecs end, const char* note) {
    if (!keeping_) return;
    intervals_.push_back({entry, end, notes_.size()});
    notes_ += note;
    notes_ += '\0';
    keeping_ = intervals_.size() * sizeof(KeptInterval) + notes_.size() <= kMostKeptBytes;
  }

  void Finish() {
    if (!keeping_ || FILE_ContentVersion(log_) != version_) return;
    g_kept.file = log_;
    g_kept.version = version_;
    g_kept.days = days_;
    g_kept.intervals.swap(intervals_);
    g_kept.notes.swap(notes_);
  }

 private:
  bool keeping_;
  const FileRef* log_;
  WalkDays days_;
  uint32_t version_;
  std::vector<KeptInterval> intervals_;
  std::string notes_;
};

void Replay(LogIntervalFn step, int32_t passValue, void* passPointer) {
  ++g_kept.walking;
  for (const KeptInterval& interval : g_kept.intervals) {
    const LogEntry& entry = interval.started;
    step(entry.startTime, interval.end, entry.accountId, &entry.expense, entry.distance, entry.code,
         g_kept.notes.data() + interval.noteAt, passValue, passPointer);
  }
  --g_kept.walking;
}

// One walk: each record is copied once into one of two slots, and the
// slots change places rather than their contents being copied. The
// interval a record starts is handed when the next record ends it.
class IntervalWalk {
 public:
  IntervalWalk(FileRef* log, const WalkDays& days, LogIntervalFn step, int32_t passValue, void* passPointer)
      : log_(log), days_(days), step_(step), passValue_(passValue), passPointer_(passPointer), keeper_(log, days) {}

  void Run() {
    const int32_t first = std::max(LOG_UpperBound(log_, days_.firstMidnight) - 1, 0);
    if (log_ && first < DB_NumRecords(log_)) DB_ForEachRecord(log_, uint16_t(first), TakeRun, uintptr_t(this));
    const LogEntry& last = previous_->entry;
    if (last.accountId != LOG_STOP) Hand(last, 0, previous_->Note());
    keeper_.Finish();
  }

 private:
  static int32_t TakeRun(const DbPassRecord* records, int32_t count, uintptr_t user) {
    return reinterpret_cast<IntervalWalk*>(user)->Take(records, count);
  }

  // The records it took; none once the walk is past its days. A step that
  // changed the log gets the rest as the log holds them now.
  int32_t Take(const DbPassRecord* records, int32_t count) {
    const uint32_t version = FILE_ContentVersion(log_);
    for (int32_t i = 0; i < count; ++i) {
      if (!current_->Take(records[i])) continue;
      const LogEntry& ended = previous_->entry;
      if (ended.accountId != LOG_STOP) Hand(ended, current_->entry.startTime, previous_->Note());
      std::swap(previous_, current_);
      if (previous_->entry.startTime >= days_.lastMidnight) {
        previous_->entry.accountId = LOG_STOP;
        return 0;
      }
      if (FILE_ContentVersion(log_) != version) return i + 1;
    }
    return count;
  }

  void Hand(const LogEntry& entry, TimeSecs end, const char* note) {
    keeper_.Add(entry, end, note);
    step_(entry.startTime, end, entry.accountId, &entry.expense, entry.distance, entry.code, note, passValue_,
          passPointer_);
  }

  FileRef* log_;
  WalkDays days_;
  LogIntervalFn step_;
  int32_t passValue_;
  void* passPointer_;
  WalkKeeper keeper_;
  std::array<WalkRecord, 2> slots_;
  WalkRecord* previous_ = &slots_[0];
  WalkRecord* current_ = &slots_[1];
};

}  // namespace

void LOG_ForEachInterval(TimeSecs from, TimeSecs to, LogIntervalFn step, int32_t passValue, void* passPointer) {
  if (!step) return;
  const LogHandle log;
  const WalkDays days = DaysOf(from, to);
  // While a walk is under way the kept intervals may be the ones being
  // replayed: a step's own walk reads the log.
  if (g_kept.walking == 0 && g_kept.Holds(log.file(), days)) {
    Replay(step, passValue, passPointer);
  } else {
    IntervalWalk(log.file(), days, step, passValue, passPointer).Run();
  }
}

void LOG_WalkForget() {
  if (g_kept.walking == 0) g_kept.Forget();
}
