// The walk of a path that follows no symbolic link below the card's folder
// and the shared folders.
#include "plat/pathwalk.h"

#include <algorithm>
#include <vector>

#include "plat/internal.h"

namespace {

// Decides where in a path symbolic links stop being followed, then opens the folders from there
// one at a time, each relative to the descriptor before it. PLAT_FolderShare fills a process-wide
// list that PLAT_GuardedFrom reads, so a folder affects only paths classified after it was added.
// The offset found there tells Walk which prefix to open as named.
std::vector<std::string>& SharedFolders() {
  static std::vector<std::string> folders;
  return folders;
}

std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool Below(const std::string& path, const std::string& folder) {
  // The character after the prefix must be a slash, so "/card" holds "/card/a" but not "/cards/a".
  return !folder.empty() && path.compare(0, folder.size(), folder) == 0 &&
         (folder == "/" || path.size() == folder.size() || path[folder.size()] == '/');
}

// Empty pieces vanish, so "a//b/" gives "a" and "b"; "." and ".." are kept for Walk to judge.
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

}  // namespace

void PLAT_FolderShare(const PlatChar* path) {
  const std::string folder = WithoutTrailingSlash(PLAT_Utf8FromUtf16(path));
  std::vector<std::string>& folders = SharedFolders();
  if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
}

size_t PLAT_GuardedFrom(const std::string& path, bool followLinks) {
  const std::string card = WithoutTrailingSlash(PLAT_FolderPath(PLAT_FOLDER_CARD));
  if (Below(path, card)) return card.size();
  for (const std::string& folder : SharedFolders()) {
    if (Below(path, folder)) return folder.size();
  }
  return followLinks ? PLAT_FOLLOWED : 0;
}

void PlatPath::Walk(const std::string& path, size_t from, bool create) {
  std::vector<std::string> parts = Components(path.substr(from));
  // With "/card/a/b" and from 5, the walk starts at "/card", opens "a" and leaves "b" as the leaf.
  const std::string start = from > 0 ? path.substr(0, from) : path.rfind('/', 0) == 0 ? "/" : ".";
  leaf_ = parts.empty() ? "." : parts.back();
  if (!parts.empty()) parts.pop_back();
  if (leaf_ == "..") return;
  // The start is the card's folder as the user named it: followed.
  int fd = open(start.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (const std::string& part : parts) {
    if (fd < 0) return;
    if (part == ".") continue;
    // A ".." keeps this -1, so the walk ends unreached instead of climbing out of the guarded
    // part.
    int next = -1;
    if (part != "..") {
      if (create) mkdirat(fd, part.c_str(), PLAT_NEW_FOLDER_MODE);
      next = openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      struct stat status{};
      // The failed open alone does not tell a link from a missing folder.
      passesLink_ = next < 0 && fstatat(fd, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISLNK(status.st_mode);
    }
    close(fd);
    fd = next;
  }
  // The destructor closes this descriptor.
  folder_ = fd;
  reached_ = fd >= 0;
}

