/*
 * Looks up resources by type and id in the directory that the file layer holds, reads their bodies
 * from the program file and hands out counted references to them. A lookup first maps a name to an
 * id through the name table, itself an ordinary resource, then tries the cache, the stream and
 * last a loose file. Bodies from the stream sit in a list ordered by use and are evicted by
 * budget, while loose files stay until the flush. The string and name table functions take a
 * reference for the length of the call, and the menu readers work only on bytes the caller already
 * holds. All numbers in the data are big-endian, and offsets and counts are checked before they
 * are followed.
 */
#include "file/resource.h"

#include <limits>
#include <optional>

#include "file/fileio.h"
#include "file/tagged.h"
#include "machine/debug.h"
#include "machine/memory.h"
#include "machine/state.h"
#include "machine/strings.h"

// A cached resource: bookkeeping, then the body and one NUL. The alignment
// keeps the body on the 16-byte boundary the memory blocks give.
struct alignas(16) ResEntry {
  ResEntry* next;
  // Used in the cache list only; loose entries are singly linked through next.
  ResEntry* prev;
  // Bytes of the body, without the NUL that follows it.
  uint32_t size;
  FourCharCode type;
  uint32_t id;
  // References held. At 0 a cached entry stays findable but may be dropped by the next Evict.
  uint16_t useCount;
};

