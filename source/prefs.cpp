/*
 * Keeps the program's one settings record and fills, checks and stores it. A reset zeroes it and
 * sets plain defaults; the default names come from resource strings in two separate steps. Loading
 * overlays the saved part, then ends its texts and replaces bad numbers by those held before, so a
 * reset has to come first. Category names are filled after the load, since only empty ones get a
 * default. The last two functions build database and file names.
 */
#include "prefs.h"

#include <array>
#include <cstring>
#include <utility>

#include "file/prefstore.h"
#include "file/resource.h"
#include "machine/strformat.h"
#include "machine/strings.h"
#include "report/report.h"

namespace {

AppPrefs g_prefs;

// Built from the record's fixed address, so the table is whole from the
// program's start and no zero fill of the record can break it.
template <size_t... N>
constexpr std::array<const char*, APP_CATEGORY_COUNT> PointCategoryNames(std::index_sequence<N...>) {
  return {g_prefs.categoryNames[N]...};
}
// Entry 3, say, holds the address of categoryNames[3]; renaming a category changes the bytes
// there, so the table needs no update.
constinit const std::array<const char*, APP_CATEGORY_COUNT> g_categoryNamePtrs =
    PointCategoryNames(std::make_index_sequence<APP_CATEGORY_COUNT>());

constexpr int16_t kWideScreen = 320;
constexpr int16_t kLastLetteredCategory = 14;

// Sets only defaults that differ from zero, so the record must be zeroed first: weekStartDay, for
// one, stays 0 (Sunday) because nothing here writes it.
void StoreDefaults(AppPrefs& prefs, int16_t screenWidth) {
  // Bit 15 alone is set (0x8000), so a new record hides category 15 and shows the others.
  prefs.hiddenCategories = APP_INACTIVE_CATEGORY_BIT;
  prefs.currentCategory = APP_ALL_CATEGORIES;
  prefs.reportCategory = APP_ALL_CATEGORIES;
  prefs.purgeDays = 90;
  prefs.newEntryStart = 9 * 3600;
  prefs.newEntryEnd = 17 * 3600;
  prefs.payPeriodWeeks = APP_DEFAULT_PAY_PERIOD_WEEKS;
  prefs.currencyDigits = 2;
  STR_CopyN(prefs.currencySymbol, "$", sizeof prefs.currencySymbol);
  prefs.newAccountRate.magnitude = 100;
  prefs.newAccountDistRate.magnitude = 30;
  prefs.newAccountDistRate.exponent = -2;
  prefs.newAccountMinTask = 15;
  prefs.newAccountMinBill = 15;
  prefs.reserved3B7 = 1;
  prefs.fontOption = 1;
  prefs.syncMode = 1;
  prefs.autoSyncMode = 1;
  prefs.textSizePercent = screenWidth >= kWideScreen ? 125 : 100;
  prefs.clickVolume = 100;
}

void DefaultCategoryName(char* name, int16_t category) {
  if (category == 0) {
    RES_GetString(name, APP_CATEGORY_NAME_SIZE, FCC("$Unf"));
  } else if (category <= kLastLetteredCategory) {
    // Category 1 gives 'A' + 1 - 1 = 'A' and 14 gives 'N'; 0 and 15 take fixed texts instead.
    RES_FormatString(name, APP_CATEGORY_NAME_SIZE, FCC("$Cat"), 'A' + category - 1);
  } else {
    RES_GetString(name, APP_CATEGORY_NAME_SIZE, FCC("$Unu"));
  }
}

// Indexed by AppIdentityDatabase, so the order here must follow that enum.
constexpr std::array<const char*, 4> kFamilyNames = {"Accounts", "History", "Accounts2", "History2"};

// A text that a file left without its end is cut at its field's last
// byte, so that no reader runs on into the fields behind it. A text that
// ends keeps every byte, so a sound file survives a load and a save.
template <size_t N>
void EndInside(char (&text)[N]) {
  if (!std::memchr(text, '\0', N)) text[N - 1] = '\0';
}

void EndTexts(AppPrefs& prefs) {
  for (auto& name : prefs.categoryNames) EndInside(name);
  for (auto& name : prefs.identityNames) EndInside(name);
  EndInside(prefs.currencySymbol);
}

// A loaded value outside [lowest, highest] takes the one the record held
// before the load.
template <typename T>
void KeepInRange(T& loaded, T before, int32_t lowest, int32_t highest) {
  // The fallback is not checked itself, so it must be good already. With 2 weeks held before, a
  // loaded 60 is over 52 and becomes 2 again.
  if (loaded < lowest || loaded > highest) loaded = before;
}

void KeepNumbersInRange(AppPrefs& loaded, const AppPrefs& before) {
  KeepInRange(loaded.currentCategory, before.currentCategory, APP_ALL_CATEGORIES, APP_CATEGORY_COUNT - 1);
  KeepInRange(loaded.reportCategory, before.reportCategory, APP_ALL_CATEGORIES, APP_CATEGORY_COUNT - 1);
  KeepInRange(loaded.currentIdentity, before.currentIdentity, 0, APP_IDENTITY_COUNT - 1);
  KeepInRange(loaded.weekStartDay, before.weekStartDay, 0, APP_WEEK_START_MONDAY);
  KeepInRange(loaded.reportType, before.reportType, 0, REPORT_KIND_COUNT - 1);
  KeepInRange(loaded.payPeriodWeeks, before.payPeriodWeeks, 0, APP_PAY_PERIOD_WEEKS_MAX);
  KeepInRange(loaded.currencyDigits, before.currencyDigits, 0, APP_CURRENCY_DIGITS_MAX);
  // Zero lies below APP_TEXT_SIZE_MIN but is a valid choice, so it skips the check, which would
  // otherwise replace it.
  if (loaded.textSizePercent != 0) {
    KeepInRange(loaded.textSizePercent, before.textSizePercent, APP_TEXT_SIZE_MIN, APP_TEXT_SIZE_MAX);
  }
}

}  // namespace

