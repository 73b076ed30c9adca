// The file layer's state block, its file object and the helpers its source
// files share (fileio, filepath, filelisting, filecopy). Nothing outside
// kobl/file includes this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "file/fileio.h"
#include "machine/sysfile.h"

constexpr size_t FILE_ROOT_MAX = 259;         // characters of a volume's root path
constexpr size_t FILE_OPEN_SLOTS = 10;
constexpr int16_t FILE_PLATFORM_VOLUMES = 3;  // application data, documents, card
constexpr size_t FILE_LISTED_NAME_MAX = 79;   // longer entries are not listed

// Reads of platform files go through aligned pages, each kept in the slot
// of its page number modulo FILE_PAGE_COUNT. A file of up to 4 MB (a log of
// many years) thus stays whole in memory while it is open, and the record
// list and the data of a pass never push each other out: a report's passes
// over the log read it from the platform once. A slot's bytes are
// allocated when it is first filled; larger reads go straight to the
// platform.
constexpr int32_t FILE_PAGE_SIZE = 32768;
constexpr size_t FILE_PAGE_COUNT = 128;
constexpr int32_t FILE_DIRECT_READ_MIN = 8192;

struct FilePage {
  int32_t base;   // file offset of the first byte, -1 when the page is empty
  int32_t valid;  // bytes read from the file (fewer than a page at its end)
};

// Allocated at a file's first buffered read; written through, so it always
// holds the bytes the file holds.
struct FilePages {
  FilePage pages[FILE_PAGE_COUNT];
  size_t lastHit;
  uint8_t* bytes[FILE_PAGE_COUNT];  // FILE_PAGE_SIZE bytes each, null until used
};

// The database layer's two caches, one of each for the whole program
// (record count, ten-entry window). Each holds what its owner file held at
// the file's content version `version`; FILE_Close clears the owner.
constexpr size_t FILE_DB_WINDOW_BYTES = 100;  // ten entries of at most 10 bytes
struct FileDbCaches {
  FileRef* countOwner;
  uint32_t countVersion;
  uint16_t count;
  FileRef* windowOwner;
  uint32_t windowVersion;
  uint16_t windowFirst;    // index of the first entry held
  uint16_t windowEntries;  // entries held
  uint16_t windowCount;    // records of the list it was read from
  uint8_t windowEntrySize;
  uint8_t window[FILE_DB_WINDOW_BYTES];
};

// A platform file opened for update is changed as a whole: its first
// change copies it to a locked scratch file beside it, every object open
// on it then works on the copy, and the commit renames the copy over it
// (filechange.cpp). At most one change per file, and only while an object
// opened for update is open on it; a volume rescan frees the open slots
// while their files stay open, so there may be a few more than the slots.
constexpr size_t FILE_CHANGE_SLOTS = 4 * FILE_OPEN_SLOTS;
constexpr SysOpenMode FILE_PLATFORM_MODES[] = {SYS_OPEN_READ, SYS_OPEN_WRITE, SYS_OPEN_UPDATE, SYS_OPEN_UPDATE};
constexpr char FILE_SCRATCH_SUFFIX[] = ".saving";

struct FileChange {
  bool active;
  bool followLinks;  // false on the card
  bool created;      // the file did not exist: the change creates it
  SysFile scratch;   // holds the scratch file's lock while the change lasts
  uint32_t pathHash;
  char path[FILE_PATH_MAX + 1];  // the platform path of the file changed
};

// Every volume but the RAM disk (index -1, all in memory) is a folder of
// the platform's file system.
struct FileVolume {
  uint32_t flags;
  // The root path names a folder of this platform. Not so for the RAM disk,
  // for a card folder that was never named, and for a root that 8-bit text
  // cannot hold.
  bool hasRoot;
  bool removable;                          // the card: its folder is looked for at every use
  char rootPath[FILE_ROOT_MAX + 1];        // native folder, ending in '/'
  char programFolder[FILE_PATH_MAX + 1];   // the "!" text ("name/"), "" for the root
  char currentDir[FILE_PATH_MAX + 1];
};

// Zero-filled by SYS_StateNew, so it holds only trivial members.
struct FileState {
  int16_t useCount;
  int16_t volumeCount;
  FileVolume volumes[FILE_PLATFORM_VOLUMES];
  FileVolume ramDisk;
  char programFile[FILE_PATH_MAX + 1];
  FileRef* openFiles[FILE_OPEN_SLOTS];
  FileRef** countCacheOwner;
  FileRef** windowCacheOwner;
  FileDbCaches dbCaches;
  // Every open file object, also those a volume rescan dropped from
  // openFiles: writes reach the pages of every object open on the same file.
  FileRef* liveFiles;
  FileChange changes[FILE_CHANGE_SLOTS];
  uint8_t* resourceDirectory;
  uint32_t resourceDirectorySize;
  char ramName[FILE_NAME_MAX + 1];
  uint8_t* ramData;   // a tracked block at least ramLength long
  int32_t ramLength;
};

struct FileRef {
  FileState* state;       // back reference; null once the layer has shut down
  VolumeIndex volume;
  SysFile handle;         // SYS_FILE_NONE for the RAM disk
  FileMode mode;
  int32_t position;       // -1 when unknown
  int32_t length;         // -1 when unknown
  char name[FILE_NAME_MAX + 1];
  uint8_t databaseKind;
  int16_t heldRecord;
  char path[FILE_PATH_MAX + 1];
  // Seeks only move `position`; the descriptor follows at the next
  // transfer. -1 when its offset is unknown.
  int32_t platformPosition;
  uint32_t pathHash;
  // Raised by every write and size change of the file, through any of the
  // objects open on it: what was read from it at an older version is stale.
  uint32_t version;
  FilePages* pages;       // null until the first buffered read
  bool pagesUnavailable;  // the pages could not be allocated: read directly
  // The database layer's verdict on the record list, valid while
  // listVersion equals version: 0 not checked, 1 sound, 2 damaged.
  uint8_t listState;
  uint32_t listVersion;
  FileRef* liveNext;
  FileRef* livePrev;
};

