// Passes over a database's records: every record handed once, in order,
// with its bytes and attributes, however the runs, the read pieces and the
// visits' takings fall, and what a visit that changes the file sees next.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbase_fixture.h"

namespace {

struct Handed {
  uint16_t index;
  uint8_t attributes;
  std::string data;
  bool operator==(const Handed&) const = default;
};

// A visit as a callable: it sees the run and says how many records it takes.
using RunFn = std::function<int32_t(const DbPassRecord* records, int32_t count)>;

int32_t CallRun(const DbPassRecord* records, int32_t count, uintptr_t user) {
  return (*reinterpret_cast<RunFn*>(user))(records, count);
}

ErrCode Pass(FileRef* file, uint16_t first, RunFn run) {
  return DB_ForEachRecord(file, first, CallRun, reinterpret_cast<uintptr_t>(&run));
}

// Every record handed, taking `take` of each run (0: all of it).
std::vector<Handed> HandedRecords(FileRef* file, uint16_t first = 0, int32_t take = 0, ErrCode* result = nullptr) {
  std::vector<Handed> handed;
  const ErrCode error = Pass(file, first, [&](const DbPassRecord* records, int32_t count) {
    const int32_t taken = take == 0 ? count : std::min(take, count);
    for (int32_t i = 0; i < taken; ++i) {
      const DbPassRecord& record = records[i];
      handed.push_back({record.index, record.attributes,
                        std::string(reinterpret_cast<const char*>(record.data), size_t(record.size))});
    }
    return taken;
  });
  if (result) *result = error;
  return handed;
}

std::vector<Handed> Expected(const std::vector<ModelRecord>& records, uint16_t first = 0) {
  std::vector<Handed> expected;
  for (size_t i = first; i < records.size(); ++i) {
    expected.push_back({uint16_t(i), records[i].attributes, records[i].data});
  }
  return expected;
}

// Records of these sizes, each of its own bytes and attributes.
std::vector<ModelRecord> Sized(const std::vector<size_t>& sizes) {
  std::vector<ModelRecord> records;
  for (size_t i = 0; i < sizes.size(); ++i) {
    records.push_back({PatternRecord(int(i), sizes[i]), uint8_t(i * 37 % 256), uint32_t(i)});
  }
  return records;
}

// More records than one run of entries, of many sizes, so that runs end
// both at the end of the entries read and at the end of the bytes read.
std::vector<size_t> ManySizes() {
  std::vector<size_t> sizes;
  for (size_t i = 0; i < 3000; ++i) sizes.push_back(i % 97 == 0 ? 0 : 20 + (i * 7919) % 300);
  return sizes;
}

struct PassCase {
  const char* name;
  std::vector<size_t> sizes;
  uint16_t first;
  int32_t take;
};

class DbPassTest : public DbTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(DbPassTest, HandsEveryRecordOnceInOrder) {
  const PassCase& c = GetParam();
  const std::vector<ModelRecord> records = Sized(c.sizes);
  FileRef* file = OpenWith("pass.pdb", BuildDatabase(records), FILE_MODE_READ);
  // The first pass on the file also checks its list; the second finds it
  // checked and reads the entries a run at a time.
  for (const char* pass : {"first", "second"}) {
    ErrCode result = ERR_FILE_FAILED;
    const std::vector<Handed> handed = HandedRecords(file, c.first, c.take, &result);
    EXPECT_EQ(result, ERR_NONE) << pass;
    EXPECT_TRUE(handed == Expected(records, c.first)) << pass << " pass: " << handed.size() << " records handed";
    EXPECT_EQ(FILE_Tell(file), 0);
  }
  FILE_Close(&file);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DbPassTest,
    ::testing::Values(PassCase{"NoRecords", {}, 0, 0}, PassCase{"OneEmptyRecord", {0}, 0, 0},
                      PassCase{"EmptyLastRecord", {5, 0}, 0, 0}, PassCase{"OneByte", {1, 1, 1}, 0, 0},
                      PassCase{"LargerThanOnePiece", {10, 300000, 65536, 1, 300001, 2}, 0, 0},
                      PassCase{"Many", ManySizes(), 0, 0}, PassCase{"ManyFromTheMiddle", ManySizes(), 1500, 0},
                      PassCase{"ManyOneAtATime", ManySizes(), 0, 1}, PassCase{"ManySevenAtATime", ManySizes(), 3, 7},
                      PassCase{"FromTheCount", {4, 4}, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

using DbPassEdgeTest = DbTest;

TEST_F(DbPassEdgeTest, RefusesWhatItCannotPass) {
  const std::vector<ModelRecord> records = Sized({3, 4});
  FileRef* file = OpenWith("edge.pdb", BuildDatabase(records), FILE_MODE_READ);
  EXPECT_EQ(DB_ForEachRecord(file, 3, CallRun, 0), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(DB_ForEachRecord(file, 0, nullptr, 0), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(DB_ForEachRecord(nullptr, 0, CallRun, 0), ERR_FILE_BAD_VOLUME);
  FILE_Close(&file);

  std::string damaged = BuildDatabase(Sized({3, 4, 5}));
  PutBig(damaged, 78 + 8, GetBig(damaged, 78, 4) - 1, 4);  // the second record starts before the first
  file = OpenWith("damaged.pdb", damaged, FILE_MODE_READ);
  bool visited = false;
  EXPECT_EQ(Pass(file, 0,
                 [&](const DbPassRecord*, int32_t count) {
                   visited = true;
                   return count;
                 }),
            ERR_DB_DAMAGED);
  EXPECT_FALSE(visited);
  FILE_Close(&file);
}

TEST_F(DbPassEdgeTest, TakingNoneEndsThePass) {
  FileRef* file = OpenWith("stop.pdb", BuildDatabase(Sized({3, 4, 5})), FILE_MODE_READ);
  int32_t visits = 0;
  EXPECT_EQ(Pass(file, 0,
                 [&](const DbPassRecord*, int32_t) {
                   ++visits;
                   return 0;
                 }),
            ERR_NONE);
  EXPECT_EQ(visits, 1);
  FILE_Close(&file);
}

TEST_F(DbPassEdgeTest, AResourceDatabaseIsPassedWithoutAttributes) {
  const std::string bytes = TwoResourceDatabase();
  FileRef* file = OpenWith("res.prc", bytes, FILE_MODE_READ);
  EXPECT_TRUE(HandedRecords(file) == (std::vector<Handed>{{0, 0, "abc"}, {1, 0, "defgh"}}));
  FILE_Close(&file);
}

// A visit that writes the record after the one it takes: the handed bytes
// stay as they were read, and the next run holds the new ones.
TEST_F(DbPassEdgeTest, AChangeMadeByAVisitIsSeenByTheNextRun) {
  const std::vector<ModelRecord> records = Sized({4, 4, 4, 4});
  FileRef* file = OpenWith("change.pdb", BuildDatabase(records));
  std::vector<Handed> handed;
  ASSERT_EQ(Pass(file, 0,
                 [&](const DbPassRecord* run, int32_t count) {
                   handed.push_back({run[0].index, run[0].attributes,
                                     std::string(reinterpret_cast<const char*>(run[0].data), 4)});
                   if (run[0].index == 0) {
                     EXPECT_EQ(DB_WriteRecord(file, 1, 0, 4, "NEW1"), ERR_NONE);
                     EXPECT_EQ(std::string(reinterpret_cast<const char*>(run[1].data), 4), records[1].data);
                   }
                   if (run[0].index == 1) {
                     EXPECT_EQ(DB_DeleteRecords(file, 3, 1, nullptr), ERR_NONE);
                   }
                   if (run[0].index == 2) {
                     EXPECT_EQ(count, 1);
                   }
                   return 1;
                 }),
            ERR_NONE);
  ASSERT_EQ(handed.size(), 3u);
  EXPECT_EQ(handed[1].data, "NEW1");
  EXPECT_EQ(handed[2].data, records[2].data);
  FILE_Close(&file);
}

TEST_F(DbPassEdgeTest, AVisitThatDamagesTheListEndsThePass) {
  FileRef* file = OpenWith("spoil.pdb", BuildDatabase(Sized({4, 4, 4})));
  const uint8_t pastTheEnd[4] = {0x7F, 0, 0, 0};
  int32_t visits = 0;
  EXPECT_EQ(Pass(file, 0,
                 [&](const DbPassRecord*, int32_t) {
                   ++visits;
                   FILE_Seek(file, 78 + 8, 0);
                   FILE_Write(file, pastTheEnd, 4);
                   return 1;
                 }),
            ERR_DB_DAMAGED);
  EXPECT_EQ(visits, 1);
  FILE_Close(&file);
}

// A file cut short by another program while it is passed (a card file
// replaced under the program) ends the pass with an error, not a crash.
TEST_F(DbPassEdgeTest, AFileCutByAnotherProgramEndsThePassWithAnError) {
  std::vector<size_t> sizes(40, 20000);
  FileRef* file = OpenWith("cut.pdb", BuildDatabase(Sized(sizes)), FILE_MODE_READ);
  int32_t handed = 0;
  const ErrCode result = Pass(file, 0, [&](const DbPassRecord*, int32_t count) {
    if (handed == 0) std::filesystem::resize_file(PathOf("cut.pdb"), 1000);
    handed += count;
    return count;
  });
  EXPECT_EQ(result, ERR_FILE_SHORT_READ);
  EXPECT_LT(handed, 40);
  FILE_Close(&file);
}

}  // namespace
