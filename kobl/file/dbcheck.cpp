// Whether a file is a database the record operations may trust, decided
// from its bytes alone. Its header is the attacker's to write, so every
// loop here is bounded by the file's real size, never by the record count
// the header claims: the list must fit the file before one entry is read.
#include "file/dbcheck.h"
#include "file/dbase_layout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "machine/strformat.h"

namespace {

constexpr int32_t kHeaderSize = DB_HEADER_SIZE;
constexpr int32_t kSmallestDatabase = DB_FRESH_SIZE;
constexpr int32_t kAttributesAt = DB_ATTRIBUTES_AT;
constexpr int32_t kCodesAt = 60;  // type, then creator
constexpr int32_t kCodesSize = 8;
constexpr int32_t kNextListAt = DB_NEXT_LIST_AT;
constexpr int32_t kCountAt = DB_COUNT_AT;
constexpr int32_t kRiffFormAt = 8;
constexpr uint16_t kResourceBit = DB_FILE_RESOURCE;
constexpr int32_t kRecordEntrySize = DB_RECORD_ENTRY_SIZE;
constexpr int32_t kResourceEntrySize = DB_RESOURCE_ENTRY_SIZE;
constexpr int32_t kResourceOffsetAt = 6;
constexpr int32_t kChunkEntries = 64;  // entries read in one piece

// Decimal text of an unsigned value: offsets read from a file may exceed
// the signed range that the formatter's %ld shows.
struct Decimal {
  explicit Decimal(uint32_t value) { *std::to_chars(text.data(), text.data() + text.size() - 1, value).ptr = '\0'; }
  std::array<char, 12> text{};
};

// Where the one line describing the fault goes, if anywhere.
struct FaultText {
  char* out;
  uint16_t size;

