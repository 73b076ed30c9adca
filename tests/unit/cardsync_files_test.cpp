// The engine's small operations on their own: folders made outermost
// first, copies stamped, sync time records read and written whatever was
// there before, and the record search that every merge is made of.
#include <gtest/gtest.h>

#include "sync_fixture.h"

namespace synctest {
namespace {

class CardSyncFilesTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    if (HasFatalFailure()) return;
    Use("alpha");
  }

  FileRef* Open(const std::string& name) const {
    FileRef* file = nullptr;
    EXPECT_EQ(FILE_Open(&file, 0, "!", name.c_str(), FILE_MODE_READ), ERR_NONE) << name;
    return file;
  }
};

TEST_F(CardSyncFilesTest, MakeDirsMakesEveryMissingFolderAndNoOther) {
  EXPECT_EQ(CARDSYNC_MakeDirs(2, "!/CARDSYNC/a/b/c/"), ERR_NONE);
  EXPECT_TRUE(fs::is_directory(SyncRoot() / "a" / "b" / "c"));
  EXPECT_EQ(CARDSYNC_MakeDirs(2, "!/CARDSYNC/a/b/c/"), ERR_NONE) << "all there already";
  EXPECT_EQ(CARDSYNC_MakeDirs(0, "!/one\\two"), ERR_NONE) << "either separator";
  EXPECT_TRUE(fs::is_directory(Here() / "one" / "two"));
  EXPECT_EQ(CARDSYNC_MakeDirs(2, "!/CARDSYNC/../up/"), ERR_FILE_BAD_NAME);
  EXPECT_FALSE(fs::exists(Card() / "up"));
  EXPECT_EQ(CARDSYNC_MakeDirs(2, ""), ERR_FILE_BAD_NAME);
  fs::remove_all(Card());
  EXPECT_NE(CARDSYNC_MakeDirs(2, "!/CARDSYNC/"), ERR_NONE) << "a missing card is never made up";
  EXPECT_FALSE(fs::exists(Card()));
}

TEST_F(CardSyncFilesTest, MarkCopyStampsASoundDatabaseOnly) {
  Pdb pdb;
  pdb.name = "Something Else";
  pdb.attributes = 0;
  pdb.type = "Hist";
  pdb.records = Records({"a/1"});
  WriteFile(Here() / "Copy Name.PDB", PdbBytes(pdb));
  ASSERT_EQ(CARDSYNC_MarkCopy(0, "!", "Copy Name.PDB", CARDSYNC_TYPE_EXPORT), ERR_NONE);
  Pdb marked;
  ASSERT_TRUE(PdbParse(ReadFile(Here() / "Copy Name.PDB"), &marked));
  EXPECT_EQ(marked.name, "Copy Name");
  EXPECT_EQ(marked.type + marked.creator, "CsL2Qlmr") << "the creator stays";
  EXPECT_EQ(marked.attributes, 0x0008);
  EXPECT_EQ(marked.records, pdb.records);

  WriteFile(Here() / "Damaged.PDB", "not a database");
  EXPECT_EQ(CARDSYNC_MarkCopy(0, "!", "Damaged.PDB", CARDSYNC_TYPE_EXPORT), ERR_FILE_NOT_DB);
  EXPECT_EQ(ReadFile(Here() / "Damaged.PDB"), "not a database");
  EXPECT_NE(CARDSYNC_MarkCopy(0, "!", "Missing.PDB", CARDSYNC_TYPE_EXPORT), ERR_NONE);
  EXPECT_FALSE(fs::exists(Here() / "Missing.PDB"));
}

