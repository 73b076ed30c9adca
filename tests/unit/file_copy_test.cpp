/*
 * Checks copying of byte ranges and of whole files against real files that the fixture sets up.
 * Each test writes known contents, runs the copy through open file references or volume and folder
 * names, then compares return codes, positions, sizes and the resulting bytes. The progress test
 * also goes through a global list that its callback fills.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_fixture.h"

namespace {

using FileCopyTest = FileLayerTest;

struct ProgressCall {
  int32_t total, done;
  uintptr_t user;
  int32_t last;
  bool operator==(const ProgressCall&) const = default;
};
// Record is a plain function with no object to write to, so its calls collect here; a test must
// clear the list before it copies.
std::vector<ProgressCall> g_calls;

void Record(int32_t total, int32_t done, uintptr_t user, int32_t last) { g_calls.push_back({total, done, user, last}); }

constexpr char kTwenty[] = "ABCDEFGHIJKLMNOPQRST";

// The letters make misplaced bytes visible: moving 10 bytes from 2 to 5 puts CDEFGHIJKL over
// FGHIJKLMNO and leaves PQRST.
struct OverlapCase {
  const char* what;
  int32_t from, to, count;
  std::string expected;
};

TEST_F(FileCopyTest, MovesInsideOneFileWithoutOverwritingUnreadBytes) {
  const OverlapCase cases[] = {
      {"later and past the end", 0, 10, 20, std::string("ABCDEFGHIJ") + kTwenty},
      {"later inside", 2, 5, 10, "ABCDECDEFGHIJKLPQRST"},
      {"earlier", 6, 1, 10, "AGHIJKLMNOPLMNOPQRST"},
      {"far past the end", 18, 25, 2, std::string(kTwenty) + std::string(5, '\0') + "ST"},
  };
  // Chunks of 3 and 7 split the overlapping moves into several steps, where a wrong order would
  // reread bytes already replaced; 8192 takes each move in one step.
  for (int32_t chunk : {3, 7, 8192}) {
    for (const OverlapCase& c : cases) {
      WriteFile(ProgramFolder() / "move", kTwenty);
      FileRef* file = Open("move", FILE_MODE_UPDATE);
      // A position other than 0 shows that the copy puts it back.
      FILE_Seek(file, 4, 0);
      ASSERT_EQ(FILE_CopyBytes(file, file, c.from, c.to, c.count, nullptr, chunk, nullptr), ERR_NONE) << c.what;
      EXPECT_EQ(FILE_Tell(file), 4) << c.what;
      EXPECT_EQ(FILE_Size(file), int32_t(c.expected.size())) << c.what;
      FILE_Close(&file);
      EXPECT_EQ(ReadFile(ProgramFolder() / "move"), c.expected) << c.what << " in chunks of " << chunk;
    }
  }
}

TEST_F(FileCopyTest, CopiesBetweenFilesAndRestoresTheirPositions) {
  WriteFile(ProgramFolder() / "from", kTwenty);
  WriteFile(ProgramFolder() / "to", "..........");
  FileRef* from = Open("from", FILE_MODE_READ);
  FileRef* to = Open("to", FILE_MODE_UPDATE);
  FILE_Seek(from, 3, 0);
  char buffer[4];
  // Six bytes through a 4-byte buffer take two rounds, 4 and then 2, and extend the target from 10
  // to 14 bytes.
  ASSERT_EQ(FILE_CopyBytes(from, to, 5, 8, 6, buffer, sizeof buffer, nullptr), ERR_NONE);
  EXPECT_EQ(FILE_Tell(from), 3);
  EXPECT_EQ(FILE_Tell(to), 0);
  EXPECT_EQ(FILE_CopyBytes(from, to, 0, 0, 0, nullptr, 0, nullptr), ERR_NONE);
  // Only 5 bytes remain after offset 15. The dots expected at the start of the target below also
  // prove that this failed copy wrote none of them.
  EXPECT_EQ(FILE_CopyBytes(from, to, 15, 0, 10, nullptr, 8, nullptr), ERR_FILE_SHORT_READ);
  EXPECT_EQ(FILE_CopyBytes(from, to, -1, 0, 10, nullptr, 8, nullptr), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(FILE_CopyBytes(from, from, 0, 0, 1, nullptr, 8, nullptr), ERR_FILE_WRITE);  // read only
  FILE_Close(&to);
  FILE_Close(&from);
  EXPECT_EQ(ReadFile(ProgramFolder() / "to").substr(0, 14), "........FGHIJK");
}

TEST_F(FileCopyTest, ProgressIsReportedAtTheStartAfterEveryChunkAndAtTheEnd) {
  WriteFile(ProgramFolder() / "from", kTwenty);
  FileRef* from = Open("from", FILE_MODE_READ);
  FileRef* to = Open("to", FILE_MODE_WRITE);
  // With bases 100 and 1000, the 20 bytes give a total of 120, and chunks of 8, 8 and 4 bring done
  // to 1008, 1016 and 1020.
  const FileProgress progress{Record, 0, 100, 77, 1000};
  g_calls.clear();
  ASSERT_EQ(FILE_CopyBytes(from, to, 0, 0, 20, nullptr, 8, &progress), ERR_NONE);
  FILE_Close(&to);
  FILE_Close(&from);
  const std::vector<ProgressCall> expected = {
      {120, 1000, 77, 100},   // the start: the total base last
      {120, 1008, 77, 988},   // done base less the bytes still to move
      {120, 1016, 77, 996},
      {120, 1020, 77, 1000},
      {120, 1020, 77, 1000},  // the end
  };
  EXPECT_EQ(g_calls, expected);
}

TEST_F(FileCopyTest, CopyTakesWholeFilesAcrossVolumesWithoutCutting) {
  WriteFile(ProgramFolder() / "log.pdb", std::string(20000, 'L'));
  WriteFile(card_ / "log.pdb", std::string(25000, 'o'));
  // The target is 5000 bytes longer than the source, and that tail must survive.
  ASSERT_EQ(FILE_Copy(0, "!", "log.pdb", 2, "/", "log.pdb", nullptr), ERR_NONE);
  EXPECT_EQ(ReadFile(card_ / "log.pdb"), std::string(20000, 'L') + std::string(5000, 'o'));
  ASSERT_EQ(FILE_Copy(2, "/", "log.pdb", FILE_RAM_DISK, "/", "copy", nullptr), ERR_NONE);
  FileRef* copy = Open("copy", FILE_MODE_READ, FILE_RAM_DISK, "/");
  EXPECT_EQ(FILE_Size(copy), 25000);
  FILE_Close(&copy);
  // A source that can't be opened must not leave an empty target behind.
  EXPECT_EQ(FILE_Copy(0, "!", "missing", 1, "/", "x", nullptr), ERR_FILE_OPEN);
  EXPECT_FALSE(fs::exists(documents_ / "x"));
  EXPECT_EQ(FILE_Copy(4, "!", "log.pdb", 1, "/", "x", nullptr), ERR_FILE_BAD_VOLUME);
}

}  // namespace
