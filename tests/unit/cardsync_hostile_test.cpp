// What the card may hold besides honest devices' folders: names that
// could reach outside their folder, very long names, files where folders
// belong, symbolic links and special files in place of any folder or file,
// damaged, truncated and foreign databases, records of every size and
// order, and more user folders than a run takes. Nothing of it may be
// merged in part, crash or hang the run, or make it write outside the sync
// root and the program folder. And what a sync killed in the middle left
// in the program folder costs no database.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <map>
#include <set>

#include "sync/syncanswer.h"
#include "sync_fixture.h"

namespace synctest {
namespace {

// Plants user folders on the card by hand, runs the engine as bravo, and compares the account, the
// counts and the files left behind with what may have changed. The planting goes before the run
// and needs a sync time beside each export, or the engine passes the folder over. Two tests at the
// end skip the run and call SYNC_ImportPrompt and CARDSYNC_Open directly, to check which names
// they accept.
constexpr char kTime[] = "Quillometer_SyncTime.PDB";

// Type and creator stay at the defaults of Pdb, which the engine accepts; a test that wants a
// foreign database has to change them.
std::string Export(const std::vector<std::string>& texts) {
  Pdb pdb;
  pdb.records = Records(texts);
  return PdbBytes(pdb);
}

// Every file below a folder, by path.
std::set<std::string> FilesBelow(const fs::path& folder) {
  // The walk yields folders as well as files, so an empty folder made in the wrong place shows up
  // too. A missing folder gives an empty set.
  std::set<std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) files.insert(entry.path().string());
  return files;
}

class CardSyncHostileTest : public SyncTest {
 protected:
  // A user folder of the card with a sync time and an export.
  void PlantUser(const std::string& folder, const std::string& exportBytes) const {
    WriteFile(SyncRoot() / folder / kTime, TimeDatabase(now_));
    WriteFile(SyncRoot() / folder / "Test.PDB", exportBytes);
  }
};

TEST_F(CardSyncHostileTest, FoldersThatCouldNameAnotherPlaceAreNotUsers) {
  Use("bravo", {"--verbose"});
  WriteLocal("Test.PDB", {"a/1"});
  // CARDSYNC_MakeDirs takes a backslash as a separator, so "back\slash" could be read as a folder
  // inside "back". "..evil" only begins like the name of the parent folder and is one plain name.
  for (const char* folder : {"back\\slash", "..evil", "!", "~", "^", "trailing ", " leading"}) {
    PlantUser(folder, Export({"z/1"}));
  }
  PlantUser(std::string(79, 'l'), Export({"y/1"}));
  PlantUser(std::string(120, 'm'), Export({"w/1"}));
  WriteFile(SyncRoot() / "plainfile", "not a folder");
  // Taken after the planting and before the run, so that a difference comes from the run. The sets
  // hold paths, not contents.
  const std::set<std::string> outside = FilesBelow(root_ / "documents");
  const std::set<std::string> cardTop = {(Card() / "CARDSYNC").string()};
  Asked().answers["ADDD"] = CARDSYNC_ADD;
  const EngineRun run = RunEngine({"Test.PDB"});
  ASSERT_EQ(run.opened, ERR_NONE);
  for (const char* hidden : {"back\\slash", " leading", "plainfile"}) {
    EXPECT_FALSE(HasLine(run.account, std::string("      Saving Folder [ ") + hidden + " ]")) << hidden;
  }
  EXPECT_FALSE(HasLine(run.account, "      Saving Folder [ " + std::string(120, 'm') + " ]"));
  // Folders whose names name nothing else are users like any other; what
  // the merge writes for them stays inside the root.
  for (const char* taken : {"..evil", "!", "~", "^"}) {
    EXPECT_TRUE(HasLine(run.account, std::string("      Saving Folder [ ") + taken + " ]")) << taken;
  }
  // At the start of a path '!' stands for a root, but here it is a folder name in the middle, and
  // the base for that user lands below bravo's folder.
  EXPECT_TRUE(fs::exists(SyncRoot() / "bravo" / "!" / "Test.PDB"));
  EXPECT_EQ(FilesBelow(root_ / "documents"), outside);
  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(Card())) top.insert(entry.path().string());
  EXPECT_EQ(top, cardTop);
  std::set<std::string> local;
  for (const auto& entry : fs::directory_iterator(Here())) local.insert(entry.path().filename().string());
  EXPECT_EQ(local, (std::set<std::string>{"Quillometer_SyncID.PDB", "Test.PDB"}));
}

