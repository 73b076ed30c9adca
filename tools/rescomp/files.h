// Whole-file reading and writing for the tool.
#pragma once

#include <string>
#include <sys/types.h>

#include "bytes.h"

namespace rescomp {

// False with the reason (the system's words) when the file cannot be read.
bool ReadWholeFile(const std::string& path, Bytes& out, std::string& reason);

// Writes the bytes to a temporary file beside path and renames it, so that
// path is either the old file or the complete new one; throws ToolError.
void WriteFileReplacing(const std::string& path, const Bytes& bytes, mode_t mode);

}  // namespace rescomp
