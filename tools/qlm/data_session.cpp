/*
 * Gives the tool's commands their access to the program's data, together with shared parsing and
 * error reporting. Constructing a session starts the library and then loads the preferences, and
 * Check must succeed before the account routines are used. The lookups here read those loaded
 * preferences or the accounts of the current identity, so they need a started session as well.
 */
#include "data_session.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "accounts.h"
#include "app.h"
#include "exit_status.h"
#include "machine/strings.h"
#include "machine/timesecs.h"
#include "plat/platform.h"
#include "prefs.h"

namespace {

std::string ProgramBesideTool() {
  // The program is looked for next to the running tool, so the result does not depend on the
  // current directory.
  return (std::filesystem::path(PLAT_ProgramFile()).parent_path() / "quillometer").string();
}

}  // namespace

int QlmFail(int status, const std::string& message) {
  std::fprintf(stderr, "qlm: %s\n", message.c_str());
  return status;
}

bool QlmParseDay(const std::string& text, TimeSecs* midnight) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const auto year = int16_t(std::stoi(text.substr(0, 4)));
  const auto month = int16_t(std::stoi(text.substr(5, 2)));
  const auto day = int16_t(std::stoi(text.substr(8, 2)));
  const TimeSecs joined = TIME_Join(month, day, year, 0, 0, 0);
  int16_t splitMonth = 0, splitDay = 0, splitYear = 0;
  TIME_Split(joined, nullptr, &splitMonth, &splitDay, &splitYear, nullptr, nullptr, nullptr);
  // Splitting the joined time again exposes dates that do not exist: a day such as 2023-02-30
  // cannot come back as the same month and day, so it is refused. *midnight is written only after
  // this test.
  if (joined == 0 || splitMonth != month || splitDay != day || splitYear != year) return false;
  *midnight = joined;
  return true;
}

bool QlmParseCategory(const std::string& text, int16_t* category) {
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, *category);
  // A text that is entirely a number is taken as one before any name is compared, so a category
  // whose name is made of digits cannot be chosen by that name.
  if (!text.empty() && error == std::errc() && end == last) return true;
  for (int16_t number = 0; number < APP_CATEGORY_COUNT; ++number) {
    if (STR_CompareNoCase(text.c_str(), APP_Prefs().categoryNames[number]) == 0) {
      *category = number;
      return true;
    }
  }
  return false;
}

int32_t QlmAccountIndex(const std::string& wanted) {
  const int32_t count = ACCT_Count();
  for (int32_t index = 0; index < count; ++index) {
    char name[ACCT_NAME_SIZE] = "";
    // Accounts that cannot be read are passed over, and the first match regardless of case wins.
    if (ACCT_Read(index, nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0 &&
        STR_CompareNoCase(name, wanted.c_str()) == 0) {
      return index;
    }
  }
  return -1;
}

QlmDataSession::QlmDataSession(int16_t identity) : session_(ProgramBesideTool()) {
  if (!session_.started()) return;
  AppLoadPreferences();
  // The identity is replaced after loading, because loading first sets the saved one. The change
  // is made to the preferences in memory.
  if (identity != QLM_IDENTITY_SAVED) APP_Prefs().currentIdentity = identity;
}

int QlmDataSession::Check() const {
  if (!session_.started()) return QlmFail(QLM_EXIT_DAMAGED, "cannot start the library");
  FileRef* file = nullptr;
  // Opening the database and closing it straight away is only a trial, so that a command fails
  // with a clear message before it starts its work.
  if (ACCT_Open(&file) != 0) {
    return QlmFail(QLM_EXIT_DAMAGED, "the account database of identity " +
                                         std::to_string(APP_Prefs().currentIdentity + 1) + " cannot be opened");
  }
  FILE_Close(&file);
  return QLM_EXIT_OK;
}