TEST_F(CardSyncFilesTest, TheSyncTimeRecordIsWrittenOverWhateverWasThere) {
  CardSyncLocation place{0, "!", "", "Time.PDB"};
  TimeSecs first = 1, second = 1;
  CARDSYNC_ReadTime(&place, &first, &second);
  EXPECT_EQ(first + second, 0u) << "none reads as 0 and 0";
  const std::string before[] = {
      "",
      "damaged",
      PdbBytes(Pdb{"Time", 0x0008, "CsTm", "", "", 0, Records({"12345678901234"})}),
      PdbBytes(Pdb{"Time", 0x0008, "CsTm", "", "", 0, {}}),
  };
  for (const std::string& bytes : before) {
    if (bytes.empty()) {
      fs::remove(Here() / "Time.PDB");
    } else {
      WriteFile(Here() / "Time.PDB", bytes);
    }
    ASSERT_EQ(CARDSYNC_WriteTime(&place, 0xC0000001, 7), ERR_NONE);
    CARDSYNC_ReadTime(&place, &first, &second);
    EXPECT_EQ(first, 0xC0000001u);
    EXPECT_EQ(second, 7u);
    Pdb time;
    ASSERT_TRUE(PdbParse(ReadFile(Here() / "Time.PDB"), &time));
    EXPECT_EQ(time.type, "CsTm");
    EXPECT_TRUE(time.attributes & 0x0008);
    ASSERT_EQ(time.records.size(), 1u);
    EXPECT_EQ(time.records[0].data, BigText(0xC0000001, 4) + BigText(7, 4));
  }
  WriteFile(Here() / "Time.PDB", PdbBytes(Pdb{"Time", 0x0008, "CsTm", "", "", 0, Records({"short"})}));
  CARDSYNC_ReadTime(&place, &first, &second);
  EXPECT_EQ(first + second, 0u) << "a record too short reads as none";
}

// The searches of the merge: an exact one wants the bytes, at the key's
// own index first; a placing one gives where the record would go, after
// every record that does not sort after it; otherwise the matcher decides
// among the records with the key.
TEST_F(CardSyncFilesTest, FindRecordLooksAtTheKeysOwnIndexThenSearches) {
  WriteLocal("Here.PDB", {"a/1", "b/1", "b/2", "c/1", "e/1"});
  WriteLocal("Keys.PDB", {"a/1", "b/2", "b/9", "d/1", "e/1", "f/1"});
  FileRef* here = Open("Here.PDB");
  FileRef* keys = Open("Keys.PDB");
  CardSyncRun* run = nullptr;
  ASSERT_EQ(CARDSYNC_Open(&run, 0, "!/CARDSYNC/", "alpha", "Quillometer_SyncTime", "Card\n2"), ERR_NONE);
  CARDSYNC_SyncFileTags(run, 0, "!", "None.PDB", nullptr, nullptr, nullptr, nullptr, nullptr,
                        CARDSYNC_TagCompare(CompareKeys), CARDSYNC_TagMatch(SameKey));
  const struct {
    int32_t key;
    bool exact, placing;
    int32_t found, position;
  } cases[] = {
      {0, true, false, 0, -1},   // a/1 at its own index
      {1, true, false, 2, -1},   // b/2, elsewhere
      {2, true, false, -1, -1},  // b/9: no such bytes
      {2, false, false, 2, -1},  // b/9: the matcher takes the last record with the key
      {3, true, true, -1, 4},    // d/1 would go before e/1
      {4, true, true, 4, -1},    // e/1 at its own index
      {5, true, true, -1, 5},    // f/1: past the end
  };
  for (const auto& c : cases) {
    int32_t position = -1;
    EXPECT_EQ(CARDSYNC_FindRecord(run, here, keys, c.key, c.placing ? &position : nullptr, c.exact), c.found)
        << "key " << c.key;
    EXPECT_EQ(position, c.position) << "key " << c.key;
  }
  EXPECT_EQ(CARDSYNC_RecordsEqual(here, keys, 0, 0), 1);
  EXPECT_EQ(CARDSYNC_RecordsEqual(here, keys, 1, 1), 0);
  EXPECT_EQ(CARDSYNC_RecordsEqual(here, keys, 9, 0), 0);
  EXPECT_EQ(CARDSYNC_FindRecord(run, here, keys, 42, nullptr, true), -1);
  EXPECT_EQ(CARDSYNC_FindRecord(nullptr, here, keys, 0, nullptr, true), -1);
  CARDSYNC_Close(&run, 0, "!", 0, FCC("Qlmr"), nullptr, 0, nullptr);
  FILE_Close(&here);
  FILE_Close(&keys);
}

}  // namespace
}  // namespace synctest
