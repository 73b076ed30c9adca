// Record databases: the program's tables, each one file in the Palm
// database layout (".PDB"), worked on directly through an open file of the
// file layer. There is no copy in memory: reading a record reads the file,
// and inserting, resizing, deleting and moving records shift the bytes in
// the file and patch its record list in place.
//
// The layout, big-endian throughout: a 78-byte header (name, attributes,
// version, three dates, type, creator, record count at 76), one entry per
// record at 78 + 8 x index (data offset, attribute byte, 3-byte unique ID),
// two filler bytes, then the records' data in record order up to the end of
// the file; a record's size is the distance to the next record's data (to
// the end of the file for the last). A resource database (header attribute
// bit 0x0001) has 10-byte entries with the data offset at +6; it is read
// like any other and never created here.
//
// Open the file with FILE_Open (mode 0 to read, 2 to change it), call the
// operations below and close it with FILE_Close. Every operation keeps the
// file's position as it found it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file/fileio.h"
#include "machine/types.h"

constexpr FourCharCode DB_KIND_PALM = FCC("Palm");
constexpr FourCharCode DB_KIND_RIFF = FCC("Riff");

constexpr size_t DB_NAME_SIZE = 32;  // bytes of the name field, its NUL among them
constexpr uint16_t DB_MAX_RECORDS = 0xFFFF;

// A file whose record list does not fit the file, whose data offsets run
// backwards, into the header or past the end, is no database to work on.
constexpr ErrCode ERR_DB_DAMAGED = ERR_FILE_NOT_DB;

// The header attributes as the library presents them (the file keeps other
// bit positions; the conversion goes both ways).
enum : uint16_t {
  DB_ATTR_READ_ONLY = 0x0001,
  DB_ATTR_BACKUP = 0x0002,
  DB_ATTR_RESET_AFTER_INSTALL = 0x0004,
  DB_ATTR_COPY_PREVENTION = 0x0008,
  DB_ATTR_RESOURCE = 0x0010,  // reported, never written
  DB_ATTR_HIDDEN = 0x0040,
  DB_ATTR_STREAM = 0x0080,
  DB_ATTR_RECYCLABLE = 0x0100,
  DB_ATTR_BUNDLE = 0x0200,
  DB_ATTR_LAUNCHABLE_DATA = 0x2000,
  DB_ATTR_OK_TO_INSTALL_NEWER = 0x4000,
  DB_ATTR_APP_INFO_DIRTY = 0x8000,
};

// A record's attribute byte as a flag word and a category (its low four
// bits). The busy bit is never changed here.
enum : uint16_t {
  DB_RECORD_DELETED = 0x1,  // bit 7
  DB_RECORD_SECRET = 0x2,   // bit 4
  DB_RECORD_DIRTY = 0x4,    // bit 6
};

// A record, or a part of it, loaded by DB_RecordGet.
struct DbRecord {
  FileRef* file;
  uint16_t index;
  int32_t dataOffset;  // file offset of the record's first byte
  int32_t start;       // offset within the record of the loaded part
  int32_t length;      // bytes loaded
  void* block;         // handle of the memory block holding them
  bool dirty;          // written through this object
  uint8_t* data;
  bool holds;          // this object is the file's held record
};

// Header. 'Riff' for a RIFF file, 'Palm' for a database, else 0.
FourCharCode DB_Identify(FileRef* file);
// Every output may be null. name receives DB_NAME_SIZE bytes, always ending
// in a NUL. A RIFF file gives its form type as type and 'Riff' as creator;
// anything that is not a database gives kind 0 and empty fields.
ErrCode DB_GetInfo(FileRef* file, FourCharCode* kind, char* name, uint16_t* attributes, uint16_t* version,
                   TimeSecs* modified, TimeSecs* created, TimeSecs* backedUp, FourCharCode* type,
                   FourCharCode* creator);
// Writes each field that is given (not null). An empty file first gets a
// fresh header; ERR_FILE_NOT_DB for a file that is not a database. A name
// of 31 characters or more is cut to 31 and ends the field.
ErrCode DB_SetInfo(FileRef* file, const void* reserved, const char* name, const uint16_t* attributes,
                   const uint16_t* version, const TimeSecs* modified, const TimeSecs* created,
                   const TimeSecs* backedUp, const FourCharCode* type, const FourCharCode* creator);
uint16_t DB_NumRecords(FileRef* file);

// Records. Every output may be null. index = count reports where a record
// would be appended (its entry position, the file length as data offset).
ErrCode DB_RecordInfo(FileRef* file, uint16_t index, uint8_t* attributes, int32_t* size, int32_t* entryPosition,
                      int32_t* dataOffset);
int32_t DB_RecordSize(FileRef* file, uint16_t index);  // -1 for no such record
ErrCode DB_GetRecordAttr(FileRef* file, uint16_t index, uint16_t* flags, uint8_t* category);
// A given category replaces the low four bits, given flags the deleted,
// secret and dirty bits.
ErrCode DB_SetRecordAttr(FileRef* file, uint16_t index, const uint16_t* flags, const uint8_t* category);
// length 0: to the end of the record. ERR_FILE_BAD_VOLUME when the range
// is empty or leaves the record, ERR_FILE_SHORT_READ for a short read.
ErrCode DB_ReadRecord(FileRef* file, uint16_t index, int32_t offset, int32_t length, void* buffer);
ErrCode DB_WriteRecord(FileRef* file, uint16_t index, int32_t offset, int32_t length, const void* data);

