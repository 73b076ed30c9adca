// "qlm account": lists and adds the accounts of an identity in the program's
// data folder, through the program's own account routines.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>

#include "data_session.h"

// Adds "account" and its subcommands to the app; the one the command line
// chooses stores its work in *run, which returns the exit status. The work
// runs on the identity *identity holds once the command line is read
// (QLM_IDENTITY_SAVED or 0 to 9).
void QlmAccountCommandAdd(CLI::App& app, std::function<int()>* run, const int16_t* identity);
