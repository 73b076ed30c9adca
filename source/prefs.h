// The preferences record: every user setting, the remembered state of the
// main and report screens, the defaults of new accounts and the identity
// that selects the set of databases in use. One record for the whole run,
// read and written directly by every part of the program.
//
// The first APP_PREFS_SAVED_SIZE bytes go to the preference store as they
// lie in memory, in the machine's byte order; the rest is rebuilt at every
// start. Bytes that carry no field (the pad and reserved members) keep
// whatever a loaded file held, so a file written by another build of the
// program survives a load and a save unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "file/fileio.h"
#include "machine/types.h"
#include "utils/decimal.h"

constexpr uint32_t APP_PREFS_SAVED_SIZE = 1388;
constexpr int16_t APP_PREFS_VERSION = 6;

constexpr int16_t APP_CATEGORY_COUNT = 16;
constexpr uint16_t APP_CATEGORY_NAME_SIZE = 21;  // 20 characters and the NUL
constexpr int16_t APP_IDENTITY_COUNT = 10;
constexpr uint16_t APP_IDENTITY_NAME_SIZE = 32;
constexpr uint16_t APP_IDENTITY_NAME_MAX = 30;  // characters of a default name

constexpr int16_t APP_ALL_CATEGORIES = -1;
constexpr int16_t APP_DEFAULT_PAY_PERIOD_WEEKS = 2;
// The ranges the record's numbers keep, whether loaded or typed: a pay
// period of at most a year (0: monthly), at most four decimal places of
// money, a custom text size of 50 to 200 percent (0: the text module's own).
constexpr int16_t APP_PAY_PERIOD_WEEKS_MAX = 52;
constexpr int16_t APP_CURRENCY_DIGITS_MAX = 4;
constexpr int16_t APP_TEXT_SIZE_MIN = 50;
constexpr int16_t APP_TEXT_SIZE_MAX = 200;
constexpr int16_t APP_WEEK_START_MONDAY = 1;
constexpr uint32_t APP_INACTIVE_CATEGORY_BIT = 0x8000;

// Bits of tipsShown: the tips the user has dismissed.
enum : uint32_t {
  APP_TIP_NO_ACCOUNTS = 0x01,      // 'tNew'
  APP_TIP_FIRST_ACCOUNTS = 0x02,   // 'tAct'
  APP_TIP_ENTRY_EDITOR = 0x04,     // 'tEdi'
  APP_TIP_NEW_ACCOUNT = 0x08,      // 'tHid'
  APP_TIP_CATEGORY_EDITOR = 0x10,  // 'tCat'
  APP_TIP_REPORT = 0x20,           // 'tRep'
  APP_TIP_AUTO_SYNC = 0x40,        // 'tAsn'
  APP_TIP_SYNC = 0x80,             // 'tSyn'
};

struct AppPrefs {
  // Saved part.
  uint8_t reserved000[60];
  uint8_t screenShapeFlag;  // 1 when the screen was not square at the last exit
  uint8_t pad03D;
  int16_t currentCategory;  // main screen's category filter; APP_ALL_CATEGORIES
  uint8_t rememberCategory;  // 0: currentCategory starts as APP_ALL_CATEGORIES
  char categoryNames[APP_CATEGORY_COUNT][APP_CATEGORY_NAME_SIZE];
  uint8_t reserved191[501];
  int16_t reportType;    // row of the report type list last chosen
  int16_t weekStartDay;  // 0 Sunday, 1 Monday
  int16_t purgeDays;     // age offered by the purge dialog
  uint32_t newEntryStart;  // seconds after midnight
  uint32_t newEntryEnd;
  int16_t payPeriodWeeks;  // 0: monthly pay periods
  uint8_t pad396[2];
  TimeSecs payPeriodStart;  // reference date of the pay periods
  uint8_t pad39C[2];
  int16_t currencyDigits;
  uint8_t metricUnits;  // 1 kilometres, 0 miles
  uint8_t pad3A1[3];
  FourCharCode reportRangeButton;  // report date-range button last used
  uint32_t hiddenCategories;       // bit N: accounts of category N are hidden
  FourCharCode mainFormName;       // 'Main' or 'Full'; see APP_MainFormName
  uint32_t tipsShown;              // APP_TIP_ bits
  uint8_t noDefaultStart;  // 1: a new entry starts now, not at newEntryStart
  uint8_t noDefaultEnd;    // 1: a new entry ends now, not at newEntryEnd
  uint8_t keepForgottenOpen;  // 1: forgotten tasks are not closed at 11:59
  uint8_t reserved3B7;        // 1 in a new record
  int16_t reportCategory;     // APP_ALL_CATEGORIES or a category
  uint8_t pad3BA[2];
  uint32_t reportAccount;  // accountId of the report's account filter; 0 all
  char currencySymbol[48];
  DecimalNumber newAccountRate;      // per hour
  DecimalNumber newAccountDistRate;  // per mile or kilometre
  int16_t newAccountRounding;  // minutes per bill
  int16_t newAccountMinTask;   // minutes per task
  int16_t newAccountMinBill;   // minutes per bill
  uint8_t pad406[6];
  TimeSecs reportFrom;  // 0: today
  TimeSecs reportTo;    // 0: today
  uint8_t fontOption;   // option word 1 of the text module
  uint8_t pad415;
  int16_t syncTarget;  // volume index of the manual sync
  int16_t syncMode;    // 0 accept all, 1 smart, 2 reject all
  uint8_t syncForce;
  uint8_t pad41B;
  int16_t autoSyncTarget;
  int16_t autoSyncMode;
  uint8_t autoSyncForce;
  uint8_t pad421;
  uint8_t autoSyncOnStart;  // load changes when the main form first opens
  uint8_t autoSyncOnExit;   // save changes before exit
  int16_t textSizePercent;  // 75, 100, 125, 140 or 50..200
  int16_t clickVolume;      // 0 off, 100 on
  uint8_t quickChange;      // 1: change tasks without confirmation
  uint8_t pad429;
  int16_t currentIdentity;  // 0..APP_IDENTITY_COUNT - 1
  char identityNames[APP_IDENTITY_COUNT][APP_IDENTITY_NAME_SIZE];

