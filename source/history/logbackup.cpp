#include "logbackup.h"

#include <algorithm>

#include "accounts.h"
#include "backup.h"
#include "file/alert.h"
#include "file/dbase.h"
#include "history/log.h"
#include "machine/timesecs.h"

namespace {


int32_t LogRecordCount() {
  FileRef* log = nullptr;
  if (LOG_Open(&log) != 0) return 0;
  const int32_t count = DB_NumRecords(log);
  LOG_Close(&log);
  return count;
}

// The alerts' %hd shows a failed result as 0.
int16_t Shown(int32_t result) { return int16_t(std::clamp<int32_t>(result, 0, INT16_MAX)); }

// Midnight of today less the days; the first moment the clock has when
// that lies before it, rather than a time that wrapped round to the future
// and would purge everything.
TimeSecs PurgeCutoff(uint16_t days) {
  const TimeSecs now = TIME_Now();
  const TimeSecs midnight = TIME_Midnight(now);
  const uint64_t span = uint64_t(days) * TIME_SECONDS_PER_DAY;
  return span > midnight ? 0 : TimeSecs(midnight - span);
}

// A database that was never written is backed up as the empty one every
// open would make of it, so that the two backups always come as a pair.
bool LiveDatabasesExist() {
  FileRef* accounts = nullptr;
  if (ACCT_Open(&accounts) != 0) return false;
  FILE_Close(&accounts);
  FileRef* log = nullptr;
  if (LOG_Open(&log) != 0) return false;
  LOG_Close(&log);
  return true;
}

bool StartsWithStop(FileRef* log) {
  uint32_t accountId = 0;
  return DB_NumRecords(log) > 0 && LOG_ReadTimes(log, 0, nullptr, &accountId) == 0 && accountId == LOG_STOP;
}

}  // namespace

int32_t LOG_Backup(bool restore) {
  if (restore) return APP_BackupSwap(APP_DB_LOG, APP_DB_LOG_BACKUP) == ERR_NONE ? LogRecordCount() : -1;
  const ErrCode error = APP_BackupMake(APP_DB_LOG, APP_DB_LOG_BACKUP);
  return error == ERR_NONE ? LogRecordCount() : -int32_t(error);
}

bool LOG_BackupBoth(int32_t* accounts, int32_t* entries) {
  ACCT_CacheFlush();
  const bool saved = LiveDatabasesExist() && APP_BackupMakeBoth() == ERR_NONE;
  if (accounts) *accounts = saved ? ACCT_Count() : 0;
  if (entries) *entries = saved ? LogRecordCount() : 0;
  return saved;
}

// A backup that failed says so; "Backup Complete" only follows one made.
bool LOG_SaveBackups() {
  int32_t accounts = 0, entries = 0;
  const bool saved = LOG_BackupBoth(&accounts, &entries);
  if (saved) RES_AlertArgs(FCC("mSav"), Shown(entries), Shown(accounts));
  else RES_Alert(FCC("xBkF"));
  return saved;
}

bool LOG_RestoreBackups() {
  ACCT_CacheFlush();
  AppBackupRestored restored;
  const ErrCode error = APP_BackupSwapBoth(&restored);
  ACCT_CacheFlush();
  if (error != ERR_NONE) {
    RES_Alert(FCC("mUnE"));
    return false;
  }
  const int32_t entries = restored.log ? LogRecordCount() : 0;
  const int32_t accounts = restored.accounts ? ACCT_Count() : 0;
  RES_AlertArgs(FCC("mUnd"), Shown(entries), Shown(accounts));
  return true;
}

int32_t LOG_PurgeOlderThan(uint16_t days) {
  int32_t purged = 0;
  FileRef* log = nullptr;
  if (LOG_Open(&log) == 0) {
    int32_t last = -1;
    if (LOG_FindAtOrBefore(PurgeCutoff(days), nullptr, nullptr, &last) == 0) {
      purged = std::min<int32_t>(last + 1, DB_NumRecords(log));
    }
    // The records and the stop left at the front go together or not at all.
    const bool deleted = (purged == 0 || DB_DeleteRecords(log, 0, uint16_t(purged), nullptr) == ERR_NONE) &&
                         (!StartsWithStop(log) || DB_DeleteRecords(log, 0, 1, nullptr) == ERR_NONE);
    if (!deleted || LOG_Commit(log) != 0) {
      LOG_Abandon(log);
      purged = 0;
    }
    LOG_Close(&log);
  }
  RES_AlertArgs(FCC("aPrg"), Shown(purged));
  return purged;
}

int32_t LOG_PurgeAfterBackup(uint16_t days) {
  if (!LOG_BackupBoth(nullptr, nullptr)) return LOG_PURGE_NOT_BACKED_UP;
  return LOG_PurgeOlderThan(days);
}
