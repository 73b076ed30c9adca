// The log's backup copy, the two menu commands over both databases, and
// the purge of old entries, on temporary folders with a set clock.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accounts.h"
#include "file/alert.h"
#include "file/dbase.h"
#include "file_fixture.h"
#include "growth_limit.h"
#include "history/log.h"
#include "history/logbackup.h"
#include "machine/timesecs.h"
#include "prefs.h"
#include "res_stream.h"

namespace {

// Exercises backup, restore and purge of the activity log, together with the accounts database
// where a command covers both. Write and Read go through the library's own record calls, while the
// tests look at the folder directly to compare or block files. Failures are provoked from outside,
// by a directory standing where a file has to go or by a limit on file growth, and the data must
// then be as before. Clock and midnight are fixed in SetUp, because purge cutoffs are counted back
// from today's midnight.
constexpr char kLogFile[] = "Quillometer_History.PDB";
constexpr char kLogBackup[] = "Quillometer_History2.PDB";
// Written straight into records, in several tests without any account having been added. The log
// is expected to carry it unchanged.
constexpr uint32_t kAlpha = 0x1000;
constexpr TimeSecs kDay = 86400;

// Only the two fields the tests compare. The defaulted equality lets whole lists be checked at
// once.
struct Record {
  TimeSecs start;
  uint32_t accountId;
  bool operator==(const Record&) const = default;
};

class LogBackupTest : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    APP_PrefsReset(480);
    ACCT_CacheFlush();
    // Fixed at 09:30 on 15 June 2026, so that today_ is a midnight with 34200 seconds already
    // gone.
    PLAT_ClockSet(PlatCalendar{2026, 6, 0, 15, 9, 30, 0, 0});
    today_ = TIME_Now() - TIME_Now() % kDay;
  }

  // Replaces the whole content of the log. Records are appended in the order given and not sorted,
  // so callers list them by ascending start.
  static void Write(const std::vector<Record>& records) {
    FileRef* log = nullptr;
    ASSERT_EQ(LOG_Open(&log), 0);
    while (DB_NumRecords(log) > 0) ASSERT_EQ(DB_DeleteRecords(log, 0, DB_NumRecords(log), nullptr), ERR_NONE);
    for (const Record& record : records) {
      const uint16_t index = DB_NumRecords(log);
      LogEntry entry{record.start, record.accountId, 0, LOG_NO_EXPENSE, 0, 0};
      // One byte more than the fixed fields, for the zero that ends the empty note.
      uint8_t bytes[LOG_FIXED_SIZE + 1];
      LOG_PackRecord(&entry, "", bytes);
      ASSERT_EQ(DB_InsertRecords(log, index, LOG_RecordSize(""), 1, nullptr), ERR_NONE);
      ASSERT_EQ(DB_WriteRecord(log, index, 0, 0, bytes), ERR_NONE);
    }
    LOG_Close(&log);
  }

  // A log that cannot be opened gives an empty list.
  static std::vector<Record> Read() {
    std::vector<Record> records;
    FileRef* log = nullptr;
    if (LOG_Open(&log) != 0) return records;
    for (int32_t i = 0; i < DB_NumRecords(log); ++i) {
      Record record{};
      LOG_ReadTimes(log, i, &record.start, &record.accountId);
      records.push_back(record);
    }
    LOG_Close(&log);
    return records;
  }

  TimeSecs today_ = 0;
};

// The result is the number of records in the log afterwards. The first restore brings back the
// copy with 1 record and puts the log of 2 in its place, so the second restore returns 2.
TEST_F(LogBackupTest, BackupAndRestoreSwapTheLogWithItsCopy) {
  Write({{today_ + 3600, kAlpha}});
  EXPECT_EQ(LOG_Backup(false), 1);
  EXPECT_EQ(ReadFile(ProgramFolder() / kLogBackup), ReadFile(ProgramFolder() / kLogFile));
  Write({{today_ + 3600, kAlpha}, {today_ + 7200, 0}});
  EXPECT_EQ(LOG_Backup(true), 1);
  EXPECT_EQ(LOG_Backup(true), 2);
}