// ERR_NONE when it went well, else the failure's code.
constexpr ErrCode FILE_Result(bool succeeded, ErrCode failure) { return succeeded ? ErrCode(ERR_NONE) : failure; }

FileState* FILE_StateFind();
uint32_t FILE_PathHash(const char* path);
// The volume's entry, or null for an index outside -1 .. count - 1.
FileVolume* FILE_VolumeEntry(FileState& state, VolumeIndex volume);
// The card: a folder others write to as well (a stick, a synced folder).
// Its symbolic links are neither listed nor opened, since they may lead
// out of it.
bool FILE_OnSharedVolume(VolumeIndex volume);

// BuildPath for a platform call: also fails (ERR_FILE_FAILED) while the
// card's folder is absent.
ErrCode FILE_PlatformPath(VolumeIndex volume, char* out, const char* directory, const char* name);

// The RAM disk holds a file of this name (cut to FILE_NAME_MAX characters).
bool FILE_RamDiskHolds(const FileState& state, const char* name);

bool FILE_IsCompletePath(const char* directory);  // a directory text beginning with ':'
// A name from outside the program may only ever name an entry of its
// folder: it is not empty, has no separator and is not "." or "..".
bool FILE_IsPlainName(const char* name);
// ERR_NONE, or ERR_FILE_BAD_NAME for a name that is not plain outside the
// complete-path form.
ErrCode FILE_CheckNameArgument(const char* directory, const char* name);

// FILE_ReadAt when the last page used does not hold the bytes.
int32_t FILE_ReadAtSlowly(FileRef* file, int32_t at, void* buffer, int32_t n);

inline bool FILE_PageHolds(const FilePage& page, int32_t at, int32_t n) {
  return page.base >= 0 && at >= page.base && int64_t(at) + n <= int64_t(page.base) + page.valid;
}

// Most reads of a pass come from the page the last one came from: false
// when that page does not hold all n bytes at `at` (n > 0).
inline bool FILE_ReadFromLastPage(FileRef* file, int32_t at, void* buffer, int32_t n) {
  FilePages* pages = file->pages;
  if (!pages) return false;
  FilePage& page = pages->pages[pages->lastHit];
  if (!FILE_PageHolds(page, at, n)) return false;
  std::memcpy(buffer, pages->bytes[pages->lastHit] + (at - page.base), size_t(n));
  return true;
}

// Reads at `at` through the pages without moving the file's position (the
// database layer's reads); the bytes read, as FILE_Read counts them.
inline int32_t FILE_ReadAt(FileRef* file, int32_t at, void* buffer, int32_t n) {
  if (file && n > 0 && at >= 0 && FILE_ReadFromLastPage(file, at, buffer, n)) return n;
  return FILE_ReadAtSlowly(file, at, buffer, n);
}

// The same file: the same platform path, or both on the RAM disk.
bool FILE_SameFile(const FileRef& a, const FileRef& b);
// What was read from the file may no longer hold: its pages go, its length
// is asked again, its version moves on.
void FILE_ForgetContent(FileRef& file);

// The change in progress on the platform path, or null.
FileChange* FILE_ChangeOf(FileState& state, const char* path);
// Called before every write or size change through an object opened for
// update: starts the file's change unless one is in progress. False when
// the change cannot start (the write must then fail): the scratch file
// cannot be made, another process is changing the file, or another
// program put a different file under its name since it was opened.
bool FILE_ChangeBegin(FileRef& file);
// Opening a missing file for update starts its change at once, on an empty
// scratch file, so that the file appears under its name only whole (a kill
// before the first commit leaves no empty file in its place). False when
// the scratch file cannot be made.
bool FILE_ChangeBeginNew(FileRef& file);
// The change reaches the file: the copy is flushed and renamed over it.
// When it cannot, the file stays as it was before the change and every
// object open on it sees it so again.
ErrCode FILE_ChangeCommit(FileState& state, FileChange& change);
// Drops the copy: every object open on the file sees it as it was.
void FILE_ChangeAbandon(FileState& state, FileChange& change);
// The path every object open on a file under change is served from.
bool FILE_ScratchPath(const char* path, char* out, size_t size);
// Commits the change in progress on the file, if any, before the file is
// deleted or renamed.
void FILE_ChangeSettle(VolumeIndex volume, const char* directory, const char* name);
// The object is closing: the change commits when it was the last one
// opened for update on its file.
void FILE_ChangeClosing(FileRef& file);
// Removes the scratch copy that a process that died while changing the
// file left beside it.
void FILE_ChangeRecover(const FileRef& file);

// The platform's text of an 8-bit path (at most FILE_PATH_MAX characters).
struct FileWidePath {
  WideChar text[FILE_PATH_MAX + 1];
};
FileWidePath FILE_Widen(const char* path);
// Narrows 16-bit text into out (cap bytes) when every unit comes back the
// same when widened again; false, with out undefined, otherwise or when it
// does not fit.
bool FILE_NarrowExact(const WideChar* wide, char* out, size_t cap);
