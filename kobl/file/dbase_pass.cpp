// The pass over a database's records: its entries and its records' bytes
// read in large pieces into buffers of the pass's own, and handed in runs,
// so that a pass costs little more than the read of the file itself and
// nothing a visit does (reading the same file, writing it) changes the
// bytes it was handed.
#include <algorithm>
#include <array>

#include "file/dbase_layout.h"
#include "machine/memory.h"

namespace {

constexpr int32_t kPassEntries = 1024;      // entries read at a time, besides the next one
constexpr int32_t kPassDataBytes = 262144;  // record bytes read at a time, unless a record needs more

// A run of entries as the file holds them, and after them the entry of
// the next record, or for the last record the file's length in the place
// of its data offset. The run is the whole list when the pass began with
// the list's check, which read it whole; else up to kPassEntries read at a
// time.
class PassEntries {
 public:
  PassEntries() = default;
  ~PassEntries() { Forget(); }
  PassEntries(const PassEntries&) = delete;
  PassEntries& operator=(const PassEntries&) = delete;

  int32_t first() const { return first_; }
  bool Hold(int32_t index) const { return index >= first_ && index < first_ + count_; }

  // The list as the file holds it now. When that needed its check, the
  // whole list read for the check is the run from here on.
  ErrCode Begin(FileRef* file, DbList* list) {
    Forget();
    if (const ErrCode error = DB_ListOfReadingEntries(file, list, &whole_)) return error;
    if (whole_) Describe(*list, whole_, 0, list->count);
    return ERR_NONE;
  }

  bool Read(FileRef* file, const DbList& list, int32_t index) {
    Forget();
    const int32_t count = std::min(kPassEntries, list.count - index);
    const int32_t entries = std::min(count + 1, list.count - index);
    if (!DB_ReadAt(file, list.EntryAt(index), runBytes_.data(), entries * list.entrySize)) return false;
    Describe(list, runBytes_.data(), index, count);
    return true;
  }

  // Of the k-th record of the run; k = the run's count gives where the
  // last one ends.
  int32_t OffsetAt(int32_t k) const { return int32_t(BE_Read32(raw_ + k * entrySize_ + offsetAt_)); }

  // The records from `index` on whose bytes lie in the run of the file
  // from `at` (held at `bytes`) to `end`, up to the end of the entries and
  // at most kPassEntries of them.
  int32_t Gather(int32_t index, const uint8_t* bytes, int32_t at, int32_t end, DbPassRecord* run) const {
    // Locals, since the stores into the run could otherwise alias them.
    const uint8_t* entry = raw_ + (index - first_) * entrySize_;
    const int32_t entrySize = entrySize_, offsetAt = offsetAt_;
    const int32_t endIndex = std::min(first_ + count_, index + kPassEntries);
    const bool resource = resource_;
    int32_t n = 0;
    for (int32_t offset = int32_t(BE_Read32(entry + offsetAt)); index < endIndex; ++index, entry += entrySize) {
      const int32_t next = int32_t(BE_Read32(entry + entrySize + offsetAt));
      if (next > end) break;
      run[n++] = DbPassRecord{bytes + (offset - at), next - offset, uint16_t(index),
                              resource ? uint8_t(0) : entry[DB_ATTRIBUTE_IN_ENTRY]};
      offset = next;
    }
    return n;
  }

 private:
  void Forget() {
    count_ = 0;
    if (whole_) MEM_Free(&whole_, 0, MEM_HERE);
  }

  // The run of `count` entries at `raw`, the next one's place after them
  // filled in when the list ends there.
  void Describe(const DbList& list, uint8_t* raw, int32_t first, int32_t count) {
    raw_ = raw;
    first_ = first;
    count_ = count;
    entrySize_ = list.entrySize;
    offsetAt_ = list.offsetAt;
    resource_ = list.resource;
    if (first + count == list.count) BE_Write32(raw + count * entrySize_ + offsetAt_, uint32_t(list.length));
  }

