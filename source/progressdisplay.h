// The long work's progress shown on the progress box: the report's
// passes, the sync's scans, the backup's copies and the forms' fitting
// search, installed for the life of a scope and put back as they were at
// its end.
#pragma once

#include <memory>

class AppProgressDisplays {
 public:
  AppProgressDisplays();
  ~AppProgressDisplays();
  AppProgressDisplays(const AppProgressDisplays&) = delete;
  AppProgressDisplays& operator=(const AppProgressDisplays&) = delete;

 private:
  struct Scopes;
  std::unique_ptr<Scopes> scopes_;
};
