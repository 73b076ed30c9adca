// Runs of records in one piece: where they lie and their bytes as the
// layout says, and a whole database written from runs: the bytes are those
// a careful writer of the layout makes, records of another database lose
// their identity unless they take a model record's place, and a source the
// writer cannot trust is refused before anything depends on the output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbase_fixture.h"

namespace {

// The attribute bit that does not travel with a foreign record: it is dropped, or taken from the
// model record whose place is filled.
constexpr uint8_t kBusy = 0x20;

struct Source {
  const char* name;
  std::vector<ModelRecord> records;
};

// The model: busy and identified records and an application-info block
// between the list and the first record, which the new list moves.
ModelHeader ModelWithBlock() {
  ModelHeader header = HeaderNamed("Model");
  header.appInfoBlock = "APPINFO-BLOCK";
  return header;
}

// The unique IDs are all nonzero and busy is set in one record of each list, so a lost or wrongly
// kept identity shows in the bytes.
const std::vector<ModelRecord> kModel = {
    {"first", 0x41, 0x010203}, {"second!", uint8_t(kBusy | 0x02), 0x0A0B0C}, {"third", 0x00, 0x777777}};
const std::vector<ModelRecord> kForeign = {{"far-1", uint8_t(kBusy | 0x43), 0x112233}, {"far-two", 0x05, 0x445566}};

// Holds two read-only sources and an empty output for each test. A test may close a file and open
// another in its place, as long as the member is left fit for TearDown, which closes all three.
// FILE_Close on a member that Written has already closed must therefore do no harm.
class DbRunsTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    model_ = OpenWith("model.pdb", BuildDatabase(kModel, ModelWithBlock()), FILE_MODE_READ);
    foreign_ = OpenWith("foreign.pdb", BuildDatabase(kForeign, HeaderNamed("Foreign")), FILE_MODE_READ);
    out_ = CreateEmpty("out.pdb");
    // A fatal failure here skips the test's body, so the tests use the files without checking
    // them.
    ASSERT_TRUE(model_ && foreign_ && out_);
  }

  void TearDown() override {
    FILE_Close(&out_);
    FILE_Close(&foreign_);
    FILE_Close(&model_);
    DbTest::TearDown();
  }

  ErrCode WriteRuns(const std::vector<DbRecordRun>& runs, int32_t* size = nullptr) {
    return DB_WriteFromRuns(out_, model_, runs.data(), runs.size(), size);
  }

  // Closes the output before reading it back, so a test that writes again must first put a new
  // file into out_.
  std::string Written() {
    FILE_Close(&out_);
    return Contents("out.pdb");
  }

  FileRef* model_ = nullptr;
  FileRef* foreign_ = nullptr;
  FileRef* out_ = nullptr;
};

// What a foreign record becomes without a place: its bytes and other attributes stay, busy goes
// and the ID is 0. Foreign(0) turns 0x63 into 0x43.
ModelRecord Foreign(size_t i) { return ModelRecord{kForeign[i].data, uint8_t(kForeign[i].attributes & ~kBusy), 0}; }

// Bytes and other attributes come from the foreign record, busy and the ID from the model's.
// InPlaceOf(1, 1) joins 0x05 with the busy bit of 0x22, which gives 0x25 and the ID 0x0A0B0C.
ModelRecord InPlaceOf(size_t i, size_t modelIndex) {
  return ModelRecord{kForeign[i].data,
                     uint8_t((kForeign[i].attributes & ~kBusy) | (kModel[modelIndex].attributes & kBusy)),
                     kModel[modelIndex].uniqueId};
}

struct RunCase {
  const char* label;
  std::vector<DbRecordRun> (*runs)(FileRef* model, FileRef* foreign);
  std::vector<ModelRecord> expected;
};

