// What the database layer's source files (dbase, dbase_structure,
// dbase_sort) share: the header layout, the checked record list with its
// two caches, and byte access that keeps the file's position. Nothing
// outside kobl/file includes this.
#pragma once

#include <cstdint>
#include <string_view>

#include "file/dbase.h"
#include "file/filestate.h"
#include "machine/bigendian.h"

constexpr int32_t DB_HEADER_SIZE = 78;
constexpr int32_t DB_FRESH_SIZE = 80;  // the header and the two filler bytes
constexpr int32_t DB_ATTRIBUTES_AT = 32;
constexpr int32_t DB_APP_INFO_AT = 52;
constexpr int32_t DB_SORT_INFO_AT = 56;
constexpr int32_t DB_NEXT_LIST_AT = 72;
constexpr int32_t DB_COUNT_AT = 76;
constexpr uint16_t DB_FILE_RESOURCE = 0x0001;  // header attribute bit of a resource database
constexpr int32_t DB_RECORD_ENTRY_SIZE = 8;
constexpr int32_t DB_RESOURCE_ENTRY_SIZE = 10;
constexpr int32_t DB_ATTRIBUTE_IN_ENTRY = 4;
constexpr int32_t DB_MOVE_CHUNK = 32767;     // bytes per piece of every move inside the file
constexpr size_t DB_WINDOW_ENTRIES = 10;

enum : uint8_t { DB_KIND_UNKNOWN = 0, DB_KIND_RECORDS = 1, DB_KIND_RESOURCES = 2 };
enum : uint8_t { DB_LIST_UNCHECKED = 0, DB_LIST_SOUND = 1, DB_LIST_DAMAGED = 2 };

inline char DB_LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// ".pdb", ".pdc", ".prb" or ".prc" in either case: a name that says database.
inline bool DB_HasDatabaseExtension(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  return tail[0] == '.' && DB_LowerAscii(tail[1]) == 'p' &&
         (DB_LowerAscii(tail[2]) == 'd' || DB_LowerAscii(tail[2]) == 'r') &&
         (DB_LowerAscii(tail[3]) == 'b' || DB_LowerAscii(tail[3]) == 'c');
}

// Any other extension of three characters says something else.
inline bool DB_HasFourCharacterExtension(std::string_view name) {
  return name.size() >= 4 && name[name.size() - 4] == '.';
}

// The record list of a sound database, as it is now.
struct DbList {
  FileRef* file;
  FileState* state;
  int32_t length;     // of the file
  uint16_t count;
  int32_t entrySize;  // 8, or 10 in a resource database
  int32_t offsetAt;   // of the data offset inside an entry: 0, or 6
  bool resource;

  int32_t EntryAt(int32_t index) const { return DB_HEADER_SIZE + entrySize * index; }
};

struct DbEntry {
  int32_t position;    // of the entry in the file
  int32_t dataOffset;
  int32_t size;
  uint8_t attributes;  // 0 in a resource database
};

// ERR_NONE with the list of a sound database. The list is checked once for
// every version of the file's bytes: the count fits the file and the data
// offsets run, never backwards, from the end of the list to the end of the
// file. ERR_DB_DAMAGED otherwise (also for a file without a whole header).
ErrCode DB_ListOf(FileRef* file, DbList* out);
// DB_ListOf for a pass: when the list is due for its check it is read
// whole for it, and a sound list's bytes are left in *entries, a new block
// with room for one entry more, for the caller to free. *entries is null
// when the list was checked before or is not sound.
ErrCode DB_ListOfReadingEntries(FileRef* file, DbList* out, uint8_t** entries);
// The entry at index (up to count: the place to append), through the
// ten-entry window. ERR_FILE_BAD_VOLUME past the count.
ErrCode DB_EntryOf(const DbList& list, uint16_t index, DbEntry* out);
// The list and the entry of an existing record (ERR_FILE_BAD_VOLUME for an
// index past the last).
ErrCode DB_RecordEntry(FileRef* file, uint16_t index, DbList* list, DbEntry* entry);
// The data offset and size of a record whose entry and the next one the
// current window holds: the step of a pass over the records, without the
// full way through DB_RecordEntry. The window is only ever read from a
// list checked at its version, so while it is current so is the check.
inline bool DB_WindowEntry(FileRef* file, uint16_t index, int32_t* dataOffset, int32_t* size) {
  const FileState* state = file ? file->state : nullptr;
  if (!state) return false;
  const FileDbCaches& caches = state->dbCaches;
  if (state->windowCacheOwner != &caches.windowOwner || caches.windowOwner != file ||
      caches.windowVersion != file->version || index < caches.windowFirst ||
      index + 1 >= caches.windowFirst + caches.windowEntries) {
    return false;
  }
  const int32_t entrySize = caches.windowEntrySize;
  const int32_t offsetAt = entrySize == DB_RESOURCE_ENTRY_SIZE ? DB_RESOURCE_ENTRY_SIZE - 4 : 0;
  const uint8_t* entry = caches.window + (index - caches.windowFirst) * entrySize + offsetAt;
  *dataOffset = int32_t(BE_Read32(entry));
  *size = int32_t(BE_Read32(entry + entrySize)) - *dataOffset;
  return true;
}

// DB_WindowEntry, refilling a current window that a pass has run past.
// False when the caches cannot tell (the last record among them).
bool DB_QuickEntry(FileRef* file, uint16_t index, int32_t* dataOffset, int32_t* size);

// The count at offset 76 through the count cache, sound list or not (0
// without a whole header).
uint16_t DB_CountOf(FileState& state, FileRef* file);

// Exact transfers at a place. A read keeps the file's position, a write
// moves it (the operations that write restore it with DbKeepPosition).
inline bool DB_ReadAt(FileRef* file, int32_t at, void* buffer, int32_t n) {
  return n == 0 || FILE_ReadAt(file, at, buffer, n) == n;
}
bool DB_WriteAt(FileRef* file, int32_t at, const void* bytes, int32_t n);
// A write that leaves the record list as it is (record bytes, an entry's
// attribute byte or unique ID, header fields other than the count): the
// checked list and the caches stay current and the window takes the bytes.
bool DB_WriteInPlace(const DbList& list, int32_t at, const void* bytes, int32_t n);

// The 80 bytes of a new database, named after the file.
ErrCode DB_WriteFreshHeader(FileRef* file);

// Restores the file's position when the operation ends.
class DbKeepPosition {
 public:
  explicit DbKeepPosition(FileRef* file);
  ~DbKeepPosition();
  DbKeepPosition(const DbKeepPosition&) = delete;
  DbKeepPosition& operator=(const DbKeepPosition&) = delete;

 private:
  FileRef* file_;
  int32_t position_;
};
