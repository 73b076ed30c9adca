// The account database: records, IDs, order, lookups, the account cache
// and the category popup rows, on temporary folders with a fixed clock.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "accounts.h"
#include "big_endian_bytes.h"
#include "file_fixture.h"
#include "machine/timesecs.h"
#include "prefs.h"
#include "res_stream.h"

namespace {

constexpr char kAccountsFile[] = "Quillometer_Accounts.PDB";

// The record form written from the documented offsets alone.
struct RecordImage {
  // Tests fill this struct by position, so the order of the members matters. A name of 32 bytes
  // fills its field without a NUL; the ID would overwrite the end of a longer one.
  std::string name;
  uint32_t id = 0;
  uint32_t reserved024 = 0;
  DecimalNumber hourly{};
  DecimalNumber distance{};
  int16_t rounding = 0, minTask = 0, minBill = 0;
  uint32_t reserved03E = 0;

  // Starts from zeros, so the name's tail and unset fields come out as NULs. The fields add up to
  // 66 bytes: 32 for the name, 4 + 4, two rates of 8, three minute values of 2 and the last 4.
  std::string Bytes() const {
    std::string bytes(ACCT_FIXED_SIZE, '\0');
    bytes.replace(0, name.size(), name);
    Put(bytes, 32, id, 4);
    Put(bytes, 36, reserved024, 4);
    PutDecimal(bytes, 40, hourly);
    PutDecimal(bytes, 48, distance);
    Put(bytes, 56, uint16_t(rounding), 2);
    Put(bytes, 58, uint16_t(minTask), 2);
    Put(bytes, 60, uint16_t(minBill), 2);
    Put(bytes, 62, reserved03E, 4);
    return bytes;
  }

  // Writes the high byte first into bytes that must already exist. Bits above the width are
  // dropped: 0x1234 with width 2 gives 12 34, and -2 cast to uint16_t gives FF FE.
  static void Put(std::string& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + size_t(i)] = char(uint8_t(value >> (8 * (width - 1 - i))));
  }
  static void PutDecimal(std::string& bytes, size_t at, const DecimalNumber& x) {
    Put(bytes, at, x.magnitude, 4);
    Put(bytes, at + 4, uint16_t(x.exponent), 2);
    bytes[at + 6] = char(x.negative);
    bytes[at + 7] = char(x.radix);
  }
};

struct StoredRecord {
  std::string data;
  uint8_t category;
};

// A database file as a careful writer of the layout makes it.
std::string DatabaseBytes(const std::vector<StoredRecord>& records, const char* type = "AcctQlmr",
                          uint16_t attributes = 0x0008) {
  // 78 bytes of header, 8 for each list entry and 2 of padding before the data. A single record
  // thus starts at 88, and a database without records is 80 bytes long.
  std::string bytes(78 + 8 * records.size() + 2, '\0');
  bytes.replace(0, 20, "Quillometer_Accounts");
  RecordImage::Put(bytes, 32, attributes, 2);
  bytes.replace(60, 8, type);
  RecordImage::Put(bytes, 76, uint32_t(records.size()), 2);
  for (size_t i = 0; i < records.size(); ++i) {
    // The record is appended after its entry is written, so the current size is the record's
    // offset.
    RecordImage::Put(bytes, 78 + 8 * i, uint32_t(bytes.size()), 4);
    // The fifth byte of an entry holds the category in its low four bits; the three bytes after it
    // stay zero.
    bytes[82 + 8 * i] = char(records[i].category);
    bytes += records[i].data;
  }
  return bytes;
}

// The records of a database file read by the layout, independently of the
// library.
std::vector<StoredRecord> RecordsOf(const std::string& bytes) {
  std::vector<StoredRecord> records;
  const size_t count = GetBig(bytes, 76, 2);
  for (size_t i = 0; i < count; ++i) {
    const size_t offset = GetBig(bytes, 78 + 8 * i, 4);
    // No length is stored: a record runs to the next entry's offset, the last one to the end of
    // the file. The offsets must rise, or the subtraction below wraps.
    const size_t end = i + 1 < count ? GetBig(bytes, 78 + 8 * (i + 1), 4) : bytes.size();
    records.push_back({bytes.substr(offset, end - offset), uint8_t(bytes[82 + 8 * i] & 0x0F)});
  }
  return records;
}

// The value is the magnitude times 10 to the exponent, so Decimal(8550, -2) is 85.50.
DecimalNumber Decimal(uint32_t magnitude, int16_t exponent, uint8_t negative = 0) {
  return DecimalNumber{magnitude, exponent, negative, 10};
}

