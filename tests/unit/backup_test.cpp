// The backups of an identity's databases: making them, swapping them back,
// what a failed copy or rename leaves behind, and how the next open settles
// what a kill left between two steps.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "accounts.h"
#include "backup.h"
#include "file/dbase.h"
#include "file_fixture.h"
#include "growth_limit.h"
#include "history/log.h"
#include "prefs.h"
#include "res_stream.h"

namespace {

constexpr char kLive[] = "Quillometer_Accounts.PDB";
constexpr char kBackup[] = "Quillometer_Accounts2.PDB";

// The files of identity 1 by short names: A the accounts, H the log; 2 the
// backup, U the backup on its way back at a restore, C a copy being made, S
// a whole copy waiting to become the backup.
const std::map<std::string, std::string>& ShortNames() {
  static const std::map<std::string, std::string> names = {
      {"A", "Quillometer_Accounts.PDB"},       {"A2", "Quillometer_Accounts2.PDB"},
      {"AU", "Quillometer_Accounts_Undo.PDB"}, {"AC", "Quillometer_Accounts_Copy.PDB"},
      {"AS", "Quillometer_Accounts_Save.PDB"}, {"H", "Quillometer_History.PDB"},
      {"H2", "Quillometer_History2.PDB"},      {"HU", "Quillometer_History_Undo.PDB"},
      {"HC", "Quillometer_History_Copy.PDB"},  {"HS", "Quillometer_History_Save.PDB"}};
  return names;
}

class BackupTest : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so this check keeps the
    // rest from running on a half-made fixture.
    if (HasFatalFailure()) return;
    APP_PrefsReset(480);
    ACCT_CacheFlush();
  }

  // ACCT_Add returns 0 on failure. The ASSERT leaves only this helper, so the calling test still
  // runs on.
  static void Add(const char* name, const char* note = nullptr) {
    const DecimalNumber rate{};
    ASSERT_NE(ACCT_Add(name, &rate, &rate, 0, 0, 0, note, 0), 0u) << name;
  }

  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < ACCT_Count(); ++i) {
      char name[ACCT_NAME_SIZE] = "";
      ACCT_Read(i, nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      names.push_back(name);
    }
    return names;
  }

  std::string Bytes(const std::string& file) const { return ReadFile(ProgramFolder() / file); }
  bool Exists(const std::string& file) const { return fs::exists(ProgramFolder() / file); }

  // "A=x H2=y": the files of identity 1 by short name, with their bytes.
  void Lay(const std::string& layout) const {
    fs::create_directories(ProgramFolder());
    std::istringstream items(layout);
    for (std::string item; items >> item;) {
      const size_t equals = item.find('=');
      WriteFile(ProgramFolder() / ShortNames().at(item.substr(0, equals)), item.substr(equals + 1));
    }
  }

  // The program folder in the same form, short names in their order.
  std::string Layout() const {
    std::string layout;
    for (const auto& [shortName, file] : ShortNames()) {
      if (!fs::is_regular_file(ProgramFolder() / file)) continue;
      layout += (layout.empty() ? "" : " ") + shortName + "=" + Bytes(file);
    }
    return layout;
  }

  // Files of the folder that are none of the four databases.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(ProgramFolder())) {
      const std::string name = entry.path().filename().string();
      if (name != "Quillometer_Accounts.PDB" && name != "Quillometer_Accounts2.PDB" &&
          name != "Quillometer_History.PDB" && name != "Quillometer_History2.PDB") {
        found.push_back(name);
      }
    }
    return found;
  }

  // A directory where a file should go: its rename fails.
  void Block(const std::string& shortName) const {
    fs::create_directories(ProgramFolder() / ShortNames().at(shortName));
  }
  void Unblock(const std::string& shortName) const { fs::remove(ProgramFolder() / ShortNames().at(shortName)); }
};

