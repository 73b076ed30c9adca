// The system's files and folders, as the file layer builds its volumes on
// them. Paths are 16-bit text, turned into the system's UTF-8 below; no
// path syntax is added here. Files are plain descriptors.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/types.h"

using SysFile = int;
constexpr SysFile SYS_FILE_NONE = -1;

enum SysFolder { SYS_FOLDER_DATA, SYS_FOLDER_DOCUMENTS, SYS_FOLDER_CARD };

// The folder's native path without a trailing separator, or "" when it has
// none (no card folder was named).
const char* SYS_FolderPath(SysFolder folder);
// The program file's name without folder or extension, which names the
// program folder.
const char* SYS_ProgramName();
// A native text (SYS_FolderPath, SYS_ProgramFile, SYS_ProgramName) as 16-bit
// text: at most cap - 1 units and a 0; returns the count.
size_t SYS_NativeToWide(const char* native, WideChar* out, size_t cap);

// Another folder whose entries are outside input like the card's (the
// folder a desktop program shares with this one): paths below it are
// walked as paths below the card's folder are.
void SYS_FolderShare(const WideChar* path);

enum SysOpenMode {
  SYS_OPEN_READ,    // the file must exist
  SYS_OPEN_WRITE,   // write only; created when missing, never truncated
  SYS_OPEN_UPDATE,  // read and write; created when missing, never truncated
};

// Below the card's folder no operation passes through a symbolic link, at
// any level; without followLinks (where a routine takes it) the same holds
// for the whole of any path. Only regular files are ever opened: for
// anything else, or when the system refuses, SYS_FILE_NONE; for writing on
// the card also for a file with more than one name.
SysFile SYS_FileOpen(const WideChar* path, SysOpenMode mode, bool followLinks = true);
void SYS_FileClose(SysFile file);
// The bytes moved (fewer than n only at the end of the file or when the
// storage is full), or -1 when the system fails.
int64_t SYS_FileRead(SysFile file, void* buffer, size_t n);
int64_t SYS_FileWrite(SysFile file, const void* buffer, size_t n);
// origin 0 the start, 1 the current position, 2 the end. The new position,
// or -1 with the position unchanged.
int64_t SYS_FileSeek(SysFile file, int64_t offset, int origin);
bool SYS_FileSetSize(SysFile file, int64_t length);  // cuts or extends with zeros
int64_t SYS_FileLength(SysFile file);                // -1 when unknown

// Local wall-clock time of a file's last write. Weekday 0 is Sunday.
struct SysFileTime {
  uint16_t year, month, weekday, day, hour, minute, second, millisecond;
};

struct SysFileInfo {
  uint64_t size;
  SysFileTime modified;
  bool isDirectory;
  bool readOnly;  // nobody may write it
  // Neither a regular file nor a folder: a symbolic link that was not
  // followed (or leads nowhere), a FIFO, a socket or a device.
  bool foreign;
};

// What the path names (a symbolic link is followed, except below the
// card's folder); false when nothing, and on the card for anything but a
// regular file or a folder. out may be null.
bool SYS_PathInfo(const WideChar* path, SysFileInfo* out);
bool SYS_FileDelete(const WideChar* path);                      // regular files only on the card
bool SYS_FileRename(const WideChar* from, const WideChar* to);  // never replaces an existing entry
bool SYS_DirCreate(const WideChar* path);                       // false when it exists already
bool SYS_DirCreateAll(const WideChar* path);  // with missing parents; true when it exists afterwards

// Why a path below the card's folder must not be used; SYS_PATH_USABLE for
// every other path, and for a path whose entry is missing.
enum SysPathRefusal {
  SYS_PATH_USABLE,
  SYS_PATH_LINK,     // a folder on the way or the entry is a symbolic link
  SYS_PATH_SPECIAL,  // the entry is neither a regular file nor a folder
};
SysPathRefusal SYS_PathRefusal(const WideChar* path);

// A folder's entries in byte order of their names, "." and ".." among them.
// Below the card's folder (or without followLinks) a link comes out as the
// link itself, foreign.
struct SysDir;
SysDir* SYS_DirOpen(const WideChar* path, bool followLinks = true);  // null when it cannot be read
// The next entry's name (at most cap - 1 units and a 0) and what it names;
// false at the end. An entry that vanished since the open is passed over.
bool SYS_DirNext(SysDir* dir, WideChar* name, size_t cap, SysFileInfo* info);
void SYS_DirClose(SysDir* dir);

// The bytes free to this user and the size of the storage holding the path.
bool SYS_DiskSpace(const WideChar* path, uint64_t* available, uint64_t* total);

// Changing a file as a whole: a scratch copy beside it, created exclusively
// and locked by this process while its descriptor is open, is flushed and
// renamed over the file in one step, so a kill or a power cut leaves the
// old file or the new one.
//
// The locked, empty scratch file; SYS_FILE_NONE when another running process
// holds one under that name, or the system refuses. One that a dead process
// left is removed first.
SysFile SYS_ScratchCreate(const WideChar* path, bool followLinks);
// Removes a scratch file that no running process holds (a regular file
// only); true when nothing is left under the name.
bool SYS_ScratchRemoveAbandoned(const WideChar* path, bool followLinks);
bool SYS_ScratchRemove(const WideChar* path, bool followLinks);
// The whole content of one open file into another, with its permissions.
bool SYS_FileCopyContent(SysFile from, SysFile to);
// The file's bytes and length reach the storage.
bool SYS_FileSync(SysFile file);
// Renames a regular file, replacing what the new name held, then flushes
// the folder so that the new name survives a power cut.
bool SYS_FileReplace(const WideChar* from, const WideChar* to, bool followLinks);
// The open file is still the one the path names.
bool SYS_FileIsAt(SysFile file, const WideChar* path, bool followLinks);