// Compares the representation, not the value: 10 with exponent 0 and 1 with exponent 1 count as
// different.
bool SameDecimal(const DecimalNumber& a, const DecimalNumber& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

PlatCalendar Moment(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                    uint16_t second = 0) {
  return PlatCalendar{year, month, 0, day, hour, minute, second, 0};
}

// Gives each test a program file with the strings it needs, reset preferences and a clock that
// stands at 9:00 until the test moves it. SetUp writes no database: a test writes its own, or the
// first call that opens one creates it.
class AccountsTest : public FileTestBase {
 protected:
  void SetUp() override {
    FileTestBase::SetUp();
    if (HasFatalFailure()) return;
    StreamBuilder stream;
    stream.AddString(1001, "Unfiled").Name(RES_TYPE_STRING, FCC("$Unf"), 1001);
    stream.AddString(1002, "Category %c").Name(RES_TYPE_STRING, FCC("$Cat"), 1002);
    stream.AddString(1003, "Inactive").Name(RES_TYPE_STRING, FCC("$Unu"), 1003);
    stream.AddString(1004, "All (%hd)").Name(RES_TYPE_STRING, FCC("$All"), 1004);
    stream.AddString(1005, "Categories...").Name(RES_TYPE_STRING, FCC("$Edi"), 1005);
    const Bytes program = stream.Build();
    SetProgramFile(std::string(program.begin(), program.end()));
    ASSERT_EQ(FILE_Init(), ERR_NONE);
    APP_PrefsReset(480);
    APP_FillCategoryNames();
    // The cache outlives a test's folders; a new run starts without it.
    ACCT_CacheFlush();
    ASSERT_TRUE(PLAT_ClockIsSettable());
    SetClock(Moment(2026, 3, 10, 9, 0));
  }

  static void SetClock(const PlatCalendar& moment) { PLAT_ClockSet(moment); }

  // TIME_Join takes month and day before the year, unlike Moment, so the fields are reordered
  // here.
  static TimeSecs Secs(const PlatCalendar& m) { return TIME_Join(m.month, m.day, m.year, m.hour, m.minute, m.second); }

  // ACCT_Add takes the shortest task before the rounding, so 15, 0, 15 means minTask 15, rounding
  // 0 and minBill 15. The rates are 100 and 0.30. Returns the new ID, or 0 on failure.
  static uint32_t Add(const char* name, int16_t category = 0, const char* note = nullptr) {
    const DecimalNumber hourly = Decimal(100, 0), distance = Decimal(30, -2);
    return ACCT_Add(name, &hourly, &distance, 15, 0, 15, note, category);
  }

  // A failed read clears the name, so the question mark is what tells a failure from an empty
  // name.
  static std::string NameAt(int32_t index) {
    char name[ACCT_NAME_SIZE] = "untouched";
    return ACCT_Read(index, nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0 ? name : "?";
  }

  // The result is not checked because a failed read sets the ID to 0; the start value would show
  // an output that was not written.
  static uint32_t IdAt(int32_t index) {
    uint32_t id = 0xDEAD;
    ACCT_Read(index, &id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return id;
  }

  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < ACCT_Count(); ++i) names.push_back(NameAt(i));
    return names;
  }

  fs::path AccountsPath(const char* file = kAccountsFile) const { return ProgramFolder() / file; }
  std::string AccountsBytes() const { return ReadFile(AccountsPath()); }
  void WriteAccounts(const std::string& bytes) const { WriteFile(AccountsPath(), bytes); }
};

// ---------------------------------------------------------------------------
// The record form

TEST_F(AccountsTest, FixedPartPacksBigEndianAtTheDocumentedOffsets) {
  // The ID and the reserved words have four different bytes each, so a swapped byte order shows.
  // The negative rate with radix 0 and the minTask of -2 must pass through unchanged.
  RecordImage image;
  image.name = "Acme Corp.";
  image.id = 0xC1A2B3D4;
  image.reserved024 = 0x01020304;
  image.hourly = Decimal(12550, -2);
  image.distance = DecimalNumber{7, -1, 1, 0};
  image.rounding = 6;
  image.minTask = -2;
  image.minBill = 0x1234;
  image.reserved03E = 0xA0B0C0D0;

  AccountRecord account{};
  std::strcpy(account.accountName, "Acme Corp.");
  account.accountId = image.id;
  account.reserved024 = image.reserved024;
  account.hourlyRate = image.hourly;
  account.distanceRate = image.distance;
  account.roundingMinutes = image.rounding;
  account.minTaskMinutes = image.minTask;
  account.minBillMinutes = image.minBill;
  account.reserved03E = image.reserved03E;
  uint8_t packed[ACCT_FIXED_SIZE];
  ACCT_PackFixed(&account, packed);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(packed), sizeof packed), image.Bytes());

  AccountRecord back;
  // The whole struct is compared below, so this fill exposes a field that unpacking leaves unset.
  std::memset(&back, 0xA5, sizeof back);
  ACCT_UnpackFixed(&back, packed, ACCT_FIXED_SIZE);
  EXPECT_EQ(std::memcmp(&back, &account, sizeof back), 0) << "reserved words and rates come back as they were";
}

