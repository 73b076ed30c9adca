// The preferences record on its own: the bytes of a new record, the default
// names from the resources, the main layout and the identities' databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "prefs.h"
#include "res_stream.h"

namespace {

// A stored value of width bytes at a byte offset in the record.
struct Field {
  uint16_t offset;
  uint8_t width;
  uint32_t value;
};

// A new record as stored bytes, little-endian, written from the offsets
// alone so that a field moved in the structure shows here.
std::vector<uint8_t> NewRecordImage(int16_t textSize) {
  // Bytes not covered by an entry must be zero. Negative numbers are written as their 16-bit
  // pattern: 0xFFFE at 0x3FC is -2, the exponent of the distance rate above it.
  const Field fields[] = {
      {0x03E, 2, 0xFFFF},   // currentCategory: all
      {0x38A, 2, 90},       // purgeDays
      {0x38C, 4, 32400},    // newEntryStart 9:00
      {0x390, 4, 61200},    // newEntryEnd 17:00
      {0x394, 2, 2},        // payPeriodWeeks
      {0x39E, 2, 2},        // currencyDigits
      {0x3A8, 4, 0x8000},   // hiddenCategories: Inactive
      {0x3B7, 1, 1},        // reserved, set
      {0x3B8, 2, 0xFFFF},   // reportCategory: all
      {0x3C0, 1, '$'},      // currencySymbol
      {0x3F0, 4, 100},      // newAccountRate 100
      {0x3F8, 4, 30},       // newAccountDistRate 30 x 10^-2
      {0x3FC, 2, 0xFFFE},
      {0x402, 2, 15},       // newAccountMinTask
      {0x404, 2, 15},       // newAccountMinBill
      {0x414, 1, 1},        // fontOption
      {0x418, 2, 1},        // syncMode smart
      {0x41E, 2, 1},        // autoSyncMode smart
      {0x424, 2, uint32_t(textSize)},
      {0x426, 2, 100},      // clickVolume on
  };
  std::vector<uint8_t> image(sizeof(AppPrefs), 0);
  for (const Field& field : fields) {
    // Puts the low byte first: 32400 is 0x7E90, so offset 0x38C gets 90 7E 00 00.
    for (uint8_t i = 0; i < field.width; ++i) image[field.offset + i] = uint8_t(field.value >> (8 * i));
  }
  return image;
}

// Copies the live record byte by byte, padding included, so the comparison covers its whole size.
std::vector<uint8_t> RecordBytes() {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&APP_Prefs());
  return std::vector<uint8_t>(bytes, bytes + sizeof(AppPrefs));
}

TEST(PrefsRecordTest, ResetLeavesExactlyTheDefaultBytes) {
  // Fills the record with a value that isn't a default first, so a byte that the reset leaves
  // alone shows up instead of passing as an old zero.
  std::memset(&APP_Prefs(), 0xA5, sizeof(AppPrefs));
  APP_PrefsReset(480);
  const std::vector<uint8_t> record = RecordBytes();
  const std::vector<uint8_t> expected = NewRecordImage(125);
  // Comparing byte by byte lets a failure name the offset, which leads straight to the field.
  for (size_t offset = 0; offset < record.size(); ++offset) {
    EXPECT_EQ(record[offset], expected[offset]) << "offset 0x" << std::hex << offset;
  }
}

// The step lies at 320: a width of 319 still gives 100 percent and 320 gives 125. Zero and
// negative widths count as narrow.
TEST(PrefsRecordTest, TextScaleFollowsTheScreenWidth) {
  const struct {
    int16_t width;
    int16_t percent;
  } cases[] = {{240, 100}, {319, 100}, {320, 125}, {480, 125}, {0, 100}, {-5, 100}};
  for (const auto& c : cases) {
    APP_PrefsReset(c.width);
    EXPECT_EQ(APP_Prefs().textSizePercent, c.percent) << c.width;
  }
}

TEST(PrefsRecordTest, CategoryNamePointersStayOnTheRecord) {
  APP_PrefsReset(480);
  const char* const* names = APP_CategoryNamePtrs();
  for (int16_t category = 0; category < APP_CATEGORY_COUNT; ++category) {
    // On C strings EXPECT_EQ compares addresses, which is the point here: the pointers must lead
    // into the record itself, not to copies with equal text.
    EXPECT_EQ(names[category], APP_Prefs().categoryNames[category]) << category;
  }
}

