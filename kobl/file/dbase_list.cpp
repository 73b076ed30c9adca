// The record list: its check, the record-count cache and the ten-entry
// window, and byte access for the database layer's other files.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "file/dbase_layout.h"
#include "machine/memory.h"
#include "machine/strings.h"

namespace {

// This is the bit as the file stores it; callers see the same attribute as DB_ATTR_BACKUP, 0x0002,
// so the two sets of constants must not be mixed.
constexpr uint16_t kFreshAttributes = 0x0008;  // backup
constexpr TimeSecs kFreshDate = 0x33B8BDA5;
constexpr uint32_t kFreshModificationNumber = 1;
constexpr int32_t kModificationNumberAt = 48;
constexpr int32_t kDatesAt = 36;
constexpr int32_t kTypeAt = 60;
constexpr int32_t kCreatorAt = 64;
constexpr FourCharCode kFreshType = FCC("Data");
constexpr FourCharCode kFreshCreator = FCC("Qlmr");
constexpr std::string_view kDatabaseExtension = ".pdb";
// Pieces of the list small enough, for either entry size, to be read
// through the file's pages: the list read for the check is then in memory
// for the window and for a pass that follows.
constexpr int32_t kCheckChunkEntries = 800;
// The larger entry size sets the limit: 800 x 10 = 8000 bytes a piece. Raising the piece size to
// FILE_DIRECT_READ_MIN or beyond would lose the page reads that the later window and pass rely on.
static_assert(kCheckChunkEntries * DB_RESOURCE_ENTRY_SIZE < FILE_DIRECT_READ_MIN);

// The caches only count while the file layer clears their owners on close;
// a caller that registered owners of its own leaves them empty until they
// are registered again.
FileDbCaches& CachesOf(FileState& state) {
  // Both owners are dropped even when only one registration is foreign. While unregistered, an
  // owner is not cleared on close, so it could still name a file object that is gone.
  FileDbCaches& caches = state.dbCaches;
  if (state.countCacheOwner != &caches.countOwner || state.windowCacheOwner != &caches.windowOwner) {
    caches.countOwner = nullptr;
    caches.windowOwner = nullptr;
    FILE_SetCacheOwners(&caches.countOwner, &caches.windowOwner);
  }
  return caches;
}

// Offsets run from the end of the list to the end of the file, never
// backwards: n entries more of them, after `*previous`.
bool OffsetsRise(const uint8_t* entries, int32_t n, int32_t entrySize, int32_t offsetAt, int64_t* previous,
                 int32_t length) {
  for (int32_t i = 0; i < n; ++i) {
    // Held in 64 bits, an offset with its top bit set stays a large positive number and fails the
    // length test instead of turning negative.
    const int64_t offset = BE_Read32(entries + i * entrySize + offsetAt);
    // Equal offsets pass, since a record of size 0 starts where the next one does.
    if (offset < *previous || offset > length) return false;
    *previous = offset;
  }
  return true;
}

// Checks the list piece by piece, with `previous` carried from one piece to the next so that a
// backward step across a boundary is caught too. With 1000 entries of 8 bytes the list ends at 78
// + 8000 = 8078, and the second piece reads 200 entries from 78 + 6400 = 6478.
bool OffsetsSound(FileRef* file, uint16_t count, int32_t entrySize, int32_t offsetAt, int32_t length) {
  const int64_t listEnd = DB_HEADER_SIZE + int64_t(entrySize) * count;
  if (listEnd > length) return false;
  std::array<uint8_t, kCheckChunkEntries * DB_RESOURCE_ENTRY_SIZE> chunk;
  int64_t previous = listEnd;
  for (int32_t first = 0; first < count; first += kCheckChunkEntries) {
    const int32_t entries = std::min<int32_t>(kCheckChunkEntries, count - first);
    if (!DB_ReadAt(file, DB_HEADER_SIZE + first * entrySize, chunk.data(), entries * entrySize)) return false;
    if (!OffsetsRise(chunk.data(), entries, entrySize, offsetAt, &previous, length)) return false;
  }
  return true;
}

// The whole list read at once into a new block with room for one entry
// more, and checked there; null when the list does not fit the file or the
// block cannot be had (the check then reads it in pieces).
uint8_t* ReadWholeList(FileRef* file, uint16_t count, int32_t entrySize, int32_t offsetAt, int32_t length,
                       bool* sound) {
  const int64_t listEnd = DB_HEADER_SIZE + int64_t(entrySize) * count;
  uint8_t* entries = nullptr;
  // count is promoted to int before the addition, so 65535 records ask for 65536 entries rather
  // than wrapping to none.
  if (listEnd > length || MEM_Alloc(&entries, (count + 1) * entrySize, 0, 0, 0, MEM_HERE) != ERR_NONE) {
    *sound = false;
    // With a null block, false is no verdict yet: Examine goes on to OffsetsSound, which decides.
    return nullptr;
  }
  int64_t previous = listEnd;
  *sound = DB_ReadAt(file, DB_HEADER_SIZE, entries, count * entrySize) &&
           OffsetsRise(entries, count, entrySize, offsetAt, &previous, length);
  // The block is returned even when the list is unsound; Examine frees it in that case.
  return entries;
}

// Checks the list at the file's version. With wholeList, the list is read
// whole into a block given to the caller (see DB_ListOfReadingEntries).
void Examine(FileState& state, FileRef* file, uint8_t** wholeList = nullptr) {
  // The verdict is stamped as damaged before anything is read, so each early return leaves it
  // standing, and the list is not examined again until the file's version changes.
  file->listVersion = file->version;
  file->listState = DB_LIST_DAMAGED;
  const int32_t length = FILE_Size(file);
  uint8_t header[DB_HEADER_SIZE];
  if (length < DB_HEADER_SIZE || !DB_ReadAt(file, 0, header, DB_HEADER_SIZE)) return;
  const bool resource = BE_Read16(header + DB_ATTRIBUTES_AT) & DB_FILE_RESOURCE;
  file->databaseKind = resource ? DB_KIND_RESOURCES : DB_KIND_RECORDS;
  const uint16_t count = BE_Read16(header + DB_COUNT_AT);
  FileDbCaches& caches = CachesOf(state);
  // The count is cached before the offsets are checked, because DB_CountOf reports it for an
  // unsound list as well.
  caches.countOwner = file;
  caches.countVersion = file->version;
  caches.count = count;
  const int32_t entrySize = resource ? DB_RESOURCE_ENTRY_SIZE : DB_RECORD_ENTRY_SIZE;
  const int32_t offsetAt = resource ? DB_RESOURCE_ENTRY_SIZE - 4 : 0;
  bool sound = false;
  uint8_t* entries = wholeList ? ReadWholeList(file, count, entrySize, offsetAt, length, &sound) : nullptr;
  // Reached without a block when the caller wants none, the list does not fit, or memory ran out.
  // A block that was read and found unsound is not checked a second time.
  if (!entries) sound = OffsetsSound(file, count, entrySize, offsetAt, length);
  if (sound) file->listState = DB_LIST_SOUND;
  if (!wholeList) return;
  if (!sound && entries) MEM_Free(&entries, 0, MEM_HERE);
  *wholeList = entries;
}

// Tests the half-open range [first, end) against a window that must belong to this file at its
// present version.
bool WindowHolds(const FileDbCaches& caches, const FileRef* file, uint16_t first, uint16_t end) {
  return caches.windowOwner == file && caches.windowVersion == file->version && first >= caches.windowFirst &&
         end <= caches.windowFirst + caches.windowEntries;
}

// Needs index < count and a list already examined, since the entry size comes from databaseKind.
// Near the end the window is shorter: index 20 of 25 records loads 5 entries.
bool RefillWindow(FileRef* file, FileDbCaches& caches, uint16_t index, uint16_t count) {
  const int32_t entrySize = file->databaseKind == DB_KIND_RESOURCES ? DB_RESOURCE_ENTRY_SIZE : DB_RECORD_ENTRY_SIZE;
  const auto entries = uint16_t(std::min<int32_t>(DB_WINDOW_ENTRIES, count - index));
  // The owner is cleared before the read overwrites the window, so a failed read cannot leave
  // mixed bytes that pass as current.
  caches.windowOwner = nullptr;
  if (!DB_ReadAt(file, DB_HEADER_SIZE + entrySize * index, caches.window, entries * entrySize)) return false;
  caches.windowOwner = file;
  caches.windowVersion = file->version;
  caches.windowFirst = index;
  caches.windowEntries = entries;
  // Kept so that DB_QuickEntry can refill the window and recognise the last record without
  // building a DbList.
  caches.windowCount = count;
  caches.windowEntrySize = uint8_t(entrySize);
  return true;
}

bool FillWindow(const DbList& list, FileDbCaches& caches, uint16_t index) {
  return RefillWindow(list.file, caches, index, list.count);
}

// The length without a platform call where the file object knows it.
int32_t LengthOf(FileRef* file) {
  // A negative length means it is not known, and for a file on the RAM disk the stored value is
  // not used; both ask FILE_Size.
  return file->length >= 0 && file->volume != FILE_RAM_DISK ? file->length : FILE_Size(file);
}

// A failed read returns 0 without touching the cache, so the next call tries again.
uint16_t ReadCount(FileDbCaches& caches, FileRef* file) {
  uint8_t count[2] = {};
  if (LengthOf(file) < DB_HEADER_SIZE || !DB_ReadAt(file, DB_COUNT_AT, count, 2)) return 0;
  caches.countOwner = file;
  caches.countVersion = file->version;
  caches.count = BE_Read16(count);
  return caches.count;
}

// The layer's record operations come through here once or more for every
// record of a pass: these stay small enough to be inlined.
inline uint16_t CountOf(FileState& state, FileRef* file) {
  FileDbCaches& caches = CachesOf(state);
  if (caches.countOwner == file && caches.countVersion == file->version) return caches.count;
  return ReadCount(caches, file);
}

inline ErrCode ListOf(FileRef* file, DbList* out, uint8_t** wholeList = nullptr) {
  if (!file) return ERR_FILE_BAD_VOLUME;
  FileState* state = file->state;
  if (!state) return ERR_FILE_NOT_STARTED;
  // The check runs only when the version has moved or no check was made. Otherwise wholeList is
  // left alone, and so stays null for DB_ListOfReadingEntries.
  if (file->listVersion != file->version || file->listState == DB_LIST_UNCHECKED) Examine(*state, file, wholeList);
  if (file->listState != DB_LIST_SOUND) return ERR_DB_DAMAGED;
  const bool resource = file->databaseKind == DB_KIND_RESOURCES;
  *out = DbList{file,
                state,
                LengthOf(file),
                CountOf(*state, file),
                resource ? DB_RESOURCE_ENTRY_SIZE : DB_RECORD_ENTRY_SIZE,
                resource ? DB_RESOURCE_ENTRY_SIZE - 4 : 0,
                resource};
  return ERR_NONE;
}

inline ErrCode EntryOf(const DbList& list, uint16_t index, DbEntry* out) {
  if (index > list.count) return ERR_FILE_BAD_VOLUME;
  // The append position has no entry to read: with 3 records of 8 bytes it is 78 + 24 = 102, with
  // the file length as data offset and size 0.
  if (index == list.count) {
    *out = DbEntry{list.EntryAt(index), list.length, 0, 0};
    return ERR_NONE;
  }
  FileDbCaches& caches = CachesOf(*list.state);
  // A size needs the following offset too, so two entries must be in the window, or one for the
  // last record. Index 9 in a window of entries 0 to 9 therefore refills it from 9 on.
  const auto end = uint16_t(std::min<int32_t>(index + 2, list.count));
  if (!WindowHolds(caches, list.file, index, end) && !FillWindow(list, caches, index)) return ERR_FILE_SHORT_READ;
  const uint8_t* entry = caches.window + (index - caches.windowFirst) * list.entrySize;
  const int32_t offset = int32_t(BE_Read32(entry + list.offsetAt));
  // Offsets 200 and 260 give a size of 60; if 260 is the last record's and the file is 300 bytes
  // long, that record has 40.
  const int32_t next = index + 1 < list.count ? int32_t(BE_Read32(entry + list.entrySize + list.offsetAt)) : list.length;
  out->position = list.EntryAt(index);
  out->dataOffset = offset;
  out->size = next - offset;
  out->attributes = list.resource ? 0 : entry[DB_ATTRIBUTE_IN_ENTRY];
  return ERR_NONE;
}

}  // namespace