// 42 bytes reach two bytes into the hourly magnitude (32 + 4 + 4 + 2), so 01 02 is read, 03 04
// counts as zero and the result is 0x01020000. A name field without a NUL keeps 31 characters,
// which leaves room for the terminator.
TEST_F(AccountsTest, ShortOrUnterminatedRecordsUnpackSafely) {
  RecordImage image;
  image.name = std::string(32, 'N');  // no NUL in the field
  image.id = 77;
  image.hourly = Decimal(0x01020304, 3);
  image.minBill = 9;
  const std::string bytes = image.Bytes();

  AccountRecord account;
  ACCT_UnpackFixed(&account, reinterpret_cast<const uint8_t*>(bytes.data()), 42);
  EXPECT_EQ(std::string(account.accountName), std::string(31, 'N'));
  EXPECT_EQ(account.accountId, 77u);
  EXPECT_EQ(account.hourlyRate.magnitude, 0x01020000u) << "bytes past a short record read as zero";
  EXPECT_EQ(account.hourlyRate.exponent, 0);
  EXPECT_EQ(account.minBillMinutes, 0);

  ACCT_UnpackFixed(&account, nullptr, 66);
  EXPECT_EQ(account.accountId, 0u);
  EXPECT_STREQ(account.accountName, "");
}

// ---------------------------------------------------------------------------
// The database file

TEST_F(AccountsTest, FirstOpenCreatesTheStampedDatabase) {
  // Counting opens the database, and that creates the file read below.
  EXPECT_EQ(ACCT_Count(), 0);
  const std::string bytes = AccountsBytes();
  ASSERT_EQ(bytes.size(), 80u);
  EXPECT_EQ(std::string(bytes.c_str()), "Quillometer_Accounts");
  EXPECT_EQ(bytes.substr(60, 8), "AcctQlmr");
  EXPECT_EQ(GetBig(bytes, 32, 2), 0x0008u) << "the backup bit";
}

// 0x0102 with the backup bit 0x0008 added is 0x010A. Type and creator are overwritten, while the
// record is kept.
TEST_F(AccountsTest, OpenStampsTypeCreatorAndBackupKeepingOtherAttributes) {
  WriteAccounts(DatabaseBytes({{RecordImage{"Old"}.Bytes(), 2}}, "DataOthr", 0x0102));
  EXPECT_EQ(ACCT_Count(), 1);
  const std::string bytes = AccountsBytes();
  EXPECT_EQ(bytes.substr(60, 8), "AcctQlmr");
  EXPECT_EQ(GetBig(bytes, 32, 2), 0x010Au) << "hidden and read-only stay, backup is added";
  EXPECT_EQ(NameAt(0), "Old");
}

// Setting currentIdentity is enough to switch databases; identity 1 uses the file with B in its
// name.
TEST_F(AccountsTest, EachIdentityHasItsOwnDatabase) {
  Add("Zero");
  APP_Prefs().currentIdentity = 1;
  Add("One");
  EXPECT_TRUE(fs::exists(AccountsPath("Quillometer_B_Accounts.PDB")));
  EXPECT_EQ(Names(), std::vector<std::string>{"One"});
  APP_Prefs().currentIdentity = 0;
  EXPECT_EQ(Names(), std::vector<std::string>{"Zero"});
}

