// The input module: the queue of keys between the window procedure and the
// modal loop, their translation through the key mapping text for a form's
// key mapping set (its Kmtg), and the state of the pen and the held keys.
//
// The module keeps its state in the block INPUT_STATE_KEY; INPUT_Init loads
// the mapping text (the file layer must run), INPUT_Shutdown frees it. The
// platform's key state, pen state, message pump and sleep come in as
// routines that the runtime sets while the module runs, so that the module
// stays above the core and a test can stand in for the platform.
#pragma once

#include <cstdint>

#include "machine/types.h"

constexpr uint16_t INPUT_STATE_KEY = 0xFA00;

enum : ErrCode {
  ERR_INPUT_BAD_PARAMETERS = 0xFA01,
  ERR_INPUT_NOT_STARTED = 0xFA03,
  ERR_INPUT_QUEUE_FULL = 0xFA80,
  ERR_INPUT_QUEUE_EMPTY = 0xFA81,
};

constexpr uint32_t INPUT_QUEUE_MAX = 20;

// What an entry of the queue holds.
enum : uint16_t {
  INPUT_KIND_CHARACTER = 0,     // code: a character 1 to 255
  INPUT_KIND_PLATFORM_KEY = 2,  // code: a Windows CE virtual key number
};

// The platform's virtual key numbers that the module knows.
enum : uint32_t {
  INPUT_VK_CANCEL = 3,
  INPUT_VK_SHIFT = 16,
  INPUT_VK_CONTROL = 17,
  INPUT_VK_ALT = 18,
  INPUT_VK_ESCAPE = 27,
  INPUT_VK_PAGE_UP = 33,
  INPUT_VK_PAGE_DOWN = 34,
  INPUT_VK_END = 35,
  INPUT_VK_HOME = 36,
  INPUT_VK_LEFT = 37,
  INPUT_VK_UP = 38,
  INPUT_VK_RIGHT = 39,
  INPUT_VK_DOWN = 40,
  INPUT_VK_SELECT = 41,
  INPUT_VK_DELETE = 46,
  INPUT_VK_APPS = 93,
  INPUT_VK_F1 = 112,  // F2 to F5 follow
  INPUT_VK_F5 = 116,
  INPUT_VK_LEFT_ALT = 164,
  INPUT_VK_RIGHT_ALT = 165,
};

// The modifier word: one bit per key held. Caps Lock does not count as
// Shift: on a desktop keyboard it is left on for long stretches.
enum : uint32_t {
  INPUT_MOD_ESCAPE = 0x1,
  INPUT_MOD_PAGE_UP = 0x2,
  INPUT_MOD_PAGE_DOWN = 0x4,
  INPUT_MOD_F1 = 0x8,
  INPUT_MOD_F2 = 0x10,
  INPUT_MOD_F3 = 0x20,
  INPUT_MOD_F4 = 0x40,
  INPUT_MOD_HOME = 0x80,
  INPUT_MOD_CANCEL = 0x100,
  INPUT_MOD_F5 = 0x200,
  INPUT_MOD_SHIFT = 0x400,
  INPUT_MOD_CONTROL = 0x800,
  INPUT_MOD_ALT = 0x1000,
};

// Key mapping sets besides those the mapping text declares.
constexpr FourCharCode INPUT_SET_NONE = 0;           // the program's default: no set
constexpr FourCharCode INPUT_SET_RAW = FCC("$RAW");  // the key as it was pushed

// The mapping file in the program folder ("!" on volume 0), formatted with
// the creator code (SYS_AppCreator); a larger file is not read.
constexpr const char* INPUT_MAP_FILE_FORMAT = "Key_Mappings_%t.dat";
constexpr int32_t INPUT_MAP_FILE_MAX = 64 * 1024;

// Loads the mapping text: the 'tSTR' resource KMAP, or what the mapping
// file makes of it (KEYMAP_Choose). The file is only read, never made; a
// missing, unreadable or too large file (said on 'REPO') leaves KMAP, a
// missing KMAP an empty text. The text stops at its first NUL. Fails only
// for want of memory. Idempotent.
ErrCode INPUT_Init();
// Frees the text and the queue with what it holds.
void INPUT_Shutdown();

// The mapping text in force; "" when the module has not started.
const char* INPUT_MappingText();

