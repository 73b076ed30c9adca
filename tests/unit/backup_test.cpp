// The backup copy of the account database: making it, swapping it back,
// and what a failed copy or rename leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts.h"
#include "backup.h"
#include "file_fixture.h"
#include "growth_limit.h"
#include "prefs.h"

namespace {

// Runs ACCT_Backup on real files in the program folder: false copies the live account file to the
// backup, true swaps the two. Success returns the number of accounts in the file copied or brought
// back, failure a negative value. Tests fill the live file through Add, compare raw files through
// Bytes, and use Names to see which accounts the program reads after a swap.
constexpr char kLive[] = "Quillometer_Accounts.PDB";
constexpr char kBackup[] = "Quillometer_Accounts2.PDB";
constexpr char kScratch[] = "Quillometer_TempFile.PDB";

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

  std::string Bytes(const char* file) const { return ReadFile(ProgramFolder() / file); }
  bool Exists(const char* file) const { return fs::exists(ProgramFolder() / file); }
};

TEST_F(BackupTest, ABackupIsAByteCopyAndTheNextOneReplacesIt) {
  Add("Alpha");
  EXPECT_EQ(ACCT_Backup(false), 1);
  EXPECT_EQ(Bytes(kBackup), Bytes(kLive));
  Add("Beta");
  EXPECT_EQ(ACCT_Backup(false), 2);
  EXPECT_EQ(Bytes(kBackup), Bytes(kLive));
  EXPECT_FALSE(Exists(kScratch));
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
  // The first restore left the file with Beta under the backup name, so a second swap brings both
  // accounts back.
  EXPECT_EQ(ACCT_Backup(true), 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_FALSE(Exists(kScratch));
}

TEST_F(BackupTest, ARestoreWithoutBackupFailsAndChangesNothing) {
  Add("Alpha");
  const std::string live = Bytes(kLive);
  EXPECT_EQ(ACCT_Backup(true), -1);
  EXPECT_EQ(Bytes(kLive), live);
  EXPECT_FALSE(Exists(kBackup));
}

// The backup has gone to the scratch name when the live file cannot follow:
// it must come back, or the next restore would delete it with the scratch.
TEST_F(BackupTest, ARestoreThatCannotMoveTheLiveFilePutsTheBackupBack) {
  Add("Alpha");
  ASSERT_EQ(ACCT_Backup(false), 1);
  const std::string backup = Bytes(kBackup);
  fs::remove(ProgramFolder() / kLive);
  EXPECT_EQ(ACCT_Backup(true), -1);
  EXPECT_EQ(Bytes(kBackup), backup);
  EXPECT_FALSE(Exists(kScratch));
  EXPECT_FALSE(Exists(kLive));
}

TEST_F(BackupTest, AFailedCopyKeepsTheOldBackupWhole) {
  Add("Alpha");
  ASSERT_EQ(ACCT_Backup(false), 1);
  const std::string backup = Bytes(kBackup);
  for (const char* name : {"Beta", "Gamma", "Delta", "Epsilon"}) Add(name, std::string(200, 'n').c_str());
  const std::string live = Bytes(kLive);
  ASSERT_GT(live.size(), backup.size() + 100);
  {
    // The limit sits 50 bytes above the old backup and below the live file, which is over 100
    // bytes larger, so a whole copy cannot fit. The block ends before the files are compared.
    GrowthLimit limit(backup.size() + 50);
    EXPECT_LT(ACCT_Backup(false), 0);
  }
  EXPECT_EQ(Bytes(kBackup), backup);
  EXPECT_EQ(Bytes(kLive), live);
  EXPECT_FALSE(Exists(kScratch));
}

}  // namespace
