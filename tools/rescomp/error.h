// Compile errors: every fault in a source names the file and line of the
// statement that holds it, and the build stops without writing a stream.
#pragma once

#include <stdexcept>
#include <string>

namespace rescomp {

struct Location {
  std::string file;
  int line = 0;
};

std::string Describe(const Location& where);  // "FILE:LINE"

// A doubtful place that the build lets pass: the program copes with it at
// run time, but the source probably means something else.
struct Warning {
  Location where;
  std::string message;
};

std::string Describe(const Warning& warning);  // "FILE:LINE: warning: message"

// A fault in the sources; what() is "FILE:LINE: message".
class CompileError : public std::runtime_error {
 public:
  CompileError(const Location& where, const std::string& message)
      : std::runtime_error(Describe(where) + ": " + message) {}
};

// A fault outside the sources: the command line, an unreadable program file.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace rescomp
