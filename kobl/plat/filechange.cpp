// Changing a file as a whole: a scratch copy beside it, locked while a
// process works on it, flushed and then renamed over the file in one step.
// A process that dies leaves the file as it was and the scratch copy
// unlocked, which tells the next one that the copy may go.
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "plat/internal.h"

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the user's umask
constexpr size_t kCopyPiece = 1 << 20;

struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  explicit Descriptor(int value) : fd(value) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

struct SplitPath {
  std::string folder;  // "/" when the file lies in the root
  std::string leaf;
};

SplitPath Split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Without followLinks no part of the path may be a symbolic link.
int OpenAt(const std::string& path, int flags, bool followLinks) {
  if (followLinks) return open(path.c_str(), flags | O_CLOEXEC, kNewFileMode);
  open_how how{};
  how.flags = uint64_t(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) ? kNewFileMode : 0;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const int fd = int(syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return fd;
  return open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, kNewFileMode);
}

int OpenFolder(const std::string& folder, bool followLinks) {
  return OpenAt(folder, O_RDONLY | O_DIRECTORY, followLinks);
}

bool NoOneHolds(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

// A scratch copy left by a process that died: a regular file whose lock
// nobody holds. Links and special files under that name are left alone.
bool RemoveIfAbandoned(const std::string& path, bool followLinks) {
  const SplitPath parts = Split(path);
  Descriptor folder(OpenFolder(parts.folder, followLinks));
  if (folder.fd < 0) return false;
  struct stat status{};
  if (fstatat(folder.fd, parts.leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISREG(status.st_mode)) return false;
  Descriptor scratch(openat(folder.fd, parts.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (scratch.fd < 0) return errno == ENOENT;
  if (!NoOneHolds(scratch.fd)) return false;
  return unlinkat(folder.fd, parts.leaf.c_str(), 0) == 0 || errno == ENOENT;
}

int CreateLocked(const std::string& path, bool followLinks) {
  const int fd = OpenAt(path, O_RDWR | O_CREAT | O_EXCL, followLinks);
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
  const SplitPath parts = Split(PLAT_Utf8FromUtf16(path));
  Descriptor folder(OpenFolder(parts.folder, followLinks));
  return folder.fd >= 0 && (unlinkat(folder.fd, parts.leaf.c_str(), 0) == 0 || errno == ENOENT);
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
  const SplitPath source = Split(PLAT_Utf8FromUtf16(from));
  const SplitPath target = Split(PLAT_Utf8FromUtf16(to));
  Descriptor sourceFolder(OpenFolder(source.folder, followLinks));
  Descriptor targetFolder(OpenFolder(target.folder, followLinks));
  if (sourceFolder.fd < 0 || targetFolder.fd < 0) return false;
  Descriptor renamed(openat(sourceFolder.fd, source.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status{};
  if (renamed.fd < 0 || fstat(renamed.fd, &status) != 0 || !S_ISREG(status.st_mode) || !PLAT_FileSync(renamed.fd)) {
    return false;
  }
  // Only a file takes the place of a file: never a link, a folder or a
  // special file that stands under the new name.
  struct stat replaced{};
  if (fstatat(targetFolder.fd, target.leaf.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(replaced.st_mode)) {
    return false;
  }
  if (renameat(sourceFolder.fd, source.leaf.c_str(), targetFolder.fd, target.leaf.c_str()) != 0) return false;
  // The new name must survive a power cut as well.
  return PLAT_FileSync(targetFolder.fd) && (source.folder == target.folder || PLAT_FileSync(sourceFolder.fd));
}

bool PLAT_FileIsAt(PlatFile file, const PlatChar* path, bool followLinks) {
  const SplitPath parts = Split(PLAT_Utf8FromUtf16(path));
  Descriptor folder(OpenFolder(parts.folder, followLinks));
  struct stat named{}, opened{};
  return folder.fd >= 0 && fstat(file, &opened) == 0 &&
         fstatat(folder.fd, parts.leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}
