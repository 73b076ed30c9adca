/*
 * Works on whole files by name and doesn't look inside them. Both routines first build the live,
 * backup and scratch names for the current identity, then clear the scratch name, and only then
 * copy or rename. A name that cannot be built ends the call before any file is touched.
 */
#include "backup.h"

#include <array>

#include "file/fileio.h"

namespace {

constexpr VolumeIndex kVolume = 0;
constexpr char kProgramFolder[] = "!";

using FileName = std::array<char, APP_DB_NAME_SIZE>;

bool IdentityFileName(AppIdentityDatabase database, FileName* out) {
  char name[APP_DB_NAME_SIZE];
  return APP_IdentityDatabaseName(name, sizeof name, APP_Prefs().currentIdentity, database) > 0 &&
         APP_DatabaseFileName(out->data(), uint16_t(out->size()), name, kVolume) > 0;
}

bool ScratchFileName(FileName* out) {
  return APP_DatabaseFileName(out->data(), uint16_t(out->size()), APP_BACKUP_SCRATCH_NAME, kVolume) > 0;
}

struct BackupNames {
  FileName live, backup, scratch;
};

bool NamesOf(AppIdentityDatabase live, AppIdentityDatabase backup, BackupNames* out) {
  return IdentityFileName(live, &out->live) && IdentityFileName(backup, &out->backup) &&
         ScratchFileName(&out->scratch);
}

ErrCode Rename(const FileName& from, const FileName& to) {
  return FILE_Rename(kVolume, kProgramFolder, from.data(), kProgramFolder, to.data());
}

}  // namespace

ErrCode APP_BackupMake(AppIdentityDatabase live, AppIdentityDatabase backup) {
  BackupNames names{};
  if (!NamesOf(live, backup, &names)) return ERR_FILE_BAD_NAME;
  // The result is ignored, since a scratch file that was not there is as good as a deleted one.
  FILE_Delete(kVolume, kProgramFolder, names.scratch.data());
  if (const ErrCode error = FILE_Copy(kVolume, kProgramFolder, names.live.data(), kVolume, kProgramFolder,
                                      names.scratch.data(), nullptr)) {
    FILE_Delete(kVolume, kProgramFolder, names.scratch.data());
    return error;
  }
  FILE_Delete(kVolume, kProgramFolder, names.backup.data());
  return Rename(names.scratch, names.backup);
}

ErrCode APP_BackupSwap(AppIdentityDatabase live, AppIdentityDatabase backup) {
  BackupNames names{};
  if (!NamesOf(live, backup, &names)) return ERR_FILE_BAD_NAME;
  FILE_Delete(kVolume, kProgramFolder, names.scratch.data());
  // With live A and backup B, the steps put B in scratch, then A in backup, then B in live. Until
  // the first has worked nothing has moved, so there is nothing to undo.
  if (const ErrCode error = Rename(names.backup, names.scratch)) return error;
  if (const ErrCode error = Rename(names.live, names.backup)) {
    Rename(names.scratch, names.backup);
    return error;
  }
  if (const ErrCode error = Rename(names.scratch, names.live)) {
    // Undone in reverse: the old live file has to leave the backup name before the old backup can
    // take it back from scratch.
    Rename(names.backup, names.live);
    Rename(names.scratch, names.backup);
    return error;
  }
  return ERR_NONE;
}
