// A real failure to grow a file, for the tests of what a failed write
// leaves behind: while a GrowthLimit lives, every file the process writes
// is limited to `size` bytes (RLIMIT_FSIZE, with SIGXFSZ ignored so that a
// write past it fails instead of ending the process).
#pragma once

#include <signal.h>
#include <sys/resource.h>

class GrowthLimit {
 public:
  explicit GrowthLimit(rlim_t size) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = size;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~GrowthLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousHandler_);
  }
  GrowthLimit(const GrowthLimit&) = delete;
  GrowthLimit& operator=(const GrowthLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previousHandler_;
};
