/*
 * Hands databases with a damaged header or record list to the library and expects the record calls
 * to fail without side effects. Each case starts from one sound file and spoils a few bytes of it.
 * Identifying the file and counting its records still answer from the header, but one bad offset
 * makes every record unusable. File position, memory blocks and file bytes must come out as they
 * went in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbase_fixture.h"
#include "machine/memory.h"

namespace {

struct Damage {
  const char* what;
  std::string (*make)();
  FourCharCode kind;  // what DB_Identify reports
  uint16_t count;     // what DB_NumRecords reports
};

std::string Sound() { return BuildDatabase({{"alpha"}, {"beta"}, {"gamma"}}); }

// The record list starts at byte 78 with 8 bytes per entry, the offset first.
std::string WithOffset(size_t index, uint32_t offset) {
  std::string bytes = Sound();
  PutBig(bytes, 78 + 8 * index, offset, 4);
  return bytes;
}

std::string WithCount(std::string bytes, uint16_t count) {
  PutBig(bytes, 76, count, 2);
  return bytes;
}

// In the sound file the list ends at 102, the records start at 104, 109 and 113, and the file is
// 118 bytes long. So 104 for record 2 falls below record 1's 109, 90 lies inside the list, and a
// count of 40 would need a list up to 398.
const Damage kDamages[] = {
    {"truncated header", [] { return Sound().substr(0, 60); }, 0, 0},
    {"header without count", [] { return Sound().substr(0, 77); }, 0, 0},
    {"list longer than the file", [] { return WithCount(Sound(), 40); }, DB_KIND_PALM, 40},
    {"offsets decrease", [] { return WithOffset(2, 104); }, DB_KIND_PALM, 3},
    {"offset past the end", [] { return WithOffset(2, 5000); }, DB_KIND_PALM, 3},
    {"last offset past the end", [] { return WithOffset(2, uint32_t(Sound().size() + 1)); }, DB_KIND_PALM, 3},
    {"offset into the header", [] { return WithOffset(0, 20); }, DB_KIND_PALM, 3},
    {"offset into the list", [] { return WithOffset(0, 90); }, DB_KIND_PALM, 3},
    {"offset beyond 2 GiB", [] { return WithOffset(1, 0x80000010u); }, DB_KIND_PALM, 3},
    {"count 65535 on a small file", [] { return WithCount(Sound(), 65535); }, DB_KIND_PALM, 65535},
};

// GoogleTest prints a failing parameter through this, by its label.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.what; }

class DbDamagedTest : public DbTest, public ::testing::WithParamInterface<Damage> {};

// Calls every pair out of order, so a sort that went ahead would have to move records.
int32_t NoOrder(const DbRecord*, const DbRecord*, uintptr_t) { return 1; }

TEST_P(DbDamagedTest, IsReportedAndNeverWorkedOn) {
  const Damage damage = GetParam();
  const std::string bytes = damage.make();
  FileRef* file = OpenWith("damaged.pdb", bytes);
  EXPECT_EQ(DB_Identify(file), damage.kind);
  const uint32_t blocks = MEM_BlockCount();  // the file's read pages are there now
  // Starts at 1, so that a reported kind of 0 is seen to be written.
  FourCharCode kind = 1;
  ASSERT_EQ(DB_GetInfo(file, &kind, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            ERR_NONE);
  EXPECT_EQ(kind, damage.kind);
  EXPECT_EQ(DB_NumRecords(file), damage.count);
  // An arbitrary position, which the calls below must leave in place.
  FILE_Seek(file, 11, 0);
  char buffer[64];
  uint16_t flags = 0;
  uint8_t category = 3;
  // 39 and 40 lie on either side of the count of 40, and 65534 is the last index under a count of
  // 65535.
  for (uint16_t index : {0, 1, 2, 3, 4, 39, 40, 65534}) {
    SCOPED_TRACE(index);
    EXPECT_NE(DB_RecordInfo(file, index, nullptr, nullptr, nullptr, nullptr), ERR_NONE);
    EXPECT_EQ(DB_RecordSize(file, index), -1);
    EXPECT_NE(DB_GetRecordAttr(file, index, &flags, &category), ERR_NONE);
    EXPECT_NE(DB_SetRecordAttr(file, index, &flags, &category), ERR_NONE);
    EXPECT_NE(DB_ReadRecord(file, index, 0, 0, buffer), ERR_NONE);
    EXPECT_NE(DB_ReadRecord(file, index, 0, 1, buffer), ERR_NONE);
    EXPECT_NE(DB_WriteRecord(file, index, 0, 1, "x"), ERR_NONE);
    DbRecord* record = nullptr;
    EXPECT_EQ(DB_RecordGet(&record, file, index, 0, 0), nullptr);
    EXPECT_NE(DB_InsertRecords(file, index, 4, 1, nullptr), ERR_NONE);
    EXPECT_NE(DB_ResizeRecord(file, index, 50, nullptr), ERR_NONE);
    EXPECT_NE(DB_DeleteRecords(file, index, 1, nullptr), ERR_NONE);
    EXPECT_NE(DB_MoveRecords(file, index, 0, 1, nullptr), ERR_NONE);
  }
  EXPECT_NE(DB_Sort(file, NoOrder, 0), ERR_NONE);
  EXPECT_EQ(FILE_Tell(file), 11);
  EXPECT_EQ(MEM_BlockCount(), blocks);
  FILE_Close(&file);
  // Read after closing, so that writes held back until then would show as well.
  EXPECT_EQ(Contents("damaged.pdb"), bytes);
}

INSTANTIATE_TEST_SUITE_P(DbHostileFiles, DbDamagedTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                           std::string name = info.param.what;
                           for (char& c : name) {
                             // Test names may hold only letters, digits and underscores.
                             if (!isalnum(uint8_t(c))) c = '_';
                           }
                           return name;
                         });

TEST_F(DbTest, DbDamagedRecordsAreFoundWhenTheFileChangesUnderneath) {
  FileRef* file = OpenWith("changing.pdb", Sound());
  EXPECT_EQ(DB_RecordSize(file, 2), 5);
  // Another object on the file writes a bad offset into the list.
  FileRef* writer = Open("changing.pdb", FILE_MODE_UPDATE);
  // 0x1388 is 5000, far past the file's 118 bytes.
  uint8_t offset[4] = {0, 0, 0x13, 0x88};
  FILE_Seek(writer, 78 + 16, 0);
  ASSERT_EQ(FILE_Write(writer, offset, 4), 4);
  FILE_Close(&writer);
  EXPECT_EQ(DB_RecordSize(file, 2), -1);
  // Record 0's own entry is still good, but the list is judged as a whole.
  EXPECT_EQ(DB_RecordSize(file, 0), -1);
  FILE_Close(&file);
}

}  // namespace
