// The one backup of an identity's databases, each a byte copy of its live
// file taken at a backup and swapped with it at a restore, so that a second
// restore undoes the first. The files live in "!" of volume 0.
//
// Every step is a copy under a scratch name or a rename that takes a name
// nothing holds, and the scratch names, per identity and database, say which
// step a kill or a failed rename stopped at, so the next open can finish or
// undo the work from the files alone:
//   "<live>_Copy"  the live file being copied: a part of a database;
//   "<live>_Save"  a whole copy of the live file, to take the backup's name;
//   "<live>_Undo"  the backup on its way to the live name at a restore.
// A backup or restore of both databases moves them step by step together
// (accounts first), so their backups always come from one moment and the
// live pair never comes from two.
#pragma once

#include "machine/hook.h"
#include "machine/types.h"
#include "prefs.h"

// Which databases of the identity a restore swapped.
struct AppBackupRestored {
  bool accounts = false;
  bool log = false;
};

// Replaces the backup of the current identity's database with a byte copy
// of the live file. A failed copy or rename leaves the old backup as it was,
// never a part of a database where a restore would take it for a whole one.
// ERR_NONE, or the failure's code.
ErrCode APP_BackupMake(AppIdentityDatabase live, AppIdentityDatabase backup);
// The same for both databases of the current identity, as one step: both
// backups are replaced or neither is (a kill or a failed rename once the
// first has its new copy leaves the second's whole copy waiting, and the
// next open gives it its name). Both live files must exist.
ErrCode APP_BackupMakeBoth();

// Swaps the current identity's live database and its backup. A failed step
// undoes the steps made; when even that fails, what is left is finished or
// undone at the next open. ERR_NONE, or the failure's code (ERR_FILE_OPEN
// when the backup or the live file is missing: nothing was changed).
ErrCode APP_BackupSwap(AppIdentityDatabase live, AppIdentityDatabase backup);
// Swaps those databases of the current identity that have a backup, as one
// step: either each of them is swapped or none. ERR_NONE with *restored
// saying which (restored may be null); ERR_FILE_OPEN when neither has a
// backup or a live file is missing beside one; otherwise the failure's code,
// and neither is swapped.
ErrCode APP_BackupSwapBoth(AppBackupRestored* restored);

// Finishes or undoes what a kill or a failed rename left of a backup or a
// restore of the identity. ERR_NONE when its live databases are in place; a
// restore that cannot be settled yet (a rename fails, or the live, backup
// and scratch files all exist, so that one would have to go) keeps every
// file and fails, and the live databases must not be opened or created
// then. A backup that cannot be finished yet only makes the next backup or
// restore fail.
ErrCode APP_BackupRecover(int16_t identity);
// The identity whose live or backup database the file in "!" of volume 0
// is, or -1.
int16_t APP_BackupIdentityOf(const char* fileName);

// What a backup or a restore shows while it works: opened, then the text of
// the database it is on ("Backing up Accounts", "Restoring Logs", ...) with
// the bytes copied so far of total (0 for a rename), then closed. Without a
// display installed nothing is shown.
enum class BackupProgressStep { kOpen, kSet, kClose };
using BackupProgressFn = void (*)(void* context, BackupProgressStep step, int32_t total, int32_t done,
                                  const char* text);
using BackupProgressDisplay = SysHook<BackupProgressFn>;
// Installs it (one without a routine removes it); returns the one replaced.
BackupProgressDisplay APP_BackupProgressInstall(BackupProgressDisplay display);
using BackupProgressScope = SysHookScope<BackupProgressDisplay, APP_BackupProgressInstall>;
