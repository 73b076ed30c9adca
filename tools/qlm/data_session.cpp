#include "data_session.h"

#include <cstdio>
#include <filesystem>

#include "accounts.h"
#include "app.h"
#include "exit_status.h"
#include "machine/timesecs.h"
#include "plat/platform.h"
#include "prefs.h"

namespace {

std::string ProgramBesideTool() {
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
  if (joined == 0 || splitMonth != month || splitDay != day || splitYear != year) return false;
  *midnight = joined;
  return true;
}

QlmDataSession::QlmDataSession(int16_t identity) : session_(ProgramBesideTool()) {
  if (!session_.started()) return;
  AppLoadPreferences();
  if (identity != QLM_IDENTITY_SAVED) APP_Prefs().currentIdentity = identity;
}

int QlmDataSession::Check() const {
  if (!session_.started()) return QlmFail(QLM_EXIT_DAMAGED, "cannot start the library");
  FileRef* file = nullptr;
  if (ACCT_Open(&file) != 0) {
    return QlmFail(QLM_EXIT_DAMAGED, "the account database of identity " +
                                         std::to_string(APP_Prefs().currentIdentity + 1) + " cannot be opened");
  }
  FILE_Close(&file);
  return QLM_EXIT_OK;
}
