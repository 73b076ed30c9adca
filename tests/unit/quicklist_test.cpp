// The quick notes and activity codes databases: names, header stamp,
// reverse storage order, the move of the older notes name, the default
// codes of a new codes database and the rewrite of a list from edited text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "file/dbase.h"
#include "big_endian_bytes.h"
#include "file_fixture.h"
#include "growth_limit.h"
#include "history/quicklist.h"
#include "res_stream.h"
#include "source.h"
#include "stream.h"

namespace {

// The current and the older notes names differ only in underscores against spaces, so both files
// can lie in the program folder at once. Each name without its extension is also the name inside
// the database header.
constexpr char kNotesFile[] = "Quillometer_Quick_Notes.PDB";
constexpr char kOlderNotesFile[] = "Quillometer Quick Notes.PDB";
constexpr char kCodesFile[] = "Quillometer_Activities.PDB";

// A database file written from the layout alone; records are stored as
// given, NULs included only where the caller puts them.
std::string DatabaseBytes(const std::string& name, const std::vector<std::string>& records,
                          const char* typeAndCreator = "DATAxxxx") {
  // The layout is a 78-byte header, 8 bytes per record entry and 2 bytes of gap, all zero at
  // first. With one record the data therefore starts at 78 + 8 + 2 = 88.
  std::string bytes(78 + 8 * records.size() + 2, '\0');
  bytes.replace(0, name.size(), name);
  // Exactly 8 characters must be given: replace puts in the whole string, so a shorter or longer
  // one would shift every field behind it.
  bytes.replace(60, 8, typeAndCreator);
  PutBig(bytes, 76, uint32_t(records.size()), 2);
  for (size_t i = 0; i < records.size(); ++i) {
    // The offset is taken before the record is appended, so it is where the record will begin. Two
    // records of 13 and 5 bytes get the offsets 96 and 109.
    PutBig(bytes, 78 + 8 * i, uint32_t(bytes.size()), 4);
    bytes += records[i];
  }
  return bytes;
}

// The records of a database file in storage order, read by the layout.
std::vector<std::string> StoredRecords(const std::string& bytes) {
  std::vector<std::string> records;
  const size_t count = GetBig(bytes, 76, 2);
  for (size_t i = 0; i < count; ++i) {
    const size_t offset = GetBig(bytes, 78 + 8 * i, 4);
    // The layout stores no record lengths. A record ends where the next one begins, and the last
    // one ends with the file, so stray bytes at the end would show up in it.
    const size_t end = i + 1 < count ? GetBig(bytes, 78 + 8 * (i + 1), 4) : bytes.size();
    records.push_back(bytes.substr(offset, end - offset));
  }
  return records;
}

// Reads a list through the public calls, in the order shown to the user. A refused item becomes
// "?", and an item reported as read but never written shows as "untouched", so either one fails
// the comparison. Items of 128 characters or more would come back cut.
std::vector<std::string> Items(QuickListKind kind) {
  std::vector<std::string> items;
  const int32_t count = QLIST_Count(kind);
  for (int32_t i = 0; i < count; ++i) {
    char item[128] = "untouched";
    items.push_back(QLIST_Item(kind, i, item, sizeof item) >= 0 ? item : "?");
  }
  return items;
}

class QuickListTest : public FileTestBase {
 protected:
  void SetUp() override {
    FileTestBase::SetUp();
    // An ASSERT that fails in the base SetUp only leaves that function, so the failure has to be
    // looked for here before going on.
    if (HasFatalFailure()) return;
    StreamBuilder stream;
    // hC03 is missing: hC04 must never be reached.
    const char* codes[] = {"A100 Activity", "A101 Planning", "A102 Research"};
    for (uint32_t i = 0; i < 3; ++i) {
      // Gives hC00, hC01 and hC02, with the closing NUL that makes the array usable as a string.
      const char name[5] = {'h', 'C', '0', char('0' + i), '\0'};
      stream.AddString(2000 + i, codes[i]).Name(RES_TYPE_STRING, FCC(name), 2000 + i);
    }
    stream.AddString(2004, "Z999 Beyond the gap").Name(RES_TYPE_STRING, FCC("hC04"), 2004);
    const Bytes program = stream.Build();
    SetProgramFile(std::string(program.begin(), program.end()));
    ASSERT_EQ(FILE_Init(), ERR_NONE);
  }

