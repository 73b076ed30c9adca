// Starts the platform as a command-line tool run of "quillometer OPTIONS...",
// the way tests set the clock, the folders and the other options. Returns
// what PLAT_InitTool returns: -1 to go on, else an exit status.
#pragma once

#include <string>
#include <vector>

#include "plat/platform.h"

inline int StartPlatform(std::vector<std::string> options, int* next = nullptr) {
  options.insert(options.begin(), "quillometer");
  std::vector<char*> argv;
  for (std::string& option : options) argv.push_back(option.data());
  argv.push_back(nullptr);
  int unused = 0;
  return PLAT_InitTool(int(options.size()), argv.data(), next ? next : &unused);
}