TEST_F(DbRunsTest, RunsBecomeTheBytesOfACarefulWriter) {
  // A run names a file, its first record, a count and the model record whose place it takes, or -1
  // for none. Header and block come from the model in each case, even when no records are written.
  const std::vector<RunCase> cases = {
      {"the model whole", [](FileRef* m, FileRef*) { return std::vector<DbRecordRun>{{m, 0, 3, -1}}; }, kModel},
      {"no records", [](FileRef*, FileRef*) { return std::vector<DbRecordRun>{}; }, {}},
      {"foreign records between the model's",
       [](FileRef* m, FileRef* f) {
         return std::vector<DbRecordRun>{{m, 0, 1, -1}, {f, 0, 2, -1}, {m, 1, 2, -1}};
       },
       {kModel[0], Foreign(0), Foreign(1), kModel[1], kModel[2]}},
      {"a foreign record in a model record's place",
       [](FileRef* m, FileRef* f) {
         return std::vector<DbRecordRun>{{m, 0, 1, -1}, {f, 1, 1, 1}, {m, 2, 1, -1}};
       },
       {kModel[0], InPlaceOf(1, 1), kModel[2]}},
      {"records dropped and reordered",
       [](FileRef* m, FileRef* f) {
         // The place is an index into the model, not the output: the foreign record is written
         // second but takes the ID of model record 0. The last run has a count of 0 and adds
         // nothing.
         return std::vector<DbRecordRun>{{m, 2, 1, -1}, {f, 0, 1, 0}, {m, 1, 0, -1}};
       },
       {kModel[2], InPlaceOf(0, 0)}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.label);
    FILE_Close(&out_);
    out_ = CreateEmpty("out.pdb");
    int32_t size = -1;
    ASSERT_EQ(WriteRuns(c.runs(model_, foreign_), &size), ERR_NONE);
    const std::string written = Written();
    EXPECT_EQ(written, BuildDatabase(c.expected, ModelWithBlock()));
    EXPECT_EQ(size_t(size), written.size());
  }
}

// Offsets that point into the bytes between the list and the first record
// move with the list's end; others are kept as the model has them.
TEST_F(DbRunsTest, OnlyBlockOffsetsInsideTheGapMove) {
  ModelHeader header = ModelWithBlock();
  header.sortInfo = 0x7FFF0000;
  FILE_Close(&model_);
  std::string model = BuildDatabase(kModel, header);
  // Seven bytes into the 13-byte block, so this offset lies in the gap as well.
  const uint32_t sortInGap = GetBig(model, 52, 4) + 7;
  PutBig(model, 56, sortInGap, 4);
  model_ = OpenWith("model.pdb", model, FILE_MODE_READ);
  ASSERT_EQ(WriteRuns({{foreign_, 0, 1, -1}}), ERR_NONE);
  const std::string written = Written();
  // One entry is written where the model has three, so the list's end moves by 8 * (1 - 3) = -16.
  // As a uint32_t this wraps, and adding it subtracts 16.
  const uint32_t shift = uint32_t(8 * (1 - int(kModel.size())));
  EXPECT_EQ(GetBig(written, 52, 4), GetBig(model, 52, 4) + shift);
  EXPECT_EQ(GetBig(written, 56, 4), sortInGap + shift);

  FILE_Close(&model_);
  // This offset lies far past the end of the file, outside the gap, so it must come through
  // unchanged.
  PutBig(model, 56, 0x7FFF0000, 4);
  model_ = OpenWith("model.pdb", model, FILE_MODE_READ);
  out_ = CreateEmpty("out.pdb");
  ASSERT_EQ(WriteRuns({{foreign_, 0, 1, -1}}), ERR_NONE);
  EXPECT_EQ(GetBig(Written(), 56, 4), 0x7FFF0000u);
}

TEST_F(DbRunsTest, UntrustedSourcesAndRunsAreRefused) {
  std::string damaged = BuildDatabase(kForeign, HeaderNamed("Damaged"));
  // The runs below ask for record 0 alone, but its end is where this second entry says the next
  // record starts.
  PutBig(damaged, 78 + 8, uint32_t(damaged.size() + 40), 4);  // a record past the end
  FileRef* bad = OpenWith("damaged.pdb", damaged, FILE_MODE_READ);
  FileRef* resources = OpenWith("res.prc", TwoResourceDatabase(), FILE_MODE_READ);
  ASSERT_TRUE(bad && resources);
  struct Refusal {
    const char* label;
    FileRef* model;
    DbRecordRun run;
    ErrCode expected;
  };
  // The foreign file has records 0 and 1 and the model 0 to 2, so a run of two from 1 and a place
  // of 3 are each one too far. The output is refused as a source even with a count of 0.
  const std::vector<Refusal> refusals = {
      {"a damaged source", model_, {bad, 0, 1, -1}, ERR_DB_DAMAGED},
      {"a damaged model", bad, {foreign_, 0, 1, -1}, ERR_DB_DAMAGED},
      {"a resource database", model_, {resources, 0, 1, -1}, ERR_DB_DAMAGED},
      {"a run past the records", model_, {foreign_, 1, 2, -1}, ERR_FILE_BAD_VOLUME},
      {"a place past the model's records", model_, {foreign_, 0, 1, 3}, ERR_FILE_BAD_VOLUME},
      {"a model record in a model record's place", model_, {model_, 0, 1, 1}, ERR_FILE_BAD_VOLUME},
      {"a place for more than one record", model_, {foreign_, 0, 2, 1}, ERR_FILE_BAD_VOLUME},
      {"the output among the sources", model_, {out_, 0, 0, -1}, ERR_FILE_BAD_VOLUME},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(DB_WriteFromRuns(out_, r.model, &r.run, 1, nullptr), r.expected);
  }
  // Each run is valid by itself; it is their sum, at least DB_MAX_RECORDS + 1, that is refused.
  const std::vector<DbRecordRun> tooMany(DB_MAX_RECORDS / 2 + 1, DbRecordRun{foreign_, 0, 2, -1});
  EXPECT_EQ(WriteRuns(tooMany), ERR_FILE_BAD_VOLUME);
  FILE_Close(&resources);
  FILE_Close(&bad);
}

