// The device's sync user name, which names its folder in every sync root,
// and the list of sync targets the sync dialogs offer.
#pragma once

#include <cstdint>

#include "file/fileio.h"
#include "machine/types.h"

constexpr char SYNC_ID_DATABASE[] = "Quillometer_SyncID";
constexpr FourCharCode SYNC_ID_TYPE = FCC("CsID");
constexpr uint16_t SYNC_ID_SIZE = 34;        // a name of at most 33 characters and its NUL
constexpr int32_t SYNC_ID_RECORD_SIZE = 41;  // "DBLK????", then the name NUL-padded
constexpr int32_t SYNC_ID_NAME_AT = 8;

// The device's sync user name into name (SYNC_ID_SIZE bytes): record 0 of
// the database of that name in folder, or of the first database there of
// type 'CsID'; else a new one, the owner's name (its characters that
// cannot name a folder as '_'), '_' and the time modulo 100000. When the
// database could not be read it is written with the name, so the name
// never changes afterwards. 0, or -1 without a name buffer or database
// name.
int16_t CARDSYNC_GetSyncId(char* name, VolumeIndex volume, const char* folder, const char* databaseName);

// The sync target list: the desktop ("Quillometer Desktop", from the
// string 'NAME', a line feed and -1) and the last volume (its label, a
// line feed and its index).
constexpr int16_t SYNC_TARGET_ITEMS = 2;
constexpr uint16_t SYNC_TARGET_TEXT_SIZE = 96;
constexpr int16_t SYNC_TARGET_DESKTOP = -1;
struct SyncTargetList {
  char items[SYNC_TARGET_ITEMS][SYNC_TARGET_TEXT_SIZE];
  int16_t selected;  // the item of the target; -1 when neither is (0 counts as the desktop)
};
void SYNC_TargetListFill(SyncTargetList* out, int16_t target);
// The selected item's text, "" when none is selected.
const char* SYNC_TargetText(const SyncTargetList* list);
// The number after the line feed of an item's text; SYNC_TARGET_DESKTOP
// without one.
int16_t SYNC_TargetNumber(const char* text);
