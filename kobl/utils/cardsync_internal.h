// What the card sync engine's source files (cardsync, cardsync_files,
// cardsync_blocks, cardsync_merge, cardsync_table) share: the run record,
// the running account, the database layout, names and places in the sync
// root, and the merge. Nothing outside kobl/utils includes this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/bigendian.h"
#include "machine/debug.h"
#include "utils/cardsync.h"
#include "utils/namelist.h"

// The options of the file being synced.
struct CardSyncOptions {
  char displayName[CARDSYNC_DISPLAY_SIZE];
  DbCompareFn compare;
  CardSyncMatchFn match;
  CardSyncDecideFn decide;
  uintptr_t data;
  const CardSyncProgress* progress;
  int32_t smallestRecord;
};

// One sticky answer per kind of change: 0, CARDSYNC_ALL or CARDSYNC_NONE,
// held from the answer on for the rest of the run.
struct CardSyncSticky {
  FourCharCode update;
  FourCharCode add;
  FourCharCode remove;
};

// Zero-filled by MEM_Alloc, so it holds only trivial members.
struct CardSyncRun {
  VolumeIndex volume;
  char root[FILE_PATH_MAX + 1];
  char myName[CARDSYNC_NAME_SIZE];
  TimeSecs startTime;
  NameList* users;
  CardSyncLocation own;            // ROOT/ME/
  CardSyncLocation remote;         // ROOT/OTHER/
  CardSyncLocation remoteHistory;  // ROOT/ME/OTHER/
  CardSyncLocation remoteView;     // ROOT/OTHER/ME/
  CardSyncLocation archive;        // ROOT/ME/ARCHIVE/
  char currentUser[CARDSYNC_NAME_SIZE];
  CardSyncOptions options;
  int32_t* added;
  int32_t* removed;
  int32_t* updated;
  int32_t* usersProcessed;
  int32_t* usersSkipped;
  CardSyncSticky sticky;
  int32_t progressTotal;
  int32_t progressDone;
};

// ERR_NONE when it went well, else the failure's code.
constexpr ErrCode CARDSYNC_Result(bool succeeded, ErrCode failure) { return succeeded ? ErrCode(ERR_NONE) : failure; }

// A line of the running account.
template <typename... Args>
void CARDSYNC_Log(const char* format, Args... args) {
  DBG_Print(FCC("REPO"), 0, 0, -1, format, args...);
}

// ---------------------------------------------------------------------------
// Names and places (cardsync_files.cpp)

// A name read from outside that may name an entry of its folder and
// nothing else: not empty, at most CARDSYNC_NAME_SIZE - 1 characters, no
// separator, not "." or "..", and accepted by FILE_CheckName.
bool CARDSYNC_IsSafeName(VolumeIndex volume, const char* name);
// folder + name + "/" into out (FILE_PATH_MAX + 1 bytes); false when it
// does not fit.
bool CARDSYNC_JoinFolder(char* out, const char* folder, const char* name);
// The file name of a database on a volume: blanks as '_', ".PDB" as the
// volume keeps databases. False (and "") when it does not fit.
bool CARDSYNC_FileNameOn(VolumeIndex volume, const char* name, char* out);
// Both names of the same database once each is given the naming of volume.
bool CARDSYNC_SameFile(VolumeIndex volume, const char* a, const char* b);
// Sets the folder of a location, its volume and time database name kept.
bool CARDSYNC_PlaceAt(CardSyncLocation* location, const char* folder);
// The remote, remote history and remote view locations for a user.
bool CARDSYNC_PointAtUser(CardSyncRun* run, const char* user);

// Opens a database of the sync root or the local folder when it is sound
// and, unless type is 0, of that type and creator; else null, with a line
// on the running account when the file is there but not used.
FileRef* CARDSYNC_OpenDatabase(VolumeIndex volume, const char* folder, const char* name, FileMode mode,
                               FourCharCode type, FourCharCode creator);
// The database's type and creator; false when it is not a sound record
// database.
bool CARDSYNC_DatabaseCodes(FileRef* file, FourCharCode* type, FourCharCode* creator);
// Replaces the file at the destination with a copy of the source and marks
// the copy with type (0: left unmarked). A failed copy leaves no part of
// itself and is told on the running account.
ErrCode CARDSYNC_CopyDatabase(VolumeIndex volume, const char* folder, const char* name, VolumeIndex toVolume,
                              const char* toFolder, const char* toName, FourCharCode type);
// The "Backed up" pair of lines, then the copy.
ErrCode CARDSYNC_BackUp(const char* label, VolumeIndex volume, const char* folder, const char* name,
                        VolumeIndex toVolume, const char* toFolder, const char* toName, FourCharCode type);
// An import: the copy as CARDSYNC_CopyDatabase makes it, given its name
// only while no file has it, so that it never replaces a local database.
ErrCode CARDSYNC_ImportDatabase(VolumeIndex volume, const char* folder, const char* name, VolumeIndex toVolume,
                                const char* toFolder, const char* toName, FourCharCode type);

