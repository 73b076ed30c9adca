// The library started on the program's own data, as the program starts:
// for the commands that work on an identity's accounts and log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machine/types.h"
#include "prefs.h"
#include "session.h"

// The identity the preferences last saved.
constexpr int16_t QLM_IDENTITY_SAVED = -1;

// "qlm: message" on standard error; returns status.
int QlmFail(int status, const std::string& message);

// "YYYY-MM-DD" as the midnight that starts the day; false for anything
// else, a day the calendar does not have among them.
bool QlmParseDay(const std::string& text, TimeSecs* midnight);

// A category by its number (any number is taken; the caller says which are
// categories) or by its name, letters without regard to their case.
bool QlmParseCategory(const std::string& text, int16_t* category);

// The record index of the current identity's account with this name,
// letters without regard to their case; -1 when there is none.
int32_t QlmAccountIndex(const std::string& name);

// Why the current identity's database of that family, in the program's
// folder, is refused: "FILE: " and the fault in the words of DB_Check, as
// qlm pdb gives them, or what else keeps it from being opened.
std::string QlmDatabaseFault(AppIdentityDatabase database);

// "the log of identity N cannot be opened: " and QlmDatabaseFault of it.
std::string QlmLogRefusal();

// Starts the library on the program that lies beside qlm (its name names
// the data folder, its stream holds the shipped strings and alerts, its
// creator code names the preferences file), once the data folder is found
// usable; loads the preferences as the program's start does and chooses
// the identity. Nothing is saved: the identity of the command line lasts
// for this run.
class QlmDataSession {
 public:
  explicit QlmDataSession(int16_t identity);

  // The library runs (the preferences are then loaded).
  bool started() const { return session_ && session_->started(); }

  // QLM_EXIT_OK when the library runs and the identity's account database
  // opens; else the status, with the reason on standard error.
  int Check() const;

 private:
  bool folderUsable_ = false;
  std::optional<QlmSession> session_;
};
