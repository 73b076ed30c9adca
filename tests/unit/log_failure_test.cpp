// A log that cannot grow: every change that needs room fails whole and
// leaves the file byte for byte as it was; a full log still takes a change
// that frees the room it needs. The limit on file sizes (RLIMIT_FSIZE at
// the log's size) makes every growing step fail for real.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file/dbase.h"
#include "history/logplan.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// The tests share one pattern: write a log, keep its bytes, run one operation under a size limit
// and compare the bytes again. Helpers apply the limit around the operation alone, so preparing
// and reading the log are not held back by it.
class LogFailureTest : public LogTest {
 protected:
  // The operation with the log's size as the limit, or `slack` bytes more.
  template <typename Operation>
  auto Limited(Operation operation, rlim_t slack = 0) {
    // Measured at the time of the call, so the log must be written before. With no slack, the file
    // can be rewritten in place but can't grow by a byte.
    const auto limit = rlim_t(LogBytes().size()) + slack;
    // The guard lives until the operation has returned, so undoing a failed change has to work
    // under the limit too.
    const GrowthLimit growth(limit);
    return operation();
  }

  // Opens the log before the limit applies, so a failure comes from the save and not from the
  // opening.
  int16_t Save(int32_t k, char account, const char* start, const char* end, const char* note = "") {
    FileRef* log = nullptr;
    EXPECT_EQ(LOG_Open(&log), 0);
    const int16_t result =
        Limited([&] { return LOG_SaveEntry(log, k, AccountId(account), Time(start), Time(end), note, nullptr); });
    LOG_Close(&log);
    return result;
  }

  // Taps with quick change on, so no dialog takes part. The result is the time logged, or 0 when
  // nothing was logged.
  TimeSecs Tap(const char* clock, int32_t accountIndex, rlim_t slack = 0) {
    SetClock(Time(clock));
    return Limited([&] { return LOG_ChangeActivity(accountIndex, true); }, slack);
  }

  // A log of the most records a database holds, ending in `last`.
  void WriteFullLog(const char* last) {
    std::vector<Record> records(DB_MAX_RECORDS - 1);
    for (size_t i = 0; i < records.size(); ++i) {
      // One record a minute from sixty days back, which leaves space for 86,400 of them before the
      // base day. The last record must start later than these to keep the log in order.
      records[i].start = Time("-60 00:00:00") + TimeSecs(i) * 60;
      records[i].account = i % 2 == 0 ? AccountId('B') : 0;
    }
    records.push_back(Parse(last)[0]);
    WriteLog(records);
  }
};

TEST_F(LogFailureTest, AFailedNewEntryLosesNothing) {
  WriteLog("00:00:00 A, 09:00:00 B, 10:30:00 -, 11:00:00 C, 12:00:00 -");
  const std::string before = LogBytes();
  EXPECT_EQ(Save(0, 'A', "13:00:00", "14:00:00", "note"), LOG_SAVE_NOT_SAVED);
  EXPECT_TRUE(SameBytes(before, LogBytes()));
}

TEST_F(LogFailureTest, AFailedEditLosesNothingEvenWhenTheEntryMovesAndShrinks) {
  WriteLog("09:00:00 B/a long note that the edit drops, 10:30:00 -, 11:00:00 C, 12:00:00 -");
  const std::string before = LogBytes();
  EXPECT_EQ(Save(0, 'B', "13:00:00", "14:00:00"), LOG_SAVE_NOT_SAVED);
  EXPECT_TRUE(SameBytes(before, LogBytes()));
  // The caller learns of the failure from the result; the save itself shows no alert.
  EXPECT_EQ(Alerts().shown, "");
}

TEST_F(LogFailureTest, AFailedTapLosesNothing) {
  WriteLog("09:00:00 A");
  const std::string before = LogBytes();
  EXPECT_EQ(Tap("10:00:00", 1), 0u);
  EXPECT_TRUE(SameBytes(before, LogBytes()));
}

// 10:15:40 rounds down to 10:15:00, the minute of the stop, so the tap puts A in the stop's place.
// Losing the stop when A can't be written would leave the first entry running.
TEST_F(LogFailureTest, AFailedTapKeepsTheStopItWouldHaveReplaced) {
  WriteLog("09:00:00 A, 10:15:00 -");
  const std::string before = LogBytes();
  EXPECT_EQ(Tap("10:15:40", 0), 0u);
  EXPECT_TRUE(SameBytes(before, LogBytes()));
  EXPECT_EQ(Tap("10:15:40", 0, 64), Time("10:15:00")) << "with room it goes through";
  EXPECT_EQ(LogText(), Normal("09:00:00 A, 10:15:00 A"));
}

TEST_F(LogFailureTest, ATapGoesWhereSortingWouldPutItSoTheSortMovesNothing) {
  WriteLog("10:00:57 A, 10:00:58 B/a note that makes sorting move records");
  // The slack covers one record without a note. If placing it made the long note move through new
  // space in the file, the limit would stop the tap.
  EXPECT_EQ(Tap("10:00:30", 2, 8 + 29), Time("10:00:59")) << "room for the new record alone";
  EXPECT_EQ(LogText(), Normal("10:00:57 A, 10:00:58 B/a note that makes sorting move records, 10:00:59 C"));
}

TEST_F(LogFailureTest, AFileGrownInPartIsCutBack) {
  WriteLog("09:00:00 A, 10:00:00 -, 11:00:00 B");
  const std::string before = LogBytes();
  // Ten bytes are fewer than the 37 that let the tap above through, so the file may grow a little
  // before the write fails, and that part must go again.
  EXPECT_EQ(Tap("12:00:00", 2, 10), 0u);
  EXPECT_TRUE(SameBytes(before, LogBytes()));
}