TEST_F(CardSyncHostileTest, DamagedAndForeignExportsAreNeverMerged) {
  Use("bravo", {"--verbose"});
  WriteLocal("Test.PDB", {"a/1"});
  const std::string sound = Export({"b/1", "c/1"});
  Pdb foreign;
  foreign.creator = "Evil";
  foreign.records = Records({"b/1"});
  Pdb resource;
  resource.attributes = 0x0001;
  resource.records = Records({"b/1"});
  Pdb wrongType;
  wrongType.type = "Hist";
  wrongType.records = Records({"b/1"});
  std::string pointsPastTheEnd = sound;
  PutBig(pointsPastTheEnd, 78 + 8, uint32_t(sound.size() + 100), 4);
  PlantUser("truncated", sound.substr(0, sound.size() - 2 - 8 - 3));
  PlantUser("cut", sound.substr(0, 50));
  PlantUser("pastend", pointsPastTheEnd);
  PlantUser("foreign", PdbBytes(foreign));
  PlantUser("resource", PdbBytes(resource));
  PlantUser("wrongtype", PdbBytes(wrongType));
  PlantUser("text", "this is not a database at all, only some text in a file");
  PlantUser("empty", "");
  PlantUser("folder", "");
  fs::remove(SyncRoot() / "folder" / "Test.PDB");
  fs::create_directories(SyncRoot() / "folder" / "Test.PDB" / "inside");
  Asked().answers["ADDD"] = CARDSYNC_ADD;
  const EngineRun run = RunEngine({"Test.PDB"});
  EXPECT_EQ(run.results, std::vector<int16_t>{-1});
  EXPECT_EQ(run.processed, 9);
  EXPECT_EQ(run.added, 0);
  EXPECT_EQ(Listed(Here() / "Test.PDB"), "a/1");
  EXPECT_TRUE(fs::is_directory(SyncRoot() / "folder" / "Test.PDB" / "inside"));
  for (const char* user : {"truncated", "cut", "pastend", "foreign", "resource", "wrongtype", "text", "empty"}) {
    EXPECT_FALSE(fs::exists(SyncRoot() / "bravo" / user / "Test.PDB")) << user << ": no base is made of it";
  }
  const auto notUsed = std::count_if(run.account.begin(), run.account.end(), [](const std::string& line) {
    return line.rfind("            Not used: 'Test.PDB' in 2:'!/CARDSYNC/", 0) == 0;
  });
  EXPECT_GE(notUsed, 8);
  EXPECT_TRUE(HasLine(
      run.account, "            Not used: 'Test.PDB' in 2:'!/CARDSYNC/foreign/' is 'CsL2'/'Evil', not 'CsL2'/'Qlmr'"));
  EXPECT_EQ(run.imported, 0) << "nothing of it is imported either";
}

// A record shorter than the database's records can be is no record of it:
// the whole export counts as damaged, rather than replace a sound one.
TEST_F(CardSyncHostileTest, AnExportWithARecordTooShortIsNotMerged) {
  Use("bravo", {"--verbose"});
  WriteLocal("Test.PDB", {"a/1", "b/1"});
  PlantUser("alpha", Export({"a/2", "b", "c/1"}));
  Advance(60);
  testing::internal::CaptureStderr();
  CardSyncRun* sync = nullptr;
  ASSERT_EQ(CARDSYNC_Open(&sync, 0, "!/CARDSYNC/", "bravo", "Quillometer_SyncTime", "Storage Card\n2"), ERR_NONE);
  int32_t added = 0, updated = 0;
  const int16_t merged = CARDSYNC_SyncFileTags(sync, 0, "!", "Test.PDB", &added, nullptr, &updated, nullptr, nullptr,
                                               CARDSYNC_TagCompare(CompareKeys), CARDSYNC_TagMatch(SameKey),
                                               CARDSYNC_TagSmallest(2));
  CARDSYNC_Close(&sync, 0, "!", 0, FCC("Qlmr"), nullptr, 0, nullptr);
  const std::vector<std::string> account = Lines(testing::internal::GetCapturedStderr());
  EXPECT_EQ(merged, -1);
  EXPECT_EQ(added + updated, 0);
  EXPECT_EQ(Listed(Here() / "Test.PDB"), "a/1,b/1");
  EXPECT_TRUE(HasLine(account,
                      "            Not used: 'Test.PDB' in 2:'!/CARDSYNC/alpha/' holds a record of 1 bytes, fewer than 2"));
}

