// Tips: small forms shown once, until the user ticks their HIDE check box
// ("Don't show this again"), which sets the tip's bit in a mask the caller
// keeps (the preferences' tips mask).
#pragma once

#include <cstdint>

// Returns 0 at once when bit is set in *mask. Otherwise loads the tip form
// (by number or name), plays the information sound, runs it with HIDE
// ticked as the bit stands, frees it and returns its result; unless the
// result is 'CANC', the bit follows HIDE. 'HIDE' without showing anything
// when the form cannot be loaded, the forms module not running among the
// reasons. A null mask shows the tip every time and keeps nothing.
uint32_t GUI_ShowTip(uint32_t tipName, uint32_t* mask, uint32_t bit);
