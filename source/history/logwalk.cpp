#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "file/fileio.h"
#include "history/log.h"
#include "history/logplan.h"
#include "history/logwalk.h"

namespace {

constexpr TimeSecs kSecondsPerDay = 86400;
// A walk that would keep more than this is walked anew each time.
constexpr size_t kMostKeptBytes = size_t(32) << 20;

// A record read whole for the interval walk; its note ends in a NUL even
// when the record's own does not. Before the first read it is a stop
// marker with an empty note.
struct WalkRecord {
  static constexpr size_t kFirstCapacity = 256;  // most records and their notes fit

  LogEntry entry{};
  std::vector<uint8_t> bytes;

  bool Read(FileRef* file, int32_t index) {
    if (bytes.empty()) bytes.resize(kFirstCapacity);
    int32_t size = 0;
    ErrCode error = DB_ReadWholeRecord(file, uint16_t(index), bytes.data(), int32_t(bytes.size()) - 1, &size);
    if (error != ERR_NONE && size >= int32_t(bytes.size())) {
      bytes.resize(size_t(size) + 1);
      error = DB_ReadWholeRecord(file, uint16_t(index), bytes.data(), size, &size);
    }
    if (error != ERR_NONE || size < LOG_FIXED_SIZE) return false;
    bytes[size_t(size)] = 0;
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
  return {from - from % kSecondsPerDay, uint64_t(to - to % kSecondsPerDay) + kSecondsPerDay};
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

void Walk(const LogHandle& log, const WalkDays& days, LogIntervalFn step, int32_t passValue, void* passPointer) {
  WalkKeeper keeper(log.file(), days);
  const auto hand = [&](const LogEntry& entry, TimeSecs end, const char* note) {
    keeper.Add(entry, end, note);
    step(entry.startTime, end, entry.accountId, &entry.expense, entry.distance, entry.code, note, passValue,
         passPointer);
  };
  const int32_t count = log.count();
  // Each record is read once into one of two slots, and the slots change
  // places rather than their contents being copied.
  std::array<WalkRecord, 2> slots;
  WalkRecord* previous = &slots[0];
  WalkRecord* current = &slots[1];
  for (int32_t index = std::max(LOG_UpperBound(log.file(), days.firstMidnight) - 1, 0); index < count; ++index) {
    if (!current->Read(log.file(), index)) continue;
    const LogEntry& ended = previous->entry;
    if (ended.accountId != LOG_STOP) hand(ended, current->entry.startTime, previous->Note());
    std::swap(previous, current);
    if (previous->entry.startTime >= days.lastMidnight) {
      previous->entry.accountId = LOG_STOP;
      break;
    }
  }
  const LogEntry& last = previous->entry;
  if (last.accountId != LOG_STOP) hand(last, 0, previous->Note());
  keeper.Finish();
}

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
    Walk(log, days, step, passValue, passPointer);
  }
}

void LOG_WalkForget() {
  if (g_kept.walking == 0) g_kept.Forget();
}