// A record handed by a pass: bytes that belong to the pass and last until
// the visit returns.
struct DbPassRecord {
  const uint8_t* data;
  int32_t size;
  uint16_t index;
  uint8_t attributes;  // 0 in a resource database
};
// Gets the next `count` records in order and returns how many of them it
// took: the pass goes on at the first record not taken, and ends when a
// visit takes none.
using DbRecordsVisitFn = int32_t (*)(const DbPassRecord* records, int32_t count, uintptr_t user);
// Hands the records from `first` on in order, in runs, until the last or
// until a visit takes none: what a pass over a table does, with the file
// read in large pieces and a call for many records rather than for each.
// The list is checked before the first visit. A visit may change the file:
// the records it did not take are then handed as the file holds them
// after the change (ERR_DB_DAMAGED when they no longer make a sound list).
// ERR_FILE_BAD_VOLUME for a first index past the count (the count itself
// hands nothing), ERR_FILE_SHORT_READ when the file cannot be read,
// ERR_MEM_NO_MEMORY without room for a record.
ErrCode DB_ForEachRecord(FileRef* file, uint16_t first, DbRecordsVisitFn visit, uintptr_t user);

// Loads `length` bytes (0: to the end of the record) from `start` within
// the record into a new block; the data pointer, or null. The first record
// loaded from a file that holds none becomes its held record, and the held
// record cannot be loaded again until it is released.
uint8_t* DB_RecordGet(DbRecord** out, FileRef* file, uint16_t index, int32_t start, int32_t length);
// Writes into the file and the loaded copy, inside the loaded part
// (length 0: to its end). 0, or 1 when the bytes did not all reach the file.
int16_t DB_RecordWrite(DbRecord* record, int32_t offset, const void* data, int32_t length);
ErrCode DB_RecordFill(DbRecord* record, int32_t offset, uint8_t value, int32_t length);
void DB_RecordRelease(DbRecord** var);

// Structure. Each change is complete in the file when the call returns.
// The progress record, when given, runs once over all the bytes the
// operation moves.
ErrCode DB_InsertRecords(FileRef* file, uint16_t index, int32_t size, uint16_t count, const FileProgress* progress);
ErrCode DB_ResizeRecord(FileRef* file, uint16_t index, int32_t newSize, const FileProgress* progress);
ErrCode DB_DeleteRecords(FileRef* file, uint16_t index, uint16_t count, const FileProgress* progress);
// Moves the run of `count` records at `from` so that it starts at `to`.
ErrCode DB_MoveRecords(FileRef* file, uint16_t from, uint16_t to, uint16_t count, const FileProgress* progress);

// Negative, 0 or positive: a before, equal to or after b.
using DbCompareFn = int32_t (*)(const DbRecord* a, const DbRecord* b, uintptr_t user);
// Sorts the records in place; records that compare equal keep their order.
ErrCode DB_Sort(FileRef* file, DbCompareFn compare, uintptr_t user);

// Where the records [first, first + count) start, each as a file offset in
// offsets[0 .. count - 1], and in offsets[count] where the last of them
// ends: the list read in one piece rather than through the layer's
// ten-entry window. ERR_FILE_BAD_VOLUME for records past the count.
ErrCode DB_RecordOffsets(FileRef* file, uint16_t first, uint16_t count, int32_t* offsets);
// The first `size` bytes of the records [first, first + count) in one read;
// ERR_FILE_BAD_VOLUME when they would run past the last of them.
ErrCode DB_ReadRecords(FileRef* file, uint16_t first, uint16_t count, void* buffer, int32_t size);

// A whole database written at once. A run names consecutive records of an
// open record database, copied with their attribute bytes and unique IDs;
// records of another database than the model bring no unique ID (0) and no
// busy bit, unless placeOf names the model's record that a run of one
// record takes the place of, whose unique ID and busy bit it keeps.
struct DbRecordRun {
  FileRef* source;
  uint16_t first;
  uint16_t count;
  int32_t placeOf;  // -1, or an index of the model's records
};

// Writes from offset 0 of `out` (opened to write, empty) a record database:
// the header of `model` with the new record count, the bytes the model
// keeps between its record list and its first record (its application-info
// and sort-info blocks, whose offsets move with the list's end), then the
// records of the runs in order. *size (may be null) receives the bytes
// written. ERR_DB_DAMAGED when the model or a source is not a sound record
// database, ERR_FILE_BAD_VOLUME for runs past a source's records, more than
// DB_MAX_RECORDS records or `out` among the sources, ERR_FILE_WRITE when the
// file cannot be written whole. The caller checks and keeps or deletes the
// file; a failure leaves it partly written.
ErrCode DB_WriteFromRuns(FileRef* out, FileRef* model, const DbRecordRun* runs, size_t runCount, int32_t* size);
