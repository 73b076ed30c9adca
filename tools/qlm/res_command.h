// "qlm res": lists and shows the resources of a program file's stream.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

// Adds "res" and its subcommands to the app; the one the command line
// chooses stores its work in *run, which returns the exit status.
void QlmResCommandAdd(CLI::App& app, std::function<int()>* run);
