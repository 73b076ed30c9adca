// The progress of a report or a sync on standard error, one line redrawn in
// place, while standard error is a terminal; silent otherwise, so that
// scripts and captured output see only the result.
#pragma once

#include <memory>

class QlmProgressOut {
 public:
  QlmProgressOut();
  ~QlmProgressOut();
  QlmProgressOut(const QlmProgressOut&) = delete;
  QlmProgressOut& operator=(const QlmProgressOut&) = delete;

 private:
  struct Scopes;
  std::unique_ptr<Scopes> scopes_;
};
