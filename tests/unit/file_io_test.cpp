/*
 * Runs the file calls against real folders and the RAM disk, and compares the results with what is
 * on disk. Most tests prepare files directly with WriteFile, act through a FileRef or a volume,
 * directory and name, and read back with ReadFile after FILE_Close. Volume 0 is the data folder, 1
 * the documents and 2 the card, while FILE_RAM_DISK keeps its content in the layer and differs in
 * write mode and in cutting. The last fixture leaves the card's folder out, to show which error
 * each call gives and that the card works as soon as the folder exists.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "machine/listener.h"

namespace {

using FileIoTest = FileLayerTest;

// Sizes the buffer by the file's length, reads from the start and shrinks the buffer to the count
// really read, so a short read shows up in a comparison. The position is left at the end of what
// was read.
std::string ReadAll(FileRef* file) {
  std::string bytes(size_t(FILE_Size(file)), '\0');
  FILE_Seek(file, 0, 0);
  bytes.resize(size_t(FILE_Read(file, bytes.data(), int32_t(bytes.size()))));
  return bytes;
}

TEST_F(FileIoTest, WriteModeKeepsTheBytesPastTheWrittenEnd) {
  WriteFile(ProgramFolder() / "keep.txt", "0123456789");
  // Write mode opens at position 0 and does not truncate: two bytes written over ten leave the
  // last eight in place.
  FileRef* file = Open("keep.txt", FILE_MODE_WRITE);
  EXPECT_EQ(FILE_Size(file), 10);
  EXPECT_EQ(FILE_Tell(file), 0);
  EXPECT_EQ(FILE_Write(file, "ab", 2), 2);
  FILE_Close(&file);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(ReadFile(ProgramFolder() / "keep.txt"), "ab23456789");
}

TEST_F(FileIoTest, ReadModeNeedsTheFileWhileTheOthersCreateIt) {
  FileRef* file = nullptr;
  EXPECT_EQ(FILE_Open(&file, 0, "!", "missing", FILE_MODE_READ), ERR_FILE_OPEN);
  EXPECT_EQ(file, nullptr);
  for (FileMode mode : {FILE_MODE_WRITE, FILE_MODE_UPDATE}) {
    // The mode's number goes into the name, so each mode meets a file that does not exist yet.
    const std::string name = "new" + std::to_string(mode);
    file = Open(name.c_str(), mode);
    EXPECT_EQ(FILE_Size(file), 0);
    FILE_Close(&file);
    EXPECT_TRUE(fs::exists(ProgramFolder() / name));
  }
  // A folder is no file.
  fs::create_directories(ProgramFolder() / "folder");
  EXPECT_EQ(FILE_Open(&file, 0, "!", "folder", FILE_MODE_READ), ERR_FILE_OPEN);
}

TEST_F(FileIoTest, TenFilesAtMostAndTheEleventhEvictsNothing) {
  std::vector<FileRef*> files;
  for (int i = 0; i < 10; ++i) files.push_back(Open(("f" + std::to_string(i)).c_str(), FILE_MODE_UPDATE));
  FileRef* eleventh = nullptr;
  EXPECT_EQ(FILE_Open(&eleventh, 0, "!", "f10", FILE_MODE_UPDATE), ERR_FILE_OPEN);
  // The RAM disk's file counts against the same limit of ten as files in folders.
  EXPECT_EQ(FILE_Open(&eleventh, FILE_RAM_DISK, "/", "r", FILE_MODE_WRITE), ERR_FILE_OPEN);
  // Every one of the ten still takes a write, so the refused opens closed none of them to make
  // room.
  for (FileRef* file : files) EXPECT_EQ(FILE_Write(file, "x", 1), 1);
  FILE_Close(&files[3]);
  EXPECT_EQ(FILE_Open(&eleventh, 0, "!", "f10", FILE_MODE_UPDATE), ERR_NONE);
  FILE_Close(&eleventh);
  // The fourth entry is already null from the close above, so FILE_Close has to accept a pointer
  // to a null file.
  for (FileRef*& file : files) FILE_Close(&file);
}

TEST_F(FileIoTest, ARescanFreesTheSlotsAndOpenFilesStayUsable) {
  std::vector<FileRef*> files;
  for (int i = 0; i < 10; ++i) files.push_back(Open(("f" + std::to_string(i)).c_str(), FILE_MODE_UPDATE));
  // After this broadcast the ten open files no longer fill the table, so one more opens. The old
  // references must still write and close correctly, although they have lost their slots.
  SYS_Broadcast(FCC("INSR"), 0, 0);
  FileRef* more = Open("more", FILE_MODE_UPDATE);
  EXPECT_EQ(FILE_Write(files[0], "still", 5), 5);
  FILE_Close(&more);
  for (FileRef*& file : files) FILE_Close(&file);
  EXPECT_EQ(ReadFile(ProgramFolder() / "f0"), "still");
}

TEST_F(FileIoTest, SeekReturnsThePositionBeforeTheCall) {
  WriteFile(ProgramFolder() / "hundred", std::string(100, 'h'));
  FileRef* file = Open("hundred", FILE_MODE_READ);
  // The origins are 0 for the start, 1 for the current position and 2 for the end. Here 100 - 12
  // gives 88, while the return value is the 0 from before the move; to learn the new position, a
  // caller needs FILE_Tell.
  EXPECT_EQ(FILE_Seek(file, -12, 2), 0);
  EXPECT_EQ(FILE_Tell(file), 88);
  EXPECT_EQ(FILE_Seek(file, 2, 1), 88);
  EXPECT_EQ(FILE_Tell(file), 90);
  EXPECT_EQ(FILE_Seek(file, -200, 1), 90);  // before the start: stays
  EXPECT_EQ(FILE_Tell(file), 90);
  EXPECT_EQ(FILE_Seek(file, 5, 0), 90);
  EXPECT_EQ(FILE_Seek(file, 0, 7), 5);      // no such origin
  EXPECT_EQ(FILE_Tell(file), 5);
  FILE_Close(&file);
}

TEST_F(FileIoTest, ReadsAndWritesMoveThePositionAndTheLength) {
  FileRef* file = Open("data", FILE_MODE_UPDATE);
  EXPECT_EQ(FILE_Write(file, "abcdef", 6), 6);
  EXPECT_EQ(FILE_Size(file), 6);
  // Seeking past the end is allowed and does not lengthen the file by itself. The byte written at
  // 10 makes the length 11, and the gap at 6 to 9 reads back as zeros.
  FILE_Seek(file, 10, 0);
  EXPECT_EQ(FILE_WriteByte(file, 'z'), ERR_NONE);
  EXPECT_EQ(FILE_Size(file), 11);
  EXPECT_EQ(FILE_Tell(file), 11);
  // At the end of the file the result is -1, which no byte value can be mistaken for.
  EXPECT_EQ(FILE_ReadByte(file), -1);
  FILE_Seek(file, 1, 0);
  char two[2];
  EXPECT_EQ(FILE_Read(file, two, 2), 2);
  EXPECT_EQ(std::string(two, 2), "bc");
  EXPECT_EQ(FILE_ReadByte(file), 'd');
  EXPECT_EQ(FILE_Read(file, two, 0), 0);
  EXPECT_EQ(FILE_Read(nullptr, two, 2), 0);
  EXPECT_EQ(ReadAll(file), std::string("abcdef\0\0\0\0z", 11));
  FILE_Close(&file);
}

TEST_F(FileIoTest, AFailedReadLeavesThePositionUnknownUntilTheNextSeek) {
  FileRef* file = Open("writeonly", FILE_MODE_WRITE);
  EXPECT_EQ(FILE_Write(file, "12345", 5), 5);
  char byte;
  // A file opened in write mode cannot be read. The failure returns 0 bytes, just like the end of
  // a file, but it also makes FILE_Tell answer -1 until a seek finds the position again.
  EXPECT_EQ(FILE_Read(file, &byte, 1), 0);
  EXPECT_EQ(FILE_Tell(file), -1);
  EXPECT_EQ(FILE_Seek(file, 0, 1), 5);  // the platform tells where it is
  EXPECT_EQ(FILE_Tell(file), 5);
  FILE_Close(&file);
}

TEST_F(FileIoTest, SetSizeCutsAndExtendsAndKeepsThePosition) {
  WriteFile(ProgramFolder() / "sized", "0123456789");
  FileRef* file = Open("sized", FILE_MODE_UPDATE);
  FILE_Seek(file, 8, 0);
  // The position 8 now lies beyond the new end at 4 and is not pulled back. Growing to 6 then adds
  // two zeros instead of bringing back the old "45", and the refused size of -1 changes nothing.
  EXPECT_EQ(FILE_SetSize(file, 4), ERR_NONE);
  EXPECT_EQ(FILE_Size(file), 4);
  EXPECT_EQ(FILE_Tell(file), 8);
  EXPECT_EQ(FILE_SetSize(file, 6), ERR_NONE);
  EXPECT_EQ(FILE_SetSize(file, -1), ERR_FILE_FAILED);
  FILE_Close(&file);
  EXPECT_EQ(ReadFile(ProgramFolder() / "sized"), std::string("0123\0\0", 6));
}

TEST_F(FileIoTest, PrintfWritesTheWholeTextWithoutItsNul) {
  FileRef* file = Open("printed", FILE_MODE_WRITE);
  EXPECT_EQ(FILE_Printf(file, nullptr, 0, "%s=%ld;", "total", 42), ERR_NONE);
  char buffer[8];
  EXPECT_EQ(FILE_Printf(file, buffer, sizeof buffer, "%s|", "cut to seven"), ERR_NONE);
  EXPECT_EQ(FILE_Printf(file, nullptr, 0, "%s", "end"), ERR_NONE);
  FILE_Close(&file);
  EXPECT_EQ(ReadFile(ProgramFolder() / "printed"), "total=42;cut to|end");
}

TEST_F(FileIoTest, NamesThatReachOutsideTheirFolderAreRefused) {
  // This file lies beside the program folder, exactly where "../outside" would lead, so a call
  // that let the name through would find or change it.
  WriteFile(data_ / "outside", "secret");
  for (const char* name : {"../outside", "..", ".", "a/b", "a\\b", ""}) {
    FileRef* file = nullptr;
    EXPECT_EQ(FILE_Open(&file, 0, "!", name, FILE_MODE_UPDATE), ERR_FILE_BAD_NAME) << name;
    EXPECT_EQ(FILE_Exists(0, "!", name), 0) << name;
    EXPECT_EQ(FILE_Delete(0, "!", name), ERR_FILE_BAD_NAME) << name;
    EXPECT_EQ(FILE_MakeDir(0, "!", name), ERR_FILE_BAD_NAME) << name;
    EXPECT_EQ(FILE_Rename(0, "!", name, "!", "x"), ERR_FILE_BAD_NAME) << name;
    // The source is valid here, so the refusal can only come from the new name. Both names of a
    // rename are checked, as is the target of a copy below.
    EXPECT_EQ(FILE_Rename(0, "/", "outside", "!", name), ERR_FILE_BAD_NAME) << name;
    char out[FILE_PATH_MAX + 1];
    EXPECT_EQ(FILE_CleanName(0, "!", name, out), ERR_FILE_BAD_NAME) << name;
    EXPECT_EQ(FILE_Copy(0, "/", "outside", 0, "!", name, nullptr), ERR_FILE_BAD_NAME) << name;
  }
  EXPECT_EQ(ReadFile(data_ / "outside"), "secret");
  // The program's own complete paths keep their separators.
  EXPECT_EQ(FILE_Exists(0, ":", (data_ / "outside").c_str()), 1);
  // Only the name argument is held to one plain component; the directory argument may still climb
  // with "..".
  EXPECT_EQ(FILE_Exists(0, "!/../", "outside"), 1);
}

TEST_F(FileIoTest, DeleteExistsAndMakeDir) {
  WriteFile(ProgramFolder() / "gone", "x");
  EXPECT_EQ(FILE_Exists(0, "!", "gone"), 1);
  EXPECT_EQ(FILE_Delete(0, "!", "gone"), ERR_NONE);
  EXPECT_EQ(FILE_Exists(0, "!", "gone"), 0);
  EXPECT_EQ(FILE_Delete(0, "!", "gone"), ERR_FILE_FAILED);

  EXPECT_EQ(FILE_DirExists(0, "!/CARDSYNC/"), 0);
  EXPECT_EQ(FILE_MakeDir(0, "!", "CARDSYNC"), ERR_NONE);
  EXPECT_TRUE(fs::is_directory(ProgramFolder() / "CARDSYNC"));
  EXPECT_EQ(FILE_DirExists(0, "!/CARDSYNC/"), 1);
  // A folder that is already there is an error, so callers that only need it to exist should ask
  // FILE_DirExists first.
  EXPECT_EQ(FILE_MakeDir(0, "!", "CARDSYNC"), ERR_FILE_WRITE);
  EXPECT_EQ(FILE_MakeDir(0, "!", "a:b"), ERR_FILE_BAD_NAME);
  EXPECT_EQ(FILE_Delete(0, "!", "CARDSYNC"), ERR_FILE_FAILED);  // folders are not deleted as files
  for (const char* bare : {"!", ":", "^", "~"}) EXPECT_EQ(FILE_DirExists(1, bare), 1) << bare;
}

TEST_F(FileIoTest, CleanNameOpensTheFileAndRepairsItsName) {
  WriteFile(ProgramFolder() / " a:b", "x");
  char out[FILE_PATH_MAX + 1];
  // The leading blank and the colon each become an underscore. The name is repaired only after the
  // file has been opened, which is why a missing file fails below.
  EXPECT_EQ(FILE_CleanName(0, "!", " a:b", out), ERR_NONE);
  EXPECT_STREQ(out, "_a_b");
  EXPECT_EQ(FILE_CleanName(0, "!", "missing", out), ERR_FILE_OPEN);
}

TEST_F(FileIoTest, VolumeTable) {
  struct Case {
    VolumeIndex volume;
    uint32_t flags;
    const char* label;
  };
  const Case cases[] = {
      {FILE_RAM_DISK, 0x8E7760, "RAMDISK"},
      {0, 0x8E776F, "Application Data"},
      {1, 0x8E776F, "My Documents"},
      {2, 0x8E776F, "Storage Card"},
  };
  EXPECT_EQ(FILE_VolumeCount(), 3);
  for (const Case& c : cases) {
    char label[32];
    EXPECT_EQ(FILE_VolumeFlags(c.volume), c.flags) << c.volume;
    ASSERT_EQ(FILE_VolumeDefaultLabel(c.volume, label, sizeof label), ERR_NONE);
    EXPECT_STREQ(label, c.label);
    // No volume here has a VOLUME.NAM, so the call fails but still fills the buffer with the
    // default label. Callers may show the text whatever the result.
    EXPECT_EQ(FILE_VolumeLabel(c.volume, label, sizeof label), ERR_FAILED);
    EXPECT_STREQ(label, c.label);
  }
  EXPECT_EQ(FILE_VolumeFlags(3), 0u);
  char label[32];
  EXPECT_EQ(FILE_VolumeDefaultLabel(3, label, sizeof label), ERR_FILE_BAD_VOLUME);
  // The fixture only names this folder and never creates it, so it must have been made during the
  // start.
  EXPECT_TRUE(fs::is_directory(documents_));
}

TEST_F(FileIoTest, VolumeSpaceOfTheFoldersButNotOfTheRamDisk) {
  // The call is expected to give -1 or more for used and free, so -2 left in place would show that
  // it never wrote them.
  int32_t used = -2, free = -2, total = -2;
  ASSERT_EQ(FILE_VolumeSpace(0, &used, &free, &total), ERR_NONE);
  EXPECT_GE(used, -1);
  EXPECT_GE(free, -1);
  EXPECT_NE(total, 0);
  if (used >= 0 && free >= 0 && total >= 0) {
    // Widened to 64 bits because two large 32-bit values could overflow when added.
    EXPECT_LE(int64_t(used) + free, total);
  }
  EXPECT_EQ(FILE_VolumeSpace(1, nullptr, nullptr, nullptr), ERR_NONE);
  EXPECT_EQ(FILE_VolumeSpace(FILE_RAM_DISK, &used, &free, &total), ERR_FILE_FAILED);
  EXPECT_EQ(FILE_VolumeSpace(5, &used, &free, &total), ERR_FILE_BAD_VOLUME);
}

// Builds a VOLUME.NAM: four bytes, a skip count, that many filler bytes, the label's length in
// bytes and its 16-bit characters, all numbers high byte first. With a skip of 3, an 11-character
// label has length 22 and the file 33 bytes. `cutBytes` removes bytes from the end without
// correcting the length, so the file promises more than it holds.
std::string VolumeName(uint16_t skip, const std::u16string& label, size_t cutBytes = 0) {
  std::string bytes = "HEAD";
  bytes += char(skip >> 8);
  bytes += char(skip & 0xFF);
  bytes += std::string(skip, 's');
  const size_t length = label.size() * 2;
  bytes += char(length >> 8);
  bytes += char(length & 0xFF);
  for (char16_t c : label) {
    bytes += char(c >> 8);
    bytes += char(c & 0xFF);
  }
  bytes.resize(bytes.size() - cutBytes);
  return bytes;
}

TEST_F(FileIoTest, VolumeLabelComesFromVolumeNam) {
  WriteFile(card_ / "VOLUME.NAM", VolumeName(3, u"Trip \u20AC card"));
  char label[64];
  ASSERT_EQ(FILE_VolumeLabel(2, label, sizeof label), ERR_NONE);
  // U+20AC becomes 0xAC because the high byte is dropped. Below, a buffer of 5 takes four
  // characters and the NUL.
  EXPECT_STREQ(label, "Trip \xAC card");  // the low byte of each character
  ASSERT_EQ(FILE_VolumeLabel(2, label, 5), ERR_NONE);
  EXPECT_STREQ(label, "Trip");
}

TEST_F(FileIoTest, HostileVolumeNamGivesTheDefaultLabel) {
  // The second file promises 20 bytes of characters and holds 16.
  const std::string hostile[] = {
      VolumeName(0xFFFF, u"x").substr(0, 40),  // a skip far past the end
      VolumeName(0, u"long label", 4),         // characters past the end
      "HEA",                                   // not even the count
  };
  for (const std::string& bytes : hostile) {
    WriteFile(documents_ / "VOLUME.NAM", bytes);
    // With size 3 only two characters are wanted, and the cut label does hold those. The file must
    // still be rejected as a whole, giving "My" from the default label rather than "lo".
    for (uint16_t size : {uint16_t(64), uint16_t(3)}) {  // also when the part read would be there
      char label[64];
      EXPECT_EQ(FILE_VolumeLabel(1, label, size), ERR_FAILED);
      EXPECT_EQ(std::string(label), std::string("My Documents").substr(0, size - 1));
    }
  }
}

TEST_F(FileIoTest, RamDiskHoldsOneFileByName) {
  FileRef* file = Open("scratch", FILE_MODE_WRITE, FILE_RAM_DISK, "/");
  EXPECT_EQ(FILE_Write(file, "hello world", 11), 11);
  // As in a folder, writing past the end fills the gap: bytes 11 to 19 become zeros and the length
  // 21.
  FILE_Seek(file, 20, 0);
  EXPECT_EQ(FILE_Write(file, "!", 1), 1);
  FILE_Close(&file);

  FileRef* other = nullptr;
  EXPECT_EQ(FILE_Open(&other, FILE_RAM_DISK, "/", "another", FILE_MODE_READ), ERR_FILE_OPEN);
  // Update mode keeps the content of the file just closed, while opening under another name has
  // failed above.
  file = Open("scratch", FILE_MODE_UPDATE, FILE_RAM_DISK, "/");
  EXPECT_EQ(ReadAll(file), std::string("hello world\0\0\0\0\0\0\0\0\0!", 21));
  EXPECT_EQ(FILE_Seek(file, -1, 2), 21);
  EXPECT_EQ(FILE_SetSize(file, 30), ERR_FILE_FAILED);  // only cutting
  // The seek left the position at 20, and cutting pulls it back to the new end at 5. A file in a
  // folder keeps its position in the same case.
  EXPECT_EQ(FILE_SetSize(file, 5), ERR_NONE);
  EXPECT_EQ(FILE_Tell(file), 5);
  EXPECT_EQ(FILE_Size(file), 5);
  FILE_Seek(file, 8, 0);
  EXPECT_EQ(FILE_Write(file, "X", 1), 1);
  // Bytes 5 to 7 held " wo" before the cut. Writing at 8 has to clear them, or old content would
  // reappear in the gap.
  EXPECT_EQ(ReadAll(file), std::string("hello\0\0\0X", 9));  // the cut bytes do not come back
  FILE_Close(&file);

  EXPECT_EQ(FILE_Exists(FILE_RAM_DISK, "/", "scratch"), 1);
  EXPECT_EQ(FILE_Delete(FILE_RAM_DISK, "/", "another"), ERR_FILE_OPEN);
  EXPECT_EQ(FILE_Delete(FILE_RAM_DISK, "/", "scratch"), ERR_NONE);
  EXPECT_EQ(FILE_Exists(FILE_RAM_DISK, "/", "scratch"), 0);
}

TEST_F(FileIoTest, RamDiskWriteModeStartsAfresh) {
  FileRef* file = Open("one", FILE_MODE_WRITE, FILE_RAM_DISK, "/");
  FILE_Write(file, "first", 5);
  FILE_Close(&file);
  // There is room for one file, so opening "two" for writing discards "one" and its bytes. This
  // differs from folders, where write mode keeps the old content.
  file = Open("two", FILE_MODE_WRITE, FILE_RAM_DISK, "/");
  EXPECT_EQ(FILE_Size(file), 0);
  FILE_Close(&file);
  EXPECT_EQ(FILE_Exists(FILE_RAM_DISK, "/", "one"), 0);
  EXPECT_EQ(FILE_Rename(FILE_RAM_DISK, "/", "two", "/", "three"), ERR_NONE);
  EXPECT_EQ(FILE_Exists(FILE_RAM_DISK, "/", "three"), 1);
}

TEST_F(FileIoTest, ClosingForgetsTheDatabaseCacheOwners) {
  FileRef* file = Open("db", FILE_MODE_UPDATE);
  FileRef* countOwner = file;
  FileRef* windowOwner = file;
  // The layer keeps the addresses of these two variables and sets them to null when the file they
  // hold is closed, so a cache cannot go on using a dead FileRef.
  FILE_SetCacheOwners(&countOwner, &windowOwner);
  EXPECT_EQ(FILE_VolumeOf(file), 0);
  EXPECT_STREQ(FILE_NameOf(file), "db");
  EXPECT_EQ(*FILE_HeldRecord(file), -1);
  EXPECT_EQ(*FILE_DatabaseKind(file), 0);
  FILE_Close(&file);
  EXPECT_EQ(countOwner, nullptr);
  EXPECT_EQ(windowOwner, nullptr);
  // The addresses point at locals of this test and must be withdrawn before it returns, or a later
  // close could write through them.
  FILE_SetCacheOwners(nullptr, nullptr);
  EXPECT_EQ(FILE_VolumeOf(nullptr), FILE_NO_VOLUME);
  EXPECT_EQ(FILE_DatabaseKind(nullptr), nullptr);
}

TEST_F(FileIoTest, LongNamesAreKeptToThirtyOneCharacters) {
  const std::string name(40, 'n');
  // Only the name kept in the FileRef is cut, from 40 characters to 31. The file on disk has the
  // full name, so FILE_NameOf cannot be relied on to open a long-named file again.
  FileRef* file = Open(name.c_str(), FILE_MODE_WRITE);
  EXPECT_EQ(std::string(FILE_NameOf(file)), std::string(FILE_NAME_MAX, 'n'));
  FILE_Close(&file);
  EXPECT_TRUE(fs::exists(ProgramFolder() / name));
}

// A record database header: the name field, then zeros, with the type and
// creator codes filled in.
std::string Database(const std::string& innerName, uint16_t attributes = 0x0008) {
  std::string bytes(80, '\0');
  bytes.replace(0, innerName.size(), innerName);
  bytes[32] = char(attributes >> 8);
  bytes[33] = char(attributes & 0xFF);
  bytes.replace(60, 8, "DataQlmr");
  return bytes;
}

std::string InnerName(const fs::path& path) {
  // Building the string from c_str() stops at the first NUL, which ends the name field and leaves
  // out the rest of the header.
  const std::string bytes = FileTestBase::ReadFile(path);
  return std::string(bytes.c_str());
}

TEST_F(FileIoTest, RenamingADatabaseRenamesItInsideWhenTheNamesMatched) {
  struct Case {
    const char* inner;
    uint16_t attributes;
    const char* expected;
  };
  // The inner name changes only if it equals the old file name without its extension. Attributes
  // 0x0009 differ from 0x0008 in the lowest bit alone, and that is enough to leave the name
  // untouched.
  const Case cases[] = {
      {"Accounts", 0x0008, "Budget 2024"},  // the new file name without ".pdb"
      {"accounts", 0x0008, "Budget 2024"},  // no regard to case
      {"Other name", 0x0008, "Other name"},
      {"Accounts", 0x0009, "Accounts"},     // a resource database keeps its name
  };
  for (const Case& c : cases) {
    WriteFile(ProgramFolder() / "Accounts.PDB", Database(c.inner, c.attributes));
    ASSERT_EQ(FILE_Rename(0, "!", "Accounts.PDB", "!", "Budget 2024.pdb"), ERR_NONE) << c.inner;
    EXPECT_FALSE(fs::exists(ProgramFolder() / "Accounts.PDB"));
    EXPECT_EQ(InnerName(ProgramFolder() / "Budget 2024.pdb"), c.expected) << c.inner;
    EXPECT_EQ(ReadFile(ProgramFolder() / "Budget 2024.pdb").size(), 80u);
    // The next round renames to the same target, and a rename onto an existing file is refused.
    fs::remove(ProgramFolder() / "Budget 2024.pdb");
  }
}

TEST_F(FileIoTest, RenameMatchesBlanksOfTheInnerNameAsUnderscores) {
  WriteFile(ProgramFolder() / "My_Log.pdb", Database("My Log"));
  // "My Log" matches the file name "My_Log", so the inner name is renewed. The colon turns into an
  // underscore inside the database, while the file on disk keeps it.
  ASSERT_EQ(FILE_Rename(0, "!", "My_Log.pdb", "!", "Log:old.pdb"), ERR_NONE);
  EXPECT_EQ(InnerName(ProgramFolder() / "Log:old.pdb"), "Log_old");
}

TEST_F(FileIoTest, RenameNeverReplacesAndReportsFailure) {
  WriteFile(ProgramFolder() / "a.txt", "a");
  WriteFile(ProgramFolder() / "b.txt", "b");
  // The target is checked for rather than overwritten, so a caller who wants to replace a file has
  // to delete it first.
  EXPECT_EQ(FILE_Rename(0, "!", "a.txt", "!", "b.txt"), ERR_FILE_FAILED);
  EXPECT_EQ(ReadFile(ProgramFolder() / "b.txt"), "b");
  EXPECT_EQ(FILE_Rename(0, "!", "none.txt", "!", "c.txt"), ERR_FILE_FAILED);
  EXPECT_EQ(FILE_Rename(0, "!", "a.txt", "/", "moved.txt"), ERR_NONE);
  EXPECT_EQ(ReadFile(data_ / "moved.txt"), "a");
}

// The card's folder is named but absent: the card is out.
class FileIoWithoutCardTest : public FileLayerTest {
  CardFolder card() const override { return CardFolder::kNamedButMissing; }
};

TEST_F(FileIoWithoutCardTest, EveryOperationOnTheCardFailsUntilItIsThere) {
  FileRef* file = nullptr;
  EXPECT_EQ(FILE_Open(&file, 2, "/", "x", FILE_MODE_UPDATE), ERR_FILE_OPEN);
  EXPECT_FALSE(fs::exists(card_)) << "a missing card must not be made up";
  FileListing* listing = nullptr;
  EXPECT_EQ(FILE_DirOpen(&listing, 2, "/"), ERR_FILE_DIR_EMPTY);
  EXPECT_EQ(FILE_VolumeSpace(2, nullptr, nullptr, nullptr), ERR_FILE_FAILED);
  EXPECT_EQ(FILE_DirExists(2, "/"), 0);
  EXPECT_EQ(FILE_MakeDir(2, "/", "d"), ERR_FILE_WRITE);
  EXPECT_EQ(FILE_Delete(2, "/", "x"), ERR_FILE_FAILED);
  // The source exists and is readable, so the error comes from the target on the absent card.
  EXPECT_EQ(FILE_Copy(0, ":", PLAT_ProgramFile(), 2, "/", "x", nullptr), ERR_FILE_OPEN);
  char label[32];
  EXPECT_EQ(FILE_VolumeLabel(2, label, sizeof label), ERR_FAILED);
  EXPECT_STREQ(label, "Storage Card");
  EXPECT_EQ(FILE_VolumeCount(), 3);

  // No broadcast or new start follows: the same open that failed above succeeds as soon as the
  // folder exists, so its absence is not remembered.
  fs::create_directories(card_);  // the card goes in
  EXPECT_EQ(FILE_Open(&file, 2, "/", "x", FILE_MODE_UPDATE), ERR_NONE);
  FILE_Close(&file);
  EXPECT_TRUE(fs::exists(card_ / "x"));
}

}  // namespace