TEST_F(LogFailureTest, AFullLogTakesAChangeThatFreesItsRoom) {
  WriteFullLog("+1 10:15:00 -");
  // A minute after the stop, so the tap can't replace it and would need one record more than the
  // database holds.
  SetClock(Time("+1 10:16:00"));
  bool full = false;
  EXPECT_EQ(LOG_ChangeActivity(0, true, &full), 0u) << "no room for another record";
  EXPECT_TRUE(full);
  EXPECT_EQ(ReadLog().size(), size_t(DB_MAX_RECORDS));
  EXPECT_EQ(Alerts().shown, "hFul") << "the tap says why";
  // Cleared so that the later check sees the alerts of the following taps alone.
  Alerts().shown.clear();
  EXPECT_EQ(LOG_ChangeActivity(99, true, &full), 0u) << "no such account";
  EXPECT_FALSE(full) << "a full log is not why this one logged nothing";
  SetClock(Time("+1 10:15:30"));
  // Set beforehand, so the false below proves that a successful change writes the flag.
  full = true;
  EXPECT_EQ(LOG_ChangeActivity(0, true, &full), Time("+1 10:15:00"));
  EXPECT_FALSE(full);
  EXPECT_EQ(Alerts().shown, "");
  const std::vector<Record> after = ReadLog();
  ASSERT_EQ(after.size(), size_t(DB_MAX_RECORDS));
  EXPECT_EQ(after.back().account, AccountId('A'));
  EXPECT_EQ(after.back().start, Time("+1 10:15:00"));
}

// The plan's own steps: inserts and growing rewrites come first, and every
// step written is taken back when a later one fails.
class LogPlanFailureTest : public LogFailureTest {
 protected:
  // The log as written, opened for the plan.
  FileRef* Opened(const std::string& text) {
    WriteLog(text);
    return Opened();
  }
  FileRef* Opened() {
    EXPECT_EQ(LOG_Open(&log_), 0);
    return log_;
  }

  // Locals of the test body, the plan among them, are gone by now, so the log stays open for as
  // long as a plan uses it.
  void TearDown() override {
    LOG_Close(&log_);
    LogFailureTest::TearDown();
  }

  static LogEntry Entry(TimeSecs start, uint32_t account) { return LogEntry{start, account, 0, LOG_NO_EXPENSE, 0, 0}; }

  FileRef* log_ = nullptr;
};

TEST_F(LogPlanFailureTest, ASecondInsertThatFailsTakesTheFirstBack) {
  LogPlan plan(Opened("09:00:00 A, 10:00:00 -, 11:00:00 B"));
  const std::string before = LogBytes();
  plan.Insert(1, Entry(Time("09:30:00"), AccountId('C')), "");
  // Positions count the plan's earlier steps: three records and one insert make four, so 4 is the
  // end. The slack has room for the first insert, but not for this one with its note.
  plan.Insert(4, Entry(Time("12:00:00"), 0), "a note that needs more room");
  EXPECT_FALSE(Limited([&] { return plan.Commit(); }, 8 + 29));
  EXPECT_TRUE(SameBytes(before, LogBytes()));
}

TEST_F(LogPlanFailureTest, AGrowingRewriteThatFailsTakesTheInsertBack) {
  LogPlan plan(Opened("09:00:00 A, 10:00:00 -, 11:00:00 B"));
  const std::string before = LogBytes();
  // Removing the stop and inserting at the same position leaves the last entry at 2, where the
  // rewrite expects it.
  plan.Remove(1);
  plan.Insert(1, Entry(Time("10:00:00"), AccountId('C')), "");
  const std::string longer = "a note much longer than the one before";
  plan.Rewrite(2, Entry(Time("11:00:00"), AccountId('B')), &longer);
  EXPECT_FALSE(Limited([&] { return plan.Commit(); }, 8 + 29));
  EXPECT_TRUE(SameBytes(before, LogBytes()));
}

TEST_F(LogPlanFailureTest, AFullLogRestoresTheRecordsItRemovedFirst) {
  WriteFullLog("+1 10:15:00 -");
  const std::string before = LogBytes();
  LogPlan plan(Opened());
  plan.Remove(plan.Count() - 1);
  // Count() is already one lower after the removal, so this appends. The log is full, so the
  // removal has to come before the insert, and the 100-byte note then makes the insert fail.
  plan.Insert(plan.Count(), Entry(Time("+1 10:15:00"), AccountId('A')), std::string(100, 'n'));
  EXPECT_FALSE(Limited([&] { return plan.Commit(); }));
  EXPECT_TRUE(SameBytes(before, LogBytes()));
}

TEST_F(LogPlanFailureTest, APlanOverAnUnreadableRecordIsNotWritten) {
  ASSERT_EQ(DB_InsertRecords(Opened("09:00:00 A, 10:00:00 -"), 1, 6, 1, nullptr), ERR_NONE);
  // Taken after the raw insert, so the unreadable record itself must also be left as it was.
  const std::string before = LogBytes();
  LogPlan plan(log_);
  EXPECT_TRUE(plan.At(0).exists);
  EXPECT_TRUE(plan.Sound());
  // The plan stays sound while the record is merely there; changing it is what spoils the plan.
  // Commit runs without a size limit here, so its refusal isn't for lack of room.
  plan.SetStart(1, Time("09:30:00"));
  EXPECT_FALSE(plan.Sound());
  EXPECT_FALSE(plan.Commit());
  EXPECT_TRUE(SameBytes(before, LogBytes()));
}

}  // namespace
}  // namespace logtest
