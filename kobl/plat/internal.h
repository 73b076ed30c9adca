// Shared state of the platform layer's own files; nothing above the
// platform layer includes this.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "plat/platform.h"

// The options the command line gave (empty or 0 when absent).
struct PlatOptions {
  std::string data, documents, card;
  std::string headlessScript;  // "-" for standard input
  bool headless = false;
  bool verbose = false;
  int clockHours = 0;          // 12 or 24 forces the clock, 0 follows the locale
  bool nowGiven = false;
  PlatCalendar now{};
  int screenWidth = 480, screenHeight = 640;
  int zoom = 1;
};

const PlatOptions& PLAT_Options();

// UTF-16 <-> UTF-8 where text crosses into the system.
std::string PLAT_Utf8FromUtf16(const PlatChar* text);
size_t PLAT_Utf16FromUtf8(std::string_view utf8, PlatChar* out, size_t cap);
