// "Purge log entries...": the purge dialog, then the backup and the purge.
#pragma once

#include "machine/types.h"

// Runs the form APrg on the preferences' purgeDays. Only after OK, and an
// age of 0 or more whole days that the clock can go back (an empty,
// negative or larger one is refused and the form stays open), the age is
// kept, both databases are backed up and then the older entries purged
// (LOG_PurgeAfterBackup, alert 'aPrg'); a failed backup says so ('xBkF')
// and purges nothing. ERR_NONE, or the error of loading the form.
ErrCode LOG_Purge();
