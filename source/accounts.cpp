/*
 * Stores the accounts of one identity as database records, a packed fixed part followed by an
 * optional note, and answers lookups by index, ID and category. A public operation opens the
 * database through ACCT_Open, which also ties the cache to the current identity, and closes it
 * before returning. Reads of the fixed part go through ReadFixed, which fills the cache for the
 * first records. Records are addressed by index and sorting moves them, so an index or a cache
 * entry holds just until the next change. The popup rows are built from the categories found in
 * the records and leave their row map in the preferences.
 */
#include "accounts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>

#include "backup.h"
#include "database.h"
#include "file/resource.h"
#include "machine/strings.h"
#include "machine/timesecs.h"

namespace {

// The record layout in record order; NUM_PackRecord puts each field at the
// next even offset, which here is where the previous one ended.
constexpr NumRecordField kFixedFields[] = {
    {offsetof(AccountRecord, accountName), ACCT_NAME_SIZE},
    {offsetof(AccountRecord, accountId), 4},
    {offsetof(AccountRecord, reserved024), 4},
    {offsetof(AccountRecord, hourlyRate), NUM_RECORD_SIZE},
    {offsetof(AccountRecord, distanceRate), NUM_RECORD_SIZE},
    {offsetof(AccountRecord, roundingMinutes), 2},
    {offsetof(AccountRecord, minTaskMinutes), 2},
    {offsetof(AccountRecord, minBillMinutes), 2},
    {offsetof(AccountRecord, reserved03E), 4},
};
constexpr uint16_t kFixedFieldCount = uint16_t(std::size(kFixedFields));

// The fields add up to 32 + 4 + 4 + 8 + 8 + 2 + 2 + 2 + 4 = 66 bytes. The struct in memory has 68
// because of pad03E, so it must be packed field by field and not copied into a record whole.
static_assert(NUM_RecordLength(kFixedFields, kFixedFieldCount) == ACCT_FIXED_SIZE);

// Identities count from 0, so this value makes the first ACCT_Open adopt the current identity.
constexpr int16_t kNoIdentity = -1;
constexpr int16_t kNoCategory = -1;
// The note must leave the record's size within the signed 32 bits of the
// database layer.
constexpr size_t kMaxNoteLength = size_t(std::numeric_limits<int32_t>::max()) - ACCT_FIXED_SIZE - 1;

// The unpacked fixed parts of the first records of the current identity's
// database, with their categories.
struct AccountCache {
  std::array<AccountRecord, ACCT_CACHE_ENTRIES> fixed;
  std::array<uint8_t, ACCT_CACHE_ENTRIES> category;
  uint32_t validMask;  // bit i: entry i holds record i
  int16_t filled;      // entries valid
  int16_t identity;    // the identity the entries belong to
};

AccountCache g_cache = {{}, {}, 0, 0, kNoIdentity};

// The range is tested before the shift, because shifting by a negative count or by 32 and more is
// undefined.
bool IsCached(int32_t index) {
  return index >= 0 && index < ACCT_CACHE_ENTRIES && (g_cache.validMask & (1u << index)) != 0;
}

// Records past the cached range are passed over silently, so callers may offer whatever index they
// have read. An entry already held is kept, which counts it once in filled.
void Remember(int32_t index, const AccountRecord& fixed, uint8_t category) {
  if (index < 0 || index >= ACCT_CACHE_ENTRIES || IsCached(index)) return;
  g_cache.fixed[size_t(index)] = fixed;
  g_cache.category[size_t(index)] = category;
  g_cache.validMask |= 1u << index;
  ++g_cache.filled;
}

template <typename T>
void Give(T* out, const T& value) {
  if (out) *out = value;
}

// Bit i of hiddenCategories hides category i: with the value 0x0008, category 3 gives 0x0008 >> 3
// = 1 and is hidden.
bool IsHidden(uint8_t category) { return (APP_Prefs().hiddenCategories >> category) & 1u; }

// The fixed part and category of record `index` (below the record count),
// from the cache or else from the file, which then fills the cache.
bool ReadFixed(FileRef* file, int32_t index, AccountRecord* fixed, uint8_t* category) {
  // The caller must have gone through ACCT_Open first, since that is where entries of another
  // identity are dropped.
  if (IsCached(index)) {
    *fixed = g_cache.fixed[size_t(index)];
    *category = g_cache.category[size_t(index)];
    return true;
  }
  const auto record = uint16_t(index);
  const int32_t size = DB_RecordSize(file, record);
  if (size < 0 || DB_GetRecordAttr(file, record, nullptr, category) != ERR_NONE) return false;
  uint8_t bytes[ACCT_FIXED_SIZE] = {};
  // A record of 62 bytes is read whole and its last 4 bytes stay zero; one of 70 bytes gives its
  // first 66, leaving the note unread.
  const int32_t length = std::min(size, ACCT_FIXED_SIZE);
  if (length > 0 && DB_ReadRecord(file, record, 0, length, bytes) != ERR_NONE) return false;
  ACCT_UnpackFixed(fixed, bytes, length);
  // Reached after both the attribute and the bytes were read, so a failed read leaves no entry and
  // is tried again next time.
  Remember(index, *fixed, *category);
  return true;
}

// Asks for the attribute alone, which spares reading the record when just the category matters. It
// adds nothing to the cache, as an entry needs the fixed part too.
bool CategoryOf(FileRef* file, int32_t index, uint8_t* category) {
  if (IsCached(index)) {
    *category = g_cache.category[size_t(index)];
    return true;
  }
  return DB_GetRecordAttr(file, uint16_t(index), nullptr, category) == ERR_NONE;
}

// The open database for the duration of one operation.
class OpenAccounts {
 public:
  // The result can be ignored: on failure file_ stays null and count() gives 0, so loops over the
  // accounts do not run and index checks fail.
  OpenAccounts() { ACCT_Open(&file_); }
  ~OpenAccounts() { FILE_Close(&file_); }
  // A copy would close the same file a second time.
  OpenAccounts(const OpenAccounts&) = delete;
  OpenAccounts& operator=(const OpenAccounts&) = delete;

