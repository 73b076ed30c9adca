// The card sync engine on devices that share one card: what a run leaves
// in the sync root, which questions the three-way merge asks with which
// defaults, users skipped and forced, sticky answers, orphans, stale
// copies and imports, and the running account of it all.
#include <gtest/gtest.h>

#include "sync_fixture.h"

namespace synctest {
namespace {

// Plays several devices through the card sync engine in turn and checks their databases, the files
// on the card, the questions asked and the reported lines. Use picks the current device,
// WriteLocal replaces one of its databases and RunEngine syncs it. The sync root outlasts a change
// of device, so the order of the runs is the scenario. Scripted answers in Asked() also last from
// run to run until replaced, so tests reset it before the run whose questions they compare. In a
// record such as "a/1" the item stands before the slash and its version after it, so "a/2" is a
// change of "a/1".
class CardSyncEngineTest : public SyncTest {
 protected:
  // Builds the path of the export a device leaves for the others, such as alpha/Test.PDB under the
  // sync root. Copies made for merging lie one folder deeper, as in bravo/alpha/Test.PDB, and are
  // spelled out in the tests.
  fs::path Export(const std::string& device, const std::string& file = "Test.PDB") const {
    return SyncRoot() / device / file;
  }

  // Both devices hold the same records and have merged each other.
  void Converged(const std::vector<std::string>& texts) {
    // Alpha's first run finds no other user, so it takes a second run for alpha to merge bravo,
    // and bravo's second run then merges the alpha that has seen it. Leaving out a run would leave
    // a device without an up-to-date copy of the other. Bravo is the current device on return.
    Use("alpha");
    WriteLocal("Test.PDB", texts);
    RunEngine({"Test.PDB"});
    Use("bravo");
    WriteLocal("Test.PDB", texts);
    RunEngine({"Test.PDB"});
    Use("alpha");
    RunEngine({"Test.PDB"});
    Use("bravo");
    RunEngine({"Test.PDB"});
    // Drops the questions and answers of the setup, so a test sees only its own.
    Asked() = Questions{};
  }

