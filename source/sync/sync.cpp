/*
 * Runs a sync from the choice of its target to the result shown to the user. The manual and
 * automatic entry points each build a SyncOptions and a target text, and both end in RunSync,
 * which opens the engine's run, passes it the databases of each identity, closes it and reports. A
 * SyncCounts filled along the way decides both the alert and the return value. The progress box is
 * the one state kept between calls, and it is set from outside.
 */
#include "sync/sync.h"

#include "accounts.h"
#include "backup.h"
#include "file/alert.h"
#include "file/resource.h"
#include "history/log.h"
#include "history/logbackup.h"
#include "prefs.h"
#include "sync/syncanswer.h"
#include "sync/syncid.h"
#include "utils/cardsync.h"

namespace {

constexpr VolumeIndex kLocalVolume = 0;
constexpr char kLocalFolder[] = "!";
constexpr uint16_t kDisplayNameSize = CARDSYNC_DISPLAY_SIZE;

const SyncProgressBox* g_progressBox = nullptr;

struct SyncCounts {
  int32_t exported, synched, imported;
  int32_t accountsAdded, accountsRemoved, accountsUpdated;
  int32_t logsAdded, logsRemoved, logsUpdated;
  int32_t usersProcessed, usersSkipped;

  // Accounts and logs are counted apart but shown as one sum: 1 account and 3 log records added
  // give 4.
  int32_t Added() const { return accountsAdded + logsAdded; }
  int32_t Removed() const { return accountsRemoved + logsRemoved; }
  int32_t Updated() const { return accountsUpdated + logsUpdated; }
  // Exports do not count as a change, since they leave the local databases as they were.
  bool Changed() const { return imported > 0 || Added() > 0 || Removed() > 0 || Updated() > 0; }
};

// What one kind of database syncs with.
struct DatabaseKind {
  AppIdentityDatabase database;
  const char* displayName;
  int32_t smallestRecord;
  DbCompareFn compare;
  CardSyncMatchFn match;
  CardSyncDecideFn decide;
  // These point into the run's SyncCounts, so each kind of database has its own record counts,
  // while the user counts are shared by both.
  int32_t* added;
  int32_t* removed;
  int32_t* updated;
};

void UpdateProgress(int32_t total, int32_t done, const char* text, uintptr_t) {
  // The box may be missing or may lack this callback, so both are tested; open and close are
  // treated the same way in RunSync.
  if (g_progressBox && g_progressBox->update) g_progressBox->update(total, done, text);
}

void SyncDatabase(CardSyncRun* run, int16_t identity, const DatabaseKind& kind, const SyncOptions& options,
                  const CardSyncProgress* progress, SyncCounts& counts) {
  char name[APP_DB_NAME_SIZE], file[APP_DB_NAME_SIZE];
  // An identity without this database is passed over before anything is counted.
  if (APP_IdentityDatabaseName(name, sizeof name, identity, kind.database) == 0 ||
      APP_DatabaseFileName(file, sizeof file, name, kLocalVolume) == 0 ||
      !FILE_Exists(kLocalVolume, kLocalFolder, file)) {
    return;
  }
  // The options travel as a bare address, so they must outlive the engine's callbacks; they are
  // RunSync's own parameter, which lasts beyond CARDSYNC_Close.
  const int16_t merged = CARDSYNC_SyncFileTags(
      run, kLocalVolume, kLocalFolder, file, kind.added, kind.removed, kind.updated, &counts.usersProcessed,
      &counts.usersSkipped, CARDSYNC_TagName(kind.displayName), CARDSYNC_TagCompare(kind.compare),
      CARDSYNC_TagMatch(kind.match), CARDSYNC_TagDecide(kind.decide),
      CARDSYNC_TagData(reinterpret_cast<uintptr_t>(&options)), CARDSYNC_TagProgress(progress),
      CARDSYNC_TagSmallest(kind.smallestRecord));
  // Counts every database handed to the engine, whatever the result; only a result of 0 counts as
  // synched too.
  ++counts.exported;
  if (merged == 0) ++counts.synched;
}

// The account and log databases of every identity that has them.
void SyncAll(CardSyncRun* run, const SyncOptions& options, const CardSyncProgress* progress, SyncCounts& counts) {
  char accounts[kDisplayNameSize] = "", logs[kDisplayNameSize] = "";
  RES_GetString(accounts, sizeof accounts, FCC("$Cfg"));
  RES_GetString(logs, sizeof logs, FCC("$Hst"));
  const DatabaseKind kinds[] = {
      {APP_DB_ACCOUNTS, accounts, ACCT_FIXED_SIZE, ACCT_CompareNames, SYNC_SameAccount, SYNC_DecideAccount,
       &counts.accountsAdded, &counts.accountsRemoved, &counts.accountsUpdated},
      {APP_DB_LOG, logs, LOG_FIXED_SIZE, LOG_CompareStart, nullptr, SYNC_DecideLog, &counts.logsAdded,
       &counts.logsRemoved, &counts.logsUpdated},
  };
  for (int16_t identity = 0; identity < APP_IDENTITY_COUNT; ++identity) {
    // A restore that a kill left half-way is finished or undone first. While
    // it cannot be, the identity's databases are left alone: a merge or an
    // import could take the place of a database the restore brings back.
    if (APP_BackupRecover(identity) != ERR_NONE) continue;
    for (const DatabaseKind& kind : kinds) SyncDatabase(run, identity, kind, options, progress, counts);
  }
}

// Picks one of three alerts. The full counts appear once a user was processed or a database
// imported, even if others were skipped. With 0 processed, 2 skipped and 4 exported the alert is
// 'Syn1' with 4; with nobody processed or skipped it is 'Syn0'.
void ShowResult(const SyncCounts& counts) {
  if (counts.usersProcessed > 0 || counts.imported > 0) {
    RES_AlertArgs(FCC("Sync"), counts.exported, counts.synched, counts.imported, counts.Added(), counts.Removed(),
                  counts.Updated());
  } else if (counts.usersSkipped > 0) {
    RES_AlertArgs(FCC("Syn1"), counts.exported);
  } else {
    RES_AlertArgs(FCC("Syn0"), counts.exported);
  }
}

int16_t RunSync(int16_t kind, const SyncOptions& options, const char* targetText) {
  char syncId[SYNC_ID_SIZE] = "";
  CARDSYNC_GetSyncId(syncId, kLocalVolume, kLocalFolder, SYNC_ID_DATABASE);
  // Without a target text the sync ends before the box opens and without an alert, and the caller
  // gets the same -1 as for a sync that changed nothing.
  if (!targetText || targetText[0] == '\0') return -1;
  // The sync before exit never shows the box, and the engine then gets no progress callback
  // either.
  const bool boxed = kind != SYNC_BEFORE_EXIT && g_progressBox;
  if (boxed && g_progressBox->open) {
    char text[kDisplayNameSize] = "";
    RES_GetString(text, sizeof text, FCC("$Syn"));
    g_progressBox->open(text);
  }
  const CardSyncProgress progress{UpdateProgress, 0};
  SyncCounts counts{};
  CardSyncRun* run = nullptr;
  const ErrCode opened = CARDSYNC_Open(&run, options.target, SYNC_ROOT, syncId, SYNC_TIME_DATABASE, targetText);
  if (opened == ERR_NONE) {
    // A sync killed in the middle may have left a database only under a
    // scratch name: it is given back before the databases are looked for.
    CARDSYNC_Recover(kLocalVolume, kLocalFolder);
    SyncAll(run, options, boxed ? &progress : nullptr, counts);
    const FourCharCode archiveType = kind == SYNC_BEFORE_EXIT ? 0 : LOG_DB_TYPE;
    // Imports are counted only during this call, so counts must not be judged before it returns.
    CARDSYNC_Close(&run, kLocalVolume, kLocalFolder, archiveType, kAppCreator, SYNC_ImportPrompt,
                   reinterpret_cast<uintptr_t>(&options), &counts.imported);
  }
  if (boxed && g_progressBox->close) g_progressBox->close();
  // The sync changed the account databases behind the cache's back.
  ACCT_CacheFlush();
  // The box is closed by now, so the alert does not appear on top of it. Before exit a failure
  // stays silent.
  if (opened != ERR_NONE) {
    if (kind != SYNC_BEFORE_EXIT) RES_Alert(FCC("SyMT"));
    return -1;
  }
  // A manual sync always shows its result, the one at start only when local data changed, and the
  // one before exit never.
  if (kind == SYNC_MANUAL || (kind == SYNC_AT_START && counts.Changed())) ShowResult(counts);
  return counts.Changed() ? 0 : -1;
}

// The manual sync on the target the list holds for the request's, which
// goes to *chosen too when given.
int16_t RunManual(SyncOptions options, int16_t* chosen) {
  SyncTargetList targets;
  SYNC_TargetListFill(&targets, options.target);
  const char* targetText = SYNC_TargetText(&targets);
  // Both backups come from one moment. A device without both databases
  // has nothing to back up and still syncs.
  APP_BackupMakeBoth();
  // An empty text keeps the requested target, and RunSync then stops at once.
  if (targetText[0] != '\0') options.target = SYNC_TargetNumber(targetText);
  // Stored before the sync runs, so the chosen target is kept even when it cannot be reached.
  if (chosen) *chosen = options.target;
  return RunSync(SYNC_MANUAL, options, targetText);
}

}  // namespace