// The bytes are compared after Add, the call that would write if the file were accepted.
TEST_F(AccountsTest, UnusableDatabasesAreRefusedAndLeftAsTheyWere) {
  std::string listPastEnd = DatabaseBytes({{RecordImage{"A"}.Bytes(), 0}});
  RecordImage::Put(listPastEnd, 76, 500, 2);
  std::string backwards = DatabaseBytes({{RecordImage{"A"}.Bytes(), 0}, {RecordImage{"B"}.Bytes(), 0}});
  // Both offsets lie inside the 228 bytes of the file, so only their order is wrong.
  RecordImage::Put(backwards, 78, 150, 4);
  RecordImage::Put(backwards, 86, 100, 4);
  std::string offsetPastEnd = DatabaseBytes({{RecordImage{"A"}.Bytes(), 0}});
  RecordImage::Put(offsetPastEnd, 78, 100000, 4);
  // A sound resource database: 10-byte entries of type, ID and data offset.
  std::string resource = DatabaseBytes({}, "AcctQlmr", 0x0001);
  RecordImage::Put(resource, 76, 1, 2);
  // The length 10 is needed because the literal holds NULs. The entry grows the file from 80 to 90
  // bytes, and 90 is 0x5A, so the data appended next starts at the offset the entry gives.
  resource.insert(78, std::string("tSTR\0\1\0\0\0\x5A", 10));
  resource += "A";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a record list longer than the file", listPastEnd},
      {"data offsets running backwards", backwards},
      {"a data offset past the end", offsetPastEnd},
      {"a resource database", resource},
      {"a header cut short", DatabaseBytes({}).substr(0, 60)},
      {"a RIFF file", std::string("RIFF") + std::string(80, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAccounts(c.bytes);
    // A start value other than null proves that a failed open sets the pointer to null.
    FileRef* file = reinterpret_cast<FileRef*>(1);
    EXPECT_EQ(ACCT_Open(&file), ACCT_FAILED);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(ACCT_Count(), 0);
    EXPECT_EQ(IdAt(0), 0u);
    EXPECT_EQ(ACCT_IndexOfId(1), -1);
    EXPECT_EQ(ACCT_NthVisible(0, -1, false), 0);
    EXPECT_EQ(Add("New"), 0u);
    EXPECT_EQ(AccountsBytes(), c.bytes) << "nothing was written";
  }
}

TEST_F(AccountsTest, ADatabaseThatCannotBeOpenedReadsAsEmpty) {
  // No account has been added yet, so no file stands in the way and the folder can take the
  // database's name at once.
  fs::create_directories(AccountsPath());
  EXPECT_EQ(ACCT_Count(), 0);
  EXPECT_EQ(Add("New"), 0u);
  EXPECT_EQ(ACCT_NthVisible(0, -1, false), 0);

  APP_Prefs().currentIdentity = 12;
  EXPECT_EQ(ACCT_Count(), 0) << "no identity 12";
  EXPECT_EQ(Add("New"), 0u);
  EXPECT_EQ(ACCT_Open(nullptr), ACCT_FAILED);
}

// ---------------------------------------------------------------------------
// Adding and reading

TEST_F(AccountsTest, AnAddedAccountReadsBackWithEveryField) {
  const DecimalNumber hourly = Decimal(8550, -2), distance = Decimal(58, -2, 1);
  // The minutes are minTask 10, rounding 6 and minBill 30, whereas ACCT_Read and the record put
  // the rounding first. Three different values expose a mix-up.
  const uint32_t id = ACCT_Add("Harbour Office", &hourly, &distance, 10, 6, 30, "Invoice monthly", 4);
  ASSERT_NE(id, 0u);

  uint32_t readId = 0;
  char name[ACCT_NAME_SIZE];
  DecimalNumber readHourly{}, readDistance{};
  int16_t rounding = 0, minTask = 0, minBill = 0;
  uint8_t category = 0;
  ASSERT_EQ(ACCT_Read(0, &readId, name, &readHourly, &readDistance, &rounding, &minTask, &minBill, &category), 0);
  EXPECT_EQ(readId, id);
  EXPECT_STREQ(name, "Harbour Office");
  EXPECT_TRUE(SameDecimal(readHourly, hourly));
  EXPECT_TRUE(SameDecimal(readDistance, distance));
  EXPECT_EQ(rounding, 6);
  EXPECT_EQ(minTask, 10);
  EXPECT_EQ(minBill, 30);
  EXPECT_EQ(category, 4);
  char note[64];
  EXPECT_EQ(ACCT_ReadNote(0, note, sizeof note), 15);
  EXPECT_STREQ(note, "Invoice monthly");

  RecordImage image{"Harbour Office", id, 0, hourly, distance, 6, 10, 30, 0};
  const std::vector<StoredRecord> records = RecordsOf(AccountsBytes());
  ASSERT_EQ(records.size(), 1u);
  // The note is stored with its NUL, so the record takes 66 + 16 = 82 bytes. The explicit length
  // keeps that NUL in the string.
  EXPECT_EQ(records[0].data, image.Bytes() + std::string("Invoice monthly\0", 16));
  EXPECT_EQ(records[0].category, 4);
}

// The records sort as A name, No note, Null note, so the long note is in record 0: 18 characters
// and a NUL make 19 bytes. An 8-byte buffer gets 7 characters of it and a NUL.
TEST_F(AccountsTest, NotesAndNamesAreCutToTheRecord) {
  Add("No note", 0, "");
  Add("Null note", 0, nullptr);
  Add("A name that runs well past thirty-one characters", 0, "a rather long note");
  const std::vector<StoredRecord> records = RecordsOf(AccountsBytes());
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].data.size(), 66u + 19u);
  EXPECT_EQ(records[1].data.size(), 66u) << "an empty note takes no room";
  EXPECT_EQ(records[2].data.size(), 66u);
  EXPECT_EQ(NameAt(0), "A name that runs well past thir");

  char note[8] = "x";
  EXPECT_EQ(ACCT_ReadNote(1, note, sizeof note), 0);
  EXPECT_STREQ(note, "");
  EXPECT_EQ(ACCT_ReadNote(0, note, sizeof note), 7) << "cut to the buffer";
  EXPECT_STREQ(note, "a rathe");
  EXPECT_EQ(ACCT_ReadNote(3, note, sizeof note), ACCT_FAILED);
  EXPECT_EQ(ACCT_ReadNote(0, nullptr, 8), ACCT_FAILED);
}

// Plain byte order would put Alpha, BETA2 and Gamma before the names in small letters. Where one
// name begins another, as beta does BETA2, the shorter comes first.
TEST_F(AccountsTest, AccountsAreOrderedByNameWithoutRegardToCase) {
  for (const char* name : {"Gamma", "beta", "Alpha", "alphabet", "BETA2", "delta"}) ASSERT_NE(Add(name), 0u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "alphabet", "beta", "BETA2", "delta", "Gamma"}));
}

// A new ID is the clock's second or one more than the largest stored ID, whichever is greater:
// start, start + 1 and start + 2 while the clock stands still, then the next day's second.
TEST_F(AccountsTest, IdsRiseWithTheClockAndByOneWithinASecond) {
  const TimeSecs start = Secs(Moment(2026, 3, 10, 9, 0));
  EXPECT_EQ(Add("First"), start);
  EXPECT_EQ(Add("Second"), start + 1) << "created within the same second";
  EXPECT_EQ(Add("Third"), start + 2);
  SetClock(Moment(2026, 3, 11, 8, 0));
  EXPECT_EQ(Add("Next day"), Secs(Moment(2026, 3, 11, 8, 0)));
}

