// The file layer: numbered volumes, paths with the prefixes "!" (the
// program folder), ":" (a complete platform path), "~" and "^" (further
// folders, the volume root here), byte-stream files, directory listings and
// copies. Names and directory texts are the program's 8-bit text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/strformat.h"
#include "machine/types.h"

using VolumeIndex = int16_t;

constexpr uint16_t FILE_STATE_KEY = 0xF600;
constexpr VolumeIndex FILE_RAM_DISK = -1;
constexpr VolumeIndex FILE_NO_VOLUME = -2;  // FILE_VolumeOf without a file; every operation refuses it
constexpr size_t FILE_PATH_MAX = 255;   // characters of a built platform path
constexpr size_t FILE_NAME_MAX = 31;    // characters of a file object's name

enum : ErrCode {
  ERR_FILE_FAILED = 0xF600,
  ERR_FILE_BAD_VOLUME = 0xF601,
  ERR_FILE_NOT_STARTED = 0xF603,
  ERR_FILE_DB_GROW = 0xF604,
  ERR_FILE_LIST_END = 0xF680,
  ERR_FILE_OPEN = 0xF681,
  ERR_FILE_DIR_EMPTY = 0xF682,
  ERR_FILE_SHORT_READ = 0xF684,
  ERR_FILE_WRITE = 0xF685,
  ERR_FILE_DB_RANGE = 0xF689,
  ERR_FILE_NOT_DB = 0xF68A,
  ERR_FILE_BAD_NAME = 0xF690,
};

enum : uint32_t {
  FILE_FLAG_COPY_SOURCE = 0x100,
  FILE_FLAG_COPY_DESTINATION = 0x200,  // also: may take the debug text file
  FILE_FLAG_REMOVABLE = 0x400000,
  FILE_FLAG_NATIVE_DATABASES = 0x1000000,
};

// FILE_MODE_UPDATE_IN_PLACE reads and writes like FILE_MODE_UPDATE but
// changes the file in place (see FILE_Commit): for files that are not in
// their place yet (a copy under a scratch name, put in place with
// FILE_Replace) and for work files that a crash may spoil.
enum FileMode : int16_t {
  FILE_MODE_READ = 0,
  FILE_MODE_WRITE = 1,
  FILE_MODE_UPDATE = 2,
  FILE_MODE_UPDATE_IN_PLACE = 3,
};

struct FileRef;      // an open file
struct FileListing;  // a directory listing

// Progress of long copies. The callback receives (count + totalBase,
// bytes done + doneBase, user, doneBase - bytes still to move).
struct FileProgress {
  void (*callback)(int32_t total, int32_t done, uintptr_t user, int32_t remaining);
  uintptr_t reserved;
  int32_t totalBase;
  uintptr_t user;
  int32_t doneBase;
};

// Start and volumes
ErrCode FILE_Init();
void FILE_Shutdown();
void FILE_ScanVolumes();
int16_t FILE_VolumeCount();
// The removable card's volume, the last one; FILE_NO_VOLUME while the layer
// is not started.
VolumeIndex FILE_CardVolume();
uint32_t FILE_VolumeFlags(VolumeIndex volume);
ErrCode FILE_VolumeSpace(VolumeIndex volume, int32_t* used, int32_t* free, int32_t* total);
ErrCode FILE_VolumeDefaultLabel(VolumeIndex volume, char* out, uint16_t size);
ErrCode FILE_VolumeLabel(VolumeIndex volume, char* out, uint16_t size);  // ERR_FAILED with the default label without VOLUME.NAM
ErrCode FILE_VolumeRoot(VolumeIndex volume, char* out);
int16_t FILE_IsRoot(VolumeIndex volume, const char* path);
ErrCode FILE_GetCurDir(VolumeIndex volume, char* out);  // out holds FILE_PATH_MAX + 1 bytes
ErrCode FILE_SetCurDir(VolumeIndex volume, const char* path);

// Paths (out holds FILE_PATH_MAX + 1 bytes)
ErrCode FILE_BuildPath(VolumeIndex volume, char* out, const char* directory, const char* name, bool trailingSeparator);
ErrCode FILE_PathAppend(VolumeIndex volume, char* path, const char* relative);  // path holds FILE_PATH_MAX + 1 bytes
ErrCode FILE_PathSplit(VolumeIndex volume, const char* path, char* directory, char* name);
int16_t FILE_CheckName(VolumeIndex volume, char* name, bool repair);
ErrCode FILE_CleanName(VolumeIndex volume, const char* directory, const char* name, char* out);

// A folder that another program writes to as well (a desktop program's
// sync folder): it is made when missing, and from now on its entries are
// outside input like the card's: no operation below it passes through a
// symbolic link.
ErrCode FILE_ShareFolder(VolumeIndex volume, const char* directory);