  // Gives type and creator as one text, such as "CsR2/Qlmr", or "none" for bytes that do not
  // parse, so that one comparison checks both and a damaged file fails it.
  static std::string TypeOf(const fs::path& path) {
    Pdb pdb;
    return PdbParse(ReadFile(path), &pdb) ? pdb.type + "/" + pdb.creator : "none";
  }
};

TEST_F(CardSyncEngineTest, FirstSyncAgainstAnEmptyRootOnlyExports) {
  Use("alpha", {"--verbose"});
  WriteLocal("Test.PDB", {"a/1", "b/1"});
  const EngineRun run = RunEngine({"Test.PDB"});
  ASSERT_EQ(run.opened, ERR_NONE);
  // A file's result is -1 when no other user was merged into it and 0 when one was, even if the
  // merge changed nothing.
  EXPECT_EQ(run.results, std::vector<int16_t>{-1});
  EXPECT_EQ(run.processed + run.skipped + run.added + run.removed + run.updated, 0);
  const std::vector<std::string> expected = {
      "----------------------------------------",
      " Syncing User [ alpha ] to device 2",
      "----------------------------------------",
      "   Searching for other user folders (in '!/CARDSYNC/')",
      "   ----------------------------------------------------",
      "   Open local1 (OK) 'Tests' ('Test.PDB' in 0:'!')",
      "   Open local2 (NO) 'Tests' ('Test.PDB' in 2:'!/CARDSYNC/alpha/')",
      "            Backed up 'Test.PDB' (in 0:'!')",
      "            (Loc2) to 'Test.PDB' (in 2:'!/CARDSYNC/alpha/')",
      "   Archiving deleted files in !/CARDSYNC/alpha/:",
      "   SYNC COMPLETE",
  };
  EXPECT_EQ(run.account, expected);

  Pdb exported;
  ASSERT_TRUE(PdbParse(ReadFile(Export("alpha")), &exported));
  EXPECT_EQ(exported.type + exported.creator, "CsL2Qlmr");
  EXPECT_EQ(exported.name, "Test");
  EXPECT_TRUE(exported.attributes & 0x0008) << "the backup flag";
  EXPECT_EQ(Listed(Export("alpha")), "a/1,b/1");
  Pdb time;
  ASSERT_TRUE(PdbParse(ReadFile(Export("alpha", "Quillometer_SyncTime.PDB")), &time));
  EXPECT_EQ(time.type, "CsTm");
  ASSERT_EQ(time.records.size(), 1u);
  // The one record holds two times of four bytes each. In a device's own folder the first is the
  // time of its sync and the second stays 0; in a folder for another user both are set.
  EXPECT_EQ(time.records[0].data, BigText(now_, 4) + BigText(0, 4));
}

TEST_F(CardSyncEngineTest, ASecondDeviceAsksForEveryRecordAndRemovesNothing) {
  Use("alpha");
  WriteLocal("Test.PDB", {"a/1", "b/1", "c/1"});
  RunEngine({"Test.PDB"});
  Use("bravo", {"--verbose"});
  WriteLocal("Test.PDB", {"b/1", "d/1"});
  Asked() = Questions{};
  // Without a copy of alpha from an earlier merge, bravo can't tell an addition by alpha from a
  // deletion of its own. Such records come as ADDD, which leaves them out by default, so the test
  // has to answer ADD.
  Asked().answers["ADDD"] = CARDSYNC_ADD;
  const EngineRun run = RunEngine({"Test.PDB"});
  EXPECT_EQ(run.results, std::vector<int16_t>{0});
  // Alpha's records are walked from the last to the first, hence c/1 before a/1. Nothing is asked
  // about b/1, which both hold, nor about d/1, which only bravo holds.
  EXPECT_EQ(Asked().Asked(), "FILE, USER alpha, ADDD alpha c/1, ADDD alpha a/1");
  EXPECT_EQ(run.added, 2);
  EXPECT_EQ(run.removed, 0);
  EXPECT_EQ(run.processed, 1);
  EXPECT_EQ(Listed(Here() / "Test.PDB"), "a/1,b/1,c/1,d/1");
  EXPECT_TRUE(HasLine(run.account, "      Saving Folder [ alpha ]"));
  EXPECT_TRUE(HasLine(run.account, "         Open remote2 (NO) - ('Test.PDB' in 2:'!/CARDSYNC/bravo/alpha/')"));
  // Record numbers count from 0 in the remote file, so record 2 of a/1, b/1, c/1 is c/1.
  EXPECT_TRUE(HasLine(run.account, "            Adding new record 2 from remote database"));
  EXPECT_TRUE(HasLine(run.account, "            (Rem2) to 'Test.PDB' (in 2:'!/CARDSYNC/bravo/alpha/')"));
  // The first copy for the other device, so that its first merge of mine
  // has a base.
  EXPECT_TRUE(HasLine(run.account, "            (Loc3) to 'Test.PDB' (in 2:'!/CARDSYNC/alpha/bravo/')"));
  // A copy kept for merging has the type CsR2, where an export has CsL2. The engine tells the two
  // apart by it.
  EXPECT_EQ(TypeOf(SyncRoot() / "alpha" / "bravo" / "Test.PDB"), "CsR2/Qlmr");
  // The copy is alpha's export as it was merged, without bravo's d/1. It is the base against which
  // the next merge finds what alpha has changed since.
  EXPECT_EQ(Listed(SyncRoot() / "bravo" / "alpha" / "Test.PDB"), "a/1,b/1,c/1");
}

TEST_F(CardSyncEngineTest, RemoteChangesSinceMyLastMergeAreTheDefault) {
  Converged({"a/1", "b/1", "c/1"});
  Use("alpha");
  WriteLocal("Test.PDB", {"b/2", "c/1", "e/1"});
  RunEngine({"Test.PDB"});
  Use("bravo");
  Asked() = Questions{};
  const EngineRun run = RunEngine({"Test.PDB"});
  // Compared with the base a/1, b/1, c/1, alpha has added e, changed b and dropped a. The
  // questions ending in 2 mark changes made there since the last merge, and with no answer set
  // they are carried out. Additions and updates are asked from the last record to the first, and
  // removals follow.
  EXPECT_EQ(Asked().Asked(), "FILE, USER alpha, ADD2 alpha e/1, UPD2 alpha b/2, REM2 alpha a/1");
  EXPECT_EQ(Listed(Here() / "Test.PDB"), "b/2,c/1,e/1");
  EXPECT_EQ(run.added, 1);
  EXPECT_EQ(run.updated, 1);
  EXPECT_EQ(run.removed, 1);
}

// Alpha never saw bravo with a/1 or b/1 (its copy of bravo is from before
// bravo took them), so it keeps offering them.
TEST_F(CardSyncEngineTest, WhatIChangedMyselfIsAskedAboutAndKeptByDefault) {
  // Bravo has to export z/1 before alpha's run, so that alpha's copy of bravo holds neither a nor
  // b. Alpha then refuses z/1 and keeps exporting just a/1 and b/1.
  Use("bravo");
  WriteLocal("Test.PDB", {"z/1"});
  RunEngine({"Test.PDB"});
  Use("alpha");
  WriteLocal("Test.PDB", {"a/1", "b/1"});
  Asked().answers["ADDD"] = CARDSYNC_CANCEL;
  RunEngine({"Test.PDB"});
  Use("bravo");
  Asked().answers["ADDD"] = CARDSYNC_ADD;
  RunEngine({"Test.PDB"});
  ASSERT_EQ(Listed(Here() / "Test.PDB"), "a/1,b/1,z/1");
  // This run and the next skip alpha, which has not synced again. They only renew bravo's own
  // export, first without b and then with a/2 and c/1.
  WriteLocal("Test.PDB", {"a/1", "z/1"});  // b deleted here before the last sync
  RunEngine({"Test.PDB"});
  WriteLocal("Test.PDB", {"a/2", "c/1", "z/1"});
  RunEngine({"Test.PDB"});
  // alpha has not synced since: only a forced user is merged.
  Asked() = Questions{};
  Asked().answers["USER"] = CARDSYNC_USER;
  const EngineRun run = RunEngine({"Test.PDB"});
  // Alpha's export is still a/1, b/1 and equals bravo's copy of it, so the differences are bravo's
  // own doing. They come as ADDD and UPDA, whose defaults keep the local state, unlike ADD2 and
  // UPD2. Bravo's c/1 and z/1 raise no question, as alpha's copy never held them.
  EXPECT_EQ(Asked().Asked(), "FILE, USER alpha, ADDD alpha b/1, UPDA alpha a/1");
  EXPECT_EQ(Listed(Here() / "Test.PDB"), "a/2,c/1,z/1");
  EXPECT_EQ(run.added + run.updated + run.removed, 0);
}

// Alpha merged bravo while bravo had a/1 and b/1: bravo let them go since,
// and alpha lets them go too at its next merge. Taking them back would
// only send them round again, so they are neither offered nor taken.
TEST_F(CardSyncEngineTest, WhatTheOtherDeviceSawMeLetGoIsNotOffered) {
  Converged({"a/1", "b/1"});
  Use("bravo", {"--verbose"});
  WriteLocal("Test.PDB", {"a/2", "c/1"});
  RunEngine({"Test.PDB"});
  Asked() = Questions{};
  Asked().answers["USER"] = CARDSYNC_USER;
  // With All set for both questions, any record that was still offered would be taken. The
  // unchanged database therefore shows that the records are dropped before the question, not by
  // its default.
  Asked().answers["ADDD"] = Asked().answers["UPDA"] = CARDSYNC_ALL;
  const EngineRun run = RunEngine({"Test.PDB"});
  EXPECT_EQ(Asked().Asked(), "FILE, USER alpha");
  EXPECT_EQ(Listed(Here() / "Test.PDB"), "a/2,c/1");
  EXPECT_EQ(run.added + run.updated + run.removed, 0);
  // Record 1 of alpha's export is b/1, which bravo deleted, and record 0 is a/1, which bravo
  // replaced by a/2. Both stand in alpha's copy of bravo, the proof that alpha has seen bravo with
  // them.
  EXPECT_TRUE(HasLine(run.account, "            Not taken: record 1, which 'bravo' let go"));
  EXPECT_TRUE(HasLine(run.account, "            Not taken: record 0, which 'bravo' let go"));
  // Alpha's own merge now finds b/1 gone, a/1 changed and c/1 new in bravo's export, and takes all
  // three by default.
  Use("alpha");
  RunEngine({"Test.PDB"});
  EXPECT_EQ(Listed(Here() / "Test.PDB"), "a/2,c/1");
}

// Alpha's copy of bravo's export is outside input like every file of the
// card: one that is damaged or not a copy tells nothing, and bravo is
// asked as if there were none.
TEST_F(CardSyncEngineTest, ACopyThatCannotBeUsedTellsNothing) {
  Pdb foreign;
  // This file parses and holds the right records, but has the type of an export and not the CsR2
  // of a copy, so the type alone must rule it out.
  foreign.type = "CsL2";
  foreign.records = Records({"a/1", "b/1"});
  const std::string unusable[] = {"damaged", PdbBytes(foreign)};
  for (const std::string& bytes : unusable) {
    // Each case needs a fresh root, or the copies and sync times of the case before would decide
    // the merge.
    fs::remove_all(SyncRoot());
    Converged({"a/1", "b/1"});
    Use("bravo");
    WriteLocal("Test.PDB", {"a/2", "c/1"});
    RunEngine({"Test.PDB"});
    // Spoils the copy just before the forced run. With a good copy in its place the same steps ask
    // nothing about records, as the test above shows.
    WriteFile(SyncRoot() / "alpha" / "bravo" / "Test.PDB", bytes);
    Asked() = Questions{};
    Asked().answers["USER"] = CARDSYNC_USER;
    const EngineRun run = RunEngine({"Test.PDB"});
    EXPECT_EQ(Asked().Asked(), "FILE, USER alpha, ADDD alpha b/1, UPDA alpha a/1") << bytes.size();
    EXPECT_EQ(Listed(Here() / "Test.PDB"), "a/2,c/1");
  }
}

// Alpha changed a/1 to a/2. Bravo that leaves the change keeps a/1: alpha
// still has the item, so a/1 missing there is no deletion.
TEST_F(CardSyncEngineTest, AnItemChangedThereIsKeptWhenItsChangeIsLeft) {
  // An answer of 0 leaves the question at its default, which for UPD2 takes the change. Cancel and
  // None both decline it.
  const struct {
    FourCharCode answer;
    std::string merged;
    int32_t updated;
  } cases[] = {
      {0, "a/2,b/1", 1},
      {CARDSYNC_CANCEL, "a/1,b/1", 0},
      {CARDSYNC_NONE, "a/1,b/1", 0},
  };
  for (const auto& c : cases) {
    fs::remove_all(SyncRoot());
    Converged({"a/1", "b/1"});
    Use("alpha");
    WriteLocal("Test.PDB", {"a/2", "b/1"});
    RunEngine({"Test.PDB"});
    Use("bravo");
    Asked() = Questions{};
    Asked().answers["UPD2"] = c.answer;
    const EngineRun run = RunEngine({"Test.PDB"});
    EXPECT_EQ(Asked().Asked(), "FILE, USER alpha, UPD2 alpha a/2") << c.merged;
    EXPECT_EQ(Listed(Here() / "Test.PDB"), c.merged);
    EXPECT_EQ(run.updated, c.updated) << c.merged;
    // The copy from the last merge holds a/1 and alpha's export doesn't, which alone would look
    // like a deletion. The a/2 found there must prevent that, or declining the update would cost
    // bravo the item.
    EXPECT_EQ(run.removed, 0) << c.merged;
  }
}

TEST_F(CardSyncEngineTest, ADeletionIsNotTakenForRecordsIDidNotHaveAtMyLastSync) {
  Converged({"a/1"});
  Use("alpha");
  WriteLocal("Test.PDB", {"a/1", "b/1"});
  RunEngine({"Test.PDB"});
  Use("bravo");
  // Declining matters because ADD2 would take b/1 by default. Bravo's copy of alpha then lists b/1
  // while bravo's own export of that sync doesn't.
  Asked().answers["ADD2"] = CARDSYNC_CANCEL;
  RunEngine({"Test.PDB"});
  ASSERT_EQ(Listed(Here() / "Test.PDB"), "a/1");
  WriteLocal("Test.PDB", {"a/1", "b/1"});  // the same record made here after that sync
  Use("alpha");
  WriteLocal("Test.PDB", {"a/1"});
  RunEngine({"Test.PDB"});
  Use("bravo");
  Asked() = Questions{};
  RunEngine({"Test.PDB"});
  // The copy of alpha has b/1 and alpha's new export lacks it, so it looks deleted there. As bravo
  // did not hold it at its last sync, the question is REMM, which keeps the record by default, and
  // not REM2, which removes it.
  EXPECT_EQ(Asked().Asked(), "FILE, USER alpha, REMM alpha b/1");
  EXPECT_EQ(Listed(Here() / "Test.PDB"), "a/1,b/1");
}

TEST_F(CardSyncEngineTest, UsersWhoHaveNotSyncedAreSkippedUnlessForcedOrTakenForAnEarlierFile) {
  Use("alpha");
  WriteLocal("One.PDB", {"a/1"});
  WriteLocal("Two.PDB", {"a/1"});
  RunEngine({"One.PDB", "Two.PDB"});
  Use("bravo", {"--verbose"});
  WriteLocal("One.PDB", {"b/1"});
  WriteLocal("Two.PDB", {"b/1"});
  EngineRun run = RunEngine({"One.PDB", "Two.PDB"});
  EXPECT_EQ(run.processed, 2) << "a user processed for the first file is processed for every file";
  EXPECT_EQ(run.skipped, 0);

  // Alpha has not synced since bravo merged it, so it is passed over once for each file. That
  // makes two skips, and -1 as the result of both files.
  run = RunEngine({"One.PDB", "Two.PDB"});
  EXPECT_EQ(run.processed, 0);
  EXPECT_EQ(run.skipped, 2);
  EXPECT_EQ(run.results, (std::vector<int16_t>{-1, -1}));
  const std::string skipped = "      Skipped User [alpha] (";
  // Only the start of the line is compared, because the reason in the parentheses is not what this
  // test is about.
  EXPECT_EQ(std::count_if(run.account.begin(), run.account.end(),
                          [&](const std::string& line) { return line.rfind(skipped, 0) == 0; }),
            2);

  // All forces alpha in for the first file and, being kept for the run, for the second as well, so
  // both files now give 0.
  Asked().answers["USER"] = CARDSYNC_ALL;
  run = RunEngine({"One.PDB", "Two.PDB"});
  EXPECT_EQ(run.processed, 2);
  EXPECT_EQ(run.results, (std::vector<int16_t>{0, 0}));

  Asked().answers["USER"] = CARDSYNC_CANCEL;
  run = RunEngine({"One.PDB"});
  EXPECT_EQ(run.skipped, 1);
}

TEST_F(CardSyncEngineTest, AFolderWithoutASyncTimeIsNoUser) {
  Use("bravo", {"--verbose"});
  fs::create_directories(SyncRoot() / "stranger");
  WriteLocal("Test.PDB", {"a/1"});
  // The folder is looked at and counted as skipped, with the missing file given as the reason, but
  // it is never merged.
  const EngineRun run = RunEngine({"Test.PDB"});
  EXPECT_EQ(run.skipped, 1);
  EXPECT_TRUE(
      HasLine(run.account, "      Skipped User [stranger] (No Quillometer_SyncTime.PDB in !/CARDSYNC/stranger/)"));
}

TEST_F(CardSyncEngineTest, NoneForOneAdditionHoldsForEveryFileOfTheRun) {
  Use("alpha");
  WriteLocal("One.PDB", {"a/1", "b/1"});
  WriteLocal("Two.PDB", {"a/1"});
  RunEngine({"One.PDB", "Two.PDB"});
  Use("bravo");
  WriteLocal("One.PDB", {"c/1"});
  WriteLocal("Two.PDB", {"c/1"});
  Asked() = Questions{};
  Asked().answers["ADDD"] = CARDSYNC_NONE;
  EngineRun run = RunEngine({"One.PDB", "Two.PDB"});
  // The walk starts at b/1, and None given there also settles a/1 in the same file and a/1 in
  // Two.PDB. It holds for additions only: the file and the user are asked about again for the
  // second file.
  EXPECT_EQ(Asked().Asked(), "FILE, USER alpha, ADDD alpha b/1, FILE, USER alpha");
  EXPECT_EQ(run.added, 0);
  EXPECT_EQ(Listed(Here() / "Two.PDB"), "c/1");

  // The next run asks again; All then takes every addition without asking.
  Use("alpha");
  // Alpha has to sync again first, or bravo would skip it and reach no record question.
  RunEngine({"One.PDB", "Two.PDB"});
  Use("bravo");
  Asked() = Questions{};
  Asked().answers["ADDD"] = CARDSYNC_ALL;
  run = RunEngine({"One.PDB", "Two.PDB"});
  // Two additions to One.PDB and one to Two.PDB.
  EXPECT_EQ(run.added, 3);
  EXPECT_EQ(Listed(Here() / "One.PDB"), "a/1,b/1,c/1");
  EXPECT_EQ(Listed(Here() / "Two.PDB"), "a/1,c/1");
}

TEST_F(CardSyncEngineTest, AFileAnswerOtherThanMergeOnlyExports) {
  Use("alpha");
  WriteLocal("Test.PDB", {"a/1"});
  RunEngine({"Test.PDB"});
  Use("bravo");
  WriteLocal("Test.PDB", {"b/1"});
  Asked() = Questions{};
  Asked().answers["FILE"] = CARDSYNC_NONE;
  const EngineRun run = RunEngine({"Test.PDB"});
  // Declining the merge ends the questions for this file before any user comes up, yet bravo's own
  // records still reach the card for the others.
  EXPECT_EQ(Asked().Asked(), "FILE");
  EXPECT_EQ(run.processed + run.skipped, 0);
  EXPECT_EQ(Listed(Here() / "Test.PDB"), "b/1");
  EXPECT_EQ(Listed(Export("bravo")), "b/1");
}

TEST_F(CardSyncEngineTest, AnUnknownTagEndsTheCallAtOnce) {
  Use("alpha", {"--verbose"});
  WriteLocal("Test.PDB", {"a/1"});
  // Capturing starts before the run is opened, so that everything the engine reports is caught.
  testing::internal::CaptureStderr();
  CardSyncRun* run = nullptr;
  ASSERT_EQ(CARDSYNC_Open(&run, 0, "!/CARDSYNC/", "alpha", "Quillometer_SyncTime", "Card\n2"), ERR_NONE);
  // The tag with the number 7 stands between a known tag and the end tag. The whole call must fail
  // on it, although the tag before it is good and the database exists.
  const CardSyncTag tags[] = {CARDSYNC_TagName("Tests"), CardSyncTag{7, nullptr, nullptr, nullptr, nullptr, 0, nullptr},
                              CARDSYNC_TagEnd()};
  EXPECT_EQ(CARDSYNC_SyncFile(run, 0, "!", "Test.PDB", nullptr, nullptr, nullptr, nullptr, nullptr, tags), -1);
  // The run has to be closed even after a failed call. Closing also sets the caller's pointer to
  // null.
  CARDSYNC_Close(&run, 0, "!", 0, FCC("Qlmr"), nullptr, 0, nullptr);
  EXPECT_EQ(run, nullptr);
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
  EXPECT_TRUE(HasLine(lines, "CARDSYNC_SyncFile: Bad parameters (non-longword aligned tag?)"));
  EXPECT_FALSE(fs::exists(Export("alpha"))) << "nothing is exported";
}

TEST_F(CardSyncEngineTest, AnOrphanExportMovesToTheArchive) {
  Use("alpha", {"--verbose"});
  WriteLocal("Test.PDB", {"a/1"});
  WriteLocal("Gone.PDB", {"g/1"});
  RunEngine({"Test.PDB", "Gone.PDB"});
  fs::remove(Here() / "Gone.PDB");
  const EngineRun run = RunEngine({"Test.PDB"});
  EXPECT_TRUE(HasLine(run.account, "      Archive Local Orphan Gone.PDB to !/CARDSYNC/alpha/ARCHIVE/"));
  EXPECT_FALSE(fs::exists(Export("alpha", "Gone.PDB")));
  // The move also changes the type from CsL2 to Hist, while the records stay as they were.
  EXPECT_EQ(TypeOf(SyncRoot() / "alpha" / "ARCHIVE" / "Gone.PDB"), "Hist/Qlmr");
  EXPECT_EQ(Listed(SyncRoot() / "alpha" / "ARCHIVE" / "Gone.PDB"), "g/1");
  EXPECT_TRUE(fs::exists(Export("alpha"))) << "an export whose database is here stays";
}

TEST_F(CardSyncEngineTest, TypeZeroNeitherArchivesNorImports) {
  Use("alpha");
  WriteLocal("Test.PDB", {"a/1"});
  WriteLocal("Gone.PDB", {"g/1"});
  RunEngine({"Test.PDB", "Gone.PDB"});
  Use("bravo");
  WriteLocal("Test.PDB", {"b/1"});
  // Alpha's Gone.PDB is new to bravo and would be offered at this point, but type 0 leaves the
  // search for new databases out.
  const EngineRun bravo = RunEngine({"Test.PDB"}, 0);
  EXPECT_EQ(bravo.imported, 0);
  EXPECT_TRUE(Offered().empty());
  Use("alpha");
  fs::remove(Here() / "Gone.PDB");
  RunEngine({"Test.PDB"}, 0);
  EXPECT_TRUE(fs::exists(Export("alpha", "Gone.PDB")));
}

TEST_F(CardSyncEngineTest, ANewDatabaseIsOfferedOnlyWhenNeitherItNorMyExportExists) {
  Use("alpha");
  WriteLocal("Test.PDB", {"a/1"});
  WriteLocal("New.PDB", {"n/1"});
  WriteLocal("Here.PDB", {"h/1"});
  WriteLocal("Mine.PDB", {"m/1"});
  RunEngine({"Test.PDB", "New.PDB", "Here.PDB", "Mine.PDB"});
  Use("bravo", {"--verbose"});
  WriteLocal("Test.PDB", {"b/1"});
  WriteLocal("Here.PDB", {"x/1"});
  // An export of Mine.PDB that is no database of the engine's: not
  // archived, and it stands for an export all the same.
  Pdb foreign;
  foreign.type = "Othr";
  WriteFile(Export("bravo", "Mine.PDB"), PdbBytes(foreign));
  const EngineRun run = RunEngine({"Test.PDB", "Here.PDB"});
  // Test.PDB and Here.PDB exist on bravo and Mine.PDB has an export there, so of alpha's four
  // databases only New.PDB is left to offer.
  EXPECT_EQ(Offered(), std::vector<std::string>{"New.PDB from alpha"});
  EXPECT_EQ(run.imported, 1);
  EXPECT_TRUE(HasLine(run.account, "   Scanning for new Hist files: [alpha]"));
  EXPECT_TRUE(HasLine(run.account, "   Import New.PDB to New.PDB"));
  // The imported database has a type of its own. Around it the import leaves the same files as a
  // merge: bravo's copy of alpha's export, bravo's own export and the copy for alpha.
  EXPECT_EQ(TypeOf(Here() / "New.PDB"), "Imp /Qlmr");
  EXPECT_EQ(Listed(Here() / "New.PDB"), "n/1");
  EXPECT_EQ(TypeOf(SyncRoot() / "bravo" / "alpha" / "New.PDB"), "CsR2/Qlmr");
  EXPECT_EQ(TypeOf(Export("bravo", "New.PDB")), "CsL2/Qlmr");
  EXPECT_EQ(TypeOf(SyncRoot() / "alpha" / "bravo" / "New.PDB"), "CsR2/Qlmr");
  EXPECT_FALSE(fs::exists(Here() / "Mine.PDB"));
}

TEST_F(CardSyncEngineTest, StaleCopiesOfExportsTheirOwnerDroppedAreDeleted) {
  Use("alpha");
  WriteLocal("Test.PDB", {"a/1"});
  WriteLocal("Gone.PDB", {"g/1"});
  RunEngine({"Test.PDB", "Gone.PDB"});
  Use("bravo");
  WriteLocal("Test.PDB", {"b/1"});
  WriteLocal("Gone.PDB", {"g/1"});
  RunEngine({"Test.PDB", "Gone.PDB"});
  ASSERT_TRUE(fs::exists(SyncRoot() / "bravo" / "alpha" / "Gone.PDB"));
  Use("alpha");
  fs::remove(Here() / "Gone.PDB");
  // Declining bravo's export, which the run offers once mine is archived.
  RunEngine({"Test.PDB"}, FCC("Hist"), nullptr);
  Use("bravo", {"--verbose"});
  const EngineRun run = RunEngine({"Test.PDB", "Gone.PDB"});
  EXPECT_TRUE(HasLine(run.account, "      Delete Gone.PDB from !/CARDSYNC/bravo/alpha/"));
  EXPECT_FALSE(fs::exists(SyncRoot() / "bravo" / "alpha" / "Gone.PDB"));
  // A dropped export only takes away the base for merging. It is not read as a deletion of the
  // records in it.
  EXPECT_EQ(Listed(Here() / "Gone.PDB"), "g/1") << "the local database stays";
}

TEST_F(CardSyncEngineTest, TheSyncTimeRecordsSayWhoMergedWhom) {
  Use("alpha");
  WriteLocal("Test.PDB", {"a/1"});
  RunEngine({"Test.PDB"});
  const TimeSecs alphaSynced = now_;
  Use("bravo");
  WriteLocal("Test.PDB", {"b/1"});
  RunEngine({"Test.PDB"});
  // In the folder bravo keeps for alpha, the first time is that of the alpha sync which was merged
  // and the second that of bravo's run. Comparing the first with alpha's current time shows
  // whether alpha has synced since.
  CardSyncLocation history{2, "!/CARDSYNC/bravo/alpha/", "", "Quillometer_SyncTime.PDB"};
  TimeSecs first = 0, second = 0;
  CARDSYNC_ReadTime(&history, &first, &second);
  EXPECT_EQ(first, alphaSynced);
  EXPECT_EQ(second, now_);
  CardSyncLocation own{2, "!/CARDSYNC/bravo/", "", "Quillometer_SyncTime.PDB"};
  CARDSYNC_ReadTime(&own, &first, &second);
  EXPECT_EQ(first, now_);
  EXPECT_EQ(second, 0u);
}

// A record the local database holds is found wherever it sorts, last
// included, and whichever device brings it: without a matcher (as for the
// log) one that is not found is added as a new record.
TEST_F(CardSyncEngineTest, ARecordHeldHereIsNeverAddedAgain) {
  // The held cases put b/1 last, in the middle, first, and before another version of the same
  // item. In the fifth, b/1 joins b/2 as a separate record, since without a matcher the two are
  // not seen as versions of one item.
  const struct {
    std::vector<std::string> local;
    bool held;
    std::string merged;
  } cases[] = {
      {{"a/1", "b/1"}, true, "a/1,b/1"},
      {{"a/1", "b/1", "c/1"}, true, "a/1,b/1,c/1"},
      {{"b/1", "c/1"}, true, "b/1,c/1"},
      {{"a/1", "b/1", "b/2"}, true, "a/1,b/1,b/2"},
      {{"a/1", "b/2"}, false, "a/1,b/2,b/1"},
      {{"c/1"}, false, "b/1,c/1"},
  };
  for (const auto& c : cases) {
    fs::remove_all(SyncRoot());
    for (const char* device : {"alpha", "charlie"}) {
      Use(device);
      WriteLocal("Test.PDB", {"b/1"});
      RunEngine({"Test.PDB"});
    }
    Use("bravo");
    WriteLocal("Test.PDB", c.local);
    Asked() = Questions{};
    Asked().answers["ADDD"] = CARDSYNC_ADD;
    // The last argument leaves out the matcher.
    const EngineRun run = RunEngine({"Test.PDB"}, FCC("Hist"), ImportEverything, false);
    // Alpha and charlie both bring b/1. Once it is taken from alpha, charlie's must be found in
    // the merged database, so it is asked about once and added once.
    EXPECT_EQ(Asked().Asked(), c.held ? "FILE, USER alpha, USER charlie"
                                      : "FILE, USER alpha, ADDD alpha b/1, USER charlie")
        << c.merged;
    EXPECT_EQ(run.added, c.held ? 0 : 1) << c.merged;
    EXPECT_EQ(Listed(Here() / "Test.PDB"), c.merged);
  }
}

// A record that charlie made, bravo took and charlie deleted again goes
// from every device, whichever syncs first, and never comes back.
TEST_F(CardSyncEngineTest, ADeletionTravelsAroundThreeDevices) {
  // The first round creates the databases, and the second lets the devices that synced early merge
  // those that came after them.
  for (int round = 0; round < 2; ++round) {
    for (const char* device : {"alpha", "bravo", "charlie"}) {
      Use(device);
      if (round == 0) WriteLocal("Test.PDB", {"a/1"});
      RunEngine({"Test.PDB"});
    }
  }
  Use("charlie");
  WriteLocal("Test.PDB", {"a/1", "x/1"});
  RunEngine({"Test.PDB"});
  Use("bravo");
  RunEngine({"Test.PDB"});
  ASSERT_EQ(Listed(Here() / "Test.PDB"), "a/1,x/1");
  Use("charlie");
  WriteLocal("Test.PDB", {"a/1"});
  RunEngine({"Test.PDB"});

  std::string holders;
  // Alpha goes first, while bravo's export still holds x/1 and charlie's no longer does. It must
  // end its run without the record all the same.
  for (int round = 0; round < 3; ++round) {
    for (const char* device : {"alpha", "bravo", "charlie"}) {
      Use(device);
      RunEngine({"Test.PDB"});
      // A plus stands for exactly a/1,x/1 and a minus for any other list, one mark for each device
      // in each round.
      holders += Listed(Here() / "Test.PDB") == "a/1,x/1" ? "+" : "-";
    }
    holders += " ";
  }
  EXPECT_EQ(holders, "--- --- --- ");
}

// Bravo made b/2 and then b/3 of an item; charlie took b/2 in between.
// Alpha takes b/3 from bravo and then merges charlie, whose b/2 is new to
// alpha's copy of charlie: it is not taken over b/3, and no device takes it
// again.
TEST_F(CardSyncEngineTest, AnOlderVersionThatADeviceLetGoDoesNotReplaceANewerOne) {
  for (int round = 0; round < 2; ++round) {
    for (const char* device : {"alpha", "bravo", "charlie"}) {
      Use(device);
      if (round == 0) WriteLocal("Test.PDB", {"b/1"});
      RunEngine({"Test.PDB"});
    }
  }
  Use("bravo");
  WriteLocal("Test.PDB", {"b/2"});
  RunEngine({"Test.PDB"});
  Use("charlie");
  RunEngine({"Test.PDB"});
  ASSERT_EQ(Listed(Here() / "Test.PDB"), "b/2");
  Use("bravo");
  WriteLocal("Test.PDB", {"b/3"});
  RunEngine({"Test.PDB"});

  Use("alpha");
  Asked() = Questions{};
  // All for UPDA would take charlie's b/2 without a question, so b/2 must be ruled out before the
  // question is reached.
  Asked().answers["UPDA"] = CARDSYNC_ALL;
  const EngineRun run = RunEngine({"Test.PDB"});
  // Users are merged in the order bravo, charlie. Bravo's b/3 is a change since the last merge and
  // is taken by default, and it is the only update of the run.
  EXPECT_EQ(Asked().Asked(), "FILE, USER bravo, UPD2 bravo b/3, USER charlie");
  EXPECT_EQ(run.updated, 1);
  std::string versions;
  // Two more full rounds show that b/2, still in charlie's export at first, does not spread again
  // from any device.
  for (int round = 0; round < 2; ++round) {
    for (const char* device : {"alpha", "bravo", "charlie"}) {
      Use(device);
      RunEngine({"Test.PDB"});
      versions += Listed(Here() / "Test.PDB") + " ";
    }
  }
  EXPECT_EQ(versions, "b/3 b/3 b/3 b/3 b/3 b/3 ");
}

TEST_F(CardSyncEngineTest, AnUnreachableTargetFailsTheOpenAndWritesNothing) {
  Use("alpha");
  fs::remove_all(Card());
  CardSyncRun* run = nullptr;
  EXPECT_EQ(CARDSYNC_Open(&run, 0, "!/CARDSYNC/", "alpha", "Quillometer_SyncTime", "Storage Card\n2"),
            ERR_CARDSYNC_NO_TARGET);
  EXPECT_EQ(run, nullptr);
  // Opening must not create the missing card folder itself, or the export would land in a place
  // that is not the card.
  EXPECT_FALSE(fs::exists(Card()));
}

}  // namespace
}  // namespace synctest
