#include "machine/sysfile.h"

#include "plat/platform.h"

namespace {

static_assert(SYS_FILE_NONE == PLAT_FILE_NONE);

PlatFolder PlatformFolder(SysFolder folder) {
  switch (folder) {
    case SYS_FOLDER_DATA: return PLAT_FOLDER_DATA;
    case SYS_FOLDER_DOCUMENTS: return PLAT_FOLDER_DOCUMENTS;
    case SYS_FOLDER_CARD: return PLAT_FOLDER_CARD;
  }
  return PLAT_FOLDER_DATA;
}

PlatOpenMode PlatformMode(SysOpenMode mode) {
  switch (mode) {
    case SYS_OPEN_READ: return PLAT_OPEN_READ;
    case SYS_OPEN_WRITE: return PLAT_OPEN_WRITE;
    case SYS_OPEN_UPDATE: return PLAT_OPEN_UPDATE;
  }
  return PLAT_OPEN_READ;
}

SysFileInfo FileInfoOf(const PlatFileInfo& info) {
  const PlatCalendar& at = info.modified;
  return SysFileInfo{info.size,
                     {at.year, at.month, at.weekday, at.day, at.hour, at.minute, at.second, at.millisecond},
                     info.isDirectory,
                     info.readOnly,
                     info.foreign};
}

// A folder listing is the platform's own: the core's handle only names it.
PlatDir* PlatformDir(SysDir* dir) { return reinterpret_cast<PlatDir*>(dir); }

}  // namespace

const char* SYS_FolderPath(SysFolder folder) { return PLAT_FolderPath(PlatformFolder(folder)); }

const char* SYS_ProgramName() { return PLAT_ProgramName(); }

size_t SYS_NativeToWide(const char* native, WideChar* out, size_t cap) { return PLAT_NativeToWide(native, out, cap); }

void SYS_FolderShare(const WideChar* path) { PLAT_FolderShare(path); }

SysFile SYS_FileOpen(const WideChar* path, SysOpenMode mode, bool followLinks) {
  return PLAT_FileOpen(path, PlatformMode(mode), followLinks);
}

void SYS_FileClose(SysFile file) { PLAT_FileClose(file); }

int64_t SYS_FileRead(SysFile file, void* buffer, size_t n) { return PLAT_FileRead(file, buffer, n); }

int64_t SYS_FileWrite(SysFile file, const void* buffer, size_t n) { return PLAT_FileWrite(file, buffer, n); }

int64_t SYS_FileSeek(SysFile file, int64_t offset, int origin) { return PLAT_FileSeek(file, offset, origin); }

bool SYS_FileSetSize(SysFile file, int64_t length) { return PLAT_FileSetSize(file, length); }

int64_t SYS_FileLength(SysFile file) { return PLAT_FileLength(file); }

bool SYS_PathInfo(const WideChar* path, SysFileInfo* out) {
  PlatFileInfo info{};
  if (!PLAT_PathInfo(path, out ? &info : nullptr)) return false;
  if (out) *out = FileInfoOf(info);
  return true;
}

bool SYS_FileDelete(const WideChar* path) { return PLAT_FileDelete(path); }

bool SYS_FileRename(const WideChar* from, const WideChar* to) { return PLAT_FileRename(from, to); }

bool SYS_DirCreate(const WideChar* path) { return PLAT_DirCreate(path); }

bool SYS_DirCreateAll(const WideChar* path) { return PLAT_DirCreateAll(path); }

SysPathRefusal SYS_PathRefusal(const WideChar* path) {
  switch (PLAT_PathRefusal(path)) {
    case PLAT_PATH_USABLE: return SYS_PATH_USABLE;
    case PLAT_PATH_LINK: return SYS_PATH_LINK;
    case PLAT_PATH_SPECIAL: return SYS_PATH_SPECIAL;
  }
  return SYS_PATH_SPECIAL;
}

SysDir* SYS_DirOpen(const WideChar* path, bool followLinks) {
  return reinterpret_cast<SysDir*>(PLAT_DirOpen(path, followLinks));
}

bool SYS_DirNext(SysDir* dir, WideChar* name, size_t cap, SysFileInfo* info) {
  PlatFileInfo entry{};
  if (!PLAT_DirNext(PlatformDir(dir), name, cap, &entry)) return false;
  if (info) *info = FileInfoOf(entry);
  return true;
}

void SYS_DirClose(SysDir* dir) { PLAT_DirClose(PlatformDir(dir)); }

bool SYS_DiskSpace(const WideChar* path, uint64_t* available, uint64_t* total) {
  return PLAT_DiskSpace(path, available, total);
}

SysFile SYS_ScratchCreate(const WideChar* path, bool followLinks) { return PLAT_ScratchCreate(path, followLinks); }

bool SYS_ScratchRemoveAbandoned(const WideChar* path, bool followLinks) {
  return PLAT_ScratchRemoveAbandoned(path, followLinks);
}

bool SYS_ScratchRemove(const WideChar* path, bool followLinks) { return PLAT_ScratchRemove(path, followLinks); }

bool SYS_FileCopyContent(SysFile from, SysFile to) { return PLAT_FileCopyContent(from, to); }

bool SYS_FileSync(SysFile file) { return PLAT_FileSync(file); }

bool SYS_FileReplace(const WideChar* from, const WideChar* to, bool followLinks) {
  return PLAT_FileReplace(from, to, followLinks);
}

bool SYS_FileIsAt(SysFile file, const WideChar* path, bool followLinks) { return PLAT_FileIsAt(file, path, followLinks); }
