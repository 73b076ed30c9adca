#include "file/prefstore.h"

#include <cstring>

#include "file/fileio.h"
#include "machine/strformat.h"
#include "machine/system.h"

namespace {

constexpr char kDirectory[] = "!";
constexpr uint16_t kNameMax = 30;
constexpr int32_t kHeaderSize = 12;

struct PrefHeader {
  char tag[4];
  int16_t version;
  int16_t reserved;
  uint32_t size;
};
static_assert(sizeof(PrefHeader) == kHeaderSize);

struct PrefNames {
  char file[kNameMax + 1];
  char fresh[kNameMax + 5];  // the new file while it is written
};

PrefNames Names() {
  PrefNames names{};
  STR_Format(names.file, kNameMax, "Saved_Preferences_%t", SYS_AppCreator());
  STR_Format(names.fresh, sizeof names.fresh - 1, "%s.new", names.file);
  return names;
}

bool WriteFile(const char* name, const void* record, uint32_t size, int16_t version) {
  FileRef* file = nullptr;
  if (FILE_Open(&file, 0, kDirectory, name, FILE_MODE_WRITE) != ERR_NONE) return false;
  PrefHeader header{{'P', 'R', 'E', 'F'}, version, 0, size};
  const bool written = FILE_Write(file, &header, kHeaderSize) == kHeaderSize &&
                       FILE_Write(file, record, int32_t(size)) == int32_t(size);
  FILE_Close(&file);
  return written;
}

bool ReadHeader(FileRef* file, PrefHeader* header) {
  return FILE_Read(file, header, kHeaderSize) == kHeaderSize && std::memcmp(header->tag, "PREF", 4) == 0;
}

// A new file that was written whole but not yet put in place stands in for
// the missing old one.
bool FreshFileIsWhole(const char* name) {
  FileRef* file = nullptr;
  if (FILE_Open(&file, 0, kDirectory, name, FILE_MODE_READ) != ERR_NONE) return false;
  PrefHeader header;
  const bool whole = ReadHeader(file, &header) && FILE_Size(file) == int64_t(kHeaderSize) + header.size;
  FILE_Close(&file);
  return whole;
}

}  // namespace

// The record goes to a new file first and replaces the old one only once it
// is written whole, so a program that dies half-way loses nothing.
ErrCode PREF_Save(const void* record, uint32_t size, int16_t version) {
  const PrefNames names = Names();
  FILE_Delete(0, kDirectory, names.fresh);
  if (!WriteFile(names.fresh, record, size, version)) {
    FILE_Delete(0, kDirectory, names.fresh);
    return ERR_NONE;
  }
  FILE_Delete(0, kDirectory, names.file);
  FILE_Rename(0, kDirectory, names.fresh, kDirectory, names.file);
  return ERR_NONE;
}

ErrCode PREF_Load(void* record, uint32_t size, int16_t version) {
  const PrefNames names = Names();
  if (!FILE_Exists(0, kDirectory, names.file) && FreshFileIsWhole(names.fresh)) {
    FILE_Rename(0, kDirectory, names.fresh, kDirectory, names.file);
  }
  FileRef* file = nullptr;
  if (FILE_Open(&file, 0, kDirectory, names.file, FILE_MODE_READ) != ERR_NONE) return ERR_PREF_NOT_FOUND;
  PrefHeader header;
  ErrCode result = ERR_NONE;
  if (!ReadHeader(file, &header)) {
    result = ERR_PREF_NOT_FOUND;
  } else if (header.version != version) {
    result = ERR_PREF_VERSION;
  } else {
    const uint32_t wanted = header.size < size ? header.size : size;
    FILE_Read(file, record, int32_t(wanted));
  }
  FILE_Close(&file);
  return result;
}
