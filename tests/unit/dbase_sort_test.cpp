#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dbase_fixture.h"

namespace {

// Records compare by their first byte; an empty record comes first.
int KeyOf(const std::string& data) { return data.empty() ? -1 : uint8_t(data[0]); }

struct Counter {
  long compares = 0;
};

int32_t CompareFirstByte(const DbRecord* a, const DbRecord* b, uintptr_t user) {
  ++reinterpret_cast<Counter*>(user)->compares;
  const int keyA = a->length > 0 ? a->data[0] : -1;
  const int keyB = b->length > 0 ? b->data[0] : -1;
  return keyA - keyB;
}

ModelRecord Keyed(int key, size_t size, uint32_t id) {
  std::string data = PatternRecord(int(id), size);
  if (size > 0) data[0] = char(key);
  return ModelRecord{data, uint8_t(id % 16), id};
}

class DbSortTest : public DbTest {
 protected:
  // Sorts a file of these records and expects what a stable sort gives,
  // every record with its own attributes and unique ID.
  void ExpectSorted(const std::vector<ModelRecord>& records, const std::string& name = "sort.pdb") {
    FileRef* file = OpenWith(name, BuildDatabase(records));
    FILE_Seek(file, 7, 0);
    Counter counter;
    ASSERT_EQ(DB_Sort(file, CompareFirstByte, reinterpret_cast<uintptr_t>(&counter)), ERR_NONE);
    EXPECT_EQ(FILE_Tell(file), 7);
    FILE_Close(&file);
    std::vector<ModelRecord> expected = records;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const ModelRecord& a, const ModelRecord& b) { return KeyOf(a.data) < KeyOf(b.data); });
    ASSERT_EQ(RecordsIn(name), expected);
    compares_ = counter.compares;
  }

  long compares_ = 0;
};

TEST_F(DbSortTest, EqualKeysKeepTheirOrderInEveryBatch) {
  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    std::vector<ModelRecord> records;
    const int count = int(random() % 90);
    // Few keys and few sizes: many exchanges, many moves, many ties.
    for (int i = 0; i < count; ++i) {
      records.push_back(Keyed(int(random() % 4), size_t(random() % 3 == 0 ? 0 : 3 + random() % 2), uint32_t(i)));
    }
    ExpectSorted(records, "round" + std::to_string(round) + ".pdb");
    if (HasFatalFailure()) return;
  }
}

TEST_F(DbSortTest, AnExchangeNeverReordersRecordsLeftForALaterBatch) {
  // Exchanging the second record (key 1, the size of the first) with the
  // first would put the first behind the equal second one, which no batch
  // of twenty candidates sees again.
  std::vector<ModelRecord> records = {Keyed(9, 4, 0), Keyed(9, 8, 1), Keyed(1, 4, 2), Keyed(9, 8, 3)};
  for (uint32_t i = 4; i < 23; ++i) records.push_back(Keyed(1, 8, i));
  ExpectSorted(records);
}

TEST_F(DbSortTest, LargeRecordsAndRunsMoveTogether) {
  std::vector<ModelRecord> records;
  for (uint32_t i = 0; i < 40; ++i) records.push_back(Keyed(int(40 - i) / 3, i % 5 == 0 ? 40000 : 10, i));
  ExpectSorted(records);
}

TEST_F(DbSortTest, AnOrderedDatabaseIsOnlyReadOnce) {
  std::vector<ModelRecord> records;
  for (uint32_t i = 0; i < 3000; ++i) records.push_back(Keyed(int(i / 12), 6, i));
  const std::string before = BuildDatabase(records);
  ExpectSorted(records);
  EXPECT_EQ(Contents("sort.pdb"), before);
  EXPECT_EQ(compares_, 2999);
}

TEST_F(DbSortTest, ARecordOutOfPlaceCostsALinearPass) {
  std::vector<ModelRecord> records;
  for (uint32_t i = 0; i < 3000; ++i) records.push_back(Keyed(10 + int(i / 16), 6, i));
  records.insert(records.begin() + 2000, Keyed(5, 6, 9999));  // belongs in front
  records.push_back(Keyed(100, 9, 8888));                     // belongs in the middle
  ExpectSorted(records);
  EXPECT_LT(compares_, 8 * long(records.size()));
}

TEST_F(DbSortTest, NothingToSortAndNoComparison) {
  ExpectSorted({}, "none.pdb");
  ExpectSorted({Keyed(3, 2, 1)}, "one.pdb");
  FileRef* file = OpenWith("null.pdb", BuildDatabase({Keyed(2, 1, 0), Keyed(1, 1, 1)}));
  EXPECT_EQ(DB_Sort(file, nullptr, 0), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(DB_Sort(nullptr, CompareFirstByte, 0), ERR_FILE_BAD_VOLUME);
  FILE_Close(&file);
}

}  // namespace