  FileRef* file() const { return file_; }
  int32_t count() const { return file_ ? DB_NumRecords(file_) : 0; }

 private:
  FileRef* file_ = nullptr;
};

// The larger of the clock and one more than the largest ID present; false
// when the largest ID leaves no room above it, since the clock might then
// give an ID already in use.
bool NextAccountId(FileRef* file, int32_t count, uint32_t* id) {
  // With a largest ID of 1500, a clock of 1000 gives 1501 and a clock of 2000 gives 2000. In an
  // empty database largest stays 0, so the ID is at least 1.
  uint32_t largest = 0;
  for (int32_t index = count - 1; index >= 0; --index) {
    AccountRecord fixed;
    uint8_t category = 0;
    if (ReadFixed(file, index, &fixed, &category)) largest = std::max(largest, fixed.accountId);
  }
  // Adding one here would wrap to 0, the value that stands for no account.
  if (largest == std::numeric_limits<uint32_t>::max()) return false;
  *id = std::max<uint32_t>(TIME_Now(), largest + 1);
  return true;
}

// Fills the record InsertAccount has just made at index 0, already at its full size. The first
// failing step ends the chain, and the caller then removes the record.
bool WriteNewRecord(FileRef* file, const AccountRecord& fixed, const char* note, size_t noteLength,
                    uint8_t category) {
  uint8_t packed[ACCT_FIXED_SIZE];
  ACCT_PackFixed(&fixed, packed);
  return DB_SetRecordAttr(file, 0, nullptr, &category) == ERR_NONE &&
         DB_WriteRecord(file, 0, 0, ACCT_FIXED_SIZE, packed) == ERR_NONE &&
         (noteLength == 0 || DB_WriteRecord(file, 0, ACCT_FIXED_SIZE, int32_t(noteLength + 1), note) == ERR_NONE);
}

// Inserts the account at index 0 and sorts it into place. A record that
// cannot be written whole is taken out again, so that no half-written
// account stays behind.
uint32_t InsertAccount(FileRef* file, AccountRecord fixed, const char* note, size_t noteLength, uint8_t category) {
  const int32_t count = DB_NumRecords(file);
  // The ID goes into this function's own copy of the fixed part, from which it is still at hand
  // after the sort has moved the record.
  if (count >= DB_MAX_RECORDS || !NextAccountId(file, count, &fixed.accountId)) return 0;
  // No note gives 66 bytes; the note "abc" gives 66 + 4 = 70 with its NUL.
  const int32_t size = ACCT_FIXED_SIZE + (noteLength > 0 ? int32_t(noteLength + 1) : 0);
  if (DB_InsertRecords(file, 0, size, 1, nullptr) != ERR_NONE) return 0;
  if (!WriteNewRecord(file, fixed, note, noteLength, category)) {
    DB_DeleteRecords(file, 0, 1, nullptr);
    return 0;
  }
  // The new record stands at index 0 whatever its name, so the name order is broken until this
  // sort.
  DB_Sort(file, ACCT_CompareNames, 0);
  return FILE_Commit(file) == ERR_NONE ? fixed.accountId : 0;
}

// The name at the start of a loaded record, cut to the characters an
// account name may have.
void LoadedName(const DbRecord* record, char (&name)[ACCT_NAME_SIZE]) {
  std::memset(name, 0, sizeof name);
  // Data that does not begin at the record's start holds no name at its front; such a record
  // compares as an empty name.
  if (!record || !record->data || record->start != 0) return;
  // At most 31 bytes are copied over the zeroed buffer, so the last byte remains the NUL even when
  // the stored name fills its field.
  const int32_t length = std::clamp(record->length, 0, int32_t(ACCT_NAME_SIZE) - 1);
  std::memcpy(name, record->data, size_t(length));
}

// ---------------------------------------------------------------------------
// Category popup rows

struct CategoryRow {
  // Kept beside the text so that the category is still known once sorting has moved the row.
  int16_t category;
  char text[ACCT_POPUP_ROW_SIZE];
};

void MarkCategoriesInUse(AppPrefs& prefs) {
  // Marks are rebuilt from zero, so a category that lost its last account drops out. If the
  // database cannot be opened, the marks stay zero.
  std::fill(std::begin(prefs.categoryInUse), std::end(prefs.categoryInUse), int16_t(0));
  const OpenAccounts accounts;
  for (int32_t index = 0; index < accounts.count(); ++index) {
    uint8_t category = 0;
    if (CategoryOf(accounts.file(), index, &category) && !IsHidden(category)) prefs.categoryInUse[category] = -1;
  }
}

// "Unfiled" goes last; the others by the unsigned bytes of their names
// (string_view compares so), categories of equal names in category order.
bool RowBefore(const CategoryRow& a, const CategoryRow& b) {
  // Category 3 against 0 gives true, 0 against 3 false, and 0 against 0 false, which keeps the
  // strict ordering the sort requires.
  if (a.category == 0 || b.category == 0) return b.category == 0 && a.category != 0;
  return std::string_view(a.text) < std::string_view(b.text);
}

int16_t CategoryRowsOf(const AppPrefs& prefs, int16_t currentCategory, CategoryRow* rows) {
  int16_t count = 0;
  for (int16_t category = 0; category < APP_CATEGORY_COUNT; ++category) {
    // The current category gets a row even when it is hidden or has no accounts, so the popup can
    // show it as selected. kNoCategory matches no row.
    if (prefs.categoryInUse[category] == 0 && category != currentCategory) continue;
    CategoryRow& row = rows[count++];
    row.category = category;
    STR_CopyN(row.text, prefs.categoryNames[category], APP_CATEGORY_NAME_SIZE);
  }
  std::stable_sort(rows, rows + count, RowBefore);
  return count;
}

void AllRowText(char* text) {
  text[0] = '\0';
  RES_GetString(text, ACCT_POPUP_ROW_SIZE, FCC("$All"));
  const std::string_view all(text);
  // The count's placeholder goes together with the space before it: "All (%hd)" would become
  // "All".
  if (const size_t count = all.find(" (%hd)"); count != std::string_view::npos) text[count] = '\0';
}

void EditRowText(char* text) {
  text[0] = '\0';
  RES_GetString(text, ACCT_POPUP_ROW_SIZE, FCC("$Edi"));
}

}  // namespace

