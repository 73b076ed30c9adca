// Inserting, resizing, deleting and moving records: the bytes behind the
// change move inside the file (FILE_CopyBytes, in pieces of at most 32767
// bytes) and the record list is patched in place.
#include <algorithm>
#include <cstring>

#include "file/dbase_layout.h"
#include "machine/memory.h"

namespace {

constexpr int32_t kZeroBufferSize = 1024;
// Up to this many entries are handled one at a time, both when offsets are patched and when new
// entries are written, so a small change needs no allocation.
constexpr int32_t kLargestEntryByEntryPatch = 3;

// The byte moves of one operation report to the caller's progress record
// as one run over all of them.
struct DbMoves {
  FileRef* file;
  const FileProgress* progress;
  // The bytes of all the moves of an operation, set before its first Move; it has to cover the
  // same pieces that are then passed to Move, since `done` adds up their counts.
  int64_t total;
  int64_t done;
};

// Keeps the low 32 bits of a sum formed in 64 bits, so a progress base that passes INT32_MAX wraps
// instead of overflowing a signed addition: 2147483648 becomes -2147483648.
int32_t Wrapped(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

ErrCode Move(DbMoves& moves, int32_t from, int32_t to, int32_t count) {
  if (count <= 0) return ERR_NONE;
  FileProgress part{};
  const FileProgress* progress = nullptr;
  if (moves.progress) {
    part = *moves.progress;
    // The bases cover what lies outside this piece: with a total of 100, 30 done and 20 to move,
    // totalBase rises by 80 and doneBase by 30. They are set in a copy, so the caller's own bases
    // stay the starting point for every piece.
    part.totalBase = Wrapped(int64_t(part.totalBase) + moves.total - count);
    part.doneBase = Wrapped(int64_t(part.doneBase) + moves.done);
    progress = &part;
  }
  moves.done += count;
  return FILE_CopyBytes(moves.file, moves.file, from, to, count, nullptr, DB_MOVE_CHUNK, progress);
}

// Takes the end in 64 bits, so callers must widen before they add; offsets and lengths are int32_t
// everywhere else here.
bool FitsInFile(int64_t end) { return end <= INT32_MAX; }

// Needs no memory, so PatchOffsets can fall back on it when an allocation fails. An error midway
// leaves the entries before it already patched.
ErrCode PatchEntryByEntry(const DbList& list, int32_t first, int32_t last, int32_t delta) {
  for (int32_t i = first; i < last; ++i) {
    uint8_t offset[4];
    const int32_t at = list.EntryAt(i) + list.offsetAt;
    if (!DB_ReadAt(list.file, at, offset, 4)) return ERR_FILE_SHORT_READ;
    // The addition is unsigned, so a negative delta works by wrapping: 112 with a delta of -18
    // gives 94.
    BE_Write32(offset, BE_Read32(offset) + uint32_t(delta));
    if (!DB_WriteAt(list.file, at, offset, 4)) return ERR_FILE_WRITE;
  }
  return ERR_NONE;
}

// Adds delta to the data offsets of the entries [first, last): more than
// three with one read and one write (the read fills the whole buffer or
// the patch ends).
ErrCode PatchOffsets(const DbList& list, int32_t first, int32_t last, int32_t delta) {
  if (first >= last || delta == 0) return ERR_NONE;
  const int32_t bytes = (last - first) * list.entrySize;
  uint8_t* entries = nullptr;
  // The count is tested first, so a short range never allocates. A failed allocation is no error,
  // it only costs a read and a write per entry.
  if (last - first <= kLargestEntryByEntryPatch || MEM_Alloc(&entries, bytes, 0, 0, 0, MEM_HERE) != ERR_NONE) {
    return PatchEntryByEntry(list, first, last, delta);
  }
  ErrCode error = ERR_NONE;
  if (!DB_ReadAt(list.file, list.EntryAt(first), entries, bytes)) {
    error = ERR_FILE_SHORT_READ;
  } else {
    for (int32_t at = list.offsetAt; at < bytes; at += list.entrySize) {
      BE_Write32(entries + at, BE_Read32(entries + at) + uint32_t(delta));
    }
    if (!DB_WriteAt(list.file, list.EntryAt(first), entries, bytes)) error = ERR_FILE_WRITE;
  }
  MEM_Free(&entries, 0, MEM_HERE);
  return error;
}

ErrCode StoreCount(const DbList& list, uint16_t count) {
  uint8_t bytes[2];
  BE_Write16(bytes, count);
  return FILE_Result(DB_WriteAt(list.file, DB_COUNT_AT, bytes, 2), ERR_FILE_WRITE);
}

// The application-info and sort-info blocks that other programs keep
// between the record list and the first record move with the list's end.
ErrCode PatchInfoOffsets(const DbList& list, int32_t listEnd, int32_t firstData, int32_t delta) {
  for (int32_t at : {DB_APP_INFO_AT, DB_SORT_INFO_AT}) {
    uint8_t bytes[4];
    if (!DB_ReadAt(list.file, at, bytes, 4)) return ERR_FILE_SHORT_READ;
    const int64_t offset = BE_Read32(bytes);
    // An offset of 0 means there is no such block. `listEnd` and `firstData` are the values from
    // before the change and both ends count as inside: with a list end of 102, a block at 102 and
    // a delta of 8, the block is now at 110.
    if (offset == 0 || offset < listEnd || offset > firstData) continue;
    BE_Write32(bytes, uint32_t(offset + delta));
    if (!DB_WriteAt(list.file, at, bytes, 4)) return ERR_FILE_WRITE;
  }
  return ERR_NONE;
}

// Every change leaves a sound list behind: it is taken as checked, with
// its new count, instead of being read again.
void Settle(const DbList& list, uint16_t count) {
  FileRef* file = list.file;
  file->listState = DB_LIST_SOUND;
  // The version noted is the one the file has now, so this must come after the operation's last
  // write. Callers skip it on an error, so a half-finished change is not marked sound here.
  file->listVersion = file->version;
  FileDbCaches& caches = list.state->dbCaches;
  if (list.state->countCacheOwner == &caches.countOwner) {
    caches.countOwner = file;
    caches.countVersion = file->version;
    caches.count = count;
  }
}

// Callers also pass the index just past the last record and take the result as the end of the
// data; that is how the size of a run reaching the last record is found.
int32_t DataOffset(const DbList& list, int32_t index) {
  DbEntry entry;
  return DB_EntryOf(list, uint16_t(index), &entry) == ERR_NONE ? entry.dataOffset : -1;
}

int32_t FirstData(const DbList& list) { return DataOffset(list, 0); }

// Zero bytes at the end, from one zero-filled buffer or byte by byte;
// whether they all arrived is for the caller to measure.
void AppendZeros(FileRef* file, int32_t count) {
  uint8_t* zeros = nullptr;
  const bool buffered = MEM_Alloc(&zeros, kZeroBufferSize, 0, MEM_ZERO_FILL, 0, MEM_HERE) == ERR_NONE;
  const uint8_t zero = 0;
  FILE_Seek(file, 0, 2);
  while (count > 0) {
    // Without the buffer the zeros go out one byte at a time, slower but with the same result.
    const int32_t piece = buffered ? std::min(count, kZeroBufferSize) : 1;
    if (FILE_Write(file, buffered ? zeros : &zero, piece) != piece) break;
    count -= piece;
  }
  MEM_Free(&zeros, 0, MEM_HERE);
}

// The new entries: data offsets one size apart from firstOffset, attribute
// byte and unique ID 0.
ErrCode WriteNewEntries(const DbList& list, int32_t at, uint16_t count, int32_t firstOffset, int32_t size) {
  const int32_t bytes = count * list.entrySize;
  uint8_t* entries = nullptr;
  // When the allocation fails, control falls through to the loop below, which writes the same
  // entries singly.
  if (count > kLargestEntryByEntryPatch && MEM_Alloc(&entries, bytes, 0, MEM_ZERO_FILL, 0, MEM_HERE) == ERR_NONE) {
    for (int32_t k = 0; k < count; ++k) {
      // With firstOffset 110, size 10 and three records the offsets are 110, 120 and 130; with
      // size 0 they are all 110.
      BE_Write32(entries + k * list.entrySize + list.offsetAt, uint32_t(firstOffset + k * size));
    }
    const bool written = DB_WriteAt(list.file, at, entries, bytes);
    MEM_Free(&entries, 0, MEM_HERE);
    return FILE_Result(written, ERR_FILE_WRITE);
  }
  for (int32_t k = 0; k < count; ++k) {
    uint8_t entry[DB_RESOURCE_ENTRY_SIZE] = {};
    BE_Write32(entry + list.offsetAt, uint32_t(firstOffset + k * size));
    if (!DB_WriteAt(list.file, at + k * list.entrySize, entry, list.entrySize)) return ERR_FILE_WRITE;
  }
  return ERR_NONE;
}

// The list of a database that may change: the operations below refuse
// files they may not write.
ErrCode ChangeableList(FileRef* file, DbList* list) {
  if (const ErrCode error = DB_ListOf(file, list)) return error;
  return FILE_Result(file->mode != FILE_MODE_READ, ERR_FILE_WRITE);
}

// Moves the run by way of a copy behind the file's end: the run's entries and data go there, the
// passed records slide over the gap, and the copy comes back on the other side. The caller has
// ruled out an empty run and `from == to`, and has checked that the file can grow by the run for a
// while.
ErrCode MoveRun(DbMoves& moves, const DbList& list, int32_t from, int32_t to, int32_t count) {
  const int32_t length = list.length;
  const int32_t runEntries = count * list.entrySize;
  const int32_t runData = DataOffset(list, from + count) - DataOffset(list, from);
  const bool earlier = to < from;
  // The records the run passes, and where they go.
  const int32_t passedFirst = earlier ? to : from + count;
  const int32_t passedEnd = earlier ? from : to + count;
  const int32_t passedData = DataOffset(list, passedEnd) - DataOffset(list, passedFirst);
  const int32_t passedEntries = (passedEnd - passedFirst) * list.entrySize;
  const int32_t shiftedFirst = earlier ? to + count : from;
  const int32_t runDataAt = DataOffset(list, from);
  const int32_t passedDataAt = DataOffset(list, passedFirst);
  const int32_t newPassedDataAt = earlier ? passedDataAt + runData : runDataAt;
  // Moving a 10-byte run at 130 before 30 bytes of records at 100 puts the run at 100 and the
  // passed records at 110, so their offsets change by -30 and +10.
  const int32_t newRunDataAt = earlier ? passedDataAt : runDataAt + passedData;
  // The run counts twice, out and back, the passed records once.
  moves.total = 2 * (int64_t(runEntries) + runData) + passedEntries + passedData;
  ErrCode error = Move(moves, list.EntryAt(from), length, runEntries);
  if (error == ERR_NONE) error = Move(moves, runDataAt, length + runEntries, runData);
  if (error != ERR_NONE) {
    // Up to here only bytes behind the old end were written, so cutting them off restores the
    // file. After the next move that no longer holds.
    FILE_SetSize(list.file, length);
    return error;
  }
  if (error == ERR_NONE) error = Move(moves, list.EntryAt(passedFirst), list.EntryAt(shiftedFirst), passedEntries);
  if (error == ERR_NONE) error = Move(moves, passedDataAt, newPassedDataAt, passedData);
  if (error == ERR_NONE) error = Move(moves, length, list.EntryAt(to), runEntries);
  if (error == ERR_NONE) error = Move(moves, length + runEntries, newRunDataAt, runData);
  if (error != ERR_NONE) return error;
  // The copy may go only when both its parts are back in place.
  if (const ErrCode cut = FILE_SetSize(list.file, length)) return cut;
  // The entries already lie at their new indexes but still hold old offsets, so the ranges are
  // those after the move.
  error = PatchOffsets(list, to, to + count, newRunDataAt - runDataAt);
  if (error == ERR_NONE) {
    error = PatchOffsets(list, shiftedFirst, shiftedFirst + passedEnd - passedFirst, newPassedDataAt - passedDataAt);
  }
  return error;
}

// A file that could not grow the whole way goes back to its length: the
// bytes it did grow by would otherwise lengthen its last record.
ErrCode CutBack(FileRef* file, int32_t length) {
  if (FILE_Size(file) != length) FILE_SetSize(file, length);
  // The outcome of the cut is not reported; the caller gets the growth error either way.
  return ERR_FILE_DB_GROW;
}

}  // namespace

ErrCode DB_InsertRecords(FileRef* file, uint16_t index, int32_t size, uint16_t count, const FileProgress* progress) {
  if (!file || size < 0) return ERR_FILE_BAD_VOLUME;
  if (!file->state) return ERR_FILE_NOT_STARTED;
  // Comes before the fresh header, so inserting nothing into an empty file leaves it empty.
  if (count == 0) return ERR_NONE;
  DbKeepPosition keep(file);
  if (FILE_Size(file) == 0 && file->mode != FILE_MODE_READ) {
    if (const ErrCode error = DB_WriteFreshHeader(file)) return error;
  }
  DbList list;
  if (const ErrCode error = ChangeableList(file, &list)) return error;
  if (index > list.count) return ERR_FILE_BAD_VOLUME;
  if (list.count + count > DB_MAX_RECORDS) return ERR_FILE_DB_GROW;
  const int32_t length = list.length;
  const int32_t entry = list.EntryAt(index);
  const int32_t data = DataOffset(list, index);
  // Taken before anything moves, because the entries these are read from are shifted and patched
  // below.
  const int32_t listEnd = list.EntryAt(list.count);
  const int32_t firstData = FirstData(list);
  const int32_t newEntries = count * list.entrySize;
  const int64_t grow = int64_t(count) * (list.entrySize + int64_t(size));
  if (!FitsInFile(length + grow)) return ERR_FILE_DB_GROW;
  // The records behind the insertion would land past the end, so the gap is filled first. When
  // appending, `data` equals `length` and the zeros are the whole growth.
  if (grow > length - data) {
    AppendZeros(file, int32_t(grow - (length - data)));
    if (FILE_Size(file) < data + grow) return CutBack(file, length);
  }
  DbMoves moves{file, progress, int64_t(length - data) + (data - entry), 0};
  // The data goes first, since the rest of the list then moves over its old start. With 8-byte
  // entries, one 10-byte record inserted at entry 78, data 102, length 132 sends 102..132 to 120
  // and 78..102 to 86; the new record takes 110..120.
  ErrCode error = Move(moves, data, int32_t(data + grow), length - data);
  if (error == ERR_NONE) error = Move(moves, entry, entry + newEntries, data - entry);
  if (error == ERR_NONE) error = PatchOffsets(list, 0, index, newEntries);
  if (error == ERR_NONE) error = WriteNewEntries(list, entry, count, data + newEntries, size);
  // Indexes are the new ones while `list.count` is still the old count. These records moved by the
  // new entries and the new data, those before `index` by the entries alone.
  if (error == ERR_NONE) error = PatchOffsets(list, index + count, list.count + count, int32_t(grow));
  if (error == ERR_NONE) error = StoreCount(list, uint16_t(list.count + count));
  if (error == ERR_NONE) error = PatchInfoOffsets(list, listEnd, firstData, newEntries);
  if (error == ERR_NONE) Settle(list, uint16_t(list.count + count));
  return error;
}

ErrCode DB_ResizeRecord(FileRef* file, uint16_t index, int32_t newSize, const FileProgress* progress) {
  if (newSize < 0) return ERR_FILE_BAD_VOLUME;
  DbKeepPosition keep(file);
  DbList list;
  if (const ErrCode error = ChangeableList(file, &list)) return error;
  DbEntry entry;
  if (index >= list.count || DB_EntryOf(list, index, &entry) != ERR_NONE) return ERR_FILE_BAD_VOLUME;
  const int32_t delta = newSize - entry.size;
  if (delta == 0) return ERR_NONE;
  const int32_t length = list.length;
  const int32_t data = entry.dataOffset;
  if (!FitsInFile(int64_t(length) + delta)) return ERR_FILE_DB_GROW;
  // Only needed when the following bytes would start past the end; otherwise the move itself
  // lengthens the file. For the last record nothing follows, and this alone makes the room.
  if (delta > 0 && int64_t(data) + newSize > length && FILE_SetSize(file, data + newSize) != ERR_NONE) {
    return CutBack(file, length);
  }
  const int32_t following = length - data - entry.size;
  DbMoves moves{file, progress, following, 0};
  ErrCode error = Move(moves, data + entry.size, data + newSize, following);
  // A shrinking file is cut only after the following bytes have moved down, or their end would be
  // lost.
  if (error == ERR_NONE && delta < 0) error = FILE_SetSize(file, length + delta);
  // The resized record keeps its offset; only those after it shift.
  if (error == ERR_NONE) error = PatchOffsets(list, index + 1, list.count, delta);
  if (error == ERR_NONE) Settle(list, list.count);
  return error;
}

ErrCode DB_DeleteRecords(FileRef* file, uint16_t index, uint16_t count, const FileProgress* progress) {
  DbKeepPosition keep(file);
  DbList list;
  if (const ErrCode error = ChangeableList(file, &list)) return error;
  if (int32_t(index) + count > list.count) return ERR_FILE_BAD_VOLUME;
  if (count == 0) return ERR_NONE;
  const int32_t length = list.length;
  const int32_t entry = list.EntryAt(index);
  const int32_t data = DataOffset(list, index);
  const int32_t after = DataOffset(list, index + count);
  const int32_t listEnd = list.EntryAt(list.count);
  const int32_t firstData = FirstData(list);
  const int32_t removedEntries = count * list.entrySize;
  const int32_t removedData = after - data;
  DbMoves moves{file, progress, int64_t(data - entry - removedEntries) + (length - after), 0};
  // The list closes up first, because the data then lands on the last `removedEntries` bytes
  // before `data`. With 8-byte entries, deleting a 10-byte record at entry 78, data 102, length
  // 132 moves 86..102 to 78 and 112..132 to 94, leaving 114 bytes.
  ErrCode error = Move(moves, entry + removedEntries, entry, data - entry - removedEntries);
  if (error == ERR_NONE) error = Move(moves, after, data - removedEntries, length - after);
  if (error == ERR_NONE) error = FILE_SetSize(file, length - removedEntries - removedData);
  const auto remaining = uint16_t(list.count - count);
  if (error == ERR_NONE) error = PatchOffsets(list, 0, index, -removedEntries);
  if (error == ERR_NONE) error = PatchOffsets(list, index, remaining, -(removedEntries + removedData));
  if (error == ERR_NONE) error = StoreCount(list, remaining);
  if (error == ERR_NONE) error = PatchInfoOffsets(list, listEnd, firstData, -removedEntries);
  if (error == ERR_NONE) Settle(list, remaining);
  return error;
}

ErrCode DB_MoveRecords(FileRef* file, uint16_t from, uint16_t to, uint16_t count, const FileProgress* progress) {
  DbKeepPosition keep(file);
  DbList list;
  if (const ErrCode error = ChangeableList(file, &list)) return error;
  // `to` is the index the run's first record has afterwards, so the run must fit from there as
  // well.
  if (int32_t(from) + count > list.count || int32_t(to) + count > list.count) return ERR_FILE_DB_RANGE;
  if (count == 0 || from == to) return ERR_NONE;
  const int32_t runBytes = count * list.entrySize + DataOffset(list, from + count) - DataOffset(list, from);
  if (!FitsInFile(int64_t(list.length) + runBytes)) return ERR_FILE_DB_GROW;
  DbMoves moves{file, progress, 0, 0};
  const ErrCode error = MoveRun(moves, list, from, to, count);
  // Neither the count nor the list's length changes, so the header needs no patch.
  if (error == ERR_NONE) Settle(list, list.count);
  return error;
}