  template <typename... Args>
  ErrCode Say(ErrCode error, const char* format, Args... args) const {
    if (out && size > 0) STR_Format(out, uint16_t(size - 1), format, args...);
    return error;
  }
};



// Text, tabs and line ends only: a database header always holds zero bytes.
bool LooksLikeText(const uint8_t* bytes, int32_t n) {
  return std::all_of(bytes, bytes + n, [](uint8_t c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; });
}

ErrCode DescribeRiff(const FaultText& fault, FileRef* file, int32_t length) {
  uint8_t form[4];
  if (length < kRiffFormAt + 4 || !DB_ReadAt(file, kRiffFormAt, form, 4)) {
    return fault.Say(ERR_FILE_NOT_DB, "a RIFF file, not a database");
  }
  return fault.Say(ERR_FILE_NOT_DB, "a RIFF file (form type '%t'), not a database", BE_Read32(form));
}

// A whole header is taken for a database when the file's name says so, or
// else when its type and creator have no zero byte, it has a single
// record list and its name no other four-character extension.
ErrCode CheckIdentity(const FaultText& fault, const uint8_t* header, std::string_view name) {
  if (DB_HasDatabaseExtension(name)) return ERR_NONE;
  if (LooksLikeText(header, kSmallestDatabase)) return fault.Say(ERR_FILE_NOT_DB, "a text file, not a database");
  if (DB_HasFourCharacterExtension(name)) {
    const std::string extension(name.substr(name.size() - 4));
    return fault.Say(ERR_FILE_NOT_DB, "not a database: its name ends in \"%s\"", extension.c_str());
  }
  if (std::find(header + kCodesAt, header + kCodesAt + kCodesSize, 0) != header + kCodesAt + kCodesSize) {
    return fault.Say(ERR_FILE_NOT_DB, "not a database: its type and creator hold a zero byte");
  }
  const uint32_t nextList = BE_Read32(header + kNextListAt);
  if (nextList != 0) return fault.Say(ERR_FILE_NOT_DB, "not a database: its next record list is 0x%lx, not 0", nextList);
  return ERR_NONE;
}

struct ListShape {
  uint16_t count;
  int32_t entrySize;
  int32_t offsetAt;  // of the data offset inside an entry
  int64_t end;       // of the list in the file
};

ListShape ShapeOf(const uint8_t* header) {
  const bool resource = BE_Read16(header + kAttributesAt) & kResourceBit;
  const uint16_t count = BE_Read16(header + kCountAt);
  const int32_t entrySize = resource ? kResourceEntrySize : kRecordEntrySize;
  return ListShape{count, entrySize, resource ? kResourceOffsetAt : 0, kHeaderSize + int64_t(entrySize) * count};
}

ErrCode CheckOffset(const FaultText& fault, const ListShape& list, int32_t length, int32_t index, uint32_t offset,
                    uint32_t previous) {
  if (offset < list.end) {
    return fault.Say(ERR_FILE_NOT_DB, "record %ld: data offset %s lies inside the header or record list", index,
                     Decimal(offset).text.data());
  }
  if (offset > uint32_t(length)) {
    return fault.Say(ERR_FILE_NOT_DB, "record %ld: data offset %s lies past the end of the file (%ld bytes)", index,
                     Decimal(offset).text.data(), length);
  }
  if (offset < previous) {
    return fault.Say(ERR_FILE_NOT_DB, "record %ld: data offset %s comes before record %ld's (%s)", index,
                     Decimal(offset).text.data(), index - 1, Decimal(previous).text.data());
  }
  return ERR_NONE;
}

// The list fits the file, and its data offsets run from the end of the list
// to the end of the file, never backwards.
ErrCode CheckList(const FaultText& fault, FileRef* file, const uint8_t* header, int32_t length) {
  // The record operations' own verdict on the same rules, kept for the
  // file's version: a sound list is read once for both. Only a damaged one
  // is walked again here, for the words.
  DbList sound;
  if (DB_ListOf(file, &sound) == ERR_NONE) return ERR_NONE;
  const ListShape list = ShapeOf(header);
  if (list.end > length) {
    return fault.Say(ERR_FILE_NOT_DB, "record list of %ld entries runs past the end of the file (%ld bytes)",
                     list.count, length);
  }
  std::array<uint8_t, kChunkEntries * kResourceEntrySize> chunk;
  uint32_t previous = 0;
  for (int32_t first = 0; first < list.count; first += kChunkEntries) {
    const int32_t entries = std::min(kChunkEntries, list.count - first);
    const int32_t at = kHeaderSize + first * list.entrySize;
    if (!DB_ReadAt(file, at, chunk.data(), entries * list.entrySize)) {
      return fault.Say(ERR_FILE_SHORT_READ, "the record list could not be read at offset %ld", at);
    }
    for (int32_t i = 0; i < entries; ++i) {
      const uint32_t offset = BE_Read32(chunk.data() + i * list.entrySize + list.offsetAt);
      if (const ErrCode error = CheckOffset(fault, list, length, first + i, offset, previous)) return error;
      previous = offset;
    }
  }
  return ERR_NONE;
}

}  // namespace

ErrCode DB_Check(FileRef* file, char* fault, uint16_t size) {
  const FaultText text{fault, size};
  if (fault && size > 0) fault[0] = '\0';
  if (!file) return text.Say(ERR_FILE_BAD_VOLUME, "no file");
  DbKeepPosition keep(file);
  const int32_t length = FILE_Size(file);
  if (length < 0) return text.Say(ERR_FILE_SHORT_READ, "the file's length cannot be told");
  uint8_t header[kSmallestDatabase] = {};
  const int32_t headerBytes = std::min(length, kSmallestDatabase);
  if (!DB_ReadAt(file, 0, header, headerBytes)) return text.Say(ERR_FILE_SHORT_READ, "the header could not be read");
  // A database may be named "RIFF..." too: its header starts with the name.
  const bool riffTag = length >= 4 && std::memcmp(header, "RIFF", 4) == 0;
  if (riffTag && DB_Identify(file) != DB_KIND_PALM) return DescribeRiff(text, file, length);
  if (length < kSmallestDatabase) {
    return text.Say(ERR_FILE_NOT_DB, "file too short for a database header (%ld bytes)", length);
  }
  if (const ErrCode error = CheckIdentity(text, header, FILE_NameOf(file))) return error;
  return CheckList(text, file, header, length);
}