// ---------------------------------------------------------------------------
// The record form

void ACCT_PackFixed(const AccountRecord* account, uint8_t* record) {
  if (!account || !record) return;
  NUM_PackRecord(record, ACCT_FIXED_SIZE, account, kFixedFields, kFixedFieldCount);
}

void ACCT_UnpackFixed(AccountRecord* account, const uint8_t* record, int32_t size) {
  if (!account) return;
  // Copying into a zeroed buffer of full size lets callers pass the size of a whole record, note
  // included. A null record or a size of 0 gives an all-zero account.
  uint8_t grown[ACCT_FIXED_SIZE] = {};
  if (record && size > 0) std::memcpy(grown, record, size_t(std::min(size, ACCT_FIXED_SIZE)));
  *account = AccountRecord{};
  NUM_UnpackRecord(account, grown, ACCT_FIXED_SIZE, kFixedFields, kFixedFieldCount);
  // The stored name may fill all 32 bytes without a NUL, and later string calls would then run
  // past the field.
  account->accountName[ACCT_NAME_SIZE - 1] = '\0';
}

int32_t ACCT_CompareNames(const DbRecord* a, const DbRecord* b, uintptr_t) {
  char left[ACCT_NAME_SIZE], right[ACCT_NAME_SIZE];
  LoadedName(a, left);
  LoadedName(b, right);
  return STR_CompareNoCase(left, right);
}

