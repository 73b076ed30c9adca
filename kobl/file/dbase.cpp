// The database header, the record entries and loaded records.
#include "file/dbase.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "file/dbase_layout.h"
#include "machine/memory.h"
#include "machine/strings.h"

namespace {

// Byte offsets from the start of the file: this one in a RIFF header, the others in a database
// header.
constexpr int32_t kRiffTypeAt = 8;
constexpr int32_t kVersionAt = 34;
constexpr int32_t kCreatedAt = 36;
constexpr int32_t kModifiedAt = 40;
constexpr int32_t kBackedUpAt = 44;
constexpr int32_t kTypeAt = 60;
constexpr int32_t kCreatorAt = 64;
// File bits that the library's flags never write: the resource bit and
// the high four.
constexpr uint16_t kKeptFileBits = 0xF001;
// Bit 0x20 is in neither this mask nor kCategoryBits, so DB_SetRecordAttr carries it over
// unchanged.
constexpr uint8_t kRecordFlagBits = 0xD0;  // deleted, dirty, secret
constexpr uint8_t kCategoryBits = 0x0F;
// FillFile's first try for a buffer. Each failed allocation halves it, 32767, 16383, 8191, 4095,
// and the next half, 2047, is below the smallest size and ends the search.
constexpr int32_t kFillPiece = 32767;
constexpr int32_t kSmallestFillBuffer = 2048;

// One flag in both numberings: the value callers use and the bit stored in the file.
struct FlagBit {
  uint16_t library;
  uint16_t file;
};
constexpr std::array<FlagBit, 12> kHeaderFlags = {{{DB_ATTR_READ_ONLY, 0x0002},
                                                   {DB_ATTR_BACKUP, 0x0008},
                                                   {DB_ATTR_RESET_AFTER_INSTALL, 0x0020},
                                                   {DB_ATTR_COPY_PREVENTION, 0x0040},
                                                   {DB_ATTR_RESOURCE, 0x0001},
                                                   {DB_ATTR_HIDDEN, 0x0100},
                                                   {DB_ATTR_STREAM, 0x0080},
                                                   {DB_ATTR_RECYCLABLE, 0x0400},
                                                   {DB_ATTR_BUNDLE, 0x0800},
                                                   {DB_ATTR_LAUNCHABLE_DATA, 0x0200},
                                                   {DB_ATTR_OK_TO_INSTALL_NEWER, 0x0010},
                                                   {DB_ATTR_APP_INFO_DIRTY, 0x0004}}};
constexpr std::array<FlagBit, 3> kRecordFlags = {
    {{DB_RECORD_DELETED, 0x80}, {DB_RECORD_SECRET, 0x10}, {DB_RECORD_DIRTY, 0x40}}};

// Flags without a table row are dropped. The resource flag is skipped too: WriteAttributes keeps
// that bit as the file has it, so a caller can't turn a record database into a resource one or
// back.
template <size_t N>
uint16_t ToFile(const std::array<FlagBit, N>& table, uint16_t flags) {
  uint16_t bits = 0;
  for (const FlagBit& flag : table) {
    if ((flags & flag.library) && flag.library != DB_ATTR_RESOURCE) bits |= flag.file;
  }
  return bits;
}

// Unlike ToFile this reports the resource bit as well. File bits without a table row don't reach
// the caller.
template <size_t N>
uint16_t ToLibrary(const std::array<FlagBit, N>& table, uint16_t bits) {
  uint16_t flags = 0;
  for (const FlagBit& flag : table) {
    if (bits & flag.file) flags |= flag.library;
  }
  return flags;
}



bool NoZeroByte(const uint8_t* bytes, size_t n) { return std::find(bytes, bytes + n, 0) == bytes + n; }

// "RIFF", a chunk that the file holds and a form type of four printable
// characters. A database's header begins with its name, which may well be
// "RIFF..." too: then the chunk claims more than the file has, or the name
// ends in NULs where the form type would be.
bool IsRiff(const uint8_t* header, int32_t length, int64_t fileSize) {
  // Twelve bytes cover the "RIFF" mark, the chunk size and the form type.
  if (length < 12 || std::memcmp(header, "RIFF", 4) != 0) return false;
  // RIFF stores its size low byte first, unlike the database fields read with BE_Read32.
  const uint32_t chunk = uint32_t(header[4]) | (uint32_t(header[5]) << 8) | (uint32_t(header[6]) << 16) |
                         (uint32_t(header[7]) << 24);
  const bool printableForm = std::all_of(header + 8, header + 12, [](uint8_t c) { return c >= 0x20 && c < 0x7F; });
  // The chunk size leaves out the eight bytes of mark and size before it, so a file of 100 bytes
  // can hold a chunk of at most 92. The sum is 64 bits wide because a size near the 32-bit limit
  // would wrap and pass.
  return printableForm && int64_t(chunk) + 8 <= fileSize;
}

// The tests run from strong evidence to weak. RIFF comes before the length check, since such a
// file may be shorter than a database header. A database extension then settles the matter;
// without one the header itself must look right and the name must not end in some other
// four-character extension. The result is 0 when nothing fits.
FourCharCode IdentifyBytes(const uint8_t* header, int32_t length, std::string_view name, int64_t fileSize) {
  if (IsRiff(header, length, fileSize)) return DB_KIND_RIFF;
  if (length < DB_FRESH_SIZE) return 0;
  if (DB_HasDatabaseExtension(name)) return DB_KIND_PALM;
  // The eight bytes are the type at 60 and the creator at 64, which lie side by side.
  const bool codesWhole = NoZeroByte(header + kTypeAt, 8);
  const bool singleList = BE_Read32(header + DB_NEXT_LIST_AT) == 0;
  return codesWhole && singleList && !DB_HasFourCharacterExtension(name) ? DB_KIND_PALM : 0;
}

// The header bytes the file has, up to DB_HEADER_SIZE, zeros after them.
int32_t ReadHeader(FileRef* file, uint8_t* header) {
  std::memset(header, 0, DB_HEADER_SIZE);
  const int32_t length = FILE_Size(file);
  const int32_t available = std::clamp(length, 0, DB_HEADER_SIZE);
  // A failed read counts as length 0, which IdentifyBytes takes for no known kind.
  if (!DB_ReadAt(file, 0, header, available)) return 0;
  // This is the whole file's length, not the number of header bytes read.
  return length;
}

// Callers pass null for the results they don't want.
template <typename T>
void Give(T* out, T value) {
  if (out) *out = value;
}

// A width of 2 writes a 16-bit field and other widths are written as 32 bits, high byte first in
// both cases.
ErrCode WriteHeaderField(const DbList& list, int32_t at, uint32_t value, int32_t width) {
  uint8_t bytes[4];
  if (width == 2) {
    BE_Write16(bytes, uint16_t(value));
  } else {
    BE_Write32(bytes, value);
  }
  return FILE_Result(DB_WriteInPlace(list, at, bytes, width), ERR_FILE_WRITE);
}

// Shorter names end with their NUL and leave the rest of the field as it
// was; longer ones are cut so that the field still ends the text.
ErrCode WriteName(const DbList& list, const char* name) {
  const size_t length = std::min<size_t>(STR_Len(name), DB_NAME_SIZE - 1);
  char field[DB_NAME_SIZE] = {};
  std::memcpy(field, name, length);
  return FILE_Result(DB_WriteInPlace(list, 0, field, int32_t(length) + 1), ERR_FILE_WRITE);
}

// Merges the flags into the stored word instead of replacing it. With 0x0003 in the file and
// DB_ATTR_BACKUP as the flags, 0x0001 is kept, 0x0008 is added and the read-only bit goes, giving
// 0x0009.
ErrCode WriteAttributes(const DbList& list, uint16_t flags) {
  uint8_t old[2];
  if (!DB_ReadAt(list.file, DB_ATTRIBUTES_AT, old, 2)) return ERR_FILE_SHORT_READ;
  const uint16_t bits = uint16_t((BE_Read16(old) & kKeptFileBits) | ToFile(kHeaderFlags, flags));
  return WriteHeaderField(list, DB_ATTRIBUTES_AT, bits, 2);
}

// The header of a file that may not be a sound database: only the header
// itself needs to be there.
DbList HeaderList(FileState* state, FileRef* file) { return DbList{file, state, FILE_Size(file), 0, 0, 0, false}; }

// The range inside a record (or inside a loaded part) that offset and
// length name; length 0 runs to the end. False when it is empty or leaves
// the record.
bool RangeInside(int32_t size, int32_t offset, int32_t* length) {
  // For a size of 10 and an offset of 4, length 0 becomes 6, while 7 is refused. An offset of 10
  // passes this line but fails below, since nothing is left. Comparing with size - offset avoids a
  // sum that could overflow.
  if (offset < 0 || *length < 0 || offset > size) return false;
  if (*length == 0) *length = size - offset;
  return *length > 0 && *length <= size - offset;
}

// Compares addresses along the list of open files and never looks inside file itself, so a record
// may ask about a file that has been closed since.
bool IsLive(const FileRef* file) {
  const FileState* state = FILE_StateFind();
  if (!state || !file) return false;
  for (const FileRef* live = state->liveFiles; live; live = live->liveNext) {
    if (live == file) return true;
  }
  return false;
}

// The record's loaded part still lies where it was loaded: writes through
// it never reach another record's bytes after the list has changed.
bool StillInPlace(const DbRecord& record, DbList* list) {
  DbEntry entry;
  // IsLive has to come first, because DB_RecordEntry works on the file. The entry is read afresh
  // and list is filled for the write that follows.
  if (!IsLive(record.file) || DB_RecordEntry(record.file, record.index, list, &entry) != ERR_NONE) return false;
  // If records were added or removed, the index may now name other bytes, which shows as a
  // different offset. A record that shrank fails on the end of the loaded part.
  return entry.dataOffset == record.dataOffset && int64_t(record.start) + record.length <= entry.size;
}

// The block stays locked from DB_RecordGet until here, which keeps data valid. It must be unlocked
// and freed before the record that holds its handle.
void FreeRecord(DbRecord*& record) {
  if (record->block) MEM_Unlock(record->block);
  MEM_Free(&record->block, MEM_HANDLE, MEM_HERE);
  MEM_Free(&record, 0, MEM_HERE);
}

// Callers pass a length that RangeInside has already made positive and checked. After an error the
// pieces written so far stay in the file.
ErrCode FillFile(const DbList& list, int32_t at, uint8_t value, int32_t length) {
  int32_t size = std::min(length, kFillPiece);
  uint8_t* buffer = nullptr;
  while (MEM_Alloc(&buffer, size, 0, 0, 0, MEM_HERE) != ERR_NONE) {
    size /= 2;
    if (size < kSmallestFillBuffer) break;
  }
  if (!buffer) {
    // With no memory for a buffer the fill still gets done, one byte per write.
    for (int32_t i = 0; i < length; ++i) {
      if (!DB_WriteInPlace(list, at + i, &value, 1)) return ERR_FILE_WRITE;
    }
    return ERR_NONE;
  }
  std::memset(buffer, value, size_t(size));
  ErrCode error = ERR_NONE;
  // A fill of 70000 bytes with the full buffer goes out as 32767, 32767 and 4466.
  for (int32_t done = 0; done < length && error == ERR_NONE; done += size) {
    const int32_t piece = std::min(size, length - done);
    if (!DB_WriteInPlace(list, at + done, buffer, piece)) error = ERR_FILE_WRITE;
  }
  MEM_Free(&buffer, 0, MEM_HERE);
  return error;
}

// DB_ReadRecord off its quick way; kept apart so that the quick way stays
// small.
[[gnu::noinline]] ErrCode ReadRecordSlowly(FileRef* file, uint16_t index, int32_t offset, int32_t length,
                                           void* buffer) {
  // Tries the quick lookup first and falls back on DB_RecordEntry, which also supplies the error
  // code when the entry can't be had.
  int32_t dataOffset = 0, size = 0;
  if (!DB_QuickEntry(file, index, &dataOffset, &size)) {
    DbList list;
    DbEntry entry;
    if (const ErrCode error = DB_RecordEntry(file, index, &list, &entry)) return error;
    dataOffset = entry.dataOffset;
    size = entry.size;
  }
  // An empty record has no range to read, so even offset 0 with length 0 ends here with an error.
  if (!buffer || !RangeInside(size, offset, &length)) return ERR_FILE_BAD_VOLUME;
  return FILE_Result(DB_ReadAt(file, dataOffset + offset, buffer, length), ERR_FILE_SHORT_READ);
}

}  // namespace

