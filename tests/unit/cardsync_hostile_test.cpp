// What the card may hold besides honest devices' folders: names that
// could reach outside their folder, very long names, files where folders
// belong, damaged, truncated and foreign databases, records of every size
// and order, and more user folders than a run takes. Nothing of it may be
// merged in part, crash the run, or make it write outside the sync root
// and the program folder.
#include <gtest/gtest.h>

#include <set>

#include "sync/syncanswer.h"
#include "sync_fixture.h"

namespace synctest {
namespace {

// Plants user folders on the card by hand, runs the engine as bravo, and compares the account, the
// counts and the files left behind with what may have changed. The planting goes before the run
// and needs a sync time beside each export, or the engine passes the folder over. Two tests at the
// end skip the run and call SYNC_ImportPrompt and CARDSYNC_Open directly, to check which names
// they accept.
constexpr char kTime[] = "Quillometer_SyncTime.PDB";

// Type and creator stay at the defaults of Pdb, which the engine accepts; a test that wants a
// foreign database has to change them.
std::string Export(const std::vector<std::string>& texts) {
  Pdb pdb;
  pdb.records = Records(texts);
  return PdbBytes(pdb);
}

// Every file below a folder, by path.
std::set<std::string> FilesBelow(const fs::path& folder) {
  // The walk yields folders as well as files, so an empty folder made in the wrong place shows up
  // too. A missing folder gives an empty set.
  std::set<std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) files.insert(entry.path().string());
  return files;
}

class CardSyncHostileTest : public SyncTest {
 protected:
  // A user folder of the card with a sync time and an export.
  void PlantUser(const std::string& folder, const std::string& exportBytes) const {
    WriteFile(SyncRoot() / folder / kTime, TimeDatabase(now_));
    WriteFile(SyncRoot() / folder / "Test.PDB", exportBytes);
  }
};

TEST_F(CardSyncHostileTest, FoldersThatCouldNameAnotherPlaceAreNotUsers) {
  Use("bravo", {"--verbose"});
  WriteLocal("Test.PDB", {"a/1"});
  // CARDSYNC_MakeDirs takes a backslash as a separator, so "back\slash" could be read as a folder
  // inside "back". "..evil" only begins like the name of the parent folder and is one plain name.
  for (const char* folder : {"back\\slash", "..evil", "!", "~", "^", "trailing ", " leading"}) {
    PlantUser(folder, Export({"z/1"}));
  }
  PlantUser(std::string(79, 'l'), Export({"y/1"}));
  PlantUser(std::string(120, 'm'), Export({"w/1"}));
  WriteFile(SyncRoot() / "plainfile", "not a folder");
  // Taken after the planting and before the run, so that a difference comes from the run. The sets
  // hold paths, not contents.
  const std::set<std::string> outside = FilesBelow(root_ / "documents");
  const std::set<std::string> cardTop = {(Card() / "CARDSYNC").string()};
  Asked().answers["ADDD"] = CARDSYNC_ADD;
  const EngineRun run = RunEngine({"Test.PDB"});
  ASSERT_EQ(run.opened, ERR_NONE);
  for (const char* hidden : {"back\\slash", " leading", "plainfile"}) {
    EXPECT_FALSE(HasLine(run.account, std::string("      Saving Folder [ ") + hidden + " ]")) << hidden;
  }
  EXPECT_FALSE(HasLine(run.account, "      Saving Folder [ " + std::string(120, 'm') + " ]"));
  // Folders whose names name nothing else are users like any other; what
  // the merge writes for them stays inside the root.
  for (const char* taken : {"..evil", "!", "~", "^"}) {
    EXPECT_TRUE(HasLine(run.account, std::string("      Saving Folder [ ") + taken + " ]")) << taken;
  }
  // At the start of a path '!' stands for a root, but here it is a folder name in the middle, and
  // the base for that user lands below bravo's folder.
  EXPECT_TRUE(fs::exists(SyncRoot() / "bravo" / "!" / "Test.PDB"));
  EXPECT_EQ(FilesBelow(root_ / "documents"), outside);
  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(Card())) top.insert(entry.path().string());
  EXPECT_EQ(top, cardTop);
  std::set<std::string> local;
  for (const auto& entry : fs::directory_iterator(Here())) local.insert(entry.path().filename().string());
  EXPECT_EQ(local, (std::set<std::string>{"Quillometer_SyncID.PDB", "Test.PDB"}));
}

