// The log database: its record form, the shared handle and the file of each
// identity, the order, the searches and the lookups by account.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "file/dbase.h"
#include "log_fixture.h"

namespace logtest {
namespace {

using LogDatabaseTest = LogTest;

// Expected bytes come from the fixture's own writer, not from the library. The expense {1250, -2,
// 1, 10} packs as 00 00 04 E2, FF FE, 01, 0A: four bytes, two, one and one.
TEST_F(LogDatabaseTest, TheFixedPartPacksBigEndianAtTheDocumentedOffsets) {
  const LogEntry entry{0xE1020304, 0x11223344, 0x55667788, {1250, -2, 1, 10}, -7, FCC("TRVL")};
  uint8_t packed[LOG_FIXED_SIZE];
  LOG_PackFixed(&entry, packed);
  Record expected;
  expected.start = 0xE1020304;
  expected.account = 0x11223344;
  expected.reserved = 0x55667788;
  expected.expense = std::string("\0\0\x04\xE2\xFF\xFE\x01\x0A", 8);
  expected.distance = uint32_t(-7);
  expected.code = FCC("TRVL");
  // Leaves out the note and its NUL, so the expected text is exactly the 28 bytes that
  // LOG_PackFixed writes.
  expected.fixedOnly = true;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(packed), sizeof packed), expected.Bytes());

  LogEntry back{};
  LOG_UnpackFixed(&back, packed);
  // Comparing the whole struct makes every field survive the round trip, the signs of -2 and -7
  // included.
  EXPECT_EQ(std::memcmp(&back, &entry, sizeof entry), 0);
}

TEST_F(LogDatabaseTest, ARecordIsTheFixedPartTheNoteAndItsNul) {
  const LogEntry entry{1, 2, 0, LOG_NO_EXPENSE, 0, 0};
  // 28 fixed bytes, 5 characters and the NUL make 34; a null note counts as an empty one and still
  // has its NUL, which gives 29.
  EXPECT_EQ(LOG_RecordSize("lunch"), 34);
  EXPECT_EQ(LOG_RecordSize(nullptr), 29);
  // The 0xAA fill shows that the final NUL is written by the packing and wasn't there before.
  std::vector<uint8_t> record(34, 0xAA);
  LOG_PackRecord(&entry, "lunch", record.data());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(record.data()) + 28, 6), std::string("lunch", 6));
}

TEST_F(LogDatabaseTest, A28ByteRecordReadsWithAnEmptyNote) {
  Record bare;
  bare.start = Time("09:00:00");
  bare.account = AccountId('A');
  bare.code = FCC("AB\0\0");
  bare.fixedOnly = true;
  Record noted = bare;
  noted.fixedOnly = false;
  noted.note = "a long note";
  WriteLog({bare, noted});
  FileRef* log = nullptr;
  ASSERT_EQ(LOG_Open(&log), 0);
  LogEntry entry{};
  // Starts as "junk" so that an empty note after the read proves the buffer was written, though
  // the record has no note bytes at all.
  char note[8] = "junk";
  EXPECT_EQ(LOG_ReadEntry(log, 0, &entry, note, sizeof note), 0);
  EXPECT_STREQ(note, "");
  EXPECT_EQ(entry.startTime, bare.start);
  EXPECT_EQ(entry.code, FCC("AB\0\0"));
  // The entry may be null when just the note is wanted. Eight bytes hold seven characters and the
  // NUL, so "a long note" is cut after its second blank.
  EXPECT_EQ(LOG_ReadEntry(log, 1, nullptr, note, sizeof note), 0);
  EXPECT_STREQ(note, "a long ") << "cut to the buffer";
  EXPECT_EQ(LOG_ReadEntry(log, 2, &entry, note, sizeof note), LOG_FAILED);
  EXPECT_EQ(LOG_ReadEntry(nullptr, 0, &entry, note, sizeof note), LOG_FAILED);
  LOG_Close(&log);
}

