/*
 * Turns the sync engine's questions into answer codes, by the sync mode where that settles them
 * and by an alert where it does not. Both decision callbacks go the same way: DecideByMode comes
 * first, and only if it leaves the question open is the record read for its text and the user
 * asked through Prompt. The account matcher and the prompt texts read records through one bounded
 * helper. The options arrive with each call as an integer holding a pointer.
 */
#include "sync/syncanswer.h"

#include <algorithm>

#include "accounts.h"
#include "backup.h"
#include "file/alert.h"
#include "file/dbase.h"
#include "history/log.h"
#include "machine/bigendian.h"
#include "machine/debug.h"
#include "machine/strings.h"
#include "machine/timesecs.h"
#include "prefs.h"
#include "utils/cardsync.h"

namespace {

constexpr uint16_t kPromptTextMax = 83;  // characters of the record's text in a prompt
constexpr int32_t kAccountIdAt = 32;
constexpr int32_t kAccountIdEnd = kAccountIdAt + 4;
constexpr int32_t kStartTimeSize = 4;

// Button numbers as RES_AlertArgs returns them. The record alerts use the first set and the import
// alert the second, so 1 means all in one and skip in the other.
enum : int32_t { kButtonDo = 0, kButtonAll = 1, kButtonNone = 2, kButtonSkip = 3 };
enum : int32_t { kButtonImport = 0, kButtonImportSkip = 1 };

// Reads at most `length` bytes from the start of the record; the bytes read.
int32_t ReadStart(FileRef* database, int32_t index, uint8_t* bytes, int32_t length) {
  // The range is checked before index is narrowed to 16 bits; 65536 would otherwise read record 0.
  if (!database || index < 0 || index >= DB_NumRecords(database)) return 0;
  const int32_t size = std::min(DB_RecordSize(database, uint16_t(index)), length);
  if (size <= 0 || DB_ReadRecord(database, uint16_t(index), 0, size, bytes) != ERR_NONE) return 0;
  return size;
}

// The account's name: the record's first 32 bytes as text.
void AccountText(FileRef* database, int32_t index, char* out) {
  // One byte longer than the name and zeroed, so a name filling its field still ends in NUL and a
  // missing record gives an empty text.
  char name[ACCT_NAME_SIZE + 1] = {};
  ReadStart(database, index, reinterpret_cast<uint8_t*>(name), ACCT_NAME_SIZE);
  STR_Format(out, kPromptTextMax, "%s", name);
}

// The entry's start date, long form.
void EntryText(FileRef* database, int32_t index, char* out) {
  uint8_t start[kStartTimeSize] = {};
  out[0] = '\0';
  // Without all four bytes the text stays empty; the alert is still shown, only without a date.
  if (ReadStart(database, index, start, kStartTimeSize) != kStartTimeSize) return;
  int16_t month = 0, day = 0, year = 0;
  TIME_Split(BE_Read32(start), nullptr, &month, &day, &year, nullptr, nullptr, nullptr);
  TIME_FormatDate(out, month, day, year, true);
}

FourCharCode Prompt(FourCharCode alert, FourCharCode code, const char* text, const char* userName) {
  switch (RES_AlertArgs(alert, text, userName ? userName : "")) {
    case kButtonDo:
      return code;
    case kButtonAll:
      return CARDSYNC_ALL;
    case kButtonNone:
      return CARDSYNC_NONE;
    // Skip lands here, and so does any result that is not one of the buttons above.
    default:
      return CARDSYNC_CANCEL;
  }
}

bool IsRecordQuestion(FourCharCode alert) {
  return alert == FCC("SyAC") || alert == FCC("SyAH") || alert == FCC("SyUC");
}

// What the modes decide without asking; 0 when the question is the
// user's (smart modes) or the engine's default stands.
bool DecideByMode(FourCharCode code, const SyncOptions* options, FourCharCode* decision) {
  *decision = 0;
  if (!options) {
    *decision = CARDSYNC_NONE;
    return true;
  }
  // These two codes never reach the user: true with a decision of 0 leaves them to the engine's
  // default, and accept-all and reject-all have no say in them.
  if (code == CARDSYNC_USER || code == CARDSYNC_FILE) {
    // Tested before force, so a forced sync in this mode still answers USER with NONE.
    if (options->mode == SYNC_SMART_NO_IMPORT) {
      *decision = CARDSYNC_NONE;
    } else if (code == CARDSYNC_USER && options->force) {
      *decision = CARDSYNC_USER;
    }
    return true;
  }
  if (options->mode == SYNC_ACCEPT_ALL) *decision = CARDSYNC_ALL;
  if (options->mode == SYNC_REJECT_ALL) *decision = CARDSYNC_NONE;
  return *decision != 0;
}

const SyncOptions* OptionsOf(uintptr_t data) { return reinterpret_cast<const SyncOptions*>(data); }

}  // namespace

