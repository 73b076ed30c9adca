// A file opened for update is changed as a whole: under a locked scratch
// copy that the commit renames over it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "file_fixture.h"

namespace {

constexpr char kName[] = "table.dat";
// Thirteen bytes, with "the" at offset 0 and "old" at offset 4, so a three-letter write at either
// place swaps one whole word. The expected strings in the tests depend on this layout.
constexpr char kOld[] = "the old bytes";

class FileChangeTest : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // write below would run with paths that were never set up.
    if (HasFatalFailure()) return;
    WriteFile(Path(), kOld);
  }

  void TearDown() override {
    // Children left over from a test that stopped early are ended and reaped before the base class
    // removes the folder they work in; otherwise they would sit in pause() after the test.
    for (pid_t child : children_) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    FileLayerTest::TearDown();
  }

  fs::path Path() const { return ProgramFolder() / kName; }
  fs::path ScratchPath() const { return ProgramFolder() / (std::string(kName) + ".saving"); }
  std::string OnDisk() const { return ReadFile(Path()); }

  // Moves the object's position to the end of the file, which is why WriteAt seeks for itself
  // before each write.
  static std::string ReadAll(FileRef* file) {
    std::string bytes(size_t(FILE_Size(file)), '\0');
    FILE_Seek(file, 0, 0);
    EXPECT_EQ(FILE_Read(file, bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    return bytes;
  }

  // True only when every byte was taken, so a refused write and a short one both count as failure.
  static bool WriteAt(FileRef* file, int32_t at, const std::string& bytes) {
    FILE_Seek(file, at, 0);
    return FILE_Write(file, bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size());
  }

  // A second process that starts a change of the file and then waits, as a
  // process does in the middle of its work; it holds the change until it
  // is killed. Returns once the change is under way.
  pid_t ChangeInAnotherProcess() {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      FileRef* file = nullptr;
      // The write is what starts the change: opening for update alone leaves no scratch copy
      // behind.
      const bool began = FILE_Open(&file, 0, "!", kName, FILE_MODE_UPDATE) == ERR_NONE && WriteAt(file, 0, "CHILD");
      const char answer = began ? 'y' : 'n';
      (void)!write(ready[1], &answer, 1);
      // The child must not return into the test runner, where it would run the fixture's TearDown
      // on the folders it shares with the parent. _exit also skips the exit handlers inherited
      // through fork.
      pause();
      _exit(0);
    }
    // Recorded before the answer is checked, so TearDown ends the child even if it could not begin
    // its change.
    children_.push_back(child);
    // With the parent's write end closed, a child that dies without answering gives end of file,
    // and the read below returns 0 instead of blocking.
    close(ready[1]);
    char answer = 0;
    EXPECT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    EXPECT_EQ(answer, 'y');
    return child;
  }

  // Waiting until the child is reaped ensures that its descriptors and locks are gone on return.
  // The pid is then forgotten, since TearDown could otherwise signal an unrelated process that was
  // given the same number.
  void Kill(pid_t child) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::erase(children_, child);
  }

  std::vector<pid_t> children_;
};

TEST_F(FileChangeTest, AChangeReachesTheFileWhole_WhenCommitted) {
  FileRef* file = Open(kName, FILE_MODE_UPDATE);
  ASSERT_TRUE(WriteAt(file, 4, "NEW"));
  // The write gives "the NEW bytes", and cutting that to 10 bytes leaves "the NEW by".
  ASSERT_EQ(FILE_SetSize(file, 10), ERR_NONE);
  EXPECT_EQ(OnDisk(), kOld) << "nothing reaches the file before the commit";
  FileRef* reader = Open(kName, FILE_MODE_READ);
  EXPECT_EQ(ReadAll(reader), "the NEW by") << "objects of this program see the change at once";
  ASSERT_EQ(FILE_Commit(file), ERR_NONE);
  EXPECT_EQ(OnDisk(), "the NEW by");
  EXPECT_FALSE(fs::exists(ScratchPath()));
  ASSERT_TRUE(WriteAt(file, 0, "THE"));
  EXPECT_EQ(ReadAll(reader), "THE NEW by") << "a change after a commit is seen too";
  FILE_Close(&reader);
  FILE_Close(&file);
  EXPECT_EQ(OnDisk(), "THE NEW by") << "closing the last object opened for update commits";
}

