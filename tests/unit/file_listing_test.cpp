/*
 * Checks which directory entries the file layer lists, in what order and with which details, and
 * how a listing ends. Files are put on disk directly, then read through FILE_DirOpen, repeated
 * FILE_DirNext and FILE_DirClose, a sequence List wraps for most tests. The remaining tests call
 * the steps themselves to see the errors for empty folders, bad volumes and exhausted listings.
 * The last one compares links on the card with links in the data folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "machine/timesecs.h"

namespace {

using FileListingTest = FileLayerTest;

struct Entry {
  std::string name;
  int32_t size;
  TimeSecs date;
  uint32_t attributes;
};

// Collects a whole listing. The directory needs at least one listable entry, because FILE_DirOpen
// reports an empty one as an error. If opening fails, `listing` stays null and the first
// FILE_DirNext ends the loop with its own error.
std::vector<Entry> List(VolumeIndex volume, const char* directory) {
  std::vector<Entry> entries;
  FileListing* listing = nullptr;
  EXPECT_EQ(FILE_DirOpen(&listing, volume, directory), ERR_NONE) << directory;
  Entry entry{};
  // Holds the longest name that is listed, 79 characters, and the NUL.
  char name[80];
  uint32_t reserved = 1;
  while (FILE_DirNext(listing, name, &entry.size, &entry.date, &entry.attributes, &reserved) == ERR_NONE) {
    entry.name = name;
    entries.push_back(entry);
    EXPECT_EQ(reserved, 0u);
  }
  FILE_DirClose(&listing);
  EXPECT_EQ(listing, nullptr);
  return entries;
}

std::vector<std::string> Names(const std::vector<Entry>& entries) {
  std::vector<std::string> names;
  for (const Entry& entry : entries) names.push_back(entry.name);
  return names;
}

// Works out the expected date by way of local time, so the test holds in any time zone. The months
// of tm count from 0 and its years from 1900, hence the two additions.
TimeSecs LocalTimeSecs(time_t moment) {
  tm local{};
  localtime_r(&moment, &local);
  return TIME_Join(int16_t(local.tm_mon + 1), int16_t(local.tm_mday), int16_t(local.tm_year + 1900),
                   int16_t(local.tm_hour), int16_t(local.tm_min), int16_t(local.tm_sec));
}

TEST_F(FileListingTest, EntriesComeInNameOrderWithTheirDetails) {
  const fs::path folder = ProgramFolder();
  WriteFile(folder / "b.txt", "12345");
  WriteFile(folder / "A.txt", "");
  WriteFile(folder / "ro.txt", "r");
  fs::create_directories(folder / "sub");
  ASSERT_EQ(chmod((folder / "ro.txt").c_str(), 0444), 0);
  const time_t moment = 1700000000;
  const utimbuf times{moment, moment};
  // Set after the content is written, since writing would renew the file's time.
  ASSERT_EQ(utime((folder / "b.txt").c_str(), &times), 0);

  const std::vector<Entry> entries = List(0, "!");
  ASSERT_EQ(Names(entries), (std::vector<std::string>{"A.txt", "b.txt", "ro.txt", "sub"}));
  EXPECT_EQ(entries[1].size, 5);
  EXPECT_EQ(entries[1].date, LocalTimeSecs(moment));
  EXPECT_EQ(entries[1].attributes, 0u);
  EXPECT_EQ(entries[2].attributes, 0x2u);
  // Only the folder bit is compared; the other attribute bits of a folder are left open.
  EXPECT_EQ(entries[3].attributes & 0x1u, 0x1u);
}

TEST_F(FileListingTest, NamesThatCouldNameSomethingElseAreNotListed) {
  const fs::path folder = data_;
  const std::string longest(79, 'l');
  // Of these eleven files three are listed. The name of 80 characters is one too long, "Storage
  // Card" equals a volume label, and U+0151 and U+20AC do not fit in one byte, whereas U+00E9
  // becomes the single byte E9.
  for (const std::string& name :
       {std::string("plain"), std::string("caf\xC3\xA9"), longest, std::string(80, 'x'), std::string("a:b"),
        std::string(" lead"), std::string("back\\slash"), std::string("star*"), std::string("o\xC5\x91"),
        std::string("\xE2\x82\xAC sign"), std::string("Storage Card")}) {
    WriteFile(folder / name, "x");
  }
  const std::vector<std::string> names = Names(List(0, "/"));
  // "quillometer" is the program folder in the root.
  EXPECT_EQ(names, (std::vector<std::string>{"caf\xE9", longest, "plain", "quillometer"}));
  // A listed Latin-1 name reaches its file again.
  EXPECT_EQ(FILE_Exists(0, "/", "caf\xE9"), 1);
}

TEST_F(FileListingTest, AnExhaustedListingStaysExhausted) {
  WriteFile(ProgramFolder() / "only", "1");
  FileListing* listing = nullptr;
  ASSERT_EQ(FILE_DirOpen(&listing, 0, "!"), ERR_NONE);
  char name[80];
  EXPECT_EQ(FILE_DirNext(listing, name, nullptr, nullptr, nullptr, nullptr), ERR_NONE);
  EXPECT_STREQ(name, "only");
  // Asking again after the end repeats the same answer, so a caller may call once too often.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FILE_DirNext(listing, name, nullptr, nullptr, nullptr, nullptr), ERR_FILE_LIST_END);
  FILE_DirClose(&listing);
  // The first close set the pointer to null, and a second one must accept that.
  FILE_DirClose(&listing);
}

TEST_F(FileListingTest, EmptyMissingAndUnlistableDirectories) {
  fs::create_directories(ProgramFolder() / "empty");
  WriteFile(ProgramFolder() / "hidden" / "a:b", "x");
  FileListing* listing = nullptr;
  EXPECT_EQ(FILE_DirOpen(&listing, 0, "!/empty/"), ERR_FILE_DIR_EMPTY);
  // The folder does hold a file, but its name is not listable, so it counts as empty. A missing
  // folder gives the same error, and callers cannot tell the three cases apart.
  EXPECT_EQ(FILE_DirOpen(&listing, 0, "!/hidden/"), ERR_FILE_DIR_EMPTY);
  EXPECT_EQ(FILE_DirOpen(&listing, 0, "!/missing/"), ERR_FILE_DIR_EMPTY);
  EXPECT_EQ(FILE_DirOpen(&listing, FILE_RAM_DISK, "/"), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(FILE_DirOpen(&listing, 7, "/"), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(listing, nullptr);
  EXPECT_EQ(FILE_DirNext(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), ERR_FILE_BAD_VOLUME);
}

TEST_F(FileListingTest, AFileInPlaceOfTheDirectoryListsItself) {
  WriteFile(ProgramFolder() / "report.txt", "abc");
  // The path names a file, not a folder, and yields a listing with that one entry.
  EXPECT_EQ(Names(List(0, "!/report.txt")), std::vector<std::string>{"report.txt"});
}

TEST_F(FileListingTest, TheCardListsItsFolder) {
  WriteFile(card_ / "sync" / "1.pdb", "x");
  EXPECT_EQ(Names(List(2, "/sync/")), std::vector<std::string>{"1.pdb"});
}

// The card is written by others too: a link there could lead out of it, to
// files the program would then read, copy or overwrite. Elsewhere links
// are the user's own and are followed.
TEST_F(FileListingTest, LinksOnTheCardAreNeitherListedNorOpened) {
  const fs::path outside = root_ / "outside";
  WriteFile(outside / "secret.pdb", "not for the card");
  WriteFile(card_ / "shared" / "real.pdb", "real");
  fs::create_symlink(outside / "secret.pdb", card_ / "shared" / "linked.pdb");
  fs::create_directory_symlink(outside, card_ / "shared" / "folder");
  EXPECT_EQ(Names(List(2, "/shared/")), (std::vector<std::string>{"real.pdb"}));
  FileRef* file = nullptr;
  for (const FileMode mode : {FILE_MODE_READ, FILE_MODE_UPDATE, FILE_MODE_WRITE}) {
    EXPECT_EQ(FILE_Open(&file, 2, "/shared/", "linked.pdb", mode), ERR_FILE_OPEN) << mode;
  }
  // The file itself is an ordinary one here; the link is in the directory part, so each step of
  // the path counts and not just the last.
  EXPECT_EQ(FILE_Open(&file, 2, "/shared/folder/", "secret.pdb", FILE_MODE_UPDATE), ERR_FILE_OPEN);
  // Write mode would create the file, so a link followed here would leave a new file outside the
  // card.
  EXPECT_EQ(FILE_Open(&file, 2, "/shared/folder/", "new.pdb", FILE_MODE_WRITE), ERR_FILE_OPEN);
  EXPECT_EQ(ReadFile(outside / "secret.pdb"), "not for the card");
  EXPECT_FALSE(fs::exists(outside / "new.pdb"));

  WriteFile(data_ / "quillometer" / "own.pdb", "own");
  fs::create_symlink(data_ / "quillometer" / "own.pdb", data_ / "quillometer" / "alias.pdb");
  // The same kind of link on volume 0 opens normally, so the rule must stay tied to the card.
  EXPECT_EQ(FILE_Open(&file, 0, "!", "alias.pdb", FILE_MODE_READ), ERR_NONE);
  FILE_Close(&file);
}

}  // namespace