FourCharCode SYNC_DecideAccount(FourCharCode code, FileRef* database, int32_t index, FileRef*, int32_t, const char*,
                                const char* userName, uintptr_t data) {
  FourCharCode decision = 0;
  if (DecideByMode(code, OptionsOf(data), &decision)) return decision;
  char text[kPromptTextMax + 1];
  if (code == CARDSYNC_ADD) {
    AccountText(database, index, text);
    return Prompt(FCC("SyAC"), CARDSYNC_ADD, text, userName);
  }
  if (code == CARDSYNC_UPDATE) {
    AccountText(database, index, text);
    return Prompt(FCC("SyUC"), CARDSYNC_UPDATE, text, userName);
  }
  return 0;
}

FourCharCode SYNC_DecideLog(FourCharCode code, FileRef* database, int32_t index, FileRef*, int32_t, const char*,
                            const char* userName, uintptr_t data) {
  FourCharCode decision = 0;
  if (DecideByMode(code, OptionsOf(data), &decision)) return decision;
  // Log entries are asked about only when added; an update gets the default, unlike an account's.
  if (code != CARDSYNC_ADD) return 0;
  char text[kPromptTextMax + 1];
  EntryText(database, index, text);
  return Prompt(FCC("SyAH"), CARDSYNC_ADD, text, userName);
}

int32_t SYNC_SameAccount(FileRef* database, FileRef* otherDatabase, int32_t index, int32_t otherIndex, uintptr_t) {
  const int32_t count = DB_NumRecords(database), otherCount = DB_NumRecords(otherDatabase);
  DBG_Print(FCC("REPO"), 0, 0, -1, "compare rec1 %hd (of %hd)", index, count);
  DBG_Print(FCC("REPO"), 0, 0, -1, "compare rec2 %hd (of %hd)", otherIndex, otherCount);
  uint8_t first[kAccountIdEnd], second[kAccountIdEnd];
  // Both records must hold all 36 bytes, name and id; a shorter one matches nothing. The name
  // takes no part, so a renamed account still matches by its id.
  if (ReadStart(database, index, first, kAccountIdEnd) != kAccountIdEnd ||
      ReadStart(otherDatabase, otherIndex, second, kAccountIdEnd) != kAccountIdEnd) {
    return 0;
  }
  return BE_Read32(first + kAccountIdAt) == BE_Read32(second + kAccountIdAt) ? 1 : 0;
}

int16_t SYNC_ImportPrompt(VolumeIndex volume, const char*, const char* fileName, const char* userName, uintptr_t data,
                          FourCharCode* type) {
  if (!fileName || !type || !OptionsOf(data)) return -1;
  for (int16_t identity = 0; identity < APP_IDENTITY_COUNT; ++identity) {
    for (const AppIdentityDatabase database : {APP_DB_LOG, APP_DB_ACCOUNTS}) {
      char name[APP_DB_NAME_SIZE], file[APP_DB_NAME_SIZE];
      if (APP_IdentityDatabaseName(name, sizeof name, identity, database) == 0 ||
          APP_DatabaseFileName(file, sizeof file, name, volume) == 0 || STR_CompareNoCase(file, fileName) != 0) {
        continue;
      }
      // Never over a database that a half-done restore still holds.
      if (APP_BackupRecover(identity) != ERR_NONE) return -1;
      // A skip does not return: the loop goes on and ends in -1 unless a later database goes by
      // the same file name and is accepted.
      if (RES_AlertArgs(FCC("SynI"), fileName, userName ? userName : "") == kButtonImport) {
        *type = database == APP_DB_LOG ? LOG_DB_TYPE : ACCT_DB_TYPE;
        return 0;
      }
    }
  }
  return -1;
}

int32_t SYNC_AnswerButton(FourCharCode alert, SyncAnswer answer) {
  if (IsRecordQuestion(alert)) {
    // Indexed by SyncAnswer, so the order here has to follow that enum.
    constexpr int32_t kRecordButtons[] = {kButtonDo, kButtonAll, kButtonNone, kButtonSkip};
    return kRecordButtons[size_t(answer)];
  }
  if (alert == FCC("SynI")) {
    // Two buttons serve four answers: kThis and kAll give 0, kNone and kSkip give 1.
    const bool imports = answer == SyncAnswer::kThis || answer == SyncAnswer::kAll;
    return imports ? kButtonImport : kButtonImportSkip;
  }
  return -1;
}