// The match is exact, including case, so "full" opens Main just as zero or an unknown code does.
TEST(PrefsRecordTest, MainFormNameOpensMainUnlessFull) {
  const struct {
    FourCharCode saved;
    FourCharCode opened;
  } cases[] = {{0, FCC("Main")},
               {FCC("Main"), FCC("Main")},
               {FCC("Full"), FCC("Full")},
               {FCC("full"), FCC("Main")},
               {FCC("Repo"), FCC("Main")},
               {0xFFFFFFFF, FCC("Main")}};
  for (const auto& c : cases) {
    APP_Prefs().mainFormName = c.saved;
    EXPECT_EQ(APP_MainFormName(), c.opened) << std::hex << c.saved;
  }
}

// The default names come from the program's strings.
class PrefsNamesTest : public ResourceFixture {
 protected:
  // The record is shared by the tests in this process, so the reset clears names that an earlier
  // one filled in.
  void SetUp() override {
    ResourceFixture::SetUp();
    APP_PrefsReset(480);
  }

  // Builds resources with four named strings: the identity base, the names for the first and last
  // category, and the format for those between. The %c in the format stands for the category's
  // letter.
  void StartWith(const char* identityBase, const char* categoryFormat) {
    StreamBuilder stream;
    stream.AddString(1000, identityBase).Name(RES_TYPE_STRING, FCC("INam"), 1000);
    stream.AddString(1001, "Unfiled").Name(RES_TYPE_STRING, FCC("$Unf"), 1001);
    stream.AddString(1002, categoryFormat).Name(RES_TYPE_STRING, FCC("$Cat"), 1002);
    stream.AddString(1003, "Inactive").Name(RES_TYPE_STRING, FCC("$Unu"), 1003);
    Start(stream.Build());
  }
};

TEST_F(PrefsNamesTest, IdentitiesAreNumberedFromOne) {
  StartWith("Identity", "Category %c");
  APP_NameIdentities();
  for (int16_t identity = 0; identity < APP_IDENTITY_COUNT; ++identity) {
    // The number is one more than the index, so index 0 is "Identity 1".
    EXPECT_EQ(std::string(APP_Prefs().identityNames[identity]), "Identity " + std::to_string(identity + 1));
  }
}

// The base alone has 38 characters and index 9 adds a two-digit number. The checks cover the
// length and the first twenty characters, and leave open how the end is formed.
TEST_F(PrefsNamesTest, LongIdentityNamesAreCutToThirtyCharacters) {
  StartWith("A rather long base name for identities", "Category %c");
  APP_NameIdentities();
  const std::string name = APP_Prefs().identityNames[9];
  EXPECT_EQ(name.size(), APP_IDENTITY_NAME_MAX);
  EXPECT_EQ(name.substr(0, 20), "A rather long base n");
}

// The letter follows the index, not the count of names filled in: entry 3 keeps Travel, so
// "Category C" is skipped and entry 4 is still "Category D". Entries 0 and 15 have strings of
// their own.
TEST_F(PrefsNamesTest, EmptyCategoryNamesTakeTheirDefaults) {
  StartWith("Identity", "Category %c");
  std::strcpy(APP_Prefs().categoryNames[3], "Travel");
  APP_FillCategoryNames();
  const std::vector<std::string> names(APP_CategoryNamePtrs(), APP_CategoryNamePtrs() + APP_CATEGORY_COUNT);
  EXPECT_EQ(names, (std::vector<std::string>{"Unfiled", "Category A", "Category B", "Travel", "Category D",
                                             "Category E", "Category F", "Category G", "Category H",
                                             "Category I", "Category J", "Category K", "Category L",
                                             "Category M", "Category N", "Inactive"}));
}

// The cut falls inside the word "format", so the letter is lost. Entry 15 lies directly behind
// entry 14 in the record and must still begin with its own text.
TEST_F(PrefsNamesTest, LongCategoryNamesAreCutToTwentyCharacters) {
  StartWith("Identity", "A long category format %c");
  APP_FillCategoryNames();
  EXPECT_EQ(std::string(APP_Prefs().categoryNames[14]), "A long category form");
  EXPECT_EQ(APP_Prefs().categoryNames[15][0], 'I') << "the next name is its own";
}

