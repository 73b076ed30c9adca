/*
 * Checks how a database's header is read, written and recognised, against exact bytes. A typical
 * test puts bytes from BuildDatabase, often patched at fixed offsets, into a file, calls the
 * library, and compares the reported fields or the stored bytes with the expected ones. Files are
 * closed before Contents reads them back. A null argument leaves its field out, and attributes
 * have two numberings, one for callers and one for the file, which the flag table pairs up.
 */
#include <gtest/gtest.h>

#include <string>

#include "dbase_fixture.h"

namespace {

using DbHeaderTest = DbTest;

TEST_F(DbHeaderTest, AnEmptyFileGetsTheFreshHeaderNamedAfterTheFile) {
  FileRef* file = CreateEmpty("Quillometer_History.PDB");
  // Version is the one field given, so the expected file is an empty database with 3 in the two
  // bytes at 34. The name inside has lost its extension, and the file position ends at 0.
  const uint16_t version = 3;
  ASSERT_EQ(DB_SetInfo(file, nullptr, nullptr, nullptr, &version, nullptr, nullptr, nullptr, nullptr, nullptr),
            ERR_NONE);
  EXPECT_EQ(FILE_Tell(file), 0);
  FILE_Close(&file);
  std::string expected = BuildDatabase({}, HeaderNamed("Quillometer_History"));
  PutBig(expected, 34, 3, 2);
  EXPECT_EQ(Contents("Quillometer_History.PDB"), expected);
}

TEST_F(DbHeaderTest, TheFreshNameIsCutToThirtyOneCharacters) {
  const std::string name(31, 'n');  // the file layer keeps 31 characters of a name
  FileRef* file = CreateEmpty(name);
  // Inserting into an empty file has to make the header too, as DB_SetInfo does; 31 characters
  // leave one byte of the 32-byte name field for the nul.
  ASSERT_EQ(DB_InsertRecords(file, 0, 0, 1, nullptr), ERR_NONE);
  char inner[DB_NAME_SIZE];
  ASSERT_EQ(DB_GetInfo(file, nullptr, inner, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            ERR_NONE);
  EXPECT_EQ(std::string(inner), name);
  FILE_Close(&file);
}

TEST_F(DbHeaderTest, GetInfoReportsEveryField) {
  std::string bytes = BuildDatabase({{"abc", 0, 0}}, HeaderNamed("Log", 0x0008 | 0x0002 | 0x0001));
  PutBig(bytes, 34, 0x0102, 2);
  // The file holds the creation time at 36 and the modification time at 40, while DB_GetInfo takes
  // modified before created; three different values make a swap show.
  PutBig(bytes, 36, 1111, 4);
  PutBig(bytes, 40, 2222, 4);
  PutBig(bytes, 44, 3333, 4);
  bytes.replace(60, 8, "HistQlmr");
  FileRef* file = OpenWith("log.pdb", bytes, FILE_MODE_READ);
  // A position other than 0 shows that DB_GetInfo puts the caller's position back.
  FILE_Seek(file, 5, 0);
  FourCharCode kind = 0, type = 0, creator = 0;
  char name[DB_NAME_SIZE];
  uint16_t attributes = 0, version = 0;
  TimeSecs modified = 0, created = 0, backedUp = 0;
  ASSERT_EQ(DB_GetInfo(file, &kind, name, &attributes, &version, &modified, &created, &backedUp, &type, &creator),
            ERR_NONE);
  EXPECT_EQ(kind, DB_KIND_PALM);
  EXPECT_STREQ(name, "Log");
  EXPECT_EQ(attributes, DB_ATTR_BACKUP | DB_ATTR_READ_ONLY | DB_ATTR_RESOURCE);
  EXPECT_EQ(version, 0x0102);
  EXPECT_EQ(created, 1111u);
  EXPECT_EQ(modified, 2222u);
  EXPECT_EQ(backedUp, 3333u);
  EXPECT_EQ(type, FCC("Hist"));
  EXPECT_EQ(creator, FCC("Qlmr"));
  EXPECT_EQ(FILE_Tell(file), 5);
  EXPECT_EQ(DB_GetInfo(file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            ERR_NONE);
  FILE_Close(&file);
}

struct FlagCase {
  uint16_t library;
  uint16_t file;
};

class DbHeaderFlagTest : public DbTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(DbHeaderFlagTest, ConvertsInBothDirections) {
  const FlagCase flag = GetParam();
  // The file starts with the one bit set, so the read converts file to library and the write of
  // the same flag must arrive at the same word. For the resource bit, 0x0001 here and 0x0010 in
  // the library, the write merely leaves it standing.
  FileRef* file = OpenWith("flags.pdb", BuildDatabase({}, HeaderNamed("F", flag.file)));
  uint16_t read = 0;
  DB_GetInfo(file, nullptr, nullptr, &read, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(read, flag.library);
  ASSERT_EQ(DB_SetInfo(file, nullptr, nullptr, &flag.library, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            ERR_NONE);
  FILE_Close(&file);
  // The resource bit is only ever reported; everything else is written.
  EXPECT_EQ(GetBig(Contents("flags.pdb"), 32, 2), flag.file);
}

// The file values cover the twelve low bits, 0x0001 to 0x0800, once each; the next test takes the
// high four.
INSTANTIATE_TEST_SUITE_P(DbEveryFlag, DbHeaderFlagTest,
                         ::testing::Values(FlagCase{0x0001, 0x0002}, FlagCase{0x0002, 0x0008},
                                           FlagCase{0x0004, 0x0020}, FlagCase{0x0008, 0x0040},
                                           FlagCase{0x0010, 0x0001}, FlagCase{0x0040, 0x0100},
                                           FlagCase{0x0080, 0x0080}, FlagCase{0x0100, 0x0400},
                                           FlagCase{0x0200, 0x0800}, FlagCase{0x2000, 0x0200},
                                           FlagCase{0x4000, 0x0010}, FlagCase{0x8000, 0x0004}));

TEST_F(DbHeaderTest, WritingFlagsKeepsTheResourceBitAndTheHighFour) {
  // The stored word starts as 0xF103. Writing backup alone clears 0x0100 and 0x0002, sets 0x0008
  // and keeps 0xF001, which gives 0xF009; the high four are kept but not reported.
  FileRef* file = OpenWith("kept.pdb", BuildDatabase({}, HeaderNamed("K", 0xF001 | 0x0100 | 0x0002)));
  const uint16_t backup = DB_ATTR_BACKUP;
  ASSERT_EQ(DB_SetInfo(file, nullptr, nullptr, &backup, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            ERR_NONE);
  uint16_t read = 0;
  DB_GetInfo(file, nullptr, nullptr, &read, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(read, DB_ATTR_BACKUP | DB_ATTR_RESOURCE);
  FILE_Close(&file);
  EXPECT_EQ(GetBig(Contents("kept.pdb"), 32, 2), 0xF009u);
}

TEST_F(DbHeaderTest, SetInfoWritesOnlyTheFieldsGiven) {
  // The record is there to show that a header write leaves the list and the data alone, since the
  // whole file is compared.
  const std::string before = BuildDatabase({{"rec", 0x42, 7}}, HeaderNamed("Original name"));
  FileRef* file = OpenWith("fields.pdb", before);
  const TimeSecs modified = 0x01020304, created = 0x05060708, backedUp = 0x090A0B0C;
  const FourCharCode type = FCC("Acct"), creator = FCC("Abcd");
  ASSERT_EQ(DB_SetInfo(file, nullptr, "New", nullptr, nullptr, &modified, &created, &backedUp, &type, &creator),
            ERR_NONE);
  FILE_Close(&file);
  std::string expected = before;
  // The nul is written with the name, so the field holds New, a nul and then "inal name".
  expected.replace(0, 4, std::string("New\0", 4));  // the rest of the old name stays
  PutBig(expected, 36, created, 4);
  PutBig(expected, 40, modified, 4);
  PutBig(expected, 44, backedUp, 4);
  expected.replace(60, 8, "AcctAbcd");
  EXPECT_EQ(Contents("fields.pdb"), expected);
}

TEST_F(DbHeaderTest, LongNamesAreCutSoThatTheFieldEndsTheText) {
  FileRef* file = OpenWith("long.pdb", BuildDatabase({}));
  const std::string name(40, 'x');
  ASSERT_EQ(DB_SetInfo(file, nullptr, name.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            ERR_NONE);
  FILE_Close(&file);
  EXPECT_EQ(Contents("long.pdb").substr(0, 32), std::string(31, 'x') + '\0');
}

TEST_F(DbHeaderTest, SetInfoRefusesWhatIsNoDatabase) {
  // The file is long enough for a header, but its extension is a foreign one and the next-list
  // field at 72 is not zero. Unlike an empty file it gets no fresh header, and its bytes stay as
  // they were.
  FileRef* file = OpenWith("notes.txt", std::string(100, 'a'));
  const uint16_t version = 1;
  EXPECT_EQ(DB_SetInfo(file, nullptr, nullptr, nullptr, &version, nullptr, nullptr, nullptr, nullptr, nullptr),
            ERR_FILE_NOT_DB);
  FILE_Close(&file);
  EXPECT_EQ(Contents("notes.txt"), std::string(100, 'a'));
  EXPECT_EQ(DB_SetInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            ERR_FILE_BAD_VOLUME);
}

struct IdentifyCase {
  const char* name;
  size_t length;
  const char* typeAndCreator;
  uint32_t nextList;
  FourCharCode expected;
};

class DbIdentifyTest : public DbTest, public ::testing::WithParamInterface<IdentifyCase> {};

TEST_P(DbIdentifyTest, TellsWhatTheFileIs) {
  const IdentifyCase c = GetParam();
  std::string bytes(c.length, '\0');
  // The empty case has no fields to fill. The explicit 8 copies nuls as well, which "Dat\0Qlmr"
  // needs, so the longer cases must supply eight characters.
  if (c.length >= 72) {
    bytes.replace(60, 8, std::string(c.typeAndCreator, 8));
    PutBig(bytes, 72, c.nextList, 4);
  }
  FileRef* file = OpenWith(c.name, bytes, FILE_MODE_READ);
  EXPECT_EQ(DB_Identify(file), c.expected);
  FILE_Close(&file);
}

// With a database extension neither a next list of 7 nor a zero type matters, but 79 bytes are one
// too few. Without one, each condition fails on its own: a nul in the type, a next list of 1, the
// extensions .txt and .pdq. With its dot .pd has three characters, so it rules nothing out.
INSTANTIATE_TEST_SUITE_P(
    DbCases, DbIdentifyTest,
    ::testing::Values(
        // A database extension is enough once the file holds 80 bytes.
        IdentifyCase{"a.PRC", 80, "\0\0\0\0\0\0\0\0", 7, DB_KIND_PALM},
        IdentifyCase{"a.pdb", 200, "\0\0\0\0\0\0\0\0", 0, DB_KIND_PALM},
        IdentifyCase{"a.Pdc", 80, "\0\0\0\0\0\0\0\0", 0, DB_KIND_PALM},
        IdentifyCase{"a.prb", 80, "\0\0\0\0\0\0\0\0", 0, DB_KIND_PALM},
        IdentifyCase{"a.pdb", 79, "DataQlmr", 0, 0},
        // Without one: whole type and creator, one record list, no
        // four-character extension.
        IdentifyCase{"History", 80, "DataQlmr", 0, DB_KIND_PALM},
        IdentifyCase{"History", 80, "Dat\0Qlmr", 0, 0},
        IdentifyCase{"History", 80, "DataQlmr", 1, 0},
        IdentifyCase{"History.txt", 80, "DataQlmr", 0, 0},
        IdentifyCase{"a.pdq", 80, "DataQlmr", 0, 0},
        IdentifyCase{"a.pd", 80, "DataQlmr", 0, DB_KIND_PALM},
        IdentifyCase{"empty", 0, "", 0, 0}));

// A database's header starts with its name: "RIFFLog" is no RIFF file,
// whose chunk would claim more bytes than the file holds.
TEST_F(DbHeaderTest, ADatabaseNamedLikeARiffFileIsADatabase) {
  // Read as a little-endian chunk size, the "Log" and nul after the tag give 0x00676F4C, or
  // 6778700 bytes, in a file of 80.
  std::string header(80, '\0');
  header.replace(0, 7, "RIFFLog");
  header.replace(60, 8, "DataQlmr");
  FileRef* file = OpenWith("RIFFLog.PDB", header, FILE_MODE_READ);
  EXPECT_EQ(DB_Identify(file), DB_KIND_PALM);
  FILE_Close(&file);
  // Now the size field is zero, too small to hold even the four-character form type, so the file
  // still counts as a database.
  header.replace(0, 7, std::string("RIFF\0\0\0", 7));
  file = OpenWith("RIFF.PDB", header, FILE_MODE_READ);
  EXPECT_EQ(DB_Identify(file), DB_KIND_PALM) << "a database named just RIFF";
  FILE_Close(&file);
}

TEST_F(DbHeaderTest, ARiffFileGivesItsFormType) {
  FileRef* file = OpenWith("sound.wav", std::string("RIFF\x08\0\0\0WAVEfmt ", 16), FILE_MODE_READ);
  FourCharCode kind = 0, type = 0, creator = 0;
  // The presets 9 and "x" show that fields a RIFF file does not have are cleared, not left as the
  // caller had them.
  uint16_t version = 9;
  char name[DB_NAME_SIZE] = "x";
  ASSERT_EQ(DB_GetInfo(file, &kind, name, nullptr, &version, nullptr, nullptr, nullptr, &type, &creator), ERR_NONE);
  EXPECT_EQ(kind, DB_KIND_RIFF);
  EXPECT_EQ(type, FCC("WAVE"));
  EXPECT_EQ(creator, DB_KIND_RIFF);
  EXPECT_EQ(version, 0);
  EXPECT_STREQ(name, "");
  FILE_Close(&file);
}

TEST_F(DbHeaderTest, SomethingElseGivesKindZeroAndEmptyFields) {
  // At 120 bytes the file is not too short, so content and extension decide. DB_GetInfo succeeds
  // all the same and reports the kind as 0.
  FileRef* file = OpenWith("other.bin", std::string(120, '\x7f'), FILE_MODE_READ);
  FourCharCode kind = 1, type = 1, creator = 1;
  TimeSecs created = 1;
  char name[DB_NAME_SIZE] = "x";
  ASSERT_EQ(DB_GetInfo(file, &kind, name, nullptr, nullptr, nullptr, &created, nullptr, &type, &creator), ERR_NONE);
  EXPECT_EQ(kind, 0u);
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(creator, 0u);
  EXPECT_EQ(created, 0u);
  EXPECT_STREQ(name, "");
  FILE_Close(&file);
}

TEST_F(DbHeaderTest, ANameFieldWithoutItsNulStillEndsTheText) {
  std::string bytes = BuildDatabase({});
  // All 32 bytes are filled, so in the caller's buffer the last one gives way to the nul and 31
  // characters come back.
  bytes.replace(0, 32, std::string(32, 'q'));
  FileRef* file = OpenWith("full.pdb", bytes, FILE_MODE_READ);
  char name[DB_NAME_SIZE];
  DB_GetInfo(file, nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(std::string(name), std::string(31, 'q'));
  FILE_Close(&file);
}

TEST_F(DbHeaderTest, TheRecordCountComesFromTheHeader) {
  FileRef* file = OpenWith("count.pdb", BuildDatabase({{"a"}, {"b"}, {"c"}}));
  EXPECT_EQ(DB_NumRecords(file), 3);
  EXPECT_EQ(DB_NumRecords(nullptr), 0);
  // An empty file has no header to take a count from and gives 0, as a null file does.
  FileRef* empty = CreateEmpty("empty.pdb");
  EXPECT_EQ(DB_NumRecords(empty), 0);
  FILE_Close(&empty);
  FILE_Close(&file);
}

}  // namespace
