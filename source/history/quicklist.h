// The two small lists that help fill in a log entry: the quick notes (note
// texts a pop-up appends to a note field) and the activity codes (lines of
// a four-character code, a blank and a description). Each list is a
// database of its own in "!" on volume 0, shared by all identities; each
// record is one item, NUL-terminated. The records are kept in reverse
// order of display, so the last record is the first item shown; every
// routine here speaks of display positions.
//
// Each routine opens the database itself and closes it before it returns,
// except QLIST_Open, which hands the open file to the caller (close it with
// FILE_Close). Every open first moves a quick-notes database of the older
// name to the current one, creates a missing database and fills a new
// codes database with the default codes from the string resources hC00,
// hC01, ... up to the first missing name.
#pragma once

#include <cstdint>

#include "app.h"
#include "file/fileio.h"
#include "machine/types.h"

enum QuickListKind : int16_t { QLIST_NOTES = 0, QLIST_CODES = 1 };

constexpr char QLIST_NOTES_DB_NAME[] = "Quillometer_Quick_Notes";
constexpr char QLIST_NOTES_OLD_DB_NAME[] = "Quillometer Quick Notes";
constexpr char QLIST_CODES_DB_NAME[] = "Quillometer_Activities";
constexpr FourCharCode QLIST_NOTES_DB_TYPE = FCC("Note");
constexpr FourCharCode QLIST_CODES_DB_TYPE = FCC("Code");
constexpr FourCharCode QLIST_DB_CREATOR = kAppCreator;
constexpr VolumeIndex QLIST_DB_VOLUME = 0;

constexpr uint16_t QLIST_CODE_LENGTH = 4;  // characters of a line that become a log entry's code
constexpr uint16_t QLIST_MAX_DEFAULT_CODES = 100;  // hC00 to hC99
constexpr int16_t QLIST_FAILED = -1;

// The database of that list open for update, stamped with the backup flag,
// its type and the creator. 0, or QLIST_FAILED with *out null when it
// cannot be opened (an unknown kind, a damaged file, no file layer).
int16_t QLIST_Open(QuickListKind kind, FileRef** out);
// Items in the list; 0 when it cannot be opened.
int32_t QLIST_Count(QuickListKind kind);
// Copies the item at that display position into out (size counts the NUL;
// a longer item is cut). Its length as copied, or QLIST_FAILED with out
// empty for no such item or a database that cannot be opened.
int32_t QLIST_Item(QuickListKind kind, int32_t displayIndex, char* out, uint16_t size);
// Replaces the whole list by the lines of text, in their order: split at
// line feeds, a carriage return before a line feed dropped, blank lines
// dropped. The number of items stored, or QLIST_FAILED, with the list
// unchanged, for a null text, a database that cannot be opened, or a line
// that cannot be stored (the old list is never replaced by part of the new
// one).
int32_t QLIST_SetFromText(QuickListKind kind, const char* text);
