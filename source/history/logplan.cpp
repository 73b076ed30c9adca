/*
 * Plans edits to the log as a view and writes them to the file in one go. The view is a list of
 * pieces, each a run of the file's own records or one new record, while altered copies of file
 * records wait in changed_. Reads go through the view and fall back to the file; edits touch only
 * memory. Commit turns the difference into journalled steps that can be taken back. Since pieces
 * hold file indices, the file must not change otherwise while a plan is in use, and a read that
 * fails clears sound_, which makes Commit refuse.
 */
#include "history/logplan.h"

#include <algorithm>
#include <cstring>

namespace {

// The buffer gets its length from LOG_RecordSize before LOG_PackRecord fills it, so both must be
// given the same note.
std::vector<uint8_t> RecordBytes(const LogEntry& entry, const std::string& note) {
  std::vector<uint8_t> bytes(size_t(LOG_RecordSize(note.c_str())));
  LOG_PackRecord(&entry, note.c_str(), bytes.data());
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------
// The steps written, and how to take each back

class LogPlan::Journal {
 public:
  explicit Journal(FileRef* file) : file_(file) {}

  bool Insert(int32_t index, const std::vector<uint8_t>& bytes) {
    const auto size = int32_t(bytes.size());
    if (DB_InsertRecords(file_, uint16_t(index), size, 1, nullptr) != ERR_NONE) return false;
    // Noted between the insert and the write: if the write fails, the new record is already in the
    // file and Undo has to delete it.
    steps_.push_back({Step::kInserted, index, {}, 0, 0});
    return DB_WriteRecord(file_, uint16_t(index), 0, size, bytes.data()) == ERR_NONE;
  }

  bool Write(int32_t index, const std::vector<uint8_t>& bytes) {
    Step step{Step::kWritten, index, {}, 0, 0};
    // The old bytes must be saved before the resize, which may cut them off.
    if (!Save(index, &step)) return false;
    const auto size = int32_t(bytes.size());
    if (size != int32_t(step.before.size()) && DB_ResizeRecord(file_, uint16_t(index), size, nullptr) != ERR_NONE) {
      return false;
    }
    // A failed resize leaves no step behind, but from here on the record may differ from its saved
    // bytes, so the step is noted before the write.
    steps_.push_back(std::move(step));
    return DB_WriteRecord(file_, uint16_t(index), 0, size, bytes.data()) == ERR_NONE;
  }

  bool Remove(int32_t index) {
    Step step{Step::kRemoved, index, {}, 0, 0};
    // Bytes, flags and category are read first because the deletion takes them along; Undo puts
    // all three back.
    if (!Save(index, &step) || DB_DeleteRecords(file_, uint16_t(index), 1, nullptr) != ERR_NONE) return false;
    steps_.push_back(std::move(step));
    return true;
  }

  // Takes back the steps written, the last first.
  void Undo() {
    // Each step's index counts the records as they stood when it ran. Going backwards restores
    // that numbering before the index is used again.
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) Undo(*step);
    steps_.clear();
  }

 private:
  struct Step {
    enum Kind : uint8_t { kInserted, kWritten, kRemoved } kind;
    int32_t index;
    std::vector<uint8_t> before;  // the record's bytes before a write or removal
    uint16_t flags;
    uint8_t category;
  };

  // Fills the step with what is needed to rebuild the record. An empty record is valid and needs
  // no read; false means the caller must leave the record alone.
  bool Save(int32_t index, Step* step) {
    const int32_t size = DB_RecordSize(file_, uint16_t(index));
    if (size < 0 || DB_GetRecordAttr(file_, uint16_t(index), &step->flags, &step->category) != ERR_NONE) {
      return false;
    }
    step->before.resize(size_t(size));
    return size == 0 || DB_ReadRecord(file_, uint16_t(index), 0, size, step->before.data()) == ERR_NONE;
  }

  void Undo(const Step& step) {
    const auto index = uint16_t(step.index);
    const auto size = int32_t(step.before.size());
    switch (step.kind) {
      case Step::kInserted:
        // An inserted record had no earlier content, so deleting it is the whole undo.
        DB_DeleteRecords(file_, index, 1, nullptr);
        return;
      case Step::kWritten:
        DB_ResizeRecord(file_, index, size, nullptr);
        break;
      case Step::kRemoved:
        // Without the record back in place, the index belongs to its neighbour, and writing the
        // saved bytes would overwrite that one.
        if (DB_InsertRecords(file_, index, size, 1, nullptr) != ERR_NONE) return;
        DB_SetRecordAttr(file_, index, &step.flags, &step.category);
        break;
    }
    if (size > 0) DB_WriteRecord(file_, index, 0, size, step.before.data());
  }

  FileRef* file_;
  std::vector<Step> steps_;
};

// ---------------------------------------------------------------------------
// The view

LogPlan::LogPlan(FileRef* file) : file_(file), originalCount_(file ? DB_NumRecords(file) : 0) {
  // Each piece is {first file index, count, added}, with added -1 for a run of file records. An
  // empty log gets no piece, so every piece holds at least one record.
  if (originalCount_ > 0) pieces_.push_back({0, originalCount_, -1});
}

int32_t LogPlan::Count() const {
  int32_t count = 0;
  for (const Piece& piece : pieces_) count += piece.count;
  return count;
}

// Turns a view index into a piece and an offset in it. With pieces of 3, 1 and 4 records, index 5
// becomes 2, then 1, which is offset 1 in the third piece. An index equal to Count() gives the
// place past the last piece, with offset 0.
LogPlan::Place LogPlan::Locate(int32_t index) const {
  size_t piece = 0;
  while (piece < pieces_.size() && index >= pieces_[piece].count) index -= pieces_[piece++].count;
  return {piece, index};
}

// The index must lie inside the view, which the callers check first, since the piece is used
// without a test. A file record also gets the position of its altered copy, if it has one.
LogPlan::Source LogPlan::SourceOf(int32_t index) const {
  const Place place = Locate(index);
  const Piece& piece = pieces_[place.piece];
  Source source;
  if (piece.added >= 0) {
    source.added = piece.added;
    return source;
  }
  source.original = piece.first + place.offset;
  for (size_t k = 0; k < changed_.size(); ++k) {
    if (changed_[k].original == source.original) source.changed = int32_t(k);
  }
  return source;
}

// Null means the record is unaltered and has to be read from the file. Use the pointer before the
// next change of the view, which may move the bytes.
const std::vector<uint8_t>* LogPlan::BytesOf(const Source& source) const {
  if (source.added >= 0) return &added_[size_t(source.added)];
  if (source.changed >= 0) return &changed_[size_t(source.changed)].bytes;
  return nullptr;
}

bool LogPlan::ReadFile(int32_t original, int32_t length, std::vector<uint8_t>* bytes) const {
  const int32_t size = DB_RecordSize(file_, uint16_t(original));
  // Catches a negative size from a failed call as well as a record too short for the fields the
  // caller will patch.
  if (size < length) return false;
  bytes->resize(size_t(size));
  return DB_ReadRecord(file_, uint16_t(original), 0, size, bytes->data()) == ERR_NONE;
}

LogNeighbour LogPlan::At(int32_t index) const {
  if (index < 0 || index >= Count()) return {false, LOG_NO_TIME, LOG_STOP};
  const Source source = SourceOf(index);
  if (const std::vector<uint8_t>* bytes = BytesOf(source)) {
    return {true, BE_Read32(bytes->data() + LOG_START_AT), BE_Read32(bytes->data() + LOG_ACCOUNT_AT)};
  }
  LogNeighbour record{true, 0, LOG_STOP};
  // The neighbour is still reported as present, but its values can't be relied on, so the whole
  // plan becomes uncommittable.
  if (LOG_ReadTimes(file_, source.original, &record.start, &record.accountId) != 0) sound_ = false;
  return record;
}

bool LogPlan::Entry(int32_t index, LogEntry* entry, std::string* note) const {
  if (index < 0 || index >= Count()) return false;
  const Source source = SourceOf(index);
  const std::vector<uint8_t>* bytes = BytesOf(source);
  if (!bytes) {
    std::vector<uint8_t> buffer;
    if (LOG_ReadWhole(file_, source.original, entry, note, &buffer)) return true;
    sound_ = false;
    return false;
  }
  LOG_UnpackFixed(entry, bytes->data());
  const auto text = reinterpret_cast<const char*>(bytes->data() + LOG_FIXED_SIZE);
  // The search for the note's end is bounded by the record, so a note stored without a closing
  // zero is not read past its bytes.
  note->assign(text, strnlen(text, bytes->size() - LOG_FIXED_SIZE));
  return true;
}

// The search is never broken off by an unreadable record; At marks the plan unsound instead, and
// Commit then refuses whatever was built on the result.
int32_t LogPlan::UpperBound(TimeSecs key) const {
  return LOG_UpperBoundOf(Count(), key, [this](int32_t index, TimeSecs* start) {
    *start = At(index).start;
    return true;
  });
}

// ---------------------------------------------------------------------------
// Changes of the view

void LogPlan::Split(int32_t index) {
  // Makes the index the start of a piece, so that pieces can be inserted or erased there.
  // Splitting {0, 10} at 4 gives {0, 4} and {4, 6}. New records are pieces of one, never cut,
  // which is why the tail is always a run of the file.
  const Place place = Locate(index);
  if (place.piece >= pieces_.size() || place.offset == 0) return;
  Piece& piece = pieces_[place.piece];
  const Piece tail{piece.first + place.offset, piece.count - place.offset, -1};
  piece.count = place.offset;
  pieces_.insert(pieces_.begin() + std::ptrdiff_t(place.piece + 1), tail);
}

void LogPlan::Remove(int32_t index) {
  if (index < 0 || index >= Count()) return;
  // The two cuts leave the record alone in its piece, so erasing that piece removes nothing else.
  Split(index);
  Split(index + 1);
  const Place place = Locate(index);
  const Piece piece = pieces_[place.piece];
  pieces_.erase(pieces_.begin() + std::ptrdiff_t(place.piece));
  // The bytes of a dropped new record stay in added_, because other pieces refer to that list by
  // position; without a piece they are never written.
  if (piece.added >= 0) return;
  // A copy left here would have Commit rewrite a record that is also to be deleted.
  std::erase_if(changed_, [&](const Changed& changed) { return changed.original == piece.first; });
}

// Copies a file record into changed_ at its first change and returns the same copy for later ones,
// so several edits end in a single rewrite. Null for an index outside the view or a failed read.
std::vector<uint8_t>* LogPlan::ChangeableBytes(int32_t index) {
  if (index < 0 || index >= Count()) return nullptr;
  const Source source = SourceOf(index);
  if (source.added >= 0) return &added_[size_t(source.added)];
  if (source.changed >= 0) return &changed_[size_t(source.changed)].bytes;
  Changed changed{source.original, 0, {}};
  if (!ReadFile(source.original, LOG_FIXED_SIZE, &changed.bytes)) {
    sound_ = false;
    return nullptr;
  }
  // Kept so that GrowFirst can tell which rewrites need more room than the record has now.
  changed.originalSize = int32_t(changed.bytes.size());
  changed_.push_back(std::move(changed));
  return &changed_.back().bytes;
}

void LogPlan::SetStart(int32_t index, TimeSecs start) {
  if (std::vector<uint8_t>* bytes = ChangeableBytes(index)) BE_Write32(bytes->data() + LOG_START_AT, start);
}

void LogPlan::SetAccount(int32_t index, uint32_t accountId) {
  if (std::vector<uint8_t>* bytes = ChangeableBytes(index)) BE_Write32(bytes->data() + LOG_ACCOUNT_AT, accountId);
}

void LogPlan::Rewrite(int32_t index, const LogEntry& entry, const std::string* note) {
  std::vector<uint8_t>* bytes = ChangeableBytes(index);
  if (!bytes) return;
  if (note) {
    *bytes = RecordBytes(entry, *note);
  } else {
    // Without a note only the fixed part is replaced; the stored note behind it and the record's
    // size stay as they are.
    LOG_PackFixed(&entry, bytes->data());
  }
}

void LogPlan::Insert(int32_t index, const LogEntry& entry, const std::string& note) {
  index = std::clamp(index, 0, Count());
  // After the cut the index falls on a piece boundary, or on the end of the list, so the new piece
  // goes exactly there.
  Split(index);
  const Place place = Locate(index);
  added_.push_back(RecordBytes(entry, note));
  pieces_.insert(pieces_.begin() + std::ptrdiff_t(place.piece), Piece{0, 1, int32_t(added_.size() - 1)});
}

// ---------------------------------------------------------------------------
// Writing

std::vector<int32_t> LogPlan::RemovedOriginals() const {
  // Collects the gaps between the file runs, which stay in ascending order as no change of the
  // view reorders them. With 10 records and the runs {0, 3} and {5, 5}, the gap is 3 and 4.
  std::vector<int32_t> removed;
  int32_t next = 0;
  for (const Piece& piece : pieces_) {
    if (piece.added >= 0) continue;
    for (; next < piece.first; ++next) removed.push_back(next);
    next = piece.first + piece.count;
  }
  for (; next < originalCount_; ++next) removed.push_back(next);
  return removed;
}

// Inserts, then rewrites (those that grow first), then removals. Each new
// record goes in before the first surviving record of the file that follows
// it in the view; a record of the file then lies behind the new records
// placed before it.
bool LogPlan::GrowFirst(Journal& journal) const {
  // For the runs {0, 3} and {3, 2} with a new record after each, this becomes 3 and 5. The values
  // never fall, which the binary search below needs.
  std::vector<int32_t> insertedBefore;  // per new record, in view order: the file index it precedes
  std::vector<int32_t> waiting;
  for (const Piece& piece : pieces_) {
    if (piece.added >= 0) {
      waiting.push_back(piece.added);
      continue;
    }
    insertedBefore.insert(insertedBefore.end(), waiting.size(), piece.first);
    waiting.clear();
  }
  insertedBefore.insert(insertedBefore.end(), waiting.size(), originalCount_);
  size_t inserted = 0;
  for (const Piece& piece : pieces_) {
    if (piece.added < 0) continue;
    // Earlier inserts have already pushed the target back by one each: 3 and 5 become the
    // positions 3 and 6.
    const auto index = int32_t(insertedBefore[inserted] + int32_t(inserted));
    ++inserted;
    if (!journal.Insert(index, added_[size_t(piece.added)])) return false;
  }
  // Adds the number of new records placed at or before the original. With inserts before 3 and 5,
  // record 2 stays at 2 and record 3 moves to 4. It knows nothing of removals, so rewrites must
  // come before them.
  const auto physical = [&](int32_t original) {
    return original + int32_t(std::upper_bound(insertedBefore.begin(), insertedBefore.end(), original) -
                              insertedBefore.begin());
  };
  std::vector<const Changed*> rewrites;
  for (const Changed& changed : changed_) rewrites.push_back(&changed);
  // Steps that need room come before those that release it. If room runs out, undoing the steps so
  // far only deletes or shrinks records.
  std::stable_partition(rewrites.begin(), rewrites.end(), [](const Changed* changed) {
    return int32_t(changed->bytes.size()) > changed->originalSize;
  });
  for (const Changed* changed : rewrites) {
    if (!journal.Write(physical(changed->original), changed->bytes)) return false;
  }
  const std::vector<int32_t> removed = RemovedOriginals();
  // Highest first, so that each deletion moves only records already dealt with and the lower
  // positions stay right.
  for (auto original = removed.rbegin(); original != removed.rend(); ++original) {
    if (!journal.Remove(physical(*original))) return false;
  }
  return true;
}

// For a log with no room for the new records before the old ones are gone:
// removals, then inserts and rewrites at their places in the view.
bool LogPlan::ShrinkFirst(Journal& journal) const {
  // Nothing has been inserted yet, so the original indices are still the file's positions, as long
  // as the highest goes first.
  const std::vector<int32_t> removed = RemovedOriginals();
  for (auto original = removed.rbegin(); original != removed.rend(); ++original) {
    if (!journal.Remove(*original)) return false;
  }
  int32_t viewIndex = 0;
  for (const Piece& piece : pieces_) {
    // All records before viewIndex are already in their final places, so the view index is also
    // the file position.
    if (piece.added >= 0 && !journal.Insert(viewIndex, added_[size_t(piece.added)])) return false;
    viewIndex += piece.count;
  }
  // The second pass starts when all inserts are done, and so view and file positions agree for
  // each rewrite.
  viewIndex = 0;
  for (const Piece& piece : pieces_) {
    for (const Changed& changed : changed_) {
      const int32_t offset = changed.original - piece.first;
      if (piece.added < 0 && offset >= 0 && offset < piece.count &&
          !journal.Write(viewIndex + offset, changed.bytes)) {
        return false;
      }
    }
    viewIndex += piece.count;
  }
  return true;
}

bool LogPlan::Commit() {
  // An unsound plan was built on values that could not be read, so nothing of it may reach the
  // file.
  if (!file_ || !sound_) return false;
  const int32_t count = Count();
  if (count > DB_MAX_RECORDS) return false;
  const auto inserts =
      int32_t(std::count_if(pieces_.begin(), pieces_.end(), [](const Piece& piece) { return piece.added >= 0; }));
  Journal journal(file_);
  // GrowFirst holds old and new records at once. Replacing one record in a log already at
  // DB_MAX_RECORDS ends at the limit but would pass it by one on the way, so that case removes
  // first.
  const bool written = originalCount_ + inserts <= DB_MAX_RECORDS ? GrowFirst(journal) : ShrinkFirst(journal);
  if (!written) {
    journal.Undo();
    return false;
  }
  // The steps reach the file together, or none of them does.
  return LOG_Commit(file_) == 0;
}