namespace {

// Four 32-bit fields: type, id, offset in the program file, size.
constexpr uint32_t kDirectoryEntrySize = 16;
// Three 32-bit fields: type, name, id.
constexpr uint32_t kNameEntrySize = 12;
// The table's own type code, then the byte length of the entries after it.
constexpr uint32_t kNameTableHeader = 8;
constexpr uint32_t kNameTableId = 1;
constexpr uint32_t kLargestId = 0xFFFF;
constexpr VolumeIndex kLooseVolume = 0;
constexpr char kLooseDirectory[] = "/bin/bin.eng/";

// The cache is a circular list through the sentinel, most recently used
// first. Loose files hang off their own list and are never evicted.
struct ResState {
  // Only next and prev of this sentinel are used. Entries point back at it, so the state block
  // must stay at its address while the list is in use.
  ResEntry cache;
  // Body bytes of the entries in the cache list; headers, closing NULs and loose files are not
  // counted.
  uint32_t cacheTotal;
  ResEntry* loose;
};

ResState* StateGet() {
  if (ResState* state = SYS_StateFind<ResState>(RES_STATE_KEY)) return state;
  ResState* state = nullptr;
  if (SYS_StateNew(&state, RES_STATE_KEY, sizeof(ResState)) != ERR_NONE) return nullptr;
  // The block arrives zero-filled, so only the empty ring needs setting up: a sentinel linked to
  // itself lets Unlink and LinkFirst work without null checks.
  state->cache.next = state->cache.prev = &state->cache;
  return state;
}

// The body starts right behind the header, whose size the alignment rounds up to a multiple of 16.
uint8_t* BodyOf(ResEntry* entry) { return reinterpret_cast<uint8_t*>(entry + 1); }

void Unlink(ResEntry* entry) {
  entry->prev->next = entry->next;
  entry->next->prev = entry->prev;
}

void LinkFirst(ResState* state, ResEntry* entry) {
  entry->prev = &state->cache;
  entry->next = state->cache.next;
  state->cache.next->prev = entry;
  state->cache.next = entry;
}

// Works on its own copy of the pointer, so the caller's pointer is not cleared and must not be
// used afterwards. A cached entry has to be unlinked first.
void FreeEntry(ResEntry* entry) { MEM_Free(&entry, 0, MEM_HERE); }

const uint8_t* Hand(ResEntry* entry, ResRef* ref) {
  *ref = entry;
  return BodyOf(entry);
}

ResEntry* NewEntry(FourCharCode type, uint32_t id, uint32_t size) {
  if (size > uint32_t(MEM_MAX_BLOCK_SIZE)) return nullptr;
  ResEntry* entry = nullptr;
  // The extra byte is the closing NUL, which the zero fill supplies; reads fill only the first
  // size bytes.
  const int32_t blockSize = int32_t(sizeof(ResEntry) + size + 1);
  if (MEM_Alloc(&entry, blockSize, 0, MEM_ZERO_FILL, 0, MEM_HERE) != ERR_NONE) return nullptr;
  entry->size = size;
  entry->type = type;
  entry->id = id;
  // Born with one reference, which LoadBody's caller passes on to the user; LoadLooseFile resets
  // it.
  entry->useCount = 1;
  return entry;
}

ResEntry* CacheFind(ResState* state, FourCharCode type, uint32_t id) {
  for (ResEntry* entry = state->cache.next; entry != &state->cache; entry = entry->next) {
    if (entry->type == type && entry->id == id) return entry;
  }
  return nullptr;
}

ResEntry* LooseFind(ResState* state, FourCharCode type, uint32_t id) {
  for (ResEntry* entry = state->loose; entry; entry = entry->next) {
    if (entry->type == type && entry->id == id) return entry;
  }
  return nullptr;
}

void Reuse(ResEntry* entry) {
  // Stops at 65535 instead of wrapping to 0, which Evict would read as unreferenced.
  if (entry->useCount < std::numeric_limits<uint16_t>::max()) ++entry->useCount;
}

// Walks from the least recently used end toward the newest entry, dropping
// the unreferenced ones while the cache is over its budget.
void Evict(ResState* state, const ResEntry* newest) {
  ResEntry* entry = state->cache.prev;
  // The newest entry is first in the list, so the walk ends there before it can reach the
  // sentinel. With 40000 unreferenced bytes cached, a new body of 30000 makes 70000, above 65535,
  // and the old entry goes. Held entries are passed over, so the total can stay above the budget.
  while (entry != newest && state->cacheTotal > RES_CACHE_BUDGET) {
    // Taken before the entry is freed, since its links go with it.
    ResEntry* newer = entry->prev;
    if (entry->useCount == 0) {
      Unlink(entry);
      state->cacheTotal -= entry->size;
      FreeEntry(entry);
    }
    entry = newer;
  }
}

struct BodyPlace {
  uint32_t offset;
  uint32_t size;
};

// The last directory entry with that type and id.
bool DirectoryFind(FourCharCode type, uint32_t id, BodyPlace* place) {
  uint32_t bytes = 0;
  const uint8_t* directory = FILE_ResourceDirectory(&bytes);
  if (!directory) return false;
  // Counts down from the end so that the last of several entries with the same type and id wins.
  // The division ignores an incomplete entry at the end.
  for (uint32_t index = bytes / kDirectoryEntrySize; index-- > 0;) {
    const uint8_t* entry = directory + index * kDirectoryEntrySize;
    if (BE_Read32(entry) == type && BE_Read32(entry + 4) == id) {
      *place = BodyPlace{BE_Read32(entry + 8), BE_Read32(entry + 12)};
      return true;
    }
  }
  return false;
}

// The program file by its complete path, as the file layer took it at start.
FileRef* ProgramFileOpen() {
  FileRef* file = nullptr;
  if (FILE_Open(&file, 0, ":", FILE_ProgramPath(), FILE_MODE_READ) != ERR_NONE) return nullptr;
  return file;
}

bool BodyInside(FileRef* file, const BodyPlace& place) {
  const int32_t length = FILE_Size(file);
  // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and pass. A
  // place that passes also fits the signed 32-bit offsets ReadAt uses.
  return length >= 0 && uint64_t(place.offset) + place.size <= uint64_t(length);
}

bool ReadAt(FileRef* file, uint32_t offset, uint8_t* buffer, uint32_t size) {
  if (size == 0) return true;
  FILE_Seek(file, int32_t(offset), 0);
  // The position is asked back to see that the seek took effect, and a short read counts as
  // failure.
  return FILE_Tell(file) == int32_t(offset) && FILE_Read(file, buffer, int32_t(size)) == int32_t(size);
}

// Reads a body into a new cache entry; the entry joins the cache before the
// read so that eviction already counts it.
ResEntry* LoadBody(ResState* state, FileRef* file, FourCharCode type, uint32_t id, const BodyPlace& place) {
  if (!BodyInside(file, place)) return nullptr;
  ResEntry* entry = NewEntry(type, id, place.size);
  if (!entry) return nullptr;
  LinkFirst(state, entry);
  state->cacheTotal += entry->size;
  // The new entry is passed as the end of the walk, so it cannot be evicted itself. Entries
  // dropped here stay dropped even if the read below fails.
  Evict(state, entry);
  if (ReadAt(file, place.offset, BodyOf(entry), place.size)) return entry;
  Unlink(entry);
  state->cacheTotal -= entry->size;
  FreeEntry(entry);
  return nullptr;
}

// MISSING sends RES_Get on to the loose file; FAILED ends the lookup, so a loose file never
// replaces a listed body that could not be loaded.
enum class StreamLoad { MISSING, LOADED, FAILED };

StreamLoad LoadFromStream(ResState* state, FourCharCode type, uint32_t id, ResEntry** out) {
  BodyPlace place{};
  if (!DirectoryFind(type, id, &place)) return StreamLoad::MISSING;
  FileRef* file = ProgramFileOpen();
  // A program file that cannot be opened counts as missing, which leaves the loose file to be
  // tried.
  if (!file) return StreamLoad::MISSING;
  *out = LoadBody(state, file, type, id, place);
  FILE_Close(&file);
  return *out ? StreamLoad::LOADED : StreamLoad::FAILED;
}

// "TYPEXXXX.bin": the type and the low four hexadecimal digits of the id.
// A type whose characters cannot stand in a file name has no loose file.
bool LooseName(FourCharCode type, uint32_t id, char* name) {
  constexpr uint16_t kFullLength = 16;  // type, eight digits, ".bin"
  char full[kFullLength + 1];
  // All 16 characters must be there, because the cuts below rely on fixed places: type at 0,
  // digits at 4, ".bin" at 12.
  if (STR_Format(full, kFullLength, "%t%08lx.bin", type, id) != kFullLength || STR_Len(full) != kFullLength) {
    return false;
  }
  // Size 5 counts the NUL, so this keeps the four type characters; full + 8 then skips the upper
  // four digits. For 'tSTR' and id 0x12AB, "tSTR000012AB.bin" becomes "tSTR12AB.bin".
  STR_CopyN(name, full, 5);
  STR_Cat(name, full + 8);
  return FILE_CheckName(kLooseVolume, name, false) == 1;
}

ResEntry* LoadLooseFile(ResState* state, FourCharCode type, uint32_t id) {
  if (ResEntry* known = LooseFind(state, type, id)) return known;
  char name[FILE_NAME_MAX + 1];
  if (!LooseName(type, id, name)) return nullptr;
  FileRef* file = nullptr;
  if (FILE_Open(&file, kLooseVolume, kLooseDirectory, name, FILE_MODE_READ) != ERR_NONE) return nullptr;
  const int32_t length = FILE_Size(file);
  // A negative length means the size is unknown, and no entry is made. An empty file gives a valid
  // entry of size 0.
  ResEntry* entry = length >= 0 ? NewEntry(type, id, uint32_t(length)) : nullptr;
  if (entry && !ReadAt(file, 0, BodyOf(entry), entry->size)) {
    FreeEntry(entry);
    entry = nullptr;
  }
  FILE_Close(&file);
  if (!entry) return nullptr;
  entry->useCount = 0;  // RES_Get counts the reference, as for a known loose file
  entry->next = state->loose;
  state->loose = entry;
  DBG_Print(FCC("REPO"), 0, 0, -1, "Opened debug resource %s%s size %ld\n", kLooseDirectory + 1, name, length);
  return entry;
}

struct NameTable {
  // Held even when the table proves unusable, so whoever calls NameTableGet must release it in
  // every case.
  ResRef ref;
  const uint8_t* entries;
  uint32_t count;
};

// The name table, or none when it is missing or its length lies.
NameTable NameTableGet() {
  NameTable table{};
  const uint8_t* bytes = RES_Get(&table.ref, RES_TYPE_NAME_TABLE, kNameTableId);
  const uint32_t size = RES_Size(table.ref);
  // The size test comes first so that size - kNameTableHeader cannot wrap below zero.
  if (bytes && size >= kNameTableHeader && BE_Read32(bytes) == RES_TYPE_NAME_TABLE &&
      BE_Read32(bytes + 4) <= size - kNameTableHeader) {
    table.entries = bytes + kNameTableHeader;
    // Whole entries only: a length of 24 gives two, and so does 30.
    table.count = BE_Read32(bytes + 4) / kNameEntrySize;
  }
  return table;
}

struct NameEntry {
  FourCharCode type;
  FourCharCode name;
  uint32_t id;
};

NameEntry NameEntryAt(const NameTable& table, uint32_t index) {
  const uint8_t* entry = table.entries + index * kNameEntrySize;
  return NameEntry{BE_Read32(entry), BE_Read32(entry + 4), BE_Read32(entry + 8)};
}

// The first entry of the name table with this type that matches.
template <typename Match>
std::optional<NameEntry> FindNameEntry(FourCharCode type, Match matches) {
  NameTable table = NameTableGet();
  std::optional<NameEntry> found;
  for (uint32_t index = 0; index < table.count && !found; ++index) {
    const NameEntry entry = NameEntryAt(table, index);
    if (entry.type == type && matches(entry)) found = entry;
  }
  // The match was copied out, so it outlives the reference to the table.
  RES_Release(&table.ref);
  return found;
}

// A NUL-terminated text that starts and ends inside the body.
const char* TextAt(const uint8_t* body, uint32_t size, uint32_t offset) {
  // An offset at or past the end never enters the loop and gives null, as does text that runs to
  // the end of the body without a NUL.
  for (uint32_t at = offset; at < size; ++at) {
    if (body[at] == '\0') return reinterpret_cast<const char*>(body + offset);
  }
  return nullptr;
}

constexpr uint32_t kBarHeaderSize = 32;
constexpr uint32_t kBarMenuCountOffset = 26;
constexpr uint32_t kPullDownSize = 34;
constexpr uint32_t kMenuItemSize = 8;

struct PullDown {
  ResMenu menu;
  // Counted from the start of the bar's body, like the text offsets.
  uint32_t itemsOffset;
};

bool PullDownRead(const uint8_t* bar, uint32_t size, uint16_t index, PullDown* out) {
  const int32_t count = RES_MenuCount(bar, size);
  if (count < 0 || index >= count) return false;
  const uint8_t* p = bar + kBarHeaderSize + index * kPullDownSize;
  out->menu.left = int16_t(BE_Read16(p + 4));
  out->menu.top = int16_t(BE_Read16(p + 6));
  out->menu.width = int16_t(BE_Read16(p + 8));
  out->menu.height = int16_t(BE_Read16(p + 10));
  out->menu.titleLeft = int16_t(BE_Read16(p + 16));
  out->menu.titleWidth = int16_t(BE_Read16(p + 20));
  out->menu.title = TextAt(bar, size, BE_Read32(p + 24));
  out->menu.itemCount = BE_Read16(p + 28);
  out->itemsOffset = BE_Read32(p + 30);
  // Computed in 64 bits so that a large offset cannot wrap and seem to lie inside the body. A menu
  // without items may carry any offset, since no item of it is ever read.
  const uint64_t itemsEnd = uint64_t(out->itemsOffset) + uint64_t(out->menu.itemCount) * kMenuItemSize;
  return out->menu.title && (out->menu.itemCount == 0 || itemsEnd <= size);
}

}  // namespace