// Where each record of the run starts in the independent writer's file,
// then where the last ends.
std::vector<int32_t> OffsetsIn(const std::string& bytes, int first, int count, int entrySize, int offsetAt) {
  std::vector<int32_t> offsets;
  const int records = int(GetBig(bytes, 76, 2));
  for (int i = first; i <= first + count; ++i) {
    // The loop takes one offset more than there are records. Past the last entry the file's end
    // stands in: for record 2 of three, i = 3 gives bytes.size().
    offsets.push_back(i == records ? int32_t(bytes.size()) : int32_t(GetBig(bytes, 78 + entrySize * i + offsetAt, 4)));
  }
  return offsets;
}

TEST_F(DbRunsTest, RunsOfRecordsReadAsTheListSays) {
  const std::string model = BuildDatabase(kModel, ModelWithBlock());
  struct Case {
    int first, count;
  };
  // The last case is an empty run at the end of the list: one offset, the file's end, and a read
  // of 0 bytes that succeeds.
  for (const Case c : {Case{0, 3}, Case{1, 1}, Case{0, 2}, Case{2, 1}, Case{3, 0}}) {
    SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
    std::vector<int32_t> offsets(size_t(c.count) + 1, -1);
    ASSERT_EQ(DB_RecordOffsets(model_, uint16_t(c.first), uint16_t(c.count), offsets.data()), ERR_NONE);
    EXPECT_EQ(offsets, OffsetsIn(model, c.first, c.count, 8, 0));
    std::string bytes(size_t(offsets.back() - offsets.front()), '\0');
    ASSERT_EQ(DB_ReadRecords(model_, uint16_t(c.first), uint16_t(c.count), bytes.data(), int32_t(bytes.size())),
              ERR_NONE);
    EXPECT_EQ(bytes, model.substr(size_t(offsets.front()), bytes.size()));
    // The buffer is no larger than the run, so the refusal has to come before the extra byte is
    // stored.
    EXPECT_EQ(DB_ReadRecords(model_, uint16_t(c.first), uint16_t(c.count), bytes.data(), int32_t(bytes.size()) + 1),
              ERR_FILE_BAD_VOLUME)
        << "a read past the run";
  }
  std::vector<int32_t> offsets(3);
  EXPECT_EQ(DB_RecordOffsets(model_, 2, 2, offsets.data()), ERR_FILE_BAD_VOLUME);
  // Record 3 does not exist, and the run is refused although no bytes are asked for.
  EXPECT_EQ(DB_ReadRecords(model_, 3, 1, offsets.data(), 0), ERR_FILE_BAD_VOLUME);

  FileRef* resources = OpenWith("res.prc", TwoResourceDatabase(), FILE_MODE_READ);
  ASSERT_EQ(DB_RecordOffsets(resources, 0, 2, offsets.data()), ERR_NONE);
  EXPECT_EQ(offsets, OffsetsIn(TwoResourceDatabase(), 0, 2, 10, 6)) << "a resource entry keeps its offset at +6";
  FILE_Close(&resources);

  std::string damaged = BuildDatabase(kForeign, HeaderNamed("Damaged"));
  PutBig(damaged, 78 + 8, uint32_t(damaged.size() + 40), 4);
  FileRef* bad = OpenWith("damaged.pdb", damaged, FILE_MODE_READ);
  EXPECT_EQ(DB_RecordOffsets(bad, 0, 1, offsets.data()), ERR_DB_DAMAGED);
  EXPECT_EQ(DB_ReadRecords(bad, 0, 1, offsets.data(), 1), ERR_DB_DAMAGED);
  FILE_Close(&bad);
}

}  // namespace