// The clock of 2020 lies below the stored ID, so the new one is late + 1. Records follow the
// names, so the larger ID can come first.
TEST_F(AccountsTest, AClockSetBackContinuesAboveTheLargestId) {
  const uint32_t late = Add("Late");
  SetClock(Moment(2020, 1, 1, 0, 0));
  const uint32_t early = Add("Early");
  EXPECT_EQ(early, late + 1);
  EXPECT_EQ(ACCT_IndexOfId(early), 0) << "Early sorts first";
  EXPECT_EQ(ACCT_IndexOfId(late), 1);
}

// One above 0xFFFFFFFF would wrap to 0, the value that reports failure, so the add is refused.
TEST_F(AccountsTest, TheLargestPossibleIdLeavesNoRoomAndAddsNothing) {
  const std::string bytes = DatabaseBytes({{RecordImage{"Top", 0xFFFFFFFF}.Bytes(), 0}});
  WriteAccounts(bytes);
  EXPECT_EQ(Add("Another"), 0u);
  EXPECT_EQ(ACCT_Count(), 1);
}

// Categories run from 0 to 15, so 16 and -1 are refused, as a null or empty name is. Null rates
// are accepted and stored with magnitude 0; the 9 put into read beforehand would show a skipped
// output.
TEST_F(AccountsTest, BadArgumentsAddNothing) {
  const DecimalNumber rate = Decimal(1, 0);
  EXPECT_EQ(ACCT_Add(nullptr, &rate, &rate, 0, 0, 0, nullptr, 0), 0u);
  EXPECT_EQ(ACCT_Add("", &rate, &rate, 0, 0, 0, nullptr, 0), 0u);
  EXPECT_EQ(ACCT_Add("x", &rate, &rate, 0, 0, 0, nullptr, 16), 0u);
  EXPECT_EQ(ACCT_Add("x", &rate, &rate, 0, 0, 0, nullptr, -1), 0u);
  EXPECT_EQ(ACCT_Count(), 0);
  const uint32_t id = ACCT_Add("No rates", nullptr, nullptr, 0, 0, 0, nullptr, 15);
  ASSERT_NE(id, 0u);
  DecimalNumber read = Decimal(9, 9);
  uint8_t category = 0;
  ACCT_Read(0, nullptr, nullptr, &read, nullptr, nullptr, nullptr, nullptr, &category);
  EXPECT_EQ(read.magnitude, 0u);
  EXPECT_EQ(category, 15);
}

