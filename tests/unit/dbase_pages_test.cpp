// The file layer's read pages, which every database pass goes through:
// whatever object writes a file, every object open on it reads what the
// file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "dbase_fixture.h"

namespace {

using DbFilePagesTest = DbTest;

// Reads up to n bytes from an absolute position. The result is cut to what was really read, so it
// is shorter near the end of the file and empty past it or on a failed read.
std::string ReadAt(FileRef* file, int32_t at, int32_t n) {
  std::string bytes(size_t(n), '\0');
  FILE_Seek(file, at, 0);
  bytes.resize(size_t(std::max(FILE_Read(file, bytes.data(), n), 0)));
  return bytes;
}

// The string is the model of what the file should hold. Writes and size changes go through the
// first object only, and reads through either. The fixed seed repeats the same steps on each run.
TEST_F(DbFilePagesTest, ARandomMixOfReadsWritesAndCutsThroughTwoObjects) {
  std::string model = PatternRecord(1, 150000);
  WriteFile(PathOf("mixed"), model);
  FileRef* files[2] = {Open("mixed", FILE_MODE_UPDATE), Open("mixed", FILE_MODE_READ)};
  std::mt19937 random(99);
  for (int step = 0; step < 3000; ++step) {
    FileRef* reader = files[random() % 2];
    const auto at = int32_t(random() % (model.size() + 40000));
    // Mostly small pieces, now and then one that goes straight to the file.
    const auto n = int32_t(random() % 10 == 0 ? 1 + random() % 70000 : 1 + random() % 300);
    switch (random() % 8) {
      case 0: {
        const std::string bytes = PatternRecord(step, size_t(n));
        FILE_Seek(files[0], at, 0);
        ASSERT_EQ(FILE_Write(files[0], bytes.data(), n), n);
        if (size_t(at) > model.size()) model.resize(size_t(at), '\0');
        // The replaced part is clipped at the model's end: 30 bytes at 90 in a model of 100
        // replace 10 and grow it to 120.
        model.replace(size_t(at), std::min(size_t(n), model.size() - size_t(at)), bytes);
        break;
      }
      case 1:
        // The new size may lie below or above the old one; growth must read as zeros.
        ASSERT_EQ(FILE_SetSize(files[0], at), ERR_NONE);
        model.resize(size_t(at), '\0');
        break;
      default: {
        const std::string expected = size_t(at) < model.size() ? model.substr(size_t(at), size_t(n)) : "";
        ASSERT_EQ(ReadAt(reader, at, n), expected) << "step " << step;
        // A read that starts past the end moves nothing, so the position stays where the seek put
        // it.
        ASSERT_EQ(FILE_Tell(reader), at + int32_t(expected.size()));
      }
    }
    ASSERT_EQ(FILE_Size(files[1]), int32_t(model.size())) << "step " << step << " at " << at << " n " << n;
  }
  FILE_Close(&files[0]);
  FILE_Close(&files[1]);
  EXPECT_EQ(Contents("mixed"), model);
}

TEST_F(DbFilePagesTest, ByteByByteToTheEndAndPastIt) {
  WriteFile(PathOf("bytes"), "abc");
  FileRef* file = Open("bytes", FILE_MODE_UPDATE);
  std::string read;
  // A negative result marks the end, which is why the byte is held in a wider signed type.
  for (int16_t byte; (byte = FILE_ReadByte(file)) >= 0;) read += char(byte);
  EXPECT_EQ(read, "abc");
  EXPECT_EQ(FILE_Tell(file), 3);
  ASSERT_EQ(FILE_Write(file, "de", 2), 2);  // at the end, after reading to it
  EXPECT_EQ(ReadAt(file, 0, 10), "abcde");
  FILE_Seek(file, 10, 0);
  ASSERT_EQ(FILE_Write(file, "z", 1), 1);  // past the end: a gap of zeros
  // Five bytes are present before the seek to 10, so bytes 5 to 9 become zeros and "z" is the
  // eleventh byte.
  EXPECT_EQ(ReadAt(file, 3, 20), std::string("de\0\0\0\0\0z", 8));
  FILE_Close(&file);
}

TEST_F(DbFilePagesTest, AWriteOnlyFileStillFailsItsReads) {
  FileRef* file = Open("writeonly", FILE_MODE_WRITE);
  ASSERT_EQ(FILE_Write(file, "12345", 5), 5);
  FILE_Seek(file, 0, 0);
  char byte = 0;
  EXPECT_EQ(FILE_Read(file, &byte, 1), 0);
  // After the failed read the position is reported as -1, yet the seek that follows still returns
  // 0.
  EXPECT_EQ(FILE_Tell(file), -1);
  EXPECT_EQ(FILE_Seek(file, 0, 1), 0);
  FILE_Close(&file);
}

}  // namespace