const uint8_t* RES_Get(ResRef* ref, FourCharCode type, uint32_t idOrName) {
  if (!ref) return nullptr;
  *ref = nullptr;
  // Comes before the cache search because it may itself load the name table, adding to the cache
  // and evicting from it.
  const uint32_t id = RES_FindByName(type, idOrName);
  ResState* state = StateGet();
  if (!state) return nullptr;
  if (ResEntry* cached = CacheFind(state, type, id)) {
    // Moving the entry to the front on each hit is what keeps the list in order of use for Evict.
    Unlink(cached);
    LinkFirst(state, cached);
    Reuse(cached);
    return Hand(cached, ref);
  }
  ResEntry* loaded = nullptr;
  switch (LoadFromStream(state, type, id, &loaded)) {
    case StreamLoad::LOADED:
      return Hand(loaded, ref);
    case StreamLoad::FAILED:
      return nullptr;
    case StreamLoad::MISSING:
      break;
  }
  ResEntry* loose = LoadLooseFile(state, type, id);
  if (!loose) return nullptr;
  Reuse(loose);
  return Hand(loose, ref);
}

void RES_Release(ResRef* ref) {
  if (!ref || !*ref) return;
  // Nothing is freed here: the entry stays cached for the next lookup until Evict or the flush
  // removes it.
  if ((*ref)->useCount > 0) --(*ref)->useCount;
  *ref = nullptr;
}

