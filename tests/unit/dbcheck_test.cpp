// DB_Check against files built here: every way a header can lie about its
// record list, files that are no database at all, and sound ones.
#include "file/dbcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "big_endian_bytes.h"
#include "file_fixture.h"

namespace {

// The record count takes the last two bytes of these 78, so the record list starts right behind
// them. With the two filler bytes the smallest accepted database is 80 bytes long, which is why
// one of 79 is refused below.
constexpr size_t kHeaderSize = 78;
constexpr uint16_t kBackup = 0x0008;
constexpr uint16_t kResource = 0x0001;

// A header claiming `count` records, entries holding `offsets` (10-byte
// entries with the offset at +6 for a resource database), the two filler
// bytes, then filler data up to `length` (or cut to it).
std::string Layout(uint16_t count, const std::vector<uint32_t>& offsets, size_t length, uint16_t attributes = kBackup) {
  // This bit alone sets the entry size, and Sound tests the same bit. If the two disagreed, the
  // offsets Sound computes would no longer meet the data behind the list.
  const bool resource = attributes & kResource;
  const size_t entrySize = resource ? 10 : 8;
  std::string bytes(kHeaderSize, '\0');
  bytes.replace(0, 4, "Test");
  PutBig(bytes, 32, attributes, 2);
  bytes.replace(60, 8, resource ? "applQlmr" : "DataQlmr");
  PutBig(bytes, 76, count, 2);
  for (size_t i = 0; i < offsets.size(); ++i) {
    std::string entry(entrySize, '\0');
    if (resource) entry.replace(0, 4, "tSTR");
    PutBig(entry, resource ? 6 : 0, offsets[i], 4);
    bytes += entry;
  }
  bytes += std::string(2, '\0');
  // Runs last so that `length` is the exact file size whatever the list took. Layout(2, {96, 500},
  // 110) has 78 + 16 + 2 = 96 bytes before this line and gains 14. Layout(3, {}, 96) holds no
  // entries at all, yet its count claims 24 bytes from 78 on, more than the file has.
  bytes.resize(length, '\xA5');
  return bytes;
}

// A sound database with records of these sizes.
std::string Sound(const std::vector<uint32_t>& sizes, uint16_t attributes = kBackup) {
  const uint32_t entrySize = (attributes & kResource) ? 10 : 8;
  // Data starts behind the list and filler. For sizes {12, 0, 30} that is 78 + 24 + 2 = 104, so
  // the offsets are 104, 116 and 116 and the file ends at 146; an empty record shares its offset
  // with the next one.
  uint32_t at = uint32_t(kHeaderSize + entrySize * sizes.size() + 2);
  std::vector<uint32_t> offsets;
  for (uint32_t size : sizes) {
    offsets.push_back(at);
    at += size;
  }
  // `at` has moved past the last record, so it is also the file length. With sizes {5, 0} the last
  // offset, 101, equals that length, and the check has to accept it.
  return Layout(uint16_t(sizes.size()), offsets, at, attributes);
}

std::string Riff(const std::string& rest) { return "RIFF" + rest; }

// Goes through a real file because the verdict depends on the name as well as the bytes: the sound
// bytes of "list.txt" are refused for their extension.
class DbCheckTest : public FileLayerTest {
 protected:
  // DB_Check on these bytes as a file of "!", opened to read.
  ErrCode Check(const std::string& name, const std::string& bytes, std::string* fault) {
    WriteFile(ProgramFolder() / name, bytes);
    FileRef* file = Open(name.c_str(), FILE_MODE_READ);
    // Leaves `fault` as the caller had it, so a file that fails to open is reported with an empty
    // text.
    if (!file) return ERR_FAILED;
    char text[200];
    const ErrCode error = DB_Check(file, text, sizeof text);
    *fault = text;
    FILE_Close(&file);
    return error;
  }
};

// One file and the verdict expected on it. `fault` also decides the error code: empty means
// ERR_NONE, any other text ERR_FILE_NOT_DB.
struct CheckCase {
  const char* label;
  const char* name;
  std::string bytes;
  const char* fault;  // "" for a sound database
};

const std::vector<CheckCase>& Cases() {
  // Several cases sit right on an edge. Two 8-byte entries end the list at 78 + 16 = 94, so offset
  // 93 is its last byte; one entry ends it at 86, so a record may start there when the filler
  // bytes are left out. The name matters too: zero type and creator codes pass in "a.pdb" but not
  // in "plain", which has no extension.
  static const std::vector<CheckCase> cases = {
      {"empty file", "a.pdb", "", "file too short for a database header (0 bytes)"},
      {"truncated header", "a.pdb", Sound({}).substr(0, 50), "file too short for a database header (50 bytes)"},
      {"header without filler", "a.pdb", Sound({}).substr(0, 79), "file too short for a database header (79 bytes)"},
      {"list longer than the file", "a.pdb", Layout(3, {}, 96),
       "record list of 3 entries runs past the end of the file (96 bytes)"},
      {"count 65535 on a small file", "a.pdb", Layout(65535, {}, 100),
       "record list of 65535 entries runs past the end of the file (100 bytes)"},
      {"offsets decrease", "a.pdb", Layout(2, {104, 100}, 110), "record 1: data offset 100 comes before record 0's (104)"},
      {"offset past the end", "a.pdb", Layout(2, {96, 500}, 110),
       "record 1: data offset 500 lies past the end of the file (110 bytes)"},
      {"offset beyond the signed range", "a.pdb", Layout(1, {0xFFFFFFFF}, 100),
       "record 0: data offset 4294967295 lies past the end of the file (100 bytes)"},
      {"offset into the header", "a.pdb", Layout(1, {40}, 100),
       "record 0: data offset 40 lies inside the header or record list"},
      {"offset into the record list", "a.pdb", Layout(2, {93, 100}, 110),
       "record 0: data offset 93 lies inside the header or record list"},
      {"resource entries are ten bytes", "a.prc", Layout(2, {110, 105}, 120, kResource | kBackup),
       "record 1: data offset 105 comes before record 0's (110)"},
      {"RIFF file", "sound.wav", Riff(std::string("\0\0\0\x04WAVEfmt ", 12)),
       "a RIFF file (form type 'WAVE'), not a database"},
      // A database's header starts with its name, which may be "RIFF".
      {"database named RIFF", "a.pdb", Riff(std::string(96, '\0')), ""},
      {"bare RIFF tag", "a.pdb", Riff(""), "a RIFF file, not a database"},
      {"text file", "notes", std::string(100, 'x') + "\n", "a text file, not a database"},
      {"other extension", "list.txt", Sound({4}), "not a database: its name ends in \".txt\""},
      {"zero byte in the codes", "plain", Layout(0, {}, 80).replace(60, 4, std::string(4, '\0')),
       "not a database: its type and creator hold a zero byte"},
      {"second record list", "plain", [] {
         std::string bytes = Sound({});
         // Overwrites the four bytes just before the count at 76. Layout leaves them zero, so this
         // is the only difference from a sound empty database.
         PutBig(bytes, 72, 0x1234, 4);
         return bytes;
       }(),
       "not a database: its next record list is 0x1234, not 0"},
      {"good database", "a.pdb", Sound({12, 0, 30}), ""},
      {"empty database of 78 + 2 bytes", "a.pdb", Sound({}), ""},
      {"empty last record", "a.pdb", Sound({5, 0}), ""},
      {"records without filler bytes", "a.pdb", Layout(1, {86}, 90), ""},
      {"database known by its header", "Accounts", Sound({3, 4}), ""},
      {"resource database", "a.prc", Sound({7, 9}, kResource | kBackup), ""},
  };
  return cases;
}

TEST_F(DbCheckTest, NamesTheFirstFault) {
  for (const CheckCase& c : Cases()) {
    std::string fault;
    const ErrCode error = Check(c.name, c.bytes, &fault);
    const bool sound = c.fault[0] == '\0';
    // The loop runs all cases in one test, so the label in the message is what tells which of them
    // failed.
    EXPECT_EQ(error, sound ? ErrCode(ERR_NONE) : ErrCode(ERR_FILE_NOT_DB)) << c.label << ": " << fault;
    EXPECT_EQ(fault, c.fault) << c.label;
  }
}

TEST_F(DbCheckTest, KeepsThePositionAndTheBytes) {
  const std::string bytes = Layout(2, {96, 500}, 110);
  WriteFile(ProgramFolder() / "a.pdb", bytes);
  FileRef* file = Open("a.pdb", FILE_MODE_READ);
  ASSERT_NE(file, nullptr);
  // Position 13 is neither the start nor the end of the 110 bytes, so a check that rewound the
  // file or left it where it last read would show.
  FILE_Seek(file, 13, 0);
  // The fault text is optional: with a null buffer of size 0 the error code still comes back.
  EXPECT_EQ(DB_Check(file, nullptr, 0), ERR_FILE_NOT_DB);
  EXPECT_EQ(FILE_Tell(file), 13);
  FILE_Close(&file);
  // Read back after the close, so that a write held back until then would be seen as well.
  EXPECT_EQ(ReadFile(ProgramFolder() / "a.pdb"), bytes);
}

TEST_F(DbCheckTest, CutsTheFaultToItsBuffer) {
  WriteFile(ProgramFolder() / "a.pdb", Layout(65535, {}, 100));
  FileRef* file = Open("a.pdb", FILE_MODE_READ);
  ASSERT_NE(file, nullptr);
  char fault[12];
  // The marks make a stray write visible. Given size 8, the check may store seven characters and
  // the terminator, so "record " fills fault[0] to fault[7] and fault[8] must still be '#'.
  std::fill(std::begin(fault), std::end(fault), '#');
  EXPECT_EQ(DB_Check(file, fault, 8), ERR_FILE_NOT_DB);
  EXPECT_STREQ(fault, "record ");
  EXPECT_EQ(fault[8], '#') << "wrote past the size it was given";
  FILE_Close(&file);
}

TEST_F(DbCheckTest, RefusesNoFile) {
  char fault[40];
  // A null file gets an error code of its own and still a text, so a caller can show the fault
  // without testing for this case.
  EXPECT_EQ(DB_Check(nullptr, fault, sizeof fault), ERR_FILE_BAD_VOLUME);
  EXPECT_STREQ(fault, "no file");
}

}  // namespace
