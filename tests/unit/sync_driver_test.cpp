// The program's sync on devices with real accounts and logs: the result
// alerts and their counts, the questions smart mode asks and the ones it
// does not, the three kinds of sync, imports of identities a device does
// not have, all ten identities, the backup before a manual sync, the
// missing card, the target list and the device's sync user name.
#include <gtest/gtest.h>

#include "history/log.h"
#include "machine/system.h"
#include "sync/syncanswer.h"
#include "sync/syncid.h"
#include "sync_fixture.h"

namespace synctest {
namespace {

// Runs the program's sync on device folders that share one card folder, then checks what the user
// was asked or told and what the database files hold. A typical test builds alpha with
// AlphaSynced, moves to another device with Use, changes accounts or logs there and syncs. The
// export one device leaves on the card is what the next one merges, so the order of the Use and
// Sync calls is the scenario itself. Sync clears the remembered alerts first, so a check sees only
// the latest run; a test that calls SYNC_Run directly has to clear them by hand.
constexpr char kAccounts[] = "Quillometer_Accounts.PDB";
constexpr char kLog[] = "Quillometer_History.PDB";

class SyncDriverTest : public SyncTest {
 protected:
  // An account record starts with its name, ended by a NUL, so the cut at the first NUL drops the
  // binary fields behind it. The names come in record order, and a missing or damaged file gives
  // an empty string.
  std::string Names(const std::string& device, const char* file = kAccounts) const {
    std::string names;
    for (const std::string& record : RecordsIn(Folder(device) / file)) {
      names += (names.empty() ? "" : ",") + record.substr(0, record.find('\0'));
    }
    return names;
  }

  std::vector<std::string> Log(const std::string& device, const char* file = kLog) const {
    return RecordsIn(Folder(device) / file);
  }

