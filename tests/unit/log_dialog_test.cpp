// An activity change answered by its dialog: a tap with quick change off,
// the dialog's answer injected through the installed hook. The answer goes
// through the same time rules as a tap; the table gives the log before, the
// tap, the answer, the form the dialog was shown as, and the log after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/logeditor.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// What the dialog answers; a text field left null keeps what the state had.
struct Answer {
  LogDialogResult result = LogDialogResult::OK;
  const char* start = nullptr;  // the new start as the user set it
  const char* newNote = nullptr;
  const char* lastNote = nullptr;
  char account = 0;  // another new account ('-' a stop), 0 keeps the tapped one
};

struct DialogCase {
  const char* name;
  const char* before;
  const char* clock;
  char tapped;  // the button's account, '-' for none
  Answer answer;
  FourCharCode form;     // the form the dialog was shown as
  const char* shownAt;   // the new start the dialog was opened with
  const char* after;     // "=" for the log unchanged
  const char* result;    // the time logged, or "none"
  int32_t futureAnswer = 0;  // to 'hFut': 0 Continue, 1 Cancel
};

void PrintTo(const DialogCase& dialog, std::ostream* out) { *out << dialog.name; }

const std::vector<DialogCase>& Cases() {
  static const std::vector<DialogCase> cases = {
      {"CancelLogsNothing", "09:00:00 A/running", "10:00:30", 'B', {LogDialogResult::Cancel, nullptr, "x", "y"},
       LOG_FORM_CHANGE, "10:00:30", "=", "none"},
      {"AnAnswerOutsideTheResultsLogsNothing", "09:00:00 A", "10:00:30", 'B', {LogDialogResult(7)},
       LOG_FORM_CHANGE, "10:00:30", "=", "none"},
      {"NotShownLogsAsAQuickChange", "09:00:00 A/running", "10:00:30", 'B',
       {LogDialogResult::NotShown, nullptr, "x", "y"}, LOG_FORM_CHANGE, "10:00:30",
       "09:00:00 A/running, 10:00:00 B", "10:00:00"},
      {"OKTakesTheNewNoteAndRewritesTheLastEntry", "09:00:00 A/running", "10:00:30", 'B',
       {LogDialogResult::OK, nullptr, "call", "done"}, LOG_FORM_CHANGE, "10:00:30",
       "09:00:00 A/done, 10:00:00 B/call", "10:00:00"},
      {"AStartHasNoLastEntryToRewrite", "09:00:00 A, 10:00:00 -/stopped", "11:00:30", 'B',
       {LogDialogResult::OK, nullptr, "new", "changed"}, LOG_FORM_START, "11:00:30",
       "09:00:00 A, 10:00:00 -/stopped, 11:00:00 B/new", "11:00:00"},
      {"TheFirstEntryOfALog", "", "09:00:30", 'A', {LogDialogResult::OK, nullptr, "first"}, LOG_FORM_START,
       "09:00:30", "09:00:00 A/first", "09:00:00"},
      {"AStopRewritesTheRunningEntry", "09:00:00 A/running", "10:15:20", 'A',
       {LogDialogResult::OK, nullptr, nullptr, "done"}, LOG_FORM_END, "10:15:20", "09:00:00 A/done, 10:15:00 -",
       "10:15:00"},
      {"AStartSetBeforeTheLastEntryComesJustAfterIt", "09:00:00 A", "10:00:30", 'B',
       {LogDialogResult::OK, "08:30:00"}, LOG_FORM_CHANGE, "10:00:30", "09:00:00 A, 09:00:02 B", "09:00:02"},
      {"AStartSetLaterIsRoundedToItsMinute", "09:00:00 A", "10:00:30", 'B', {LogDialogResult::OK, "10:20:45"},
       LOG_FORM_CHANGE, "10:00:30", "09:00:00 A, 10:20:00 B", "10:20:00"},
      {"AStartSetInTheMinuteOfTheStopContinues", "09:00:00 A, 10:15:00 -", "10:30:00", 'A',
       {LogDialogResult::OK, "10:15:40"}, LOG_FORM_START, "10:30:00", "09:00:00 A, 10:15:00 A", "10:15:00"},
      {"TheDialogMayChooseAnotherAccount", "09:00:00 A", "10:00:30", 'B', {LogDialogResult::OK, nullptr, nullptr,
       nullptr, 'C'}, LOG_FORM_CHANGE, "10:00:30", "09:00:00 A, 10:00:00 C", "10:00:00"},
      {"AnAccountOutsideTheAccountsLogsNothing", "09:00:00 A", "10:00:30", 'B',
       {LogDialogResult::OK, nullptr, nullptr, nullptr, 'J'}, LOG_FORM_CHANGE, "10:00:30", "=", "none"},
      {"TheFutureCheckComesFirst", "10:00:00 A", "09:30:00", 'B', {}, LOG_FORM_CHANGE, "10:00:01",
       "10:00:00 A, 10:00:02 B", "10:00:02"},
      {"AForgottenTaskOpensTheDialogAt2359OfItsDay", "-1 17:00:00 A", "08:00:00", 'A', {}, LOG_FORM_END,
       "-1 23:59:00", "-1 17:00:00 A, -1 23:59:00 -", "-1 23:59:00"},
      // The rewritten last entry moves to two seconds after the entry of its
      // minute; the change still follows it, or it would never run.
      {"AChangeFollowsTheRewrittenLastEntry", "10:00:57 A, 10:00:58 B", "10:00:30", 'C', {}, LOG_FORM_CHANGE,
       "10:00:30", "10:00:57 A, 10:00:59 B, 10:00:59 C", "10:00:59"},
  };
  return cases;
}