uint32_t RES_Size(ResRef ref) { return ref ? ref->size : 0; }

uint16_t RES_UseCount(ResRef ref) { return ref ? ref->useCount : 0; }

void RES_CacheFlush() {
  // Looks the state up without creating it, so a flush before any lookup does nothing.
  ResState* state = SYS_StateFind<ResState>(RES_STATE_KEY);
  if (!state) return;
  while (state->cache.next != &state->cache) {
    ResEntry* entry = state->cache.next;
    Unlink(entry);
    FreeEntry(entry);
  }
  while (ResEntry* entry = state->loose) {
    state->loose = entry->next;
    FreeEntry(entry);
  }
  SYS_StateDelete(RES_STATE_KEY);
}

uint32_t RES_FindByName(FourCharCode type, uint32_t value) {
  // The test for the name table's type also ends the recursion: reading the table goes through
  // RES_Get, which calls back here.
  if (type == RES_TYPE_NAME_TABLE || value <= kLargestId) return value;
  const std::optional<NameEntry> entry = FindNameEntry(type, [value](const NameEntry& e) { return e.name == value; });
  return entry ? entry->id : value;
}

uint32_t RES_NameOf(FourCharCode type, uint32_t id) {
  if (type == RES_TYPE_NAME_TABLE) return id;
  const std::optional<NameEntry> entry = FindNameEntry(type, [id](const NameEntry& e) { return e.id == id; });
  return entry ? entry->name : id;
}

