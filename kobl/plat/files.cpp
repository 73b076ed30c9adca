// Files and folders on the POSIX file system. Every path arrives as 16-bit
// text and is handed to the system as UTF-8.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "plat/internal.h"

struct PlatDir {
  int fd;                          // the open folder, for looking up entries
  bool guarded;                    // entries are looked at without following a link
  std::vector<std::string> names;  // sorted
  size_t next;
};

namespace {

constexpr mode_t kNewFileMode = 0666;    // narrowed by the user's umask
constexpr mode_t kNewFolderMode = 0777;
constexpr size_t kFollowed = std::string::npos;

std::string Native(const PlatChar* path) { return PLAT_Utf8FromUtf16(path); }

PlatCalendar LocalCalendar(time_t seconds) {
  tm local{};
  localtime_r(&seconds, &local);
  return PlatCalendar{uint16_t(local.tm_year + 1900), uint16_t(local.tm_mon + 1),
                      uint16_t(local.tm_wday),        uint16_t(local.tm_mday),
                      uint16_t(local.tm_hour),        uint16_t(local.tm_min),
                      uint16_t(local.tm_sec > 59 ? 59 : local.tm_sec), 0};
}

bool IsUsable(const struct stat& status) { return S_ISREG(status.st_mode) || S_ISDIR(status.st_mode); }

void FillInfo(const struct stat& status, PlatFileInfo* out) {
  out->size = S_ISREG(status.st_mode) ? uint64_t(status.st_size) : 0;
  out->modified = LocalCalendar(status.st_mtime);
  out->isDirectory = S_ISDIR(status.st_mode);
  out->readOnly = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  out->foreign = !IsUsable(status);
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

// Where in the path links stop being followed: past the card's folder, or
// from the start for a caller that follows none; kFollowed elsewhere.
size_t GuardedFrom(const std::string& path, bool followLinks) {
  std::string card = PLAT_FolderPath(PLAT_FOLDER_CARD);
  while (card.size() > 1 && card.back() == '/') card.pop_back();
  const bool below = !card.empty() && path.compare(0, card.size(), card) == 0 &&
                     (card == "/" || path.size() == card.size() || path[card.size()] == '/');
  if (below) return card.size();
  return followLinks ? kFollowed : 0;
}

std::vector<std::string> Components(const std::string& text) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('/', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) parts.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// A path made ready for an operation relative to the folder that holds its
// last entry. Where links are refused, the folders on the way are opened
// one by one from the start of the guarded part, none through a link; the
// entry itself is then looked at and used without following one either.
// Where links are followed, the operation takes the whole path.
class Target {
 public:
  // With create, missing folders on the way are made.
  Target(const std::string& path, bool followLinks, bool create = false) {
    const size_t from = GuardedFrom(path, followLinks);
    if (from == kFollowed) {
      leaf_ = path;
      reached_ = true;
      return;
    }
    guarded_ = true;
    Walk(path, from, create);
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  ~Target() {
    if (folder_ >= 0) close(folder_);
  }

  bool guarded() const { return guarded_; }
  // The folder of the entry could be reached (the entry may be missing).
  bool reached() const { return reached_; }
  // A folder on the way is a symbolic link.
  bool passesLink() const { return passesLink_; }
  int folder() const { return folder_; }
  const char* leaf() const { return leaf_.c_str(); }
  int noFollow() const { return guarded_ ? AT_SYMLINK_NOFOLLOW : 0; }

  // What the entry is (a link itself where links are refused); false when
  // there is none or the folder was not reached.
  bool Status(struct stat* out) const { return reached_ && fstatat(folder_, leaf(), out, noFollow()) == 0; }

  bool HoldsRegularFile() const {
    struct stat status{};
    return Status(&status) && S_ISREG(status.st_mode);
  }

 private:
  void Walk(const std::string& path, size_t from, bool create) {
    std::vector<std::string> parts = Components(path.substr(from));
    const std::string start = from > 0 ? path.substr(0, from) : path.rfind('/', 0) == 0 ? "/" : ".";
    leaf_ = parts.empty() ? "." : parts.back();
    if (!parts.empty()) parts.pop_back();
    if (leaf_ == "..") return;
    // The start is the card's folder as the user named it: followed.
    int fd = open(start.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& part : parts) {
      if (fd < 0) return;
      if (part == ".") continue;
      int next = -1;
      if (part != "..") {
        if (create) mkdirat(fd, part.c_str(), kNewFolderMode);
        next = openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat status{};
        passesLink_ = next < 0 && fstatat(fd, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(status.st_mode);
      }
      close(fd);
      fd = next;
    }
    folder_ = fd;
    reached_ = fd >= 0;
  }

  bool guarded_ = false;
  bool reached_ = false;
  bool passesLink_ = false;
  int folder_ = AT_FDCWD;
  std::string leaf_;
};

int OpenFlags(PlatOpenMode mode) {
  if (mode == PLAT_OPEN_WRITE) return O_WRONLY | O_CREAT;
  if (mode == PLAT_OPEN_UPDATE) return O_RDWR | O_CREAT;
  return O_RDONLY;
}

// What was opened must be a regular file; one written on the card must have
// no other name, which could lie outside it. The open did not wait for a
// FIFO's other end; reads and writes from here on do wait as usual.
bool KeepOpened(int fd, const Target& target, PlatOpenMode mode) {
  struct stat status{};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if (target.guarded() && mode != PLAT_OPEN_READ && status.st_nlink > 1) return false;
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

size_t PLAT_NativeToWide(const char* native, PlatChar* out, size_t cap) {
  return PLAT_Utf16FromUtf8(native ? native : "", out, cap);
}

PlatFile PLAT_FileOpen(const PlatChar* path, PlatOpenMode mode, bool followLinks) {
  const Target target(Native(path), followLinks);
  if (!target.reached()) return PLAT_FILE_NONE;
  // Anything but a regular file is refused before it is opened: the open of
  // a device may act, and that of a FIFO wait for its other end.
  struct stat status{};
  if (target.Status(&status) && !S_ISREG(status.st_mode)) return PLAT_FILE_NONE;
  const int flags = OpenFlags(mode) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (target.guarded() ? O_NOFOLLOW : 0);
  const int fd = openat(target.folder(), target.leaf(), flags, kNewFileMode);
  if (fd < 0) return PLAT_FILE_NONE;
  if (!KeepOpened(fd, target, mode)) {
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
  const Target target(Native(path), true);
  struct stat status{};
  if (!target.Status(&status) || (target.guarded() && !IsUsable(status))) return false;
  if (out) FillInfo(status, out);
  return true;
}

PlatPathRefusal PLAT_PathRefusal(const PlatChar* path) {
  const std::string native = Native(path);
  if (GuardedFrom(native, true) == kFollowed) return PLAT_PATH_USABLE;
  const Target target(native, true);
  if (target.passesLink()) return PLAT_PATH_LINK;
  struct stat status{};
  if (!target.Status(&status)) return PLAT_PATH_USABLE;
  if (S_ISLNK(status.st_mode)) return PLAT_PATH_LINK;
  return IsUsable(status) ? PLAT_PATH_USABLE : PLAT_PATH_SPECIAL;
}

bool PLAT_FileDelete(const PlatChar* path) {
  const Target target(Native(path), true);
  if (!target.reached() || (target.guarded() && !target.HoldsRegularFile())) return false;
  return unlinkat(target.folder(), target.leaf(), 0) == 0;
}

bool PLAT_FileRename(const PlatChar* from, const PlatChar* to) {
  const Target source(Native(from), true);
  const Target target(Native(to), true);
  const bool guarded = source.guarded() || target.guarded();
  if (!source.reached() || !target.reached() || (guarded && !source.HoldsRegularFile())) return false;
  if (renameat2(source.folder(), source.leaf(), target.folder(), target.leaf(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: check first.
  struct stat status{};
  if (fstatat(target.folder(), target.leaf(), &status, AT_SYMLINK_NOFOLLOW) == 0) return false;
  return renameat(source.folder(), source.leaf(), target.folder(), target.leaf()) == 0;
}

bool PLAT_DirCreate(const PlatChar* path) {
  const Target target(Native(path), true);
  return target.reached() && mkdirat(target.folder(), target.leaf(), kNewFolderMode) == 0;
}

bool PLAT_DirCreateAll(const PlatChar* path) {
  const std::string native = Native(path);
  if (GuardedFrom(native, true) == kFollowed) return CreateAll(native);
  const Target target(native, true, true);
  if (!target.reached()) return false;
  mkdirat(target.folder(), target.leaf(), kNewFolderMode);
  struct stat status{};
  return target.Status(&status) && S_ISDIR(status.st_mode);
}

PlatDir* PLAT_DirOpen(const PlatChar* path, bool followLinks) {
  const Target target(Native(path), followLinks);
  if (!target.reached()) return nullptr;
  const int fd =
      openat(target.folder(), target.leaf(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (target.guarded() ? O_NOFOLLOW : 0));
  if (fd < 0) return nullptr;
  const int listFd = dup(fd);
  DIR* folder = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (!folder) {
    if (listFd >= 0) close(listFd);
    close(fd);
    return nullptr;
  }
  auto* dir = new PlatDir{fd, target.guarded(), {}, 0};
  while (const dirent* entry = readdir(folder)) dir->names.emplace_back(entry->d_name);
  closedir(folder);
  std::sort(dir->names.begin(), dir->names.end());
  return dir;
}

bool PLAT_DirNext(PlatDir* dir, PlatChar* name, size_t cap, PlatFileInfo* info) {
  if (!dir) return false;
  while (dir->next < dir->names.size()) {
    const std::string& entry = dir->names[dir->next++];
    struct stat status{};
    // Where links are followed, one that leads nowhere is listed as the
    // link itself.
    const bool found = (!dir->guarded && fstatat(dir->fd, entry.c_str(), &status, 0) == 0) ||
                       fstatat(dir->fd, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (!found) continue;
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
