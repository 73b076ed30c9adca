// Files and folders on the POSIX file system. Every path arrives as 16-bit
// text and is handed to the system as UTF-8.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "plat/internal.h"

// Opens, reads, writes, renames and lists files for callers that hold 16-bit paths, turning each
// path into UTF-8 just before the system call. An open file is a bare descriptor that the caller
// passes back to the read, write, seek and size functions and finally closes. A folder listing is
// a snapshot: PLAT_DirOpen reads and sorts the names once, PLAT_DirNext walks them and looks up
// each entry's details at that moment, and PLAT_DirClose releases both descriptor and list.
// Failures come back as false, null, -1 or PLAT_FILE_NONE.
struct PlatDir {
  int fd;                          // the open folder, for looking up entries
  std::vector<std::string> names;  // sorted
  size_t next;
};

namespace {

constexpr mode_t kNewFileMode = 0666;    // narrowed by the user's umask
constexpr mode_t kNewFolderMode = 0777;

std::string Native(const PlatChar* path) { return PLAT_Utf8FromUtf16(path); }

PlatCalendar LocalCalendar(time_t seconds) {
  tm local{};
  localtime_r(&seconds, &local);
  return PlatCalendar{uint16_t(local.tm_year + 1900), uint16_t(local.tm_mon + 1),
                      uint16_t(local.tm_wday),        uint16_t(local.tm_mday),
                      uint16_t(local.tm_hour),        uint16_t(local.tm_min),
                      uint16_t(local.tm_sec > 59 ? 59 : local.tm_sec), 0};
}

// Only regular files report a size; folders and devices give 0. Read-only means that no write bit
// is set for anyone, so mode 0444 counts and 0644 does not, whoever is asking.
void FillInfo(const struct stat& status, PlatFileInfo* out) {
  out->size = S_ISREG(status.st_mode) ? uint64_t(status.st_size) : 0;
  out->modified = LocalCalendar(status.st_mtime);
  out->isDirectory = S_ISDIR(status.st_mode);
  out->readOnly = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat status{};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Creates the folder and the missing ones above it, from the top down.
bool CreateAll(const std::string& path) {
  if (path.empty()) return false;
  // The search starts at 1 so that the leading slash of an absolute path does not yield an empty
  // parent: "/a/b" creates "/a" here and "/a/b" after the loop.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string parent = path.substr(0, slash);
    if (mkdir(parent.c_str(), kNewFolderMode) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(path.c_str(), kNewFolderMode) != 0 && errno != EEXIST) return false;
  // EEXIST also comes back when a plain file has the name, so only this check proves that a folder
  // is there.
  return IsFolder(path);
}

// No part of the path may be a symbolic link; where the system cannot
// refuse links along the way, at least the file itself must not be one.
int OpenWithoutLinks(const std::string& path, int flags) {
  open_how how{};
  how.flags = uint64_t(flags);
  // openat2 rejects a nonzero mode when no file can be created, unlike open, which ignores it.
  how.mode = (flags & O_CREAT) ? kNewFileMode : 0;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const int fd = int(syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return fd;
  return open(path.c_str(), flags | O_NOFOLLOW, kNewFileMode);
}

}  // namespace

size_t PLAT_NativeToWide(const char* native, PlatChar* out, size_t cap) {
  return PLAT_Utf16FromUtf8(native ? native : "", out, cap);
}

// Neither writing mode truncates: an existing file keeps its old bytes past whatever is
// overwritten until PLAT_FileSetSize cuts it.
PlatFile PLAT_FileOpen(const PlatChar* path, PlatOpenMode mode, bool followLinks) {
  int flags = O_RDONLY;
  if (mode == PLAT_OPEN_WRITE) flags = O_WRONLY | O_CREAT;
  if (mode == PLAT_OPEN_UPDATE) flags = O_RDWR | O_CREAT;
  const int fd = followLinks ? open(Native(path).c_str(), flags | O_CLOEXEC, kNewFileMode)
                             : OpenWithoutLinks(Native(path), flags | O_CLOEXEC);
  if (fd < 0) return PLAT_FILE_NONE;
  struct stat status{};
  // A read-only open succeeds on a folder too, so folders are turned away here.
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    close(fd);
    return PLAT_FILE_NONE;
  }
  return fd;
}

void PLAT_FileClose(PlatFile file) {
  if (file != PLAT_FILE_NONE) close(file);
}

// Repeats short reads, so a result below n means the end of the file. An error gives -1 even if
// earlier passes already filled part of the buffer and moved the file position.
int64_t PLAT_FileRead(PlatFile file, void* buffer, size_t n) {
  auto* bytes = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < n) {
    const ssize_t got = read(file, bytes + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += size_t(got);
  }
  return int64_t(done);
}

int64_t PLAT_FileWrite(PlatFile file, const void* buffer, size_t n) {
  const auto* bytes = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < n) {
    const ssize_t put = write(file, bytes + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    // Bytes already written are reported instead of the error, so callers must compare the result
    // with n.
    if (put < 0) return done > 0 ? int64_t(done) : -1;
    if (put == 0) break;
    done += size_t(put);
  }
  return int64_t(done);
}

int64_t PLAT_FileSeek(PlatFile file, int64_t offset, int origin) {
  // Indexed by origin: 0 is the start, 1 the current position, 2 the end.
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return -1;
  return int64_t(lseek(file, off_t(offset), kWhence[origin]));
}

bool PLAT_FileSetSize(PlatFile file, int64_t length) {
  return length >= 0 && ftruncate(file, off_t(length)) == 0;
}

int64_t PLAT_FileLength(PlatFile file) {
  struct stat status{};
  return fstat(file, &status) == 0 ? int64_t(status.st_size) : -1;
}

bool PLAT_PathInfo(const PlatChar* path, PlatFileInfo* out) {
  struct stat status{};
  if (stat(Native(path).c_str(), &status) != 0) return false;
  if (out) FillInfo(status, out);
  return true;
}

bool PLAT_FileDelete(const PlatChar* path) { return unlink(Native(path).c_str()) == 0; }

bool PLAT_FileRename(const PlatChar* from, const PlatChar* to) {
  const std::string source = Native(from), target = Native(to);
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: check first.
  struct stat status{};
  // lstat does not follow links, so a dangling link at the target also counts as taken.
  if (lstat(target.c_str(), &status) == 0) return false;
  return rename(source.c_str(), target.c_str()) == 0;
}

bool PLAT_DirCreate(const PlatChar* path) { return mkdir(Native(path).c_str(), kNewFolderMode) == 0; }

bool PLAT_DirCreateAll(const PlatChar* path) { return CreateAll(Native(path)); }

PlatDir* PLAT_DirOpen(const PlatChar* path, bool followLinks) {
  const int fd = open(Native(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // closedir closes the descriptor it was given; the duplicate lets fd outlive the listing for
  // PLAT_DirNext.
  const int listFd = dup(fd);
  DIR* folder = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (!folder) {
    if (listFd >= 0) close(listFd);
    close(fd);
    return nullptr;
  }
  auto* dir = new PlatDir{fd, {}, 0};
  while (const dirent* entry = readdir(folder)) {
    struct stat status{};
    if (!followLinks && fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
      continue;
    }
    dir->names.emplace_back(entry->d_name);
  }
  closedir(folder);
  // Sorts by byte value, so "B" comes before "a"; readdir itself promises no order.
  std::sort(dir->names.begin(), dir->names.end());
  return dir;
}

bool PLAT_DirNext(PlatDir* dir, PlatChar* name, size_t cap, PlatFileInfo* info) {
  if (!dir) return false;
  while (dir->next < dir->names.size()) {
    // The position moves on before the lookup, so an entry deleted since the listing is skipped,
    // not retried forever.
    const std::string& entry = dir->names[dir->next++];
    struct stat status{};
    // A link that leads nowhere is listed as the link itself.
    if (fstatat(dir->fd, entry.c_str(), &status, 0) != 0 &&
        fstatat(dir->fd, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    PLAT_Utf16FromUtf8(entry, name, cap);
    if (info) FillInfo(status, info);
    return true;
  }
  return false;
}

void PLAT_DirClose(PlatDir* dir) {
  if (!dir) return;
  close(dir->fd);
  delete dir;
}

bool PLAT_DiskSpace(const PlatChar* path, uint64_t* available, uint64_t* total) {
  struct statvfs space{};
  if (statvfs(Native(path).c_str(), &space) != 0) return false;
  // Block counts are in units of f_frsize: 1000 blocks of 4096 bytes give 4096000. f_bavail leaves
  // out blocks reserved for privileged users.
  if (available) *available = uint64_t(space.f_bavail) * space.f_frsize;
  if (total) *total = uint64_t(space.f_blocks) * space.f_frsize;
  return true;
}
