/*
 * Backs up, restores and purges the log, each answering with a count. The two menu commands run
 * the account step first and the log step whatever its result, then fold both results into one
 * alert. The swap and copy need the log closed, so the count comes from opening it again
 * afterwards; the purge holds it open throughout.
 */
#include "logbackup.h"

#include <algorithm>

#include "accounts.h"
#include "backup.h"
#include "file/alert.h"
#include "file/dbase.h"
#include "history/log.h"
#include "machine/timesecs.h"

namespace {

constexpr TimeSecs kSecondsPerDay = 86400;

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
  const TimeSecs midnight = now - now % kSecondsPerDay;
  // 64 bits, since 65535 days are 5662224000 seconds, more than TimeSecs holds. With now 200000,
  // midnight is 172800: 1 day gives 86400, 3 days (259200) give 0.
  const uint64_t span = uint64_t(days) * kSecondsPerDay;
  return span > midnight ? 0 : TimeSecs(midnight - span);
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

bool LOG_SaveBackups() {
  const int32_t accounts = ACCT_Backup(false);
  const int32_t entries = LOG_Backup(false);
  RES_AlertArgs(FCC("mSav"), Shown(entries), Shown(accounts));
  return accounts >= 0 && entries >= 0;
}

bool LOG_RestoreBackups() {
  const int32_t accounts = ACCT_Backup(true);
  const int32_t entries = LOG_Backup(true);
  if (accounts < 0 && entries < 0) {
    RES_Alert(FCC("mUnE"));
    return false;
  }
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
      if (DB_DeleteRecords(log, 0, uint16_t(purged), nullptr) != ERR_NONE) purged = 0;
    }
    // With nothing before it, a stop marker says no more than an empty start of the log does.
    if (StartsWithStop(log)) DB_DeleteRecords(log, 0, 1, nullptr);
    LOG_Close(&log);
  }
  RES_AlertArgs(FCC("aPrg"), Shown(purged));
  return purged;
}