TEST_F(CardSyncHostileTest, DamagedAndForeignExportsAreNeverMerged) {
  Use("bravo", {"--verbose"});
  WriteLocal("Test.PDB", {"a/1"});
  const std::string sound = Export({"b/1", "c/1"});
  Pdb foreign;
  foreign.creator = "Evil";
  foreign.records = Records({"b/1"});
  Pdb resource;
  resource.attributes = 0x0001;
  resource.records = Records({"b/1"});
  Pdb wrongType;
  wrongType.type = "Hist";
  wrongType.records = Records({"b/1"});
  std::string pointsPastTheEnd = sound;
  // The header takes 78 bytes and each index entry 8, so byte 86 begins the second entry, with the
  // offset of c/1. That offset now lies 100 bytes past the end, while the entry for b/1 is still
  // good.
  PutBig(pointsPastTheEnd, 78 + 8, uint32_t(sound.size() + 100), 4);
  PlantUser("truncated", sound.substr(0, sound.size() - 2 - 8 - 3));
  PlantUser("cut", sound.substr(0, 50));
  PlantUser("pastend", pointsPastTheEnd);
  PlantUser("foreign", PdbBytes(foreign));
  PlantUser("resource", PdbBytes(resource));
  PlantUser("wrongtype", PdbBytes(wrongType));
  PlantUser("text", "this is not a database at all, only some text in a file");
  // Added records would be agreed to, so a count of 0 shows that the engine turned the files down,
  // not the user.
  Asked().answers["ADDD"] = CARDSYNC_ADD;
  const EngineRun run = RunEngine({"Test.PDB"});
  EXPECT_EQ(run.results, std::vector<int16_t>{-1});
  EXPECT_EQ(run.processed, 7);
  EXPECT_EQ(run.added, 0);
  EXPECT_EQ(Listed(Here() / "Test.PDB"), "a/1");
  for (const char* user : {"truncated", "cut", "pastend", "foreign", "resource", "wrongtype", "text"}) {
    EXPECT_FALSE(fs::exists(SyncRoot() / "bravo" / user / "Test.PDB")) << user << ": no base is made of it";
  }
  const auto notUsed = std::count_if(run.account.begin(), run.account.end(), [](const std::string& line) {
    return line.rfind("            Not used: 'Test.PDB' in 2:'!/CARDSYNC/", 0) == 0;
  });
  EXPECT_GE(notUsed, 7);
  EXPECT_TRUE(HasLine(
      run.account, "            Not used: 'Test.PDB' in 2:'!/CARDSYNC/foreign/' is 'CsL2'/'Evil', not 'CsL2'/'Qlmr'"));
  EXPECT_EQ(run.imported, 0) << "nothing of it is imported either";
}

TEST_F(CardSyncHostileTest, ADamagedBaseCountsAsNone) {
  Use("alpha");
  WriteLocal("Test.PDB", {"a/1", "b/1"});
  RunEngine({"Test.PDB"});
  Use("bravo");
  WriteLocal("Test.PDB", {"a/1"});
  WriteFile(SyncRoot() / "bravo" / "alpha" / "Test.PDB", "damaged");
  WriteFile(SyncRoot() / "bravo" / "Test.PDB", "damaged too");
  WriteFile(SyncRoot() / "bravo" / "alpha" / kTime, "no time here");
  // Clears the questions of alpha's run, so that the log compared below holds bravo's alone. The
  // answers go with them, so this comes before the answer is set.
  Asked() = Questions{};
  Asked().answers["ADDD"] = CARDSYNC_ADD;
  const EngineRun run = RunEngine({"Test.PDB"});
  EXPECT_EQ(Asked().Asked(), "FILE, USER alpha, ADDD alpha b/1") << "as for a first merge";
  EXPECT_EQ(Listed(Here() / "Test.PDB"), "a/1,b/1");
  EXPECT_EQ(Listed(SyncRoot() / "bravo" / "alpha" / "Test.PDB"), "a/1,b/1") << "replaced by a sound copy";
  CardSyncLocation history{2, "!/CARDSYNC/bravo/alpha/", "", "Quillometer_SyncTime.PDB"};
  TimeSecs first = 0;
  CARDSYNC_ReadTime(&history, &first, nullptr);
  EXPECT_NE(first, 0u) << "the damaged time record was written anew";
}

