// The resource stream: bodies packed one after another, then the directory
// and the 'TRES' trailer, all numbers big-endian, offsets counted from the
// start of the program file the stream is appended to.
#pragma once

#include <cstdint>
#include <vector>

#include "resource.h"

namespace rescomp {

constexpr FourCharCode kTrailerTag = Fcc("TRES");
constexpr size_t kTrailerSize = 12;
constexpr size_t kDirectoryEntrySize = 16;
constexpr size_t kNameEntrySize = 12;

// Settles the resources of all sources, in order: adds 'tver' 1 and
// 'DATE' 0 when no source gives them, assigns the missing numbers (the
// lowest from 1000 up that no resource of the type uses), checks numbers,
// names and the key mapping sets named (against the 'LOC:' lines of the
// 'tSTR' named 'KMAP'), builds the name table 'TTBL' 1 and lays everything
// out for a program file of base bytes.
Bytes AssembleStream(std::vector<Resource> resources, const BuildSettings& settings, uint32_t base);

struct DirectoryEntry {
  FourCharCode type;
  uint32_t id;
  uint32_t offset;
  uint32_t size;
  bool operator==(const DirectoryEntry&) const = default;
};

struct NameEntry {
  FourCharCode type;
  uint32_t name;
  uint32_t id;
  bool operator==(const NameEntry&) const = default;
};

// The directory of the stream at the end of file; throws ToolError when
// there is none or it does not fit the file.
std::vector<DirectoryEntry> ReadDirectory(const Bytes& file);
// The entries of the name table 'TTBL' 1, none when there is no table.
std::vector<NameEntry> ReadNameTable(const Bytes& file, const std::vector<DirectoryEntry>& directory);

// A listing of the stream: one line per directory entry, type, id, offset,
// size and name.
std::string ListStream(const Bytes& file);

}  // namespace rescomp