// ---------------------------------------------------------------------------
// The database and the cache

int16_t ACCT_Open(FileRef** out) {
  if (!out) return ACCT_FAILED;
  *out = nullptr;
  const int16_t identity = APP_Prefs().currentIdentity;
  // Done before the names are built, so that even a failed open leaves no entries of the former
  // identity behind.
  if (identity != g_cache.identity) {
    ACCT_CacheFlush();
    g_cache.identity = identity;
  }
  char databaseName[APP_DB_NAME_SIZE], fileName[APP_DB_NAME_SIZE];
  if (APP_IdentityDatabaseName(databaseName, sizeof databaseName, identity, APP_DB_ACCOUNTS) == 0 ||
      APP_DatabaseFileName(fileName, sizeof fileName, databaseName, ACCT_DB_VOLUME) == 0) {
    return ACCT_FAILED;
  }
  return APP_DatabaseOpen(fileName, ACCT_DB_TYPE, out) ? 0 : ACCT_FAILED;
}

void ACCT_CacheFlush() {
  // Clearing the mask is enough: IsCached then refuses the old entries, and Remember overwrites
  // them as records are read again.
  g_cache.validMask = 0;
  g_cache.filled = 0;
}

// ---------------------------------------------------------------------------
// Reading

int32_t ACCT_Count() { return OpenAccounts().count(); }

int32_t ACCT_Backup(bool restore) {
  // Needed for a backup as well as a restore: APP_BackupMake first settles an interrupted restore,
  // which can put another file in the live one's place.
  ACCT_CacheFlush();
  if (restore) return APP_BackupSwap(APP_DB_ACCOUNTS, APP_DB_ACCOUNTS_BACKUP) == ERR_NONE ? ACCT_Count() : -1;
  const ErrCode error = APP_BackupMake(APP_DB_ACCOUNTS, APP_DB_ACCOUNTS_BACKUP);
  return error == ERR_NONE ? ACCT_Count() : -int32_t(error);
}

int16_t ACCT_Read(int32_t index, uint32_t* accountId, char* name, DecimalNumber* hourlyRate,
                  DecimalNumber* distanceRate, int16_t* roundingMinutes, int16_t* minTaskMinutes,
                  int16_t* minBillMinutes, uint8_t* category) {
  AccountRecord fixed{};
  uint8_t found = 0;
  bool read = false;
  if (index >= 0) {
    const OpenAccounts accounts;
    read = index < accounts.count() && ReadFixed(accounts.file(), index, &fixed, &found);
  }
  // ReadFixed may have set the category before its read of the bytes failed, so both results are
  // cleared again.
  if (!read) {
    fixed = AccountRecord{};
    found = 0;
  }
  Give(accountId, fixed.accountId);
  if (name) std::memcpy(name, fixed.accountName, ACCT_NAME_SIZE);
  Give(hourlyRate, fixed.hourlyRate);
  Give(distanceRate, fixed.distanceRate);
  Give(roundingMinutes, fixed.roundingMinutes);
  Give(minTaskMinutes, fixed.minTaskMinutes);
  Give(minBillMinutes, fixed.minBillMinutes);
  Give(category, found);
  return read ? 0 : ACCT_FAILED;
}

int32_t ACCT_ReadNote(int32_t index, char* note, int32_t size) {
  if (!note || size <= 0) return ACCT_FAILED;
  note[0] = '\0';
  if (index < 0) return ACCT_FAILED;
  const OpenAccounts accounts;
  if (index >= accounts.count()) return ACCT_FAILED;
  const int32_t recordSize = DB_RecordSize(accounts.file(), uint16_t(index));
  if (recordSize < 0) return ACCT_FAILED;
  // For a record of 70 bytes and a size of 3 this is min(4, 2) = 2: two characters, then the NUL.
  // A record without a note gives 0 or less.
  const int32_t length = std::min(recordSize - ACCT_FIXED_SIZE, size - 1);
  if (length <= 0) return 0;
  if (DB_ReadRecord(accounts.file(), uint16_t(index), ACCT_FIXED_SIZE, length, note) != ERR_NONE) {
    note[0] = '\0';
    return ACCT_FAILED;
  }
  note[length] = '\0';
  // The stored NUL is part of length, so "abc" read in full has a length of 4 but returns 3.
  return int32_t(std::strlen(note));
}

