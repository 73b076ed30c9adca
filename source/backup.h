// The one backup copy of an identity's database: made by copying the live
// file, restored by swapping the two files through a scratch name, so that
// a second restore undoes the first. The files live in "!" of volume 0.
#pragma once

#include "machine/types.h"
#include "prefs.h"

// The scratch database every restore passes through, shared by all
// identities and databases.
constexpr char APP_BACKUP_SCRATCH_NAME[] = "Quillometer_TempFile";

// Replaces the backup of the current identity's database with a byte copy
// of the live file. The copy is made under the scratch name and takes the
// backup's name only when it is whole: a failed copy leaves the old backup
// (after a restore, the newer data) as it was, and never a part of a
// database where a restore would take it for a whole one. ERR_NONE, or the
// failure's code.
ErrCode APP_BackupMake(AppIdentityDatabase live, AppIdentityDatabase backup);

// Swaps the live database and its backup: the backup goes to the scratch
// name, the live file to the backup name, the scratch file to the live
// name. When a step fails, the steps already made are undone, so every
// file is where it was. ERR_NONE, or the failure's code (the backup is
// missing or cannot be moved: ERR_FILE_FAILED).
ErrCode APP_BackupSwap(AppIdentityDatabase live, AppIdentityDatabase backup);