// ---------------------------------------------------------------------------
// Header

FourCharCode DB_Identify(FileRef* file) {
  if (!file) return 0;
  uint8_t header[DB_HEADER_SIZE];
  const int32_t length = ReadHeader(file, header);
  return IdentifyBytes(header, length, FILE_NameOf(file), FILE_Size(file));
}

// A file that is no database is not an error: kind tells what it is, and the fields that don't
// apply come back as 0 or an empty name. A caller that needs a database must check kind.
ErrCode DB_GetInfo(FileRef* file, FourCharCode* kind, char* name, uint16_t* attributes, uint16_t* version,
                   TimeSecs* modified, TimeSecs* created, TimeSecs* backedUp, FourCharCode* type,
                   FourCharCode* creator) {
  if (!file) return ERR_FILE_BAD_VOLUME;
  if (!file->state) return ERR_FILE_NOT_STARTED;
  uint8_t header[DB_HEADER_SIZE];
  const int32_t length = ReadHeader(file, header);
  const FourCharCode identified = IdentifyBytes(header, length, FILE_NameOf(file), FILE_Size(file));
  const bool database = identified == DB_KIND_PALM;
  Give(kind, identified);
  if (name) {
    // The caller's buffer must hold DB_NAME_SIZE bytes. One byte fewer is copied, so the last
    // stays NUL even if the stored name fills its field.
    std::memset(name, 0, DB_NAME_SIZE);
    if (database) std::memcpy(name, header, DB_NAME_SIZE - 1);
  }
  Give(attributes, database ? ToLibrary(kHeaderFlags, BE_Read16(header + DB_ATTRIBUTES_AT)) : uint16_t(0));
  Give(version, database ? BE_Read16(header + kVersionAt) : uint16_t(0));
  Give(modified, database ? BE_Read32(header + kModifiedAt) : 0u);
  Give(created, database ? BE_Read32(header + kCreatedAt) : 0u);
  Give(backedUp, database ? BE_Read32(header + kBackedUpAt) : 0u);
  FourCharCode typeCode = database ? BE_Read32(header + kTypeAt) : 0;
  // For RIFF the form type stands in as the type, and the creator below is DB_KIND_RIFF.
  if (identified == DB_KIND_RIFF) typeCode = length >= kRiffTypeAt + 4 ? BE_Read32(header + kRiffTypeAt) : 0;
  Give(type, typeCode);
  Give(creator, database ? BE_Read32(header + kCreatorAt) : identified == DB_KIND_RIFF ? DB_KIND_RIFF : 0u);
  return ERR_NONE;
}