TEST_F(CardSyncHostileTest, ADamagedBaseCountsAsNone) {
  Use("alpha");
  WriteLocal("Test.PDB", {"a/1", "b/1"});
  RunEngine({"Test.PDB"});
  Use("bravo");
  WriteLocal("Test.PDB", {"a/1"});
  WriteFile(SyncRoot() / "bravo" / "alpha" / "Test.PDB", "damaged");
  WriteFile(SyncRoot() / "bravo" / "Test.PDB", "damaged too");
  WriteFile(SyncRoot() / "bravo" / "alpha" / kTime, "no time here");
  // Clears the questions of alpha's run, so that the log compared below holds bravo's alone. The
  // answers go with them, so this comes before the answer is set.
  Asked() = Questions{};
  Asked().answers["ADDD"] = CARDSYNC_ADD;
  const EngineRun run = RunEngine({"Test.PDB"});
  EXPECT_EQ(Asked().Asked(), "FILE, USER alpha, ADDD alpha b/1") << "as for a first merge";
  EXPECT_EQ(Listed(Here() / "Test.PDB"), "a/1,b/1");
  EXPECT_EQ(Listed(SyncRoot() / "bravo" / "alpha" / "Test.PDB"), "a/1,b/1") << "replaced by a sound copy";
  CardSyncLocation history{2, "!/CARDSYNC/bravo/alpha/", "", "Quillometer_SyncTime.PDB"};
  TimeSecs first = 0;
  CARDSYNC_ReadTime(&history, &first, nullptr);
  EXPECT_NE(first, 0u) << "the damaged time record was written anew";
}

TEST_F(CardSyncHostileTest, AtMost500UserFoldersAreTaken) {
  Use("bravo", {"--verbose"});
  WriteLocal("Test.PDB", {"a/1"});
  for (int k = 0; k < 600; ++k) fs::create_directories(SyncRoot() / ("user" + std::to_string(1000 + k)));
  const EngineRun run = RunEngine({"Test.PDB"});
  const auto saved = std::count_if(run.account.begin(), run.account.end(), [](const std::string& line) {
    return line.rfind("      Saving Folder [ ", 0) == 0;
  });
  // 500 saved and 100 left out make up the 600 folders made above, so bravo's own folder takes no
  // place. Those left out are told on the account but are not in run.skipped, which counts the 500
  // that were taken and had no sync time.
  EXPECT_EQ(saved, 500);
  EXPECT_TRUE(HasLine(run.account, "      Skipped 100 more folders (at most 500 users)"));
  EXPECT_EQ(run.skipped, 500) << "none has a sync time";
}

