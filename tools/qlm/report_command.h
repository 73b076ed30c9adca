// "qlm report": a report of the identity's log made by the program's own
// generator, with the filters the report dialog sets. Text kinds write the
// work file's bytes as they are (8-bit text); chart kinds print the series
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
// identity given (QLM_IDENTITY_SAVED or 0 to 9).
void QlmReportCommandAdd(CLI::App& app, std::function<int()>* run, int16_t identity);

// A picture of `report --size WxH` is drawn as the chart screen of a
// screen that size shows it, text sizes included: unless --screen comes
// before the subcommand, "--screen WxH" goes in front of the arguments
// (kept in *storage, which must outlive them).
void QlmReportScreenOptionAdd(std::vector<char*>* arguments, std::vector<std::string>* storage);
