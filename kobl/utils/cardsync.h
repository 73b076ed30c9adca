// The card sync engine: keeps copies of the same record databases on
// several devices in step through a shared folder (the sync root) that
// every device can reach, a storage card moved between them or a folder a
// desktop program reaches. Devices never talk to each other: each leaves a
// copy of its databases in its own folder of the root (its export) and
// merges the exports of the others, three ways, with the copy of each that
// it kept at its last merge as the base.
//
// Below the root:
//   ME/                  my export of each database (type 'CsL2') and my
//                        sync time record
//   ME/ARCHIVE/          exports of databases I no longer have
//   ME/OTHER/            my copy of OTHER's export at my last merge of it
//                        ('CsR2') and when that was
//   OTHER/ME/            a first copy of mine, placed for OTHER ('CsR2')
//
// The engine knows nothing of the records: for each database the caller
// hands it the order of the records, a matcher that tells two versions of
// the same item apart from two items, and a decision callback that it asks
// before every change. Every step is told on the debug channel 'REPO'.
//
// A run: CARDSYNC_Open, CARDSYNC_SyncFile for each local database,
// CARDSYNC_Close. Everything on the card is outside input: names that could
// reach outside their folder are never used, and a database that is
// damaged or not one of ours is skipped, never merged in part.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file/dbase.h"
#include "file/fileio.h"
#include "machine/types.h"

// The root cannot be created or reached, or my name cannot name a folder.
constexpr ErrCode ERR_CARDSYNC_NO_TARGET = 0xF484;

// Questions and answers of the decision callback.
constexpr FourCharCode CARDSYNC_FILE = FCC("FILE");         // merge this database? 0, ALLL or FILE: yes
constexpr FourCharCode CARDSYNC_USER = FCC("USER");         // merge this user? USER or ALLL: yes; 0: if it synced since
constexpr FourCharCode CARDSYNC_ADD = FCC("ADDD");          // add a remote record; not the default
constexpr FourCharCode CARDSYNC_ADD_DEFAULT = FCC("ADD2");  // the same, adding is the default
constexpr FourCharCode CARDSYNC_UPDATE = FCC("UPDA");       // replace a local record by the remote version
constexpr FourCharCode CARDSYNC_UPDATE_DEFAULT = FCC("UPD2");
constexpr FourCharCode CARDSYNC_REMOVE = FCC("REMM");  // remove a record the remote deleted
constexpr FourCharCode CARDSYNC_REMOVE_DEFAULT = FCC("REM2");
constexpr FourCharCode CARDSYNC_ALL = FCC("ALLL");     // this one and every later one of its kind in the run
constexpr FourCharCode CARDSYNC_NONE = FCC("NONE");    // none of its kind for the rest of the run
constexpr FourCharCode CARDSYNC_CANCEL = FCC("CANC");  // not this one

// The database types of the copies in the root.
constexpr FourCharCode CARDSYNC_TYPE_EXPORT = FCC("CsL2");
constexpr FourCharCode CARDSYNC_TYPE_HISTORY = FCC("CsR2");
constexpr FourCharCode CARDSYNC_TYPE_TIME = FCC("CsTm");

constexpr int32_t CARDSYNC_USERS_MAX = 500;  // other device folders taken from a root
constexpr uint16_t CARDSYNC_NAME_SIZE = 80;  // a user or file name with its NUL
constexpr uint16_t CARDSYNC_DISPLAY_SIZE = 64;

// Non-zero when the record at index of database and the one at otherIndex
// of otherDatabase are versions of the same item.
using CardSyncMatchFn = int32_t (*)(FileRef* database, FileRef* otherDatabase, int32_t index, int32_t otherIndex,
                                    uintptr_t data);
// The decision for code. database and index name the record the question
// is about (the remote record of an addition or update, the local one of a
// removal), otherDatabase and otherIndex its counterpart (null and -1 when
// there is none, and for FILE and USER). 0 leaves the default.
using CardSyncDecideFn = FourCharCode (*)(FourCharCode code, FileRef* database, int32_t index, FileRef* otherDatabase,
                                          int32_t otherIndex, const char* displayName, const char* userName,
                                          uintptr_t data);