// Null arguments leave their fields alone. The fields are written one after another and the first
// error stops the rest, so those already written keep their new values.
ErrCode DB_SetInfo(FileRef* file, const void*, const char* name, const uint16_t* attributes, const uint16_t* version,
                   const TimeSecs* modified, const TimeSecs* created, const TimeSecs* backedUp,
                   const FourCharCode* type, const FourCharCode* creator) {
  if (!file) return ERR_FILE_BAD_VOLUME;
  FileState* state = file->state;
  if (!state) return ERR_FILE_NOT_STARTED;
  DbKeepPosition keep(file);
  // An empty file becomes a database here. This must precede the identification, which would
  // refuse a file without a header.
  if (FILE_Size(file) == 0) {
    if (const ErrCode error = DB_WriteFreshHeader(file)) return error;
  }
  // Keeps header fields from being written over the contents of another kind of file.
  if (DB_Identify(file) != DB_KIND_PALM) return ERR_FILE_NOT_DB;
  const DbList list = HeaderList(state, file);
  ErrCode error = name ? WriteName(list, name) : ErrCode(ERR_NONE);
  if (attributes && error == ERR_NONE) error = WriteAttributes(list, *attributes);
  if (version && error == ERR_NONE) error = WriteHeaderField(list, kVersionAt, *version, 2);
  // The 32-bit fields share one loop; the two 16-bit ones were written above.
  const struct {
    const uint32_t* value;
    int32_t at;
  } fields[] = {{modified, kModifiedAt}, {created, kCreatedAt}, {backedUp, kBackedUpAt},
                {type, kTypeAt},         {creator, kCreatorAt}};
  for (const auto& field : fields) {
    if (field.value && error == ERR_NONE) error = WriteHeaderField(list, field.at, *field.value, 4);
  }
  return error;
}

