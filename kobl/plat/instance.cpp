// One running copy per data folder: the first copy holds a lock file in the
// program folder and listens on a local socket beside it; a later copy finds
// the lock taken, asks the first through the socket to come to the front,
// and ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "plat/backend.h"
#include "plat/internal.h"

namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr int kConnectAttempts = 20;
constexpr uint32_t kConnectPauseMs = 50;

struct InstanceState {
  int lockFd = -1;
  int listenFd = -1;
  int folderFd = -1;
  std::string socketPath;
};

InstanceState g_instance;

void Report(const std::string& what) {
  if (!PLAT_Verbose()) return;
  std::fprintf(stderr, "%s: single instance: %s: %s\n", PLAT_ProgramName(), what.c_str(), std::strerror(errno));
}

bool MakeFolders(const std::string& path) {
  for (size_t slash = 1; slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// A socket address for the path; long folder paths go through the open
// folder's descriptor, since socket addresses hold only 108 bytes.
bool SocketAddress(const std::string& name, sockaddr_un* address) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  std::string path = g_instance.socketPath;
  if (path.size() >= sizeof address->sun_path) {
    path = "/proc/self/fd/" + std::to_string(g_instance.folderFd) + "/" + name;
  }
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

void AskRunningCopyToRaise(const std::string& name) {
  sockaddr_un address;
  if (!SocketAddress(name, &address)) return;
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      const ssize_t sent = write(fd, kRaiseRequest, sizeof kRaiseRequest - 1);
      (void)sent;
      close(fd);
      return;
    }
    close(fd);
    // The first copy may hold the lock but not listen yet.
    PLAT_Sleep(kConnectPauseMs);
  }
  Report("the running copy does not answer");
}

void Listen(const std::string& name) {
  sockaddr_un address;
  if (!SocketAddress(name, &address)) return;
  unlink(g_instance.socketPath.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
    Report("cannot listen on " + g_instance.socketPath);
    close(fd);
    return;
  }
  g_instance.listenFd = fd;
}

}  // namespace

PlatInstance PLAT_InstanceClaim() {
  if (PLAT_IsHeadless() || g_instance.lockFd >= 0) return PLAT_INSTANCE_FIRST;
  const std::string name = PLAT_ProgramName();
  const std::string folder = std::string(PLAT_FolderPath(PLAT_FOLDER_DATA)) + "/" + name;
  // Without a usable folder the program still runs, only unguarded.
  if (!MakeFolders(folder)) {
    Report("cannot create " + folder);
    return PLAT_INSTANCE_FIRST;
  }
  const int lockFd = open((folder + "/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) {
    Report("cannot open the lock file in " + folder);
    return PLAT_INSTANCE_FIRST;
  }
  g_instance.folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  g_instance.socketPath = folder + "/" + name + ".sock";
  if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    close(lockFd);
    AskRunningCopyToRaise(name + ".sock");
    PLAT_InstanceRelease();
    return PLAT_INSTANCE_RAISED;
  }
  g_instance.lockFd = lockFd;
  Listen(name + ".sock");
  return PLAT_INSTANCE_FIRST;
}

void PLAT_InstancePoll() {
  if (g_instance.listenFd < 0) return;
  for (;;) {
    const int fd = accept4(g_instance.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    char request[16] = {};
    timeval limit{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const ssize_t length = read(fd, request, sizeof request - 1);
    close(fd);
    if (length == ssize_t(sizeof kRaiseRequest - 1) && std::memcmp(request, kRaiseRequest, size_t(length)) == 0) {
      if (PLAT_Verbose()) std::fprintf(stderr, "%s: another copy was started; coming to the front\n", PLAT_ProgramName());
      PLAT_WindowRaise();
    }
  }
}

void PLAT_InstanceRelease() {
  if (g_instance.listenFd >= 0) {
    close(g_instance.listenFd);
    unlink(g_instance.socketPath.c_str());
  }
  if (g_instance.lockFd >= 0) close(g_instance.lockFd);
  if (g_instance.folderFd >= 0) close(g_instance.folderFd);
  g_instance = InstanceState{};
}