TEST_F(CardSyncHostileTest, RecordsOfAnySizeOrderOrKeyAreMergedOrLeftSafely) {
  const std::string large = "l/" + std::string(200000, 'x');
  const struct {
    const char* what;
    std::vector<std::string> remote;
    std::vector<std::string> merged;  // none: whatever the order allows
  } cases[] = {
      {"a record larger than a block, and an empty one", {"", "k/1", large}, {"", "a/1", "k/1", large}},
      {"records out of order", {"z/1", "c/1", "y/1", "b/1"}, {}},
      {"many records with one key", std::vector<std::string>(3000, "m/1"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Bases and sync times from the case before could change what counts as new, so each case
    // starts without a sync root.
    fs::remove_all(SyncRoot());
    Use("bravo");
    WriteLocal("Test.PDB", {"a/1"});
    PlantUser("alpha", Export(c.remote));
    Asked().answers["ADDD"] = CARDSYNC_ALL;
    const EngineRun run = RunEngine({"Test.PDB"});
    EXPECT_EQ(run.results, std::vector<int16_t>{0});
    if (!c.merged.empty()) {
      // Comparing inside EXPECT_TRUE keeps a failure from printing a record of 200000 characters.
      EXPECT_TRUE(RecordsIn(Here() / "Test.PDB") == c.merged);
    }
    Pdb merged;
    EXPECT_TRUE(PdbParse(ReadFile(Here() / "Test.PDB"), &merged)) << "the local database is whole";
  }
}

TEST_F(CardSyncHostileTest, OnlyTheProgramsOwnDatabaseNamesAreImported) {
  Use("bravo");
  const SyncOptions options{2, SYNC_SMART, 0};
  // The options travel as an integer that holds their address, so they must outlive the calls that
  // are given it.
  const uintptr_t data = reinterpret_cast<uintptr_t>(&options);
  FourCharCode type = 0;
  // After the first, these are near misses: a digit too many, a database that is the program's but
  // not for import, another letter in the middle, a path in front, no extension.
  for (const char* name : {"Evil.PDB", "Quillometer_History2.PDB", "Quillometer_SyncID.PDB",
                           "Quillometer_K_History.PDB", "../Quillometer_History.PDB", "Quillometer_History"}) {
    EXPECT_EQ(SYNC_ImportPrompt(0, "!", name, "alpha", data, &type), -1) << name;
  }
  EXPECT_EQ(Alerts().Names(), "");
  // Letter case does not matter. The type is filled in although this test writes no such file, so
  // the name is enough to decide it.
  EXPECT_EQ(SYNC_ImportPrompt(0, "!", "quillometer_c_accounts.pdb", "alpha", data, &type), 0);
  EXPECT_EQ(type, FCC("Acct"));
  EXPECT_EQ(Alerts().Names(), "SynI");
}

TEST_F(CardSyncHostileTest, AUserNameThatCannotNameAFolderIsRefused) {
  Use("bravo");
  for (const char* name : {"", ".", "..", "a/b", "a\\b", "x:y"}) {
    // Null again for each name, so the check below shows that a refused open hands out no run, and
    // there is nothing to close.
    CardSyncRun* run = nullptr;
    EXPECT_EQ(CARDSYNC_Open(&run, 0, "!/CARDSYNC/", name, "Quillometer_SyncTime", "Card\n2"), ERR_CARDSYNC_NO_TARGET)
        << name;
    EXPECT_EQ(run, nullptr);
  }
  EXPECT_FALSE(fs::exists(SyncRoot()));
}

// ---------------------------------------------------------------------------
// Links and special files in place of the card's folders and files

// Every entry of the test's folders outside the card (and the program
// file's), links not followed: a file by its bytes, a link by its target,
// anything else by its kind.
std::map<std::string, std::string> OutsideTheCard(const fs::path& root, const fs::path& card) {
  std::map<std::string, std::string> entries;
  for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry) {
    if (entry->path() == card || entry->path() == root / "bin") {
      entry.disable_recursion_pending();
      continue;
    }
    const fs::file_status status = entry->symlink_status();
    std::string what = "other";
    if (fs::is_symlink(status)) {
      what = "link to " + fs::read_symlink(entry->path()).string();
    } else if (fs::is_regular_file(status)) {
      what = "file " + ReadFile(entry->path());
    } else if (fs::is_directory(status)) {
      what = "folder";
    }
    entries[entry->path().string()] = what;
  }
  return entries;
}

bool Told(const std::vector<std::string>& account, const std::string& start, const std::string& part) {
  return std::any_of(account.begin(), account.end(), [&](const std::string& line) {
    return line.rfind(start, 0) == 0 && line.find(part) != std::string::npos;
  });
}

// An open that waited for a FIFO's other end would hang the run: it ends
// the test instead.
class Deadline {
 public:
  Deadline() { alarm(60); }
  ~Deadline() { alarm(0); }
};

class CardSyncPlantedTest : public SyncTest {
 protected:
  void TearDown() override {
    for (const int socket : sockets_) close(socket);
    SyncTest::TearDown();
  }

  // Alpha and bravo hold the same records and have synced with each other:
  // every folder and file of the layout is there. Bravo, the device under
  // test, also has an export of a database it no longer has.
  void InStep() {
    for (const char* folder : {"alpha", "bravo", "outside"}) fs::remove_all(root_ / folder);
    fs::remove_all(Card());
    fs::create_directories(Card());
    Use("alpha");
    WriteLocal("Test.PDB", {"a/1", "b/1"});
    RunEngine({"Test.PDB"});
    Use("bravo");
    WriteLocal("Test.PDB", {"a/1", "b/1"});
    RunEngine({"Test.PDB"});
    Use("alpha");
    RunEngine({"Test.PDB"});
    Use("bravo", {"--verbose"});
    WriteFile(SyncRoot() / "bravo" / "Old.PDB", Export({"o/1"}));
    fs::create_directories(root_ / "outside");
  }

  // Moves what is at the place outside the card, where a link to it then
  // leads.
  fs::path Decoy(const fs::path& place) const {
    const fs::path decoy = root_ / "outside" / place.filename();
    if (fs::exists(place)) {
      fs::copy(place, decoy, fs::copy_options::recursive);
    } else {
      fs::create_directories(decoy);
    }
    return decoy;
  }

  static void LinkInPlace(const fs::path& place, const fs::path& target) {
    const bool folder = fs::is_directory(target);
    fs::remove_all(place);
    if (folder) {
      fs::create_directory_symlink(target, place);
    } else {
      fs::create_symlink(target, place);
    }
  }

  void MakeSocket(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockets_.push_back(fd);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  }

  // Bravo's run with nothing offered taken, so that a sound run changes
  // nothing outside the card: the two devices hold the same records.
  EngineRun RunBravo() {
    return RunEngine({"Test.PDB"}, FCC("Hist"), [](VolumeIndex, const char*, const char* fileName, const char* user,
                                                   uintptr_t, FourCharCode*) -> int16_t {
      Offered().push_back(std::string(fileName) + " from " + user);
      return -1;
    });
  }

  std::vector<int> sockets_;
};

// Today's cards were seen to make a sync delete the device's own databases
// through such links, and report success.
TEST_F(CardSyncPlantedTest, ALinkInPlaceOfAnyFolderOrFileChangesNothingOutsideTheCard) {
  enum Target { kDecoy, kDataFolder, kLocalDatabase, kForeignExport };
  const struct {
    const char* what;
    const char* place;  // below the sync root
    Target target;
    bool opens;
  } cases[] = {
      {"the sync root", "", kDecoy, false},
      {"my folder", "bravo", kDecoy, false},
      {"my folder, into the data folder", "bravo", kDataFolder, false},
      {"my copy of alpha's files", "bravo/alpha", kDataFolder, true},
      {"my archive", "bravo/ARCHIVE", kDecoy, true},
      {"alpha's folder", "alpha", kDecoy, true},
      {"alpha's view of me", "alpha/bravo", kDataFolder, true},
      {"my export", "bravo/Test.PDB", kLocalDatabase, true},
      {"my sync time", "bravo/Quillometer_SyncTime.PDB", kDecoy, true},
      {"alpha's export", "alpha/Test.PDB", kForeignExport, true},
      {"alpha's sync time", "alpha/Quillometer_SyncTime.PDB", kDecoy, true},
      {"my copy of alpha's export", "bravo/alpha/Test.PDB", kLocalDatabase, true},
      {"my copy of alpha's sync time", "bravo/alpha/Quillometer_SyncTime.PDB", kDecoy, true},
      {"alpha's view of my export", "alpha/bravo/Test.PDB", kLocalDatabase, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InStep();
    const fs::path place = SyncRoot() / c.place;
    fs::path target = Here();
    if (c.target == kDecoy) target = Decoy(place);
    if (c.target == kLocalDatabase) target = Here() / "Test.PDB";
    if (c.target == kForeignExport) {
      target = root_ / "outside" / "Test.PDB";
      WriteFile(target, Export({"a/1", "b/1", "z/1"}));
    }
    LinkInPlace(place.string().back() == '/' ? place.parent_path() : place, target);
    const auto before = OutsideTheCard(root_, Card());
    Offered().clear();
    const EngineRun run = RunBravo();
    EXPECT_EQ(run.opened, c.opens ? ErrCode(ERR_NONE) : ERR_CARDSYNC_NO_TARGET);
    EXPECT_EQ(OutsideTheCard(root_, Card()), before) << "nothing outside the card changed";
    EXPECT_TRUE(fs::is_symlink(place.string().back() == '/' ? place.parent_path() : place)) << "the link stays";
    EXPECT_TRUE(Told(run.account, "            Refused: ", "symbolic link") ||
                Told(run.account, "            Not used: ", "is a link or a special file"));
    EXPECT_EQ(Offered(), std::vector<std::string>{}) << "nothing to import came through a link";
    if (c.opens) {
      EXPECT_TRUE(fs::exists(SyncRoot() / "bravo" / "Old.PDB") || fs::exists(SyncRoot() / "bravo" / "ARCHIVE" / "Old.PDB"))
          << "an export kept when its archive copy cannot be made";
    }
  }
}

TEST_F(CardSyncPlantedTest, AFifoOrSocketInPlaceOfAnyFileIsRefusedWithoutWaiting) {
  const Deadline deadline;
  const struct {
    const char* what;
    const char* place;
    bool socket;
  } cases[] = {
      {"my sync time", "bravo/Quillometer_SyncTime.PDB", false},
      {"alpha's sync time", "alpha/Quillometer_SyncTime.PDB", false},
      {"alpha's export", "alpha/Test.PDB", false},
      {"my export", "bravo/Test.PDB", false},
      {"my copy of alpha's export", "bravo/alpha/Test.PDB", true},
      {"my copy of alpha's sync time", "bravo/alpha/Quillometer_SyncTime.PDB", false},
      {"alpha's view of my export", "alpha/bravo/Test.PDB", false},
      {"my copy of alpha's files", "bravo/alpha", false},
      {"an export to archive", "bravo/Old.PDB", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InStep();
    const fs::path place = SyncRoot() / c.place;
    fs::remove_all(place);
    if (c.socket) {
      MakeSocket(place);
    } else {
      ASSERT_EQ(mkfifo(place.c_str(), 0644), 0);
    }
    const auto before = OutsideTheCard(root_, Card());
    const EngineRun run = RunBravo();
    EXPECT_EQ(run.opened, ERR_NONE);
    EXPECT_EQ(OutsideTheCard(root_, Card()), before);
    const fs::file_status status = fs::symlink_status(place);
    EXPECT_TRUE(c.socket ? fs::is_socket(status) : fs::is_fifo(status)) << "left where it was";
    EXPECT_TRUE(Told(run.account, "            Refused: ", "is no regular file or folder") ||
                Told(run.account, "            Not used: ", "is a link or a special file"));
  }
}

// A merge counts as made only once my copy of the export, its next base,
// is in place: a sync killed or refused before then merges it again.
TEST_F(CardSyncPlantedTest, AMergeWhoseBaseCannotBeKeptIsMadeAgain) {
  const Deadline deadline;
  InStep();
  const fs::path base = SyncRoot() / "bravo" / "alpha" / "Test.PDB";
  fs::remove(base);
  ASSERT_EQ(mkfifo(base.c_str(), 0644), 0);
  for (int run = 0; run < 2; ++run) {
    const EngineRun made = RunBravo();
    EXPECT_EQ(made.processed, 1) << "run " << run << ": alpha has not synced since, and is merged all the same";
    EXPECT_EQ(made.skipped, 0) << "run " << run;
  }
  fs::remove(base);
  EXPECT_EQ(RunBravo().processed, 1);
  EXPECT_EQ(RunBravo().skipped, 1) << "merged, and its base kept";
}

// ---------------------------------------------------------------------------
// What a sync killed in the middle left in the program folder

class CardSyncRecoveryTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    if (HasFatalFailure()) return;
    Use("bravo", {"--verbose"});
  }

  // A database as the merge leaves one under a scratch name: the local
  // file's inner name, or the scratch name that older versions gave the
  // file they moved aside.
  void WriteScratch(const std::string& file, const std::string& inner, const std::vector<std::string>& texts) const {
    Pdb pdb;
    pdb.name = inner;
    pdb.type = "Test";
    pdb.records = Records(texts);
    WriteFile(Here() / file, PdbBytes(pdb));
  }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Here())) names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_F(CardSyncRecoveryTest, EachScratchFileGoesOrGivesItsDatabaseBack) {
  const std::set<std::string> alone = {"Quillometer_SyncID.PDB", "Test.PDB"};
  const struct {
    const char* what;
    std::vector<std::string> local;  // none: missing
    std::vector<std::string> merged, aside, copy;
    const char* mergedInner;
    const char* asideInner;
    std::vector<std::string> after;
    std::set<std::string> files;
  } cases[] = {
      {"killed while the merged file was written", {"a/1"}, {"a/1", "b/1"}, {}, {}, "Test", "", {"a/1"}, alone},
      {"killed while a copy was imported", {"a/1"}, {}, {}, {"c/1"}, "", "", {"a/1"}, alone},
      {"the old file aside, the merged one beside it", {}, {"a/1", "b/1"}, {"a/1"}, {}, "Test", "CardSync_Older",
       {"a/1", "b/1"}, alone},
      {"the old file aside before its inner name changed", {}, {}, {"a/1"}, {}, "", "Test", {"a/1"}, alone},
      {"the merged file in place, the old one still aside", {"a/1", "b/1"}, {}, {"a/1"}, {}, "", "Test",
       {"a/1", "b/1"}, alone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& file : Files()) {
      if (file != "Quillometer_SyncID.PDB") fs::remove(Here() / file);
    }
    if (!c.local.empty()) WriteLocal("Test.PDB", c.local);
    if (!c.merged.empty()) WriteScratch("CardSync_Merge.PDB", c.mergedInner, c.merged);
    if (!c.aside.empty()) WriteScratch("CardSync_Older.PDB", c.asideInner, c.aside);
    if (!c.copy.empty()) WriteScratch("CardSync_Copy.PDB", "Test", c.copy);
    EXPECT_TRUE(CARDSYNC_Recover(0, "!"));
    EXPECT_EQ(RecordsIn(Here() / "Test.PDB"), c.after);
    EXPECT_EQ(Files(), c.files);
  }
  // A merged file cut short was never renamed; one moved aside that names
  // no database may be the only copy of one, and stays.
  WriteLocal("Test.PDB", {"a/1"});
  WriteFile(Here() / "CardSync_Merge.PDB", PdbBytes(Pdb{"Test", 0, "Test", "Qlmr", "", 0, Records({"a/1"})}).substr(0, 70));
  WriteScratch("CardSync_Older.PDB", "CardSync_Older", {"x/1"});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(CARDSYNC_Recover(0, "!"));
  const std::vector<std::string> account = Lines(testing::internal::GetCapturedStderr());
  EXPECT_EQ(Files(), (std::set<std::string>{"CardSync_Older.PDB", "Quillometer_SyncID.PDB", "Test.PDB"}));
  EXPECT_EQ(RecordsIn(Here() / "CardSync_Older.PDB"), std::vector<std::string>{"x/1"});
  EXPECT_TRUE(HasLine(account, "   Kept 'CardSync_Older.PDB' (in 0:'!'): the database it belongs to is unknown"));
}

