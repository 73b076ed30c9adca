// The file layer's state block, its file object and the helpers its source
// files share (fileio, filepath, filelisting, filecopy). Nothing outside
// kobl/file includes this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file/fileio.h"
#include "plat/platform.h"

constexpr size_t FILE_ROOT_MAX = 259;         // characters of a volume's root path
constexpr size_t FILE_OPEN_SLOTS = 10;
constexpr int16_t FILE_PLATFORM_VOLUMES = 3;  // application data, documents, card
constexpr size_t FILE_LISTED_NAME_MAX = 79;   // longer entries are not listed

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
  uint8_t* resourceDirectory;
  uint32_t resourceDirectorySize;
  char ramName[FILE_NAME_MAX + 1];
  uint8_t* ramData;   // a tracked block at least ramLength long
  int32_t ramLength;
};

struct FileRef {
  VolumeIndex volume;
  PlatFile handle;        // PLAT_FILE_NONE for the RAM disk
  FileMode mode;
  int32_t position;       // -1 when unknown
  int32_t length;         // -1 when unknown
  char name[FILE_NAME_MAX + 1];
  uint8_t databaseKind;
  int16_t heldRecord;
  char path[FILE_PATH_MAX + 1];
};

// ERR_NONE when it went well, else the failure's code.
constexpr ErrCode FILE_Result(bool succeeded, ErrCode failure) { return succeeded ? ErrCode(ERR_NONE) : failure; }

FileState* FILE_StateFind();
// The volume's entry, or null for an index outside -1 .. count - 1.
FileVolume* FILE_VolumeEntry(FileState& state, VolumeIndex volume);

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

// The platform's text of an 8-bit path (at most FILE_PATH_MAX characters).
struct FileWidePath {
  PlatChar text[FILE_PATH_MAX + 1];
};
FileWidePath FILE_Widen(const char* path);
// Narrows 16-bit text into out (cap bytes) when every unit comes back the
// same when widened again; false, with out undefined, otherwise or when it
// does not fit.
bool FILE_NarrowExact(const PlatChar* wide, char* out, size_t cap);
