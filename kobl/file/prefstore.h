// The preference store: one block of application settings kept between
// runs in "Saved_Preferences_<creator>" in the program folder, behind a
// short header in the machine's byte order.
#pragma once

#include <cstdint>

#include "machine/types.h"

// Writes the record; never reports an error (a failed save shows at the
// next start as missing preferences).
ErrCode PREF_Save(const void* record, uint32_t size, int16_t version);
// Reads at most size bytes of a saved record of this version into record;
// leaves it untouched on ERR_PREF_NOT_FOUND (no file, or not a preferences
// file) and ERR_PREF_VERSION.
ErrCode PREF_Load(void* record, uint32_t size, int16_t version);
