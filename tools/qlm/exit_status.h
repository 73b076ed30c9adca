// The exit statuses of qlm, as `qlm --help` and the README list them.
#pragma once

constexpr int QLM_EXIT_OK = 0;
constexpr int QLM_EXIT_DAMAGED = 1;  // the data could not be read as its format says, or has no usable folder
constexpr int QLM_EXIT_USAGE = 2;    // a bad command line, or what it names does not exist
constexpr int QLM_EXIT_REFUSED = 3;  // refused by the program's rules
constexpr int QLM_EXIT_FAILED = 4;   // a file, a backup or the card could not be read or written

// The lines of `qlm --help` that list them.
constexpr char QLM_EXIT_HELP[] =
    "Exit status: 0 done; 1 damaged data (a file that does not read as its format says, or a\n"
    "data folder that cannot be used); 2 a bad command line, or what it names does not exist;\n"
    "3 refused (the program's rules kept it from being done; nothing was changed);\n"
    "4 failed (a file, a backup or the card could not be read or written).";
