#include "data_session.h"

#include <cstdio>
#include <filesystem>

#include "accounts.h"
#include "app.h"
#include "exit_status.h"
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
