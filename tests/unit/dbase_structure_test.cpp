/*
 * Each test changes a database file and a plain list of records in the same way, then checks that
 * the two still agree. Start fills both, and the Insert, Resize, Delete and Move helpers apply one
 * change to the file first and then to the list, so Start has to run before them. ExpectModel
 * closes the loop by reading the raw bytes with a separate parser and by asking both the open file
 * object and a newly opened one. Tests that expect a refusal call the library directly and compare
 * the file's bytes or its list with what was there before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dbase_fixture.h"
#include "growth_limit.h"

namespace {

// A database and the records it should hold, changed side by side.
class DbStructureTest : public DbTest {
 protected:
  void Start(const std::vector<ModelRecord>& records, const ModelHeader& header = HeaderNamed("Test")) {
    model_ = records;
    file_ = OpenWith(kName, BuildDatabase(records, header));
    // Parks the file position at an arbitrary place. ExpectModel expects 13 again, so a library
    // call that moves the position without restoring it fails there.
    FILE_Seek(file_, 13, 0);
  }

  void TearDown() override {
    FILE_Close(&file_);
    DbTest::TearDown();
  }

  // Inserting fixes the number and size of the new records but not their bytes, so each one is
  // written afterwards with its own pattern. The list gets attributes 0 and unique ID 0, which is
  // what the file must then show for a new record.
  void Insert(uint16_t index, int32_t size, uint16_t count) {
    ASSERT_EQ(DB_InsertRecords(file_, index, size, count, nullptr), ERR_NONE);
    for (uint16_t k = 0; k < count; ++k) {
      const std::string data = PatternRecord(serial_++, size_t(size));
      // An empty record has no bytes to write; its place in the list is still checked.
      if (size > 0) {
        ASSERT_EQ(DB_WriteRecord(file_, uint16_t(index + k), 0, size, data.data()), ERR_NONE);
      }
      model_.insert(model_.begin() + index + k, ModelRecord{data, 0, 0});
    }
  }

  // When a record grows, its old bytes must survive in front, so just the added tail is written.
  // From 5 to 40 bytes, for example, 35 new bytes go in at offset 5.
  void Resize(uint16_t index, int32_t size) {
    ASSERT_EQ(DB_ResizeRecord(file_, index, size, nullptr), ERR_NONE);
    std::string& data = model_[index].data;
    if (size_t(size) > data.size()) {
      const std::string tail = PatternRecord(serial_++, size_t(size) - data.size());
      ASSERT_EQ(DB_WriteRecord(file_, index, int32_t(data.size()), int32_t(tail.size()), tail.data()), ERR_NONE);
      data += tail;
    }
    // Does the cutting when the record shrinks; after growth the size already matches.
    data.resize(size_t(size));
  }

  void Delete(uint16_t index, uint16_t count) {
    ASSERT_EQ(DB_DeleteRecords(file_, index, count, nullptr), ERR_NONE);
    model_.erase(model_.begin() + index, model_.begin() + index + count);
  }

  // The target is the index of the run's first record after the move, counted in the list with the
  // run already taken out. Moving five of nine records from 0 to 4 therefore puts them at the end,
  // behind the four that remain.
  void Move(uint16_t from, uint16_t to, uint16_t count) {
    ASSERT_EQ(DB_MoveRecords(file_, from, to, count, nullptr), ERR_NONE);
    std::vector<ModelRecord> run(model_.begin() + from, model_.begin() + from + count);
    model_.erase(model_.begin() + from, model_.begin() + from + count);
    model_.insert(model_.begin() + to, run.begin(), run.end());
  }

  // The file holds the model, as the independent reader and the library
  // (through this object and through a fresh one) see it.
  void ExpectModel() {
    EXPECT_EQ(FILE_Tell(file_), 13);
    std::vector<ModelRecord> found;
    ASSERT_TRUE(ParseDatabase(Contents(kName), &found));
    ASSERT_EQ(found, model_);
    // The second object is opened after the changes and knows nothing of them, so it agrees with
    // the list just when the changes have reached the file.
    FileRef* fresh = Open(kName, FILE_MODE_READ);
    for (FileRef* file : {file_, fresh}) {
      ASSERT_EQ(DB_NumRecords(file), model_.size());
      for (size_t i = 0; i < model_.size(); ++i) {
        // Record entries hold offsets and no sizes, so a size comes from the distance to the next
        // record or to the end of the file. A wrong offset shows up here as a wrong size.
        ASSERT_EQ(DB_RecordSize(file, uint16_t(i)), int32_t(model_[i].data.size())) << i;
      }
    }
    FILE_Close(&fresh);
  }

  static constexpr const char* kName = "structure.pdb";
  FileRef* file_ = nullptr;
  std::vector<ModelRecord> model_;
  int serial_ = 100;
};

// Sizes cycle through size, size + 1 and size + 2, so neighbours differ in length and a mix-up is
// noticed. With the default the first four records hold 5, 6, 7 and 5 bytes, which the size checks
// in the tests rely on.
std::vector<ModelRecord> Numbered(int count, size_t size = 5) {
  std::vector<ModelRecord> records;
  for (int i = 0; i < count; ++i) {
    records.push_back(ModelRecord{PatternRecord(i, size + size_t(i % 3)), uint8_t(i % 16), uint32_t(i + 1)});
  }
  return records;
}

TEST_F(DbStructureTest, AppendingAndInsertingInFrontKeepEveryRecord) {
  Start(Numbered(5));
  // An index equal to the record count is valid and appends.
  Insert(5, 4, 1);
  ExpectModel();
  Insert(0, 3, 2);
  ExpectModel();
  Insert(3, 0, 5);  // more than three new entries come from one buffer
  ExpectModel();
}

TEST_F(DbStructureTest, DeletingTheLastRecordCutsBehindThePreviousOne) {
  Start(Numbered(4));
  const size_t before = Contents(kName).size();
  Delete(3, 1);
  ExpectModel();
  EXPECT_EQ(Contents(kName).size(), before - 8 - 5);  // its entry and its five bytes
  Delete(0, 2);
  ExpectModel();
  Delete(0, 1);
  ExpectModel();
  // With the last record gone, the 78-byte header and two filler bytes remain.
  EXPECT_EQ(Contents(kName).size(), 80u);
}

TEST_F(DbStructureTest, ResizingGrowsAtTheEndAndShrinksInTheMiddle) {
  Start(Numbered(4));
  const size_t before = Contents(kName).size();
  Resize(3, 40);
  ExpectModel();
  // The last record had 5 bytes, so the file grows by 35.
  EXPECT_EQ(Contents(kName).size(), before + 40 - 5);
  Resize(1, 1);
  ExpectModel();
  Resize(1, 0);
  Resize(0, 70000);  // more than one piece of the move
  ExpectModel();
  Resize(0, 2);
  ExpectModel();
}

TEST_F(DbStructureTest, MovingRunsEitherWay) {
  Start(Numbered(9));
  Move(6, 1, 3);
  ExpectModel();
  Move(0, 4, 5);
  ExpectModel();
  Move(8, 0, 1);
  ExpectModel();
  // The run 5 to 7 exists, but three records placed at 7 would end at 10 in a list of nine. The
  // next call fails on the source side, since 8 + 2 is also past the end. Both give a range error,
  // unlike the other structure calls.
  EXPECT_EQ(DB_MoveRecords(file_, 5, 7, 3, nullptr), ERR_FILE_DB_RANGE);
  EXPECT_EQ(DB_MoveRecords(file_, 8, 0, 2, nullptr), ERR_FILE_DB_RANGE);
  EXPECT_EQ(DB_MoveRecords(file_, 3, 3, 2, nullptr), ERR_NONE);
  ExpectModel();
}

// The fixed seed makes the generator produce the same numbers on each run, so a failing step can
// be repeated.
TEST_F(DbStructureTest, RandomChangesKeepTheFileAndTheListTogether) {
  Start(Numbered(12));
  std::mt19937 random(20240611);
  auto below = [&](size_t n) { return n == 0 ? 0 : size_t(random() % n); };
  for (int step = 0; step < 300; ++step) {
    const size_t n = model_.size();
    // About one size in twenty is 33000 bytes, so that big shifts of data mix with small ones.
    const int32_t size = random() % 20 == 0 ? 33000 : int32_t(below(40));
    switch (below(4)) {
      case 0:
        Insert(uint16_t(below(n + 1)), size, uint16_t(1 + below(5)));
        break;
      case 1:
        if (n > 0) Resize(uint16_t(below(n)), size);
        break;
      case 2:
        // At least seven records are needed before up to four go, so a delete leaves three or more
        // and the list does not run dry. The count is also held to what lies behind the index.
        if (n > 6) {
          const size_t index = below(n);
          Delete(uint16_t(index), uint16_t(1 + below(std::min<size_t>(4, n - index))));
        }
        break;
      default:
        if (n > 1) {
          // The run is at least one record shorter than the list, and both positions are drawn
          // from 0 to n - count, so source and target ranges always fit.
          const size_t count = 1 + below(std::min<size_t>(5, n - 1));
          Move(uint16_t(below(n - count + 1)), uint16_t(below(n - count + 1)), uint16_t(count));
        }
    }
    // An ASSERT inside a helper returns from that helper alone; without this check the loop would
    // go on with a list and a file that no longer match.
    if (HasFatalFailure()) return;
    ExpectModel();
    if (HasFatalFailure()) return;
  }
}

TEST_F(DbStructureTest, BadIndexesChangeNothing) {
  Start(Numbered(3));
  const std::string before = Contents(kName);
  // With three records, index 3 would append and 4 leaves a gap.
  EXPECT_EQ(DB_InsertRecords(file_, 4, 1, 1, nullptr), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(DB_InsertRecords(file_, 0, -1, 1, nullptr), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(DB_ResizeRecord(file_, 3, 1, nullptr), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(DB_ResizeRecord(file_, 0, -1, nullptr), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(DB_DeleteRecords(file_, 2, 2, nullptr), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(DB_InsertRecords(nullptr, 0, 1, 1, nullptr), ERR_FILE_BAD_VOLUME);
  // Inserting no records is a success that changes nothing, not an error.
  EXPECT_EQ(DB_InsertRecords(file_, 0, 1, 0, nullptr), ERR_NONE);
  EXPECT_EQ(Contents(kName), before);
}

TEST_F(DbStructureTest, AFullDatabaseTakesNoMoreRecords) {
  // Starts one below the limit with empty records, so the helper's insert is the last that fits
  // and the next one must be refused without touching the file.
  Start(std::vector<ModelRecord>(DB_MAX_RECORDS - 1));
  Insert(0, 1, 1);
  const std::string before = Contents(kName);
  EXPECT_EQ(DB_InsertRecords(file_, 0, 1, 1, nullptr), ERR_FILE_DB_GROW);
  EXPECT_EQ(DB_NumRecords(file_), DB_MAX_RECORDS);
  EXPECT_EQ(Contents(kName), before);
}

// The file cannot grow the whole way: what did grow is cut off again, or
// the last record would be longer by it.
TEST_F(DbStructureTest, GrowingThatFailsLeavesTheFileAsItWas) {
  Start(Numbered(3));
  const std::string before = Contents(kName);
  {
    // Leaves room for 20 more bytes. The insert needs 108 (100 and an 8-byte entry) and the resize
    // 193 (from 7 to 200), so both run out partway.
    const GrowthLimit limit(before.size() + 20);
    EXPECT_EQ(DB_InsertRecords(file_, 1, 100, 1, nullptr), ERR_FILE_DB_GROW);
    EXPECT_EQ(DB_ResizeRecord(file_, 2, 200, nullptr), ERR_FILE_DB_GROW);
  }
  EXPECT_EQ(Contents(kName), before);
  ExpectModel();
}

TEST_F(DbStructureTest, AnApplicationInfoBlockMovesWithTheListEnd) {
  ModelHeader header = HeaderNamed("WithInfo");
  header.appInfoBlock = "APPINFO-BLOCK";
  Start(Numbered(3), header);
  auto appInfoHolds = [&] {
    const std::string bytes = Contents(kName);
    // Reads the block's offset from the header each time, because the block shifts by 8 bytes for
    // each entry added or removed: four inserted records push it 32 bytes back.
    return bytes.substr(GetBig(bytes, 52, 4), 13) == "APPINFO-BLOCK";
  };
  Insert(0, 2, 4);
  EXPECT_TRUE(appInfoHolds());
  Delete(1, 3);
  EXPECT_TRUE(appInfoHolds());
  Move(0, 2, 2);
  Resize(0, 9);
  EXPECT_TRUE(appInfoHolds());
  std::vector<ModelRecord> found;
  ASSERT_TRUE(ParseDatabase(Contents(kName), &found));
  EXPECT_EQ(found, model_);
}

struct ProgressLog {
  std::vector<int32_t> totals, done;
};

void Record(int32_t total, int32_t done, uintptr_t user, int32_t) {
  auto* log = reinterpret_cast<ProgressLog*>(user);
  log->totals.push_back(total);
  log->done.push_back(done);
}

TEST_F(DbStructureTest, ProgressRunsOnceOverAllTheBytesMoved) {
  Start(Numbered(20, 30000));
  ProgressLog log;
  const FileProgress progress{Record, 0, 1000, reinterpret_cast<uintptr_t>(&log), 500};
  const int32_t length = int32_t(Contents(kName).size());
  int32_t data = 0, entry = 0;
  ASSERT_EQ(DB_RecordInfo(file_, 10, nullptr, nullptr, &entry, &data), ERR_NONE);
  ASSERT_EQ(DB_InsertRecords(file_, 10, 6, 1, &progress), ERR_NONE);
  // Data behind the insertion point shifts by the entry and the new record, while the part between
  // the new entry and that data shifts by the entry alone. Each byte counts once, so the sum is
  // the distance from the entry to the end of the file.
  const int32_t moved = (length - data) + (data - entry);
  ASSERT_FALSE(log.totals.empty());
  // The caller's 1000 is added to the total and its 500 is where the done count starts, so one bar
  // can span several operations. Done therefore runs from 500 to moved + 500.
  for (int32_t total : log.totals) EXPECT_EQ(total, moved + 1000);
  EXPECT_TRUE(std::is_sorted(log.done.begin(), log.done.end()));
  EXPECT_EQ(log.done.front(), 500);
  EXPECT_EQ(log.done.back(), moved + 500);
  model_.insert(model_.begin() + 10, ModelRecord{std::string(6, '\0'), 0, 0});
  ASSERT_EQ(DB_WriteRecord(file_, 10, 0, 6, model_[10].data.data()), ERR_NONE);
  ExpectModel();
}

}  // namespace
