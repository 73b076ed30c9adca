/*
 * These tests cover the record operations: inserting, deleting, reading, writing, attributes, and
 * records loaded into memory. Each test starts from a file with known records, works through the
 * library, and then usually closes the file and parses it again to see what was really stored.
 * Offsets are worked out from a 78-byte header, a list of 8-byte entries (10 in a resource
 * database), two filler bytes and then the data. Several tests concern state that outlives a call:
 * the one held record of a file, loaded copies that may go stale, and answers that must follow
 * changes made through another object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dbase_fixture.h"

namespace {

using DbRecordsTest = DbTest;

// The sizes are 5, 7 and 1, so in a built file the data starts at 104, 109 and 116. The attribute
// bytes mix flag bits with a category in the low four bits.
std::vector<ModelRecord> ThreeRecords() {
  return {{"first", 0x00, 0x010203}, {"second!", 0x25, 0x040506}, {"3", 0x9F, 0x070809}};
}

TEST_F(DbRecordsTest, OneRecordInAnEmptyFileAndBackAgain) {
  FileRef* file = CreateEmpty("one.pdb");
  ASSERT_EQ(DB_InsertRecords(file, 0, 10, 1, nullptr), ERR_NONE);
  // An empty database takes 80 bytes, 78 of header and 2 of filler. One entry adds 8 and the
  // record 10, which gives 98, with the data starting at 88.
  EXPECT_EQ(FILE_Size(file), 98);
  EXPECT_EQ(DB_NumRecords(file), 1);
  EXPECT_EQ(DB_RecordSize(file, 0), 10);
  std::string bytes = Contents("one.pdb");
  ASSERT_EQ(bytes.size(), 98u);
  EXPECT_EQ(GetBig(bytes, 78, 4), 88u);
  EXPECT_EQ(GetBig(bytes, 82, 4), 0u);  // attributes and unique ID
  EXPECT_EQ(GetBig(bytes, 86, 2), 0u);  // the filler, moved behind the list
  ASSERT_EQ(DB_DeleteRecords(file, 0, 1, nullptr), ERR_NONE);
  EXPECT_EQ(DB_NumRecords(file), 0);
  FILE_Close(&file);
  // Deleting the only record must also move the filler back to offset 78, so that the file equals
  // a freshly made one.
  EXPECT_EQ(Contents("one.pdb"), BuildDatabase({}, HeaderNamed("one")));
}

TEST_F(DbRecordsTest, RecordInfoOfEveryRecordAndOfTheAppendPlace) {
  FileRef* file = OpenWith("info.pdb", BuildDatabase(ThreeRecords()));
  const int32_t sizes[] = {5, 7, 1};
  int32_t expectedOffset = 78 + 3 * 8 + 2;
  for (uint16_t i = 0; i < 3; ++i) {
    uint8_t attributes = 0;
    int32_t size = 0, entry = 0, offset = 0;
    ASSERT_EQ(DB_RecordInfo(file, i, &attributes, &size, &entry, &offset), ERR_NONE);
    EXPECT_EQ(attributes, ThreeRecords()[i].attributes);
    EXPECT_EQ(size, sizes[i]);
    EXPECT_EQ(entry, 78 + 8 * i);
    EXPECT_EQ(offset, expectedOffset);
    expectedOffset += size;
  }
  // An index equal to the count is valid here and describes where a new record would go: entry
  // 102, and data at the end of the file. One index further is refused, and DB_RecordSize does not
  // accept the append place at all.
  int32_t entry = 0, offset = 0, size = -1;
  ASSERT_EQ(DB_RecordInfo(file, 3, nullptr, &size, &entry, &offset), ERR_NONE);
  EXPECT_EQ(entry, 78 + 3 * 8);
  EXPECT_EQ(offset, FILE_Size(file));
  EXPECT_EQ(size, 0);
  EXPECT_EQ(DB_RecordInfo(file, 4, nullptr, nullptr, nullptr, nullptr), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(DB_RecordSize(file, 3), -1);
  FILE_Close(&file);
}

TEST_F(DbRecordsTest, AttributeByteAsFlagsAndCategory) {
  FileRef* file = OpenWith("attr.pdb", BuildDatabase(ThreeRecords()));
  uint16_t flags = 0;
  uint8_t category = 0;
  ASSERT_EQ(DB_GetRecordAttr(file, 2, &flags, &category), ERR_NONE);  // 0x9F: deleted, secret, 15
  EXPECT_EQ(flags, DB_RECORD_DELETED | DB_RECORD_SECRET);
  EXPECT_EQ(category, 15);
  // The busy bit 0x20 is set in the file but is not among the flags handed out.
  ASSERT_EQ(DB_GetRecordAttr(file, 1, &flags, &category), ERR_NONE);  // 0x25: busy, 5
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(category, 5);

  const uint8_t newCategory = 9;
  // A null pointer leaves that half of the byte as it is, so category and flags can be set in
  // separate calls without disturbing each other.
  ASSERT_EQ(DB_SetRecordAttr(file, 1, nullptr, &newCategory), ERR_NONE);
  const uint16_t dirtySecret = DB_RECORD_DIRTY | DB_RECORD_SECRET;
  ASSERT_EQ(DB_SetRecordAttr(file, 1, &dirtySecret, nullptr), ERR_NONE);
  const uint16_t none = 0;
  const uint8_t zero = 0;
  ASSERT_EQ(DB_SetRecordAttr(file, 2, &none, &zero), ERR_NONE);
  ASSERT_EQ(DB_GetRecordAttr(file, 1, &flags, &category), ERR_NONE);
  EXPECT_EQ(flags, dirtySecret);
  EXPECT_EQ(category, 9);
  EXPECT_EQ(DB_SetRecordAttr(file, 3, &none, nullptr), ERR_FILE_BAD_VOLUME);
  FILE_Close(&file);
  const std::vector<ModelRecord> records = RecordsIn("attr.pdb");
  ASSERT_EQ(records.size(), 3u);
  // The byte goes from 0x25 to 0x29 with the new category, and then to 0x79 with the dirty and
  // secret flags.
  EXPECT_EQ(records[1].attributes, 0x20 | 0x40 | 0x10 | 9);  // the busy bit stays
  EXPECT_EQ(records[2].attributes, 0);
  EXPECT_EQ(records[1].uniqueId, 0x040506u);
  EXPECT_EQ(records[1].data, "second!");
}

// A range to read from the seven-byte record "second!", with the result and text expected for it.
struct ReadCase {
  int32_t offset;
  int32_t length;
  ErrCode result;
  const char* expected;
};

class DbReadRecordTest : public DbTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(DbReadRecordTest, ReadsInsideTheRecordOnly) {
  const ReadCase c = GetParam();
  FileRef* file = OpenWith("read.pdb", BuildDatabase(ThreeRecords()), FILE_MODE_READ);
  FILE_Seek(file, 3, 0);
  // The zeroed buffer is longer than the record, so whatever is read ends in a NUL and can be
  // compared as text.
  char buffer[16] = {};
  EXPECT_EQ(DB_ReadRecord(file, 1, c.offset, c.length, buffer), c.result);
  if (c.result == ERR_NONE) {
    EXPECT_STREQ(buffer, c.expected);
  }
  EXPECT_EQ(FILE_Tell(file), 3);
  FILE_Close(&file);
}

// A length of 0 means the rest of the record. A start at or past the end is refused even then, and
// 5 + 3 is refused because it would reach one byte past the end.
INSTANTIATE_TEST_SUITE_P(DbRanges, DbReadRecordTest,
                         ::testing::Values(ReadCase{0, 0, ERR_NONE, "second!"}, ReadCase{2, 0, ERR_NONE, "cond!"},
                                           ReadCase{2, 3, ERR_NONE, "con"}, ReadCase{0, 7, ERR_NONE, "second!"},
                                           ReadCase{7, 0, ERR_FILE_BAD_VOLUME, ""},
                                           ReadCase{8, 0, ERR_FILE_BAD_VOLUME, ""},
                                           ReadCase{5, 3, ERR_FILE_BAD_VOLUME, ""},
                                           ReadCase{-1, 2, ERR_FILE_BAD_VOLUME, ""},
                                           ReadCase{0, -1, ERR_FILE_BAD_VOLUME, ""}));

// A file remembers one held record, the first loaded while none is held. Only that record refuses
// a second load and DB_WriteRecord; others can be loaded several times.
TEST_F(DbRecordsTest, OnlyTheHeldRecordCannotBeLoadedTwice) {
  FileRef* file = OpenWith("held.pdb", BuildDatabase(ThreeRecords()));
  DbRecord* held = nullptr;
  ASSERT_NE(DB_RecordGet(&held, file, 1, 0, 0), nullptr);
  EXPECT_EQ(*FILE_HeldRecord(file), 1);
  DbRecord* again = nullptr;
  EXPECT_EQ(DB_RecordGet(&again, file, 1, 0, 0), nullptr);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(DB_WriteRecord(file, 1, 0, 1, "S"), ERR_FILE_FAILED);
  DbRecord* other = nullptr;
  ASSERT_NE(DB_RecordGet(&other, file, 0, 0, 0), nullptr);
  DbRecord* otherAgain = nullptr;
  ASSERT_NE(DB_RecordGet(&otherAgain, file, 0, 0, 0), nullptr);
  // Releasing a record that is not the held one clears the caller's pointer but leaves the held
  // index alone.
  DB_RecordRelease(&other);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(*FILE_HeldRecord(file), 1);
  DB_RecordRelease(&held);
  EXPECT_EQ(*FILE_HeldRecord(file), -1);
  // A record loaded while another was held does not become held later.
  DbRecord* next = nullptr;
  ASSERT_NE(DB_RecordGet(&next, file, 2, 0, 0), nullptr);
  // This copy of record 0 was loaded while record 1 was held, so releasing it must not disturb
  // record 2, which is held now.
  DB_RecordRelease(&otherAgain);
  EXPECT_EQ(*FILE_HeldRecord(file), 2);
  DB_RecordRelease(&next);
  EXPECT_EQ(DB_WriteRecord(file, 1, 0, 1, "S"), ERR_NONE);
  // The release above already set the pointer to null, so this call checks that a repeated release
  // does nothing.
  DB_RecordRelease(&next);
  FILE_Close(&file);
  EXPECT_EQ(RecordsIn("held.pdb")[1].data, "Second!");
}

TEST_F(DbRecordsTest, ALoadedPartIsWrittenToTheFileAndTheCopy) {
  FileRef* file = OpenWith("part.pdb", BuildDatabase(ThreeRecords()));
  DbRecord* record = nullptr;
  uint8_t* data = DB_RecordGet(&record, file, 1, 2, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 4), "cond");
  EXPECT_EQ(record->start, 2);
  EXPECT_EQ(record->length, 4);
  // The data offset is that of the whole record, 109, and not that of the loaded part, which
  // starts two bytes later.
  EXPECT_EQ(record->dataOffset, 78 + 24 + 2 + 5);
  EXPECT_FALSE(record->dirty);
  // Offsets are counted from the start of the loaded part, so offset 1 here is byte 3 of the
  // record. DB_RecordWrite returns 0 when it has written and 1 when it refuses.
  EXPECT_EQ(DB_RecordWrite(record, 1, "OO", 2), 0);
  EXPECT_TRUE(record->dirty);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 4), "cOOd");
  EXPECT_EQ(DB_RecordWrite(record, 3, "xx", 2), 1);  // past the loaded part
  EXPECT_EQ(DB_RecordWrite(record, 0, nullptr, 2), 1);
  // Changed in place and written back from its own bytes.
  data[0] = 'C';
  // The source is the loaded buffer itself, and a length of 0 means up to the end of the loaded
  // part.
  EXPECT_EQ(DB_RecordWrite(record, 0, data, 0), 0);
  EXPECT_EQ(DB_RecordFill(record, 3, '-', 0), ERR_NONE);
  EXPECT_EQ(DB_RecordFill(record, 4, '-', 1), ERR_FILE_BAD_VOLUME);
  DB_RecordRelease(&record);
  FILE_Close(&file);
  const std::vector<ModelRecord> records = RecordsIn("part.pdb");
  // Only bytes 2 to 5 were loaded, so "se" and "!" around them must survive.
  EXPECT_EQ(records[1].data, "seCOO-!");
  EXPECT_EQ(records[0].data, "first");
  EXPECT_EQ(records[2].data, "3");
}

TEST_F(DbRecordsTest, FillingALargeRecordWritesItInPieces) {
  FileRef* file = CreateEmpty("fill.pdb");
  const int32_t size = 100000;
  ASSERT_EQ(DB_InsertRecords(file, 0, size, 1, nullptr), ERR_NONE);
  // The small record behind the large one would show a fill that runs past its end.
  ASSERT_EQ(DB_InsertRecords(file, 1, 3, 1, nullptr), ERR_NONE);
  ASSERT_EQ(DB_WriteRecord(file, 1, 0, 3, "end"), ERR_NONE);
  DbRecord* record = nullptr;
  ASSERT_NE(DB_RecordGet(&record, file, 0, 0, 0), nullptr);
  // The fill starts at byte 1 and runs to the end. The next call sets byte 0 alone, so both the
  // first and the last byte are checked.
  EXPECT_EQ(DB_RecordFill(record, 1, 0xAB, 0), ERR_NONE);
  EXPECT_EQ(DB_RecordFill(record, 0, 0x01, 1), ERR_NONE);
  EXPECT_EQ(record->data[size - 1], 0xAB);
  DB_RecordRelease(&record);
  FILE_Close(&file);
  const std::vector<ModelRecord> records = RecordsIn("fill.pdb");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].data, '\x01' + std::string(size - 1, '\xAB'));
  EXPECT_EQ(records[1].data, "end");
}

TEST_F(DbRecordsTest, AnEmptyRecordLoadsAsNothingAndReadsAsNothingToRead) {
  FileRef* file = OpenWith("empty.pdb", BuildDatabase({{"a"}, {""}, {"b"}}));
  DbRecord* record = nullptr;
  // Loading an empty record succeeds with a non-null pointer and a length of 0, so callers can
  // tell it from a failed load. Reading from it or writing to it is refused, even with a length of
  // 0.
  EXPECT_NE(DB_RecordGet(&record, file, 1, 0, 0), nullptr);
  EXPECT_EQ(record->length, 0);
  EXPECT_EQ(DB_RecordWrite(record, 0, "x", 0), 1);
  DB_RecordRelease(&record);
  char byte = 0;
  EXPECT_EQ(DB_ReadRecord(file, 1, 0, 0, &byte), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(DB_RecordGet(&record, file, 1, 0, 1), nullptr);
  FILE_Close(&file);
}

TEST_F(DbRecordsTest, WriteRecordStaysInsideTheRecord) {
  FileRef* file = OpenWith("write.pdb", BuildDatabase(ThreeRecords()));
  // With a length of 0 the source must supply the rest of the record, here the two bytes from
  // offset 3 to 5.
  EXPECT_EQ(DB_WriteRecord(file, 0, 3, 0, "ST"), ERR_NONE);
  EXPECT_EQ(DB_WriteRecord(file, 0, 4, 2, "xy"), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(DB_WriteRecord(file, 3, 0, 1, "x"), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(DB_WriteRecord(file, 0, 0, 1, nullptr), ERR_FILE_BAD_VOLUME);
  FILE_Close(&file);
  const std::vector<ModelRecord> records = RecordsIn("write.pdb");
  EXPECT_EQ(records[0].data, "firST");
  EXPECT_EQ(records[1].data, "second!");
}

TEST_F(DbRecordsTest, ALoadedRecordThatTheListNoLongerHoldsThereIsNotWritten) {
  FileRef* file = OpenWith("moved.pdb", BuildDatabase(ThreeRecords()));
  DbRecord* record = nullptr;
  ASSERT_NE(DB_RecordGet(&record, file, 2, 0, 0), nullptr);
  // The insertion moves the loaded record from index 2 to index 3, and index 2 now holds
  // "second!". Writing through the old copy would overwrite the wrong place, so both calls must
  // refuse.
  ASSERT_EQ(DB_InsertRecords(file, 0, 4, 1, nullptr), ERR_NONE);
  EXPECT_EQ(DB_RecordWrite(record, 0, "Z", 1), 1);
  EXPECT_EQ(DB_RecordFill(record, 0, 'Z', 1), ERR_FILE_BAD_VOLUME);
  DB_RecordRelease(&record);
  FILE_Close(&file);
  for (const ModelRecord& kept : RecordsIn("moved.pdb")) EXPECT_EQ(kept.data.find('Z'), std::string::npos);
}

TEST_F(DbRecordsTest, ARecordReleasedAfterItsFileClosedLeavesTheFileAlone) {
  FileRef* file = OpenWith("closed.pdb", BuildDatabase(ThreeRecords()));
  DbRecord* record = nullptr;
  ASSERT_NE(DB_RecordGet(&record, file, 0, 0, 0), nullptr);
  // The file is closed before the record is released. The record must notice this: a write through
  // it fails, and the release still has to work.
  FILE_Close(&file);
  EXPECT_EQ(DB_RecordWrite(record, 0, "X", 1), 1);
  DB_RecordRelease(&record);
  EXPECT_EQ(RecordsIn("closed.pdb")[0].data, "first");
}

// Reads a whole record as text. The size is -1 for an index that does not exist, so it is raised
// to 0 before the buffer is made. An empty record also gives "(unreadable)", since DB_ReadRecord
// refuses it.
std::string Whole(FileRef* file, uint16_t index) {
  std::string bytes(size_t(std::max(DB_RecordSize(file, index), 0)), '\0');
  if (DB_ReadRecord(file, index, 0, 0, bytes.data()) != ERR_NONE) return "(unreadable)";
  return bytes;
}

TEST_F(DbRecordsTest, TheCachesFollowEachFileAndEveryChange) {
  FileRef* a = OpenWith("a.pdb", BuildDatabase({{"a0"}, {"a1"}, {"a2"}}));
  FileRef* b = OpenWith("b.pdb", BuildDatabase({{"b00"}, {"b11"}}));
  // The two files are asked in turn, twice, so an answer remembered for one and given for the
  // other would show.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(DB_NumRecords(a), 3);
    EXPECT_EQ(DB_NumRecords(b), 2);
    EXPECT_EQ(Whole(a, 2), "a2");
    EXPECT_EQ(Whole(b, 1), "b11");
  }
  // Another object on the same file changes it: the first one sees it.
  FileRef* again = Open("b.pdb", FILE_MODE_UPDATE);
  ASSERT_EQ(DB_DeleteRecords(again, 0, 1, nullptr), ERR_NONE);
  EXPECT_EQ(DB_NumRecords(b), 1);
  // With the first record deleted, "b11" has moved to index 0, and index 1 must no longer exist.
  EXPECT_EQ(Whole(b, 0), "b11");
  EXPECT_EQ(DB_RecordSize(b, 1), -1);
  FILE_Close(&again);
  // A file closed and another opened in its place start afresh.
  FILE_Close(&a);
  FILE_Close(&b);
  FileRef* c = OpenWith("c.pdb", BuildDatabase({{"c"}}));
  EXPECT_EQ(DB_NumRecords(c), 1);
  EXPECT_EQ(Whole(c, 0), "c");
  EXPECT_EQ(DB_RecordSize(c, 1), -1);
  FILE_Close(&c);
}

TEST_F(DbRecordsTest, AResourceDatabaseHasTenByteEntries) {
  const std::string bytes = TwoResourceDatabase();
  FileRef* file = OpenWith("res.prc", bytes);
  EXPECT_EQ(DB_NumRecords(file), 2);
  EXPECT_EQ(DB_RecordSize(file, 0), 3);
  EXPECT_EQ(DB_RecordSize(file, 1), 5);
  char read[8] = {};
  ASSERT_EQ(DB_ReadRecord(file, 1, 0, 0, read), ERR_NONE);
  EXPECT_STREQ(read, "defgh");
  uint16_t flags = 9;
  uint8_t category = 9;
  ASSERT_EQ(DB_GetRecordAttr(file, 0, &flags, &category), ERR_NONE);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(category, 0);
  // Resource entries have no attribute byte: reading gives zeros, but setting is refused.
  EXPECT_EQ(DB_SetRecordAttr(file, 0, &flags, nullptr), ERR_FILE_NOT_DB);
  ASSERT_EQ(DB_InsertRecords(file, 1, 2, 1, nullptr), ERR_NONE);
  ASSERT_EQ(DB_WriteRecord(file, 1, 0, 2, "XY"), ERR_NONE);
  EXPECT_EQ(DB_RecordSize(file, 0), 3);
  ASSERT_EQ(DB_ReadRecord(file, 2, 0, 0, read), ERR_NONE);
  EXPECT_STREQ(read, "defgh");
  FILE_Close(&file);
  const std::string after = Contents("res.prc");
  EXPECT_EQ(after.substr(78, 6), std::string("code\0\x01", 6));
  // Three entries of 10 bytes and the filler put the data at 78 + 30 + 2 = 110. Each entry holds
  // its offset after six bytes of type and ID, hence 84, 94 and 104, with values that grow by the
  // sizes 3 and 2.
  EXPECT_EQ(GetBig(after, 84, 4), 110u);
  EXPECT_EQ(GetBig(after, 88, 4), 0u);  // the new entry: no type, no ID
  EXPECT_EQ(GetBig(after, 94, 4), 113u);
  EXPECT_EQ(after.substr(98, 6), std::string("data\0\0", 6));
  EXPECT_EQ(GetBig(after, 104, 4), 115u);
  EXPECT_EQ(after.substr(110), "abcXYdefgh");
}

TEST_F(DbRecordsTest, ARecordDatabaseOpenedForReadingIsNotChanged) {
  const std::string bytes = BuildDatabase(ThreeRecords());
  FileRef* file = OpenWith("ro.pdb", bytes, FILE_MODE_READ);
  // Only failure is required, not a particular code. The final comparison shows that no call
  // changed the file before failing.
  EXPECT_NE(DB_InsertRecords(file, 0, 1, 1, nullptr), ERR_NONE);
  EXPECT_NE(DB_DeleteRecords(file, 0, 1, nullptr), ERR_NONE);
  EXPECT_NE(DB_ResizeRecord(file, 0, 1, nullptr), ERR_NONE);
  EXPECT_NE(DB_MoveRecords(file, 0, 1, 1, nullptr), ERR_NONE);
  EXPECT_NE(DB_WriteRecord(file, 0, 0, 1, "x"), ERR_NONE);
  FILE_Close(&file);
  EXPECT_EQ(Contents("ro.pdb"), bytes);
}

}  // namespace
