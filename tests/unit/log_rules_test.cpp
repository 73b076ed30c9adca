// The time rules of the log as a table: a log before, one operation (an
// account button tapped with quick change, an entry saved, deleted, or the
// last one restarted), the log after with its seconds, the result and the
// alerts shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file/dbase.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// Runs one operation on a freshly written log and compares what is left with a hand-written
// result. Tap, Save, Delete and Restart build the rows of Cases; GivesTheLogAfter writes the log
// of a row, presets the alert answers, keeps the bytes, and lets Run carry out the operation and
// return its result as text. A save goes through SaveAndSort, since a saved entry is sorted into
// place in a second step. The LogChangeTest cases cover what a row cannot hold: preferences, the
// editor state and the form that follows from it.
struct Operation {
  enum Kind { kTap, kSave, kDelete, kRestart } kind;
  const char* time = "";  // tap: the clock; save: the start
  char account = '-';     // tap: the button ('-' a stop); save: the entry's account
  int32_t index = 0;      // save, delete: the record
  const char* end = "";
  const char* note = "";
};

Operation Tap(const char* clock, char account) { return {Operation::kTap, clock, account}; }
Operation Save(int32_t k, char account, const char* start, const char* end, const char* note = "") {
  // The values go in by position, in the order of the members: time, account, index, end, note.
  // Three of them are plain texts, so swapping those members in the struct would mix them up
  // without a compiler error.
  return {Operation::kSave, start, account, k, end, note};
}
Operation Delete(int32_t k) { return {Operation::kDelete, "", '-', k}; }
Operation Restart() { return {Operation::kRestart}; }

