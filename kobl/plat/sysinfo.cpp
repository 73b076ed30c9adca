// What the system tells about its user and machine.
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "plat/internal.h"

namespace {

// Answers questions about the owner, maker, system version and battery from the account database,
// uname and small files under /sys. FirstLine serves the /sys readers and gives an empty text for
// a file it cannot read, which they treat as no answer and replace with a fallback or skip.
std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

}  // namespace

size_t PLAT_OwnerName(PlatChar* out, size_t cap) {
  std::string name;
  if (const passwd* entry = getpwuid(getuid())) {
    // The full name is the first comma-separated field of the account's comment.
    name = entry->pw_gecos ? entry->pw_gecos : "";
    // Without a comma, find gives npos and the whole text is kept.
    name = name.substr(0, name.find(','));
    if (name.empty() && entry->pw_name) name = entry->pw_name;
  }
  return PLAT_Utf16FromUtf8(name, out, cap);
}

size_t PLAT_MakerText(PlatChar* out, size_t cap) {
  const std::filesystem::path dmi = "/sys/devices/virtual/dmi/id";
  std::string maker = FirstLine(dmi / "sys_vendor");
  const std::string product = FirstLine(dmi / "product_name");
  // The space goes in only when a vendor stands before the product.
  if (!product.empty()) maker += (maker.empty() ? "" : " ") + product;
  return PLAT_Utf16FromUtf8(maker.empty() ? "Linux" : maker, out, cap);
}

void PLAT_OsVersion(int* major, int* minor) {
  int majorNumber = 0, minorNumber = 0;
  utsname name{};
  // A release of "5.15.0-91" gives 5 and 15; a number that cannot be read stays 0.
  if (uname(&name) == 0) std::sscanf(name.release, "%d.%d", &majorNumber, &minorNumber);
  if (major) *major = majorNumber;
  if (minor) *minor = minorNumber;
}

int PLAT_BatteryPercent() {
  std::error_code error;
  // With the error code given, a missing folder yields an empty loop instead of an exception.
  for (const auto& supply : std::filesystem::directory_iterator("/sys/class/power_supply", error)) {
    if (FirstLine(supply.path() / "type") != "Battery") continue;
    const std::string capacity = FirstLine(supply.path() / "capacity");
    if (capacity.empty()) continue;
    const int percent = std::atoi(capacity.c_str());
    if (percent >= 0 && percent <= 100) return percent;
  }
  // A machine without a usable battery reading counts as fully charged.
  return 100;
}
