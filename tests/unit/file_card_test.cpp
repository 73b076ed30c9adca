// The card is written by whoever had it last: symbolic links there may
// lead out of it at any level (into the device's own data folder too), and
// FIFOs, sockets or devices may stand where files belong. No operation of
// the file layer goes through a link below the card's folder or opens
// anything but a regular file, and nothing outside the card changes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "file_fixture.h"

namespace {

// Every entry below a folder: a link by its target, a file by its bytes,
// anything else by its kind. Links are not followed.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const fs::file_status status = entry.symlink_status();
    std::string what = "other";
    if (fs::is_symlink(status)) {
      what = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(status)) {
      what = "file " + FileTestBase::ReadFile(entry.path());
    } else if (fs::is_directory(status)) {
      what = "folder";
    }
    entries[entry.path().string()] = what;
  }
  return entries;
}

std::vector<std::string> Listed(VolumeIndex volume, const char* directory) {
  std::vector<std::string> names;
  FileListing* listing = nullptr;
  if (FILE_DirOpen(&listing, volume, directory) != ERR_NONE) return names;
  char name[80];
  while (FILE_DirNext(listing, name, nullptr, nullptr, nullptr, nullptr) == ERR_NONE) names.push_back(name);
  FILE_DirClose(&listing);
  return names;
}

// An open that waits for a FIFO's other end would hang the test: it ends
// the process instead.
class Deadline {
 public:
  Deadline() { alarm(20); }
  ~Deadline() { alarm(0); }
};

class FileCardTest : public FileLayerTest {
 protected:
  fs::path Outside() const { return root_ / "outside"; }
  fs::path OwnFolder() const { return data_ / "quillometer"; }

  void MakeFifo(const fs::path& path) const { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path; }

  void MakeSocket(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_, 0);
    ASSERT_EQ(bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }

  void TearDown() override {
    if (socket_ >= 0) close(socket_);
    FileLayerTest::TearDown();
  }

  int socket_ = -1;
};

// Each operation of the layer, on a name reached through a link.
void ExpectEveryOperationRefused(const char* directory, const char* name, bool folderIsLinked) {
  FileRef* file = nullptr;
  for (const FileMode mode : {FILE_MODE_READ, FILE_MODE_WRITE, FILE_MODE_UPDATE}) {
    EXPECT_NE(FILE_Open(&file, 2, directory, name, mode), ERR_NONE) << "open in mode " << mode;
    FILE_Close(&file);
  }
  EXPECT_EQ(FILE_Exists(2, directory, name), 0);
  EXPECT_NE(FILE_Delete(2, directory, name), ERR_NONE);
  EXPECT_NE(FILE_Rename(2, directory, name, "/a/", "moved.pdb"), ERR_NONE);
  EXPECT_NE(FILE_Replace(2, directory, name, "/a/", "moved.pdb"), ERR_NONE);
  EXPECT_NE(FILE_Rename(2, "/a/b/", "real.pdb", directory, name), ERR_NONE);
  EXPECT_NE(FILE_Replace(2, "/a/b/", "real.pdb", directory, name), ERR_NONE);
  EXPECT_NE(FILE_Copy(2, "/a/b/", "real.pdb", 2, directory, name, nullptr), ERR_NONE);
  EXPECT_NE(FILE_Copy(2, directory, name, 2, "/a/", "copy.pdb", nullptr), ERR_NONE);
  EXPECT_NE(FILE_MakeDir(2, directory, name), ERR_NONE);
  if (folderIsLinked) {
    EXPECT_EQ(FILE_DirExists(2, directory), 0);
    EXPECT_EQ(Listed(2, directory), std::vector<std::string>{});
    EXPECT_NE(FILE_MakeDir(2, directory, "made"), ERR_NONE);
  }
}

