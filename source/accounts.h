// The accounts: the clients and billed activities of one identity, each a
// record of the identity's account database, kept sorted by name. Every
// other part of the program reads and changes accounts through these
// routines; each opens the database itself and closes it before it returns.
//
// The first ten records are also kept unpacked in the account cache, since
// the main screen looks accounts up by ID for every log entry it shows.
// The cache belongs to one identity and is emptied by every change of the
// database: whoever changes the account database other than through
// ACCT_Add (the account editor, a restore, a sync) calls ACCT_CacheFlush.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "app.h"
#include "file/dbase.h"
#include "file/fileio.h"
#include "machine/types.h"
#include "prefs.h"
#include "utils/decimal.h"

constexpr FourCharCode ACCT_DB_TYPE = FCC("Acct");
constexpr FourCharCode ACCT_DB_CREATOR = kAppCreator;
constexpr VolumeIndex ACCT_DB_VOLUME = 0;

constexpr uint16_t ACCT_NAME_SIZE = 32;  // 31 characters and the NUL
constexpr int32_t ACCT_FIXED_SIZE = 66;  // of a record without its note
constexpr int32_t ACCT_CACHE_ENTRIES = 10;
constexpr int16_t ACCT_FAILED = -1;

// The fixed part of an account as it is worked on in memory. In the record
// the same fields follow each other big-endian without the pad.
struct AccountRecord {
  char accountName[ACCT_NAME_SIZE];  // NUL-terminated
  uint32_t accountId;                // unique in the database, never 0, never reused
  uint32_t reserved024;              // kept as found when a record is rewritten
  DecimalNumber hourlyRate;
  DecimalNumber distanceRate;  // per mile or kilometre, by metricUnits
  int16_t roundingMinutes;     // billed time per bill rounded to this; 0 none
  int16_t minTaskMinutes;
  int16_t minBillMinutes;
  uint8_t pad03E[2];     // in memory only
  uint32_t reserved03E;  // at 62 in the record; kept as found
};

static_assert(std::is_standard_layout_v<AccountRecord> && std::is_trivially_copyable_v<AccountRecord>);
static_assert(std::has_unique_object_representations_v<AccountRecord>, "every byte is a member");
static_assert(sizeof(AccountRecord) == 68);
static_assert(offsetof(AccountRecord, accountId) == 32);
static_assert(offsetof(AccountRecord, hourlyRate) == 40);
static_assert(offsetof(AccountRecord, distanceRate) == 48);
static_assert(offsetof(AccountRecord, roundingMinutes) == 56);
static_assert(offsetof(AccountRecord, minBillMinutes) == 60);
static_assert(offsetof(AccountRecord, reserved03E) == 64);

// The record form of the fixed part: ACCT_FIXED_SIZE bytes.
void ACCT_PackFixed(const AccountRecord* account, uint8_t* record);
// From the first `size` bytes of a record; a shorter record (an older
// layout) reads as if grown to ACCT_FIXED_SIZE with zero bytes. The name
// always ends in a NUL.
void ACCT_UnpackFixed(AccountRecord* account, const uint8_t* record, int32_t size);

// The order of the database: by accountName, ASCII letters without regard
// to their case, a shorter name first on a common prefix. A DbCompareFn.
int32_t ACCT_CompareNames(const DbRecord* a, const DbRecord* b, uintptr_t user);

// Opens the current identity's account database on "!" of volume 0 for
// update, creating it when absent, and stamps the header with ACCT_DB_TYPE,
// ACCT_DB_CREATOR and the backup flag. Empties the cache first when the
// identity changed. 0 with the open file (close it with FILE_Close), or
// ACCT_FAILED and null: no identity database name, the file cannot be
// opened, or it is no sound record database (it is then left untouched).
int16_t ACCT_Open(FileRef** out);
// Empties the account cache. Called when currentIdentity changes and after
// every change of the database made outside this module.
void ACCT_CacheFlush();

// Backs up the current identity's account database (restore false), or
// swaps it with its backup (restore true), after emptying the cache. The
// number of accounts afterwards (0 also when the database cannot be opened
// then), or a negative number when the copy or a rename failed: the negated
// error code of a backup, -1 for a restore.
int32_t ACCT_Backup(bool restore);

// Number of accounts; 0 when the database cannot be opened.
int32_t ACCT_Count();
// The fixed part and category of the account at a record index; every
// output may be null, name receives ACCT_NAME_SIZE bytes. 0, or ACCT_FAILED
// for an index outside the database, a record that cannot be read or a
// database that cannot be opened; the outputs are then zero and empty.
int16_t ACCT_Read(int32_t index, uint32_t* accountId, char* name, DecimalNumber* hourlyRate,
                  DecimalNumber* distanceRate, int16_t* roundingMinutes, int16_t* minTaskMinutes,
                  int16_t* minBillMinutes, uint8_t* category);
// The note of the account at a record index, cut to size bytes with the
// NUL; "" for a record of exactly ACCT_FIXED_SIZE bytes. Its length, or
// ACCT_FAILED with "" as for ACCT_Read.
int32_t ACCT_ReadNote(int32_t index, char* note, int32_t size);
// The record index of the account with this ID; -1 for ID 0, an ID no
// record has, or a database that cannot be opened.
int32_t ACCT_IndexOfId(uint32_t accountId);
// The record index of the (n+1)-th account, in database order, of the
// category (any with category < 0), leaving out the hidden categories when
// skipHidden is set. The record count when there is none.
int32_t ACCT_NthVisible(int32_t n, int16_t category, bool skipHidden);

// Creates an account: its ID is the larger of the current time and one
// more than the largest ID present, the name is cut to 31 characters, the
// note (null or "" for none) follows the fixed part. The database is sorted
// again. Returns the new accountId, or 0 when nothing was created: a null
// or empty name, a category outside 0..15, a database that cannot be opened or
// grown, a full database, or no ID left above the largest one.
uint32_t ACCT_Add(const char* name, const DecimalNumber* hourlyRate, const DecimalNumber* distanceRate,
                  int16_t minTaskMinutes, int16_t roundingMinutes, int16_t minBillMinutes, const char* note,
                  int16_t category);

// The rows of a category popup list: an optional "All" row (category -1),
// the categories in use and the current one sorted by name with "Unfiled"
// last, and an optional last row that opens the category editor.
constexpr int16_t ACCT_POPUP_ROWS_MAX = APP_CATEGORY_COUNT + 2;
constexpr uint16_t ACCT_POPUP_ROW_SIZE = 32;
struct AcctCategoryRows {
  int16_t count;             // rows in use
  int16_t firstCategoryRow;  // 1 with an "All" row, else 0
  int16_t categoryRows;      // rows from firstCategoryRow that stand for a category
  int16_t selected;          // the row of the current category; 0 for all
  char text[ACCT_POPUP_ROWS_MAX][ACCT_POPUP_ROW_SIZE];
};
// Fills categoryInUse (-1 for every category with at least one account and
// not hidden, else 0), then the rows, and categoryListMap with the category
// of each category row: categoryListMap[k] is the category of row
// firstCategoryRow + k, and -1 after the last. A current category outside
// 0..15 stands for all categories. The rows' texts come from categoryNames
// and the strings '$All' (cut before " (%hd)") and '$Edi'.
void ACCT_CategoryRows(AcctCategoryRows* out, int16_t currentCategory, bool allRow, bool editRow);