// These resources hold none of the four named strings; the names then stay as empty as the reset
// left them.
TEST_F(PrefsNamesTest, MissingStringsLeaveNamesEmpty) {
  Start(StreamBuilder().AddString(1, "Quillometer").Build());
  APP_FillCategoryNames();
  for (int16_t category = 0; category < APP_CATEGORY_COUNT; ++category) {
    EXPECT_STREQ(APP_Prefs().categoryNames[category], "") << category;
  }
}

// The names of the identities' databases and their files.
class PrefsDatabaseTest : public FileLayerTest {};

// The first identity's names carry no letter; later ones insert the letter counted from A by
// index, so 1 gives B and 9 gives J. A backup has the same name with a 2 at the end.
TEST_F(PrefsDatabaseTest, EachIdentityHasItsOwnFourDatabases) {
  const struct {
    int16_t identity;
    AppIdentityDatabase database;
    const char* name;
  } cases[] = {
      {0, APP_DB_ACCOUNTS, "Quillometer_Accounts"},
      {0, APP_DB_LOG, "Quillometer_History"},
      {0, APP_DB_ACCOUNTS_BACKUP, "Quillometer_Accounts2"},
      {0, APP_DB_LOG_BACKUP, "Quillometer_History2"},
      {1, APP_DB_ACCOUNTS, "Quillometer_B_Accounts"},
      {1, APP_DB_LOG, "Quillometer_B_History"},
      {5, APP_DB_LOG_BACKUP, "Quillometer_F_History2"},
      {9, APP_DB_ACCOUNTS_BACKUP, "Quillometer_J_Accounts2"},
      {9, APP_DB_LOG, "Quillometer_J_History"},
  };
  for (const auto& c : cases) {
    char name[APP_DB_NAME_SIZE];
    // The returned length leaves out the terminator, as strlen does.
    EXPECT_EQ(APP_IdentityDatabaseName(name, sizeof name, c.identity, c.database), std::strlen(c.name));
    EXPECT_STREQ(name, c.name);
  }
}

// A refusal returns 0 and also empties the buffer, so a caller that ignores the result doesn't go
// on with old text. Identities run from 0 to 9, and the cast makes a database value past the four
// known ones.
TEST_F(PrefsDatabaseTest, NamesOutsideTheRangesAreRefused) {
  const struct {
    int16_t identity;
    AppIdentityDatabase database;
  } cases[] = {{-1, APP_DB_LOG}, {10, APP_DB_LOG}, {0, AppIdentityDatabase(4)}};
  for (const auto& c : cases) {
    char name[APP_DB_NAME_SIZE] = "untouched";
    EXPECT_EQ(APP_IdentityDatabaseName(name, sizeof name, c.identity, c.database), 0u);
    EXPECT_STREQ(name, "");
  }
  EXPECT_EQ(APP_IdentityDatabaseName(nullptr, 32, 0, APP_DB_LOG), 0u);

  // "Quillometer_B_History" has 21 characters, so 22 bytes just hold it with its terminator. With
  // 21 bytes the name is refused, not shortened, since a cut name could belong to another
  // database.
  char exact[22];
  EXPECT_EQ(APP_IdentityDatabaseName(exact, sizeof exact, 1, APP_DB_LOG), 21u);
  char tooShort[21] = "untouched";
  EXPECT_EQ(APP_IdentityDatabaseName(tooShort, sizeof tooShort, 1, APP_DB_LOG), 0u);
  EXPECT_STREQ(tooShort, "");
}

// The 23 characters of the database name and the four of ".PDB" make 27.
TEST_F(PrefsDatabaseTest, DatabaseFilesCarryTheExtension) {
  char database[APP_DB_NAME_SIZE];
  APP_IdentityDatabaseName(database, sizeof database, 9, APP_DB_ACCOUNTS_BACKUP);
  char file[APP_DB_NAME_SIZE];
  EXPECT_EQ(APP_DatabaseFileName(file, sizeof file, database, 0), 27u);
  EXPECT_STREQ(file, "Quillometer_J_Accounts2.PDB");

  // Room for the 27 characters but not for the terminator, which must give an empty string and 0.
  char tooShort[27] = "untouched";
  EXPECT_EQ(APP_DatabaseFileName(tooShort, sizeof tooShort, database, 0), 0u);
  EXPECT_STREQ(tooShort, "");
  EXPECT_EQ(APP_DatabaseFileName(nullptr, 32, database, 0), 0u);
}

}  // namespace