// A null file or one without state counts as having no records.
uint16_t DB_NumRecords(FileRef* file) {
  FileState* state = file ? file->state : nullptr;
  return state ? DB_CountOf(*state, file) : 0;
}

// ---------------------------------------------------------------------------
// Records

ErrCode DB_RecordInfo(FileRef* file, uint16_t index, uint8_t* attributes, int32_t* size, int32_t* entryPosition,
                      int32_t* dataOffset) {
  DbList list;
  if (const ErrCode error = DB_ListOf(file, &list)) return error;
  DbEntry entry;
  if (const ErrCode error = DB_EntryOf(list, index, &entry)) return error;
  Give(attributes, entry.attributes);
  Give(size, entry.size);
  Give(entryPosition, entry.position);
  Give(dataOffset, entry.dataOffset);
  return ERR_NONE;
}

// The two cheap lookups are tried before the full one. Failure is -1, because 0 is the size of an
// empty record.
int32_t DB_RecordSize(FileRef* file, uint16_t index) {
  int32_t dataOffset = 0, size = 0;
  if (DB_WindowEntry(file, index, &dataOffset, &size) || DB_QuickEntry(file, index, &dataOffset, &size)) return size;
  DbList list;
  DbEntry entry;
  return DB_RecordEntry(file, index, &list, &entry) == ERR_NONE ? entry.size : -1;
}

