// The backup copy of the log, the menu commands that back up and restore
// both databases of the identity, and the purge of old log entries.
#pragma once

#include <cstdint>

#include "machine/types.h"

// Backs up the current identity's log (restore false), or swaps it with its
// backup (restore true). The number of records of the log afterwards (0
// also when it cannot be opened then), or a negative number when the copy
// or a rename failed: the negated error code of a backup, -1 for a restore.
// The log must not be open.
int32_t LOG_Backup(bool restore);

// Backs up the accounts and the log of the current identity together (a
// missing one is first created empty, as an open does), so that the two
// backups come from one moment: both are replaced or neither is. True with
// the numbers of accounts and log records (either output may be null);
// false, with 0 and 0, when nothing was backed up.
bool LOG_BackupBoth(int32_t* accounts, int32_t* entries);
// "Save": LOG_BackupBoth, then the counts (alert 'mSav'), or after a
// failure alert 'xBkF' and false.
bool LOG_SaveBackups();
// "Undo": swaps the accounts and the log with their backups together (only
// one of them when the other has no backup), and tells the counts (alert
// 'mUnd', 0 for one without a backup). When neither has a backup, or a step
// failed and both were put back, alert 'mUnE' and false.
bool LOG_RestoreBackups();

// Deletes the records that start at or before midnight of today less days
// days (an activity that began before then goes even if it ran past it),
// then a stop marker left at the front, and tells the count (alert 'aPrg').
// The count of records purged, without that marker; 0 also when the log
// cannot be opened or the deletion failed (the log is then as it was).
int32_t LOG_PurgeOlderThan(uint16_t days);

// The purge the user asks for: LOG_BackupBoth first, so that a restore
// brings back what goes; without that backup nothing is purged and
// LOG_PURGE_NOT_BACKED_UP is returned, else LOG_PurgeOlderThan's count.
constexpr int32_t LOG_PURGE_NOT_BACKED_UP = -1;
int32_t LOG_PurgeAfterBackup(uint16_t days);
