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

ErrCode Rename(const FileName& from, const FileName& to) {
  return FILE_Rename(kVolume, kProgramFolder, from.data(), kProgramFolder, to.data());
}

}  // namespace

ErrCode APP_BackupMake(AppIdentityDatabase live, AppIdentityDatabase backup) {
  FileName liveName{}, backupName{}, scratchName{};
  if (!IdentityFileName(live, &liveName) || !IdentityFileName(backup, &backupName) ||
      !ScratchFileName(&scratchName)) {
    return ERR_FILE_BAD_NAME;
  }
  FILE_Delete(kVolume, kProgramFolder, scratchName.data());
  if (const ErrCode error = FILE_Copy(kVolume, kProgramFolder, liveName.data(), kVolume, kProgramFolder,
                                      scratchName.data(), nullptr)) {
    FILE_Delete(kVolume, kProgramFolder, scratchName.data());
    return error;
  }
  FILE_Delete(kVolume, kProgramFolder, backupName.data());
  return Rename(scratchName, backupName);
}

ErrCode APP_BackupSwap(AppIdentityDatabase live, AppIdentityDatabase backup) {
  FileName liveName{}, backupName{}, scratchName{};
  if (!IdentityFileName(live, &liveName) || !IdentityFileName(backup, &backupName) ||
      !ScratchFileName(&scratchName)) {
    return ERR_FILE_BAD_NAME;
  }
  FILE_Delete(kVolume, kProgramFolder, scratchName.data());
  if (const ErrCode error = Rename(backupName, scratchName)) return error;
  if (const ErrCode error = Rename(liveName, backupName)) {
    Rename(scratchName, backupName);
    return error;
  }
  if (const ErrCode error = Rename(scratchName, liveName)) {
    Rename(backupName, liveName);
    Rename(scratchName, backupName);
    return error;
  }
  return ERR_NONE;
}