// A failed read clears the outputs instead of leaving them as they were. 70000 is more than the
// file's 16-bit record count can express. Outputs that the caller does not want may be null.
TEST_F(AccountsTest, ReadOutsideTheDatabaseGivesNothing) {
  Add("Only");
  for (int32_t index : {-1, 1, 70000}) {
    SCOPED_TRACE(index);
    uint32_t id = 5;
    char name[ACCT_NAME_SIZE] = "untouched";
    uint8_t category = 9;
    EXPECT_EQ(ACCT_Read(index, &id, name, nullptr, nullptr, nullptr, nullptr, nullptr, &category), ACCT_FAILED);
    EXPECT_EQ(id, 0u);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(category, 0);
  }
  EXPECT_EQ(ACCT_Read(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// 44 bytes end after the hourly magnitude (32 + 4 + 4 + 4), so the distance rate reads as zero and
// the note as empty. The stored ID is above the clock's value, so the next one is a single step
// higher.
TEST_F(AccountsTest, RecordsOfAnOlderLayoutReadAsGrownWithZeros) {
  RecordImage image{"Legacy", 4000000000};
  image.hourly = Decimal(3, 0);
  WriteAccounts(DatabaseBytes({{image.Bytes().substr(0, 44), 3}}));
  uint32_t id = 0;
  DecimalNumber hourly{}, distance = Decimal(1, 1);
  uint8_t category = 0;
  ASSERT_EQ(ACCT_Read(0, &id, nullptr, &hourly, &distance, nullptr, nullptr, nullptr, &category), 0);
  EXPECT_EQ(id, 4000000000u);
  EXPECT_EQ(hourly.magnitude, 3u);
  EXPECT_EQ(distance.magnitude, 0u);
  EXPECT_EQ(category, 3);
  char note[8] = "x";
  EXPECT_EQ(ACCT_ReadNote(0, note, sizeof note), 0);
  EXPECT_EQ(Add("Newer"), 4000000001u) << "the old record's ID counts";
}

// ---------------------------------------------------------------------------
// Lookups

class AccountsLookupTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    if (HasFatalFailure()) return;
    // Sorted by name: A0 B1 C15 D1 E0 F2 G1 H1 I15 J0 K1 L0 (name, category).
    const struct {
      const char* name;
      int16_t category;
    } accounts[] = {{"L", 0}, {"K", 1}, {"J", 0},  {"I", 15}, {"H", 1}, {"G", 1},
                    {"F", 2}, {"E", 0}, {"D", 1}, {"C", 15}, {"B", 1}, {"A", 0}};
    // The names are added from L down to A and each ID goes to the front, so ids_ ends up in name
    // order while the IDs themselves fall from A to L.
    for (const auto& account : accounts) ids_.insert(ids_.begin(), Add(account.name, account.category));
  }

  std::vector<uint32_t> ids_;  // in name order
};

// Twelve accounts are more than the ten the cache holds, so the last two must be found in the
// file.
TEST_F(AccountsLookupTest, IndexOfIdFindsEveryAccount) {
  ASSERT_EQ(ACCT_Count(), 12);
  for (int32_t index = 0; index < 12; ++index) {
    EXPECT_EQ(IdAt(index), ids_[size_t(index)]) << index;
    EXPECT_EQ(ACCT_IndexOfId(ids_[size_t(index)]), index) << "past the cache too";
  }
  EXPECT_EQ(ACCT_IndexOfId(0), -1);
  EXPECT_EQ(ACCT_IndexOfId(*std::max_element(ids_.begin(), ids_.end()) + 1), -1);
}

TEST_F(AccountsLookupTest, NthVisibleCountsTheAccountsThatPass) {
  const struct {
    int32_t n;
    int16_t category;
    bool skipHidden;
    int32_t index;
  } cases[] = {
      {0, -1, false, 0},  {2, -1, false, 2},  {11, -1, false, 11}, {12, -1, false, 12},
      {2, -1, true, 3},   {7, -1, true, 9},   {9, -1, true, 11},   {10, -1, true, 12},
      {0, 1, true, 1},    {1, 1, true, 3},    {4, 1, true, 10},    {5, 1, true, 12},
      {0, 15, false, 2},  {1, 15, false, 8},  {0, 15, true, 12},   {0, 3, false, 12},
      {-1, -1, false, 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ACCT_NthVisible(c.n, c.category, c.skipHidden), c.index)
        << "n " << c.n << ", category " << c.category << ", skip " << c.skipHidden;
  }
  // 0x0002 is the bit of category 1. A passes first, B is dropped and C is next, so n 1 gives
  // index 2.
  APP_Prefs().hiddenCategories = 0x0002;
  EXPECT_EQ(ACCT_NthVisible(1, -1, true), 2) << "category 1 hidden now, 15 shown";
}

// ---------------------------------------------------------------------------
// The account cache

class AccountsCacheTest : public AccountsTest {
 protected:
  // Renames record `index` in the file, behind the module's back.
  void RenameInFile(int32_t index, const char* name) {
    // The new name and its NUL replace the same number of bytes, so no offset moves. The record
    // starts with its name, which must stay below 32 characters to fit the field.
    std::string bytes = AccountsBytes();
    const size_t offset = GetBig(bytes, 78 + 8 * size_t(index), 4);
    bytes.replace(offset, std::strlen(name) + 1, name, std::strlen(name) + 1);
    WriteAccounts(bytes);
  }

  void AddEleven() {
    for (char c = 'A'; c <= 'K'; ++c) ASSERT_NE(Add(std::string(1, c).c_str()), 0u);
  }
};

// The first two reads come before the renaming, so record 0 is already cached when the file
// changes; index 10 is read from the file again.
TEST_F(AccountsCacheTest, TheFirstTenRecordsAreReadFromTheCache) {
  AddEleven();
  EXPECT_EQ(NameAt(0), "A");
  EXPECT_EQ(NameAt(10), "K");
  RenameInFile(0, "X");
  RenameInFile(10, "Y");
  EXPECT_EQ(NameAt(0), "A") << "a cache hit";
  EXPECT_EQ(NameAt(10), "Y") << "the eleventh record is never cached";
  ACCT_CacheFlush();
  EXPECT_EQ(NameAt(0), "X");
}

// Looking up the third ID passes records 0 to 2. The cache is emptied before the search and record
// 1 is renamed after it, so the old name B proves that the search itself cached that record.
TEST_F(AccountsCacheTest, IndexOfIdFillsTheCacheAsItGoes) {
  AddEleven();
  const uint32_t third = IdAt(2);
  ACCT_CacheFlush();
  ASSERT_EQ(ACCT_IndexOfId(third), 2);
  RenameInFile(1, "Z");
  EXPECT_EQ(NameAt(1), "B");
}

// Alpha moves Bravo from index 0 to 1, so a cache kept across the add would still answer Bravo for
// index 0.
TEST_F(AccountsCacheTest, AddingEmptiesTheCache) {
  Add("Bravo");
  EXPECT_EQ(NameAt(0), "Bravo");
  Add("Alpha");
  EXPECT_EQ(NameAt(0), "Alpha");
  EXPECT_EQ(NameAt(1), "Bravo");
}

// Both databases have their one account at index 0. Reading Mine caches that index, so the switch
// to identity 1 must drop it before the next read.
TEST_F(AccountsCacheTest, ChangingIdentityEmptiesTheCache) {
  APP_Prefs().currentIdentity = 1;
  Add("Theirs");
  APP_Prefs().currentIdentity = 0;
  Add("Mine");
  EXPECT_EQ(NameAt(0), "Mine");
  APP_Prefs().currentIdentity = 1;
  EXPECT_EQ(NameAt(0), "Theirs") << "not the other identity's cached account";
  APP_Prefs().currentIdentity = 0;
  EXPECT_EQ(NameAt(0), "Mine");
}

// ---------------------------------------------------------------------------
// Category popup rows

class AccountsPopupTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    if (HasFatalFailure()) return;
    AppPrefs& prefs = APP_Prefs();
    std::strcpy(prefs.categoryNames[1], "Travel");
    std::strcpy(prefs.categoryNames[2], "admin");
    std::strcpy(prefs.categoryNames[3], "Zoo");
    std::strcpy(prefs.categoryNames[4], "Books");
    prefs.hiddenCategories = APP_INACTIVE_CATEGORY_BIT | (1u << 4);
    // Categories 4 and 15 get accounts although they are hidden, and 3 gets none. Category 1 gets
    // two and still has one row.
    for (int16_t category : {2, 0, 1, 15, 4, 1}) ASSERT_NE(Add("acct", category), 0u);
  }

  static std::vector<std::string> Rows(const AcctCategoryRows& rows) {
    return std::vector<std::string>(rows.text, rows.text + rows.count);
  }

  static std::vector<int16_t> Map() {
    const int16_t* map = APP_Prefs().categoryListMap;
    return std::vector<int16_t>(map, map + APP_CATEGORY_COUNT);
  }
};

