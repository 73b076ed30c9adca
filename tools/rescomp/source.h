// Resource sources: 'resource TYPE NAME [ID]' ... 'end' blocks, each body
// compiled by the rules of its type (docs/resources.md).
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resource.h"

namespace rescomp {

// The resources of one source text, in source order, with their bodies
// compiled. Paths in it are relative to the folder of file. Numbers that
// the source does not give, and the names used, are settled by the stream.
std::vector<Resource> CompileSource(std::string_view text, const std::string& file, const BuildSettings& settings);
std::vector<Resource> CompileSourceFile(const std::string& path, const BuildSettings& settings);

// The seven-character version text "9.99.99" of a version X.Y.Z with X up
// to 9 and Y and Z up to 99; none for anything else.
std::optional<std::string> VersionText(std::string_view version);
// "MM/DD/YY-HH:MM".
std::string BuildStamp(const std::tm& time);

}  // namespace rescomp
