// The library's one table of modules, in the order they start: each rests
// on those before it. The program, the tools and the tests name the modules
// they need; forms and input join the table when they arrive.
#pragma once

#include "machine/start.h"

enum : uint32_t {
  KOBL_MEMORY = 0x01,
  KOBL_DEBUG = 0x02,
  KOBL_FILES = 0x04,
  KOBL_GRAPHICS = 0x08,  // the window, the screen and the surfaces
  KOBL_TEXT = 0x10,
  KOBL_DATA = KOBL_MEMORY | KOBL_DEBUG | KOBL_FILES,  // what work on files and databases needs
};

// KOBL_StartTable on the library's table; KOBL_Stop ends what it started.
ErrCode KOBL_Start(uint32_t modules);
