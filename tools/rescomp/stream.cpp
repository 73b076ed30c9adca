/*
 * Turns compiled resources into the bytes of a stream and reads such a stream back. Assembly is a
 * chain of steps over one vector: built-ins are added, numbers settled, bodies patched and
 * checked, names collected, and everything laid out. The order matters, because the steps after
 * numbering dereference the resource's id without testing it. Reading goes the other way, from the
 * trailer at the end of the file to the directory, then to the name table and the listing. A
 * failure in either direction is thrown, so no partial result is returned.
 */
#include "stream.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>
#include <utility>

namespace rescomp {
namespace {

constexpr FourCharCode kNameTable = Fcc("TTBL");
constexpr uint32_t kNameTableId = 1;
constexpr FourCharCode kVersionType = Fcc("tver");
constexpr uint32_t kVersionId = 1;
constexpr FourCharCode kStampType = Fcc("DATE");
constexpr uint32_t kStampId = 0;
constexpr FourCharCode kCommandType = Fcc("MITM");
constexpr FourCharCode kStringType = Fcc("tSTR");
// Compared with a resource's name, not with its type.
constexpr FourCharCode kKeyMappingText = Fcc("KMAP");
constexpr std::string_view kSetDeclaration = "LOC:";
constexpr size_t kSetNameSize = 4;

using Key = std::pair<FourCharCode, uint32_t>;

std::string Named(FourCharCode type, uint32_t id) { return QuoteCode(type) + " " + std::to_string(id); }

// A resource still without a number never matches, since an empty optional equals no value. A
// source 'tver' with no number therefore does not replace the built-in 'tver' 1; it is numbered
// from 1000 up later.
bool Has(const std::vector<Resource>& resources, FourCharCode type, uint32_t id) {
  return std::any_of(resources.begin(), resources.end(),
                     [&](const Resource& r) { return r.type == type && r.id == id; });
}

Resource BuiltIn(FourCharCode type, uint32_t id, Bytes body) {
  Resource resource;
  resource.type = type;
  resource.id = id;
  resource.where = Location{"(built in)", 0};
  resource.body = std::move(body);
  return resource;
}

void AddBuiltIns(std::vector<Resource>& resources, const BuildSettings& settings) {
  if (!Has(resources, kVersionType, kVersionId)) {
    Bytes version(settings.version.begin(), settings.version.end());
    // The text is NUL-terminated: the seven characters of "9.99.99" become a body of 8 bytes.
    version.push_back(0);
    resources.push_back(BuiltIn(kVersionType, kVersionId, std::move(version)));
  }
  if (!Has(resources, kStampType, kStampId)) {
    Bytes stamp(settings.buildStamp.begin(), settings.buildStamp.end());
    // The 14 characters of "MM/DD/YY-HH:MM" are followed by two NULs.
    stamp.resize(kBuildStampSize, 0);
    resources.push_back(BuiltIn(kStampType, kStampId, std::move(stamp)));
  }
}

// Works in two passes: the numbers given by the sources are collected first, so an assigned number
// cannot collide with one given further down. If a type has 1000 and 1002 given, its first two
// unnumbered resources get 1001 and 1003. Numbers are kept per type, so two types may share one.
void AssignNumbers(std::vector<Resource>& resources) {
  std::map<Key, const Resource*> given;
  for (const Resource& resource : resources) {
    if (!resource.id) continue;
    const auto [at, fresh] = given.emplace(Key{resource.type, *resource.id}, &resource);
    if (!fresh) {
      throw CompileError(resource.where, Named(resource.type, *resource.id) + " is already defined at " +
                                             Describe(at->second->where));
    }
  }
  std::set<Key> used;
  for (const auto& entry : given) used.insert(entry.first);
  for (Resource& resource : resources) {
    if (resource.id) continue;
    uint32_t id = kLowestAssignedId;
    while (used.count(Key{resource.type, id})) ++id;
    // The search above has no upper bound of its own, so the limit is tested on its result.
    // Numbers have to fit the 16-bit slots in the bodies.
    if (id > kHighestId) throw CompileError(resource.where, "no number is left for this " + QuoteCode(resource.type));
    resource.id = id;
    used.insert(Key{resource.type, id});
  }
}

// Needs the final number, so it runs after AssignNumbers. Slots left to the compiler are written
// into the body in place; slots given by the source are left alone and must already agree.
void FillIdSlots(Resource& resource) {
  for (const IdSlot& slot : resource.idSlots) {
    if (!slot.given) {
      BE_Write16(&resource.body[slot.offset], uint16_t(*resource.id));
      continue;
    }
    const uint32_t given = BE_Read16(&resource.body[slot.offset]);
    if (given != *resource.id) {
      throw CompileError(slot.where, "'Iden' #" + std::to_string(given) + " is not the resource's number " +
                                         std::to_string(*resource.id));
    }
  }
}

// Gathers the names of all resources before testing a use, so a resource may refer to one defined
// later or in another source. The type is part of the key: the same name under another type does
// not count.
void CheckUses(const std::vector<Resource>& resources) {
  std::set<Key> names;
  for (const Resource& resource : resources) {
    if (resource.name) names.insert(Key{resource.type, *resource.name});
  }
  for (const Resource& resource : resources) {
    for (const NameUse& use : resource.uses) {
      if (!names.count(Key{use.type, use.name})) {
        throw CompileError(use.where, "no " + QuoteCode(use.type) + " resource is named " + QuoteCode(use.name));
      }
    }
  }
}

// The sets the key mapping text declares: one line "LOC:" and the set's
// four-character name each. The program looks the text up by name, which
// finds the first of that name; without one no set is declared.
std::set<uint32_t> DeclaredKeySets(const std::vector<Resource>& resources) {
  const auto text = std::find_if(resources.begin(), resources.end(), [](const Resource& r) {
    return r.type == kStringType && r.name == kKeyMappingText;
  });
  std::set<uint32_t> sets;
  if (text == resources.end()) return sets;
  const std::string_view body(reinterpret_cast<const char*>(text->body.data()), text->body.size());
  for (size_t start = 0; start < body.size();) {
    // With no newline left, find returns npos and min turns it into the body's size, so an
    // unterminated last line is still read.
    const size_t end = std::min(body.find('\n', start), body.size());
    const std::string_view line = body.substr(start, end - start);
    // The length test also keeps the four-byte read below inside the line. "LOC:ABC" is too short
    // and declares nothing; in "LOC:ABCD more" the set is ABCD and the rest is ignored.
    const bool declares = line.size() >= kSetDeclaration.size() + kSetNameSize &&
                          line.substr(0, kSetDeclaration.size()) == kSetDeclaration;
    if (declares) {
      sets.insert(BE_Read32(reinterpret_cast<const uint8_t*>(line.data() + kSetDeclaration.size())));
    }
    start = end + 1;
  }
  return sets;
}

void CheckKeySets(const std::vector<Resource>& resources) {
  const std::set<uint32_t> declared = DeclaredKeySets(resources);
  for (const Resource& resource : resources) {
    for (const KeySetUse& use : resource.keySets) {
      if (!declared.count(use.set)) {
        throw CompileError(use.where, "no key mapping text declares the set " + QuoteCode(use.set) +
                                          " (a line \"LOC:\" and the set's name in the 'tSTR' named 'KMAP')");
      }
    }
  }
}

// One entry per named resource and per named menu command, in source order;
// 'tver' 1 carries the name 0. A command number keeps a single name.
std::vector<NameEntry> NameTableOf(const std::vector<Resource>& resources) {
  std::vector<NameEntry> entries;
  std::map<uint32_t, const CommandName*> commands;
  for (const Resource& resource : resources) {
    if (resource.name) entries.push_back(NameEntry{resource.type, *resource.name, *resource.id});
    if (resource.type == kVersionType && *resource.id == kVersionId) {
      entries.push_back(NameEntry{kVersionType, 0, kVersionId});
    }
    for (const CommandName& command : resource.commands) {
      const auto [at, fresh] = commands.emplace(command.number, &command);
      if (fresh) {
        entries.push_back(NameEntry{kCommandType, command.name, command.number});
      } else if (at->second->name != command.name) {
        throw CompileError(command.where, "command " + std::to_string(command.number) + " is already named " +
                                              QuoteCode(at->second->name) + " at " + Describe(at->second->where));
      }
    }
  }
  return entries;
}

// ReadNameTable relies on this layout: the length at byte 4, entries from byte 8, and the fields
// in the order type, name, number.
Bytes NameTableRecord(const std::vector<NameEntry>& entries) {
  ByteWriter out;
  const size_t record = out.OpenSized(kNameTable);
  for (const NameEntry& entry : entries) {
    out.U32(entry.type);
    out.U32(entry.name);
    out.U32(entry.id);
  }
  out.CloseSized(record);
  return out.Take();
}

// Collects the directory in a second writer while the bodies are packed, since an offset is known
// only once the bodies before it are written. With base 1000 and bodies of 10 and 6 bytes, the
// offsets are 1000 and 1010, the directory starts at 1016 with 32 bytes, and the trailer at 1048
// ends the file at 1060.
Bytes LayOut(const std::vector<Resource>& resources, uint32_t base) {
  ByteWriter out;
  ByteWriter directory;
  for (const Resource& resource : resources) {
    // Summed in 64 bits so that passing 4 GB is noticed before the offset is narrowed to the 32
    // bits of the directory.
    const uint64_t offset = uint64_t(base) + out.Size();
    if (offset + resource.body.size() > UINT32_MAX) throw ToolError("the program file would pass 4 GB");
    directory.U32(resource.type);
    directory.U32(*resource.id);
    directory.U32(uint32_t(offset));
    directory.U32(uint32_t(resource.body.size()));
    out.Append(resource.body);
  }
  const uint64_t directoryOffset = uint64_t(base) + out.Size();
  if (directoryOffset + directory.Size() + kTrailerSize > UINT32_MAX) throw ToolError("the program file would pass 4 GB");
  out.Append(directory.Data());
  out.U32(kTrailerTag);
  out.U32(uint32_t(directoryOffset));
  out.U32(uint32_t(directory.Size()));
  return out.Take();
}

}  // namespace

Bytes AssembleStream(std::vector<Resource> resources, const BuildSettings& settings, uint32_t base) {
  AddBuiltIns(resources, settings);
  AssignNumbers(resources);
  for (Resource& resource : resources) FillIdSlots(resource);
  CheckUses(resources);
  CheckKeySets(resources);
  Resource table;
  table.type = kNameTable;
  table.id = kNameTableId;
  table.body = NameTableRecord(NameTableOf(resources));
  // Inserted after the names are collected, so the table has no entry for itself, and at the
  // front, so its body and directory entry come first.
  resources.insert(resources.begin(), std::move(table));
  return LayOut(resources, base);
}

std::vector<DirectoryEntry> ReadDirectory(const Bytes& file) {
  // The size is tested first, as the subtraction would wrap on a shorter file. The trailer's tag,
  // directory offset and directory size lie 12, 8 and 4 bytes before the end.
  if (file.size() < kTrailerSize || BE_Read32(&file[file.size() - kTrailerSize]) != kTrailerTag) {
    throw ToolError("no resource stream: the file does not end with a 'TRES' trailer");
  }
  const uint32_t offset = BE_Read32(&file[file.size() - 8]);
  const uint32_t size = BE_Read32(&file[file.size() - 4]);
  // The directory must hold whole 16-byte entries and end no later than the trailer begins. The
  // 64-bit sum keeps a large offset from wrapping past the test.
  if (size % kDirectoryEntrySize != 0 || uint64_t(offset) + size > file.size() - kTrailerSize) {
    throw ToolError("the resource directory does not fit the file");
  }
  std::vector<DirectoryEntry> entries;
  for (uint32_t at = offset; at < offset + size; at += kDirectoryEntrySize) {
    const DirectoryEntry entry{BE_Read32(&file[at]), BE_Read32(&file[at + 4]), BE_Read32(&file[at + 8]),
                               BE_Read32(&file[at + 12])};
    if (uint64_t(entry.offset) + entry.size > file.size()) {
      throw ToolError("the body of " + Named(entry.type, entry.id) + " does not fit the file");
    }
    entries.push_back(entry);
  }
  return entries;
}

// Expects the directory that ReadDirectory returned for the same file, because the offsets are
// used here without another bounds check.
std::vector<NameEntry> ReadNameTable(const Bytes& file, const std::vector<DirectoryEntry>& directory) {
  std::vector<NameEntry> names;
  for (const DirectoryEntry& entry : directory) {
    // A body under 8 bytes cannot hold the tag and length, so it is skipped before either is read.
    if (entry.type != kNameTable || entry.id != kNameTableId || entry.size < 8) continue;
    const uint8_t* body = &file[entry.offset];
    // The stored length is capped at what the body holds, and the loop drops an incomplete last
    // entry: a length of 30 yields two entries of 12 bytes.
    const uint32_t length = std::min<uint32_t>(BE_Read32(body + 4), entry.size - 8);
    for (uint32_t at = 8; at + kNameEntrySize <= length + 8; at += kNameEntrySize) {
      names.push_back(NameEntry{BE_Read32(body + at), BE_Read32(body + at + 4), BE_Read32(body + at + 8)});
    }
  }
  return names;
}

std::string ListStream(const Bytes& file) {
  const std::vector<DirectoryEntry> directory = ReadDirectory(file);
  const std::vector<NameEntry> names = ReadNameTable(file, directory);
  std::string listing;
  for (const DirectoryEntry& entry : directory) {
    // Takes the first matching name other than 0, so the zero name of 'tver' 1 is not printed.
    // Names whose type and number have no directory entry do not show up in the listing.
    const auto named = std::find_if(names.begin(), names.end(), [&](const NameEntry& name) {
      return name.type == entry.type && name.id == entry.id && name.name != 0;
    });
    char line[160];
    std::snprintf(line, sizeof line, "%-8s %5u  offset %8u  size %7u", QuoteCode(entry.type).c_str(),
                  unsigned(entry.id), unsigned(entry.offset), unsigned(entry.size));
    listing += line;
    if (named != names.end()) listing += "  " + QuoteCode(named->name);
    listing += '\n';
  }
  return listing;
}

}  // namespace rescomp