bool DB_WriteAt(FileRef* file, int32_t at, const void* bytes, int32_t n) {
  if (n == 0) return true;
  FILE_Seek(file, at, 0);
  // The position is confirmed first, so a seek that did not arrive writes nothing at a wrong
  // place.
  return FILE_Tell(file) == at && FILE_Write(file, bytes, n) == n;
}

bool DB_WriteInPlace(const DbList& list, int32_t at, const void* bytes, int32_t n) {
  FileRef* file = list.file;
  FileDbCaches& caches = CachesOf(*list.state);
  // What is current must be noted before the write, which can move the version. Only those parts
  // are stamped anew afterwards; stamping a stale one would make old data pass as current.
  const uint32_t before = file->version;
  const bool listCurrent = file->listVersion == before;
  const bool countCurrent = caches.countOwner == file && caches.countVersion == before;
  const bool windowCurrent = caches.windowOwner == file && caches.windowVersion == before;
  // After a failure nothing is restamped, so if the version moved, the list and caches are read
  // again.
  if (!DB_WriteAt(file, at, bytes, n)) return false;
  if (listCurrent) file->listVersion = file->version;
  if (countCurrent) caches.countVersion = file->version;
  if (windowCurrent) {
    caches.windowVersion = file->version;
    const int64_t windowAt = DB_HEADER_SIZE + caches.windowEntrySize * caches.windowFirst;
    // Copies only the overlap of the write and the window. A window from entry 10 with 8-byte
    // entries covers 158 to 238; one byte written at 162, the attribute byte of entry 10, goes to
    // window + 4.
    const int64_t from = std::max<int64_t>(at, windowAt);
    const int64_t to = std::min<int64_t>(int64_t(at) + n, windowAt + caches.windowEntries * caches.windowEntrySize);
    if (from < to) {
      std::memcpy(caches.window + (from - windowAt), static_cast<const uint8_t*>(bytes) + (from - at),
                  size_t(to - from));
    }
  }
  return true;
}

