// A compiled resource before the stream is laid out: its body, and what the
// body still needs from the other resources (its number, the names it uses).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bytes.h"
#include "error.h"

namespace rescomp {

// What the build puts into 'tver' 1 and 'DATE' 0.
struct BuildSettings {
  std::string version;     // "9.99.99"
  std::string buildStamp;  // "MM/DD/YY-HH:MM"
};

// A name that some resource of the type must have.
struct NameUse {
  FourCharCode type;
  uint32_t name;
  Location where;
};

// A key mapping set that the key mapping text (the 'tSTR' named 'KMAP')
// must declare.
struct KeySetUse {
  uint32_t set;
  Location where;
};

// A menu command's name for the name table (type 'MITM').
struct CommandName {
  uint32_t name;
  uint32_t number;
  Location where;
};

// A 16-bit place in the body that holds the resource's number: written by
// the compiler, or given by the source and then checked against it.
struct IdSlot {
  size_t offset;
  bool given;
  Location where;
};

struct Resource {
  FourCharCode type = 0;
  std::optional<uint32_t> name;  // for the name table
  std::optional<uint32_t> id;    // assigned when the source gives none
  Location where;
  Bytes body;
  std::vector<NameUse> uses;
  std::vector<KeySetUse> keySets;
  std::vector<CommandName> commands;
  std::vector<IdSlot> idSlots;
  std::vector<Warning> warnings;
};

constexpr size_t kBuildStampSize = 16;  // 'DATE' 0: the stamp and its NUL padding
constexpr uint32_t kLowestAssignedId = 1000;
constexpr uint32_t kHighestId = 0xFFFF;

}  // namespace rescomp