  const uint8_t* raw_ = nullptr;
  int32_t first_ = 0;
  int32_t count_ = 0;
  int32_t entrySize_ = DB_RECORD_ENTRY_SIZE;
  int32_t offsetAt_ = 0;
  bool resource_ = false;
  uint8_t* whole_ = nullptr;
  std::array<uint8_t, (kPassEntries + 1) * DB_RESOURCE_ENTRY_SIZE> runBytes_;
};

// The record bytes of the pass: the file from `at_` on. A pass goes
// forward through a sound list, so every record it asks for starts at or
// after `at_`, and a record lies in the buffer when it ends inside it.
class PassData {
 public:
  PassData() = default;
  ~PassData() {
    if (bytes_) MEM_Free(&bytes_, 0, MEM_HERE);
  }
  PassData(const PassData&) = delete;
  PassData& operator=(const PassData&) = delete;

  const uint8_t* bytes() const { return bytes_; }
  int32_t at() const { return at_; }
  int32_t end() const { return at_ + held_; }

  void Forget() {
    at_ = 0;
    held_ = 0;
  }

  // Reads from offset on, as much as the buffer takes and the file holds,
  // at least `size` bytes.
  ErrCode Read(FileRef* file, int32_t fileLength, int32_t offset, int32_t size) {
    Forget();
    if (size > capacity_ && !Grow(std::max(kPassDataBytes, size))) return ERR_MEM_NO_MEMORY;
    const int32_t wanted = std::min(capacity_, fileLength - offset);
    if (!DB_ReadAt(file, offset, bytes_, wanted)) return ERR_FILE_SHORT_READ;
    at_ = offset;
    held_ = wanted;
    return ERR_NONE;
  }

 private:
  bool Grow(int32_t capacity) {
    if (bytes_) MEM_Free(&bytes_, 0, MEM_HERE);
    capacity_ = 0;
    if (MEM_Alloc(&bytes_, capacity, 0, 0, 0, MEM_HERE) != ERR_NONE) return false;
    capacity_ = capacity;
    return true;
  }

  uint8_t* bytes_ = nullptr;
  int32_t capacity_ = 0;
  int32_t at_ = 0;
  int32_t held_ = 0;
};

// The records from `index` on that the data holds, at least one (read
// now when the data does not hold it), up to the end of the entries read.
ErrCode GatherRun(FileRef* file, const DbList& list, const PassEntries& entries, int32_t index, PassData& data,
                  DbPassRecord* run, int32_t* count) {
  const int32_t k = index - entries.first();
  const int32_t offset = entries.OffsetAt(k), next = entries.OffsetAt(k + 1);
  if (next > data.end()) {
    if (const ErrCode error = data.Read(file, list.length, offset, next - offset)) return error;
  }
  *count = entries.Gather(index, data.bytes(), data.at(), data.end(), run);
  return ERR_NONE;
}

}  // namespace

ErrCode DB_ForEachRecord(FileRef* file, uint16_t first, DbRecordsVisitFn visit, uintptr_t user) {
  if (!visit) return ERR_FILE_BAD_VOLUME;
  DbList list;
  PassEntries entries;
  if (const ErrCode error = entries.Begin(file, &list)) return error;
  if (first > list.count) return ERR_FILE_BAD_VOLUME;
  PassData data;
  std::array<DbPassRecord, kPassEntries> run;
  for (int32_t index = first; index < list.count;) {
    if (!entries.Hold(index) && !entries.Read(file, list, index)) return ERR_FILE_SHORT_READ;
    int32_t count = 0;
    if (const ErrCode error = GatherRun(file, list, entries, index, data, run.data(), &count)) return error;
    const uint32_t version = file->version;
    const int32_t taken = visit(run.data(), count, user);
    if (taken <= 0) return ERR_NONE;
    index += std::min(taken, count);
    if (file->version != version) {
      if (const ErrCode error = entries.Begin(file, &list)) return error;
      data.Forget();
    }
  }
  return ERR_NONE;
}
