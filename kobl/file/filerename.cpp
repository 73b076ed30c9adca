// Renaming files. A record database whose inner name follows its file name
// (the name field that opens its header) is renamed inside as well, so
// that the two keep matching.
#include <algorithm>
#include <string>
#include <string_view>

#include "file/filestate.h"
#include "file/dbase_layout.h"
#include "machine/strings.h"

namespace {

constexpr size_t kDatabaseNameField = 32;
constexpr int32_t kDatabaseHeaderSize = 78;
constexpr int32_t kSmallestDatabase = 80;
constexpr size_t kAttributesAt = 32;
constexpr size_t kTypeAt = 60;
constexpr size_t kTypeAndCreatorSize = 8;
constexpr size_t kNextListAt = 72;
constexpr uint16_t kResourceDatabaseBit = 0x0001;
constexpr std::string_view kDatabaseExtension = ".pdb";



// A count of zero gives true, as std::all_of does for an empty range.
bool AllZero(const uint8_t* bytes, size_t count) {
  return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == 0; });
}

// A record database as the database layer identifies one, and not a
// resource database.
bool IsRecordDatabase(const uint8_t* header, int32_t length, std::string_view name) {
  if (length < kSmallestDatabase || std::string_view(reinterpret_cast<const char*>(header), 4) == "RIFF") {
    return false;
  }
  const uint8_t* typeAndCreator = header + kTypeAt;
  const bool codesWhole = std::find(typeAndCreator, typeAndCreator + kTypeAndCreatorSize, 0) ==
                          typeAndCreator + kTypeAndCreatorSize;
  const bool database = DB_HasDatabaseExtension(name) ||
                        (codesWhole && AllZero(header + kNextListAt, 4) && !DB_HasFourCharacterExtension(name));
  const uint16_t attributes = BE_Read16(header + kAttributesAt);
  return database && (attributes & kResourceDatabaseBit) == 0;
}

// Compares the last four characters without regard to case: "Log.PDB" has a stem of 3 and gives
// "Log", while "Log.txt" comes back whole.
std::string WithoutDatabaseExtension(std::string_view name) {
  if (name.size() < kDatabaseExtension.size()) return std::string(name);
  const size_t stem = name.size() - kDatabaseExtension.size();
  const bool extended = STR_CompareNoCase(std::string(name.substr(stem)).c_str(), kDatabaseExtension.data()) == 0;
  return std::string(extended ? name.substr(0, stem) : name);
}

// The inner name equals the file name without ".pdb", also once its blanks
// are read as the '_' that file names carry in their place.
bool InnerNameMatches(std::string inner, const std::string& fileName) {
  // The plain comparison must come first: inner "Fuel Log" equals the file name "Fuel Log" here
  // but would no longer do so once its blanks are replaced. The second pass lets it match
  // "Fuel_Log" too.
  if (STR_CompareNoCase(inner.c_str(), fileName.c_str()) == 0) return true;
  std::replace(inner.begin(), inner.end(), ' ', '_');
  return STR_CompareNoCase(inner.c_str(), fileName.c_str()) == 0;
}

// Decides from the file under its old name, so it has to run before the rename. Both names,
// extension included, must stay below 32 characters, which leaves room for the NUL in the field.
bool InnerNameFollowsFileName(VolumeIndex volume, const char* directory, const char* name,
                              const char* newName) {
  if (!name || !newName || STR_Len(name) >= kDatabaseNameField || STR_Len(newName) >= kDatabaseNameField) {
    return false;
  }
  FileRef* file = nullptr;
  if (FILE_Open(&file, volume, directory, name, FILE_MODE_READ) != ERR_NONE) return false;
  uint8_t header[kDatabaseHeaderSize];
  const int32_t length = FILE_Size(file);
  const bool read = FILE_Read(file, header, kDatabaseHeaderSize) == kDatabaseHeaderSize;
  // Closed before the verdict, so this handle is gone on each path that leads on to the rename.
  FILE_Close(&file);
  if (!read || !IsRecordDatabase(header, length, name)) return false;
  const char* field = reinterpret_cast<const char*>(header);
  // The search stops at the field's end, so a name that fills all 32 bytes without a NUL is still
  // bounded.
  const std::string inner(field, std::find(field, field + kDatabaseNameField, '\0'));
  return InnerNameMatches(inner, WithoutDatabaseExtension(name));
}