// The window procedure's side: adds an entry (code, its untranslated key,
// the modifier word, a kind above). ERR_INPUT_QUEUE_FULL when
// INPUT_QUEUE_MAX entries wait (the entry is dropped),
// ERR_INPUT_BAD_PARAMETERS for another kind, ERR_INPUT_NOT_STARTED.
ErrCode INPUT_Push(uint32_t code, uint32_t key, uint32_t modifiers, uint16_t kind);
// Entries waiting; 0 when the module has not started.
uint32_t INPUT_Pending();

// The modal loop's side: takes the oldest entry and gives it translated for
// the key mapping set. A platform key is named by the set's KEY@ lines or
// else by its physical key name (INPUT_PhysicalName); the set's MAP@ lines
// give the name an action, or else INPUT_DefaultAction does. A character
// goes through the set's character MAP@ lines, or stays. INPUT_SET_RAW
// gives the entry's code unchanged. *code: the action, name or character;
// *key: the untranslated key; *modifiers: the entry's modifier word; each
// may be null. ERR_INPUT_QUEUE_EMPTY (outputs untouched) when none waits,
// ERR_INPUT_NOT_STARTED.
ErrCode INPUT_Next(FourCharCode set, uint32_t* code, uint32_t* key, uint32_t* modifiers);

// The physical key name of a platform key: 2, Apps and both Alt keys MENU;
// 3 BACK; Page Up "SUP "; Page Down SDWN; End LNCH; Home and Select PSEL;
// the arrows PLFT, "PUP ", PRGT, PDWN; Delete the character 127; F1 to F5
// APP1 to APP5; any other number itself (below 256, the character).
uint32_t INPUT_PhysicalName(uint32_t virtualKey);
// The action of a name that no set maps: PSEL SLCT, "PUP " MVUP, PDWN MVDN,
// PLFT MVLF, PRGT MVRT, "SUP " SCUP, SDWN SCDN, PHLD and JHLD SEL2, POFF
// DOZE, PONN WAKE, MREC RCRD, JSEL SLCT, "JUP " and JUP2 SCUP, JDWN and
// JDN2 SCDN; any other name (BACK, BCK2, FNXT, FPRV, ...) itself.
uint32_t INPUT_DefaultAction(uint32_t name);

// The platform's routines. Each is kept in the state and set while the
// module runs (a set before INPUT_Init is lost); null takes it away.
// isDown: whether the key of that virtual key number is held now.
void INPUT_KeyStateSourceSet(bool (*isDown)(uint32_t virtualKey));
// penDown: whether the pen is down, and where it is (or was last).
void INPUT_PenStateSourceSet(bool (*penDown)(int32_t* x, int32_t* y));
// pump: handles the platform's pending messages; wait: sleeps that long.
void INPUT_PumpSet(void (*pump)(), void (*wait)(uint32_t ms));

// The modifier word of the keys held now; 0 without a key state source.
uint32_t INPUT_Modifiers();

// INPUT_State's flags: waits (repeated every INPUT_STATE_POLL_MS, the pump
// run before every look) and results.
constexpr uint32_t INPUT_WAIT_PEN_DOWN = 0x1;  // until the pen is down, or with 0x4 a key is held
constexpr uint32_t INPUT_WAIT_PEN_UP = 0x2;
constexpr uint32_t INPUT_WAIT_KEY = 0x4;     // until a key is held (alone or with 0x1)
constexpr uint32_t INPUT_WAIT_NO_KEY = 0x8;  // until no key is held
constexpr uint32_t INPUT_RESULT_PEN_DOWN = 0x10;
constexpr uint32_t INPUT_RESULT_PEN_UP = 0x20;
constexpr uint32_t INPUT_RESULT_KEY = 0x40;  // the modifier word given is not 0
constexpr uint32_t INPUT_RESULT_NO_KEY = 0x80;
constexpr uint32_t INPUT_STATE_POLL_MS = 50;

// Runs the pump, then waits as the flags ask: the pen-down wait (0x1, 0x4),
// the pen-up wait and the no-key wait must all hold at the same look; a
// wait on a state that has no source set ends at once, since nothing could
// change it. The user is waited on without a time limit. Gives the pen's
// position (x, y) and the modifier word of the keys held, less those an
// earlier call gave and that stayed held since (each may be null), and
// returns the result flags: 0x10 or 0x20, and 0x40 or 0x80 for that word.
// 0 when the module has not started.
uint32_t INPUT_State(uint32_t flags, int32_t* x, int32_t* y, uint32_t* modifiers);