  // Alpha with two accounts and three log records, synced once.
  void AlphaSynced() {
    // The second tap on Bistro makes a log record of its own, which is why later tests count three
    // records from alpha. Nobody else has exported yet, so this sync can only export.
    Use("alpha");
    AddAccount("Acme");
    AddAccount("Bistro");
    Tap("Acme");
    Tap("Bistro");
    Tap("Bistro");
    Sync();
  }
};

TEST_F(SyncDriverTest, TheFirstSyncExportsAndSaysHowManyFiles) {
  AlphaSynced();
  EXPECT_EQ(Alerts().Names(), "Syn0");
  EXPECT_EQ(Alerts().Last(),
            "2 files were exported to the selected sync target.  To import data from other devices, sync again "
            "after running a sync on the remote device.");
  EXPECT_EQ(RecordsIn(SyncRoot() / "alpha" / kAccounts), RecordsIn(Here() / kAccounts));
  EXPECT_EQ(RecordsIn(SyncRoot() / "alpha" / kLog), RecordsIn(Here() / kLog));
  // The manual sync backs up the identity's databases first.
  EXPECT_EQ(ReadFile(Here() / "Quillometer_Accounts2.PDB"), ReadFile(Here() / kAccounts));
  // The backup is taken before the sync, yet it can be compared with the database afterwards
  // because a sync that only exports leaves the local files as they were.
  EXPECT_EQ(ReadFile(Here() / "Quillometer_History2.PDB"), ReadFile(Here() / kLog));
}

TEST_F(SyncDriverTest, ADeviceWithoutDatabasesIsOfferedTheOthersAndImportsThem) {
  AlphaSynced();
  Use("bravo");
  EXPECT_EQ(Sync(), 0);
  // One SynI question for each of the two files, then the result. No answer is set, so the
  // presenter presses button 0, which imports.
  EXPECT_EQ(Alerts().Names(), "SynI SynI Sync");
  EXPECT_EQ(Alerts().shown[0].message, "Import new database:\n\nQuillometer_Accounts.PDB\n\nfrom device 'alpha'?");
  // A database taken over whole counts as an imported file; its records do not show up under
  // records added.
  EXPECT_EQ(Alerts().Last(),
            "Synchronization Complete\n\nFiles exported: 0\nFiles synched: 0\nFiles imported: 2\nRecords added: "
            "0\nRecords removed: 0\nRecords updated: 0");
  EXPECT_EQ(Names("bravo"), "Acme,Bistro");
  EXPECT_EQ(Log("bravo"), Log("alpha"));
  Pdb imported;
  ASSERT_TRUE(PdbParse(ReadFile(Here() / kLog), &imported));
  // RecordsIn compares only record contents, so the type, creator and name in the header of the
  // imported file need this check of their own.
  EXPECT_EQ(imported.type + imported.creator + imported.name, "HistQlmrQuillometer_History");
}

TEST_F(SyncDriverTest, SkippingTheImportLeavesTheDeviceWithout) {
  AlphaSynced();
  Use("bravo");
  // Button 1 of SynI declines the file. The answer stays in the table, so it applies to both
  // offers.
  Alerts().answers["SynI"] = 1;
  EXPECT_EQ(Sync(), -1);
  EXPECT_FALSE(fs::exists(Here() / kLog));
  EXPECT_EQ(Alerts().Names(), "SynI SynI Syn0");
}

TEST_F(SyncDriverTest, SmartModeAsksForEachRecordOfADeviceNeverMerged) {
  AlphaSynced();
  Use("bravo");
  AddAccount("Cafe");
  Tap("Cafe");
  EXPECT_EQ(Sync(), 0);
  // Bravo has both databases itself this time, so alpha's are merged record by record: two
  // questions for accounts and three for log entries, which makes the 5 records added below.
  EXPECT_EQ(Alerts().Names(), "SyAC SyAC SyAH SyAH SyAH Sync");
  // Bistro is asked about before Acme although it comes later in the file, so the first alert
  // shown is not about the first record.
  EXPECT_EQ(Alerts().shown[0].message, "Import Account:\n\nBistro\n\nfrom device 'alpha'?");
  EXPECT_EQ(Alerts().shown[2].message, "Import log entry dated:\n\nMar 10, 2026\n\nfrom device 'alpha'?");
  EXPECT_EQ(Alerts().Last(),
            "Synchronization Complete\n\nFiles exported: 2\nFiles synched: 2\nFiles imported: 0\nRecords added: "
            "5\nRecords removed: 0\nRecords updated: 0");
  EXPECT_EQ(Names("bravo"), "Acme,Bistro,Cafe");
  // Bravo's own tap on Cafe and the three records from alpha.
  EXPECT_EQ(Log("bravo").size(), 4u);
}

TEST_F(SyncDriverTest, SmartModeTakesWhatTheOtherDeviceDidSinceWithoutAsking) {
  AlphaSynced();
  Use("bravo");
  // Both devices have to sync once more before the changes start, so that bravo holds alpha's data
  // and each has merged or seen the other's export. Without this round bravo would be asked about
  // records, as a device never merged is.
  Sync();
  Use("alpha");
  Sync();
  Tap("Acme");
  // Entry 0 is one that bravo already has, not the tap just made; otherwise bravo would count no
  // removal.
  ASSERT_EQ(LOG_DeleteEntry(0), 0);
  ChangeRate("Bistro", 9000);
  AddAccount("Deli");
  Sync();
  Use("bravo");
  EXPECT_EQ(Sync(), 0);
  EXPECT_EQ(Alerts().Names(), "Sync") << "nothing is asked";
  // Added are the tap on Acme and the account Deli, removed is the deleted log entry, and updated
  // is Bistro with its new rate.
  EXPECT_EQ(Alerts().Last(),
            "Synchronization Complete\n\nFiles exported: 2\nFiles synched: 2\nFiles imported: 0\nRecords added: "
            "2\nRecords removed: 1\nRecords updated: 1");
  EXPECT_EQ(RecordsIn(Here() / kAccounts), RecordsIn(Folder("alpha") / kAccounts));
  EXPECT_EQ(Log("bravo"), Log("alpha"));
}

// The other device still has the version of my last merge, and never saw
// me with it (it made the account): putting it back over my own change is
// asked about, and Skip keeps mine.
TEST_F(SyncDriverTest, TakingBackAnAccountIChangedIsAskedAbout) {
  AlphaSynced();
  Use("bravo");
  AddAccount("Cafe");
  Tap("Cafe");
  Sync();
  Use("alpha");
  Sync();
  ChangeRate("Cafe", 200);
  // Exports the new rate and merges nothing, since bravo has not synced in between. What is kept
  // as mine is therefore the state with the rate of 200.
  Sync();
  const std::vector<std::string> mine = RecordsIn(Here() / kAccounts);
  Alerts().answers["SyUC"] = 3;  // Skip
  // Bravo has exported nothing new, so a plain sync would pass its files by; force makes the merge
  // happen again and brings up the question.
  Sync(SYNC_SMART, true);
  EXPECT_EQ(Alerts().Names(), "SyUC Sync");
  EXPECT_EQ(Alerts().shown[0].message, "Replace Account:\n\nCafe\n\nwith version from device 'bravo'?");
  EXPECT_EQ(RecordsIn(Here() / kAccounts), mine);
}

// The other device changed it since my last merge: taken without asking,
// even over a change of mine.
TEST_F(SyncDriverTest, AnAccountChangedThereSinceMyLastMergeIsTaken) {
  AlphaSynced();
  Use("bravo");
  AddAccount("Cafe");
  Tap("Cafe");
  Sync();
  ChangeRate("Acme", 100);
  Sync();
  Use("alpha");
  // Alpha's own change is made after bravo's export, and bravo's version still wins.
  ChangeRate("Acme", 200);
  Sync();
  // The two questions are for Cafe and its log entry, which alpha does not have yet. The changed
  // rate of Acme brings up none.
  EXPECT_EQ(Alerts().Names(), "SyAC SyAH Sync");
  uint8_t rate[4] = {};
  FileRef* file = nullptr;
  ASSERT_EQ(ACCT_Open(&file), 0);
  // The rate is four bytes, high byte first, at offset 40, the place where ChangeRate writes it.
  // Both 100 and 200 fit in one byte, so the last byte alone tells whose change is there.
  DB_ReadRecord(file, uint16_t(IndexOf("Acme")), 40, 4, rate);
  FILE_Close(&file);
  EXPECT_EQ(rate[3], 100);
}

TEST_F(SyncDriverTest, NoneToOneQuestionAnswersEveryLaterOneOfItsKind) {
  AlphaSynced();
  Use("bravo");
  AddAccount("Cafe");
  Tap("Cafe");
  Alerts().answers["SyAC"] = 2;  // None
  // The result is -1 although the summary alert is shown: nothing was taken in.
  EXPECT_EQ(Sync(), -1);
  EXPECT_EQ(Alerts().Names(), "SyAC Sync") << "no further additions are asked about, logs included";
  EXPECT_EQ(Names("bravo"), "Cafe");
  EXPECT_EQ(Log("bravo").size(), 1u);
}

TEST_F(SyncDriverTest, AcceptAllAndRejectAllAskNothing) {
  AlphaSynced();
  Use("bravo");
  AddAccount("Cafe");
  Tap("Cafe");
  Sync(SYNC_REJECT_ALL);
  EXPECT_EQ(Alerts().Names(), "Sync");
  EXPECT_EQ(Names("bravo"), "Cafe");
  Use("alpha");
  // Rejecting everything on bravo held back only the import. Its export still went to the card,
  // which is how alpha can take Cafe and its one log record here, making 3 + 1 = 4.
  Sync(SYNC_ACCEPT_ALL);
  EXPECT_EQ(Alerts().Names(), "Sync");
  EXPECT_EQ(Names("alpha"), "Acme,Bistro,Cafe");
  EXPECT_EQ(Log("alpha").size(), 4u);
}

TEST_F(SyncDriverTest, ASecondSyncWithNothingNewSaysSoAndForceMergesAgain) {
  AlphaSynced();
  Use("bravo");
  // There is no tap on Cafe, so bravo has no log yet and the first sync imports alpha's whole.
  AddAccount("Cafe");
  Sync();
  EXPECT_EQ(Sync(), -1);
  EXPECT_EQ(Alerts().Names(), "Syn1");
  EXPECT_EQ(Alerts().Last(),
            "2 files were exported to the selected sync target.  No new exported changes were detected on remote "
            "devices.");
  Sync(SYNC_SMART, true);
  EXPECT_EQ(Alerts().Names(), "Sync");
}

TEST_F(SyncDriverTest, TheSyncAtStartShowsOnlyChanges) {
  AlphaSynced();
  Use("bravo");
  AddAccount("Cafe");
  Sync();
  // SYNC_Run is called directly below, without the Sync helper, so the clearing and the minute's
  // step of the clock are done here.
  Alerts().shown.clear();
  Advance(60);
  EXPECT_EQ(SYNC_Run(SYNC_AT_START), -1);
  EXPECT_EQ(Alerts().Names(), "");
  Use("alpha");
  Tap("Acme");
  Sync();
  Use("bravo");
  Alerts().shown.clear();
  Advance(60);
  EXPECT_EQ(SYNC_Run(SYNC_AT_START), 0);
  EXPECT_EQ(Alerts().Names(), "Sync");
  // The manual sync above ran its backup before bravo had any log, so it left no log backup. A
  // file of this name could only come from the sync at start.
  EXPECT_FALSE(fs::exists(Here() / "Quillometer_History2.PDB")) << "only the manual sync backs up";
}

TEST_F(SyncDriverTest, TheSyncBeforeExitAsksNothingAndOnlyExports) {
  AlphaSynced();
  Use("bravo");
  AddAccount("Cafe");
  Alerts().shown.clear();
  Advance(60);
  EXPECT_EQ(SYNC_Run(SYNC_BEFORE_EXIT), -1);
  EXPECT_EQ(Alerts().Names(), "");
  EXPECT_EQ(Names("bravo"), "Cafe");
  EXPECT_FALSE(fs::exists(Here() / kLog)) << "nothing is imported";
  // The raw record goes on with binary fields after the name, so only its first four bytes are
  // compared. The file being on the card shows that the export did take place.
  EXPECT_EQ(Listed(SyncRoot() / "bravo" / kAccounts).substr(0, 4), "Cafe");
}

struct Box {
  std::vector<std::string> calls;
};

// The callbacks of the progress box are plain function pointers and cannot capture anything, so
// they record their calls in this one shared object.
Box& TheBox() {
  static Box box;
  return box;
}

TEST_F(SyncDriverTest, TheProgressBoxShowsForTheManualSyncAndTheOneAtStart) {
  static const SyncProgressBox box{
      [](const char* text) { TheBox().calls.push_back(std::string("open ") + text); },
      [](int32_t total, int32_t done, const char* text) {
        // The callback gets the total before the count done, but the text is written the other way
        // round: a total of 6 with 0 done reads "Accounts 0/6".
        TheBox().calls.push_back(std::string(text) + " " + std::to_string(done) + "/" + std::to_string(total));
      },
      [] { TheBox().calls.push_back("close"); }};
  AlphaSynced();
  Use("bravo");
  AddAccount("Cafe");
  Sync();
  Use("alpha");
  SYNC_ProgressBoxSet(&box);
  TheBox() = Box{};
  Sync();
  // An opening, at least one step and a closing; stopping here on fewer keeps the element accesses
  // below within the vector.
  ASSERT_GE(TheBox().calls.size(), 3u);
  EXPECT_EQ(TheBox().calls.front(), "open Synchronizing...");
  EXPECT_EQ(TheBox().calls[1], "Accounts 0/6");
  EXPECT_EQ(TheBox().calls.back(), "close");
  TheBox() = Box{};
  Advance(60);
  SYNC_Run(SYNC_BEFORE_EXIT);
  EXPECT_TRUE(TheBox().calls.empty());
  // The setting outlives the test, so it is taken back, or syncs in later tests would go on
  // calling this box.
  SYNC_ProgressBoxSet(nullptr);
}

TEST_F(SyncDriverTest, AMissingCardIsTold) {
  AlphaSynced();
  fs::remove_all(Card());
  EXPECT_EQ(Sync(), -1);
  EXPECT_EQ(Alerts().Names(), "SyMT");
  Alerts().shown.clear();
  EXPECT_EQ(SYNC_Run(SYNC_AT_START), -1);
  EXPECT_EQ(Alerts().Names(), "SyMT");
  Alerts().shown.clear();
  EXPECT_EQ(SYNC_Run(SYNC_BEFORE_EXIT), -1);
  EXPECT_EQ(Alerts().Names(), "") << "not on the way out";
  // The sync must not make the missing card's folder itself and then export into it.
  EXPECT_FALSE(fs::exists(Card()));
}

TEST_F(SyncDriverTest, AllTenIdentitiesTakePart) {
  Use("alpha");
  for (int16_t identity = 0; identity < APP_IDENTITY_COUNT; ++identity) {
    APP_Prefs().currentIdentity = identity;
    // The identity is switched by setting a bare field, so the account cache has to be dropped by
    // hand before accounts of the new identity are added and looked up.
    ACCT_CacheFlush();
    AddAccount(("Client " + std::to_string(identity)).c_str());
    Tap("Client " + std::to_string(identity));
  }
  APP_Prefs().currentIdentity = 0;
  Sync();
  // Ten identities with an account file and a log file each make 20 files. A find from the back
  // limited to position 0 tests for a prefix.
  EXPECT_EQ(Alerts().Last().rfind("20 files were exported to the selected", 0), 0u) << Alerts().Last();
  Use("bravo");
  Sync();
  // Twenty questions of four letters and a space, then "Sync": 20 * 5 + 4 = 104 characters.
  EXPECT_EQ(Alerts().Names().size(), 20 * 5 + 4u) << Alerts().Names();
  EXPECT_EQ(Names("bravo", "Quillometer_J_Accounts.PDB"), "Client 9");
  // Identity 0 uses the file names without a letter; J belongs to the tenth identity, index 9, and
  // E to the fifth, index 4.
  EXPECT_EQ(Log("bravo", "Quillometer_E_History.PDB"), Log("alpha", "Quillometer_E_History.PDB"));
  EXPECT_EQ(Names("bravo"), "Client 0");
}

TEST_F(SyncDriverTest, TheTargetListHasTheDesktopAndTheLastVolume) {
  Use("alpha");
  SyncTargetList list;
  SYNC_TargetListFill(&list, 0);
  // An item is the text to show, a line feed and the target number. The field selected is the
  // position in the list, not that number: target 2 is at position 1, and the unlisted target 1
  // gives -1.
  EXPECT_STREQ(list.items[0], "Quillometer Desktop\n-1");
  EXPECT_STREQ(list.items[1], "Storage Card\n2");
  EXPECT_EQ(list.selected, 0) << "0 stands for the desktop";
  SYNC_TargetListFill(&list, 2);
  EXPECT_EQ(list.selected, 1);
  SYNC_TargetListFill(&list, 1);
  EXPECT_EQ(list.selected, -1);
  EXPECT_STREQ(SYNC_TargetText(&list), "");
  EXPECT_EQ(SYNC_TargetNumber("Storage Card\n2"), 2);
  EXPECT_EQ(SYNC_TargetNumber("no line feed"), SYNC_TARGET_DESKTOP);
}

TEST_F(SyncDriverTest, TheDesktopTargetIsTheActiveSyncFolder) {
  Use("alpha");
  AddAccount("Acme");
  // Set after Use, which puts the target back to the card.
  APP_Prefs().syncTarget = SYNC_TARGET_DESKTOP;
  Sync();
  EXPECT_EQ(APP_Prefs().syncTarget, SYNC_TARGET_DESKTOP);
  EXPECT_TRUE(fs::exists(Here() / "ActiveSync" / "alpha" / kAccounts));
  EXPECT_FALSE(fs::exists(SyncRoot()));
}

TEST_F(SyncDriverTest, TheDesktopSyncFolderFollowsNoLinkTheOtherProgramLeftInIt) {
  Use("bravo");
  AddAccount("Outsider");
  APP_Prefs().syncTarget = SYNC_TARGET_DESKTOP;
  Sync();
  Use("alpha");
  AddAccount("Acme");
  APP_Prefs().syncTarget = SYNC_TARGET_DESKTOP;
  APP_Prefs().syncMode = SYNC_ACCEPT_ALL;
  const fs::path folder = Here() / "ActiveSync";
  // Alpha has never synced to the desktop here, so the folder has to be made before the link can
  // be put in it.
  fs::create_directories(folder);
  // A folder for bravo that leads out of the sync folder to bravo's own.
  fs::create_directory_symlink(Folder("bravo") / "ActiveSync" / "bravo", folder / "bravo");
  Sync();
  // An unanswered question gets button 0, which takes the account, so Outsider would be listed
  // here had the link been followed.
  EXPECT_EQ(Names("alpha"), "Acme");
  EXPECT_TRUE(fs::is_symlink(folder / "bravo"));
}

TEST_F(SyncDriverTest, AnUnlistedTargetSyncsNothing) {
  Use("alpha");
  AddAccount("Acme");
  // No entry of the target list has the number 1. The sync ends with -1, shows no alert and writes
  // nothing to the card.
  APP_Prefs().syncTarget = 1;
  EXPECT_EQ(Sync(), -1);
  EXPECT_EQ(Alerts().Names(), "");
  EXPECT_FALSE(fs::exists(SyncRoot()));
}

TEST_F(SyncDriverTest, TheSyncUserNameIsReadFoundOrMadeOnce) {
  Use("alpha");
  char name[SYNC_ID_SIZE];
  ASSERT_EQ(CARDSYNC_GetSyncId(name, 0, "!", SYNC_ID_DATABASE), 0);
  EXPECT_STREQ(name, "alpha");

  // Under another name it is found by its type, and stored again.
  fs::rename(Here() / "Quillometer_SyncID.PDB", Here() / "Renamed.PDB");
  ASSERT_EQ(CARDSYNC_GetSyncId(name, 0, "!", SYNC_ID_DATABASE), 0);
  EXPECT_STREQ(name, "alpha");
  // The record starts after the 78-byte header, one list entry of 8 bytes and two fillers. It is
  // 41 bytes long: 8 of prefix, 5 for "alpha" and 28 NULs.
  EXPECT_EQ(ReadFile(Here() / "Quillometer_SyncID.PDB").substr(78 + 8 + 2),
            std::string("DBLK????alpha").append(28, '\0'));

  // None at all: the owner's name and the time.
  fs::remove(Here() / "Renamed.PDB");
  fs::remove(Here() / "Quillometer_SyncID.PDB");
  ASSERT_EQ(CARDSYNC_GetSyncId(name, 0, "!", SYNC_ID_DATABASE), 0);
  char owner[SYS_OWNER_NAME_MAX + 1];
  SYS_OwnerName(owner);
  const std::string made = name;
  EXPECT_EQ(made.substr(made.rfind('_') + 1), std::to_string(TIME_Now() % 100000));
  // The longest name the record can hold: 41 bytes less the prefix of 8.
  EXPECT_LE(made.size(), 33u);
  char again[SYNC_ID_SIZE];
  // With the clock moved, a name made afresh would end in other digits, so an equal name proves
  // that the stored one was read.
  Advance(77);
  ASSERT_EQ(CARDSYNC_GetSyncId(again, 0, "!", SYNC_ID_DATABASE), 0);
  EXPECT_STREQ(again, name) << "the name never changes";
  Pdb stored;
  ASSERT_TRUE(PdbParse(ReadFile(Here() / "Quillometer_SyncID.PDB"), &stored));
  EXPECT_EQ(stored.type, "CsID");
  EXPECT_TRUE(stored.attributes & 0x0008);
  EXPECT_EQ(CARDSYNC_GetSyncId(nullptr, 0, "!", SYNC_ID_DATABASE), -1);
}

TEST_F(SyncDriverTest, TheDecisionsFollowTheMode) {
  Use("alpha");
  // The fields are the target, the mode and the force flag. The flag is also set for exiting, to
  // show that the mode without import wins over it.
  const SyncOptions smart{2, SYNC_SMART, 0}, forced{2, SYNC_SMART, 1}, exiting{2, SYNC_SMART_NO_IMPORT, 1},
      accept{2, SYNC_ACCEPT_ALL, 0}, reject{2, SYNC_REJECT_ALL, 0};
  auto decide = [](FourCharCode code, const SyncOptions& options) {
    // The options travel as a number made from their address, so they must outlive the call. The
    // indexes of -1 stand for no record.
    return SYNC_DecideLog(code, nullptr, -1, nullptr, -1, "Logs", "bravo", reinterpret_cast<uintptr_t>(&options));
  };
  EXPECT_EQ(decide(CARDSYNC_FILE, smart), 0u);
  EXPECT_EQ(decide(CARDSYNC_USER, smart), 0u);
  EXPECT_EQ(decide(CARDSYNC_USER, forced), CARDSYNC_USER);
  EXPECT_EQ(decide(CARDSYNC_FILE, exiting), CARDSYNC_NONE);
  EXPECT_EQ(decide(CARDSYNC_USER, exiting), CARDSYNC_NONE);
  EXPECT_EQ(decide(CARDSYNC_ADD_DEFAULT, accept), CARDSYNC_ALL);
  EXPECT_EQ(decide(CARDSYNC_REMOVE, reject), CARDSYNC_NONE);
  for (FourCharCode code :
       {CARDSYNC_ADD_DEFAULT, CARDSYNC_UPDATE, CARDSYNC_UPDATE_DEFAULT, CARDSYNC_REMOVE, CARDSYNC_REMOVE_DEFAULT}) {
    EXPECT_EQ(decide(code, smart), 0u) << CodeText(code);
  }
  // The decisions above, zeros included, were all reached without showing the user anything.
  EXPECT_EQ(Alerts().Names(), "");
  EXPECT_EQ(SYNC_DecideAccount(CARDSYNC_ADD, nullptr, 0, nullptr, -1, "", "", 0), CARDSYNC_NONE)
      << "without options nothing is taken";
}

// Whoever answers in the user's place names the answer; its button gives
// the decision of that name.
TEST_F(SyncDriverTest, EachNamedAnswerGivesItsDecision) {
  Use("alpha");
  const SyncOptions smart{2, SYNC_SMART, 0};
  const std::pair<SyncAnswer, FourCharCode> cases[] = {{SyncAnswer::kThis, CARDSYNC_ADD},
                                                       {SyncAnswer::kAll, CARDSYNC_ALL},
                                                       {SyncAnswer::kNone, CARDSYNC_NONE},
                                                       {SyncAnswer::kSkip, CARDSYNC_CANCEL}};
  for (const auto& [answer, decision] : cases) {
    // The table is keyed by alert name, so each pass replaces the answer of the one before, while
    // the alerts shown add up to four.
    Alerts().answers["SyAC"] = SYNC_AnswerButton(FCC("SyAC"), answer);
    EXPECT_EQ(SYNC_DecideAccount(CARDSYNC_ADD, nullptr, 0, nullptr, -1, "", "bravo",
                                 reinterpret_cast<uintptr_t>(&smart)),
              decision)
        << CodeText(decision);
  }
  EXPECT_EQ(Alerts().Names(), "SyAC SyAC SyAC SyAC");
  // The question about a file has no button of its own for all, so that answer falls on the button
  // for this one, while none has a different button.
  EXPECT_EQ(SYNC_AnswerButton(FCC("SynI"), SyncAnswer::kAll), SYNC_AnswerButton(FCC("SynI"), SyncAnswer::kThis));
  EXPECT_NE(SYNC_AnswerButton(FCC("SynI"), SyncAnswer::kNone), SYNC_AnswerButton(FCC("SynI"), SyncAnswer::kThis));
  EXPECT_EQ(SYNC_AnswerButton(FCC("Sync"), SyncAnswer::kAll), -1) << "a result is not a question";
}

// Of the alerts a sync shows, its questions tell no result, its last alert
// does, and a missing card says that the target was not reached.
FourCharCode CodeOf(const std::string& name) {
  // One byte more than the code, all zero: copy adds no NUL, so the fifth byte ends the string.
  char code[5] = {};
  name.copy(code, 4);
  return FCC(code);
}

TEST_F(SyncDriverTest, TheResultAlertsAreToldFromTheQuestions) {
  AlphaSynced();
  Use("bravo");
  AddAccount("Cafe");
  Alerts().shown.clear();
  EXPECT_EQ(Sync(), 0);
  // Makes sure that at least one question comes before the result; otherwise the loop would check
  // nothing and still pass.
  ASSERT_GT(Alerts().shown.size(), 1u);
  for (size_t at = 0; at + 1 < Alerts().shown.size(); ++at) {
    EXPECT_EQ(SYNC_ResultAlertOf(CodeOf(Alerts().shown[at].name)), SyncResultAlert::kNone) << at;
  }
  EXPECT_EQ(SYNC_ResultAlertOf(CodeOf(Alerts().shown.back().name)), SyncResultAlert::kDone);
  // The same device again, now without its card: the only alert is then the one for a target not
  // reached.
  fs::remove_all(Card());
  Alerts().shown.clear();
  EXPECT_EQ(Sync(), -1);
  ASSERT_EQ(Alerts().shown.size(), 1u);
  EXPECT_EQ(SYNC_ResultAlertOf(CodeOf(Alerts().shown[0].name)), SyncResultAlert::kNoTarget);
}

}  // namespace
}  // namespace synctest