  // Run-time part. The category name pointers take twice their old room on
  // a 64-bit machine, so they live beside the record (APP_CategoryNamePtrs)
  // and their old room stays empty.
  uint8_t categoryNamePtrRoom[64];
  int16_t categoryListMap[APP_CATEGORY_COUNT];  // popup row -> category number
  int16_t categoryInUse[APP_CATEGORY_COUNT];    // -1: a shown account has it
  uint8_t uses24Hour;
  uint8_t pad5ED[3];
};

// Other builds of the program read and write these bytes.
static_assert(std::is_standard_layout_v<AppPrefs> && std::is_trivially_copyable_v<AppPrefs>);
static_assert(std::has_unique_object_representations_v<AppPrefs>, "every byte is a member");
static_assert(sizeof(AppPrefs) == 1520);
static_assert(offsetof(AppPrefs, screenShapeFlag) == 0x03C);
static_assert(offsetof(AppPrefs, currentCategory) == 0x03E);
static_assert(offsetof(AppPrefs, rememberCategory) == 0x040);
static_assert(offsetof(AppPrefs, categoryNames) == 0x041);
static_assert(offsetof(AppPrefs, reserved191) == 0x191);
static_assert(offsetof(AppPrefs, reportType) == 0x386);
static_assert(offsetof(AppPrefs, weekStartDay) == 0x388);
static_assert(offsetof(AppPrefs, purgeDays) == 0x38A);
static_assert(offsetof(AppPrefs, newEntryStart) == 0x38C);
static_assert(offsetof(AppPrefs, newEntryEnd) == 0x390);
static_assert(offsetof(AppPrefs, payPeriodWeeks) == 0x394);
static_assert(offsetof(AppPrefs, payPeriodStart) == 0x398);
static_assert(offsetof(AppPrefs, currencyDigits) == 0x39E);
static_assert(offsetof(AppPrefs, metricUnits) == 0x3A0);
static_assert(offsetof(AppPrefs, reportRangeButton) == 0x3A4);
static_assert(offsetof(AppPrefs, hiddenCategories) == 0x3A8);
static_assert(offsetof(AppPrefs, mainFormName) == 0x3AC);
static_assert(offsetof(AppPrefs, tipsShown) == 0x3B0);
static_assert(offsetof(AppPrefs, noDefaultStart) == 0x3B4);
static_assert(offsetof(AppPrefs, noDefaultEnd) == 0x3B5);
static_assert(offsetof(AppPrefs, keepForgottenOpen) == 0x3B6);
static_assert(offsetof(AppPrefs, reserved3B7) == 0x3B7);
static_assert(offsetof(AppPrefs, reportCategory) == 0x3B8);
static_assert(offsetof(AppPrefs, reportAccount) == 0x3BC);
static_assert(offsetof(AppPrefs, currencySymbol) == 0x3C0);
static_assert(offsetof(AppPrefs, newAccountRate) == 0x3F0);
static_assert(offsetof(AppPrefs, newAccountDistRate) == 0x3F8);
static_assert(offsetof(AppPrefs, newAccountRounding) == 0x400);
static_assert(offsetof(AppPrefs, newAccountMinTask) == 0x402);
static_assert(offsetof(AppPrefs, newAccountMinBill) == 0x404);
static_assert(offsetof(AppPrefs, reportFrom) == 0x40C);
static_assert(offsetof(AppPrefs, reportTo) == 0x410);
static_assert(offsetof(AppPrefs, fontOption) == 0x414);
static_assert(offsetof(AppPrefs, syncTarget) == 0x416);
static_assert(offsetof(AppPrefs, syncMode) == 0x418);
static_assert(offsetof(AppPrefs, syncForce) == 0x41A);
static_assert(offsetof(AppPrefs, autoSyncTarget) == 0x41C);
static_assert(offsetof(AppPrefs, autoSyncMode) == 0x41E);
static_assert(offsetof(AppPrefs, autoSyncForce) == 0x420);
static_assert(offsetof(AppPrefs, autoSyncOnStart) == 0x422);
static_assert(offsetof(AppPrefs, autoSyncOnExit) == 0x423);
static_assert(offsetof(AppPrefs, textSizePercent) == 0x424);
static_assert(offsetof(AppPrefs, clickVolume) == 0x426);
static_assert(offsetof(AppPrefs, quickChange) == 0x428);
static_assert(offsetof(AppPrefs, currentIdentity) == 0x42A);
static_assert(offsetof(AppPrefs, identityNames) == 0x42C);
static_assert(offsetof(AppPrefs, categoryNamePtrRoom) == APP_PREFS_SAVED_SIZE);
static_assert(offsetof(AppPrefs, categoryListMap) == 0x5AC);
static_assert(offsetof(AppPrefs, categoryInUse) == 0x5CC);
static_assert(offsetof(AppPrefs, uses24Hour) == 0x5EC);