TEST_F(LogBackupTest, RestoringWithoutAnyBackupFailsForBoth) {
  Write({{today_ + 3600, kAlpha}});
  EXPECT_FALSE(LOG_RestoreBackups());
  EXPECT_EQ(Read(), (std::vector<Record>{{today_ + 3600, kAlpha}}));
}

TEST_F(LogBackupTest, SavingBacksUpBothDatabases) {
  const DecimalNumber rate{};
  ASSERT_NE(ACCT_Add("Alpha", &rate, &rate, 0, 0, 0, nullptr, 0), 0u);
  Write({{today_ + 3600, kAlpha}});
  EXPECT_TRUE(LOG_SaveBackups());
  EXPECT_TRUE(fs::exists(ProgramFolder() / "Quillometer_Accounts2.PDB"));
  EXPECT_TRUE(fs::exists(ProgramFolder() / kLogBackup));
  EXPECT_TRUE(LOG_RestoreBackups());
  EXPECT_EQ(ACCT_Count(), 1);
}

// The log file does not exist yet, but saving still leaves a log and an identical copy. Restoring
// that copy then replaces the written record with an empty log.
TEST_F(LogBackupTest, SavingBeforeTheLogWasWrittenBacksUpAnEmptyOne) {
  const DecimalNumber rate{};
  ASSERT_NE(ACCT_Add("Alpha", &rate, &rate, 0, 0, 0, nullptr, 0), 0u);
  ASSERT_FALSE(fs::exists(ProgramFolder() / kLogFile));
  EXPECT_TRUE(LOG_SaveBackups());
  EXPECT_EQ(ReadFile(ProgramFolder() / kLogBackup), ReadFile(ProgramFolder() / kLogFile));
  Write({{today_ + 3600, kAlpha}});
  EXPECT_TRUE(LOG_RestoreBackups());
  EXPECT_EQ(Read(), std::vector<Record>{});
}

// What the command says: "Backup Complete" after a backup made, and that
// it failed when a copy could not be made.
class LogBackupAlertTest : public LogBackupTest {
 protected:
  void SetUp() override {
    LogBackupTest::SetUp();
    if (HasFatalFailure()) return;
    // The alerts are read from the program file, so the file layer is taken down before that file
    // is replaced and started again on the new one.
    KOBL_Stop(KOBL_FILES);
    FILE_Shutdown();
    StreamBuilder stream;
    for (const auto& [name, id] : {std::pair{FCC("mSav"), 58}, std::pair{FCC("xBkF"), 304}}) {
      stream.Add(FCC("ALRT"), uint32_t(id), AlertRecord(int16_t(id), FCC("Info"), name, "Title", "%hd %hd", {"&OK"}, 0, 0))
          .Name(FCC("ALRT"), name, uint32_t(id));
    }
    const std::vector<uint8_t> program = stream.Build();
    SetProgramFile(std::string(program.begin(), program.end()));
    ASSERT_EQ(KOBL_Start(KOBL_FILES), ERR_NONE);
    // Heard receives shown_ as its context and appends the name of each alert to it.
    presenter_.emplace(ResAlertPresenter{Heard, &shown_});
    const DecimalNumber rate{};
    ASSERT_NE(ACCT_Add("Alpha", &rate, &rate, 0, 0, 0, nullptr, 0), 0u);
    Write({{today_ + 3600, kAlpha}});
  }
  void TearDown() override {
    presenter_.reset();
    LogBackupTest::TearDown();
  }

  static int32_t Heard(void* context, const ResAlert& alert) {
    static_cast<std::vector<FourCharCode>*>(context)->push_back(alert.name);
    // Answers with the first button, the only one these alerts have.
    return 0;
  }

  std::vector<FourCharCode> shown_;
  std::optional<ResAlertPresenterScope> presenter_;
};