// The scratch files of the engine, without the volume's extension: a
// merged database before it takes the local file's place, and a copy
// before it takes its name; each is whole when it does, so a kill at any
// moment leaves either the old file or the new one. Versions that put a
// merged database in place in two renames moved the local file aside
// under the third name first.
constexpr char CARDSYNC_MERGE_SCRATCH[] = "CardSync_Merge";
constexpr char CARDSYNC_COPY_SCRATCH[] = "CardSync_Copy";
constexpr char CARDSYNC_ASIDE_SCRATCH[] = "CardSync_Older";
// One of those names on the volume: never a database of the sync.
bool CARDSYNC_IsScratchName(VolumeIndex volume, const char* name);
// Gives the merged database written under the scratch name the local
// file's name (the local file must be closed) in one step that replaces
// it; on failure the local file is as it was and the scratch file is gone.
ErrCode CARDSYNC_ReplaceFile(const CardSyncLocation& localPlace, const char* scratchName);

// ---------------------------------------------------------------------------
// Reading a database a block of records at a time (cardsync_blocks.cpp)
//
// A merge reads each of its files at one or two places that move slowly
// from the last record towards the first. Each read through the database
// layer looks the record up in the layer's caches, which hold one file at
// a time and so hold the wrong one for nearly every read of a merge; this
// reads the records of a sound database in blocks instead, two blocks per
// file, each a few kilobytes and one read of the file.

struct CardSyncBlock {
  int32_t first;
  int32_t count;
  std::vector<int32_t> offsets;   // count + 1: where each record starts, then the end of the last
  std::vector<uint8_t> data;      // the records' bytes, from offsets[0]
  uint32_t lastUse;
};

struct CardSyncReader {
  FileRef* file;
  int32_t records;
  uint32_t clock;
  CardSyncBlock blocks[2];
};

// For a sound record database (null: a reader of nothing).
void CARDSYNC_ReaderStart(CardSyncReader* reader, FileRef* file);
// The bytes and size of the record, valid until the next read through the
// reader. False when the record cannot be read this way (the caller reads
// it through the database layer).
bool CARDSYNC_ReaderGet(CardSyncReader* reader, int32_t index, const uint8_t** bytes, int32_t* size);

// ---------------------------------------------------------------------------
// The merge (cardsync_merge.cpp)

// The changes one merge made.
struct CardSyncCounts {
  int32_t added;
  int32_t removed;
  int32_t updated;
};

// Merges R1 (with R2 as the base, may be null) into the local database,
// with L2 (may be null) as its state at my last sync. The changes are
// written to the local file in one pass at the end; *local is then the
// reopened file (null when it could not be reopened). False when the
// changes could not be written: the local file is then as it was and
// nothing counts.
bool CARDSYNC_Merge(CardSyncRun* run, const CardSyncLocation& localPlace, FileRef** local, FileRef* l2, FileRef* r1,
                    FileRef* r2, CardSyncCounts* counts);

// ---------------------------------------------------------------------------
// The local database as a merge changes it (cardsync_table.cpp)
//
// The local file as it was opened, with the merge's insertions,
// replacements and removals laid over it, each record of the result either
// a record of the local file or one of the remote export. Indexes are those
// the records would have had if every change had been made in the file at
// once. Kept as pieces, each a run of records of one file; the changes of a
// merge come from the last record towards the first, so most of them touch
// the pieces at the front, which lie at the back of the vector.

struct CardSyncPlace {
  FileRef* file;
  int32_t index;
};

struct CardSyncPiece {
  int32_t tail;   // records from the piece's first to the table's last
  bool remote;    // a run of the remote export's records, else of the local file's
  int32_t first;  // index of the first record in its file
  int32_t count;
  int32_t entryOf;  // a remote record standing in for a local one keeps its entry: its index; else -1
};

struct CardSyncTable {
  FileRef* local;
  FileRef* remote;
  int32_t count;
  bool changed;
  std::vector<CardSyncPiece> pieces;  // the last piece first
};

void CARDSYNC_TableStart(CardSyncTable* table, FileRef* local, FileRef* remote);
CardSyncPlace CARDSYNC_TablePlace(const CardSyncTable& table, int32_t index);
// Each false when the index is outside the table, or for an insertion
// into a full table.
bool CARDSYNC_TableInsert(CardSyncTable* table, int32_t index, int32_t remoteIndex);
bool CARDSYNC_TableReplace(CardSyncTable* table, int32_t index, int32_t remoteIndex);
bool CARDSYNC_TableRemove(CardSyncTable* table, int32_t index);
// Writes the table as a new database file of that name in the local
// file's folder, and checks it; on failure no such file is left. The local
// file must still be open.
ErrCode CARDSYNC_TableWrite(const CardSyncTable& table, const CardSyncLocation& localPlace, const char* scratchName);