ErrCode DB_GetRecordAttr(FileRef* file, uint16_t index, uint16_t* flags, uint8_t* category) {
  DbList list;
  DbEntry entry;
  if (const ErrCode error = DB_RecordEntry(file, index, &list, &entry)) return error;
  Give(flags, ToLibrary(kRecordFlags, entry.attributes));
  Give(category, uint8_t(entry.attributes & kCategoryBits));
  return ERR_NONE;
}

// Category and flags can be set separately, each leaving the other's bits alone. With 0x93 stored,
// category 5 and null flags, the byte becomes 0x95.
ErrCode DB_SetRecordAttr(FileRef* file, uint16_t index, const uint16_t* flags, const uint8_t* category) {
  DbKeepPosition keep(file);
  DbList list;
  DbEntry entry;
  if (const ErrCode error = DB_RecordEntry(file, index, &list, &entry)) return error;
  // A resource entry has no attribute byte: its bytes there are the ID.
  if (list.resource) return ERR_FILE_NOT_DB;
  uint8_t bits = entry.attributes;
  if (category) bits = uint8_t((bits & ~kCategoryBits) | (*category & kCategoryBits));
  if (flags) bits = uint8_t((bits & ~kRecordFlagBits) | ToFile(kRecordFlags, *flags));
  return FILE_Result(DB_WriteInPlace(list, entry.position + DB_ATTRIBUTE_IN_ENTRY, &bits, 1), ERR_FILE_WRITE);
}

ErrCode DB_ReadRecord(FileRef* file, uint16_t index, int32_t offset, int32_t length, void* buffer) {
  // A pass over the records takes this way for nearly every one of them.
  int32_t dataOffset = 0, size = 0;
  // These tests repeat RangeInside's rules inline. A request that fails one isn't refused here but
  // goes to ReadRecordSlowly, which works out the proper error.
  if (DB_WindowEntry(file, index, &dataOffset, &size) && buffer && offset >= 0 && length >= 0 && offset < size) {
    const int32_t count = length == 0 ? size - offset : length;
    // When the last page can't serve the read, the slow way does it instead.
    if (count <= size - offset && FILE_ReadFromLastPage(file, dataOffset + offset, buffer, count)) return ERR_NONE;
  }
  return ReadRecordSlowly(file, index, offset, length, buffer);
}

// Goes through a loaded record so that DB_RecordWrite does the writing and its checks. RangeInside
// has replaced a length of 0 by the real count before that.
ErrCode DB_WriteRecord(FileRef* file, uint16_t index, int32_t offset, int32_t length, const void* data) {
  DbKeepPosition keep(file);
  DbList list;
  DbEntry entry;
  if (const ErrCode error = DB_RecordEntry(file, index, &list, &entry)) return error;
  if (!data || !RangeInside(entry.size, offset, &length)) return ERR_FILE_BAD_VOLUME;
  DbRecord* record = nullptr;
  // Loads the whole record. This also fails while the caller still has the same record loaded and
  // held, so such a caller must write through its own DbRecord.
  if (!DB_RecordGet(&record, file, index, 0, 0)) return ERR_FILE_FAILED;
  const int16_t failed = DB_RecordWrite(record, offset, data, length);
  DB_RecordRelease(&record);
  return FILE_Result(!failed, ERR_FILE_WRITE);
}

