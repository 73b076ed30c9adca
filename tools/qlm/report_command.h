// "qlm report": a report of the identity's log made by the program's own
// generator, with the filters the report dialog sets. Text kinds write the
// work file's text (UTF-8 under a UTF-8 locale, its own 8-bit bytes with
// --latin1 or under another locale); chart kinds print the series
// the chart screen would draw, or, with --png, draw the chart as the chart
// screen does into a PNG file and print its legend.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Adds the command to the app; when the command line chooses it, its work
// goes to *run, which returns the exit status. The work runs on the
// identity *identity holds once the command line is read
// (QLM_IDENTITY_SAVED or 0 to 9). A picture of `--size WxH` is drawn as
// the chart screen of a screen that size shows it, text sizes included:
// unless the program's --screen was given, the size becomes *screen.
void QlmReportCommandAdd(CLI::App& app, std::function<int()>* run, const int16_t* identity, std::string* screen);