TEST_F(LogDatabaseTest, RecordsTooShortForTheirFieldsCannotBeRead) {
  FileRef* log = nullptr;
  ASSERT_EQ(LOG_Open(&log), 0);
  // Six bytes end inside the account, so not even the times can be read. The 20 bytes of the next
  // record hold start and account but not the whole 28-byte fixed part, so LOG_ReadTimes succeeds
  // there and LOG_ReadEntry fails.
  ASSERT_EQ(DB_InsertRecords(log, 0, 6, 1, nullptr), ERR_NONE);
  ASSERT_EQ(DB_InsertRecords(log, 1, 20, 1, nullptr), ERR_NONE);
  TimeSecs start = 7;
  EXPECT_EQ(LOG_ReadTimes(log, 0, &start, nullptr), LOG_FAILED);
  // A failed read leaves the caller's variable as it was.
  EXPECT_EQ(start, 7u);
  EXPECT_EQ(LOG_ReadTimes(log, 1, &start, nullptr), 0);
  EXPECT_EQ(LOG_ReadEntry(log, 1, nullptr, nullptr, 0), LOG_FAILED);
  LOG_Close(&log);
}

TEST_F(LogDatabaseTest, TheHandleIsSharedAndCounted) {
  FileRef* first = nullptr;
  FileRef* second = nullptr;
  ASSERT_EQ(LOG_Open(&first), 0);
  ASSERT_EQ(LOG_Open(&second), 0);
  EXPECT_EQ(first, second);
  LOG_Close(&second);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(DB_NumRecords(first), 0) << "still open after one close";
  // The address of a local variable plays a handle that LOG_Open never gave out. Closing it must
  // not lower the count, or the log would be closed under `first`.
  FileRef* stranger = reinterpret_cast<FileRef*>(&second);
  LOG_Close(&stranger);
  EXPECT_EQ(DB_NumRecords(first), 0) << "a handle that is not the log counts nothing";
  LOG_Close(&first);
  // The first close has set the handle to null, so the repeat has nothing to release. The open
  // below shows that surplus closes don't upset the count.
  LOG_Close(&first);
  LOG_Close(nullptr);
  FileRef* again = nullptr;
  ASSERT_EQ(LOG_Open(&again), 0);
  LOG_Close(&again);
}

TEST_F(LogDatabaseTest, TheFirstOpenCreatesTheStampedLog) {
  FileRef* log = nullptr;
  ASSERT_EQ(LOG_Open(&log), 0);
  LOG_Close(&log);
  const std::string bytes = LogBytes();
  // The reads below need the 78-byte header to be complete: the flags are at byte 32, and type and
  // creator at 60 to 67.
  ASSERT_GE(bytes.size(), 78u);
  EXPECT_EQ(bytes.substr(60, 8), "HistQlmr");
  EXPECT_NE(GetBig(bytes, 32, 2) & 0x0008, 0u) << "the backup bit of the file";
}

TEST_F(LogDatabaseTest, EachIdentityHasItsOwnLog) {
  SetClock(Time("09:00:00"));
  EXPECT_NE(LOG_ChangeActivity(0, true), 0u);
  APP_Prefs().currentIdentity = 1;
  // Flushed after the switch so that accounts cached for the first identity don't answer for the
  // second. "Other" then becomes the account at index 0 that the next change of activity uses.
  ACCT_CacheFlush();
  ASSERT_NE(ACCT_Add("Other", nullptr, nullptr, 0, 0, 0, nullptr, 0), 0u);
  SetClock(Time("10:00:00"));
  EXPECT_NE(LOG_ChangeActivity(0, true), 0u);
  // The default name is the first identity's file, which must still hold its single record after
  // the second identity has written its own.
  EXPECT_EQ(ReadLog().size(), 1u);
  const std::vector<Record> other = ReadLog("Quillometer_B_History.PDB");
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].start, Time("10:00:00"));
  EXPECT_EQ(LOG_FindAtOrBefore(LOG_LAST_RECORD, nullptr, nullptr, nullptr), 0);
  APP_Prefs().currentIdentity = 12;
  EXPECT_EQ(LOG_FindAtOrBefore(LOG_LAST_RECORD, nullptr, nullptr, nullptr), LOG_FAILED) << "no such identity";
}

