// "qlm form": the forms and alerts of a program file's stream, listed, laid
// out at one screen and text size, and checked at every size the program is
// laid out for.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

// Adds "form" and its subcommands to the app; the one the command line
// chooses stores its work in *run, which returns the exit status. screen
// holds the program's --screen option ("WxH", empty when not given), which
// "form layout" lays out for; it is read when the work runs.
void QlmFormCommandAdd(CLI::App& app, std::function<int()>* run, const std::string* screen);