// The loss seen: a kill between the two renames of older versions left the
// log only under the scratch names, and the next sync imported the other
// device's log in its place.
TEST_F(CardSyncRecoveryTest, TheNextSyncGivesTheDatabaseBackInsteadOfImportingOneOverIt) {
  constexpr char kLog[] = "Quillometer_History.PDB";
  Use("alpha");
  AddAccount("Acme");
  Tap("Acme");
  Sync();
  Use("bravo");
  AddAccount("Bistro");
  Tap("Bistro");
  Sync();
  Use("alpha");
  Tap("Acme");
  Sync();
  // Bravo's newest record is on no card yet.
  Use("bravo");
  Tap("Bistro");
  const std::vector<std::string> mine = RecordsIn(Here() / kLog);
  ASSERT_EQ(mine.size(), 3u);
  fs::rename(Here() / kLog, Here() / "CardSync_Merge.PDB");
  fs::copy_file(Here() / "CardSync_Merge.PDB", Here() / "CardSync_Older.PDB");
  Use("bravo");
  Alerts().answers["SynI"] = 0;
  Sync(SYNC_ACCEPT_ALL);
  EXPECT_EQ(Alerts().Names().find("SynI"), std::string::npos) << Alerts().Names();
  const std::vector<std::string> after = RecordsIn(Here() / kLog);
  EXPECT_EQ(after.size(), 4u) << "bravo's three records and alpha's newest";
  for (const std::string& record : mine) EXPECT_NE(std::find(after.begin(), after.end(), record), after.end());
  EXPECT_FALSE(fs::exists(Here() / "CardSync_Merge.PDB"));
  EXPECT_FALSE(fs::exists(Here() / "CardSync_Older.PDB"));
}

}  // namespace
}  // namespace synctest