// The open handle belongs to the identity it was opened under, so an open under another one fails
// and gives null rather than the wrong log. Once the last holder has closed it, the same call
// succeeds.
TEST_F(LogDatabaseTest, AnOpenLogIsNotSharedAcrossAnIdentityChange) {
  FileRef* log = nullptr;
  ASSERT_EQ(LOG_Open(&log), 0);
  APP_Prefs().currentIdentity = 1;
  FileRef* other = nullptr;
  EXPECT_EQ(LOG_Open(&other), LOG_FAILED);
  EXPECT_EQ(other, nullptr);
  LOG_Close(&log);
  EXPECT_EQ(LOG_Open(&other), 0);
  LOG_Close(&other);
}

TEST_F(LogDatabaseTest, SortingComparesStartsAsUnsignedNumbers) {
  std::vector<Record> records(4);
  // As unsigned numbers these sort as records 2, 1, 3, 0. A signed comparison would put both
  // 0x80000100 first and give 1, 3, 0, 2.
  const TimeSecs starts[] = {0xFFFFFF00, 0x80000100, 0x7FFFFF00, 0x80000100};
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].start = starts[i];
    records[i].note = std::to_string(i);
  }
  WriteLog(records);
  FileRef* log = nullptr;
  ASSERT_EQ(LOG_Open(&log), 0);
  ASSERT_EQ(DB_Sort(log, LOG_CompareStart, 0), ERR_NONE);
  LOG_Close(&log);
  std::string order;
  for (const Record& record : ReadLog()) order += record.note;
  EXPECT_EQ(order, "2130") << "equal starts keep their order";
}

// A leftOut of -1 leaves no record out. Otherwise the result is the position the key would have if
// that record were gone: 0x80000010 has three records at or before it, and two without record 1.
// Leaving out a record after the key (index 2 for 0x80000000) or one that doesn't exist (index 9)
// changes nothing.
TEST_F(LogDatabaseTest, TheUpperBoundCountsRecordsAtOrBeforeTheKey) {
  std::vector<Record> records(4);
  const TimeSecs starts[] = {0x7FFFFFF0, 0x80000010, 0x80000010, 0xFFFFFFF0};
  for (size_t i = 0; i < records.size(); ++i) records[i].start = starts[i];
  WriteLog(records);
  FileRef* log = nullptr;
  ASSERT_EQ(LOG_Open(&log), 0);
  struct Probe {
    TimeSecs key;
    int32_t leftOut;
    int32_t position;
  };
  const Probe probes[] = {
      {0, -1, 0},           {0x7FFFFFF0, -1, 1},  {0x80000010, -1, 3}, {0xFFFFFFFF, -1, 4},
      {0x80000010, 1, 2},   {0x80000010, 0, 2},   {0x7FFFFFFF, 0, 0},  {0xFFFFFFF0, 3, 3},
      {0x80000010, 9, 3},   {0x80000000, 2, 1},
  };
  for (const Probe& probe : probes) {
    EXPECT_EQ(LOG_UpperBoundWithout(log, probe.key, probe.leftOut), probe.position)
        << std::hex << probe.key << " without " << probe.leftOut;
  }
  EXPECT_EQ(LOG_UpperBound(log, 0x80000010), 3);
  // A null log counts as one without records.
  EXPECT_EQ(LOG_UpperBound(nullptr, 0x80000010), 0);
  LOG_Close(&log);
}

