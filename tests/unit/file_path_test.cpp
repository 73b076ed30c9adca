/*
 * Checks how the file layer turns a volume, a directory text and a name into a platform path, and
 * how it joins, splits and checks its own paths and keeps a current directory for a volume. Path
 * building is mostly observed through Built, which folds the error code and the text into one
 * string to compare. The fixture supplies the folders behind the volumes, one variant leaves the
 * card unnamed, and the last test uses no fixture, so it meets the layer before any start.
 */
#include <gtest/gtest.h>

#include <string>

#include "file_fixture.h"

namespace {

using FilePathTest = FileLayerTest;

std::string Built(VolumeIndex volume, const char* directory, const char* name) {
  // The seed text shows up in the comparison if FILE_BuildPath reports success without writing a
  // path.
  char out[FILE_PATH_MAX + 1] = "unchanged";
  const ErrCode error = FILE_BuildPath(volume, out, directory, name, false);
  return error == ERR_NONE ? out : "error " + std::to_string(error);
}

TEST_F(FilePathTest, ProgramFolderIsOnTheFirstVolumeOnly) {
  EXPECT_TRUE(fs::is_directory(ProgramFolder()));
  // "!" means the program folder on volume 0, but the plain volume folder on volumes 1 and 2.
  EXPECT_EQ(Built(0, "!", "x.dat"), (ProgramFolder() / "x.dat").string());
  EXPECT_EQ(Built(1, "!", "x.dat"), (documents_ / "x.dat").string());
  EXPECT_EQ(Built(2, "!", "x.dat"), (card_ / "x.dat").string());
  EXPECT_EQ(Built(0, "!/CARDSYNC/", "a"), (ProgramFolder() / "CARDSYNC" / "a").string());
}

TEST_F(FilePathTest, DirectoryTextsStartWhereTheirPrefixSays) {
  // A current directory other than the root is needed to tell "sub", which is placed under /cur,
  // from "/sub" and "", which are not.
  ASSERT_EQ(FILE_SetCurDir(0, "/cur/"), ERR_NONE);
  const std::string root = data_.string();
  struct Case {
    const char* directory;
    const char* name;
    std::string expected;
  };
  // A null name leaves the directory with its closing separator, while a leading separator in a
  // name is dropped so that it is not doubled.
  const Case cases[] = {
      {"sub", "f", root + "/cur/sub/f"},          // relative to the current directory
      {"/sub", "f", root + "/sub/f"},              // from the volume root
      {"\\a\\b", "f", root + "/a/b/f"},            // '\' is a separator too
      {"", "f", root + "/f"},                      // no directory text: the root
      {"~", "f", root + "/f"},                     // no folder of its own here
      {"^/x", "f", root + "/x/f"},
      {"!", "/f", ProgramFolder().string() + "/f"},  // a name loses its leading separator
      {"!x", "f", root + "/cur/!x/f"},             // a prefix must stand alone
      {"sub", nullptr, root + "/cur/sub/"},
  };
  for (const Case& c : cases) EXPECT_EQ(Built(0, c.directory, c.name), c.expected) << c.directory;
}

TEST_F(FilePathTest, ColonFormIsTheCompletePlatformPath) {
  EXPECT_EQ(Built(0, ":\\Temp\\a.txt", nullptr), "/Temp/a.txt");
  // With ":" alone the name carries the whole path, so here its leading separator stays.
  EXPECT_EQ(Built(0, ":", "/opt/prog/file"), "/opt/prog/file");
  // The RAM disk accepts this form because the text already is a platform path and needs no volume
  // folder.
  EXPECT_EQ(Built(FILE_RAM_DISK, ":/tmp/", "x"), "/tmp/x");
}

TEST_F(FilePathTest, PathsLongerThanTheLimitAreRefused) {
  // The name alone would just fit the buffer with its terminator; the folder put before it is what
  // breaks the limit.
  const std::string longName(FILE_PATH_MAX, 'n');
  EXPECT_EQ(Built(0, "!", longName.c_str()), "error " + std::to_string(ERR_FILE_FAILED));
  char path[FILE_PATH_MAX + 1] = "/a/";
  EXPECT_EQ(FILE_PathAppend(0, path, longName.c_str()), ERR_FILE_FAILED);
  // A refused append leaves the caller's path as it was.
  EXPECT_STREQ(path, "/a/");
}

TEST_F(FilePathTest, BadVolumesAndTheRamDiskBuildNoPlatformPath) {
  char out[FILE_PATH_MAX + 1];
  EXPECT_EQ(FILE_BuildPath(3, out, "!", "x", false), ERR_FILE_BAD_VOLUME);
  EXPECT_EQ(FILE_BuildPath(FILE_NO_VOLUME, out, "!", "x", false), ERR_FILE_BAD_VOLUME);
  // A null output buffer is answered with the bad-volume code too, even though volume 0 exists.
  EXPECT_EQ(FILE_BuildPath(0, nullptr, "!", "x", false), ERR_FILE_BAD_VOLUME);
  // The RAM disk has no folder: nothing may land in the file system's root.
  EXPECT_EQ(FILE_BuildPath(FILE_RAM_DISK, out, "/", "x", false), ERR_FILE_FAILED);
}

struct AppendCase {
  VolumeIndex volume;
  const char* path;
  const char* relative;
  ErrCode error;
  const char* expected;
};

TEST_F(FilePathTest, PathAppendJoinsRestartsAndGoesUp) {
  // A null or empty relative text goes up one level, and fails at the root with the path kept.
  // Other texts are joined and closed with a separator unless they already end in one, so "b"
  // gives "/a/b/" while "b\" stays as written. A leading separator or ":" starts again from the
  // root, and "!" from the program folder, which has a path of its own only on volume 0.
  const AppendCase cases[] = {
      {0, "/a/b/", nullptr, ERR_NONE, "/a/"},
      {0, "/a/b", "", ERR_NONE, "/a/"},
      {0, "/a/", nullptr, ERR_NONE, "/"},
      {0, "/", nullptr, ERR_FAILED, "/"},
      {0, "", nullptr, ERR_FAILED, ""},
      {0, "/a", "b", ERR_NONE, "/a/b/"},
      {0, "/a/", "b\\", ERR_NONE, "/a/b\\"},
      {0, "/a/", "/x", ERR_NONE, "/x/"},
      {0, "/a/", ":", ERR_NONE, "/"},
      {0, "/a/", ":/y", ERR_NONE, "/y/"},
      {0, "/a/", "!", ERR_NONE, "/quillometer/"},
      {1, "/a/", "!", ERR_NONE, "/"},
      {0, "/a/", "!x", ERR_NONE, "/a/!x/"},
  };
  for (const AppendCase& c : cases) {
    char path[FILE_PATH_MAX + 1];
    // FILE_PathAppend edits the path in place, so each case needs a fresh writable copy.
    std::snprintf(path, sizeof path, "%s", c.path);
    // The relative text may be null, and streaming a null char pointer is not allowed, hence the
    // substitute.
    EXPECT_EQ(FILE_PathAppend(c.volume, path, c.relative), c.error) << c.path << " + " << (c.relative ? c.relative : "(none)");
    EXPECT_STREQ(path, c.expected) << c.path << " + " << (c.relative ? c.relative : "(none)");
  }
}

TEST_F(FilePathTest, PathSplitTakesTheLastComponent) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
  };
  // A closing separator does not count as an empty last component, the directory keeps the
  // separator it was written with, and a bare name gets the root as its directory.
  const Case cases[] = {
      {"/a/b.txt", "/a/", "b.txt"},
      {"/a/b/", "/a/", "b"},
      {"a\\b", "a\\", "b"},
      {"name", "/", "name"},
  };
  for (const Case& c : cases) {
    char directory[FILE_PATH_MAX + 1], name[FILE_PATH_MAX + 1];
    // Stopping here on failure keeps the comparisons below from reading buffers that were never
    // filled.
    ASSERT_EQ(FILE_PathSplit(0, c.path, directory, name), ERR_NONE);
    EXPECT_STREQ(directory, c.directory) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
  }
}