TEST_F(FileChangeTest, AFileOpenedToBeChangedInPlaceTakesEachWriteAtOnce) {
  FileRef* file = Open(kName, FILE_MODE_UPDATE_IN_PLACE);
  ASSERT_TRUE(WriteAt(file, 0, "THE"));
  EXPECT_EQ(OnDisk(), "THE old bytes");
  EXPECT_FALSE(fs::exists(ScratchPath()));
  FILE_Close(&file);
}

TEST_F(FileChangeTest, TheLastObjectOpenedForUpdateCommitsWhenItCloses) {
  FileRef* first = Open(kName, FILE_MODE_UPDATE);
  FileRef* second = Open(kName, FILE_MODE_UPDATE);
  ASSERT_TRUE(WriteAt(first, 0, "THE"));
  // The second object is still open for update, so this close does not commit; the change stays
  // visible through that object only.
  FILE_Close(&first);
  EXPECT_EQ(OnDisk(), kOld);
  EXPECT_EQ(ReadAll(second), "THE old bytes");
  FILE_Close(&second);
  EXPECT_EQ(OnDisk(), "THE old bytes");
}

TEST_F(FileChangeTest, AnAbandonedChangeLeavesTheFileAsItWasForEveryObject) {
  FileRef* file = Open(kName, FILE_MODE_UPDATE);
  FileRef* reader = Open(kName, FILE_MODE_READ);
  EXPECT_EQ(ReadAll(reader), kOld);
  // 24 bytes over a file of 13, so abandoning has to restore the length as well as the contents.
  ASSERT_TRUE(WriteAt(file, 0, "XXXXXXXXXXXXXXXXXXXXXXXX"));
  EXPECT_EQ(ReadAll(reader).size(), 24u);
  FILE_Abandon(file);
  EXPECT_EQ(ReadAll(file), kOld);
  EXPECT_EQ(ReadAll(reader), kOld);
  EXPECT_FALSE(fs::exists(ScratchPath()));
  FILE_Close(&reader);
  FILE_Close(&file);
  EXPECT_EQ(OnDisk(), kOld);
}

TEST_F(FileChangeTest, TheScratchCopyOfAProcessKilledMidChangeGoesAtTheNextOpen) {
  Kill(ChangeInAnotherProcess());
  EXPECT_EQ(OnDisk(), kOld);
  // SIGKILL gives the child no chance to clean up, so its copy is still there for the next open to
  // remove.
  ASSERT_TRUE(fs::exists(ScratchPath()));
  FileRef* file = Open(kName, FILE_MODE_UPDATE);
  EXPECT_FALSE(fs::exists(ScratchPath()));
  EXPECT_EQ(ReadAll(file), kOld);
  ASSERT_TRUE(WriteAt(file, 0, "THE"));
  FILE_Close(&file);
  EXPECT_EQ(OnDisk(), "THE old bytes");
}

TEST_F(FileChangeTest, WhileAnotherProcessChangesTheFileItsWritesHereAreRefused) {
  const pid_t child = ChangeInAnotherProcess();
  // The open itself succeeds while the other process holds the change; the refusal comes with the
  // first write or size change.
  FileRef* file = Open(kName, FILE_MODE_UPDATE);
  EXPECT_FALSE(WriteAt(file, 0, "MINE"));
  EXPECT_NE(FILE_SetSize(file, 2), ERR_NONE);
  EXPECT_TRUE(fs::exists(ScratchPath())) << "the other process's copy is not taken from it";
  Kill(child);
  // The same object can write once the holder is dead, with no reopening. "MINE" covers "the " and
  // gives "MINEold bytes".
  EXPECT_TRUE(WriteAt(file, 0, "MINE"));
  FILE_Close(&file);
  EXPECT_EQ(OnDisk(), "MINEold bytes");
}

TEST_F(FileChangeTest, AFileThatAnotherProgramPutInPlaceIsNotOverwrittenFromAnOldView) {
  FileRef* file = Open(kName, FILE_MODE_UPDATE);
  const fs::path theirs = ProgramFolder() / "theirs.tmp";
  WriteFile(theirs, "their new file");
  // The name now leads to a different file from the one opened above, so a copy built from the old
  // view would wipe out the new contents.
  fs::rename(theirs, Path());
  EXPECT_FALSE(WriteAt(file, 0, "MINE"));
  FILE_Close(&file);
  EXPECT_EQ(OnDisk(), "their new file");
}