// A category in use is marked -1, not 1, and the others 0. Hidden categories stay 0 even though
// they hold accounts.
TEST_F(AccountsPopupTest, CategoriesInUseAreThoseWithAShownAccount) {
  AcctCategoryRows rows;
  ACCT_CategoryRows(&rows, -1, true, false);
  std::array<int16_t, APP_CATEGORY_COUNT> expected{};
  expected[0] = expected[1] = expected[2] = -1;
  for (int16_t category = 0; category < APP_CATEGORY_COUNT; ++category) {
    EXPECT_EQ(APP_Prefs().categoryInUse[category], expected[size_t(category)]) << category;
  }
}

// The map lists the categories in row order without the All row, so its entry 0 belongs to row
// firstCategoryRow. With current 4 the map begins 4, 1, 2, 0 and the selection is 1, because All
// takes row 0. A hidden or empty category has a row while it is current; 16 counts as no category.
TEST_F(AccountsPopupTest, RowsFollowTheirNamesWithUnfiledLast) {
  auto map = [](std::vector<int16_t> first) {
    first.resize(APP_CATEGORY_COUNT, -1);
    return first;
  };
  const struct {
    int16_t current;
    bool allRow, editRow;
    std::vector<std::string> rows;
    std::vector<int16_t> map;
    int16_t selected;
  } cases[] = {
      {-1, true, true, {"All", "Travel", "admin", "Unfiled", "Categories..."}, map({1, 2, 0}), 0},
      {2, true, false, {"All", "Travel", "admin", "Unfiled"}, map({1, 2, 0}), 2},
      {0, false, false, {"Travel", "admin", "Unfiled"}, map({1, 2, 0}), 2},
      {-1, false, true, {"Travel", "admin", "Unfiled", "Categories..."}, map({1, 2, 0}), 0},
      {4, true, true, {"All", "Books", "Travel", "admin", "Unfiled", "Categories..."}, map({4, 1, 2, 0}), 1},
      {3, true, false, {"All", "Travel", "Zoo", "admin", "Unfiled"}, map({1, 3, 2, 0}), 2},
      {15, false, false, {"Inactive", "Travel", "admin", "Unfiled"}, map({15, 1, 2, 0}), 0},
      {16, true, false, {"All", "Travel", "admin", "Unfiled"}, map({1, 2, 0}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "current " << c.current << " all " << c.allRow << " edit " << c.editRow);
    AcctCategoryRows rows;
    // The fill exposes a field that ACCT_CategoryRows leaves unset.
    std::memset(&rows, 0x5A, sizeof rows);
    ACCT_CategoryRows(&rows, c.current, c.allRow, c.editRow);
    EXPECT_EQ(Rows(rows), c.rows);
    EXPECT_EQ(Map(), c.map);
    EXPECT_EQ(rows.selected, c.selected);
    EXPECT_EQ(rows.firstCategoryRow, c.allRow ? 1 : 0);
    EXPECT_EQ(rows.categoryRows, int16_t(c.rows.size()) - (c.allRow ? 1 : 0) - (c.editRow ? 1 : 0));
  }
}

// As an unsigned byte 0xC9 is above the a of admin, 0x61; as a signed char it would be negative
// and sort first. AAA would lead by its name, but category 0 goes last whatever it is called.
TEST_F(AccountsPopupTest, UnfiledGoesLastAndBytesCompareUnsigned) {
  std::strcpy(APP_Prefs().categoryNames[0], "AAA");
  std::strcpy(APP_Prefs().categoryNames[1], "\xC9tudes");  // Latin-1 capital E acute
  AcctCategoryRows rows;
  ACCT_CategoryRows(&rows, -1, false, false);
  EXPECT_EQ(Rows(rows), (std::vector<std::string>{"admin", "\xC9tudes", "AAA"})) << "bytes compare unsigned";
}

// Once a folder takes the file's place the accounts cannot be read, so the current category and
// the two extra rows are what remains. The last call shows that a null result pointer is accepted.
TEST_F(AccountsPopupTest, WithoutADatabaseOnlyTheCurrentCategoryHasARow) {
  fs::remove(AccountsPath());
  fs::create_directories(AccountsPath());
  AcctCategoryRows rows;
  ACCT_CategoryRows(&rows, 1, true, true);
  EXPECT_EQ(Rows(rows), (std::vector<std::string>{"All", "Travel", "Categories..."}));
  EXPECT_EQ(APP_Prefs().categoryInUse[0], 0);
  ACCT_CategoryRows(nullptr, 1, true, true);
}

// ---------------------------------------------------------------------------
// Interchange with another reader and writer of the format

class AccountsPerlTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    if (HasFatalFailure()) return;
    // The command fails if perl or either module is missing. A skip from SetUp keeps the test body
    // from running.
    if (std::system("perl -MPalm::PDB -MPalm::Raw -e1 2>/dev/null") != 0) GTEST_SKIP() << "no Palm::PDB";
  }

  // The exit status is not looked at; a failing command shows up as output that does not match.
  static std::string Run(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
    return output;
  }
};

