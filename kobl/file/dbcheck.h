// The database layer's rule for what is damaged: whether a file is a record
// (or resource) database whose record list describes it, so that the
// record operations may work on it, and if not, the first thing wrong with
// it in words a person can act on.
#pragma once

#include <cstdint>

#include "file/fileio.h"
#include "machine/types.h"

// ERR_NONE for a sound database: it identifies as one (at least the header
// and its two filler bytes, and a database name or header), its record list
// fits the file, and every data offset lies between the end of the list and
// the end of the file, never before the offset of the record ahead of it.
// Otherwise ERR_FILE_NOT_DB, and `fault` (when given; size bytes, its NUL
// among them) receives one line naming the first fault, or what the file is
// instead (a RIFF file, ...). ERR_FILE_BAD_VOLUME without a file,
// ERR_FILE_SHORT_READ when the header or the list cannot be read. Reads
// only the header and the record list, and keeps the file's position.
ErrCode DB_Check(FileRef* file, char* fault, uint16_t size);