// Offered a database of another user that is new here: the local volume,
// folder and file name it would be imported as. 0 imports it with the type
// given in *type; anything else skips it.
using CardSyncImportFn = int16_t (*)(VolumeIndex volume, const char* folder, const char* fileName, const char* userName,
                                     uintptr_t data, FourCharCode* type);

// Progress of a database's merges, for a progress box: called every 16
// records and after each merge, with the database's display name.
struct CardSyncProgress {
  void (*update)(int32_t total, int32_t done, const char* text, uintptr_t user);
  uintptr_t user;
};

// The options of CARDSYNC_SyncFile: a list of tags ended by CARDSYNC_TAG_END.
enum : uint32_t {
  CARDSYNC_TAG_END = 0,
  CARDSYNC_TAG_NAME = 1,     // display name of the database
  CARDSYNC_TAG_COMPARE = 5,  // the order of the database (a DbCompareFn); bytes in order without one
  CARDSYNC_TAG_MATCH = 9,    // record matcher; records match only byte for byte without one
  CARDSYNC_TAG_DECIDE = 11,  // decision callback; the defaults stand without one
  CARDSYNC_TAG_DATA = 12,    // value handed to the matcher and the decision callback
  CARDSYNC_TAG_PROGRESS = 13,
  // The size below which a record is none of the database's: another
  // user's export that holds one is damaged and not merged. 0 without.
  CARDSYNC_TAG_SMALLEST = 14,
};

// One tag and its value; the member that belongs to the tag is the one read.
struct CardSyncTag {
  uint32_t tag;
  const char* text;
  DbCompareFn compare;
  CardSyncMatchFn match;
  CardSyncDecideFn decide;
  uintptr_t data;
  const CardSyncProgress* progress;
};

constexpr CardSyncTag CARDSYNC_TagEnd() { return {CARDSYNC_TAG_END, nullptr, nullptr, nullptr, nullptr, 0, nullptr}; }
constexpr CardSyncTag CARDSYNC_TagName(const char* text) {
  return {CARDSYNC_TAG_NAME, text, nullptr, nullptr, nullptr, 0, nullptr};
}
constexpr CardSyncTag CARDSYNC_TagCompare(DbCompareFn compare) {
  return {CARDSYNC_TAG_COMPARE, nullptr, compare, nullptr, nullptr, 0, nullptr};
}
constexpr CardSyncTag CARDSYNC_TagMatch(CardSyncMatchFn match) {
  return {CARDSYNC_TAG_MATCH, nullptr, nullptr, match, nullptr, 0, nullptr};
}
constexpr CardSyncTag CARDSYNC_TagDecide(CardSyncDecideFn decide) {
  return {CARDSYNC_TAG_DECIDE, nullptr, nullptr, nullptr, decide, 0, nullptr};
}
constexpr CardSyncTag CARDSYNC_TagData(uintptr_t data) {
  return {CARDSYNC_TAG_DATA, nullptr, nullptr, nullptr, nullptr, data, nullptr};
}
constexpr CardSyncTag CARDSYNC_TagProgress(const CardSyncProgress* progress) {
  return {CARDSYNC_TAG_PROGRESS, nullptr, nullptr, nullptr, nullptr, 0, progress};
}
constexpr CardSyncTag CARDSYNC_TagSmallest(int32_t size) {
  return {CARDSYNC_TAG_SMALLEST, nullptr, nullptr, nullptr, nullptr, uintptr_t(size), nullptr};
}

struct CardSyncRun;

// A place of the engine's files: a volume, a folder, a database's file name
// there and the name of the sync time database there.
struct CardSyncLocation {
  VolumeIndex volume;
  char folder[FILE_PATH_MAX + 1];
  char fileName[CARDSYNC_NAME_SIZE];
  char timeName[CARDSYNC_NAME_SIZE];
};

// Opens a run. targetText is a sync target list item: a display text, a
// line feed and the target's number; -1 selects the root "!/ActiveSync/"
// on volume 0, 0 or more that volume with the given root; without a line
// feed the given volume is used. Creates the root and lists the other
// users' folders in it (at most CARDSYNC_USERS_MAX). myName names my
// folder: at most 79 characters that FILE_CheckName accepts, not "." or
// "..". ERR_CARDSYNC_NO_TARGET when the root cannot be reached or my name
// cannot name a folder, the memory module's error without memory; *out is
// null then.
ErrCode CARDSYNC_Open(CardSyncRun** out, VolumeIndex volume, const char* root, const char* myName,
                      const char* timeDatabaseName, const char* targetText);

