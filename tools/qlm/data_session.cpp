/*
 * Starts the library on the program's data for one identity and supplies the parsing, lookup and
 * error wording that commands on that data share. The constructor goes as far as it can and
 * records where it stopped; Check turns that state into an exit status and tries the account
 * database. The category, account and fault helpers read the global preferences, so they belong
 * after a successful start.
 */
#include "data_session.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "accounts.h"
#include "app.h"
#include "exit_status.h"
#include "file/dbase.h"
#include "file/dbcheck.h"
#include "file/fileio.h"
#include "machine/strings.h"
#include "machine/system.h"
#include "machine/timesecs.h"
#include "prefs.h"
#include "text_out.h"

namespace {

constexpr VolumeIndex kDataVolume = 0;
constexpr char kProgramFolder[] = "!";
constexpr uint16_t kFaultSize = 160;

// Replaces the tool's own file name by the program's: a tool at /opt/bin/qlm gives
// /opt/bin/quillometer.
std::string ProgramBesideTool() {
  return (std::filesystem::path(SYS_ProgramFile()).parent_path() / "quillometer").string();
}

}  // namespace

int QlmFail(int status, const std::string& message) {
  std::fprintf(stderr, "qlm: %s\n", message.c_str());
  return status;
}

// The shape is tested first, so std::stoi below sees digits alone and cannot throw, and four
// digits (9999 at most) fit an int16_t. *midnight is written only on success.
bool QlmParseDay(const std::string& text, TimeSecs* midnight) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const auto year = int16_t(std::stoi(text.substr(0, 4)));
  const auto month = int16_t(std::stoi(text.substr(5, 2)));
  const auto day = int16_t(std::stoi(text.substr(8, 2)));
  // Joining and splitting again finds days that do not exist: if 2023-02-30 were carried over into
  // March, the month would come back as 3 instead of 2 and the text is refused.
  const TimeSecs joined = TIME_Join(month, day, year, 0, 0, 0);
  int16_t splitMonth = 0, splitDay = 0, splitYear = 0;
  TIME_Split(joined, nullptr, &splitMonth, &splitDay, &splitYear, nullptr, nullptr, nullptr);
  if (joined == 0 || splitMonth != month || splitDay != day || splitYear != year) return false;
  *midnight = joined;
  return true;
}

// A number is tried first, so a category whose name is all digits cannot be reached by that name.
// Text such as "5x", or a number too large for int16_t, goes on to the names. Use *category only
// when the result is true, since a partly read number may have been stored in it.
bool QlmParseCategory(const std::string& text, int16_t* category) {
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, *category);
  if (!text.empty() && error == std::errc() && end == last) return true;
  for (int16_t number = 0; number < APP_CATEGORY_COUNT; ++number) {
    if (STR_CompareNoCase(text.c_str(), APP_Prefs().categoryNames[number]) == 0) {
      *category = number;
      return true;
    }
  }
  return false;
}

// Scans from index 0 and returns the first match; records that cannot be read are passed over.
int32_t QlmAccountIndex(const std::string& wanted) {
  const int32_t count = ACCT_Count();
  for (int32_t index = 0; index < count; ++index) {
    char name[ACCT_NAME_SIZE] = "";
    if (ACCT_Read(index, nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0 &&
        STR_CompareNoCase(name, wanted.c_str()) == 0) {
      return index;
    }
  }
  return -1;
}

std::string QlmDatabaseFault(AppIdentityDatabase database) {
  char databaseName[APP_DB_NAME_SIZE], fileName[APP_DB_NAME_SIZE];
  // Identities count from 0 inside and from 1 in messages, so currentIdentity 0 is reported as
  // identity 1.
  if (APP_IdentityDatabaseName(databaseName, sizeof databaseName, APP_Prefs().currentIdentity, database) == 0 ||
      APP_DatabaseFileName(fileName, sizeof fileName, databaseName, kDataVolume) == 0) {
    return "identity " + std::to_string(APP_Prefs().currentIdentity + 1) + " has no database name";
  }
  const std::string name = fileName;
  FileRef* file = nullptr;
  if (FILE_Open(&file, kDataVolume, kProgramFolder, fileName, FILE_MODE_READ) != ERR_NONE) {
    return name + ": cannot be opened";
  }
  char fault[kFaultSize] = "";
  uint16_t attributes = 0;
  // Stands when the file opens for reading, DB_Check finds no fault and it is not a resource
  // database.
  std::string reason = "cannot be opened for changes";
  if (DB_Check(file, fault, sizeof fault) != ERR_NONE) {
    reason = fault;
  } else if (DB_GetInfo(file, nullptr, nullptr, &attributes, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ==
                 ERR_NONE &&
             (attributes & DB_ATTR_RESOURCE)) {
    reason = "a resource database, not one of records";
  }
  FILE_Close(&file);
  return name + ": " + reason;
}

std::string QlmLogRefusal() {
  return "the log of identity " + std::to_string(APP_Prefs().currentIdentity + 1) +
         " cannot be opened: " + QlmShown(QlmDatabaseFault(APP_DB_LOG));
}

// The creator code is set before the library starts, as the program sets
// it, so that the preferences file is the program's own.
QlmDataSession::QlmDataSession(int16_t identity) {
  const std::string program = ProgramBesideTool();
  SYS_ProgramFileSet(program.c_str());
  SYS_AppCreatorSet(kAppCreator);
  // Comes after the program file is set, because that name determines the data folder. On failure
  // session_ stays empty and the library is never started.
  folderUsable_ = SYS_DataFolderCheck();
  if (!folderUsable_) return;
  session_.emplace(program);
  if (!session_->started()) return;
  AppLoadPreferences();
  // Must follow the loading, which brings in the saved identity and would replace this one.
  if (identity != QLM_IDENTITY_SAVED) APP_Prefs().currentIdentity = identity;
}

// The folder is tested first because started() is false in that case too, and the status would
// then be 4 instead of 1. The account database is opened only as a trial and closed again at once.
int QlmDataSession::Check() const {
  if (!folderUsable_) return QLM_EXIT_DAMAGED;
  if (!started()) return QlmFail(QLM_EXIT_FAILED, "cannot start the library");
  FileRef* file = nullptr;
  if (ACCT_Open(&file) != 0) {
    return QlmFail(QLM_EXIT_DAMAGED, "the account database of identity " +
                                         std::to_string(APP_Prefs().currentIdentity + 1) +
                                         " cannot be opened: " + QlmShown(QlmDatabaseFault(APP_DB_ACCOUNTS)));
  }
  FILE_Close(&file);
  return QLM_EXIT_OK;
}