// Loads part of a record into a locked block; start and length follow RangeInside's rules, with
// length 0 running to the end. The returned pointer is valid until DB_RecordRelease, and each
// failure returns null with *out cleared.
uint8_t* DB_RecordGet(DbRecord** out, FileRef* file, uint16_t index, int32_t start, int32_t length) {
  if (!out) return nullptr;
  *out = nullptr;
  DbList list;
  DbEntry entry;
  // A record that holds the file can't be loaded a second time. heldRecord keeps the index as a
  // signed number, 40000 as -25536 for instance, so it is cast back before the comparison.
  if (DB_RecordEntry(file, index, &list, &entry) != ERR_NONE || uint16_t(file->heldRecord) == index) return nullptr;
  if (length == 0 && start == entry.size && start >= 0) {
    // The empty end of a record (all of an empty one) loads as nothing.
  } else if (!RangeInside(entry.size, start, &length)) {
    return nullptr;
  }
  DbRecord* record = nullptr;
  // The zero fill makes dirty and holds start out false.
  if (MEM_Alloc(&record, sizeof(DbRecord), 0, MEM_ZERO_FILL, 0, MEM_HERE) != ERR_NONE) return nullptr;
  if (MEM_Alloc(&record->block, length, 0, 0, MEM_HANDLE, MEM_HERE) != ERR_NONE) {
    MEM_Free(&record, 0, MEM_HERE);
    return nullptr;
  }
  record->data = static_cast<uint8_t*>(MEM_Lock(record->block));
  if (!DB_ReadAt(file, entry.dataOffset + start, record->data, length)) {
    FreeRecord(record);
    return nullptr;
  }
  record->file = file;
  record->index = index;
  record->dataOffset = entry.dataOffset;
  record->start = start;
  record->length = length;
  // A file has one hold, marked free by -1, and the first record loaded takes it. Records loaded
  // meanwhile have holds false, so that releasing them doesn't end another's hold.
  if (file->heldRecord == -1) {
    file->heldRecord = int16_t(index);
    record->holds = true;
  }
  *out = record;
  return record->data;
}

// Returns 0 on success and 1 on failure, not an ErrCode. The offset counts from the start of the
// loaded part, not of the record, which is why start is added for the file position.
int16_t DB_RecordWrite(DbRecord* record, int32_t offset, const void* data, int32_t length) {
  if (!record || !data || !RangeInside(record->length, offset, &length)) return 1;
  // The record may have outlived its file, so the pointer is passed on only while the file is
  // open.
  DbKeepPosition keep(IsLive(record->file) ? record->file : nullptr);
  DbList list;
  if (!StillInPlace(*record, &list)) return 1;
  // The file is written before the loaded copy, so a failed write leaves the copy and dirty as
  // they were.
  if (!DB_WriteInPlace(list, record->dataOffset + record->start + offset, data, length)) return 1;
  // The caller may write back the loaded bytes themselves.
  std::memmove(record->data + offset, data, size_t(length));
  record->dirty = true;
  return 0;
}

ErrCode DB_RecordFill(DbRecord* record, int32_t offset, uint8_t value, int32_t length) {
  if (!record || !RangeInside(record->length, offset, &length)) return ERR_FILE_BAD_VOLUME;
  DbKeepPosition keep(IsLive(record->file) ? record->file : nullptr);
  DbList list;
  if (!StillInPlace(*record, &list)) return ERR_FILE_BAD_VOLUME;
  // Here the loaded copy changes before the file. After ERR_FILE_WRITE it holds the fill value
  // throughout, while the file may have just the first pieces.
  std::memset(record->data + offset, value, size_t(length));
  record->dirty = true;
  return FillFile(list, record->dataOffset + record->start + offset, value, length);
}

// Nothing is saved here, since DB_RecordWrite and DB_RecordFill write to the file at once; bytes
// changed directly through data are lost.
void DB_RecordRelease(DbRecord** var) {
  if (!var || !*var) return;
  DbRecord* record = *var;
  // The file is looked at only if it is still open, and the hold is given up only by the record
  // that took it. The memory is freed in either case.
  if (record->holds && IsLive(record->file) && uint16_t(record->file->heldRecord) == record->index) {
    record->file->heldRecord = -1;
  }
  FreeRecord(record);
  *var = nullptr;
}
