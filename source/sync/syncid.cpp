/*
 * Looks up or makes the name this device syncs under, and builds the two-item list of sync
 * targets. CARDSYNC_GetSyncId tries the named database, then any database of the sync name type in
 * the folder, then makes a name from owner and clock; what the last two give is written to the
 * named database, where the next call looks first. In the target list each item's text carries its
 * number after a line feed, and SYNC_TargetNumber reads it back to find the selected item.
 */
#include "sync/syncid.h"

#include <algorithm>
#include <cstring>

#include "app.h"
#include "file/dbase.h"
#include "file/dbcheck.h"
#include "file/resource.h"
#include "machine/strings.h"
#include "machine/system.h"
#include "machine/timesecs.h"
#include "prefs.h"

namespace {

constexpr char kRecordTag[] = "DBLK????";
constexpr TimeSecs kNameNumberModulus = 100000;
constexpr uint16_t kNameMax = SYNC_ID_SIZE - 1;
constexpr uint32_t kDirectoryAttribute = 0x1;
// Of a target item's text, what the product name or volume label may take,
// so that " Desktop", the line feed and the number always fit after it.
constexpr uint16_t kTargetLabelSize = SYNC_TARGET_TEXT_SIZE - 16;

// The name in record 0 of an open database; false when it holds none.
bool NameIn(FileRef* file, char* name) {
  if (DB_Check(file, nullptr, 0) != ERR_NONE || DB_NumRecords(file) == 0) return false;
  const int32_t size = DB_RecordSize(file, 0);
  if (size <= SYNC_ID_NAME_AT) return false;
  char stored[SYNC_ID_SIZE] = {};
  // A full record of 41 bytes gives 41 - 8 = 33 characters; the zeroed buffer of 34 supplies the
  // NUL that the record need not hold.
  const int32_t length = std::min<int32_t>(size - SYNC_ID_NAME_AT, kNameMax);
  if (DB_ReadRecord(file, 0, SYNC_ID_NAME_AT, length, stored) != ERR_NONE) return false;
  // An empty name counts as none, so the caller goes on looking.
  if (stored[0] == '\0') return false;
  STR_Copy(name, stored);
  return true;
}

bool ReadNamed(VolumeIndex volume, const char* folder, const char* fileName, char* name) {
  if (!FILE_Exists(volume, folder, fileName)) return false;
  FileRef* file = nullptr;
  if (FILE_Open(&file, volume, folder, fileName, FILE_MODE_READ) != ERR_NONE) return false;
  const bool read = NameIn(file, name);
  FILE_Close(&file);
  return read;
}

// A database of the sync name type under another name.
bool ReadAnyOfType(VolumeIndex volume, const char* folder, char* name) {
  FileListing* listing = nullptr;
  if (FILE_DirOpen(&listing, volume, folder) != ERR_NONE) return false;
  char entry[80];
  uint32_t attributes = 0;
  bool found = false;
  while (!found && FILE_DirNext(listing, entry, nullptr, nullptr, &attributes, nullptr) == ERR_NONE) {
    FileRef* file = nullptr;
    if ((attributes & kDirectoryAttribute) || FILE_Open(&file, volume, folder, entry, FILE_MODE_READ) != ERR_NONE) {
      continue;
    }
    FourCharCode type = 0;
    // The file is checked before its type is asked for, and a database of the right type without a
    // name does not end the search.
    found =
        DB_Check(file, nullptr, 0) == ERR_NONE &&
        DB_GetInfo(file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &type, nullptr) == ERR_NONE &&
        type == SYNC_ID_TYPE && NameIn(file, name);
    FILE_Close(&file);
  }
  FILE_DirClose(&listing);
  return found;
}

// The owner's name, '_' and a number from the clock. The name becomes a
// folder's name on the card, so what could not name one is replaced.
void MakeName(VolumeIndex volume, char* name) {
  char owner[SYS_OWNER_NAME_MAX + 1] = "";
  SYS_OwnerName(owner);
  char number[16];
  STR_FromLong(number, int32_t(TIME_Now() % kNameNumberModulus));
  // With a five-digit number, 33 - 1 - 5 leaves 27 characters for the owner's name; with '_', the
  // number and the NUL that fills the 34 bytes.
  const uint16_t room = uint16_t(kNameMax - 1 - STR_Len(number));
  STR_CopyN(name, owner, uint16_t(room + 1));
  FILE_CheckName(volume, name, true);
  STR_Cat(name, "_");
  STR_Cat(name, number);
}

void WriteName(VolumeIndex volume, const char* folder, const char* fileName, const char* name) {
  FileRef* file = nullptr;
  // The old file goes first, so that records of a database whose name could not be read do not
  // stay beside the new one.
  FILE_Delete(volume, folder, fileName);
  // A failure here is not reported: the caller still gets its name, but nothing is stored for the
  // next call.
  if (FILE_Open(&file, volume, folder, fileName, FILE_MODE_UPDATE) != ERR_NONE) return;
  uint8_t record[SYNC_ID_RECORD_SIZE] = {};
  std::memcpy(record, kRecordTag, SYNC_ID_NAME_AT);
  // Copied without its NUL: 33 characters fill the record exactly, 8 + 33 = 41, and a shorter name
  // is followed by the zeros set above.
  std::memcpy(record + SYNC_ID_NAME_AT, name, STR_Len(name));
  const uint16_t attributes = DB_ATTR_BACKUP;
  const FourCharCode type = SYNC_ID_TYPE;
  const FourCharCode creator = kAppCreator;
  if (DB_SetInfo(file, nullptr, nullptr, &attributes, nullptr, nullptr, nullptr, nullptr, &type, &creator) ==
          ERR_NONE &&
      DB_InsertRecords(file, 0, SYNC_ID_RECORD_SIZE, 1, nullptr) == ERR_NONE) {
    DB_WriteRecord(file, 0, 0, SYNC_ID_RECORD_SIZE, record);
  }
  FILE_Close(&file);
}

}  // namespace