AppPrefs& APP_Prefs() { return g_prefs; }

void APP_PrefsReset(int16_t screenWidth) {
  // This empties the names too, so APP_NameIdentities and APP_FillCategoryNames have to run again
  // after a reset.
  std::memset(&g_prefs, 0, sizeof g_prefs);
  StoreDefaults(g_prefs, screenWidth);
}

void APP_NameIdentities() {
  char base[APP_IDENTITY_NAME_SIZE] = "";
  RES_GetString(base, sizeof base, FCC("INam"));
  for (int16_t identity = 0; identity < APP_IDENTITY_COUNT; ++identity) {
    // Overwrites whatever name is there, so a call after the load would lose the user's names.
    STR_Format(g_prefs.identityNames[identity], APP_IDENTITY_NAME_MAX, "%s %hd", base, identity + 1);
  }
}

void APP_FillCategoryNames() {
  for (int16_t category = 0; category < APP_CATEGORY_COUNT; ++category) {
    char* name = g_prefs.categoryNames[category];
    if (name[0] == '\0') DefaultCategoryName(name, category);
  }
}

const char* const* APP_CategoryNamePtrs() { return g_categoryNamePtrs.data(); }

void APP_PrefsSave() { PREF_Save(&g_prefs, APP_PREFS_SAVED_SIZE, APP_PREFS_VERSION); }

ErrCode APP_PrefsLoad() {
  const AppPrefs before = g_prefs;
  const ErrCode result = PREF_Load(&g_prefs, APP_PREFS_SAVED_SIZE, APP_PREFS_VERSION);
  if (result != ERR_NONE) return result;
  EndTexts(g_prefs);
  KeepNumbersInRange(g_prefs, before);
  return result;
}

FourCharCode APP_MainFormName() {
  const FourCharCode name = g_prefs.mainFormName;
  return name == FCC("Full") ? name : FCC("Main");
}

uint16_t APP_IdentityDatabaseName(char* out, uint16_t size, int16_t identity,
                                  AppIdentityDatabase database) {
  if (!out || size == 0) return 0;
  out[0] = '\0';
  if (identity < 0 || identity >= APP_IDENTITY_COUNT || database >= kFamilyNames.size()) return 0;
  char name[APP_DB_NAME_SIZE];
  // Identity 1 gives 'A' + 1 = 'B'; the letter A is not used, since identity 0 goes without one.
  const uint16_t length =
      identity == 0 ? STR_Format(name, FILE_NAME_MAX, "%s_%s", APP_PRODUCT_NAME, kFamilyNames[database])
                    : STR_Format(name, FILE_NAME_MAX, "%s_%c_%s", APP_PRODUCT_NAME, 'A' + identity,
                                 kFamilyNames[database]);
  // length leaves out the NUL: the 21 characters of "Quillometer_B_History" need a size of 22.
  if (length >= size) return 0;
  STR_Copy(out, name);
  return length;
}

uint16_t APP_DatabaseFileName(char* out, uint16_t size, const char* databaseName, VolumeIndex volume) {
  if (!out || size == 0) return 0;
  const char* extension = (FILE_VolumeFlags(volume) & FILE_FLAG_NATIVE_DATABASES) ? "" : ".PDB";
  // Added in 32 bits so that a sum past 65535 cannot wrap round and pass the check below.
  // "Quillometer_History" with ".PDB" takes 19 + 4 = 23, so size must be at least 24.
  const uint32_t length = uint32_t(STR_Len(databaseName)) + STR_Len(extension);
  out[0] = '\0';
  if (length >= size) return 0;
  STR_Copy(out, databaseName);
  STR_Cat(out, extension);
  return uint16_t(length);
}
