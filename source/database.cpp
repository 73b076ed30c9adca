#include "database.h"

#include "app.h"
#include "backup.h"
#include "file/dbase.h"
#include "file/dbcheck.h"

namespace {

constexpr VolumeIndex kVolume = 0;
constexpr char kProgramFolder[] = "!";

// The database must describe itself before anything is written to it, so
// that a damaged file is left for a person to look at, not made worse.
bool StampHeader(FileRef* file, FourCharCode wantedType) {
  if (FILE_Size(file) == 0 &&
      DB_SetInfo(file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != ERR_NONE) {
    return false;
  }
  if (DB_Check(file, nullptr, 0) != ERR_NONE) return false;
  uint16_t attributes = 0;
  FourCharCode type = 0, creator = 0;
  if (DB_GetInfo(file, nullptr, nullptr, &attributes, nullptr, nullptr, nullptr, nullptr, &type, &creator) !=
      ERR_NONE) {
    return false;
  }
  // Resource entries carry no record attributes, so no categories.
  if (attributes & DB_ATTR_RESOURCE) return false;
  const uint16_t stamped = attributes | DB_ATTR_BACKUP;
  const FourCharCode wantedCreator = kAppCreator;
  // Most opens find the stamp in place and write nothing.
  return DB_SetInfo(file, nullptr, nullptr, stamped != attributes ? &stamped : nullptr, nullptr, nullptr, nullptr,
                    nullptr, type != wantedType ? &wantedType : nullptr,
                    creator != wantedCreator ? &wantedCreator : nullptr) == ERR_NONE;
}

}  // namespace

bool APP_DatabaseOpen(const char* fileName, FourCharCode type, FileRef** out) {
  *out = nullptr;
  // An interrupted restore may have left this database under a scratch
  // name: an empty one created here would stand in for it.
  const int16_t identity = APP_BackupIdentityOf(fileName);
  if (identity >= 0 && APP_BackupRecover(identity) != ERR_NONE) return false;
  FileRef* file = nullptr;
  if (FILE_Open(&file, kVolume, kProgramFolder, fileName, FILE_MODE_UPDATE) != ERR_NONE) return false;
  if (!StampHeader(file, type)) {
    FILE_Close(&file);
    return false;
  }
  *out = file;
  return true;
}
