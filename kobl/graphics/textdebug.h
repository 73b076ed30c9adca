// The debug output's 'SCRN' channel: lines drawn straight onto the screen.
#pragma once

#include <cstdint>

#include "machine/types.h"

// Draws a debug line at x = 5 x column (a negative column counts as 0) on
// screen line `line`, lines 11/256 of the system scale metric high, over
// the rest of that line erased. The text module serves the channel while
// it runs.
ErrCode TXT_DrawDebugLine(const char* text, int16_t column, int16_t line);