bool DB_QuickEntry(FileRef* file, uint16_t index, int32_t* dataOffset, int32_t* size) {
  if (DB_WindowEntry(file, index, dataOffset, size)) return true;
  FileState* state = file ? file->state : nullptr;
  // Foreign owners are not replaced here; false sends the caller the full way, where CachesOf
  // registers them again.
  if (!state || state->windowCacheOwner != &state->dbCaches.windowOwner) return false;
  FileDbCaches& caches = state->dbCaches;
  const bool current = caches.windowOwner == file && caches.windowVersion == file->version;
  // Refills only forwards from a window still current, whose version vouches for the list's check.
  // The last record is refused because its size depends on the file length, which the window does
  // not hold.
  if (!current || index < caches.windowFirst || index + 1 >= caches.windowCount ||
      !RefillWindow(file, caches, index, caches.windowCount)) {
    return false;
  }
  return DB_WindowEntry(file, index, dataOffset, size);
}

uint16_t DB_CountOf(FileState& state, FileRef* file) { return CountOf(state, file); }

ErrCode DB_ListOf(FileRef* file, DbList* out) { return ListOf(file, out); }

ErrCode DB_ListOfReadingEntries(FileRef* file, DbList* out, uint8_t** entries) {
  *entries = nullptr;
  return ListOf(file, out, entries);
}