int32_t ACCT_IndexOfId(uint32_t accountId) {
  // A record too short to hold an ID reads as ID 0, so a search for 0 could otherwise find one.
  if (accountId == 0) return -1;
  const OpenAccounts accounts;
  for (int32_t index = 0; index < accounts.count(); ++index) {
    AccountRecord fixed;
    uint8_t category = 0;
    if (ReadFixed(accounts.file(), index, &fixed, &category) && fixed.accountId == accountId) return index;
  }
  return -1;
}

int32_t ACCT_NthVisible(int32_t n, int16_t category, bool skipHidden) {
  const OpenAccounts accounts;
  const int32_t count = accounts.count();
  for (int32_t index = 0; index < count && n >= 0; ++index) {
    uint8_t found = 0;
    if (!CategoryOf(accounts.file(), index, &found)) continue;
    const bool passes = (category < 0 || found == category) && !(skipHidden && IsHidden(found));
    // n goes down just for accounts that pass. With n = 1, category 2 and records of categories 2,
    // 5, 2, index 0 lowers n to 0, index 1 is passed over and index 2 is returned. A negative n
    // never enters the loop and gives the count.
    if (passes && n-- == 0) return index;
  }
  return count;
}

// ---------------------------------------------------------------------------
// Changes

uint32_t ACCT_Add(const char* name, const DecimalNumber* hourlyRate, const DecimalNumber* distanceRate,
                  int16_t minTaskMinutes, int16_t roundingMinutes, int16_t minBillMinutes, const char* note,
                  int16_t category) {
  // A nameless account would be a blank button that no one could tell apart.
  if (!name || name[0] == '\0' || category < 0 || category >= APP_CATEGORY_COUNT) return 0;
  const size_t noteLength = note ? std::strlen(note) : 0;
  // Keeps the record size and the note length with its NUL, both cast to int32_t in the insertion,
  // from overflowing.
  if (noteLength > kMaxNoteLength) return 0;
  AccountRecord fixed{};
  STR_CopyN(fixed.accountName, name, ACCT_NAME_SIZE);
  if (hourlyRate) fixed.hourlyRate = *hourlyRate;
  if (distanceRate) fixed.distanceRate = *distanceRate;
  fixed.roundingMinutes = roundingMinutes;
  fixed.minTaskMinutes = minTaskMinutes;
  fixed.minBillMinutes = minBillMinutes;
  FileRef* file = nullptr;
  if (ACCT_Open(&file) != 0) return 0;
  const uint32_t accountId = InsertAccount(file, fixed, note, noteLength, uint8_t(category));
  // Must follow the insertion: NextAccountId has filled the cache under the old indexes, which the
  // insert and the sort then shift.
  ACCT_CacheFlush();
  FILE_Close(&file);
  return accountId;
}

// ---------------------------------------------------------------------------
// Category popup rows

void ACCT_CategoryRows(AcctCategoryRows* out, int16_t currentCategory, bool allRow, bool editRow) {
  if (!out) return;
  *out = AcctCategoryRows{};
  AppPrefs& prefs = APP_Prefs();
  if (currentCategory < 0 || currentCategory >= APP_CATEGORY_COUNT) currentCategory = kNoCategory;
  // Has to run before CategoryRowsOf, which chooses its rows by these marks.
  MarkCategoriesInUse(prefs);
  std::array<CategoryRow, APP_CATEGORY_COUNT> rows{};
  const int16_t categoryRows = CategoryRowsOf(prefs, currentCategory, rows.data());

  if (allRow) AllRowText(out->text[out->count++]);
  out->firstCategoryRow = out->count;
  out->categoryRows = categoryRows;
  // Entries past the last category row must read -1, also where a longer list was mapped before.
  std::fill(std::begin(prefs.categoryListMap), std::end(prefs.categoryListMap), kNoCategory);
  for (int16_t k = 0; k < categoryRows; ++k) {
    prefs.categoryListMap[k] = rows[size_t(k)].category;
    // selected counts rows from the top of the popup while the map counts from the first category
    // row: with an "All" row, k = 0 is row 1. Without a match it stays 0.
    if (rows[size_t(k)].category == currentCategory) out->selected = out->count;
    STR_Copy(out->text[out->count++], rows[size_t(k)].text);
  }
  // This row has no entry in the map; its index is firstCategoryRow + categoryRows.
  if (editRow) EditRowText(out->text[out->count++]);
}
