// The program's spine: start-up, the main loop and the stop sequence.
#pragma once

#include "machine/types.h"

// The creator code of the program's databases and files.
constexpr FourCharCode kAppCreator = FCC("Qlmr");

int32_t AppMain(FourCharCode launchCode, int32_t, int32_t);
int32_t AppStart();
// AppStart's preference steps: defaults, the saved record, the names and the
// corrections made at every start. Tools that work on the program's data
// start with them too.
void AppLoadPreferences();
// Hands the display preferences (the font option, the text size percent)
// to the started text module; a size of 0 or one the module refuses
// leaves its size as it was. The start calls it once the program draws
// text; tools that draw as the program does call it after starting it.
void AppApplyTextPreferences();
void AppStop();
// Called for every system event before the registered listeners.
int32_t AppSystemHook(FourCharCode event, uintptr_t argument);