int16_t SYNC_Run(int16_t kind) {
  if (kind == SYNC_MANUAL) return SYNC_RunAfterDialog();
  if (kind != SYNC_AT_START && kind != SYNC_BEFORE_EXIT) return -1;
  const AppPrefs& prefs = APP_Prefs();
  SyncOptions options{prefs.autoSyncTarget, prefs.autoSyncMode, prefs.autoSyncForce};
  // Only the smart mode is replaced, and only in this copy; the saved preference and the other
  // modes stay as they are.
  if (kind == SYNC_BEFORE_EXIT && options.mode == SYNC_SMART) options.mode = SYNC_SMART_NO_IMPORT;
  SyncTargetList targets;
  SYNC_TargetListFill(&targets, prefs.autoSyncTarget);
  return RunSync(kind, options, SYNC_TargetText(&targets));
}

SyncOptions SYNC_ManualRequest() {
  const AppPrefs& prefs = APP_Prefs();
  return SyncOptions{prefs.syncTarget, prefs.syncMode, prefs.syncForce};
}

int16_t SYNC_RunRequest(const SyncOptions& request) { return RunManual(request, nullptr); }

// The request is a copy of the preferences, so writing the chosen target back into them does not
// disturb the running sync.
int16_t SYNC_RunAfterDialog() { return RunManual(SYNC_ManualRequest(), &APP_Prefs().syncTarget); }

// The codes must match those used by ShowResult and RunSync; a new result alert there would be
// taken for kNone here until it is added.
SyncResultAlert SYNC_ResultAlertOf(FourCharCode alert) {
  if (alert == FCC("SyMT")) return SyncResultAlert::kNoTarget;
  if (alert == FCC("Sync") || alert == FCC("Syn0") || alert == FCC("Syn1")) return SyncResultAlert::kDone;
  return SyncResultAlert::kNone;
}

// Only the pointer is kept, so the box must stay alive until another one, or null, is set.
void SYNC_ProgressBoxSet(const SyncProgressBox* box) { g_progressBox = box; }