TEST_F(FileCardTest, NothingGoesThroughALinkAtAnyLevelBelowTheCard) {
  WriteFile(Outside() / "secret.pdb", "not for the card");
  WriteFile(Outside() / "sub" / "inner.pdb", "inner");
  WriteFile(OwnFolder() / "own.pdb", "the device's own");
  WriteFile(card_ / "a" / "b" / "real.pdb", "real");
  fs::create_directory_symlink(Outside(), card_ / "L");
  fs::create_directory_symlink(Outside(), card_ / "a" / "L");
  fs::create_directory_symlink(OwnFolder(), card_ / "a" / "b" / "L");
  fs::create_symlink(Outside() / "secret.pdb", card_ / "a" / "f.pdb");
  fs::create_symlink(Outside() / "none.pdb", card_ / "a" / "gone.pdb");
  const auto before = Snapshot(root_);
  const struct {
    const char* what;
    const char* directory;
    const char* name;
    bool folderIsLinked;
  } cases[] = {
      {"a folder link right below the card", "/L/", "secret.pdb", true},
      {"a folder link two levels down", "/a/L/sub/", "inner.pdb", true},
      {"a folder link into the data folder", "/a/b/L/", "own.pdb", true},
      {"a file link", "/a/", "f.pdb", false},
      {"a link that leads nowhere", "/a/", "gone.pdb", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectEveryOperationRefused(c.directory, c.name, c.folderIsLinked);
  }
  EXPECT_EQ(Listed(2, "/"), std::vector<std::string>{"a"});
  EXPECT_EQ(Listed(2, "/a/"), std::vector<std::string>{"b"});
  EXPECT_EQ(Listed(2, "/a/b/"), std::vector<std::string>{"real.pdb"});
  EXPECT_EQ(Snapshot(root_), before) << "nothing changed anywhere, the links on the card included";

  // The links of the data folder are the user's own.
  fs::create_symlink(OwnFolder() / "own.pdb", OwnFolder() / "alias.pdb");
  FileRef* file = Open("alias.pdb", FILE_MODE_READ);
  FILE_Close(&file);
}

TEST_F(FileCardTest, SpecialFilesAreNeverOpenedAndNeverWaitedFor) {
  const Deadline deadline;
  WriteFile(card_ / "a" / "real.pdb", "real");
  MakeFifo(card_ / "a" / "fifo.pdb");
  MakeSocket(card_ / "a" / "sock.pdb");
  MakeFifo(OwnFolder() / "fifo.pdb");
  // A link in the data folder is followed, but not to a device.
  fs::create_symlink("/dev/zero", OwnFolder() / "zero.pdb");
  const auto before = Snapshot(root_);
  const struct {
    VolumeIndex volume;
    const char* directory;
    const char* name;
  } cases[] = {
      {2, "/a/", "fifo.pdb"},
      {2, "/a/", "sock.pdb"},
      {0, "!", "fifo.pdb"},
      {0, "!", "zero.pdb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileRef* file = nullptr;
    for (const FileMode mode : {FILE_MODE_READ, FILE_MODE_WRITE, FILE_MODE_UPDATE}) {
      EXPECT_NE(FILE_Open(&file, c.volume, c.directory, c.name, mode), ERR_NONE) << "open in mode " << mode;
      FILE_Close(&file);
    }
    EXPECT_EQ(FILE_Exists(c.volume, c.directory, c.name), 0);
    EXPECT_NE(FILE_Copy(c.volume, c.directory, c.name, 0, "!", "copied.pdb", nullptr), ERR_NONE);
  }
  for (const char* name : {"fifo.pdb", "sock.pdb"}) {
    EXPECT_NE(FILE_Delete(2, "/a/", name), ERR_NONE) << name;
    EXPECT_NE(FILE_Replace(2, "/a/", "real.pdb", "/a/", name), ERR_NONE) << name;
    EXPECT_NE(FILE_Rename(2, "/a/", name, "/a/", "moved.pdb"), ERR_NONE) << name;
  }
  EXPECT_EQ(Listed(2, "/a/"), std::vector<std::string>{"real.pdb"});
  EXPECT_EQ(Listed(0, "!"), std::vector<std::string>{});
  EXPECT_EQ(Snapshot(root_), before);
}

// A file with a second name elsewhere would carry a write on the card out
// of it; reading it is harmless.
TEST_F(FileCardTest, AFileWithAnotherNameIsNeverWrittenOnTheCard) {
  WriteFile(OwnFolder() / "own.pdb", "the device's own");
  fs::create_directories(card_ / "a");
  fs::create_hard_link(OwnFolder() / "own.pdb", card_ / "a" / "hard.pdb");
  FileRef* file = nullptr;
  EXPECT_NE(FILE_Open(&file, 2, "/a/", "hard.pdb", FILE_MODE_WRITE), ERR_NONE);
  EXPECT_NE(FILE_Open(&file, 2, "/a/", "hard.pdb", FILE_MODE_UPDATE), ERR_NONE);
  ASSERT_EQ(FILE_Open(&file, 2, "/a/", "hard.pdb", FILE_MODE_READ), ERR_NONE);
  FILE_Close(&file);
  WriteFile(card_ / "a" / "new.pdb", "from the card");
  EXPECT_EQ(FILE_Replace(2, "/a/", "new.pdb", "/a/", "hard.pdb"), ERR_NONE) << "a new file takes the name";
  EXPECT_EQ(ReadFile(OwnFolder() / "own.pdb"), "the device's own");
  EXPECT_EQ(ReadFile(card_ / "a" / "hard.pdb"), "from the card");
}

// The user names the card's folder; a link on the way to it is followed.
TEST_F(FileCardTest, TheCardFolderMayItselfBeNamedThroughALink) {
  FILE_Shutdown();
  const fs::path named = root_ / "named-card";
  fs::create_directory_symlink(card_, named);
  ASSERT_EQ(StartPlatform({"--data", data_.string(), "--card", named.string()}), -1);
  ASSERT_EQ(FILE_Init(), ERR_NONE);
  ASSERT_EQ(FILE_MakeDir(2, "/", "sync"), ERR_NONE);
  FileRef* file = nullptr;
  ASSERT_EQ(FILE_Open(&file, 2, "/sync/", "x.pdb", FILE_MODE_WRITE), ERR_NONE);
  EXPECT_EQ(FILE_Write(file, "abc", 3), 3);
  FILE_Close(&file);
  EXPECT_EQ(Listed(2, "/sync/"), std::vector<std::string>{"x.pdb"});
  EXPECT_EQ(FILE_Rename(2, "/sync/", "x.pdb", "/sync/", "y.pdb"), ERR_NONE);
  EXPECT_EQ(FILE_Delete(2, "/sync/", "y.pdb"), ERR_NONE);
  EXPECT_TRUE(fs::is_empty(card_ / "sync"));
}

}  // namespace