void SetInnerName(VolumeIndex volume, const char* directory, const char* name) {
  char inner[kDatabaseNameField];
  STR_CopyN(inner, WithoutDatabaseExtension(name).c_str(), sizeof inner);
  FILE_CheckName(volume, inner, true);
  FileRef* file = nullptr;
  // One write of a few bytes at the start of the file, which a kill cannot
  // tear: no copy of the whole file is needed for it.
  if (FILE_Open(&file, volume, directory, name, FILE_MODE_UPDATE_IN_PLACE) != ERR_NONE) return;
  FILE_Write(file, inner, int32_t(STR_Len(inner)) + 1);
  FILE_Close(&file);
}

// The RAM disk's file is known by ramName alone, so a rename replaces that text and leaves the
// data where it is.
ErrCode RenameOnRamDisk(FileState& state, const char* name, const char* newName) {
  if (!FILE_RamDiskHolds(state, name)) return ERR_FILE_FAILED;
  STR_CopyN(state.ramName, newName, sizeof state.ramName);
  return ERR_NONE;
}

}  // namespace

namespace {

using PlatformRename = bool (*)(const WideChar* from, const WideChar* to, bool followLinks);

bool RenameKeepingTarget(const WideChar* from, const WideChar* to, bool) { return SYS_FileRename(from, to); }

// With innerNameFollows, a database whose inner name follows its file name
// is renamed inside as well, one write after the rename.
ErrCode RenameWith(PlatformRename rename, bool innerNameFollows, VolumeIndex volume, const char* directory,
                   const char* name, const char* newDirectory, const char* newName) {
  FileState* state = FILE_StateFind();
  if (!state) return ERR_FILE_NOT_STARTED;
  if (!FILE_VolumeEntry(*state, volume)) return ERR_FILE_BAD_VOLUME;
  if (const ErrCode error = FILE_CheckNameArgument(directory, name)) return error;
  if (const ErrCode error = FILE_CheckNameArgument(newDirectory, newName)) return error;
  if (volume == FILE_RAM_DISK) return RenameOnRamDisk(*state, name, newName);
  FILE_ChangeSettle(volume, directory, name);
  FILE_ChangeSettle(volume, newDirectory, newName);
  const bool renameInside = innerNameFollows && InnerNameFollowsFileName(volume, directory, name, newName);
  char from[FILE_PATH_MAX + 1];
  char to[FILE_PATH_MAX + 1];
  if (FILE_PlatformPath(volume, from, directory, name) != ERR_NONE ||
      FILE_PlatformPath(volume, to, newDirectory, newName) != ERR_NONE ||
      !rename(FILE_Widen(from).text, FILE_Widen(to).text, !FILE_OnSharedVolume(volume))) {
    return ERR_FILE_FAILED;
  }
  if (renameInside) SetInnerName(volume, newDirectory, newName);
  return ERR_NONE;
}

}  // namespace

ErrCode FILE_Rename(VolumeIndex volume, const char* directory, const char* name, const char* newDirectory,
                    const char* newName) {
  return RenameWith(RenameKeepingTarget, true, volume, directory, name, newDirectory, newName);
}

ErrCode FILE_Replace(VolumeIndex volume, const char* directory, const char* name, const char* newDirectory,
                     const char* newName) {
  // One step, so the inner name stays: a second write would leave a file
  // that a kill caught between the two neither as it was nor as it is after.
  return RenameWith(SYS_FileReplace, false, volume, directory, name, newDirectory, newName);
}
