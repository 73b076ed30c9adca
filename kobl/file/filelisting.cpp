// Directory listings. Every name a listing hands out may later name a file
// to open, delete or rename, so entries that could name anything other
// than themselves are never listed: names with separators or forbidden
// characters, "." and "..", and names 8-bit text cannot hold faithfully.
// Nor is what no open would take: symbolic links that are not followed (on
// the card, links at any level), FIFOs, sockets and devices; each of those
// is told on the running account ('REPO'). The file layer's own scratch
// copies of files under change are not listed either.
#include <iterator>
#include <string_view>

#include "file/filestate.h"
#include "machine/debug.h"
#include "machine/memory.h"
#include "machine/strings.h"
#include "machine/timesecs.h"

struct FileListing {
  VolumeIndex volume;
  char directory[FILE_PATH_MAX + 1];  // as given
  SysDir* search;                     // null when none
  bool exhausted;
  // The entry the next FILE_DirNext returns.
  char name[FILE_LISTED_NAME_MAX + 1];
  int32_t size;
  TimeSecs date;
  uint32_t attributes;
};

namespace {

constexpr char kCardFolderName[] = "Storage Card";  // the card's own folder, not shown inside a root
constexpr uint32_t kAttributeDirectory = 0x1;
constexpr uint32_t kAttributeReadOnly = 0x2;

bool IsListable(VolumeIndex volume, const char* name) {
  if (!FILE_IsPlainName(name) || STR_Len(name) > FILE_LISTED_NAME_MAX) return false;
  if (STR_Compare(name, kCardFolderName) == 0) return false;
  char checked[FILE_LISTED_NAME_MAX + 1];
  STR_Copy(checked, name);
  return FILE_CheckName(volume, checked, false) == 1;
}

bool IsScratchCopy(const char* name) {
  const std::string_view text(name), suffix(FILE_SCRATCH_SUFFIX);
  return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool TakeEntry(FileListing& listing, const char* name, const SysFileInfo& info) {
  if (!IsListable(listing.volume, name) || IsScratchCopy(name)) return false;
  if (info.foreign) {
    DBG_Print(FCC("REPO"), 0, 0, -1, "            Not used: '%s' in %hd:'%s' is a link or a special file\n", name,
              listing.volume, listing.directory);
    return false;
  }
  STR_Copy(listing.name, name);
  listing.size = int32_t(uint32_t(info.size));
  const SysFileTime& at = info.modified;
  listing.date = TIME_Join(int16_t(at.month), int16_t(at.day), int16_t(at.year), int16_t(at.hour),
                           int16_t(at.minute), int16_t(at.second));
  listing.attributes = (info.isDirectory ? kAttributeDirectory : 0) | (info.readOnly ? kAttributeReadOnly : 0);
  return true;
}

void Advance(FileListing& listing) {
  WideChar wide[FILE_PATH_MAX + 1];
  char name[FILE_PATH_MAX + 1];
  SysFileInfo info{};
  while (listing.search && SYS_DirNext(listing.search, wide, std::size(wide), &info)) {
    if (FILE_NarrowExact(wide, name, sizeof name) && TakeEntry(listing, name, info)) return;
  }
  listing.exhausted = true;
}

// A path that names no folder may name a file: the listing is then that
// one entry. A folder that cannot be read lists nothing.
bool ListSingleEntry(FileListing& listing, char* path) {
  size_t length = STR_Len(path);
  while (length > 1 && path[length - 1] == '/') path[--length] = '\0';
  SysFileInfo info{};
  if (!SYS_PathInfo(FILE_Widen(path).text, &info) || info.isDirectory) return false;
  const std::string_view text(path, length);
  const size_t slash = text.rfind('/');
  return TakeEntry(listing, slash == text.npos ? path : path + slash + 1, info);
}

}  // namespace

ErrCode FILE_DirOpen(FileListing** out, VolumeIndex volume, const char* directory) {
  FileState* state = FILE_StateFind();
  if (!state) return ERR_FILE_NOT_STARTED;
  if (!out) return ERR_FILE_BAD_VOLUME;
  *out = nullptr;
  if (!FILE_VolumeEntry(*state, volume) || volume == FILE_RAM_DISK) return ERR_FILE_BAD_VOLUME;
  char path[FILE_PATH_MAX + 1];
  if (FILE_PlatformPath(volume, path, directory, nullptr) != ERR_NONE) return ERR_FILE_DIR_EMPTY;
  FileListing* listing = nullptr;
  if (MEM_Alloc(&listing, sizeof(FileListing), 0, MEM_ZERO_FILL, 0, MEM_HERE) != ERR_NONE) {
    return ERR_MEM_NO_MEMORY;
  }
  listing->volume = volume;
  STR_CopyN(listing->directory, directory, sizeof listing->directory);
  listing->search = SYS_DirOpen(FILE_Widen(path).text, !FILE_OnSharedVolume(volume));
  if (listing->search) {
    Advance(*listing);
  } else {
    listing->exhausted = !ListSingleEntry(*listing, path);
  }
  if (listing->exhausted) {
    FILE_DirClose(&listing);
    return ERR_FILE_DIR_EMPTY;
  }
  *out = listing;
  return ERR_NONE;
}

ErrCode FILE_DirNext(FileListing* listing, char* name, int32_t* size, TimeSecs* date, uint32_t* attributes,
                     uint32_t* reserved) {
  if (!listing) return ERR_FILE_BAD_VOLUME;
  if (listing->exhausted) return ERR_FILE_LIST_END;
  if (name) STR_Copy(name, listing->name);
  if (size) *size = listing->size;
  if (date) *date = listing->date;
  if (attributes) *attributes = listing->attributes;
  if (reserved) *reserved = 0;
  Advance(*listing);
  return ERR_NONE;
}

void FILE_DirClose(FileListing** var) {
  if (!var || !*var) return;
  SYS_DirClose((*var)->search);
  MEM_Free(var, 0, MEM_HERE);
}
