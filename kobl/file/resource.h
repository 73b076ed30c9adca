// The resource stream appended to the program file: lookups by type and id
// or four-character name, a reference-counted cache of recently used
// resources, strings, the name table and the menu-bar layout.
//
// The file layer reads the stream's directory at start (FILE_Init) and must
// call RES_CacheFlush when it shuts down. The cache keeps its own state block
// under RES_STATE_KEY, created by the first lookup.
//
// Resource data may be damaged: every lookup checks the directory, the body
// and the name table against the stream's real bounds and fails (returns
// none) rather than read outside them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/strformat.h"
#include "machine/types.h"

constexpr uint16_t RES_STATE_KEY = 0xF602;
// Unreferenced resources leave the cache, least recently used first, while
// the cached bytes add up to more than this.
constexpr uint32_t RES_CACHE_BUDGET = 65535;
constexpr uint32_t RES_MAX_ARGUMENTS = 8;

constexpr FourCharCode RES_TYPE_STRING = FCC("tSTR");
constexpr FourCharCode RES_TYPE_NAME_TABLE = FCC("TTBL");
constexpr FourCharCode RES_TYPE_MENU_BAR = FCC("MBAR");
constexpr FourCharCode RES_TYPE_MENU_ITEM = FCC("MITM");  // name table entries of menu commands

struct ResEntry;
using ResRef = ResEntry*;  // a held resource; null for none

// The bytes of the resource, or null when it cannot be found or loaded. An
// idOrName above 0xFFFF is a four-character name, mapped with
// RES_FindByName. The bytes are followed by one NUL that is not part of the
// resource, so a text resource always ends inside its block. They stay in
// place until the reference, stored in *ref (null on failure), is released.
// A resource missing from the stream is looked for as the loose file
// bin/bin.eng/TYPEXXXX.bin on volume 0 (XXXX: the low 16 bits of the id in
// upper-case hexadecimal); such a resource is kept until the cache is flushed.
const uint8_t* RES_Get(ResRef* ref, FourCharCode type, uint32_t idOrName);
// Gives the reference back and clears *ref; nothing for a null or empty one.
void RES_Release(ResRef* ref);
uint32_t RES_Size(ResRef ref);      // bytes of the resource; 0 for none
uint16_t RES_UseCount(ResRef ref);  // references held; 0 for none

// Releases every cached and loose resource, held or not, and the cache's
// state block. For the file layer's shutdown.
void RES_CacheFlush();

// The id of the name-table entry with that type and name; the value itself
// for 'TTBL', for values up to 0xFFFF and for names the table does not hold.
uint32_t RES_FindByName(FourCharCode type, uint32_t value);
// The name of the entry with that type and id, or the id itself when there
// is none ('TTBL' always gives the id).
uint32_t RES_NameOf(FourCharCode type, uint32_t id);

// The stream's directory, in stream order.
uint32_t RES_DirectoryCount();
bool RES_DirectoryEntry(uint32_t index, FourCharCode* type, uint32_t* id, uint32_t* size);
// The name table, in its own order; 0 entries when it is missing or damaged.
uint32_t RES_NameTableCount();
bool RES_NameTableEntry(uint32_t index, FourCharCode* type, FourCharCode* name, uint32_t* id);

// Copies the 'tSTR' resource with STR_CopyN (size counts the NUL). Returns
// its length, or 0 with the buffer untouched when the string does not exist.
uint16_t RES_GetString(char* buffer, uint16_t size, uint32_t idOrName);
// Formats with the 'tSTR' resource as the STR_Format format into buffer
// (size counts the NUL). 0 when the string does not exist.
uint16_t RES_FormatStringArgs(char* buffer, uint16_t size, uint32_t idOrName, const StrArg* args,
                              size_t count);
template <typename... Args>
uint16_t RES_FormatString(char* buffer, uint16_t size, uint32_t idOrName, Args... args) {
  static_assert(sizeof...(Args) <= RES_MAX_ARGUMENTS, "a resource format takes at most eight arguments");
  const StrArg list[] = {StrArg(args)..., StrArg(nullptr)};
  return RES_FormatStringArgs(buffer, size, idOrName, list, sizeof...(Args));
}

// Menu bars ('MBAR'): the bar's body and its size in, pointers into the
// body out. Every offset is checked against the body.
struct ResMenu {
  const char* title;
  uint16_t itemCount;
  int16_t left, top, width, height;  // the pull-down's bounds
  int16_t titleLeft, titleWidth;     // the title's place along the bar
};
struct ResMenuItem {
  uint16_t command;
  uint8_t shortcut;  // 0 for none
  const char* text;  // "-" for a separator
};
// The number of pull-downs, or -1 when the bar is damaged.
int32_t RES_MenuCount(const uint8_t* bar, uint32_t size);
bool RES_MenuRead(const uint8_t* bar, uint32_t size, uint16_t menu, ResMenu* out);
bool RES_MenuItemRead(const uint8_t* bar, uint32_t size, uint16_t menu, uint16_t item, ResMenuItem* out);