// The dialog as a test shows it: it notes what it was opened with and
// answers from its case.
struct InjectedDialog {
  const Answer* answer;
  int32_t accountIndex;  // of answer->account
  TimeSecs start;        // of answer->start
  FourCharCode shownForm = 0;
  TimeSecs shownAt = 0;
  int calls = 0;
};

LogDialogResult AnswerDialog(void* context, FourCharCode form, LogEditorState& state) {
  InjectedDialog& dialog = *static_cast<InjectedDialog*>(context);
  ++dialog.calls;
  dialog.shownForm = form;
  dialog.shownAt = state.newStart;
  const Answer& answer = *dialog.answer;
  if (answer.start) state.newStart = dialog.start;
  if (answer.newNote) state.newNote = answer.newNote;
  if (answer.lastNote) state.lastNote = answer.lastNote;
  if (answer.account) state.newAccount = dialog.accountIndex;
  return answer.result;
}

class LogDialogTest : public LogTest, public ::testing::WithParamInterface<DialogCase> {
 protected:
  static int32_t IndexOf(char account) { return account == '-' ? -1 : account - 'A'; }
};

TEST_P(LogDialogTest, GivesTheLogAfter) {
  const DialogCase& c = GetParam();
  WriteLog(c.before);
  Alerts().answers[FCC("hFut")] = c.futureAnswer;
  const std::string before = LogBytes();
  InjectedDialog dialog{&c.answer, IndexOf(c.answer.account), c.answer.start ? Time(c.answer.start) : 0};
  const LogChangeDialogScope installed({AnswerDialog, &dialog});
  SetClock(Time(c.clock));

  const TimeSecs logged = LOG_ChangeActivity(IndexOf(c.tapped), false);

  EXPECT_EQ(logged == 0 ? "none" : TimeText(logged), c.result);
  ASSERT_EQ(dialog.calls, 1);
  EXPECT_EQ(dialog.shownForm, c.form);
  EXPECT_EQ(TimeText(dialog.shownAt), c.shownAt);
  if (std::string(c.after) == "=") {
    EXPECT_TRUE(SameBytes(before, LogBytes())) << "the log changed: " << LogText();
  } else {
    EXPECT_EQ(LogText(), Normal(c.after));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LogDialogTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

using LogDialogHookTest = LogTest;

// The dialog opens on the last entry as logged, and OK writes every value it
// read back: the new record's and, in the last-entry section, the last's.
TEST_F(LogDialogHookTest, OKWritesTheValuesReadBackIntoBothRecords) {
  std::vector<Record> records = Parse("09:00:00 A/running");
  records[0].distance = 12;
  records[0].code = FCC("MEET");
  WriteLog(records);
  struct Seen {
    std::string lastNote;
    int32_t lastDistance = 0;
  } seen;
  const auto answer = [](void* context, FourCharCode, LogEditorState& state) {
    Seen& shown = *static_cast<Seen*>(context);
    shown.lastNote = state.lastNote;
    shown.lastDistance = state.lastDistance;
    state.lastDistance = 30;
    state.lastCode = FCC("TRVL");
    state.newDistance = 5;
    state.newCode = FCC("CALL");
    return LogDialogResult::OK;
  };
  const LogChangeDialogScope installed({answer, &seen});
  SetClock(Time("10:00:30"));
  EXPECT_EQ(LOG_ChangeActivity(1, false), Time("10:00:00"));
  EXPECT_EQ(seen.lastNote, "running");
  EXPECT_EQ(seen.lastDistance, 12);
  const std::vector<Record> after = ReadLog();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].distance, 30u);
  EXPECT_EQ(after[0].code, FCC("TRVL"));
  EXPECT_EQ(after[0].note, "running");
  EXPECT_EQ(after[1].distance, 5u);
  EXPECT_EQ(after[1].code, FCC("CALL"));
}

// Quick change never asks, and the end of a scope takes its dialog away.
TEST_F(LogDialogHookTest, QuickChangeAndAnEndedScopeShowNoDialog) {
  WriteLog("09:00:00 A/running");
  int calls = 0;
  const auto cancel = [](void* context, FourCharCode, LogEditorState&) {
    ++*static_cast<int*>(context);
    return LogDialogResult::Cancel;
  };
  {
    const LogChangeDialogScope installed({cancel, &calls});
    SetClock(Time("10:00:30"));
    EXPECT_EQ(LOG_ChangeActivity(1, true), Time("10:00:00"));
    EXPECT_EQ(calls, 0);
  }
  SetClock(Time("11:00:30"));
  EXPECT_EQ(LOG_ChangeActivity(2, false), Time("11:00:00"));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(LogText(), Normal("09:00:00 A/running, 10:00:00 B, 11:00:00 C"));
}

}  // namespace
}  // namespace logtest
