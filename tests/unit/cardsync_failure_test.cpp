// Changes the engine cannot make: a record for a database that holds the
// most records the format allows, a merged database that cannot be
// written, copies that cannot be made. What was not done is told on the
// running account and does not count, and the local database is whole
// and as it was.
#include <gtest/gtest.h>

#include <cstdio>

#include "growth_limit.h"
#include "sync_fixture.h"

namespace synctest {
namespace {

// Runs the engine, mostly as alpha to put an export on the card and then as bravo to merge it,
// under a condition that keeps the change from being made. The tests then check the counts, the
// account and what is left on disk, and the two with a size limit run again without it to show
// that the work is only put off. The records made here are sorted and have even keys, so an odd
// key such as 000001 is new and belongs between two of them.
std::vector<std::string> Numbered(int count, int from = 0) {
  std::vector<std::string> texts;
  for (int i = from; i < from + count; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%06d/1", 2 * i);
    texts.push_back(text);
  }
  return texts;
}

class CardSyncFailureTest : public SyncTest {};

TEST_F(CardSyncFailureTest, AFullDatabaseTakesNoMoreRecords) {
  Use("alpha");
  std::vector<std::string> remote = {"000001/1"};
  WriteLocal("Test.PDB", remote);
  RunEngine({"Test.PDB"});
  Use("bravo", {"--verbose"});
  // Keys run from 000000 to 131068, so six digits are enough, and alpha's 000001 is a new record,
  // not a changed one.
  WriteLocal("Test.PDB", Numbered(DB_MAX_RECORDS));
  const std::string before = ReadFile(Here() / "Test.PDB");
  Asked().answers["ADDD"] = CARDSYNC_ADD;
  const EngineRun run = RunEngine({"Test.PDB"});
  EXPECT_EQ(run.added, 0);
  EXPECT_TRUE(HasLine(run.account, "            Not added: the local database holds 65535 records, the most it can"));
  EXPECT_EQ(ReadFile(Here() / "Test.PDB"), before);
}

TEST_F(CardSyncFailureTest, AMergeThatCannotBeWrittenChangesNothingAndIsTriedAgain) {
  Use("alpha");
  std::vector<std::string> remote = Numbered(2000);
  for (const char* extra : {"000001/1", "000003/1", "000005/1"}) remote.push_back(extra);
  // The odd keys were pushed at the end. The merged database is compared with this list in order,
  // and zero padding makes text order the same as number order.
  std::sort(remote.begin(), remote.end());
  WriteLocal("Test.PDB", remote);
  RunEngine({"Test.PDB"});
  Use("bravo", {"--verbose"});
  WriteLocal("Test.PDB", Numbered(2000));
  const std::string before = ReadFile(Here() / "Test.PDB");
  Asked().answers["ADDD"] = CARDSYNC_ALL;
  EngineRun run;
  {
    // Three new records of 8 bytes each need at least 24 bytes more, so room for 8 is too little.
    // The inner block ends the limit before the second run.
    const GrowthLimit limit(before.size() + 8);
    run = RunEngine({"Test.PDB"});
  }
  EXPECT_EQ(run.results, std::vector<int16_t>{-1});
  EXPECT_EQ(run.added, 0);
  EXPECT_EQ(ReadFile(Here() / "Test.PDB"), before);
  EXPECT_TRUE(
      HasLine(run.account, "            Not merged: the changes could not be written to 'Test.PDB' (error F685)"));
  EXPECT_FALSE(fs::exists(Here() / "CardSync_Merge.PDB"));
  EXPECT_FALSE(fs::exists(Here() / "CardSync_Older.PDB"));
  EXPECT_FALSE(fs::exists(SyncRoot() / "bravo" / "alpha" / "Test.PDB")) << "no base is taken from an unmerged export";
  CardSyncLocation history{2, "!/CARDSYNC/bravo/alpha/", "", "Quillometer_SyncTime.PDB"};
  // Starts at 1 so that the 0 expected below must come from the read.
  TimeSecs first = 1;
  CARDSYNC_ReadTime(&history, &first, nullptr);
  EXPECT_EQ(first, 0u) << "the merge is not recorded as made";

  run = RunEngine({"Test.PDB"});
  EXPECT_EQ(run.processed, 1) << "alpha has not synced since, and is merged all the same";
  EXPECT_EQ(run.added, 3);
  EXPECT_EQ(RecordsIn(Here() / "Test.PDB"), remote);
}

TEST_F(CardSyncFailureTest, AnExportThatCannotBeCopiedLeavesNoPartOfIt) {
  Use("alpha", {"--verbose"});
  WriteLocal("Test.PDB", Numbered(3000));
  EngineRun run;
  {
    const GrowthLimit limit(4096);
    run = RunEngine({"Test.PDB"});
  }
  // The error number is left open; the start of the line and the place it names are not.
  const bool told = std::any_of(run.account.begin(), run.account.end(), [](const std::string& line) {
    return line.rfind("            Copy failed (error ", 0) == 0 &&
           line.find("): 'Test.PDB' (in 2:'!/CARDSYNC/alpha/')") != std::string::npos;
  });
  EXPECT_TRUE(told);
  EXPECT_FALSE(fs::exists(SyncRoot() / "alpha" / "Test.PDB"));
  run = RunEngine({"Test.PDB"});
  EXPECT_EQ(RecordsIn(SyncRoot() / "alpha" / "Test.PDB"), Numbered(3000));
}

}  // namespace
}  // namespace synctest
