// "qlm tap", "log", "totals", "backup", "restore" and "purge": the activity
// log of an identity, changed and read through the program's own routines
// as its main screen and menu do.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>

// Adds the commands to the app; the one the command line chooses stores
// its work in *run, which returns the exit status. The work runs on the
// identity *identity holds once the command line is read
// (QLM_IDENTITY_SAVED or 0 to 9).
void QlmLogCommandsAdd(CLI::App& app, std::function<int()>* run, const int16_t* identity);