// The program's one record.
AppPrefs& APP_Prefs();

// Every byte zero, then the defaults of a new record. The text scale
// follows the screen: 125 percent from 320 pixels wide, else 100.
void APP_PrefsReset(int16_t screenWidth);
// The defaults "Identity 1" to "Identity 10" from the string 'INam'.
void APP_NameIdentities();
// Gives every empty category name its default: 'Unfiled' ($Unf) for 0,
// "Category A" to "Category N" ($Cat) for 1 to 14, 'Inactive' ($Unu) for 15.
void APP_FillCategoryNames();
// Entry N points at name N of the record's categoryNames for the whole run.
const char* const* APP_CategoryNamePtrs();

// The saved part to and from the preference store. A missing file or one of
// another version leaves the record as it is; a text the file left without
// its end ends at its field's last byte. A loaded number that something
// indexes or divides by takes the value the record held before the load
// (its default) when it lies outside its range: currentCategory and
// reportCategory (APP_ALL_CATEGORIES or a category), currentIdentity (an
// identity), weekStartDay (0 or 1), reportType (a row of the report type
// list), payPeriodWeeks (0 to APP_PAY_PERIOD_WEEKS_MAX), currencyDigits
// (0 to APP_CURRENCY_DIGITS_MAX), textSizePercent (0, or APP_TEXT_SIZE_MIN
// to APP_TEXT_SIZE_MAX). Every payPeriodStart is a date the clock counts.
void APP_PrefsSave();
ErrCode APP_PrefsLoad();

// The main screen layout to open: mainFormName when it is 'Main' or 'Full',
// else 'Main'.
FourCharCode APP_MainFormName();

// The four databases each identity has of its own; every other database is
// shared by all identities.
enum AppIdentityDatabase : uint8_t {
  APP_DB_ACCOUNTS,
  APP_DB_LOG,
  APP_DB_ACCOUNTS_BACKUP,
  APP_DB_LOG_BACKUP,
};
constexpr char APP_PRODUCT_NAME[] = "Quillometer";
// The longest database name, "Quillometer_J_Accounts2", and its file name
// with ".PDB" fit this.
constexpr uint16_t APP_DB_NAME_SIZE = FILE_NAME_MAX + 1;

// The name of an identity's database: "Quillometer_History" for identity 0,
// "Quillometer_B_History" to "Quillometer_J_History" for 1 to 9. size counts
// the NUL. Returns the length; 0 and "" for an identity or database outside
// the ranges and for a name that does not fit, which would name another file.
uint16_t APP_IdentityDatabaseName(char* out, uint16_t size, int16_t identity,
                                  AppIdentityDatabase database);
// The file of a database on a volume: the name with ".PDB", unless the
// volume keeps databases natively. size counts the NUL; returns the length
// (0 and "" when the name does not fit).
uint16_t APP_DatabaseFileName(char* out, uint16_t size, const char* databaseName,
                              VolumeIndex volume);
