// The card sync engine's files: names and places in the sync root, the
// sync time records, folders, copies and their marks.
#include <cstring>

#include "file/dbcheck.h"
#include "machine/strings.h"
#include "utils/cardsync_internal.h"

namespace {

constexpr char kDatabaseExtension[] = ".PDB";
// Counts the dot but not the terminating null, so it can be added to and taken from STR_Len
// results directly.
constexpr uint16_t kExtensionLength = 4;
// Two big-endian 32-bit times, the first at byte 0 and the second at byte 4.
constexpr int32_t kTimeRecordSize = 8;
constexpr uint16_t kFaultSize = 120;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool EndsWithExtension(const char* name, uint16_t length) {
  // The length test must come first: for a shorter name, name + length - 4 would point before its
  // start. A name that is just ".PDB" passes and has an empty stem, which CARDSYNC_FileNameOn then
  // refuses.
  return length >= kExtensionLength && STR_CompareNoCase(name + length - kExtensionLength, kDatabaseExtension) == 0;
}

bool KeepsDatabasesAsFiles(VolumeIndex volume) { return (FILE_VolumeFlags(volume) & FILE_FLAG_NATIVE_DATABASES) == 0; }

// A time database that cannot be trusted is made again from nothing.
ErrCode OpenTimeDatabase(const CardSyncLocation* location, FileRef** out) {
  *out = nullptr;
  FileRef* file = nullptr;
  if (const ErrCode error =
          FILE_Open(&file, location->volume, location->folder, location->timeName, FILE_MODE_UPDATE)) {
    return error;
  }
  // An empty file has no header to check, so it skips this and gets one below. A file that has
  // content but fails the check is closed, deleted and opened again, which relies on update mode
  // making a missing file.
  if (FILE_Size(file) != 0 && !CARDSYNC_DatabaseCodes(file, nullptr, nullptr)) {
    FILE_Close(&file);
    FILE_Delete(location->volume, location->folder, location->timeName);
    if (const ErrCode error =
            FILE_Open(&file, location->volume, location->folder, location->timeName, FILE_MODE_UPDATE)) {
      return error;
    }
  }
  // Reached with size 0 both for a file that was just made and for one remade above. The header
  // has to be there before WriteTimeRecord asks for the number of records.
  if (FILE_Size(file) == 0) {
    if (const ErrCode error =
            DB_SetInfo(file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
      FILE_Close(&file);
      return error;
    }
  }
  *out = file;
  return ERR_NONE;
}

ErrCode WriteTimeRecord(FileRef* file, TimeSecs first, TimeSecs second) {
  if (DB_NumRecords(file) == 0) {
    if (const ErrCode error = DB_InsertRecords(file, 0, kTimeRecordSize, 1, nullptr)) return error;
  } else if (DB_RecordSize(file, 0) != kTimeRecordSize) {
    if (const ErrCode error = DB_ResizeRecord(file, 0, kTimeRecordSize, nullptr)) return error;
  }
  uint8_t bytes[kTimeRecordSize];
  BE_Write32(bytes, first);
  BE_Write32(bytes + 4, second);
  if (const ErrCode error = DB_WriteRecord(file, 0, 0, kTimeRecordSize, bytes)) return error;
  uint16_t attributes = 0;
  DB_GetInfo(file, nullptr, nullptr, &attributes, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  const uint16_t stamped = attributes | DB_ATTR_BACKUP;
  const FourCharCode type = CARDSYNC_TYPE_TIME;
  if (const ErrCode error =
          DB_SetInfo(file, nullptr, nullptr, &stamped, nullptr, nullptr, nullptr, nullptr, &type, nullptr)) {
    return error;
  }
  return FILE_Commit(file);
}

// Stamps a copied database with the backup flag, the type and, on a
// volume that keeps databases as files, the name it goes by without ".PDB"
// as its inner name. A copy under a scratch name is stamped in place.
ErrCode MarkAs(VolumeIndex volume, const char* folder, const char* fileName, const char* goesBy, FourCharCode type,
               FileMode mode) {
  FileRef* file = nullptr;
  if (FILE_Exists(volume, folder, fileName) == 0) return ERR_FILE_OPEN;
  if (const ErrCode error = FILE_Open(&file, volume, folder, fileName, mode)) return error;
  uint16_t attributes = 0;
  ErrCode error = CARDSYNC_Result(CARDSYNC_DatabaseCodes(file, nullptr, nullptr), ERR_FILE_NOT_DB);
  if (error == ERR_NONE) {
    error = DB_GetInfo(file, nullptr, nullptr, &attributes, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  if (error == ERR_NONE) {
    char inner[CARDSYNC_NAME_SIZE] = "";
    STR_CopyN(inner, goesBy, sizeof inner);
    const uint16_t length = STR_Len(inner);
    if (EndsWithExtension(inner, length)) inner[length - kExtensionLength] = '\0';
    const uint16_t stamped = attributes | DB_ATTR_BACKUP;
    const char* name = KeepsDatabasesAsFiles(volume) ? inner : nullptr;
    error = DB_SetInfo(file, nullptr, name, &stamped, nullptr, nullptr, nullptr, nullptr, &type, nullptr);
  }
  if (error == ERR_NONE) error = FILE_Commit(file);
  FILE_Close(&file);
  return error;
}

}  // namespace

// ---------------------------------------------------------------------------
// Names and places

bool CARDSYNC_IsSafeName(VolumeIndex volume, const char* name) {
  const uint16_t length = STR_Len(name);
  // This bound also makes the copy into checked fit, terminator included.
  if (length == 0 || length >= CARDSYNC_NAME_SIZE) return false;
  if (STR_Compare(name, ".") == 0 || STR_Compare(name, "..") == 0) return false;
  for (uint16_t i = 0; i < length; ++i) {
    if (IsSeparator(name[i])) return false;
  }
  // FILE_CheckName works on a copy, so the caller's name stays as it was whatever the check does
  // to its buffer. Only a result of exactly 1 accepts the name.
  char checked[CARDSYNC_NAME_SIZE];
  STR_Copy(checked, name);
  return FILE_CheckName(volume, checked, false) == 1;
}

bool CARDSYNC_JoinFolder(char* out, const char* folder, const char* name) {
  const uint16_t folderLength = STR_Len(folder);
  const bool separated = folderLength > 0 && IsSeparator(folder[folderLength - 1]);
  // Counts both separators but not the terminator, in 32 bits so that the sum cannot wrap. "/kobl"
  // and "Ann" give 5 + 1 + 3 + 1 = 10 for "/kobl/Ann/". An empty folder counts as not separated,
  // so the result then starts with "/".
  const uint32_t length = uint32_t(folderLength) + (separated ? 0 : 1) + STR_Len(name) + 1;
  if (length > FILE_PATH_MAX) return false;
  // Built aside and copied last, so out may be the same buffer as folder or name, and it keeps its
  // old content when the path is too long.
  char joined[FILE_PATH_MAX + 1];
  STR_Copy(joined, folder);
  if (!separated) STR_Cat(joined, "/");
  STR_Cat(joined, name);
  STR_Cat(joined, "/");
  STR_Copy(out, joined);
  return true;
}

bool CARDSYNC_FileNameOn(VolumeIndex volume, const char* name, char* out) {
  // Cleared before name is read, so out must not be the buffer that holds name.
  out[0] = '\0';
  uint16_t length = STR_Len(name);
  // Taking the extension off before adding the volume's own keeps it from doubling, and lets names
  // from either kind of volume meet: "My Notes.pdb" becomes "My_Notes.PDB" where databases are
  // kept as files and "My_Notes" elsewhere.
  if (EndsWithExtension(name, length)) length = uint16_t(length - kExtensionLength);
  const uint16_t extension = KeepsDatabasesAsFiles(volume) ? kExtensionLength : 0;
  if (length == 0 || length + extension >= CARDSYNC_NAME_SIZE) return false;
  for (uint16_t i = 0; i < length; ++i) out[i] = name[i] == ' ' ? '_' : name[i];
  out[length] = '\0';
  if (extension) STR_Cat(out, kDatabaseExtension);
  return true;
}

bool CARDSYNC_SameFile(VolumeIndex volume, const char* a, const char* b) {
  char first[CARDSYNC_NAME_SIZE], second[CARDSYNC_NAME_SIZE];
  // A name that cannot be converted equals nothing, not even itself. Case is ignored, so "My
  // Notes" and "my_notes.pdb" are the same file.
  return CARDSYNC_FileNameOn(volume, a, first) && CARDSYNC_FileNameOn(volume, b, second) &&
         STR_CompareNoCase(first, second) == 0;
}

bool CARDSYNC_PlaceAt(CardSyncLocation* location, const char* folder) {
  if (STR_Len(folder) > FILE_PATH_MAX) return false;
  STR_Copy(location->folder, folder);
  return true;
}

bool CARDSYNC_PointAtUser(CardSyncRun* run, const char* user) {
  // Set before the paths are tried, so currentUser names this user even when the function returns
  // false.
  STR_CopyN(run->currentUser, user, sizeof run->currentUser);
  char remote[FILE_PATH_MAX + 1], history[FILE_PATH_MAX + 1], view[FILE_PATH_MAX + 1];
  // All three paths are joined before any location changes, so a path that is too long leaves the
  // three locations together at their previous user. The view is built on remote, which therefore
  // has to be joined first.
  const bool joined = CARDSYNC_JoinFolder(remote, run->root, user) &&
                      CARDSYNC_JoinFolder(history, run->own.folder, user) &&
                      CARDSYNC_JoinFolder(view, remote, run->myName);
  if (!joined) {
    CARDSYNC_Log("      Skipped User [%s] (the folder's path is too long)\n", user);
    return false;
  }
  return CARDSYNC_PlaceAt(&run->remote, remote) && CARDSYNC_PlaceAt(&run->remoteHistory, history) &&
         CARDSYNC_PlaceAt(&run->remoteView, view);
}

// ---------------------------------------------------------------------------
// Databases and copies

bool CARDSYNC_DatabaseCodes(FileRef* file, FourCharCode* type, FourCharCode* creator) {
  uint16_t attributes = 0;
  // The check runs before the header is read. Both outputs may be null; they may already be filled
  // when the result is false, because the resource attribute is tested last.
  return DB_Check(file, nullptr, 0) == ERR_NONE &&
         DB_GetInfo(file, nullptr, nullptr, &attributes, nullptr, nullptr, nullptr, nullptr, type, creator) ==
             ERR_NONE &&
         (attributes & DB_ATTR_RESOURCE) == 0;
}

FileRef* CARDSYNC_OpenDatabase(VolumeIndex volume, const char* folder, const char* name, FileMode mode,
                               FourCharCode type, FourCharCode creator) {
  // Tested first because opening in update mode could make the missing file. This case and a
  // failed open return null without a line in the account.
  if (FILE_Exists(volume, folder, name) == 0) return nullptr;
  FileRef* file = nullptr;
  if (FILE_Open(&file, volume, folder, name, mode) != ERR_NONE) return nullptr;
  char fault[kFaultSize] = "";
  FourCharCode foundType = 0, foundCreator = 0;
  uint16_t attributes = 0;
  if (DB_Check(file, fault, sizeof fault) != ERR_NONE) {
    CARDSYNC_Log("            Not used: '%s' in %hd:'%s' is damaged (%s)\n", name, volume, folder, fault);
  } else if (DB_GetInfo(file, nullptr, nullptr, &attributes, nullptr, nullptr, nullptr, nullptr, &foundType,
                        &foundCreator) != ERR_NONE ||
             (attributes & DB_ATTR_RESOURCE)) {
    // The branches run from damage to wrong kind to wrong codes, and each refusal falls through to
    // the close below. Only the last branch hands out the open file, which the caller must close.
    // The creator is not compared when type is 0.
    CARDSYNC_Log("            Not used: '%s' in %hd:'%s' is no record database\n", name, volume, folder);
  } else if (type != 0 && (foundType != type || foundCreator != creator)) {
    CARDSYNC_Log("            Not used: '%s' in %hd:'%s' is '%t'/'%t', not '%t'/'%t'\n", name, volume, folder,
                 foundType, foundCreator, type, creator);
  } else {
    return file;
  }
  FILE_Close(&file);
  return nullptr;
}

namespace {

using PutInPlace = ErrCode (*)(VolumeIndex volume, const char* directory, const char* name, const char* newDirectory,
                               const char* newName);

// The copy is made and marked under the scratch name, and only a whole one
// takes the destination's name.
ErrCode CopyThenPut(PutInPlace put, VolumeIndex volume, const char* folder, const char* name, VolumeIndex toVolume,
                    const char* toFolder, const char* toName, FourCharCode type) {
  char scratch[CARDSYNC_NAME_SIZE];
  if (!CARDSYNC_FileNameOn(toVolume, CARDSYNC_COPY_SCRATCH, scratch)) return ERR_FILE_BAD_NAME;
  FILE_Delete(toVolume, toFolder, scratch);
  ErrCode error = FILE_Copy(volume, folder, name, toVolume, toFolder, scratch, nullptr);
  if (error == ERR_NONE && type != 0) {
    error = MarkAs(toVolume, toFolder, scratch, toName, type, FILE_MODE_UPDATE_IN_PLACE);
  }
  if (error == ERR_NONE) error = put(toVolume, toFolder, scratch, toFolder, toName);
  if (error != ERR_NONE) {
    FILE_Delete(toVolume, toFolder, scratch);
    CARDSYNC_Log("            Copy failed (error %lx): '%s' (in %hd:'%s')\n", uint32_t(error), toName, toVolume,
                 toFolder);
  }
  return error;
}

}  // namespace

ErrCode CARDSYNC_CopyDatabase(VolumeIndex volume, const char* folder, const char* name, VolumeIndex toVolume,
                              const char* toFolder, const char* toName, FourCharCode type) {
  return CopyThenPut(FILE_Replace, volume, folder, name, toVolume, toFolder, toName, type);
}

ErrCode CARDSYNC_ImportDatabase(VolumeIndex volume, const char* folder, const char* name, VolumeIndex toVolume,
                                const char* toFolder, const char* toName, FourCharCode type) {
  return CopyThenPut(FILE_Rename, volume, folder, name, toVolume, toFolder, toName, type);
}

ErrCode CARDSYNC_BackUp(const char* label, VolumeIndex volume, const char* folder, const char* name,
                        VolumeIndex toVolume, const char* toFolder, const char* toName, FourCharCode type) {
  // Both lines are written before the copy is tried; if it fails, the "Copy failed" line follows
  // them.
  CARDSYNC_Log("            Backed up '%s' (in %hd:'%s')\n", name, volume, folder);
  CARDSYNC_Log("            (%s) to '%s' (in %hd:'%s')\n", label, toName, toVolume, toFolder);
  return CARDSYNC_CopyDatabase(volume, folder, name, toVolume, toFolder, toName, type);
}

// ---------------------------------------------------------------------------
// The small operations

void CARDSYNC_ReadTime(const CardSyncLocation* location, TimeSecs* first, TimeSecs* second) {
  uint8_t bytes[kTimeRecordSize] = {};
  FileRef* file = nullptr;
  if (location && FILE_Exists(location->volume, location->folder, location->timeName) &&
      FILE_Open(&file, location->volume, location->folder, location->timeName, FILE_MODE_READ) == ERR_NONE) {
    const bool readable = CARDSYNC_DatabaseCodes(file, nullptr, nullptr) && DB_NumRecords(file) > 0 &&
                          DB_RecordSize(file, 0) >= kTimeRecordSize &&
                          DB_ReadRecord(file, 0, 0, kTimeRecordSize, bytes) == ERR_NONE;
    if (!readable) std::memset(bytes, 0, sizeof bytes);
    FILE_Close(&file);
  }
  if (first) *first = BE_Read32(bytes);
  if (second) *second = BE_Read32(bytes + 4);
}

ErrCode CARDSYNC_WriteTime(const CardSyncLocation* location, TimeSecs first, TimeSecs second) {
  // Returns without a line in the account, since that line is made from the location's fields.
  if (!location) return ERR_FILE_BAD_VOLUME;
  FileRef* file = nullptr;
  ErrCode error = OpenTimeDatabase(location, &file);
  if (error == ERR_NONE) error = WriteTimeRecord(file, first, second);
  FILE_Close(&file);
  if (error != ERR_NONE) {
    CARDSYNC_Log("            Cannot write '%s' (in %hd:'%s')\n", location->timeName, location->volume,
                 location->folder);
  }
  return error;
}

ErrCode CARDSYNC_MakeDirs(VolumeIndex volume, const char* path) {
  const uint16_t length = STR_Len(path);
  if (length == 0 || length > FILE_PATH_MAX) return ERR_FILE_BAD_NAME;
  char parent[FILE_PATH_MAX + 1] = "";
  char component[FILE_PATH_MAX + 1];
  uint16_t at = 0;
  // A leading "!", "~" or "^" names a volume's folder, a leading separator
  // its root; neither is ever made.
  if (IsSeparator(path[0])) {
    STR_Copy(parent, "/");
  } else if ((path[0] == '!' || path[0] == '~' || path[0] == '^') && (length == 1 || IsSeparator(path[1]))) {
    parent[0] = path[0];
    parent[1] = '\0';
    at = 1;
  }
  // Each round takes one component, makes its folder if missing and moves parent down into it. For
  // "!/a//b" the parent goes from "!" to "!/a/" to "!/a/b/"; runs of separators are skipped.
  while (at < length) {
    while (at < length && IsSeparator(path[at])) ++at;
    uint16_t end = at;
    while (end < length && !IsSeparator(path[end])) ++end;
    // Only trailing separators were left.
    if (end == at) break;
    // The size includes the terminator: a component from 2 to 5 is three characters and needs 4.
    STR_CopyN(component, path + at, uint16_t(end - at + 1));
    // Found only when the walk gets here, so folders for earlier components may already have been
    // made.
    if (STR_Compare(component, ".") == 0 || STR_Compare(component, "..") == 0) return ERR_FILE_BAD_NAME;
    char folder[FILE_PATH_MAX + 1];
    if (!CARDSYNC_JoinFolder(folder, parent, component)) return ERR_FILE_BAD_NAME;
    // The result is not looked at here, because the test of the whole path at the end decides
    // whether the call succeeded.
    if (!FILE_DirExists(volume, folder)) FILE_MakeDir(volume, parent, component);
    STR_Copy(parent, folder);
    at = end;
  }
  return CARDSYNC_Result(FILE_DirExists(volume, path) != 0, ERR_FILE_WRITE);
}

ErrCode CARDSYNC_MarkCopy(VolumeIndex volume, const char* folder, const char* fileName, FourCharCode type) {
  return MarkAs(volume, folder, fileName, fileName, type, FILE_MODE_UPDATE);
}

// ---------------------------------------------------------------------------
// Scratch files

bool CARDSYNC_IsScratchName(VolumeIndex volume, const char* name) {
  for (const char* scratch : {CARDSYNC_MERGE_SCRATCH, CARDSYNC_COPY_SCRATCH, CARDSYNC_ASIDE_SCRATCH}) {
    if (CARDSYNC_SameFile(volume, name, scratch)) return true;
  }
  return false;
}

ErrCode CARDSYNC_ReplaceFile(const CardSyncLocation& localPlace, const char* scratchName) {
  const ErrCode error =
      FILE_Replace(localPlace.volume, localPlace.folder, scratchName, localPlace.folder, localPlace.fileName);
  if (error != ERR_NONE) FILE_Delete(localPlace.volume, localPlace.folder, scratchName);
  return error;
}

namespace {

enum class Scratch { kMissing, kDamaged, kSound };

// What is under the scratch name; with a sound database, the local file it
// belongs to by the inner name the merge kept from it ("" when that names
// no database of the sync).
Scratch Examine(VolumeIndex volume, const char* folder, const char* scratch, char* owner) {
  owner[0] = '\0';
  FileRef* file = nullptr;
  if (!FILE_Exists(volume, folder, scratch)) return Scratch::kMissing;
  if (FILE_Open(&file, volume, folder, scratch, FILE_MODE_READ) != ERR_NONE) return Scratch::kDamaged;
  char inner[CARDSYNC_NAME_SIZE] = "";
  const bool sound = CARDSYNC_DatabaseCodes(file, nullptr, nullptr) &&
                     DB_GetInfo(file, nullptr, inner, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ==
                         ERR_NONE;
  FILE_Close(&file);
  if (!sound) return Scratch::kDamaged;
  if (!CARDSYNC_FileNameOn(volume, inner, owner) || !CARDSYNC_IsSafeName(volume, owner) ||
      CARDSYNC_IsScratchName(volume, owner)) {
    owner[0] = '\0';
  }
  return Scratch::kSound;
}

// A scratch database goes once the file it belongs to is there, and takes
// that file's place while nothing holds the name. One that belongs to no
// file known is kept: it may be the only copy. False when it could restore
// a missing file and did not.
bool Settle(VolumeIndex volume, const char* folder, const char* scratch, const char* owner) {
  if (owner[0] == '\0') {
    CARDSYNC_Log("   Kept '%s' (in %hd:'%s'): the database it belongs to is unknown\n", scratch, volume, folder);
    return true;
  }
  if (FILE_Exists(volume, folder, owner)) return FILE_Delete(volume, folder, scratch) == ERR_NONE;
  if (FILE_Rename(volume, folder, scratch, folder, owner) != ERR_NONE) {
    CARDSYNC_Log("   Cannot restore '%s' (in %hd:'%s') from '%s'\n", owner, volume, folder, scratch);
    return false;
  }
  CARDSYNC_Log("   Restored '%s' (in %hd:'%s') from '%s'\n", owner, volume, folder, scratch);
  return true;
}

}  // namespace

bool CARDSYNC_Recover(VolumeIndex volume, const char* folder) {
  char merged[CARDSYNC_NAME_SIZE], copy[CARDSYNC_NAME_SIZE], aside[CARDSYNC_NAME_SIZE];
  if (!CARDSYNC_FileNameOn(volume, CARDSYNC_MERGE_SCRATCH, merged) ||
      !CARDSYNC_FileNameOn(volume, CARDSYNC_COPY_SCRATCH, copy) ||
      !CARDSYNC_FileNameOn(volume, CARDSYNC_ASIDE_SCRATCH, aside)) {
    return false;
  }
  // An import that did not end starts again; a merged file that is not
  // whole was never renamed: the local file is as it was.
  FILE_Delete(volume, folder, copy);
  char owner[CARDSYNC_NAME_SIZE], asideOwner[CARDSYNC_NAME_SIZE];
  const Scratch mergedState = Examine(volume, folder, merged, owner);
  if (mergedState == Scratch::kDamaged) FILE_Delete(volume, folder, merged);
  bool settled = mergedState != Scratch::kSound || Settle(volume, folder, merged, owner);
  // The file moved aside is the older one; its inner name was changed to
  // the scratch name with it, so it is known by the merged file of its pair.
  const Scratch asideState = Examine(volume, folder, aside, asideOwner);
  if (asideState != Scratch::kMissing) {
    if (asideOwner[0] == '\0') STR_Copy(asideOwner, owner);
    settled = Settle(volume, folder, aside, asideOwner) && settled;
  }
  return settled;
}
