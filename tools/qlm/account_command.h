// "qlm account": lists and adds the accounts of an identity in the program's
// data folder, through the program's own account routines.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>

#include "data_session.h"

// Takes "--identity N" and "--identity=N" (N from 1 to 10) out of the options
// in front of the subcommand, since the platform's parser refuses every option
// it does not know. *identity becomes N - 1 and is left as it is without the
// option; argv keeps its closing null. Returns -1, or QLM_EXIT_USAGE after a
// missing or bad N, with the reason on standard error.
int QlmIdentityTake(int* argc, char** argv, int16_t* identity);

// Adds "account" and its subcommands to the app; the one the command line
// chooses stores its work in *run, which returns the exit status. The work
// runs on the identity given (QLM_IDENTITY_SAVED or 0 to 9).
void QlmAccountCommandAdd(CLI::App& app, std::function<int()>* run, int16_t identity);
