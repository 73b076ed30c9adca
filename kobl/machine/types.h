// Basic value types shared by every layer of the library and the program.
#pragma once

#include <cstdint>

using FourCharCode = uint32_t;
using ErrCode = uint16_t;
using TimeSecs = uint32_t;
using WideChar = uint16_t;  // one unit of the platform's 16-bit text

// 'TEXT' as a value: the first character lands in the most significant byte.
constexpr FourCharCode FCC(const char (&code)[5]) {
  return (FourCharCode(uint8_t(code[0])) << 24) | (FourCharCode(uint8_t(code[1])) << 16) |
         (FourCharCode(uint8_t(code[2])) << 8) | FourCharCode(uint8_t(code[3]));
}

// Error codes: each module owns the block 0xFn00..0xFnFF.
enum : ErrCode {
  ERR_NONE = 0,

  ERR_CORE_UNHANDLED = 0xF100,
  ERR_CORE_NO_MEMORY = 0xF104,
  ERR_CORE_NO_ROUTINE = 0xF180,
  ERR_PREF_NOT_FOUND = 0xF183,
  ERR_PREF_VERSION = 0xF184,

  ERR_MEM_NOT_STARTED = 0xF202,
  ERR_MEM_NO_MEMORY = 0xF204,

  ERR_NL_INDEX = 0xF401,
  ERR_STATE_MISSING = 0xF403,

  ERR_DBG_NOT_STARTED = 0xF800,
  ERR_DBG_BAD_CHANNEL = 0xF801,
  ERR_DBG_NO_MEMORY = 0xF803,

  ERR_GFX_FAILED = 0xF700,

  ERR_FAILED = 0xFFFF,  // the -1 of routines that report failure as -1
};
