/*
 * Starts the file layer on made-up program files and checks what it keeps, reports and gives up
 * again. Damage to the resource trailer shows as a message on stderr while FILE_Init still returns
 * ERR_NONE. Starts are counted, so a test that wants another program file looked at must shut the
 * layer down first. The later tests print through the TEXT debug channel and read back the files
 * it leaves on the volumes.
 */
#include <gtest/gtest.h>

#include <string>

#include "file_fixture.h"
#include "machine/listener.h"

namespace {

constexpr char kNoResources[] =
    "[Error] Cannot read resource data.  Make sure the program is in main memory, not an external storage card.\n";

// High byte first: 32 becomes 00 00 00 20. The braces build the string from four chars, so zero
// bytes stay in it.
std::string BigEndian32(uint32_t value) {
  return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// Bodies, a directory at `offset` of `size` bytes, and the trailer.
std::string ProgramWithStream(const std::string& directory, uint32_t offset, uint32_t size) {
  // With a 32-byte directory the file is 4 + 32 + 12 bytes: the directory fills 4 to 35 and the
  // trailer starts at 36.
  return "BODY" + directory + "TRES" + BigEndian32(offset) + BigEndian32(size);
}

class FileInit : public FileTestBase {
 protected:
  // Starts the layer on a program file and returns what it said on stderr.
  std::string Start(const std::string& bytes) {
    testing::internal::CaptureStderr();
    SetProgramFile(bytes);
    // EXPECT, because ASSERT cannot stand in a function that returns a value; the capture is also
    // ended after a failure.
    EXPECT_EQ(FILE_Init(), ERR_NONE);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(FileInit, ReadsTheResourceDirectoryBehindTheTrailer) {
  const std::string directory(32, 'd');
  EXPECT_EQ(Start(ProgramWithStream(directory, 4, 32)), "");
  uint32_t size = 0;
  const uint8_t* bytes = FILE_ResourceDirectory(&size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(size, 32u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), directory);
  EXPECT_STREQ(FILE_ProgramPath(), (root_ / "bin" / "quillometer").c_str());
}

TEST_F(FileInit, AFileWithoutAStreamIsQuietlyWithoutResources) {
  EXPECT_EQ(Start("just a program, no trailer"), "");
  // Starts at 1 so that the 0 below must come from the call.
  uint32_t size = 1;
  EXPECT_EQ(FILE_ResourceDirectory(&size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST_F(FileInit, ADamagedTrailerIsReportedAndIgnored) {
  const std::string directory(32, 'd');
  const std::string damaged[] = {
      ProgramWithStream(directory, 4000, 32),        // the directory past the end
      ProgramWithStream(directory, 4, 0xFFFFFFF0u),  // far larger than the file
      ProgramWithStream(directory, 4, 30),           // not whole entries
      ProgramWithStream(directory, 30, 32),          // running into the trailer
  };
  for (const std::string& bytes : damaged) {
    EXPECT_EQ(Start(bytes), kNoResources);
    EXPECT_EQ(FILE_ResourceDirectory(nullptr), nullptr);
    // Without this the next FILE_Init would only count another use and keep the state of the
    // earlier file.
    FILE_Shutdown();
  }
}

TEST_F(FileInit, AMissingOrEmptyProgramFileIsReported) {
  EXPECT_EQ(Start(""), kNoResources);
  FILE_Shutdown();
  testing::internal::CaptureStderr();
  PLAT_ProgramFileSet((root_ / "nowhere" / "quillometer").c_str());
  EXPECT_EQ(FILE_Init(), ERR_NONE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kNoResources);
  EXPECT_EQ(FILE_VolumeCount(), 3);  // the program runs on
}

TEST_F(FileInit, FurtherStartsOnlyCountUses) {
  Start("x");
  EXPECT_EQ(FILE_Init(), ERR_NONE);
  // Ends one of two uses, so the volumes stay; the next shutdown ends the last.
  FILE_Shutdown();
  EXPECT_EQ(FILE_VolumeCount(), 3);
  EXPECT_EQ(FILE_CardVolume(), 2);
  FILE_Shutdown();
  EXPECT_EQ(FILE_VolumeCount(), 0);
  EXPECT_EQ(FILE_CardVolume(), FILE_NO_VOLUME);
  EXPECT_EQ(SYS_Broadcast(FCC("EJCT"), 0, 0), ERR_CORE_UNHANDLED) << "the card listener is gone";
}

TEST_F(FileInit, TheProgramFolderIsNamedAfterTheProgramFile) {
  SetProgramFile("x", "timeclock.bin");
  ASSERT_EQ(FILE_Init(), ERR_NONE);
  EXPECT_TRUE(fs::is_directory(data_ / "timeclock"));
  char path[FILE_PATH_MAX + 1];
  ASSERT_EQ(FILE_BuildPath(0, path, "!", "a", false), ERR_NONE);
  EXPECT_EQ(std::string(path), (data_ / "timeclock" / "a").string());
}

class FileTextChannelTest : public FileLayerTest {
 protected:
  static ErrCode Print(int16_t startVolume, int16_t line, const char* text) {
    return DBG_Print(FCC("TEXT"), 0, startVolume, line, "%s", text);
  }
};

TEST_F(FileTextChannelTest, LinesGoToTheProgramFolderInCrLf) {
  const fs::path file = ProgramFolder() / "KOBL Debug Output.txt";
  EXPECT_EQ(Print(0, 0, "one\ntwo"), ERR_NONE);  // the same line number as the last one: no line feed
  EXPECT_EQ(ReadFile(file), "one\r\ntwo");
  Print(0, 0, " more");
  Print(0, 1, "next");
  Print(0, -1, "a");
  Print(0, -1, "b");
  // A changed line number puts a bare line feed before the text, and -1 does so even when
  // repeated; only line feeds inside the text become CR LF.
  EXPECT_EQ(ReadFile(file), "one\r\ntwo more\nnext\na\nb");
}

TEST_F(FileTextChannelTest, TheStartVolumeChoosesTheFolder) {
  EXPECT_EQ(Print(1, -1, "docs"), ERR_NONE);
  EXPECT_EQ(ReadFile(documents_ / "KOBL Debug Output.txt"), "\ndocs");
  EXPECT_EQ(Print(5, -1, "card"), ERR_NONE);  // 5 modulo 3
  EXPECT_EQ(ReadFile(card_ / "KOBL Debug Output.txt"), "\ncard");
}

TEST_F(FileTextChannelTest, WithoutTheFileLayerTheLinesAreDropped) {
  FILE_Shutdown();
  EXPECT_EQ(Print(0, -1, "lost"), ERR_NONE);
  EXPECT_FALSE(fs::exists(ProgramFolder() / "KOBL Debug Output.txt"));
}

class FileTextChannelWithoutCardTest : public FileTextChannelTest {
  CardFolder card() const override { return CardFolder::kNamedButMissing; }
};

TEST_F(FileTextChannelWithoutCardTest, AVolumeThatCannotTakeTheFileFails) {
  // Volume 2 is the card, whose folder is missing here. This is an error, unlike printing with the
  // layer shut down, which returns ERR_NONE.
  EXPECT_EQ(Print(2, -1, "nowhere"), ERR_DBG_NOT_STARTED);
}

}  // namespace