TEST_F(LogDatabaseTest, FindAtOrBeforeGivesTheLastRecordNotAfterTheTime) {
  EXPECT_EQ(LOG_FindAtOrBefore(LOG_LAST_RECORD, nullptr, nullptr, nullptr), LOG_FAILED) << "an empty log";
  WriteLog("09:00:00 A, 10:00:00 B, 10:00:00 -, 11:00:00 C");
  uint32_t account = 0;
  TimeSecs start = 0;
  int32_t index = -1;
  EXPECT_EQ(LOG_FindAtOrBefore(Time("08:59:59"), &account, &start, &index), LOG_FAILED);
  ASSERT_EQ(LOG_FindAtOrBefore(Time("10:00:00"), &account, &start, &index), 0);
  EXPECT_EQ(index, 2) << "after both records of the same start";
  // Stop markers are found like other records and give account 0.
  EXPECT_EQ(account, 0u);
  // Each output pointer may be null when the caller has no use for that value.
  ASSERT_EQ(LOG_FindAtOrBefore(Time("10:59:59"), nullptr, &start, &index), 0);
  EXPECT_EQ(start, Time("10:00:00"));
  ASSERT_EQ(LOG_FindAtOrBefore(LOG_LAST_RECORD, &account, nullptr, &index), 0);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(account, AccountId('C'));
}

TEST_F(LogDatabaseTest, TheLastUseOfAnAccountIsItsLatestRecord) {
  WriteLog("09:00:00 A, 10:00:00 B, 11:00:00 A, 12:00:00 -");
  // The start of the latest record counts, not its end, so the stop at 12:00:00 plays no part.
  EXPECT_EQ(LOG_LastUseOfAccount(AccountId('A')), Time("11:00:00"));
  EXPECT_EQ(LOG_LastUseOfAccount(AccountId('B')), Time("10:00:00"));
  EXPECT_EQ(LOG_LastUseOfAccount(AccountId('C')), 0u);
}

TEST_F(LogDatabaseTest, RemappingChangesTheAccountAndNothingElse) {
  std::vector<Record> records = Parse("09:00:00 A/first, 10:00:00 B, 11:00:00 A/second, 12:00:00 -");
  // Values other than the defaults, so that the byte comparison would show a remap that rebuilt
  // records instead of changing the account in place.
  records[0].reserved = 0xABCD;
  records[0].distance = 12;
  records[2].code = FCC("MEET");
  WriteLog(records);
  EXPECT_EQ(LOG_RemapAccount(AccountId('A'), AccountId('C')), 0);
  std::vector<Record> expected = records;
  expected[0].account = expected[2].account = AccountId('C');
  EXPECT_TRUE(SameBytes(DatabaseBytes(expected), LogBytes()));
  // Account 0 is refused on either side, since remapping from it would turn stops into activities
  // and remapping to it the reverse. Neither call may touch the file.
  EXPECT_EQ(LOG_RemapAccount(0, AccountId('A')), LOG_FAILED) << "stop markers are no account";
  EXPECT_EQ(LOG_RemapAccount(AccountId('C'), 0), LOG_FAILED);
  EXPECT_TRUE(SameBytes(DatabaseBytes(expected), LogBytes()));
}

TEST_F(LogDatabaseTest, DeletingAnAccountsEntriesRepairsTheNeighbours) {
  WriteLog("09:00:00 A, 10:00:00 B, 11:00:00 A, 12:00:00 -, 13:00:00 C, 14:00:00 A");
  EXPECT_EQ(LOG_DeleteAccountEntries(AccountId('A')), 0);
  // With nothing before it, the 09:00 entry simply goes. The 11:00 entry and its stop at 12:00
  // give way to one stop at 11:00:58, which ends B. The entry at 14:00 was still running and
  // leaves a stop, so C doesn't run on.
  const std::string after = Normal("10:00:00 B, 11:00:58 -, 13:00:00 C, 14:00:00 -");
  EXPECT_EQ(LogText(), after);
  EXPECT_EQ(LOG_LastUseOfAccount(AccountId('A')), 0u);
  EXPECT_EQ(LOG_DeleteAccountEntries(0), LOG_FAILED);
  EXPECT_EQ(LogText(), after);
}

}  // namespace
}  // namespace logtest
