// The program's own databases: files in its folder "!" of volume 0 that it
// creates when missing and stamps as its own.
#pragma once

#include "file/fileio.h"
#include "machine/types.h"

// Opens the database file for update, creating it when missing, and makes
// sure its header says what it is: the type, the program's creator and the
// backup flag (only fields that differ are written). A damaged file, or a
// resource database, is refused and left untouched. An identity's account
// or log database opens only once what a kill or failed rename left of a
// backup or restore is settled (APP_BackupRecover). *out is null on
// failure.
bool APP_DatabaseOpen(const char* fileName, FourCharCode type, FileRef** out);
