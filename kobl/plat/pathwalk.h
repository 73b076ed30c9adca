// Paths walked without following symbolic links where links are not to be
// trusted: below the card's folder and below the folders shared with other
// programs (PLAT_FolderShare), and wherever a caller follows none. Shared
// by the platform's own files only.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

constexpr size_t PLAT_FOLLOWED = std::string::npos;
constexpr mode_t PLAT_NEW_FOLDER_MODE = 0777;

// Where in the path links stop being followed: past the card's folder or a
// shared folder, or from the start for a caller that follows none;
// PLAT_FOLLOWED elsewhere.
size_t PLAT_GuardedFrom(const std::string& path, bool followLinks);

// A path made ready for an operation relative to the folder that holds its
// last entry. Where links are refused, the folders on the way are opened
// one by one from the start of the guarded part, none through a link; the
// entry itself is then looked at and used without following one either.
// Where links are followed, the operation takes the whole path.
class PlatPath {
 public:
  // With create, missing folders on the way are made.
  PlatPath(const std::string& path, bool followLinks, bool create = false) {
    const size_t from = PLAT_GuardedFrom(path, followLinks);
    if (from == PLAT_FOLLOWED) {
      leaf_ = path;
      reached_ = true;
      return;
    }
    guarded_ = true;
    Walk(path, from, create);
  }
  PlatPath(const PlatPath&) = delete;
  PlatPath& operator=(const PlatPath&) = delete;
  ~PlatPath() {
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
  void Walk(const std::string& path, size_t from, bool create);

  bool guarded_ = false;
  bool reached_ = false;
  bool passesLink_ = false;
  int folder_ = AT_FDCWD;
  std::string leaf_;
};