struct RuleCase {
  const char* name;
  // Records are listed in time order with a letter for the account, - for a stop and an optional
  // note after a slash. A number in front counts days from the test's day, as in -1 17:00:00 A.
  const char* before;
  Operation operation;
  const char* after;  // "=" for the log unchanged
  const char* result;  // tap: the time logged or "none"; save, delete: the code; restart: ""
  // Left empty, it still checks something: no alert may have been shown.
  const char* alerts = "";
  // The same overlap shows both answers: B ends at 10:30:00 and A is saved from 10:00:00 to
  // 11:00:00. With 0 the log becomes B 09:00:00, A 10:00:58, stop 11:00:00; with 1 the save
  // returns -4 and the log stays.
  int32_t answer = 0;  // to 'hClp' and 'hFut': 0 Continue, 1 Cancel
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RuleCase. Without it a failure would print the bytes of the row.
void PrintTo(const RuleCase& rule, std::ostream* out) { *out << rule.name; }

// A new entry is saved the way the editor saves one: a placeholder record
// at index 0 that starts at the day's midnight.
constexpr const char* kNew = "00:00:00 A, ";

// The seconds carry the order inside a minute. A saved entry that ends in a later minute starts at
// second 58: 09:00:00 to 10:00:00 gives 09:00:58 and a stop at 10:00:00. One that ends in its own
// minute stops one second after its start, 09:00:00 and 09:00:01, or 09:00:03 and 09:00:04 when
// records already stand at 09:00:00 and 09:00:01. A tapped change in the minute of the last record
// comes 2 seconds after it, 09:00:02 after 09:00:00, but 10:00:59 after 10:00:58, where 2 would
// leave the minute.
const std::vector<RuleCase>& Cases() {
  static const std::vector<RuleCase> cases = {
      // Taps
      {"FirstTapStartsAtTheMinute", "", Tap("09:00:30", 'A'), "09:00:00 A", "09:00:00"},
      {"TappingTheRunningAccountStopsIt", "09:00:00 A", Tap("10:15:20", 'A'), "09:00:00 A, 10:15:00 -", "10:15:00"},
      {"TappingAgainInTheMinuteOfTheStopContinues", "09:00:00 A, 10:15:00 -", Tap("10:15:40", 'A'),
       "09:00:00 A, 10:15:00 A", "10:15:00"},
      {"AnotherAccountChangesTheActivity", "09:00:00 A", Tap("10:00:10", 'B'), "09:00:00 A, 10:00:00 B",
       "10:00:00"},
      {"AChangeInTheSameMinuteComesTwoSecondsLater", "09:00:00 A", Tap("09:00:30", 'B'),
       "09:00:00 A, 09:00:02 B", "09:00:02"},
      {"AClockBehindTheLastEntryAsksAndContinuesAfterIt", "10:00:00 A", Tap("09:30:00", 'B'),
       "10:00:00 A, 10:00:02 B", "10:00:02", "hFut"},
      {"AClockBehindTheLastEntryCancelledLogsNothing", "10:00:00 A", Tap("09:30:00", 'B'), "=", "none", "hFut",
       1},
      {"AForgottenTaskStopsAt2359OfItsDay", "-1 17:00:00 A", Tap("08:00:00", 'A'),
       "-1 17:00:00 A, -1 23:59:00 -", "-1 23:59:00"},
      {"AStopBefore0500IsNoForgottenTask", "-1 17:00:00 A", Tap("04:30:00", 'A'), "-1 17:00:00 A, 04:30:00 -",
       "04:30:00"},
      {"AChangeTheNextMorningIsNoForgottenTask", "-1 17:00:00 A", Tap("08:00:00", 'B'),
       "-1 17:00:00 A, 08:00:00 B", "08:00:00"},
      {"ALastEntryOfAnUnknownAccountInTheSameMinuteIsReplaced", "09:00:00 X", Tap("09:00:40", 'A'), "09:00:00 A",
       "09:00:00"},
      {"AChangeAfterRecordsAt57And58GoesAfterBoth", "10:00:57 A, 10:00:58 B", Tap("10:00:30", 'C'),
       "10:00:57 A, 10:00:58 B, 10:00:59 C", "10:00:59"},

      // Saves
      {"ANewEntryStartsAt58AndGetsAStopMarker", kNew, Save(0, 'A', "09:00:00", "10:00:00"),
       "09:00:58 A, 10:00:00 -", "0"},
      {"AnEntryWithinOneMinuteEndsOneSecondLater", kNew, Save(0, 'A', "09:00:00", "09:00:00"),
       "09:00:00 A, 09:00:01 -", "0"},
      {"AnEntryWithinOneMinuteFollowsARecordOfThatMinute", "00:00:00 A, 09:00:00 B, 09:00:01 -",
       Save(0, 'A', "09:00:00", "09:00:00"), "09:00:00 B, 09:00:03 A, 09:00:04 -", "0"},
      {"AnEntryInsideAFinishedActivityIsRefused", "00:00:00 A, 09:00:00 B, 12:00:00 -",
       Save(0, 'A', "10:00:00", "11:00:00"), "=", "-1", "hOvr"},
      {"OverlappingThePreviousEndTrimsIt", "00:00:00 A, 09:00:00 B, 10:30:00 -",
       Save(0, 'A', "10:00:00", "11:00:00"), "09:00:00 B, 10:00:58 A, 11:00:00 -", "0", "hClp"},
      {"DeclinedTrimmingSavesNothing", "00:00:00 A, 09:00:00 B, 10:30:00 -", Save(0, 'A', "10:00:00", "11:00:00"),
       "=", "-4", "hClp", 1},
      {"OverlappingTheNextStartEndsTheEntryThere", "00:00:00 A, 10:30:00 B, 12:00:00 -",
       Save(0, 'A', "10:00:00", "11:00:00"), "10:00:58 A, 10:30:00 B, 12:00:00 -", "0", "hClp"},
      {"ANextEntryInsideTheNewOneIsRefused", "00:00:00 A, 10:15:00 B, 10:45:00 -",
       Save(0, 'A', "10:00:00", "11:00:00"), "=", "-2", "hOvr"},
      {"TheEntryAfterTheNextInsideTheNewOneIsRefused", "00:00:00 A, 09:00:00 B, 10:10:00 -, 10:20:00 C, 10:40:00 -",
       Save(0, 'A', "10:00:00", "11:00:00"), "=", "-3", "hOvr"},
      {"AnEntryMovedPastItsOwnEndIsCheckedAgainstTheOneBefore", "09:00:00 B, 10:00:00 A, 11:00:00 -",
       Save(1, 'A', "11:30:00", "12:00:00"), "09:00:00 B, 10:00:00 -, 11:30:58 A, 12:00:00 -", "0"},
      {"AnEntryStartingAtAStopReplacesIt", "00:00:00 A, 09:00:00 B, 10:00:00 -", Save(0, 'A', "10:00:00", "11:00:00"),
       "09:00:00 B, 10:00:58 A, 11:00:00 -", "0"},
      {"AnEntryRunningPastTheNextStopRunsIntoTheRecordAfterIt", "00:00:00 A, 09:00:00 B, 10:00:00 -, 10:30:00 C",
       Save(0, 'A', "09:30:00", "10:45:00"), "09:00:00 B, 09:30:58 A, 10:30:00 C", "0", "hClp"},
      {"AnEndBeforeTheStartIsRefused", kNew, Save(0, 'A', "10:00:00", "09:00:00"), "=", "-1", "hBak"},
      {"AnEntryInsideTheRunningActivityIsRefused", "00:00:00 A, 09:00:00 B", Save(0, 'A', "10:00:00", "11:00:00"),
       "=", "-1", "hOvr"},
      {"AnEditedEntryTakesItsNewAccountAndNote", "09:00:00 A/old, 10:00:00 -",
       Save(0, 'B', "09:00:00", "10:30:00", "new"), "09:00:58 B/new, 10:30:00 -", "0"},

      // Deletes
      {"DeletingTheLastEntryAfterAnActivityLeavesItsStop", "09:00:00 A/kept, 10:00:00 B/kept too", Delete(1),
       "09:00:00 A/kept, 10:00:00 -/kept too", "0"},
      {"DeletingBetweenActivitiesLeavesAStop", "09:00:00 A, 10:00:00 B, 11:00:00 C", Delete(1),
       "09:00:00 A, 10:00:00 -, 11:00:00 C", "0"},
      {"DeletingAfterAStopTakesItsOwnStopAlong", "09:00:00 A, 10:00:00 -, 11:00:00 B, 12:00:00 -", Delete(2),
       "09:00:00 A, 10:00:00 -", "0"},
      {"DeletingAfterAnActivityMovesItsStopToItsStart", "09:00:00 A, 10:00:00 B, 11:00:00 -", Delete(1),
       "09:00:00 A, 10:00:00 -", "0"},
      {"AMovedStopBeforeALaterMinuteTakes58Seconds", "09:00:00 A, 10:00:00 B, 11:00:00 -, 12:00:00 C", Delete(1),
       "09:00:00 A, 10:00:58 -, 12:00:00 C", "0"},
      {"DeletingBetweenAStopAndAnActivityMovesTheStopTo58", "09:00:00 A, 10:00:00 -, 10:30:00 B, 11:00:00 C",
       Delete(2), "09:00:00 A, 10:00:58 -, 11:00:00 C", "0"},
      {"DeletingTheOnlyEntryTakesItsStopAlong", "09:00:00 A, 10:00:00 -", Delete(0), "", "0"},
      {"DeletingBeforeAnEntryOfTheSameMinuteJustRemovesIt", "09:00:00 A, 10:00:00 B, 10:00:02 C", Delete(1),
       "09:00:00 A, 10:00:02 C", "0"},
      {"DeletingOutsideTheLogIsRefused", "09:00:00 A", Delete(5), "=", "-1"},

      // Restarts
      {"RestartRemovesTheLastStop", "09:00:00 A, 10:00:00 -", Restart(), "09:00:00 A", ""},
      {"RestartOfARunningActivityAlerts", "09:00:00 A", Restart(), "=", "", "hRes"},
      {"RestartOfAnEmptyLogDoesNothing", "", Restart(), "=", ""},
  };
  return cases;
}

class LogRulesTest : public LogTest, public ::testing::WithParamInterface<RuleCase> {
 protected:
  // Each kind of result comes back as text, so that a single field of the row can hold a time, a
  // code or nothing.
  std::string Run(const Operation& operation) {
    switch (operation.kind) {
      case Operation::kTap: {
        // LOG_ChangeActivity takes no time, so the clock of the row has to be set first.
        SetClock(Time(operation.time));
        // The button letter becomes an account index, A is 0 and C is 2, and the - of a stop
        // becomes -1.
        const int32_t index = operation.account == '-' ? -1 : operation.account - 'A';
        const TimeSecs logged = LOG_ChangeActivity(index, true);
        // 0 means that nothing was logged, so it must not be printed as a time.
        return logged == 0 ? "none" : TimeText(logged);
      }
      case Operation::kSave:
        return std::to_string(SaveAndSort(operation));
      case Operation::kDelete:
        return std::to_string(LOG_DeleteEntry(operation.index));
      case Operation::kRestart:
        LOG_RestartLast();
        return "";
    }
    return "?";
  }

