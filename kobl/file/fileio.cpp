// The file layer's start, its volume table, the byte-stream files (platform
// files and the RAM disk) and the 'TEXT' debug channel.
#include "file/fileio.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>

#include "file/filestate.h"
#include "file/resource.h"
#include "machine/bigendian.h"
#include "machine/debug.h"
#include "machine/listener.h"
#include "machine/memory.h"
#include "machine/state.h"
#include "machine/strings.h"
#include "machine/system.h"
#include "machine/textconv.h"

namespace {

// ScanVolume gives this mask to a platform volume and FILE_ScanVolumes gives the next one to the
// RAM disk; FILE_VolumeFlags hands them out, and callers test single bits such as
// FILE_FLAG_COPY_DESTINATION.
constexpr uint32_t kFolderFlags = 0x8E776F;
constexpr uint32_t kRamDiskFlags = 0x8E7760;

// The place in this table is the volume number, so the order matters: volume 0 is the one that
// gets the program folder, and the card must stay last because FILE_CardVolume answers with count
// - 1.
constexpr SysFolder kVolumeFolders[FILE_PLATFORM_VOLUMES] = {SYS_FOLDER_DATA, SYS_FOLDER_DOCUMENTS,
                                                              SYS_FOLDER_CARD};
// Indexed by the same volume number as kVolumeFolders, so the two tables must be changed together.
constexpr const char* kDefaultLabels[FILE_PLATFORM_VOLUMES] = {"Application Data", "My Documents",
                                                               "Storage Card"};
constexpr char kRamDiskLabel[] = "RAMDISK";
constexpr char kVolumeNameFile[] = "VOLUME.NAM";
constexpr int32_t kVolumeNameCountAt = 4;

constexpr char kDebugFileName[] = "KOBL Debug Output.txt";
// The debug module's code for a debug text file that cannot be opened.
constexpr ErrCode kDebugFileUnavailable = ERR_DBG_NOT_STARTED;

constexpr char kNoResourcesTitle[] = "Error";
constexpr char kNoResourcesText[] =
    "Cannot read resource data.  Make sure the program is in main memory, not an external storage card.";
// The last 12 bytes of the program file: the tag 'TRES', then the directory's offset and its size,
// each a big-endian 32-bit number.
constexpr int32_t kTrailerSize = 12;
constexpr uint32_t kDirectoryEntrySize = 16;


// Lengths and positions are kept in 32 bits with -1 for "unknown". A platform answer of
// 2147483648, one above INT32_MAX, therefore becomes -1, as does a negative error.
int32_t FitsOrUnknown(int64_t value) { return value >= 0 && value <= INT32_MAX ? int32_t(value) : -1; }

// ---------------------------------------------------------------------------
// Volumes

// The root path is the native folder narrowed to 8-bit text, ending in '/'.
// A folder whose name 8-bit text cannot hold (characters beyond Latin-1)
// would be reached under another name, so such a volume gets no root and
// fails like a missing card.
bool SetRoot(FileVolume& volume, const char* native) {
  WideChar wide[FILE_ROOT_MAX + 1];
  const size_t units = SYS_NativeToWide(native, wide, std::size(wide));
  // The longest path taken has FILE_ROOT_MAX - 1 units, so adding a slash brings it to
  // FILE_ROOT_MAX characters at most.
  if (units == 0 || units >= FILE_ROOT_MAX) return false;
  if (!FILE_NarrowExact(wide, volume.rootPath, FILE_ROOT_MAX)) return false;
  // The count of wide units also indexes the narrowed text, which relies on one 8-bit character
  // for each unit.
  if (volume.rootPath[units - 1] != '/') STR_Cat(volume.rootPath, "/");
  return true;
}

// "!" on the first volume: the folder named after the program file.
void SetProgramFolder(FileVolume& volume) {
  // Each failure here just returns: programFolder stays empty, as ScanVolume left it, and the
  // volume itself remains usable.
  WideChar wide[FILE_PATH_MAX + 1];
  char name[FILE_PATH_MAX + 1];
  SYS_NativeToWide(SYS_ProgramName(), wide, std::size(wide));
  if (!FILE_NarrowExact(wide, name, sizeof name - 1) || !FILE_IsPlainName(name)) return;
  const std::string folder = std::string(volume.rootPath) + name;
  // The folder is made before its name is recorded, so programFolder is set only when the folder
  // could be created.
  if (folder.size() > FILE_PATH_MAX || !SYS_DirCreateAll(FILE_Widen(folder.c_str()).text)) return;
  STR_Copy(volume.programFolder, name);
  STR_Cat(volume.programFolder, "/");
}

void ScanVolume(FileVolume& volume, SysFolder folder) {
  // The whole entry starts afresh, so a rescan also drops the current directory and the program
  // folder set before.
  volume = FileVolume{};
  volume.flags = kFolderFlags;
  volume.removable = folder == SYS_FOLDER_CARD;
  const char* native = SYS_FolderPath(folder);
  // An empty platform path or one SetRoot refuses leaves hasRoot false; the volume still keeps its
  // number and flags.
  volume.hasRoot = native[0] != '\0' && SetRoot(volume, native);
  // A missing card is not made up as an empty folder.
  if (volume.hasRoot && !volume.removable) SYS_DirCreateAll(FILE_Widen(volume.rootPath).text);
}

// Insertion and ejection share this handler and its arguments go unused: either event rebuilds the
// whole volume table from the platform's folder paths.
int32_t RescanOnCardEvent(FourCharCode, uintptr_t, uintptr_t, uintptr_t) {
  FILE_ScanVolumes();
  return 0;
}

// On success the position stands just behind the two bytes, and ParseVolumeName reads on from
// there without a seek. On failure the value is left untouched.
ErrCode ReadBigEndian16At(FileRef* file, int32_t at, int32_t length, uint16_t* value) {
  uint8_t bytes[2];
  // The sum is taken in 64 bits so that a large offset cannot wrap. In a file of 6 bytes, offset 4
  // is the last that passes.
  if (int64_t(at) + 2 > length) return ERR_FILE_SHORT_READ;
  FILE_Seek(file, at, 0);
  if (FILE_Read(file, bytes, 2) != 2) return ERR_FILE_SHORT_READ;
  *value = BE_Read16(bytes);
  return ERR_NONE;
}

// The label of VOLUME.NAM: past 4 bytes and a counted skip, a byte length
// and that many bytes of big-endian 16-bit characters. Every count must
// stay inside the file.
bool ParseVolumeName(FileRef* file, char* out, uint16_t size) {
  // With a skip of 10, the byte length sits at 4 + 2 + 10 = 16 and the text starts at 18. A byte
  // length of 14 then means 7 characters, and the file must have at least 32 bytes.
  const int32_t length = FILE_Size(file);
  uint16_t skip = 0, bytes = 0;
  if (ReadBigEndian16At(file, kVolumeNameCountAt, length, &skip) != ERR_NONE) return false;
  const int32_t lengthAt = kVolumeNameCountAt + 2 + skip;
  if (ReadBigEndian16At(file, lengthAt, length, &bytes) != ERR_NONE) return false;
  if (int64_t(lengthAt) + 2 + bytes > length) return false;
  // One place is kept for the closing NUL, so size must not be 0; FILE_VolumeLabel has that
  // checked first. An odd byte length loses its last byte in the halving.
  const size_t chars = std::min<size_t>(bytes / 2, size - 1u);
  std::array<uint8_t, 128> chunk;
  size_t done = 0;
  while (done < chars) {
    // The chunk holds 64 characters, so a label of 100 is read as 64 and then 36.
    const size_t take = std::min(chars - done, chunk.size() / 2);
    // A failure here can leave part of the label in out, which is why FILE_VolumeLabel writes the
    // default label again.
    if (FILE_Read(file, chunk.data(), int32_t(take * 2)) != int32_t(take * 2)) return false;
    for (size_t i = 0; i < take; ++i) {
      out[done + i] = char(STR_NarrowChar(WideChar(BE_Read16(&chunk[2 * i]))));
    }
    done += take;
  }
  out[chars] = '\0';
  return true;
}

// ---------------------------------------------------------------------------
// The program file's resource directory

void ReportNoResources() {
  const WideChar* title = STR_ToWideTemp(kNoResourcesTitle);
  SYS_MessageBox(title, STR_ToWideTemp(kNoResourcesText));
}

// False when the resource data cannot be read; a file without a stream
// (no 'TRES' trailer) is no failure.
bool ReadResourceDirectory(FileState& state, FileRef* file) {
  uint8_t trailer[kTrailerSize];
  const int64_t length = FILE_Size(file);
  // In a file shorter than the trailer the target would be negative, so FILE_Seek leaves the
  // position at 0. The read then gets fewer than 12 bytes, which counts as having no trailer; an
  // empty file gives 0 bytes and counts as a failure.
  FILE_Seek(file, -kTrailerSize, 2);
  const int32_t got = FILE_Read(file, trailer, kTrailerSize);
  if (got <= 0) return false;
  if (got < kTrailerSize || BE_Read32(trailer) != FCC("TRES")) return true;
  const uint32_t offset = BE_Read32(trailer + 4);
  const uint32_t size = BE_Read32(trailer + 8);
  const int64_t before = length - kTrailerSize;
  // The offset is tested before it is subtracted, so the room left is never negative. In a file of
  // 1012 bytes the data ends at 1000: offset 900 with size 96 passes, while size 112 exceeds the
  // 100 bytes left.
  if (size == 0 || size % kDirectoryEntrySize != 0 || offset > before || size > before - offset) return false;
  uint8_t* directory = nullptr;
  if (MEM_Alloc(&directory, int32_t(size), 0, 0, 0, MEM_HERE) != ERR_NONE) return false;
  FILE_Seek(file, int32_t(offset), 0);
  // A directory read in part is freed again, so the state receives either the whole of it or
  // nothing.
  if (FILE_Read(file, directory, int32_t(size)) != int32_t(size)) {
    MEM_Free(&directory, 0, MEM_HERE);
    return false;
  }
  // Ownership passes to the state here; FILE_Shutdown frees the block.
  state.resourceDirectory = directory;
  state.resourceDirectorySize = size;
  return true;
}

// This needs the volume table and the program's path to be in place, since it opens the file
// through FILE_Open. A failure is shown to the user but does not stop the start.
void LoadResourceDirectory(FileState& state) {
  FileRef* file = nullptr;
  const bool read = FILE_Open(&file, 0, ":", state.programFile, FILE_MODE_READ) == ERR_NONE &&
                    ReadResourceDirectory(state, file);
  FILE_Close(&file);
  if (!read) ReportNoResources();
}

void SetProgramFile(FileState& state) {
  WideChar wide[FILE_PATH_MAX + 2];
  SYS_NativeToWide(SYS_ProgramFile(), wide, std::size(wide));
  // A path that 8-bit text cannot hold exactly becomes empty rather than approximate, because an
  // altered path could name a different file.
  if (!FILE_NarrowExact(wide, state.programFile, sizeof state.programFile)) state.programFile[0] = '\0';
}

// ---------------------------------------------------------------------------
// The RAM disk

bool IsRamFile(const FileRef& file) { return file.volume == FILE_RAM_DISK; }

// The length belongs to the one shared RAM file, so it is taken from the state; the object's own
// copy serves only when the layer is no longer running.
int32_t RamDiskLength(const FileRef& file) {
  const FileState* state = FILE_StateFind();
  return state ? state->ramLength : file.length;
}

ErrCode OpenRamDisk(FileState& state, FileRef& file, FileMode mode) {
  // The RAM disk holds a single file. Opening for writing discards its content whatever its name
  // was, while the other modes succeed only if the name matches the one held.
  if (mode == FILE_MODE_WRITE) {
    MEM_Free(&state.ramData, 0, MEM_HERE);
    state.ramLength = 0;
    STR_Copy(state.ramName, file.name);
  } else if (!FILE_RamDiskHolds(state, file.name)) {
    return ERR_FILE_OPEN;
  }
  file.length = state.ramLength;
  return ERR_NONE;
}

int32_t RamRead(FileRef& file, void* buffer, int32_t n) {
  const FileState* state = FILE_StateFind();
  if (!state || file.mode == FILE_MODE_WRITE) return 0;
  // Another object may have cut the file below this position, so the difference can be negative;
  // it then counts as nothing to read.
  const int32_t available = std::max(state->ramLength - file.position, 0);
  const int32_t count = std::min(n, available);
  if (count > 0) std::memcpy(buffer, state->ramData + file.position, size_t(count));
  file.position += count;
  file.length = state->ramLength;
  return count;
}

// Makes room for `end` bytes without changing ramLength, so a failure leaves the file as it was.
bool RamReserve(FileState& state, int64_t end) {
  const int32_t capacity = MEM_Size(state.ramData);
  if (end <= capacity) return true;
  if (end > MEM_MAX_BLOCK_SIZE) return false;
  // Doubling keeps a run of small writes from resizing each time. With a capacity of 1000, an end
  // of 1001 asks for 2000 and an end of 5000 asks for 5000, both capped at MEM_MAX_BLOCK_SIZE.
  const int64_t doubled = std::max<int64_t>(end, int64_t(capacity) * 2);
  const auto grown = int32_t(std::min<int64_t>(doubled, MEM_MAX_BLOCK_SIZE));
  if (!state.ramData) return MEM_Alloc(&state.ramData, grown, 0, MEM_ZERO_FILL, 0, MEM_HERE) == ERR_NONE;
  return MEM_Resize(&state.ramData, grown, 0, MEM_ZERO_FILL, 0, MEM_HERE) == ERR_NONE;
}

int32_t RamWrite(FileRef& file, const void* buffer, int32_t n) {
  FileState* state = FILE_StateFind();
  if (!state || file.mode == FILE_MODE_READ) return 0;
  // Summed in 64 bits, as position plus n may exceed the 32-bit range; RamReserve then refuses it
  // and nothing at all is written.
  const int64_t end = int64_t(file.position) + n;
  if (!RamReserve(*state, end)) return 0;
  // Bytes past the end may be left from before a cut; a gap reads as zeros.
  if (file.position > state->ramLength) {
    std::memset(state->ramData + state->ramLength, 0, size_t(file.position - state->ramLength));
  }
  std::memcpy(state->ramData + file.position, buffer, size_t(n));
  // The cast is in range because RamReserve has already held the end to MEM_MAX_BLOCK_SIZE.
  file.position = int32_t(end);
  state->ramLength = std::max(state->ramLength, file.position);
  file.length = state->ramLength;
  return n;
}

ErrCode RamSetSize(FileRef& file, int32_t length) {
  FileState* state = FILE_StateFind();
  // The RAM file can be cut but not lengthened this way; it grows through RamWrite alone.
  if (!state || length > state->ramLength) return ERR_FILE_FAILED;
  // The block keeps its size and old bytes, which is why RamWrite clears any gap it writes beyond.
  state->ramLength = length;
  file.length = length;
  // Just this object's position is pulled back; others may stay past the end, where RamRead gives
  // them nothing.
  file.position = std::min(file.position, length);
  return ERR_NONE;
}

// ---------------------------------------------------------------------------
// Platform files

// While the file is under change in this program, every object opened on
// it works on the copy that the change will put in its place.
ErrCode OpenPlatformFile(FileState& state, FileRef& file, const char* directory, const char* name, FileMode mode) {
  if (FILE_PlatformPath(file.volume, file.path, directory, name) != ERR_NONE) return ERR_FILE_OPEN;
  // file.path keeps the file's real path even when the scratch file is what gets opened, since
  // changes and other objects on the same file are found by that path.
  char served[FILE_PATH_MAX + 1];
  STR_Copy(served, file.path);
  if (FILE_ChangeOf(state, file.path)) {
    FILE_ScratchPath(file.path, served, sizeof served);
  } else if (mode == FILE_MODE_UPDATE) {
    // With no change under way here, a scratch file beside the file can be a leftover, so it is
    // dealt with before this open may need one of its own.
    FILE_ChangeRecover(file);
  }
  // Only FILE_MODE_UPDATE starts a missing file as a change: it is built in the scratch file and
  // appears under its own name at the commit. The other modes leave a missing file to
  // SYS_FileOpen.
  const bool created = mode == FILE_MODE_UPDATE && !FILE_ChangeOf(state, file.path) &&
                       !SYS_PathInfo(FILE_Widen(file.path).text, nullptr);
  if (created) {
    if (!FILE_ChangeBeginNew(file)) return ERR_FILE_OPEN;
  } else {
    // Links are not followed on a removable volume.
    file.handle = SYS_FileOpen(FILE_Widen(served).text, FILE_PLATFORM_MODES[mode], !FILE_OnSharedVolume(file.volume));
  }
  if (file.handle == SYS_FILE_NONE) return ERR_FILE_OPEN;
  file.length = FitsOrUnknown(SYS_FileLength(file.handle));
  file.pathHash = FILE_PathHash(file.path);
  return ERR_NONE;
}

// Moves the cached position after a transfer; an unknown one stays unknown.
// Only a write moves the end: a read that finds nothing past the end
// leaves it where it is.
void Advance(FileRef& file, int64_t moved, bool wrote) {
  if (file.position < 0) return;
  file.position = FitsOrUnknown(int64_t(file.position) + moved);
  // With length 110, a write of 20 bytes at 100 moves the position and the length to 120. An
  // unknown length stays unknown.
  if (wrote && file.length >= 0 && file.position > file.length) file.length = file.position;
}

// position is where the caller stands, platformPosition where the descriptor is believed to stand;
// after a failed transfer neither can be relied on.
void LosePosition(FileRef& file) {
  file.position = -1;
  file.platformPosition = -1;
}

// The position, asking the platform when it is unknown (-1 when even the
// platform cannot tell).
int32_t KnownPosition(FileRef& file) {
  if (file.position < 0 && !IsRamFile(file)) {
    // A seek of 0 from the current place asks for the position without moving the descriptor.
    file.position = FitsOrUnknown(SYS_FileSeek(file.handle, 0, 1));
    file.platformPosition = file.position;
  }
  return file.position;
}

// The platform's answer is returned as it comes, possibly negative, and is not stored in
// file.length.
int64_t EndPosition(FileRef& file) {
  if (IsRamFile(file)) return RamDiskLength(file);
  return file.length >= 0 ? file.length : SYS_FileLength(file.handle);
}

// Puts the descriptor where the next transfer belongs. With the position
// unknown the transfer happens wherever the descriptor stands.
bool SyncPlatform(FileRef& file) {
  // Seeks are delayed until here, so transfers that follow one another need no platform seek
  // between them.
  if (file.position < 0 || file.platformPosition == file.position) return true;
  if (SYS_FileSeek(file.handle, file.position, 0) != file.position) {
    // After a failed seek the descriptor may stand anywhere, so the next transfer has to seek
    // again.
    file.platformPosition = -1;
    return false;
  }
  file.platformPosition = file.position;
  return true;
}

// ---------------------------------------------------------------------------
// Read pages

size_t SlotOf(int32_t at) { return size_t(at / FILE_PAGE_SIZE) % FILE_PAGE_COUNT; }

// The page hit last is tried first, as small reads tend to stay in one page; otherwise `at` can be
// in no slot but its own. A page counts only up to its valid bytes, so a short page at the end of
// the file misses beyond them.
FilePage* PageHolding(FilePages& pages, int32_t at) {
  for (const size_t slot : {pages.lastHit, SlotOf(at)}) {
    FilePage* page = &pages.pages[slot];
    if (page->base >= 0 && at >= page->base && at < page->base + page->valid) {
      pages.lastHit = slot;
      return page;
    }
  }
  return nullptr;
}

FilePages* PagesOf(FileRef& file) {
  // A failed allocation is remembered, so later reads go to the platform directly instead of
  // trying again each time.
  if (file.pages || file.pagesUnavailable) return file.pages;
  if (MEM_Alloc(&file.pages, sizeof(FilePages), 0, 0, 0, MEM_HERE) != ERR_NONE) {
    file.pagesUnavailable = true;
    return nullptr;
  }
  // The block comes without a zero fill, so each slot is marked empty (base -1) and each byte
  // pointer set to null before use. SlotBytes allocates the bytes when a slot is first needed.
  for (FilePage& page : file.pages->pages) page = FilePage{-1, 0};
  std::fill(std::begin(file.pages->bytes), std::end(file.pages->bytes), nullptr);
  file.pages->lastHit = 0;
  return file.pages;
}

// The page bytes are separate blocks reached only through file.pages, so they have to go first.
void FreePages(FileRef& file) {
  if (!file.pages) return;
  for (uint8_t*& bytes : file.pages->bytes) {
    if (bytes) MEM_Free(&bytes, 0, MEM_HERE);
  }
  MEM_Free(&file.pages, 0, MEM_HERE);
}

// The bytes of the slot that the page holding `at` goes into; null when
// they cannot be allocated (the read then goes to the platform).
uint8_t* SlotBytes(FilePages& pages, int32_t at) {
  // A reference, so that the new block is kept in the slot and reused by later pages that fall
  // there.
  uint8_t*& bytes = pages.bytes[SlotOf(at)];
  if (!bytes && MEM_Alloc(&bytes, FILE_PAGE_SIZE, 0, 0, 0, MEM_HERE) != ERR_NONE) bytes = nullptr;
  return bytes;
}

// Reads the page that holds `at` from the platform into its slot, whose
// bytes exist; null when the platform fails.
FilePage* FillPage(FileRef& file, FilePages& pages, int32_t at) {
  const size_t slot = SlotOf(at);
  FilePage& page = pages.pages[slot];
  // The read overwrites the slot's bytes, so the old page is given up first; if the seek or read
  // fails, the slot stays empty instead of naming bytes it no longer holds.
  page.base = -1;
  // Rounds down to the start of the page: an `at` of 2 * FILE_PAGE_SIZE + 5 gives 2 *
  // FILE_PAGE_SIZE.
  const int32_t base = at - at % FILE_PAGE_SIZE;
  const int32_t wanted = file.position;
  // SyncPlatform seeks to file.position, so the page's start is lent to it for the call. The
  // caller's position must be back afterwards, because Advance adds the bytes read to it.
  file.position = base;
  const bool synced = SyncPlatform(file);
  file.position = wanted;
  if (!synced) return nullptr;
  const int64_t got = SYS_FileRead(file.handle, pages.bytes[slot], FILE_PAGE_SIZE);
  if (got < 0) return nullptr;
  file.platformPosition = FitsOrUnknown(int64_t(base) + got);
  // Fewer bytes than a full page, even none, still make a page; its short valid count is how
  // ReadThroughPages recognises the end of the file.
  page = FilePage{base, int32_t(got)};
  pages.lastHit = slot;
  return &page;
}

// Reads at the known position through the pages; -1 when the platform
// fails.
int64_t ReadThroughPages(FileRef& file, FilePages& pages, uint8_t* out, int32_t n) {
  int32_t done = 0;
  while (done < n) {
    const int32_t at = file.position + done;
    FilePage* page = PageHolding(pages, at);
    // A long remainder goes straight into the caller's buffer, as does a read whose slot has no
    // memory. Pages further on can be passed over, since writes go both to the platform and into
    // the pages.
    if (!page && (n - done >= FILE_DIRECT_READ_MIN || !SlotBytes(pages, at))) {
      const int32_t wanted = file.position;
      file.position = at;
      const bool synced = SyncPlatform(file);
      file.position = wanted;
      const int64_t got = synced ? SYS_FileRead(file.handle, out + done, size_t(n - done)) : -1;
      // A failure discards the count of what was already copied: the read as a whole fails, and
      // FILE_Read then gives up the position.
      if (got < 0) return -1;
      file.platformPosition = FitsOrUnknown(int64_t(at) + got);
      // This one platform read covers all that remained, so a short result ends the read rather
      // than looping.
      return done + got;
    }
    if (!page) page = FillPage(file, pages, at);
    if (!page) return -1;
    const int32_t available = page->base + page->valid - at;
    if (available <= 0) break;  // the end of the file
    const int32_t take = std::min(available, n - done);
    // The page's distance from the start of the array is its slot number, which finds its bytes.
    std::memcpy(out + done, pages.bytes[page - pages.pages] + (at - page->base), size_t(take));
    done += take;
  }
  return done;
}

// Written bytes go into every page that holds their place; a page they
// would extend past a gap is dropped instead.
void WriteIntoPages(FilePages* pages, int64_t at, const uint8_t* bytes, int64_t count) {
  if (!pages) return;
  for (size_t i = 0; i < FILE_PAGE_COUNT; ++i) {
    FilePage& page = pages->pages[i];
    if (page.base < 0) continue;
    const int64_t pageEnd = int64_t(page.base) + FILE_PAGE_SIZE;
    // The part of the write that falls inside this page; a write across two pages is handled once
    // for each of them.
    const int64_t from = std::max<int64_t>(at, page.base), to = std::min(at + count, pageEnd);
    if (from >= to) continue;
    // If a page has 100 valid bytes, a write starting at its byte 100 extends it, but one starting
    // at 150 would leave bytes 100 to 149 unknown.
    if (from > page.base + page.valid) {
      page.base = -1;
      continue;
    }
    std::memcpy(pages->bytes[i] + (from - page.base), bytes + (from - at), size_t(to - from));
    page.valid = std::max(page.valid, int32_t(to - page.base));
  }
}

void DropPages(FilePages* pages, int64_t from, int64_t to) {
  if (!pages) return;
  for (FilePage& page : pages->pages) {
    // Drops pages that overlap the range from `from` up to but not including `to`. The page's full
    // size is used, not its valid bytes, because a failed write may have changed the file just
    // past them.
    if (page.base >= 0 && page.base < to && int64_t(page.base) + FILE_PAGE_SIZE > from) page.base = -1;
  }
}

// A new end: pages cut by it, and pages that had met the old end and may
// now go on, are dropped.
void DropPagesAtEnd(FilePages* pages, int64_t length) {
  if (!pages) return;
  for (FilePage& page : pages->pages) {
    if (page.base >= 0 && (page.base + page.valid > length || page.valid < FILE_PAGE_SIZE)) page.base = -1;
  }
}

// Calls visit for the file and every other object open on the same file.
template <typename Visit>
void ForEachView(FileRef& file, Visit visit) {
  // The file itself comes first and is visited even when the layer has been shut down and its
  // state is null.
  visit(file);
  const FileState* state = file.state;
  if (!state) return;
  for (FileRef* other = state->liveFiles; other; other = other->liveNext) {
    if (other != &file && FILE_SameFile(*other, file)) visit(*other);
  }
}

// After a write of `put` bytes (-1: failed, what reached the file is
// unknown) at `at` (-1: unknown place).
void NoteWrite(FileRef& file, int64_t at, const void* bytes, int32_t asked, int64_t put) {
  // Stays -1 when nothing was written or the place is unknown, which below makes the other
  // objects' lengths unknown too, to be asked for again.
  const int64_t end = at >= 0 && put > 0 ? at + put : -1;
  ForEachView(file, [&](FileRef& view) {
    // Raised even for a failed write, since part of it may have reached the file; anyone comparing
    // FILE_ContentVersion then reads afresh.
    ++view.version;
    if (at < 0) {
      DropPages(view.pages, 0, INT64_MAX);
    } else if (put < 0) {
      DropPages(view.pages, at, at + asked);
    } else {
      WriteIntoPages(view.pages, at, static_cast<const uint8_t*>(bytes), put);
    }
    // The writer's own length is kept by Advance or RamWrite.
    if (&view == &file) return;
    if (end < 0) {
      view.length = -1;
    } else if (view.length >= 0 && end > view.length) {
      view.length = int32_t(end);
    }
  });
}

// Unlike NoteWrite, this sets the length of the calling object as well; positions stay where they
// are.
void NoteNewLength(FileRef& file, int32_t length) {
  ForEachView(file, [&](FileRef& view) {
    ++view.version;
    DropPagesAtEnd(view.pages, length);
    view.length = length;
  });
}

void LinkLive(FileState& state, FileRef& file) {
  file.liveNext = state.liveFiles;
  file.livePrev = nullptr;
  if (state.liveFiles) state.liveFiles->livePrev = &file;
  state.liveFiles = &file;
}

void UnlinkLive(FileState& state, FileRef& file) {
  bool linked = false;
  // The list is searched before the links are used: an object opened before a shutdown can be
  // closed under a later state, and its old links may lead to objects already freed.
  for (FileRef* live = state.liveFiles; live && !linked; live = live->liveNext) linked = live == &file;
  if (!linked) return;
  if (file.livePrev) {
    file.livePrev->liveNext = file.liveNext;
  } else {
    state.liveFiles = file.liveNext;
  }
  if (file.liveNext) file.liveNext->livePrev = file.livePrev;
}

// Gives FILE_OPEN_SLOTS, one past the last index, when no slot is free.
size_t FreeSlot(const FileState& state) {
  const auto slot = std::find(std::begin(state.openFiles), std::end(state.openFiles), nullptr);
  return size_t(slot - std::begin(state.openFiles));
}

ErrCode WriteAll(FileRef* file, const char* text, int32_t length) {
  // An empty text counts as success: FILE_Write returns 0 for it, which equals its length.
  return FILE_Result(FILE_Write(file, text, length) == length, ERR_FILE_WRITE);
}

// ---------------------------------------------------------------------------
// The 'TEXT' debug channel

// The first volume from the start volume on that may take the file, or
// FILE_RAM_DISK (never one of them) when none may.
VolumeIndex DebugVolume(const FileState& state, int16_t startVolume) {
  const int16_t count = state.volumeCount;
  for (int16_t i = 0; i < count; ++i) {
    // Adding count makes a negative start usable. With 3 volumes and a start of -1 the order is 2,
    // 0, 1. With no volumes the loop does not run, so there is no division by zero.
    const auto volume = VolumeIndex(((startVolume % count) + count + i) % count);
    if (state.volumes[volume].flags & FILE_FLAG_COPY_DESTINATION) return volume;
  }
  return FILE_RAM_DISK;
}

ErrCode WriteDebugLine(const char* text, int16_t startVolume, int16_t line, int16_t lastLine) {
  const FileState* state = FILE_StateFind();
  // Without the layer, or without a volume that takes the file, the line is dropped and no error
  // is reported.
  if (!state) return ERR_NONE;
  const VolumeIndex volume = DebugVolume(*state, startVolume);
  if (volume == FILE_RAM_DISK) return ERR_NONE;
  FileRef* file = nullptr;
  // Lines are only ever added at the end, which needs no change as a whole.
  if (FILE_Open(&file, volume, "!", kDebugFileName, FILE_MODE_WRITE) != ERR_NONE) return kDebugFileUnavailable;
  std::string bytes;
  // Text with the same line number as the text before it continues that line, unless the number is
  // -1.
  if (line != lastLine || line == -1) bytes += '\n';
  for (const char* c = text; *c; ++c) {
    // A line feed inside the text goes out as carriage return and line feed, so "a\nb" takes four
    // bytes.
    if (*c == '\n') bytes += '\r';
    bytes += *c;
  }
  FILE_Seek(file, 0, 2);
  FILE_Write(file, bytes.data(), int32_t(bytes.size()));
  FILE_Close(&file);
  return ERR_NONE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared with the layer's other files

FileState* FILE_StateFind() { return SYS_StateFind<FileState>(FILE_STATE_KEY); }

// The 32-bit FNV-1a hash, used as a quick first test; equal hashes still need the paths compared.
// The cast to uint8_t gives characters above 0x7F the same value whether char is signed or not.
uint32_t FILE_PathHash(const char* path) {
  uint32_t hash = 2166136261u;
  for (const char* c = path; *c; ++c) hash = (hash ^ uint8_t(*c)) * 16777619u;
  return hash;
}

bool FILE_SameFile(const FileRef& a, const FileRef& b) {
  // The RAM disk holds a single file, so two objects on it are on the same file whatever their
  // names.
  if (IsRamFile(a) || IsRamFile(b)) return IsRamFile(a) && IsRamFile(b);
  return a.pathHash == b.pathHash && std::strcmp(a.path, b.path) == 0;
}

// For an object whose descriptor now leads to other content. Its position is kept, and the unknown
// platformPosition makes the next transfer seek there.
void FILE_ForgetContent(FileRef& file) {
  ++file.version;
  DropPages(file.pages, 0, INT64_MAX);
  file.length = file.handle == SYS_FILE_NONE ? -1 : FitsOrUnknown(SYS_FileLength(file.handle));
  file.platformPosition = -1;
}

// The RAM disk's number lies outside the volumes array and has an entry of its own; other numbers
// outside the table give null, which callers use as their check of a volume.
FileVolume* FILE_VolumeEntry(FileState& state, VolumeIndex volume) {
  if (volume == FILE_RAM_DISK) return &state.ramDisk;
  return volume >= 0 && volume < state.volumeCount ? &state.volumes[volume] : nullptr;
}

bool FILE_OnSharedVolume(VolumeIndex volume) {
  FileState* state = FILE_StateFind();
  const FileVolume* entry = state ? FILE_VolumeEntry(*state, volume) : nullptr;
  return entry && entry->removable;
}

ErrCode FILE_ShareFolder(VolumeIndex volume, const char* directory) {
  // The card is guarded as a whole already, and its folder is never made.
  if (FILE_OnSharedVolume(volume)) return ERR_NONE;
  char path[FILE_PATH_MAX + 1];
  if (volume == FILE_RAM_DISK || FILE_PlatformPath(volume, path, directory, nullptr) != ERR_NONE) return ERR_FILE_FAILED;
  const FileWidePath folder = FILE_Widen(path);
  // Made as the user's own folders are: below it nothing is followed.
  if (!SYS_DirCreateAll(folder.text)) return ERR_FILE_WRITE;
  SYS_FolderShare(folder.text);
  return ERR_NONE;
}

bool FILE_RamDiskHolds(const FileState& state, const char* name) {
  char kept[FILE_NAME_MAX + 1];
  // FILE_Open cuts a long name before OpenRamDisk stores it, so the name asked for is cut as well
  // before the two are compared.
  STR_CopyN(kept, name, sizeof kept);
  return state.ramName[0] != '\0' && STR_Compare(state.ramName, kept) == 0;
}

// ---------------------------------------------------------------------------
// Start and volumes

ErrCode FILE_Init() {
  if (FileState* running = FILE_StateFind()) {
    // Further starts are only counted. After two calls useCount is 1, so the first FILE_Shutdown
    // lowers it to 0 and the second one ends the layer.
    ++running->useCount;
    return ERR_NONE;
  }
  FileState* state = nullptr;
  if (SYS_StateNew(&state, FILE_STATE_KEY, sizeof(FileState)) != ERR_NONE) return ERR_FILE_NOT_STARTED;
  SYS_ListenerAdd(FCC("INSR"), RescanOnCardEvent, 0);
  SYS_ListenerAdd(FCC("EJCT"), RescanOnCardEvent, 0);
  SetProgramFile(*state);
  RES_CacheFlush();
  // The volumes have to be known before the debug channel and the resource directory, as both open
  // files on them.
  FILE_ScanVolumes();
  DBG_SinkSet(FCC("TEXT"), WriteDebugLine);
  LoadResourceDirectory(*state);
  return ERR_NONE;
}

void FILE_Shutdown() {
  FileState* state = FILE_StateFind();
  if (!state) return;
  if (state->useCount > 0) {
    --state->useCount;
    return;
  }
  // The channel goes first: a commit that fails prints a message, and WriteDebugLine would open a
  // file in a state that is being taken down.
  DBG_SinkSet(FCC("TEXT"), nullptr);
  for (FileChange& change : state->changes) {
    // Changes still pending are saved while the open objects are on the live list, because a
    // failed commit goes through that list to move them back to the old file.
    if (change.active) FILE_ChangeCommit(*state, change);
  }
  RES_CacheFlush();
  SYS_ListenerRemove(FCC("INSR"), RescanOnCardEvent);
  SYS_ListenerRemove(FCC("EJCT"), RescanOnCardEvent);
  MEM_Free(&state->resourceDirectory, 0, MEM_HERE);
  MEM_Free(&state->ramData, 0, MEM_HERE);
  // Objects still open belong to their holders and are not closed here. Clearing their state keeps
  // them from using it once it is deleted.
  for (FileRef* live = state->liveFiles; live; live = live->liveNext) live->state = nullptr;
  SYS_StateDelete(FILE_STATE_KEY);
}

void FILE_ScanVolumes() {
  FileState* state = FILE_StateFind();
  if (!state) return;
  // Only the volume entry is renewed; the RAM file's data, length and name stay.
  state->ramDisk = FileVolume{};
  state->ramDisk.flags = kRamDiskFlags;
  // Emptying the slots closes nothing: the objects stay on the live list, and FILE_Close also
  // works for one that has no slot.
  std::fill(std::begin(state->openFiles), std::end(state->openFiles), nullptr);
  state->volumeCount = 0;
  for (int16_t i = 0; i < FILE_PLATFORM_VOLUMES; ++i) {
    ScanVolume(state->volumes[i], kVolumeFolders[i]);
    // A volume without a root is counted too, so volume numbers stay the same whether or not a
    // card is present.
    ++state->volumeCount;
  }
  if (state->volumes[0].hasRoot) SetProgramFolder(state->volumes[0]);
}

int16_t FILE_VolumeCount() {
  const FileState* state = FILE_StateFind();
  return state ? state->volumeCount : 0;
}

// The card is the last entry of kVolumeFolders, so three volumes give 2. The number comes back
// even when no card is inserted.
VolumeIndex FILE_CardVolume() {
  const int16_t count = FILE_VolumeCount();
  return count > 0 ? VolumeIndex(count - 1) : FILE_NO_VOLUME;
}

uint32_t FILE_VolumeFlags(VolumeIndex volume) {
  FileState* state = FILE_StateFind();
  const FileVolume* entry = state ? FILE_VolumeEntry(*state, volume) : nullptr;
  // An unknown volume has no flags, so a test for a permission fails on it.
  return entry ? entry->flags : 0;
}

ErrCode FILE_VolumeSpace(VolumeIndex volume, int32_t* used, int32_t* free, int32_t* total) {
  FileState* state = FILE_StateFind();
  if (!state) return ERR_FILE_NOT_STARTED;
  if (!FILE_VolumeEntry(*state, volume)) return ERR_FILE_BAD_VOLUME;
  char root[FILE_PATH_MAX + 1];
  uint64_t available = 0, size = 0;
  if (volume == FILE_RAM_DISK || FILE_PlatformPath(volume, root, "/", nullptr) != ERR_NONE ||
      !SYS_DiskSpace(FILE_Widen(root).text, &available, &size)) {
    return ERR_FILE_FAILED;
  }
  // Sizes beyond INT32_MAX are reported as -1. A volume of 5 GB with 1 GB available gives total
  // -1, used -1 and free 1073741824.
  const auto fit = [](uint64_t value) { return value <= uint64_t(INT32_MAX) ? int32_t(value) : -1; };
  // The available space is limited to the size, since the unsigned subtraction would otherwise
  // wrap to a huge value.
  if (used) *used = fit(size - std::min(available, size));
  if (free) *free = fit(available);
  if (total) *total = fit(size);
  return ERR_NONE;
}

ErrCode FILE_VolumeDefaultLabel(VolumeIndex volume, char* out, uint16_t size) {
  FileState* state = FILE_StateFind();
  if (!state) return ERR_FILE_NOT_STARTED;
  if (!FILE_VolumeEntry(*state, volume) || !out || size == 0) return ERR_FILE_BAD_VOLUME;
  // The volume was checked above, which keeps the index inside kDefaultLabels.
  STR_CopyN(out, volume == FILE_RAM_DISK ? kRamDiskLabel : kDefaultLabels[volume], size);
  return ERR_NONE;
}

ErrCode FILE_VolumeLabel(VolumeIndex volume, char* out, uint16_t size) {
  // The default label is written first, so out holds a usable label even when the result is
  // ERR_FAILED for a missing or unreadable name file.
  const ErrCode error = FILE_VolumeDefaultLabel(volume, out, size);
  if (error != ERR_NONE) return error;
  FileRef* file = nullptr;
  if (FILE_Open(&file, volume, "/", kVolumeNameFile, FILE_MODE_READ) != ERR_NONE) return ERR_FAILED;
  const bool read = ParseVolumeName(file, out, size);
  FILE_Close(&file);
  if (read) return ERR_NONE;
  FILE_VolumeDefaultLabel(volume, out, size);
  return ERR_FAILED;
}

ErrCode FILE_GetCurDir(VolumeIndex volume, char* out) {
  FileState* state = FILE_StateFind();
  if (!state) return ERR_FILE_NOT_STARTED;
  const FileVolume* entry = FILE_VolumeEntry(*state, volume);
  if (!entry || !out) return ERR_FILE_BAD_VOLUME;
  // No size is passed, so the caller's buffer must have room for the whole current directory.
  STR_Copy(out, entry->currentDir);
  return ERR_NONE;
}

ErrCode FILE_SetCurDir(VolumeIndex volume, const char* path) {
  FileState* state = FILE_StateFind();
  if (!state) return ERR_FILE_NOT_STARTED;
  FileVolume* entry = FILE_VolumeEntry(*state, volume);
  if (!entry || STR_Len(path) > FILE_PATH_MAX) return ERR_FILE_BAD_VOLUME;
  // The path is stored as given; whether it exists is not looked at here.
  STR_CopyN(entry->currentDir, path, sizeof entry->currentDir);
  return ERR_NONE;
}

ErrCode FILE_CleanName(VolumeIndex volume, const char* directory, const char* name, char* out) {
  if (!FILE_StateFind()) return ERR_FILE_NOT_STARTED;
  if (!out) return ERR_FILE_BAD_VOLUME;
  FileRef* file = nullptr;
  // Opening the file is the test that it exists, so out is written only for a file that can be
  // read.
  const ErrCode error = FILE_Open(&file, volume, directory, name, FILE_MODE_READ);
  if (error != ERR_NONE) return error;
  FILE_Close(&file);
  // The caller's buffer must hold FILE_PATH_MAX + 1 bytes.
  STR_CopyN(out, name, FILE_PATH_MAX + 1);
  FILE_CheckName(volume, out, true);
  return ERR_NONE;
}

// The text lies inside the state, so the pointer must not be used after FILE_Shutdown.
const char* FILE_ProgramPath() {
  const FileState* state = FILE_StateFind();
  return state ? state->programFile : "";
}

// The block remains the state's and lasts until FILE_Shutdown. With none loaded the result is null
// and the size 0.
const uint8_t* FILE_ResourceDirectory(uint32_t* size) {
  const FileState* state = FILE_StateFind();
  const bool held = state && state->resourceDirectory;
  if (size) *size = held ? state->resourceDirectorySize : 0;
  return held ? state->resourceDirectory : nullptr;
}

// ---------------------------------------------------------------------------
// Files

ErrCode FILE_Open(FileRef** out, VolumeIndex volume, const char* directory, const char* name, FileMode mode) {
  FileState* state = FILE_StateFind();
  if (!state) return ERR_FILE_NOT_STARTED;
  if (!out || mode < FILE_MODE_READ || mode > FILE_MODE_UPDATE_IN_PLACE) return ERR_FILE_BAD_VOLUME;
  *out = nullptr;
  if (!FILE_VolumeEntry(*state, volume)) return ERR_FILE_BAD_VOLUME;
  if (const ErrCode error = FILE_CheckNameArgument(directory, name)) return error;
  // The slot is looked up before anything is opened but filled only after success, so a failed
  // open leaves nothing to undo in the table.
  const size_t slot = FreeSlot(*state);
  if (slot == FILE_OPEN_SLOTS) return ERR_FILE_OPEN;
  FileRef* file = nullptr;
  // The zero fill starts position and platformPosition at 0, where a newly opened descriptor
  // stands, so the first transfer needs no seek.
  if (MEM_Alloc(&file, sizeof(FileRef), 0, MEM_ZERO_FILL, 0, MEM_HERE) != ERR_NONE) return ERR_MEM_NO_MEMORY;
  file->state = state;
  file->volume = volume;
  file->handle = SYS_FILE_NONE;
  file->mode = mode;
  file->heldRecord = -1;
  STR_CopyN(file->name, name, sizeof file->name);
  const ErrCode error = volume == FILE_RAM_DISK ? OpenRamDisk(*state, *file, mode)
                                                : OpenPlatformFile(*state, *file, directory, name, mode);
  if (error != ERR_NONE) {
    // The object is on neither the slot table nor the live list yet, so freeing it is enough.
    MEM_Free(&file, 0, MEM_HERE);
    return error;
  }
  state->openFiles[slot] = file;
  LinkLive(*state, *file);
  // OpenRamDisk has just emptied the shared file; other objects open on it must learn the new
  // length and get a new version.
  if (volume == FILE_RAM_DISK && mode == FILE_MODE_WRITE) NoteNewLength(*file, 0);
  *out = file;
  return ERR_NONE;
}

void FILE_Close(FileRef** var) {
  if (!var || !*var) return;
  FileRef* file = *var;
  // This comes before the object is unlinked and its handle closed: closing the last object in
  // update mode commits the change, and a failed commit reopens the handles of the objects on the
  // live list. The result is not passed on, so a caller that needs it calls FILE_Commit first.
  FILE_ChangeClosing(*file);
  if (FileState* state = FILE_StateFind()) {
    FileRef** const slots = state->openFiles;
    std::replace(slots, slots + FILE_OPEN_SLOTS, file, static_cast<FileRef*>(nullptr));
    for (FileRef** owner : {state->countCacheOwner, state->windowCacheOwner}) {
      // A cache that still named this object could mistake a later one allocated at the same
      // address for it.
      if (owner && *owner == file) *owner = nullptr;
    }
    UnlinkLive(*state, *file);
  }
  SYS_FileClose(file->handle);
  FreePages(*file);
  MEM_Free(var, 0, MEM_HERE);
}

int32_t FILE_Read(FileRef* file, void* buffer, int32_t n) {
  if (!file || !buffer || n <= 0) return 0;
  if (IsRamFile(*file)) return RamRead(*file, buffer, n);
  const int32_t at = file->position;
  // A write-only file fails its reads at the platform, as it always did;
  // a file read only in large pieces never needs pages.
  const bool paged = at >= 0 && file->mode != FILE_MODE_WRITE && (file->pages || n < FILE_DIRECT_READ_MIN);
  FilePages* pages = paged ? PagesOf(*file) : nullptr;
  int64_t got = -1;
  if (pages) {
    got = ReadThroughPages(*file, *pages, static_cast<uint8_t*>(buffer), n);
  } else if (SyncPlatform(*file)) {
    got = SYS_FileRead(file->handle, buffer, size_t(n));
    if (got >= 0 && at >= 0) file->platformPosition = FitsOrUnknown(int64_t(at) + got);
  }
  if (got < 0) {
    LosePosition(*file);
    // A failure looks like the end of the file to the caller, except that FILE_Tell then gives -1.
    return 0;
  }
  Advance(*file, got, false);
  return int32_t(got);
}

int32_t FILE_ReadAtSlowly(FileRef* file, int32_t at, void* buffer, int32_t n) {
  if (!file || !buffer || n <= 0 || at < 0) return 0;
  FilePages* pages = file->pages;
  FilePage* page = pages ? PageHolding(*pages, at) : nullptr;
  // When one page holds the whole range, the bytes are copied without touching the position or the
  // platform.
  if (page && FILE_PageHolds(*page, at, n)) {
    std::memcpy(buffer, pages->bytes[page - pages->pages] + (at - page->base), size_t(n));
    return n;
  }
  // The position is asked for before `at` replaces it, since an unknown one could not be put back
  // afterwards.
  const int32_t position = KnownPosition(*file);
  file->position = at;
  const int32_t got = FILE_Read(file, buffer, n);
  // Restored after a failure as well, where FILE_Read has set the position to unknown.
  file->position = position;
  return got;
}

int32_t FILE_Write(FileRef* file, const void* buffer, int32_t n) {
  if (!file || !buffer || n <= 0) return 0;
  // Taken before the transfer moves the position, because NoteWrite needs the place where the
  // bytes went.
  const int32_t at = file->position;
  if (IsRamFile(*file)) {
    const int32_t put = RamWrite(*file, buffer, n);
    NoteWrite(*file, at, buffer, n, put);
    return put;
  }
  // The first write of an update moves the object onto the scratch file and gives it another
  // handle, so this must come before SyncPlatform. If the change cannot begin, nothing is written.
  if (file->mode == FILE_MODE_UPDATE && !FILE_ChangeBegin(*file)) return 0;
  const int64_t put = SyncPlatform(*file) ? SYS_FileWrite(file->handle, buffer, size_t(n)) : -1;
  // Called for a failure too, with -1, so that pages over the range are dropped in each object on
  // the file.
  NoteWrite(*file, at, buffer, n, put);
  if (put < 0) {
    LosePosition(*file);
    return 0;
  }
  if (at >= 0) file->platformPosition = FitsOrUnknown(int64_t(at) + put);
  Advance(*file, put, true);
  return int32_t(put);
}

int16_t FILE_ReadByte(FileRef* file) {
  uint8_t byte = 0;
  // The wider result keeps the byte 255 apart from -1, which stands for the end of the file or a
  // failure.
  return FILE_Read(file, &byte, 1) == 1 ? int16_t(byte) : int16_t(-1);
}

ErrCode FILE_WriteByte(FileRef* file, uint8_t byte) {
  return FILE_Result(FILE_Write(file, &byte, 1) == 1, ERR_FILE_WRITE);
}

ErrCode FILE_PrintfArgs(FileRef* file, char* buffer, uint16_t size, const char* format, const StrArg* args,
                        size_t count) {
  if (!file) return ERR_FILE_BAD_VOLUME;
  // With a buffer the text is limited to it and may be cut; without one, a first pass measures the
  // text and a second writes it into a block of the right size.
  if (buffer) {
    if (size == 0) return ERR_NONE;
    return WriteAll(file, buffer, STR_FormatArgs(buffer, uint16_t(size - 1), format, args, count));
  }
  const uint16_t length = STR_FormatArgs(nullptr, 0, format, args, count);
  char* text = nullptr;
  if (MEM_Alloc(&text, int32_t(length) + 1, 0, 0, 0, MEM_HERE) != ERR_NONE) return ERR_MEM_NO_MEMORY;
  // The whole text is length long, so a limit one above it leaves every
  // argument whole and still ends the text inside the block.
  const uint16_t limit = length < UINT16_MAX ? uint16_t(length + 1) : length;
  const ErrCode error = WriteAll(file, text, STR_FormatArgs(text, limit, format, args, count));
  MEM_Free(&text, 0, MEM_HERE);
  return error;
}

// Returns the position before the move, not the new one: at 10, a seek of 5 from the current place
// returns 10 and moves to 15.
int32_t FILE_Seek(FileRef* file, int32_t offset, int16_t origin) {
  if (!file) return -1;
  const int32_t before = KnownPosition(*file);
  int64_t base = -1;
  if (origin == 0) base = 0;
  if (origin == 1) base = before;
  if (origin == 2) base = EndPosition(*file);
  // An origin other than 0, 1 or 2, or an end that cannot be told, leaves the position as it was.
  if (base < 0) return before;
  const int64_t target = base + offset;
  // The descriptor follows at the next transfer.
  if (target >= 0 && target <= INT32_MAX) file->position = int32_t(target);
  return before;
}

// Gives the remembered position and, unlike KnownPosition, does not ask the platform when it is
// unknown.
int32_t FILE_Tell(FileRef* file) { return file ? file->position : -1; }

// Starts at 0 and goes up with each write or new length on the same file, through whichever object
// it is made. Equal values at two moments show that no such change was noted between them.
uint32_t FILE_ContentVersion(const FileRef* file) { return file ? file->version : 0; }

int32_t FILE_Size(FileRef* file) {
  if (!file) return -1;
  if (IsRamFile(*file)) return RamDiskLength(*file);
  if (file->length >= 0) return file->length;
  const int32_t before = FILE_Seek(file, 0, 2);
  const int32_t size = FILE_Tell(file);
  FILE_Seek(file, before, 0);
  return size;
}

ErrCode FILE_SetSize(FileRef* file, int32_t length) {
  if (!file) return ERR_FILE_BAD_VOLUME;
  if (length < 0) return ERR_FILE_FAILED;
  if (IsRamFile(*file)) {
    const ErrCode error = RamSetSize(*file, length);
    if (error == ERR_NONE) NoteNewLength(*file, length);
    return error;
  }
  // As in FILE_Write, the change has to begin first, so that the scratch file is cut or extended
  // and not the file itself.
  if (file->mode == FILE_MODE_UPDATE && !FILE_ChangeBegin(*file)) return ERR_FILE_FAILED;
  if (!SYS_FileSetSize(file->handle, length)) return ERR_FILE_FAILED;
  NoteNewLength(*file, length);
  return ERR_NONE;
}

int16_t FILE_Exists(VolumeIndex volume, const char* directory, const char* name) {
  FileRef* file = nullptr;
  // The test is a real open for reading, so a file that cannot be opened, or one asked for while
  // all slots are taken, counts as absent.
  if (FILE_Open(&file, volume, directory, name, FILE_MODE_READ) != ERR_NONE) return 0;
  FILE_Close(&file);
  return 1;
}

ErrCode FILE_Delete(VolumeIndex volume, const char* directory, const char* name) {
  FileState* state = FILE_StateFind();
  if (!state) return ERR_FILE_NOT_STARTED;
  if (!FILE_VolumeEntry(*state, volume)) return ERR_FILE_BAD_VOLUME;
  if (const ErrCode error = FILE_CheckNameArgument(directory, name)) return error;
  if (volume == FILE_RAM_DISK) {
    if (!FILE_RamDiskHolds(*state, name)) return ERR_FILE_OPEN;
    // Objects still open on the RAM file find length 0 from here on, since they take it from the
    // state.
    MEM_Free(&state->ramData, 0, MEM_HERE);
    state->ramLength = 0;
    state->ramName[0] = '\0';
    return ERR_NONE;
  }
  // A pending change is committed before the deletion; left open, its later commit would rename
  // the scratch file into place and bring the deleted file back.
  FILE_ChangeSettle(volume, directory, name);
  char path[FILE_PATH_MAX + 1];
  if (FILE_PlatformPath(volume, path, directory, name) != ERR_NONE) return ERR_FILE_FAILED;
  return FILE_Result(SYS_FileDelete(FILE_Widen(path).text), ERR_FILE_FAILED);
}

ErrCode FILE_MakeDir(VolumeIndex volume, const char* directory, const char* name) {
  FileState* state = FILE_StateFind();
  if (!state) return ERR_FILE_NOT_STARTED;
  if (!FILE_VolumeEntry(*state, volume)) return ERR_FILE_BAD_VOLUME;
  char checked[FILE_PATH_MAX + 1];
  // The check gets a copy because FILE_CheckName takes a writable buffer; the directory is made
  // under the name as given.
  STR_CopyN(checked, name, sizeof checked);
  if (!FILE_IsPlainName(name) || STR_Len(name) > FILE_PATH_MAX || !FILE_CheckName(volume, checked, false)) {
    return ERR_FILE_BAD_NAME;
  }
  char path[FILE_PATH_MAX + 1];
  if (FILE_PlatformPath(volume, path, directory, name) != ERR_NONE) return ERR_FILE_WRITE;
  return FILE_Result(SYS_DirCreate(FILE_Widen(path).text), ERR_FILE_WRITE);
}

int16_t FILE_DirExists(VolumeIndex volume, const char* directory) {
  FileState* state = FILE_StateFind();
  if (!state || !FILE_VolumeEntry(*state, volume)) return 0;
  const std::string_view folder = directory ? directory : "";
  // These short forms answer 1 for a known volume without looking at the platform, even if the
  // volume has no root.
  if (folder == "!" || folder == ":" || folder == "^" || folder == "~") return 1;
  char path[FILE_PATH_MAX + 1];
  if (FILE_PlatformPath(volume, path, directory, nullptr) != ERR_NONE) return 0;
  return SYS_PathInfo(FILE_Widen(path).text, nullptr) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// What the database layer keeps in a file object

VolumeIndex FILE_VolumeOf(const FileRef* file) { return file ? file->volume : FILE_NO_VOLUME; }

const char* FILE_NameOf(const FileRef* file) { return file ? file->name : ""; }

// The pointer leads into the object itself, so what is written through it stays with the file and
// it must not be used after FILE_Close.
uint8_t* FILE_DatabaseKind(FileRef* file) { return file ? &file->databaseKind : nullptr; }

int16_t* FILE_HeldRecord(FileRef* file) { return file ? &file->heldRecord : nullptr; }

void FILE_SetCacheOwners(FileRef** countCacheOwner, FileRef** windowCacheOwner) {
  FileState* state = FILE_StateFind();
  if (!state) return;
  // The addresses of the two pointers are kept, not their values, so that FILE_Close can clear
  // them when the file they name goes. They must stay valid while the layer runs, and a call made
  // before FILE_Init has no effect.
  state->countCacheOwner = countCacheOwner;
  state->windowCacheOwner = windowCacheOwner;
}