TEST_F(BackupTest, ABackupIsAByteCopyAndTheNextOneReplacesIt) {
  Add("Alpha");
  EXPECT_EQ(ACCT_Backup(false), 1);
  EXPECT_EQ(Bytes(kBackup), Bytes(kLive));
  Add("Beta");
  EXPECT_EQ(ACCT_Backup(false), 2);
  EXPECT_EQ(Bytes(kBackup), Bytes(kLive));
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(BackupTest, EachIdentityKeepsItsOwnBackup) {
  // The identity must be set before the first Add, because it decides which file the account goes
  // to: 1 gives the names with _B_.
  APP_Prefs().currentIdentity = 1;
  Add("Beta");
  EXPECT_EQ(ACCT_Backup(false), 1);
  EXPECT_EQ(Bytes("Quillometer_B_Accounts2.PDB"), Bytes("Quillometer_B_Accounts.PDB"));
  EXPECT_FALSE(Exists(kBackup));
}

TEST_F(BackupTest, ARestoreSwapsAndASecondRestoreUndoesIt) {
  Add("Alpha");
  ASSERT_EQ(ACCT_Backup(false), 1);
  Add("Beta");
  EXPECT_EQ(ACCT_Backup(true), 1);
  EXPECT_EQ(Names(), std::vector<std::string>{"Alpha"});
  EXPECT_EQ(ACCT_Backup(true), 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(BackupTest, ARestoreWithoutBackupFailsAndChangesNothing) {
  Add("Alpha");
  const std::string live = Bytes(kLive);
  EXPECT_EQ(ACCT_Backup(true), -1);
  EXPECT_EQ(Bytes(kLive), live);
  EXPECT_FALSE(Exists(kBackup));
}

TEST_F(BackupTest, ARestoreWithoutTheLiveFileLeavesTheBackupWhereItIs) {
  Add("Alpha");
  ASSERT_EQ(ACCT_Backup(false), 1);
  const std::string backup = Bytes(kBackup);
  fs::remove(ProgramFolder() / kLive);
  EXPECT_EQ(ACCT_Backup(true), -1);
  EXPECT_EQ(Bytes(kBackup), backup);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(BackupTest, AFailedCopyKeepsTheOldBackupWhole) {
  Add("Alpha");
  ASSERT_EQ(ACCT_Backup(false), 1);
  const std::string backup = Bytes(kBackup);
  for (const char* name : {"Beta", "Gamma", "Delta", "Epsilon"}) Add(name, std::string(200, 'n').c_str());
  const std::string live = Bytes(kLive);
  ASSERT_GT(live.size(), backup.size() + 100);
  {
    GrowthLimit limit(backup.size() + 50);
    EXPECT_LT(ACCT_Backup(false), 0);
  }
  EXPECT_EQ(Bytes(kBackup), backup);
  EXPECT_EQ(Bytes(kLive), live);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// What a kill leaves between two steps, and what the next open makes of it.
// a and h are the live accounts and log before a restore, b and g their
// backups; a restore ends with A=b A2=a H=g H2=h.

struct LeftCase {
  const char* what;
  const char* before;
  const char* after;
  bool refused = false;  // the live databases may not be opened
};

class BackupLeftTest : public BackupTest, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(BackupLeftTest, TheNextOpenFinishesOrUndoesIt) {
  const LeftCase& c = GetParam();
  Lay(c.before);
  EXPECT_EQ(APP_BackupRecover(0) != ERR_NONE, c.refused) << c.what;
  EXPECT_EQ(Layout(), c.after) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Restore, BackupLeftTest,
    ::testing::Values(
        LeftCase{"nothing begun", "A=a A2=b H=h H2=g", "A=a A2=b H=h H2=g"},
        LeftCase{"the accounts' backup aside: undone", "A=a AU=b H=h H2=g", "A=a A2=b H=h H2=g"},
        LeftCase{"both backups aside: undone", "A=a AU=b H=h HU=g", "A=a A2=b H=h H2=g"},
        LeftCase{"the live accounts moved: finished", "A2=a AU=b H=h HU=g", "A=b A2=a H=g H2=h"},
        LeftCase{"both live files moved: finished", "A2=a AU=b H2=h HU=g", "A=b A2=a H=g H2=h"},
        LeftCase{"the accounts back in place: finished", "A=b A2=a H2=h HU=g", "A=b A2=a H=g H2=h"},
        LeftCase{"only the log restored, its backup aside: undone", "A=a A2=b H=h HU=g", "A=a A2=b H=h H2=g"},
        LeftCase{"a backup that lost its live file: it becomes the live file", "AU=b H=h H2=g", "A=b H=h H2=g"},
        LeftCase{"live, backup and the backup aside: nothing may go", "A=a A2=b AU=c H=h H2=g",
                 "A=a A2=b AU=c H=h H2=g", true}),
    [](const ::testing::TestParamInfo<LeftCase>& info) { return "Case" + std::to_string(info.index); });

// Before a backup, a and h are the live files, b and g the old backups.
INSTANTIATE_TEST_SUITE_P(
    Backup, BackupLeftTest,
    ::testing::Values(
        LeftCase{"a part of a copy: deleted", "A=a A2=b AC=a- H=h H2=g", "A=a A2=b H=h H2=g"},
        LeftCase{"the accounts copied whole, the log in part: both deleted", "A=a A2=b AS=a H=h H2=g HC=h-",
                 "A=a A2=b H=h H2=g"},
        LeftCase{"both copied whole: both become the backups", "A=a A2=b AS=a H=h H2=g HS=h",
                 "A=a A2=a H=h H2=h"},
        LeftCase{"the accounts' backup replaced: the log's follows", "A=a A2=a H=h H2=g HS=h", "A=a A2=a H=h H2=h"}),
    [](const ::testing::TestParamInfo<LeftCase>& info) { return "Case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------
// Renames that really fail: a folder stands where a file should go.

class BackupBothTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    if (HasFatalFailure()) return;
    Add("Alpha");
    Tap(0x1000);
    ASSERT_EQ(APP_BackupMakeBoth(), ERR_NONE);
    backups_ = Files("A2", "H2");
    Add("Beta");
    Tap(0x2000);
    lives_ = Files("A", "H");
  }

  static void Tap(uint32_t accountId) {
    FileRef* log = nullptr;
    ASSERT_EQ(LOG_Open(&log), 0);
    const uint16_t index = DB_NumRecords(log);
    LogEntry entry{TimeSecs(3'000'000'000u + index), accountId, 0, LOG_NO_EXPENSE, 0, 0};
    uint8_t bytes[LOG_FIXED_SIZE + 1];
    LOG_PackRecord(&entry, "", bytes);
    ASSERT_EQ(DB_InsertRecords(log, index, LOG_RecordSize(""), 1, nullptr), ERR_NONE);
    ASSERT_EQ(DB_WriteRecord(log, index, 0, 0, bytes), ERR_NONE);
    ASSERT_EQ(LOG_Commit(log), 0);
    LOG_Close(&log);
  }

  // The two databases' bytes after the name field, which a rename rewrites
  // when it held the file's name.
  std::vector<std::string> Files(const char* first, const char* second) const {
    return {Contents(first), Contents(second)};
  }
  std::string Contents(const char* shortName) const {
    const std::string bytes = Bytes(ShortNames().at(shortName));
    return bytes.size() < kNameField ? bytes : bytes.substr(kNameField);
  }

  static constexpr size_t kNameField = 32;

  std::vector<std::string> backups_, lives_;
};

TEST_F(BackupBothTest, ARestoreThatCannotMoveTheLogPutsTheAccountsBack) {
  Block("HU");
  AppBackupRestored restored;
  EXPECT_NE(APP_BackupSwapBoth(&restored), ERR_NONE);
  EXPECT_EQ(Files("A", "H"), lives_);
  EXPECT_EQ(Files("A2", "H2"), backups_);
  Unblock("HU");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  ASSERT_EQ(APP_BackupSwapBoth(&restored), ERR_NONE);
  EXPECT_TRUE(restored.accounts && restored.log);
  EXPECT_EQ(Files("A", "H"), backups_);
  EXPECT_EQ(Files("A2", "H2"), lives_);
}

TEST_F(BackupBothTest, ABackupWhoseFirstRenameFailsKeepsTheOtherOldBackup) {
  fs::remove(ProgramFolder() / ShortNames().at("A2"));
  Block("A2");
  EXPECT_NE(APP_BackupMakeBoth(), ERR_NONE);
  EXPECT_EQ(Contents("H2"), backups_[1]);
  Unblock("A2");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// Once the accounts have their new backup the log's must follow, or the two
// backups would come from different moments.
TEST_F(BackupBothTest, ABackupWhoseLastRenameFailsIsFinishedOnceItCanBe) {
  fs::remove(ProgramFolder() / ShortNames().at("H2"));
  Block("H2");
  EXPECT_NE(APP_BackupMakeBoth(), ERR_NONE);
  EXPECT_EQ(Contents("A2"), lives_[0]);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta"})) << "the live databases still open";
  AppBackupRestored restored;
  EXPECT_NE(APP_BackupSwapBoth(&restored), ERR_NONE) << "no restore from half a backup";
  EXPECT_EQ(Files("A", "H"), lives_);
  Unblock("H2");
  EXPECT_EQ(ACCT_Count(), 2);
  EXPECT_EQ(Files("A2", "H2"), lives_);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// A restore killed once both live files were under the backups' names, and
// the way back to the live names is blocked: an open must not make an
// empty database there.
TEST_F(BackupBothTest, AnOpenIsRefusedWhileARestoreCannotBeFinished) {
  for (const char* database : {"A", "H"}) {
    const std::string live = database, backup = live + "2", aside = live + "U";
    fs::rename(ProgramFolder() / ShortNames().at(backup), ProgramFolder() / ShortNames().at(aside));
    fs::rename(ProgramFolder() / ShortNames().at(live), ProgramFolder() / ShortNames().at(backup));
  }
  Block("A");
  FileRef* file = nullptr;
  EXPECT_NE(ACCT_Open(&file), 0);
  EXPECT_NE(LOG_Open(&file), 0);
  EXPECT_EQ(file, nullptr);
  EXPECT_TRUE(fs::is_directory(ProgramFolder() / ShortNames().at("A")));
  Unblock("A");
  EXPECT_EQ(Names(), std::vector<std::string>{"Alpha"});
  EXPECT_EQ(Files("A", "H"), backups_);
  EXPECT_EQ(Files("A2", "H2"), lives_);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// The progress a backup and a restore show: one box for the whole work,
// the text of the database worked on, and a copy's bytes on the bar.
class BackupProgressTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    if (HasFatalFailure()) return;
    KOBL_Stop(KOBL_FILES);
    FILE_Shutdown();
    StreamBuilder stream;
    const std::pair<FourCharCode, const char*> texts[] = {{FCC("aBak"), "Backing up Accounts"},
                                                          {FCC("hBak"), "Backing up Logs"},
                                                          {FCC("aRes"), "Restoring Accounts"},
                                                          {FCC("hRes"), "Restoring Logs"}};
    uint32_t id = 100;
    for (const auto& [name, text] : texts) {
      stream.AddString(id, text).Name(RES_TYPE_STRING, name, id);
      ++id;
    }
    const std::vector<uint8_t> program = stream.Build();
    SetProgramFile(std::string(program.begin(), program.end()));
    ASSERT_EQ(KOBL_Start(KOBL_FILES), ERR_NONE);
    Add("Alpha");
    FileRef* log = nullptr;
    ASSERT_EQ(LOG_Open(&log), 0);
    LOG_Close(&log);
  }

  struct Shown {
    std::vector<std::string> steps;  // "open", "close", or the text shown
    int32_t total = 0, done = 0;     // the last bar of a copy
  };

  static void Record(void* context, BackupProgressStep step, int32_t total, int32_t done, const char* text) {
    Shown& shown = *static_cast<Shown*>(context);
    const std::string line = step == BackupProgressStep::kOpen    ? "open"
                             : step == BackupProgressStep::kClose ? "close"
                                                                  : text;
    if (shown.steps.empty() || shown.steps.back() != line) shown.steps.push_back(line);
    if (total > 0) {
      shown.total = total;
      shown.done = done;
    }
  }
};

TEST_F(BackupProgressTest, ABackupShowsEachDatabaseAndItsCopyOnOneBox) {
  Shown shown;
  const BackupProgressScope scope{{Record, &shown}};
  ASSERT_EQ(APP_BackupMakeBoth(), ERR_NONE);
  EXPECT_EQ(shown.steps, (std::vector<std::string>{"open", "Backing up Accounts", "Backing up Logs", "close"}));
  EXPECT_GT(shown.total, 0);
  EXPECT_EQ(shown.done, shown.total);
}

TEST_F(BackupProgressTest, ARestoreShowsWhatItRestores) {
  ASSERT_EQ(APP_BackupMakeBoth(), ERR_NONE);
  Shown shown;
  const BackupProgressScope scope{{Record, &shown}};
  ASSERT_EQ(APP_BackupSwapBoth(nullptr), ERR_NONE);
  // The steps move both backups aside, then both live files, then both
  // backups in.
  EXPECT_EQ(shown.steps, (std::vector<std::string>{"open", "Restoring Accounts", "Restoring Logs",
                                                   "Restoring Accounts", "Restoring Logs", "Restoring Accounts",
                                                   "Restoring Logs", "close"}));
}

TEST_F(BackupProgressTest, AFailedBackupStillClosesTheBox) {
  Block("AC");
  Shown shown;
  const BackupProgressScope scope{{Record, &shown}};
  EXPECT_NE(APP_BackupMakeBoth(), ERR_NONE);
  ASSERT_FALSE(shown.steps.empty());
  EXPECT_EQ(shown.steps.back(), "close");
}

}  // namespace