  // As the editor does: save, and sort on success.
  int16_t SaveAndSort(const Operation& operation) {
    FileRef* log = nullptr;
    EXPECT_EQ(LOG_Open(&log), 0);
    // -1 names no record, whereas 0 would name the placeholder of a new entry if the save set
    // nothing.
    int32_t newIndex = -1;
    const int16_t result = LOG_SaveEntry(log, operation.index, AccountId(operation.account), Time(operation.time),
                                         Time(operation.end), operation.note, &newIndex);
    // A refused save is not sorted, so the test can compare the bytes of the log with those
    // before.
    if (result == 0) {
      uint32_t accountId = 0;
      // newIndex has to be used before DB_Sort, which may move the saved record to another place.
      EXPECT_EQ(LOG_ReadTimes(log, newIndex, nullptr, &accountId), 0);
      EXPECT_EQ(accountId, AccountId(operation.account)) << "the new index names the saved entry";
      DB_Sort(log, LOG_CompareStart, 0);
    }
    LOG_Close(&log);
    return result;
  }
};

TEST_P(LogRulesTest, GivesTheLogAfter) {
  const RuleCase& rule = GetParam();
  WriteLog(rule.before);
  Alerts().answers[FCC("hClp")] = rule.answer;
  Alerts().answers[FCC("hFut")] = rule.answer;
  const std::string before = LogBytes();
  EXPECT_EQ(Run(rule.operation), rule.result);
  // The pointer is wrapped in a string because == on two char pointers would compare addresses.
  if (std::string(rule.after) == "=") {
    EXPECT_TRUE(SameBytes(before, LogBytes())) << "the log changed: " << LogText();
  } else {
    EXPECT_EQ(LogText(), Normal(rule.after));
  }
  EXPECT_EQ(Alerts().shown, rule.alerts);
}

// GoogleTest builds the test names from this, so each row needs a unique name of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, LogRulesTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

using LogChangeTest = LogTest;

TEST_F(LogChangeTest, KeepingForgottenTasksOpenStopsThemWhenTapped) {
  WriteLog("-1 17:00:00 A");
  // The table has the same log and clock without this setting: there the stop goes to -1 23:59:00,
  // here to the time of the tap.
  APP_Prefs().keepForgottenOpen = 1;
  SetClock(Time("08:00:00"));
  EXPECT_EQ(LOG_ChangeActivity(0, true), Time("08:00:00"));
  EXPECT_EQ(LogText(), Normal("-1 17:00:00 A, 08:00:00 -"));
}

TEST_F(LogChangeTest, WithoutTheDialogAChangeIsLoggedAsAQuickChange) {
  std::vector<Record> records = Parse("09:00:00 A/running");
  records[0].distance = 12;
  records[0].code = FCC("MEET");
  WriteLog(records);
  SetClock(Time("10:00:30"));
  EXPECT_EQ(LOG_ChangeActivity(1, false), Time("10:00:00"));
  const std::vector<Record> after = ReadLog();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].Bytes(), records[0].Bytes()) << "the last record is not rewritten";
  // 28 bytes of fixed fields and the end byte of an empty note.
  EXPECT_EQ(after[1].Bytes().size(), 29u) << "no note";
  EXPECT_EQ(after[1].distance, 0u);
  EXPECT_EQ(after[1].code, 0u);
  EXPECT_EQ(after[1].expense, std::string("\0\0\0\0\xFF\xFE\0\0", 8)) << "zero with two decimals";

  // The last fields describe record 0, the last one before the tap, and give its account as index
  // 0, not as an ID.
  const LogEditorState& state = LOG_EditorState();
  EXPECT_EQ(state.lastStart, Time("09:00:00"));
  EXPECT_EQ(state.lastAccount, 0);
  EXPECT_EQ(state.lastDistance, 12);
  EXPECT_EQ(state.lastCode, FCC("MEET"));
  EXPECT_EQ(state.lastNote, "running");
  EXPECT_EQ(state.newAccount, 1);
  // The state keeps the clock's seconds, while the record logged above starts at the full minute,
  // 10:00:00.
  EXPECT_EQ(state.newStart, Time("10:00:30"));
  EXPECT_EQ(LOG_ChangeForm(state), LOG_FORM_CHANGE);
}

