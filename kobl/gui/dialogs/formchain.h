// Forms run by name, one leading to the next: a form whose Goto behaviour
// ends it with the name of another form hands over to that form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/types.h"

// Loads the form by number or name, runs it with the options (pairs as
// GUI_FormRun takes them), frees it; when its result is the target of a
// Goto behaviour of one of its controls, loads and runs that form the same
// way, and so on. Returns the last form's result: 'STOP' when the forms
// module is not running, 'ERR!' when the first form cannot be loaded, and
// the Goto's target itself when the form it names cannot be.
uint32_t GUI_FormRunByNameArgs(uint32_t idOrName, const uintptr_t* options, size_t count);
template <typename... Options>
uint32_t GUI_FormRunByName(uint32_t idOrName, Options... options) {
  const uintptr_t list[] = {uintptr_t(options)..., 0};
  return GUI_FormRunByNameArgs(idOrName, list, sizeof...(Options));
}
