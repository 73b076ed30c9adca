// Changing a file as a whole: a scratch copy beside it, locked while a
// process works on it, flushed and then renamed over the file in one step.
// A process that dies leaves the file as it was and the scratch copy
// unlocked, which tells the next one that the copy may go. The paths are
// walked as every other file operation walks them (pathwalk.h).
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "plat/internal.h"
#include "plat/pathwalk.h"

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the user's umask
constexpr size_t kCopyPiece = 1 << 20;

struct Descriptor {
  int fd = -1;
  explicit Descriptor(int value) : fd(value) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

int OpenEntry(const PlatPath& path, int flags) {
  const int noFollow = path.guarded() ? O_NOFOLLOW : 0;
  return openat(path.folder(), path.leaf(), flags | noFollow | O_CLOEXEC | O_NOCTTY, kNewFileMode);
}

// The folder holding the entry, open for a flush of its entries.
int OpenFolderOf(const PlatPath& path, const std::string& native) {
  if (path.guarded()) return openat(path.folder(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool NoOneHolds(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

// A scratch copy left by a process that died: a regular file whose lock
// nobody holds. Links and special files under that name are left alone.
bool RemoveIfAbandoned(const std::string& native, bool followLinks) {
  const PlatPath path(native, followLinks);
  if (!path.reached()) return false;
  struct stat status{};
  if (!path.Status(&status)) return errno == ENOENT;
  if (!S_ISREG(status.st_mode)) return false;
  const Descriptor scratch(OpenEntry(path, O_RDONLY | O_NONBLOCK));
  if (scratch.fd < 0) return errno == ENOENT;
  if (!NoOneHolds(scratch.fd)) return false;
  return unlinkat(path.folder(), path.leaf(), 0) == 0 || errno == ENOENT;
}

int CreateLocked(const std::string& native, bool followLinks) {
  const PlatPath path(native, followLinks);
  if (!path.reached()) return -1;
  const int fd = OpenEntry(path, O_RDWR | O_CREAT | O_EXCL);
  if (fd < 0) return -1;
  if (!NoOneHolds(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool CopyWithReads(int from, int to, off_t length) {
  std::string buffer(kCopyPiece, '\0');
  for (off_t done = 0; done < length;) {
    const ssize_t got = pread(from, buffer.data(), buffer.size(), done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    for (ssize_t put = 0; put < got;) {
      const ssize_t wrote = pwrite(to, buffer.data() + put, size_t(got - put), done + put);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return false;
      put += wrote;
    }
    done += got;
  }
  return true;
}

// In the kernel where it can (a shared extent or a copy in the page cache),
// else through a buffer.
bool CopyBytes(int from, int to, off_t length) {
  if (length == 0 || ioctl(to, FICLONE, from) == 0) return true;
  loff_t in = 0, out = 0;
  while (in < length) {
    const ssize_t moved = copy_file_range(from, &in, to, &out, size_t(length - in), 0);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) break;
  }
  if (in == length) return true;
  return ftruncate(to, 0) == 0 && CopyWithReads(from, to, length);
}

}  // namespace

PlatFile PLAT_ScratchCreate(const PlatChar* path, bool followLinks) {
  const std::string native = PLAT_Utf8FromUtf16(path);
  const int fd = CreateLocked(native, followLinks);
  if (fd >= 0 || errno != EEXIST) return fd;
  if (!RemoveIfAbandoned(native, followLinks)) return PLAT_FILE_NONE;
  return CreateLocked(native, followLinks);
}

bool PLAT_ScratchRemoveAbandoned(const PlatChar* path, bool followLinks) {
  return RemoveIfAbandoned(PLAT_Utf8FromUtf16(path), followLinks);
}

bool PLAT_ScratchRemove(const PlatChar* path, bool followLinks) {
  const PlatPath scratch(PLAT_Utf8FromUtf16(path), followLinks);
  return scratch.reached() && (unlinkat(scratch.folder(), scratch.leaf(), 0) == 0 || errno == ENOENT);
}

bool PLAT_FileCopyContent(PlatFile from, PlatFile to) {
  struct stat status{};
  if (fstat(from, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if (ftruncate(to, 0) != 0 || !CopyBytes(from, to, status.st_size)) return false;
  return fchmod(to, status.st_mode & 07777) == 0;
}

bool PLAT_FileSync(PlatFile file) {
  while (fsync(file) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool PLAT_FileReplace(const PlatChar* from, const PlatChar* to, bool followLinks) {
  const std::string sourceText = PLAT_Utf8FromUtf16(from), targetText = PLAT_Utf8FromUtf16(to);
  const PlatPath source(sourceText, followLinks), target(targetText, followLinks);
  if (!source.reached() || !target.reached()) return false;
  const Descriptor renamed(OpenEntry(source, O_RDONLY | O_NONBLOCK));
  struct stat status{};
  if (renamed.fd < 0 || fstat(renamed.fd, &status) != 0 || !S_ISREG(status.st_mode) || !PLAT_FileSync(renamed.fd)) {
    return false;
  }
  // Only a file takes the place of a file: never a link, a folder or a
  // special file that stands under the new name.
  struct stat replaced{};
  if (fstatat(target.folder(), target.leaf(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(replaced.st_mode)) {
    return false;
  }
  if (renameat(source.folder(), source.leaf(), target.folder(), target.leaf()) != 0) return false;
  // The new name must survive a power cut as well.
  const Descriptor folder(OpenFolderOf(target, targetText));
  return folder.fd >= 0 && PLAT_FileSync(folder.fd);
}

bool PLAT_FileIsAt(PlatFile file, const PlatChar* path, bool followLinks) {
  const PlatPath named(PLAT_Utf8FromUtf16(path), followLinks);
  struct stat there{}, opened{};
  return fstat(file, &opened) == 0 && named.Status(&there) && there.st_dev == opened.st_dev &&
         there.st_ino == opened.st_ino;
}