uint32_t RES_DirectoryCount() {
  uint32_t bytes = 0;
  return FILE_ResourceDirectory(&bytes) ? bytes / kDirectoryEntrySize : 0;
}

bool RES_DirectoryEntry(uint32_t index, FourCharCode* type, uint32_t* id, uint32_t* size) {
  uint32_t bytes = 0;
  const uint8_t* directory = FILE_ResourceDirectory(&bytes);
  if (!directory || index >= bytes / kDirectoryEntrySize) return false;
  const uint8_t* entry = directory + index * kDirectoryEntrySize;
  if (type) *type = BE_Read32(entry);
  if (id) *id = BE_Read32(entry + 4);
  if (size) *size = BE_Read32(entry + 12);
  return true;
}

uint32_t RES_NameTableCount() {
  NameTable table = NameTableGet();
  RES_Release(&table.ref);
  // The count lives in the local copy, so it can be read after the release.
  return table.count;
}

bool RES_NameTableEntry(uint32_t index, FourCharCode* type, FourCharCode* name, uint32_t* id) {
  NameTable table = NameTableGet();
  const bool inside = index < table.count;
  if (inside) {
    const NameEntry entry = NameEntryAt(table, index);
    if (type) *type = entry.type;
    if (name) *name = entry.name;
    if (id) *id = entry.id;
  }
  RES_Release(&table.ref);
  return inside;
}

uint16_t RES_GetString(char* buffer, uint16_t size, uint32_t idOrName) {
  ResRef ref = nullptr;
  const uint8_t* text = RES_Get(&ref, RES_TYPE_STRING, idOrName);
  if (!text) return 0;
  const uint16_t length = STR_CopyN(buffer, reinterpret_cast<const char*>(text), size);
  RES_Release(&ref);
  return length;
}

uint16_t RES_FormatStringArgs(char* buffer, uint16_t size, uint32_t idOrName, const StrArg* args,
                              size_t count) {
  if (!buffer || size == 0) return 0;
  ResRef ref = nullptr;
  const uint8_t* format = RES_Get(&ref, RES_TYPE_STRING, idOrName);
  if (!format) return 0;
  // The formatter's limit leaves out the NUL, hence size - 1; a size of 0, turned away above,
  // would wrap to 65535. Arguments past the eighth are ignored.
  const uint16_t length = STR_FormatArgs(buffer, uint16_t(size - 1), reinterpret_cast<const char*>(format), args,
                                         count < RES_MAX_ARGUMENTS ? count : RES_MAX_ARGUMENTS);
  RES_Release(&ref);
  return length;
}

int32_t RES_MenuCount(const uint8_t* bar, uint32_t size) {
  if (!bar || size < kBarHeaderSize) return -1;
  const uint16_t count = BE_Read16(bar + kBarMenuCountOffset);
  // The header and every pull-down record must fit: three menus need 32 + 3 * 34 = 134 bytes.
  return kBarHeaderSize + uint64_t(count) * kPullDownSize <= size ? count : -1;
}

bool RES_MenuRead(const uint8_t* bar, uint32_t size, uint16_t menu, ResMenu* out) {
  PullDown pullDown{};
  // Read into a local first, so that *out stays untouched on failure.
  if (!out || !PullDownRead(bar, size, menu, &pullDown)) return false;
  *out = pullDown.menu;
  return true;
}

bool RES_MenuItemRead(const uint8_t* bar, uint32_t size, uint16_t menu, uint16_t item, ResMenuItem* out) {
  PullDown pullDown{};
  // PullDownRead has shown that the whole item array lies inside the body, so an index below
  // itemCount is enough to reach the item's eight bytes.
  if (!out || !PullDownRead(bar, size, menu, &pullDown) || item >= pullDown.menu.itemCount) return false;
  const uint8_t* p = bar + pullDown.itemsOffset + item * kMenuItemSize;
  const char* text = TextAt(bar, size, BE_Read32(p + 4));
  if (!text) return false;
  *out = ResMenuItem{BE_Read16(p), p[2], text};
  return true;
}
