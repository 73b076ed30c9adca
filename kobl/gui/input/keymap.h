// The key mapping text: which action a key has in a key mapping set, and
// which text is in force when a mapping file stands beside the built-in one.
//
// Lines end at LF or CR. Every field stands at a fixed place; what follows
// the last field is not read (the built-in text ends each line with "- "):
//   LOC:ssss                 declares the set ssss
//   ACT@ssss:aaaa            declares the action aaaa of set ssss
//   MAP@ssss:aaaa=kkkk       in set ssss the key kkkk has the action aaaa
//   KEY@ssss:aaaa=NNNN,MMMM  in set ssss the platform key NNNN (4 decimal
//                            digits) with the modifier word MMMM (4 decimal
//                            digits, equal to it) is named aaaa
// A MAP@ key is a physical key name of four characters, or three and a '*'
// for every name that starts with those three; "$(" and one character for
// that character; "$" and 1 to 3 decimal digits (1 to 255) for the
// character of that code. Set names, actions and key names are printable
// ASCII. The action NULL leaves the key without an action in that set.
//
// The text may come from a file: a line that is too short for its fields,
// has a field out of place or a character that does not belong there is
// skipped, and nothing is read outside the text given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/types.h"

constexpr FourCharCode KEYMAP_NULL = FCC("NULL");

// The name that set gives the platform key with those modifiers through its
// KEY@ lines (the first matching line); false when none does, or when that
// line's name is NULL.
bool KEYMAP_FindKey(std::string_view text, FourCharCode set, uint32_t virtualKey, uint32_t modifiers,
                    FourCharCode* name);

// The action that set's MAP@ lines give a key: name is a four-character
// physical key name, or a character 1 to 255. A line of the exact name or
// character wins over a wildcard line; among lines of one kind the first
// counts. False when no line matches or the line that counts says NULL.
bool KEYMAP_FindAction(std::string_view text, FourCharCode set, uint32_t name, FourCharCode* action);

// The text in force, from the built-in text and a mapping file's text:
// an empty file gives the built-in text. A file that holds every action
// declaration of the built-in text (an ACT@ line of the same set and action)
// and, for every MAP@ line of it, a MAP@ line of the same key (in any set),
// is used as it stands. Only well-formed lines of the file count, so that a
// file whose line ends were lost is not taken whole. Otherwise the built-in
// text is kept, each of its MAP@ lines taking the action of the file's first
// well-formed MAP@ line of the same set and key, when there is one.
std::string KEYMAP_Choose(std::string_view builtIn, std::string_view file);