// Files
ErrCode FILE_Open(FileRef** out, VolumeIndex volume, const char* directory, const char* name, FileMode mode);
void FILE_Close(FileRef** var);
int32_t FILE_Read(FileRef* file, void* buffer, int32_t n);
int32_t FILE_Write(FileRef* file, const void* buffer, int32_t n);
int16_t FILE_ReadByte(FileRef* file);
ErrCode FILE_WriteByte(FileRef* file, uint8_t byte);
// With a buffer, size counts its NUL: at most size - 1 characters are
// formatted and written. Without one, the text is formatted into a block of
// its own length.
ErrCode FILE_PrintfArgs(FileRef* file, char* buffer, uint16_t size, const char* format, const StrArg* args, size_t count);
template <typename... Args>
ErrCode FILE_Printf(FileRef* file, char* buffer, uint16_t size, const char* format, Args... args) {
  const StrArg list[] = {StrArg(args)..., StrArg(nullptr)};
  return FILE_PrintfArgs(file, buffer, size, format, list, sizeof...(Args));
}
int32_t FILE_Seek(FileRef* file, int32_t offset, int16_t origin);  // the position before the call
int32_t FILE_Tell(FileRef* file);
int32_t FILE_Size(FileRef* file);
// A number that changes whenever the file's bytes or length change through
// this object or another one open on the same file in this program: what
// was read through it at one number still holds at the same number. 0 for
// no file.
uint32_t FILE_ContentVersion(const FileRef* file);
ErrCode FILE_SetSize(FileRef* file, int32_t length);
// A platform file opened for update is changed as a whole. Its first write
// or size change copies it to a scratch file beside it (its name and
// ".saving"), and every object open on it in this program works on that
// copy from then on; FILE_Commit flushes the copy and renames it over the
// file in one step, so a kill or a power cut at any moment leaves the file
// as it was before the change or as it is after it. The last object opened
// for update on the file commits when it closes; code that must know
// whether its change was kept commits itself. A failed commit leaves the
// file as it was before the change (ERR_FILE_WRITE). A second process that
// tries to change the file meanwhile has its writes refused. The scratch
// copy of a process that died is removed when the file is next opened for
// update. The RAM disk is changed in place.
ErrCode FILE_Commit(FileRef* file);
// Drops the changes made since the last commit: every object open on the
// file sees it as it was.
void FILE_Abandon(FileRef* file);
// The file's bytes and length reach the storage.
ErrCode FILE_Sync(FileRef* file);
int16_t FILE_Exists(VolumeIndex volume, const char* directory, const char* name);
ErrCode FILE_Delete(VolumeIndex volume, const char* directory, const char* name);
ErrCode FILE_Rename(VolumeIndex volume, const char* directory, const char* name, const char* newDirectory, const char* newName);
// Gives the file the new name, replacing a file of that name in one step:
// the new name never stands empty, and a kill or a power cut leaves it on
// the old file or on the renamed one. The renamed file's bytes reach the
// storage first, the folder's entries after. Unlike FILE_Rename it leaves a
// database's inner name as it is, so that the rename stays one step.
ErrCode FILE_Replace(VolumeIndex volume, const char* directory, const char* name, const char* newDirectory,
                     const char* newName);
ErrCode FILE_MakeDir(VolumeIndex volume, const char* directory, const char* name);
int16_t FILE_DirExists(VolumeIndex volume, const char* directory);

// What the database layer keeps in a file object (the record databases).
VolumeIndex FILE_VolumeOf(const FileRef* file);
const char* FILE_NameOf(const FileRef* file);
uint8_t* FILE_DatabaseKind(FileRef* file);     // 0 not examined, 1 record database, 2 resource database
int16_t* FILE_HeldRecord(FileRef* file);       // -1 for none
// The two single references of the database layer's caches, cleared when their file closes.
void FILE_SetCacheOwners(FileRef** countCacheOwner, FileRef** windowCacheOwner);

// Listings
ErrCode FILE_DirOpen(FileListing** out, VolumeIndex volume, const char* directory);
// name holds 80 bytes; every output may be null. attributes: bit 0 directory, bit 1 read-only.
ErrCode FILE_DirNext(FileListing* listing, char* name, int32_t* size, TimeSecs* date, uint32_t* attributes, uint32_t* reserved);
void FILE_DirClose(FileListing** var);

// Copies
ErrCode FILE_CopyBytes(FileRef* source, FileRef* destination, int32_t sourceOffset, int32_t destinationOffset,
                       int32_t count, void* buffer, int32_t chunkSize, const FileProgress* progress);
ErrCode FILE_Copy(VolumeIndex sourceVolume, const char* sourceDirectory, const char* sourceName,
                  VolumeIndex destinationVolume, const char* destinationDirectory, const char* destinationName,
                  const FileProgress* progress);

// The directory of the resource stream read from the program file at
// start: its bytes and size, or null and 0 without a stream.
const uint8_t* FILE_ResourceDirectory(uint32_t* size);
// The program file's full platform path, to be opened with the directory
// text ":" (on any volume); "" when the layer is not started or the path
// does not fit FILE_PATH_MAX characters of 8-bit text.
const char* FILE_ProgramPath();
