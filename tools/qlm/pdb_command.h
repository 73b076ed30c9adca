// "qlm pdb": the header, the records and one record's bytes of a database
// file (.PDB) on the host.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

// Adds "pdb" and its subcommands to the app; the one the command line
// chooses stores its work in *run, which returns the exit status.
void QlmPdbCommandAdd(CLI::App& app, std::function<int()>* run);
