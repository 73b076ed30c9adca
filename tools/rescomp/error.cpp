/*
 * Formats a source position as the prefix for compile error messages.
 */
#include "error.h"

namespace rescomp {

std::string Describe(const Location& where) { return where.file + ":" + std::to_string(where.line); }

}  // namespace rescomp