  fs::path PathOf(const char* file) const { return ProgramFolder() / file; }
  std::string BytesOf(const char* file) const { return ReadFile(PathOf(file)); }
  void Write(const char* file, const std::string& bytes) const { WriteFile(PathOf(file), bytes); }
};

// ---------------------------------------------------------------------------
// The databases

TEST_F(QuickListTest, EachListIsItsOwnStampedDatabase) {
  const struct {
    QuickListKind kind;
    const char* file;
    const char* innerName;
    // Five characters hold the four of the type and a NUL, so the field serves both FCC and the
    // comparison with the file's bytes.
    const char type[5];
  } cases[] = {
      {QLIST_NOTES, kNotesFile, "Quillometer_Quick_Notes", "Note"},
      {QLIST_CODES, kCodesFile, "Quillometer_Activities", "Code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    FileRef* file = nullptr;
    ASSERT_EQ(QLIST_Open(c.kind, &file), 0);
    ASSERT_NE(file, nullptr);
    char name[DB_NAME_SIZE] = {};
    uint16_t attributes = 0;
    FourCharCode type = 0, creator = 0;
    EXPECT_EQ(DB_GetInfo(file, nullptr, name, &attributes, nullptr, nullptr, nullptr, nullptr, &type, &creator),
              ERR_NONE);
    // The database is closed first, so that the bytes compared below are those on disk and not
    // what the open file reports.
    FILE_Close(&file);
    EXPECT_STREQ(name, c.innerName);
    EXPECT_EQ(type, FCC(c.type));
    EXPECT_EQ(creator, FCC("Qlmr"));
    EXPECT_TRUE(attributes & DB_ATTR_BACKUP);
    const std::string bytes = BytesOf(c.file);
    // Type and creator take bytes 60 to 67. The size is asserted because substr throws when it
    // starts past the end.
    ASSERT_GE(bytes.size(), 68u);
    EXPECT_EQ(bytes.substr(60, 4), c.type);
    EXPECT_EQ(bytes.substr(64, 4), "Qlmr");
  }
}

TEST_F(QuickListTest, AnExistingDatabaseIsRestampedAndKeepsItsRecords) {
  // The length 5 counts the literal's own NUL into the record. The type and creator written here
  // differ from the expected ones, so the stamps read below can only come from the opening.
  Write(kNotesFile, DatabaseBytes("Quillometer_Quick_Notes", {std::string("kept", 5)}, "DATAxxxx"));
  FileRef* file = nullptr;
  ASSERT_EQ(QLIST_Open(QLIST_NOTES, &file), 0);
  uint16_t attributes = 0;
  FourCharCode type = 0, creator = 0;
  DB_GetInfo(file, nullptr, nullptr, &attributes, nullptr, nullptr, nullptr, nullptr, &type, &creator);
  FILE_Close(&file);
  EXPECT_EQ(type, QLIST_NOTES_DB_TYPE);
  EXPECT_EQ(creator, QLIST_DB_CREATOR);
  EXPECT_TRUE(attributes & DB_ATTR_BACKUP);
  EXPECT_EQ(Items(QLIST_NOTES), std::vector<std::string>{"kept"});
}

TEST_F(QuickListTest, ADamagedDatabaseIsRefusedAndLeftAsItWas) {
  std::string damaged = DatabaseBytes("Quillometer_Quick_Notes", {std::string("x", 2)});
  PutBig(damaged, 78, 0x7FFFFFFF, 4);  // a data offset past the end
  Write(kNotesFile, damaged);
  // A pointer that is neither null nor a real file: finding it null afterwards proves that the
  // failed open cleared it. It must not be used as a file.
  FileRef* file = reinterpret_cast<FileRef*>(&damaged);
  EXPECT_EQ(QLIST_Open(QLIST_NOTES, &file), QLIST_FAILED);
  EXPECT_EQ(file, nullptr);
  // Counting has no failure value of its own: a database that cannot be opened counts as 0, while
  // reading an item and rewriting the list return QLIST_FAILED.
  EXPECT_EQ(QLIST_Count(QLIST_NOTES), 0);
  char item[8] = "x";
  EXPECT_EQ(QLIST_Item(QLIST_NOTES, 0, item, sizeof item), QLIST_FAILED);
  EXPECT_STREQ(item, "");
  EXPECT_EQ(QLIST_SetFromText(QLIST_NOTES, "new\n"), QLIST_FAILED);
  // Compared last, so that it covers the open, the count, the item and the rewrite tried above.
  EXPECT_EQ(BytesOf(kNotesFile), damaged);
}

TEST_F(QuickListTest, BadArgumentsAreRefused) {
  EXPECT_EQ(QLIST_Open(QLIST_NOTES, nullptr), QLIST_FAILED);
  FileRef* file = nullptr;
  EXPECT_EQ(QLIST_Open(QuickListKind(7), &file), QLIST_FAILED);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(QLIST_Count(QuickListKind(-1)), 0);
  EXPECT_EQ(QLIST_SetFromText(QuickListKind(2), "a\n"), QLIST_FAILED);
  EXPECT_EQ(QLIST_Item(QLIST_NOTES, 0, nullptr, 10), QLIST_FAILED);

  ASSERT_EQ(QLIST_SetFromText(QLIST_NOTES, "one\ntwo\n"), 2);
  EXPECT_EQ(QLIST_SetFromText(QLIST_NOTES, nullptr), QLIST_FAILED);
  EXPECT_EQ(Items(QLIST_NOTES), (std::vector<std::string>{"one", "two"})) << "a null text changes nothing";
  // With two items stored, -1 lies before the list, 2 is the first index past it, and 70000 does
  // not fit the two bytes in which the layout keeps its record count.
  for (const int32_t index : {-1, 2, 70000}) {
    char item[8] = "x";
    EXPECT_EQ(QLIST_Item(QLIST_NOTES, index, item, sizeof item), QLIST_FAILED) << index;
    EXPECT_STREQ(item, "");
  }
}

TEST_F(QuickListTest, AListThatCannotBeStoredWholeLeavesTheOldOne) {
  ASSERT_EQ(QLIST_SetFromText(QLIST_NOTES, "one\ntwo\n"), 2);
  const std::string longer = std::string(4000, 'x') + "\n" + std::string(4000, 'y') + "\n";
  {
    // 6000 lies between the size of one item, 4000 characters, and that of both, 8000. The limit
    // lives only in this block, so the old list is read back without it.
    const GrowthLimit growth(6000);
    EXPECT_EQ(QLIST_SetFromText(QLIST_NOTES, longer.c_str()), QLIST_FAILED);
  }
  EXPECT_EQ(Items(QLIST_NOTES), (std::vector<std::string>{"one", "two"}));
}

// ---------------------------------------------------------------------------
// Order and items

TEST_F(QuickListTest, TheLastRecordIsShownFirst) {
  // The middle record lacks its NUL; it still reads as its bytes.
  Write(kNotesFile, DatabaseBytes("Quillometer_Quick_Notes",
                                  {std::string("stored first", 13), "no terminator", std::string("stored last", 12)}));
  // Item i is record count - 1 - i: of three records, item 0 is record 2.
  EXPECT_EQ(Items(QLIST_NOTES), (std::vector<std::string>{"stored last", "no terminator", "stored first"}));

  ASSERT_EQ(QLIST_SetFromText(QLIST_NOTES, "top\nmiddle\nbottom\n"), 3);
  // The rewrite stores the last line first and gives every record its NUL: "bottom" takes 7 bytes
  // and "top" 4.
  EXPECT_EQ(StoredRecords(BytesOf(kNotesFile)),
            (std::vector<std::string>{std::string("bottom", 7), std::string("middle", 7), std::string("top", 4)}));
  EXPECT_EQ(Items(QLIST_NOTES), (std::vector<std::string>{"top", "middle", "bottom"}));
}

TEST_F(QuickListTest, AnItemIsCutToTheBuffer) {
  ASSERT_EQ(QLIST_SetFromText(QLIST_NOTES, "Telephone call\n"), 1);
  char item[6] = "xxxxx";
  // The result is the length after the cut, not that of the whole item: 6 bytes hold 5 characters
  // and the NUL.
  EXPECT_EQ(QLIST_Item(QLIST_NOTES, 0, item, sizeof item), 5);
  EXPECT_STREQ(item, "Telep");
  char single[1] = {'x'};
  // Room for the NUL alone is still a success, with length 0, and not QLIST_FAILED.
  EXPECT_EQ(QLIST_Item(QLIST_NOTES, 0, single, sizeof single), 0);
  EXPECT_EQ(single[0], '\0');
}

// ---------------------------------------------------------------------------
// The older notes name

TEST_F(QuickListTest, TheOlderNotesDatabaseMovesToTheCurrentName) {
  Write(kOlderNotesFile, DatabaseBytes("Quillometer Quick Notes", {std::string("from before", 12)}));
  EXPECT_EQ(Items(QLIST_NOTES), std::vector<std::string>{"from before"});
  EXPECT_FALSE(fs::exists(PathOf(kOlderNotesFile)));
  ASSERT_TRUE(fs::exists(PathOf(kNotesFile)));
  // The name in the header changes along with the file name. The 24 bytes are the 23 characters
  // and the NUL behind them.
  EXPECT_EQ(BytesOf(kNotesFile).substr(0, 24), std::string("Quillometer_Quick_Notes", 24));
}

TEST_F(QuickListTest, WithoutTheOlderDatabaseNothingIsMoved) {
  // Counting is enough to create the database, which is why the current file exists two lines on.
  EXPECT_EQ(QLIST_Count(QLIST_NOTES), 0);
  EXPECT_FALSE(fs::exists(PathOf(kOlderNotesFile)));
  EXPECT_TRUE(fs::exists(PathOf(kNotesFile)));
}

TEST_F(QuickListTest, TheOlderDatabaseNeverReplacesACurrentOne) {
  const std::string older = DatabaseBytes("Quillometer Quick Notes", {std::string("older", 6)});
  Write(kOlderNotesFile, older);
  Write(kNotesFile, DatabaseBytes("Quillometer_Quick_Notes", {std::string("current", 8)}));
  EXPECT_EQ(Items(QLIST_NOTES), std::vector<std::string>{"current"});
  EXPECT_EQ(BytesOf(kOlderNotesFile), older);
}

TEST_F(QuickListTest, OnlyTheNotesAreMoved) {
  const std::string older = DatabaseBytes("Quillometer Quick Notes", {std::string("older", 6)});
  Write(kOlderNotesFile, older);
  // Called only for its effect: it opens the codes list, which must neither touch the older notes
  // nor create the current ones.
  QLIST_Count(QLIST_CODES);
  EXPECT_EQ(BytesOf(kOlderNotesFile), older);
  EXPECT_FALSE(fs::exists(PathOf(kNotesFile)));
}

// ---------------------------------------------------------------------------
// Default codes

TEST_F(QuickListTest, ANewCodesDatabaseGetsTheDefaultsUpToTheFirstMissingName) {
  EXPECT_EQ(Items(QLIST_CODES), (std::vector<std::string>{"A100 Activity", "A101 Planning", "A102 Research"}));
  // The defaults are stored in reverse like any other list, so the last code is the first record:
  // 13 characters and a NUL.
  EXPECT_EQ(StoredRecords(BytesOf(kCodesFile)).front(), std::string("A102 Research", 14));
  EXPECT_EQ(Items(QLIST_CODES).size(), 3u) << "a second use adds nothing";
}

TEST_F(QuickListTest, AnEmptiedCodesDatabaseStaysEmpty) {
  ASSERT_EQ(QLIST_Count(QLIST_CODES), 3);
  // The defaults belong to the creation of the file, not to an empty list. The next count opens an
  // existing database with no records and must not fill it again.
  EXPECT_EQ(QLIST_SetFromText(QLIST_CODES, ""), 0);
  EXPECT_EQ(QLIST_Count(QLIST_CODES), 0);
}

TEST_F(QuickListTest, AnExistingCodesDatabaseGetsNoDefaults) {
  Write(kCodesFile, DatabaseBytes("Quillometer_Activities", {std::string("X001 Mine", 10)}));
  EXPECT_EQ(Items(QLIST_CODES), std::vector<std::string>{"X001 Mine"});
}

TEST_F(QuickListTest, TheNotesGetNoDefaults) { EXPECT_EQ(QLIST_Count(QLIST_NOTES), 0); }

// ---------------------------------------------------------------------------
// Rewriting from the editor's text

TEST_F(QuickListTest, TheEditedTextReplacesTheList) {
  // Lines end at a line feed, a carriage return before it is dropped, and the last line counts
  // even without an end. Empty lines give no item, but a line of spaces does, with its spaces
  // kept.
  const struct {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"a\nb\nc\n", {"a", "b", "c"}},
      {"a\nb\nc", {"a", "b", "c"}},
      {"\n\nfirst\n\n\nsecond\n\n", {"first", "second"}},
      {"A102 Research\r\n\r\nE104 Fax\r\n", {"A102 Research", "E104 Fax"}},
      {"  \n", {"  "}},
      {"\r\n\n\r\n", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Every case starts from one stored item, so that the texts without items must also be seen to
    // remove something.
    ASSERT_EQ(QLIST_SetFromText(QLIST_NOTES, "left over\n"), 1);
    EXPECT_EQ(QLIST_SetFromText(QLIST_NOTES, c.text), int32_t(c.items.size()));
    EXPECT_EQ(Items(QLIST_NOTES), c.items);
  }
}

// ---------------------------------------------------------------------------
// The shipped defaults

class QuickListShippedTest : public FileTestBase {
 protected:
  void SetUp() override {
    FileTestBase::SetUp();
    if (HasFatalFailure()) return;
    const rescomp::BuildSettings settings{"1.00.00", "03/01/10-09:54"};
    // Climbs from this source file through unit and tests to the project's root, so the result
    // does not depend on the working directory.
    const fs::path strings = fs::path(__FILE__).parent_path().parent_path().parent_path() / "resources" / "strings.res";
    // Four bytes stand in front of the stream, and their number is passed to AssembleStream so
    // that it knows where in the program file the stream begins.
    std::string program = "code";
    const rescomp::Bytes stream = rescomp::AssembleStream(rescomp::CompileSourceFile(strings.string(), settings),
                                                          settings, uint32_t(program.size()));
    program.append(stream.begin(), stream.end());
    SetProgramFile(program);
    ASSERT_EQ(FILE_Init(), ERR_NONE);
  }
};

TEST_F(QuickListShippedTest, FirstUseGivesTheSeventyOneCodesInResourceOrder) {
  const std::vector<std::string> items = Items(QLIST_CODES);
  // Asserted, since the fixed positions below would otherwise index past the end of a shorter
  // list.
  ASSERT_EQ(items.size(), 71u);
  EXPECT_EQ(items.front(), "A100 Activity");
  EXPECT_EQ(items[2], "A102 Research");
  EXPECT_EQ(items[12], "E100 Expense");
  EXPECT_EQ(items[37], "L100 Case Admin");
  EXPECT_EQ(items.back(), "L530 Oral Argument");
}

}  // namespace
