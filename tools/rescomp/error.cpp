/*
 * Formats source locations and warnings as message text that starts with file and line.
 */
#include "error.h"

namespace rescomp {

std::string Describe(const Location& where) { return where.file + ":" + std::to_string(where.line); }

std::string Describe(const Warning& warning) { return Describe(warning.where) + ": warning: " + warning.message; }

}  // namespace rescomp