TEST_F(FilePathTest, CheckNameRefusesForbiddenCharactersAndRepairsThem) {
  char repaired[] = " a:b";
  // The result judges the name as it was passed in, so it is 0 even though the repair succeeded.
  // The leading space is replaced as well as the colon.
  EXPECT_EQ(FILE_CheckName(0, repaired, true), 0);
  EXPECT_STREQ(repaired, "_a_b");

  for (char bad : std::string("\"*/:<>?\\`{|}")) {
    char name[] = {'x', bad, 'y', '\0'};
    EXPECT_EQ(FILE_CheckName(0, name, false), 0) << bad;
    EXPECT_EQ(name[1], bad) << "checking alone must not repair";
  }
  char good[] = "Time log 2024 (copy).PDB";
  EXPECT_EQ(FILE_CheckName(0, good, true), 1);
  EXPECT_STREQ(good, "Time log 2024 (copy).PDB");
  EXPECT_EQ(FILE_CheckName(0, nullptr, false), 0);
}

TEST_F(FilePathTest, RootsAndCurrentDirectories) {
  char out[FILE_PATH_MAX + 1];
  ASSERT_EQ(FILE_VolumeRoot(1, out), ERR_NONE);
  EXPECT_STREQ(out, "/");
  EXPECT_EQ(FILE_IsRoot(0, "/"), 1);
  // An empty path counts as the root, which matches the empty current directory a volume starts
  // with below.
  EXPECT_EQ(FILE_IsRoot(0, ""), 1);
  EXPECT_EQ(FILE_IsRoot(0, "/a"), 0);

  ASSERT_EQ(FILE_GetCurDir(1, out), ERR_NONE);
  EXPECT_STREQ(out, "");
  ASSERT_EQ(FILE_SetCurDir(1, "/notes/"), ERR_NONE);
  ASSERT_EQ(FILE_GetCurDir(1, out), ERR_NONE);
  EXPECT_STREQ(out, "/notes/");
  const std::string tooLong(FILE_PATH_MAX + 1, 'd');
  // One character over the limit is refused, and with the bad-volume code although volume 1 is
  // valid.
  EXPECT_EQ(FILE_SetCurDir(1, tooLong.c_str()), ERR_FILE_BAD_VOLUME);
}