int16_t CARDSYNC_GetSyncId(char* name, VolumeIndex volume, const char* folder, const char* databaseName) {
  if (!name || !databaseName) return -1;
  name[0] = '\0';
  char fileName[APP_DB_NAME_SIZE];
  if (APP_DatabaseFileName(fileName, sizeof fileName, databaseName, volume) == 0) return -1;
  if (ReadNamed(volume, folder, fileName, name)) return 0;
  if (!ReadAnyOfType(volume, folder, name)) MakeName(volume, name);
  WriteName(volume, folder, fileName, name);
  return 0;
}

void SYNC_TargetListFill(SyncTargetList* out, int16_t target) {
  if (!out) return;
  *out = SyncTargetList{};
  char product[SYNC_TARGET_TEXT_SIZE] = "";
  // Cut to at most 80 characters: 80 + 8 for " Desktop" + 1 + 2 for "-1" is 91, within the 95
  // allowed below, so the number is not cut off.
  RES_GetString(product, kTargetLabelSize, FCC("NAME"));
  if (product[0] != '\0') {
    STR_Format(out->items[0], SYNC_TARGET_TEXT_SIZE - 1, "%s Desktop\n%hd", product, SYNC_TARGET_DESKTOP);
  } else {
    STR_Format(out->items[0], SYNC_TARGET_TEXT_SIZE - 1, "Desktop\n%hd", SYNC_TARGET_DESKTOP);
  }
  const VolumeIndex card = FILE_CardVolume();
  char label[SYNC_TARGET_TEXT_SIZE] = "";
  FILE_VolumeLabel(card, label, kTargetLabelSize);
  STR_Format(out->items[1], SYNC_TARGET_TEXT_SIZE - 1, "%s\n%hd", label, card);
  const int16_t wanted = target == 0 ? SYNC_TARGET_DESKTOP : target;
  out->selected = -1;
  // Matched by the number in the text; if both items carried the same one, the desktop would win
  // as the first.
  for (int16_t item = 0; item < SYNC_TARGET_ITEMS; ++item) {
    if (SYNC_TargetNumber(out->items[item]) == wanted) {
      out->selected = item;
      break;
    }
  }
}

const char* SYNC_TargetText(const SyncTargetList* list) {
  if (!list || list->selected < 0 || list->selected >= SYNC_TARGET_ITEMS) return "";
  return list->items[list->selected];
}

int16_t SYNC_TargetNumber(const char* text) {
  const char* feed = text ? std::strchr(text, '\n') : nullptr;
  // "Card\n2" gives 2. The empty text that SYNC_TargetText returns without a selection has no line
  // feed and so reads as the desktop.
  return feed ? int16_t(STR_ToLong(feed + 1)) : SYNC_TARGET_DESKTOP;
}