// Merges the local database file (volume, folder, fileName) with every
// other user's export of it, then exports it. The counters, each of which
// may be null, are added to: records added, removed and updated, users
// processed and skipped. tags: options, ended by CARDSYNC_TAG_END (null
// for none). 0 when at least one other user's export was merged, -1
// otherwise, also at once for an unknown tag.
int16_t CARDSYNC_SyncFile(CardSyncRun* run, VolumeIndex volume, const char* folder, const char* fileName,
                          int32_t* added, int32_t* removed, int32_t* updated, int32_t* usersProcessed,
                          int32_t* usersSkipped, const CardSyncTag* tags);
// The same with the options as arguments.
template <typename... Tags>
int16_t CARDSYNC_SyncFileTags(CardSyncRun* run, VolumeIndex volume, const char* folder, const char* fileName,
                              int32_t* added, int32_t* removed, int32_t* updated, int32_t* usersProcessed,
                              int32_t* usersSkipped, Tags... tags) {
  const CardSyncTag list[] = {tags..., CARDSYNC_TagEnd()};
  return CARDSYNC_SyncFile(run, volume, folder, fileName, added, removed, updated, usersProcessed, usersSkipped, list);
}

// Settles what a sync killed in the middle left in the local folder (the
// caller's volume and folder of its databases): a merged database not yet
// in place goes, the local file being as it was; a copy being imported
// goes; and a local database found only under a scratch name, as older
// versions could leave one, is given its name back. Run before the local
// databases are looked for, so that none is taken for missing. False when
// a database could be restored from a scratch file and was not; the run
// then imports nothing into that folder.
bool CARDSYNC_Recover(VolumeIndex volume, const char* folder);

// Ends the run: moves exports of databases the local folder no longer has
// to my ARCHIVE (marked with type), deletes my copies of exports their
// owners no longer have, and offers the other users' exports of databases
// that are new here to the import callback (null: none is imported). A
// type of 0 leaves out the archive and the imports. creator selects the
// databases these steps look at. Frees the run and clears *run; the files
// imported are stored in *imported (may be null).
ErrCode CARDSYNC_Close(CardSyncRun** run, VolumeIndex volume, const char* localFolder, FourCharCode type,
                       FourCharCode creator, CardSyncImportFn import, uintptr_t data, int32_t* imported);

// The record of database at the index of otherDatabase's record: its index,
// or -1. An exact search wants the same bytes; otherwise the run's matcher
// decides among the records its order puts with the key (the same bytes
// without a matcher). With position, the place the record would be
// inserted at is stored there. The run's current order and matcher are
// those of the file being synced (the bytes' order before the first).
int32_t CARDSYNC_FindRecord(CardSyncRun* run, FileRef* database, FileRef* otherDatabase, int32_t index,
                            int32_t* position, bool exact);
// 1 when both records exist and have the same size and bytes, else 0.
int16_t CARDSYNC_RecordsEqual(FileRef* a, FileRef* b, int32_t indexA, int32_t indexB);

// The two numbers of the sync time database at location (folder and
// timeName); a missing or damaged database or record reads as 0 and 0.
// Either output may be null.
void CARDSYNC_ReadTime(const CardSyncLocation* location, TimeSecs* first, TimeSecs* second);
// Writes them, creating the database and its 8-byte record when needed,
// with the type 'CsTm' and the backup flag. A damaged database there is
// replaced.
ErrCode CARDSYNC_WriteTime(const CardSyncLocation* location, TimeSecs first, TimeSecs second);
// Creates every missing folder of the path, outermost first. ERR_NONE when
// the folder exists afterwards.
ErrCode CARDSYNC_MakeDirs(VolumeIndex volume, const char* path);
// Stamps a copied database: the backup flag, the type and, on a volume
// that keeps databases as files, the file name without ".PDB" as its
// inner name. A damaged database is left as it is (ERR_FILE_NOT_DB).
ErrCode CARDSYNC_MarkCopy(VolumeIndex volume, const char* folder, const char* fileName, FourCharCode type);
