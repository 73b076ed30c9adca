// The exit statuses of qlm.
#pragma once

constexpr int QLM_EXIT_OK = 0;
constexpr int QLM_EXIT_DAMAGED = 1;  // the data could not be read as its format says
constexpr int QLM_EXIT_USAGE = 2;    // a bad command line, or what it names does not exist
