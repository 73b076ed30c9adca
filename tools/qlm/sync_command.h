// "qlm sync": the manual sync as the program runs it once its dialog is
// confirmed, with the answers to its questions given on the command line.
//   qlm [--data DIR] [--now ...] [--verbose] sync --card DIR
//       [--target card|desktop] [--mode accept|smart|reject] [--force]
//       [--answer import|all|none|skip]
// The card folder is a program option, taken before or after the
// subcommand.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

// Adds the command to the app; when the command line chooses it, its work
// is stored in *run, which returns the exit status.
void QlmSyncCommandAdd(CLI::App& app, std::function<int()>* run);
