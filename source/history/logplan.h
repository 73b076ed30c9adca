// Inside the log layer: a change of the log worked out in memory over the
// database as it is, then written as a whole.
//
// The rules of logrules.cpp remove, insert and rewrite records one after
// the other, each step reading the log as the previous steps left it. A
// LogPlan gives them that view without touching the file; Commit then writes
// the difference with the growing steps (inserted records, records that
// grow) first, so that a file that cannot grow fails the change before
// anything else was written, and takes back every step already written when
// a later one fails. The log is thus either changed whole or left byte for
// byte as it was.
//
// A plan is meant for a few changes: each one splits the view once, and
// every lookup walks the pieces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/log.h"
#include "machine/bigendian.h"

constexpr int32_t LOG_START_AT = 0;  // offsets of the fixed part's first fields
constexpr int32_t LOG_ACCOUNT_AT = 4;

// The upper bound of the key among `count` records whose start times
// startAt(index, &start) gives (false: unreadable, counted as 0).
template <typename StartAt>
int32_t LOG_UpperBoundOf(int32_t count, TimeSecs key, StartAt startAt) {
  int32_t low = 0, high = count;
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    TimeSecs start = 0;
    if (!startAt(middle, &start)) start = 0;
    if (key < start) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

// The shared log handle for the length of one operation.
class LogHandle {
 public:
  LogHandle() { LOG_Open(&file_); }
  ~LogHandle() { LOG_Close(&file_); }
  LogHandle(const LogHandle&) = delete;
  LogHandle& operator=(const LogHandle&) = delete;

  FileRef* file() const { return file_; }
  int32_t count() const { return file_ ? DB_NumRecords(file_) : 0; }

 private:
  FileRef* file_ = nullptr;
};

// The fixed part and note of a record through a buffer the caller keeps
// for a pass; false for no such record or one shorter than LOG_FIXED_SIZE.
bool LOG_ReadWhole(FileRef* file, int32_t index, LogEntry* entry, std::string* note, std::vector<uint8_t>* buffer);

// What the rules read of a record of the view: whether it exists at all,
// and its start and account (LOG_NO_TIME and LOG_STOP when it does not).
struct LogNeighbour {
  bool exists;
  TimeSecs start;
  uint32_t accountId;

  bool IsActivity() const { return exists && accountId != LOG_STOP; }
  bool IsStop() const { return exists && accountId == LOG_STOP; }
};

class LogPlan {
 public:
  explicit LogPlan(FileRef* file);

  int32_t Count() const;
  // The record at a view index, or one that does not exist for an index
  // outside the view. A record that cannot be read marks the plan failed.
  LogNeighbour At(int32_t index) const;
  // The fixed part and note of a record of the view.
  bool Entry(int32_t index, LogEntry* entry, std::string* note) const;
  int32_t UpperBound(TimeSecs key) const;
  // False once a record could not be read: the plan must not be committed.
  bool Sound() const { return sound_; }

  void Remove(int32_t index);
  void SetStart(int32_t index, TimeSecs start);
  void SetAccount(int32_t index, uint32_t accountId);
  // A new fixed part, and a new note unless note is null (the record then
  // keeps its size and note bytes).
  void Rewrite(int32_t index, const LogEntry& entry, const std::string* note);
  void Insert(int32_t index, const LogEntry& entry, const std::string& note);

  // Writes the plan into the file; false, with the file as it was, when a
  // step cannot be written or the plan is not sound.
  bool Commit();

 private:
  // A run of records of the file, or (added >= 0) one new record.
  struct Piece {
    int32_t first;
    int32_t count;
    int32_t added;
  };
  // A record of the file with new bytes.
  struct Changed {
    int32_t original;
    int32_t originalSize;
    std::vector<uint8_t> bytes;
  };
  struct Place {
    size_t piece;
    int32_t offset;
  };
  // Where the bytes of a view record are: a new record, a changed record of
  // the file, or else the file.
  struct Source {
    int32_t added = -1;
    int32_t changed = -1;
    int32_t original = -1;
  };

  Place Locate(int32_t index) const;
  Source SourceOf(int32_t index) const;
  // The bytes a view record will have, or null for an unchanged record.
  const std::vector<uint8_t>* BytesOf(const Source& source) const;
  std::vector<uint8_t>* ChangeableBytes(int32_t index);
  void Split(int32_t index);
  bool ReadFile(int32_t original, int32_t length, std::vector<uint8_t>* bytes) const;

  class Journal;
  bool GrowFirst(Journal& journal) const;
  bool ShrinkFirst(Journal& journal) const;
  std::vector<int32_t> RemovedOriginals() const;

  FileRef* file_;
  int32_t originalCount_;
  std::vector<Piece> pieces_;
  std::vector<std::vector<uint8_t>> added_;
  std::vector<Changed> changed_;
  mutable bool sound_ = true;
};