// Alpha is added within the same second, so it has id + 1, yet it is record 0 by name. In the
// template n! reads a signed 16-bit number, so the exponent prints as -2. Alpha's line ends in a
// space because its note is empty.
TEST_F(AccountsPerlTest, PalmPdbReadsTheAccountsWeWrite) {
  const DecimalNumber hourly = Decimal(4500, -2), distance = Decimal(30, -2);
  const uint32_t id = ACCT_Add("beta", &hourly, &distance, 15, 6, 30, "note", 3);
  Add("Alpha", 1);
  const std::string output = Run(
      "perl -MPalm::PDB -MPalm::Raw -e '"
      "my $p = Palm::PDB->new; $p->Load($ARGV[0]);"
      "print \"$p->{type} $p->{creator} \", ($p->{attributes}{backup} ? 1 : 0), \"\\n\";"
      "for my $r (@{$p->{records}}) {"
      "  my ($name, $id, $r1, $m, $e, $s, $x, $dm, $de, $ds, $dx, $round, $task, $bill, $r2, $note) ="
      "    unpack(\"Z32 N N N n! C C N n! C C n! n! n! N Z*\", $r->{data});"
      "  print join(\" \", $r->{category}, $name, $id, $m, $e, $s, $x, $dm, $de, $round, $task, $bill, $note), \"\\n\";"
      "}' " + AccountsPath().string());
  const std::string expected = "Acct Qlmr 1\n"
                               "1 Alpha " + std::to_string(id + 1) + " 100 0 0 10 30 -2 0 15 15 \n"
                               "3 beta " + std::to_string(id) + " 4500 -2 0 10 30 -2 6 15 30 note\n";
  EXPECT_EQ(output, expected);
}

TEST_F(AccountsPerlTest, WeReadTheAccountsPalmPdbWrites) {
  // The script packs the exponent -2 as 65534, the same 16 bits (0xFFFE). a32 pads the name with
  // NULs, and Z* ends the note with one.
  const std::string script =
      "perl -MPalm::PDB -MPalm::Raw -e '"
      "my $p = Palm::Raw->new; $p->{name} = \"Quillometer_Accounts\"; $p->{type} = \"Acct\";"
      "$p->{creator} = \"Qlmr\"; $p->{attributes} = {Backup => 1};"
      "for my $a ([\"Courier\", 4000000000, 2], [\"Design\", 4000000005, 7]) {"
      "  my $r = $p->append_Record();"
      "  $r->{data} = pack(\"a32 N N N n C C N n C C n n n N Z*\", $a->[0], $a->[1], 0, 7250, 65534, 0, 10,"
      "    58, 65534, 0, 10, 15, 6, 60, 0, \"from perl\");"
      "  $r->{category} = $a->[2];"
      "}"
      "$p->Write($ARGV[0]);' " +
      AccountsPath().string();
  // The script writes straight to its path, so the folder has to exist first.
  fs::create_directories(ProgramFolder());
  ASSERT_EQ(std::system(script.c_str()), 0);
  ASSERT_EQ(ACCT_Count(), 2);
  EXPECT_EQ(ACCT_IndexOfId(4000000005u), 1);
  uint32_t id = 0;
  DecimalNumber hourly{};
  int16_t rounding = 0, minTask = 0, minBill = 0;
  uint8_t category = 0;
  ASSERT_EQ(ACCT_Read(1, &id, nullptr, &hourly, nullptr, &rounding, &minTask, &minBill, &category), 0);
  EXPECT_EQ(id, 4000000005u);
  EXPECT_TRUE(SameDecimal(hourly, Decimal(7250, -2)));
  EXPECT_EQ(rounding, 15);
  EXPECT_EQ(minTask, 6);
  EXPECT_EQ(minBill, 60);
  EXPECT_EQ(category, 7);
  char note[32];
  EXPECT_EQ(ACCT_ReadNote(1, note, sizeof note), 9);
  EXPECT_STREQ(note, "from perl");
  // The largest stored ID, 4000000005, is above the clock's value, so the new account gets one
  // more.
  EXPECT_EQ(Add("Bookkeeping"), 4000000006u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Bookkeeping", "Courier", "Design"}));
}

}  // namespace
