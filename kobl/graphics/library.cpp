/*
 * Pairs each module's bit with its start and stop functions in one constant table and passes that
 * table, with the caller's bits, to KOBL_StartTable, which does the starting.
 */
#include "graphics/library.h"

#include <array>

#include "file/fileio.h"
#include "graphics/graphics.h"
#include "graphics/text.h"
#include "machine/debug.h"
#include "machine/memory.h"

namespace {

constexpr std::array kLibraryModules = {
    KoblModule{KOBL_MEMORY, MEM_Init, MEM_Shutdown},
    KoblModule{KOBL_DEBUG, DBG_Init, DBG_Shutdown},
    KoblModule{KOBL_FILES, FILE_Init, FILE_Shutdown},
    KoblModule{KOBL_GRAPHICS, GFX_Init, GFX_Shutdown},
    KoblModule{KOBL_TEXT, TXT_Init, TXT_Shutdown},
};

}  // namespace

ErrCode KOBL_Start(uint32_t modules) { return KOBL_StartTable(kLibraryModules, modules); }