TEST_F(LogBackupAlertTest, ABackupMadeIsCompleteAndAFailedOneSaysSo) {
  EXPECT_TRUE(LOG_SaveBackups());
  EXPECT_EQ(shown_, std::vector<FourCharCode>{FCC("mSav")});
  shown_.clear();
  // A directory of this name keeps the accounts backup from creating its file there. The list was
  // cleared first, so it holds only what the second command shows.
  fs::create_directory(ProgramFolder() / "Quillometer_Accounts_Copy.PDB");
  EXPECT_FALSE(LOG_SaveBackups());
  EXPECT_EQ(shown_, std::vector<FourCharCode>{FCC("xBkF")}) << "no Backup Complete after a failure";
}

// The accounts have gone to their backup's name when the log's rename
// fails: they come back, and the command says it failed.
TEST_F(LogBackupTest, ARestoreThatCannotSwapTheLogFailsAndKeepsTheAccounts) {
  const DecimalNumber rate{};
  ASSERT_NE(ACCT_Add("Alpha", &rate, &rate, 0, 0, 0, nullptr, 0), 0u);
  Write({{today_ + 3600, kAlpha}});
  ASSERT_TRUE(LOG_SaveBackups());
  // Added after the backup, which therefore holds one account. A count of 2 at the end proves that
  // the current accounts are back in place.
  ASSERT_NE(ACCT_Add("Beta", &rate, &rate, 0, 0, 0, nullptr, 0), 0u);
  // Blocks the name the log needs during the swap, after the accounts have already been moved.
  fs::create_directory(ProgramFolder() / "Quillometer_History_Undo.PDB");
  EXPECT_FALSE(LOG_RestoreBackups());
  EXPECT_EQ(ACCT_Count(), 2);
  EXPECT_EQ(Read(), (std::vector<Record>{{today_ + 3600, kAlpha}}));
}

// A missing accounts backup does not make the restore fail: the log goes back to its single record
// and the account added later stays.
TEST_F(LogBackupTest, WithOnlyTheLogsBackupOnlyTheLogIsRestored) {
  Write({{today_ + 3600, kAlpha}});
  ASSERT_EQ(LOG_Backup(false), 1);
  Write({{today_ + 3600, kAlpha}, {today_ + 7200, 0}});
  const DecimalNumber rate{};
  ASSERT_NE(ACCT_Add("Alpha", &rate, &rate, 0, 0, 0, nullptr, 0), 0u);
  EXPECT_TRUE(LOG_RestoreBackups());
  EXPECT_EQ(Read(), (std::vector<Record>{{today_ + 3600, kAlpha}}));
  EXPECT_EQ(ACCT_Count(), 1);
}

// The purged count is the return value, which can be smaller than the number of records that
// disappear. A stop marker later than the cutoff that ends up first is removed but not counted: in
// the first case three records go and 2 is returned.
struct PurgeCase {
  const char* what;
  uint16_t days;
  std::vector<std::pair<int64_t, uint32_t>> before;  // seconds from today's midnight, account
  int32_t purged;
  std::vector<std::pair<int64_t, uint32_t>> after;
};

class LogPurgeTest : public LogBackupTest, public ::testing::WithParamInterface<PurgeCase> {
 protected:
  std::vector<Record> Records(const std::vector<std::pair<int64_t, uint32_t>>& list) const {
    std::vector<Record> records;
    // Added in 64 bits because the offsets can be negative, then narrowed to a time.
    for (const auto& [offset, account] : list) records.push_back({TimeSecs(int64_t(today_) + offset), account});
    return records;
  }
};

TEST_P(LogPurgeTest, KeepsWhatStartsAfterTheCutoff) {
  const PurgeCase& c = GetParam();
  Write(Records(c.before));
  EXPECT_EQ(LOG_PurgeOlderThan(c.days), c.purged) << c.what;
  EXPECT_EQ(Read(), Records(c.after)) << c.what;
}

