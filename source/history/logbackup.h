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

// "Save": backs up the accounts, then the log, and tells the counts (alert
// 'mSav', a failed one as 0). False when either backup failed.
bool LOG_SaveBackups();
// "Undo": restores the accounts, then the log, and tells the counts (alert
// 'mUnd', a failed one as 0), or that neither had a backup (alert 'mUnE').
// False only then, when neither could be restored.
bool LOG_RestoreBackups();

// Deletes the records that start at or before midnight of today less days
// days (an activity that began before then goes even if it ran past it),
// then a stop marker left at the front, and tells the count (alert 'aPrg').
// The count of records purged, without that marker; 0 also when the log
// cannot be opened or the deletion failed.
int32_t LOG_PurgeOlderThan(uint16_t days);
