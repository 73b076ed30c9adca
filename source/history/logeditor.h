// The entry editor's side of the log: the working values of the entry being
// edited or of the activity change being logged (the editor state), which
// the log layer fills before a form opens and reads back when it closes
// with OK, and the dialog step of an activity change.
//
// The forms themselves (HAd2, HAdd, HAd3, HEdi) come with the forms runtime,
// which installs the dialog of an activity change as a hook; tests and tools
// install their own answer. Without one LOG_ChangeDialog shows nothing and
// answers LogDialogResult::NotShown; LOG_ChangeActivity then logs the change
// exactly as with quick change: the new record gets no expense, distance,
// code or note, and the last record is not rewritten.
#pragma once

#include <cstdint>
#include <string>

#include "machine/hook.h"
#include "machine/types.h"
#include "utils/decimal.h"

struct LogEditorState {
  TimeSecs newStart;  // start of the entry, or time of the change being logged
  TimeSecs endTime;   // end of the entry; 0 none
  int32_t newAccount;  // account index of the entry or of the new activity; -1 none (a stop)
  DecimalNumber newExpense;
  int32_t newDistance;
  FourCharCode newCode;  // 0 none
  std::string newNote;   // the note of the new record
  TimeSecs lastStart;    // start of the last (running) entry; 0 none
  int32_t lastAccount;   // account index of the last entry; -1 none
  DecimalNumber lastExpense;
  int32_t lastDistance;
  FourCharCode lastCode;
  std::string lastNote;  // the note of the last record
};

// The one editor state of the program.
LogEditorState& LOG_EditorState();
// Clears it: times 0, both accounts -1, both expenses zero with two
// decimals, distances, codes and notes empty.
void LOG_EditorReset();

constexpr FourCharCode LOG_FORM_START = FCC("HAd2");   // nothing runs yet
constexpr FourCharCode LOG_FORM_CHANGE = FCC("HAdd");  // one activity follows another
constexpr FourCharCode LOG_FORM_END = FCC("HAd3");     // the running activity stops

enum class LogDialogResult : int16_t { Cancel, OK, NotShown };

// The form of an activity change by the editor state: LOG_FORM_START when
// nothing runs (last account -1), LOG_FORM_END when the change stops the
// running activity (new account -1), else LOG_FORM_CHANGE.
FourCharCode LOG_ChangeForm(const LogEditorState& state);
// Whether the form has a section for the last entry, whose record is then
// rewritten with the values read back.
bool LOG_FormShowsLastEntry(FourCharCode form);
// Shows the form on the editor state and, on OK, leaves the values read back
// in it: the new start, account, expense, distance, code and note, and for a
// form with a last-entry section the last entry's expense, distance, code
// and note. context is the one the dialog was installed with.
using LogChangeDialogFn = LogDialogResult (*)(void* context, FourCharCode form, LogEditorState& state);
using LogChangeDialog = SysHook<LogChangeDialogFn>;
// Installs the dialog (one without a routine removes it) and returns the one
// it replaced.
LogChangeDialog LOG_ChangeDialogInstall(LogChangeDialog dialog);
using LogChangeDialogScope = SysHookScope<LogChangeDialog, LOG_ChangeDialogInstall>;

// The installed dialog on the editor state; NotShown, the state untouched,
// without one.
LogDialogResult LOG_ChangeDialog(FourCharCode form);
