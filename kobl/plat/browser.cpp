// Web addresses opened in the desktop's browser through xdg-open, started
// without a shell and with the address as its one argument, so that no
// character of it is read as a command or an option.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "plat/internal.h"
#include "plat/platform.h"

extern char** environ;

namespace {

constexpr int kWaitTenths = 30;

bool IsWebAddress(std::string_view address) {
  const bool scheme = address.starts_with("https://") || address.starts_with("http://");
  return scheme && address.find_first_of(" \t\r\n") == std::string_view::npos;
}

bool HasDesktop() { return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr; }

// The opener's own status when it ends within three seconds; a browser it
// runs in the foreground keeps it going, and counts as opened.
bool Opened(pid_t child) {
  for (int tenth = 0; tenth < kWaitTenths; ++tenth) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ended < 0) return false;
    usleep(100000);
  }
  return true;
}

}  // namespace

bool PLAT_OpenAddress(const PlatChar* address) {
  const std::string text = PLAT_Utf8FromUtf16(address);
  if (PLAT_IsHeadless() || !HasDesktop() || !IsWebAddress(text)) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_addopen(&actions, descriptor, "/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  }
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(text.c_str()), nullptr};
  pid_t child = 0;
  const int failed = posix_spawnp(&child, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 && Opened(child);
}