TEST_F(CardSyncHostileTest, AtMost500UserFoldersAreTaken) {
  Use("bravo", {"--verbose"});
  WriteLocal("Test.PDB", {"a/1"});
  for (int k = 0; k < 600; ++k) fs::create_directories(SyncRoot() / ("user" + std::to_string(1000 + k)));
  const EngineRun run = RunEngine({"Test.PDB"});
  const auto saved = std::count_if(run.account.begin(), run.account.end(), [](const std::string& line) {
    return line.rfind("      Saving Folder [ ", 0) == 0;
  });
  // 500 saved and 100 left out make up the 600 folders made above, so bravo's own folder takes no
  // place. Those left out are told on the account but are not in run.skipped, which counts the 500
  // that were taken and had no sync time.
  EXPECT_EQ(saved, 500);
  EXPECT_TRUE(HasLine(run.account, "      Skipped 100 more folders (at most 500 users)"));
  EXPECT_EQ(run.skipped, 500) << "none has a sync time";
}

TEST_F(CardSyncHostileTest, RecordsOfAnySizeOrderOrKeyAreMergedOrLeftSafely) {
  const std::string large = "l/" + std::string(200000, 'x');
  const struct {
    const char* what;
    std::vector<std::string> remote;
    std::vector<std::string> merged;  // none: whatever the order allows
  } cases[] = {
      {"a record larger than a block, and an empty one", {"", "k/1", large}, {"", "a/1", "k/1", large}},
      {"records out of order", {"z/1", "c/1", "y/1", "b/1"}, {}},
      {"many records with one key", std::vector<std::string>(3000, "m/1"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Bases and sync times from the case before could change what counts as new, so each case
    // starts without a sync root.
    fs::remove_all(SyncRoot());
    Use("bravo");
    WriteLocal("Test.PDB", {"a/1"});
    PlantUser("alpha", Export(c.remote));
    Asked().answers["ADDD"] = CARDSYNC_ALL;
    const EngineRun run = RunEngine({"Test.PDB"});
    EXPECT_EQ(run.results, std::vector<int16_t>{0});
    if (!c.merged.empty()) {
      // Comparing inside EXPECT_TRUE keeps a failure from printing a record of 200000 characters.
      EXPECT_TRUE(RecordsIn(Here() / "Test.PDB") == c.merged);
    }
    Pdb merged;
    EXPECT_TRUE(PdbParse(ReadFile(Here() / "Test.PDB"), &merged)) << "the local database is whole";
  }
}

TEST_F(CardSyncHostileTest, OnlyTheProgramsOwnDatabaseNamesAreImported) {
  Use("bravo");
  const SyncOptions options{2, SYNC_SMART, 0};
  // The options travel as an integer that holds their address, so they must outlive the calls that
  // are given it.
  const uintptr_t data = reinterpret_cast<uintptr_t>(&options);
  FourCharCode type = 0;
  // After the first, these are near misses: a digit too many, a database that is the program's but
  // not for import, another letter in the middle, a path in front, no extension.
  for (const char* name : {"Evil.PDB", "Quillometer_History2.PDB", "Quillometer_SyncID.PDB",
                           "Quillometer_K_History.PDB", "../Quillometer_History.PDB", "Quillometer_History"}) {
    EXPECT_EQ(SYNC_ImportPrompt(0, "!", name, "alpha", data, &type), -1) << name;
  }
  EXPECT_EQ(Alerts().Names(), "");
  // Letter case does not matter. The type is filled in although this test writes no such file, so
  // the name is enough to decide it.
  EXPECT_EQ(SYNC_ImportPrompt(0, "!", "quillometer_c_accounts.pdb", "alpha", data, &type), 0);
  EXPECT_EQ(type, FCC("Acct"));
  EXPECT_EQ(Alerts().Names(), "SynI");
}

TEST_F(CardSyncHostileTest, AUserNameThatCannotNameAFolderIsRefused) {
  Use("bravo");
  for (const char* name : {"", ".", "..", "a/b", "a\\b", "x:y"}) {
    // Null again for each name, so the check below shows that a refused open hands out no run, and
    // there is nothing to close.
    CardSyncRun* run = nullptr;
    EXPECT_EQ(CARDSYNC_Open(&run, 0, "!/CARDSYNC/", name, "Quillometer_SyncTime", "Card\n2"), ERR_CARDSYNC_NO_TARGET)
        << name;
    EXPECT_EQ(run, nullptr);
  }
  EXPECT_FALSE(fs::exists(SyncRoot()));
}

}  // namespace
}  // namespace synctest
