/*
 * Reads files whole into memory and replaces them through a temporary file. Reading reports
 * failure by its return value, writing by throwing ToolError.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "error.h"

namespace rescomp {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool ReadWholeFile(const std::string& path, Bytes& out, std::string& reason) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    reason = std::strerror(errno);
    return false;
  }
  // Reached once the file is open, so a failed open leaves out untouched; a later read error
  // leaves the partial contents in it.
  out.clear();
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) out.insert(out.end(), chunk, chunk + got);
  if (std::ferror(file.get())) {
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

void WriteFileReplacing(const std::string& path, const Bytes& bytes, mode_t mode) {
  // Beside the target, so the rename stays within one directory and can replace the target in one
  // step.
  const std::string temporary = path + ".partial";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (fd < 0) throw ToolError("cannot write " + temporary + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A signal may interrupt the write before anything is transferred; that is retried, and short
    // writes continue from done.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += size_t(wrote);
  }
  // Saved before close, which may change errno. A write that stalls without an error code is
  // reported as EIO.
  const int writeError = done == bytes.size() ? 0 : (errno != 0 ? errno : EIO);
  const bool closed = ::close(fd) == 0;
  // The mode is set again because open applies the umask. The rename comes last, after each
  // earlier step has succeeded.
  if (writeError != 0 || !closed || ::fchmodat(AT_FDCWD, temporary.c_str(), mode, 0) != 0 ||
      std::rename(temporary.c_str(), path.c_str()) != 0) {
    // Captured before unlink can overwrite errno.
    const std::string reason = std::strerror(writeError != 0 ? writeError : errno);
    ::unlink(temporary.c_str());
    throw ToolError("cannot write " + path + ": " + reason);
  }
}

}  // namespace rescomp