TEST_F(FileChangeTest, ACommitThatCannotPutTheCopyInPlaceFailsAndKeepsTheFile) {
  FileRef* file = Open(kName, FILE_MODE_UPDATE);
  ASSERT_TRUE(WriteAt(file, 0, "THE"));
  // Takes away the source of the commit's rename to make it fail. The pending change is then
  // dropped, and reads return the old bytes.
  fs::remove(ScratchPath());
  EXPECT_EQ(FILE_Commit(file), ERR_FILE_WRITE);
  EXPECT_EQ(ReadAll(file), kOld);
  FILE_Close(&file);
  EXPECT_EQ(OnDisk(), kOld);
}

TEST_F(FileChangeTest, ADeleteOrRenameOfAFileUnderChangeTakesTheChangedFile) {
  FileRef* file = Open(kName, FILE_MODE_UPDATE);
  ASSERT_TRUE(WriteAt(file, 0, "THE"));
  // The pending "THE" was never committed explicitly, yet it has to arrive under the new name,
  // with no scratch copy left under the old one.
  ASSERT_EQ(FILE_Rename(0, "!", kName, "!", "moved.dat"), ERR_NONE);
  EXPECT_EQ(ReadFile(ProgramFolder() / "moved.dat"), "THE old bytes");
  EXPECT_FALSE(fs::exists(ScratchPath()));
  FILE_Close(&file);
}

TEST_F(FileChangeTest, ReplaceTakesTheNameInOneStepWhereRenameRefuses) {
  WriteFile(ProgramFolder() / "fresh.dat", "fresh");
  EXPECT_NE(FILE_Rename(0, "!", "fresh.dat", "!", kName), ERR_NONE);
  EXPECT_EQ(OnDisk(), kOld);
  ASSERT_EQ(FILE_Replace(0, "!", "fresh.dat", "!", kName), ERR_NONE);
  EXPECT_EQ(OnDisk(), "fresh");
  EXPECT_FALSE(fs::exists(ProgramFolder() / "fresh.dat"));
  EXPECT_NE(FILE_Replace(0, "!", "missing.dat", "!", kName), ERR_NONE);
  EXPECT_EQ(OnDisk(), "fresh");
}

TEST_F(FileChangeTest, ReplaceNeverPutsAFileInPlaceOfALinkOrAFolder) {
  const fs::path outside = root_ / "outside.txt";
  WriteFile(outside, "outside");
  fs::create_symlink(outside, ProgramFolder() / "link.dat");
  fs::create_directory(ProgramFolder() / "folder.dat");
  for (const char* target : {"link.dat", "folder.dat"}) {
    // Written anew for each target, so that a refusal cannot be due to a missing source.
    WriteFile(ProgramFolder() / "fresh.dat", "fresh");
    EXPECT_NE(FILE_Replace(0, "!", "fresh.dat", "!", target), ERR_NONE) << target;
  }
  EXPECT_TRUE(fs::is_symlink(ProgramFolder() / "link.dat"));
  EXPECT_TRUE(fs::is_directory(ProgramFolder() / "folder.dat"));
  EXPECT_EQ(ReadFile(outside), "outside");
}

TEST_F(FileChangeTest, OnTheCardALinkUnderTheScratchNameIsNeverFollowed) {
  const fs::path outside = root_ / "outside.txt";
  WriteFile(outside, "outside the card");
  WriteFile(card_ / kName, kOld);
  // The link occupies the name the scratch copy needs, so the change cannot start: the write
  // fails, and neither the link's target nor the card's file is altered.
  fs::create_symlink(outside, card_ / (std::string(kName) + ".saving"));
  FileRef* file = Open(kName, FILE_MODE_UPDATE, 2, "/");
  EXPECT_FALSE(WriteAt(file, 0, "THE"));
  FILE_Close(&file);
  EXPECT_EQ(ReadFile(outside), "outside the card");
  EXPECT_EQ(ReadFile(card_ / kName), kOld);
}

}  // namespace