ErrCode DB_EntryOf(const DbList& list, uint16_t index, DbEntry* out) { return EntryOf(list, index, out); }

ErrCode DB_RecordEntry(FileRef* file, uint16_t index, DbList* list, DbEntry* entry) {
  if (const ErrCode error = ListOf(file, list)) return error;
  // Stricter than EntryOf, which would accept index == count as the append position.
  if (index >= list->count) return ERR_FILE_BAD_VOLUME;
  return EntryOf(*list, index, entry);
}

ErrCode DB_WriteFreshHeader(FileRef* file) {
  // Zeroed first, so the record count, the version, the application-info and sort-info offsets and
  // the two filler bytes need no writes of their own.
  uint8_t header[DB_FRESH_SIZE] = {};
  std::string_view name = FILE_NameOf(file);
  if (name.size() >= kDatabaseExtension.size()) {
    const std::string_view tail = name.substr(name.size() - kDatabaseExtension.size());
    // Only the name's side is lowered, as the constant is already lower case: "Table.PDB" becomes
    // "Table".
    if (std::equal(tail.begin(), tail.end(), kDatabaseExtension.begin(),
                   [](char a, char b) { return DB_LowerAscii(a) == b; })) {
      name.remove_suffix(kDatabaseExtension.size());
    }
  }
  // At most 31 bytes are copied, so the last byte of the name field remains the closing NUL.
  name = name.substr(0, DB_NAME_SIZE - 1);
  std::memcpy(header, name.data(), name.size());
  BE_Write16(header + DB_ATTRIBUTES_AT, kFreshAttributes);
  for (int32_t date = 0; date < 3; ++date) BE_Write32(header + kDatesAt + 4 * date, kFreshDate);
  BE_Write32(header + kModificationNumberAt, kFreshModificationNumber);
  BE_Write32(header + kTypeAt, kFreshType);
  BE_Write32(header + kCreatorAt, kFreshCreator);
  return FILE_Result(DB_WriteAt(file, 0, header, DB_FRESH_SIZE), ERR_FILE_WRITE);
}

// A seek of 0 from the current place reports the position without moving it; -1 marks that there
// is nothing to restore.
DbKeepPosition::DbKeepPosition(FileRef* file) : file_(file), position_(file ? FILE_Seek(file, 0, 1) : -1) {}

DbKeepPosition::~DbKeepPosition() {
  if (position_ >= 0) FILE_Seek(file_, position_, 0);
}