TEST_F(LogChangeTest, AnAccountIndexOutsideTheAccountsLogsNothing) {
  WriteLog("09:00:00 A");
  const std::string before = LogBytes();
  SetClock(Time("10:00:00"));
  // The accounts here are 0 to 2, so 3 is the first index past them, and the return of 0 goes with
  // an unchanged log.
  EXPECT_EQ(LOG_ChangeActivity(3, true), 0u);
  EXPECT_TRUE(SameBytes(before, LogBytes()));
  EXPECT_EQ(LOG_ChangeActivity(-7, true), Time("10:00:00")) << "any index below 0 stops";
  EXPECT_EQ(LogText(), Normal("09:00:00 A, 10:00:00 -"));
}

TEST_F(LogChangeTest, TheFormFollowsWhatRunsAndWhatComes) {
  LogEditorState state{};
  // -1 stands for no running activity here and, as newAccount, for a stop. 0 would be a real
  // account, so the zeroed state is not enough.
  state.lastAccount = -1;
  state.newAccount = 2;
  EXPECT_EQ(LOG_ChangeForm(state), LOG_FORM_START);
  state.lastAccount = 1;
  EXPECT_EQ(LOG_ChangeForm(state), LOG_FORM_CHANGE);
  state.newAccount = -1;
  EXPECT_EQ(LOG_ChangeForm(state), LOG_FORM_END);
  EXPECT_FALSE(LOG_FormShowsLastEntry(LOG_FORM_START));
  EXPECT_TRUE(LOG_FormShowsLastEntry(LOG_FORM_CHANGE));
  EXPECT_TRUE(LOG_FormShowsLastEntry(LOG_FORM_END));
}

}  // namespace
}  // namespace logtest