// A card folder that was never named: volume 2 is listed but builds nothing.
class FilePathWithoutCardTest : public FileLayerTest {
  CardFolder card() const override { return CardFolder::kNotNamed; }
};

TEST_F(FilePathWithoutCardTest, CardVolumeHasNoPath) {
  EXPECT_EQ(FILE_VolumeCount(), 3);
  // The code differs from the one for an index out of range: the volume is known but has no folder
  // to build on.
  EXPECT_EQ(Built(2, "!", "x.dat"), "error " + std::to_string(ERR_FILE_FAILED));
  EXPECT_EQ(Built(0, "!", "x.dat"), (ProgramFolder() / "x.dat").string());
}

TEST(FilePathNotStartedTest, EveryOperationSaysSo) {
  char out[FILE_PATH_MAX + 1] = "/a/";
  EXPECT_EQ(FILE_BuildPath(0, out, "!", "x", false), ERR_FILE_NOT_STARTED);
  EXPECT_EQ(FILE_PathAppend(0, out, "b"), ERR_FILE_NOT_STARTED);
  EXPECT_EQ(FILE_VolumeRoot(0, out), ERR_FILE_NOT_STARTED);
  FileRef* file = nullptr;
  EXPECT_EQ(FILE_Open(&file, 0, "!", "x", FILE_MODE_READ), ERR_FILE_NOT_STARTED);
  FileListing* listing = nullptr;
  EXPECT_EQ(FILE_DirOpen(&listing, 0, "!"), ERR_FILE_NOT_STARTED);
  // Functions that return a count or a yes/no answer have no room for an error code, so they give
  // 0 before the start.
  EXPECT_EQ(FILE_VolumeCount(), 0);
  EXPECT_EQ(FILE_Exists(0, "!", "x"), 0);
}

}  // namespace