// The purge cannot write its change (the log's scratch copy cannot grow):
// it reports none and the log is as it was.
TEST_F(LogBackupTest, APurgeThatCannotBeWrittenPurgesNothing) {
  std::vector<Record> records;
  // One record a day from 200 days ago to yesterday, oldest first as the log keeps them.
  for (int64_t day = 200; day > 0; --day) records.push_back({TimeSecs(int64_t(today_) - day * kDay), kAlpha});
  Write(records);
  {
    // Lives only in this block, so the limit is gone before the log is read back.
    GrowthLimit limit(fs::file_size(ProgramFolder() / kLogFile) / 2);
    // Unhindered, the purge would take days 200 to 90, 111 of the 200 records.
    EXPECT_EQ(LOG_PurgeOlderThan(90), 0);
  }
  EXPECT_EQ(Read(), records);
}

// The user's purge backs up first: a restore brings the purged records
// back, and a backup that cannot be written purges nothing.
TEST_F(LogBackupTest, APurgeAfterItsBackupCanBeUndone) {
  const std::vector<Record> records = {{today_ - 200 * kDay, kAlpha}, {today_ - 100 * kDay, 0}, {today_, kAlpha}};
  Write(records);
  // The stop 100 days back is itself older than the cutoff, so it is counted along with the
  // activity.
  EXPECT_EQ(LOG_PurgeAfterBackup(90), 2);
  EXPECT_EQ(Read(), (std::vector<Record>{{today_, kAlpha}}));
  EXPECT_TRUE(LOG_RestoreBackups());
  EXPECT_EQ(Read(), records);
}

TEST_F(LogBackupTest, APurgeWhoseBackupFailsPurgesNothing) {
  std::vector<Record> records;
  for (int64_t day = 200; day > 0; --day) records.push_back({TimeSecs(int64_t(today_) - day * kDay), kAlpha});
  Write(records);
  {
    // Half the log's size, too little for a full copy of it.
    GrowthLimit limit(fs::file_size(ProgramFolder() / kLogFile) / 2);
    // A result of its own, distinct from 0, which means that nothing was old enough to purge or
    // the purge could not be written.
    EXPECT_EQ(LOG_PurgeAfterBackup(90), LOG_PURGE_NOT_BACKED_UP);
  }
  EXPECT_EQ(Read(), records);
}

// Signed and 64 bits wide: with the unsigned kDay, -100 * kDay would wrap to a large positive
// number.
constexpr int64_t D = kDay;
// The cutoff is midnight less the days given, and a record at that very second goes while one a
// second later stays. 65535 days are 5662224000 seconds, more than 32 bits hold, so a wrapped
// cutoff would show up as a wrong purge. Tests are named by index because GoogleTest allows only
// letters, digits and underscores in names; the sentence in each case appears in the failure
// message instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogPurgeTest,
    ::testing::Values(
        PurgeCase{"an activity begun before the cutoff goes, with the stop it leaves at the front",
                  90,
                  {{-100 * D, kAlpha}, {-91 * D, kAlpha}, {-89 * D, 0}, {-10 * D, kAlpha}},
                  2,
                  {{-10 * D, kAlpha}}},
        PurgeCase{"a record exactly at the cutoff goes",
                  90,
                  {{-90 * D, kAlpha}, {-90 * D + 1, kAlpha}},
                  1,
                  {{-90 * D + 1, kAlpha}}},
        PurgeCase{"nothing older than the cutoff", 90, {{-5 * D, kAlpha}, {-4 * D, 0}}, 0,
                  {{-5 * D, kAlpha}, {-4 * D, 0}}},
        PurgeCase{"0 days: everything before today's midnight",
                  0,
                  {{-2 * D, kAlpha}, {-1, kAlpha}, {60, 0}, {120, kAlpha}},
                  2,
                  {{120, kAlpha}}},
        PurgeCase{"more days than the clock has seen purge nothing", 65535, {{-D, kAlpha}}, 0, {{-D, kAlpha}}},
        PurgeCase{"an empty log", 90, {}, 0, {}}),
    [](const ::testing::TestParamInfo<PurgeCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
