// The account configuration and the account editor as the user drives
// them: keys and taps posted to the running forms, alerts answered by a
// presenter of the test, and the account database and the log looked at
// when the configuration has closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "accountconfig.h"
#include "accountprops.h"
#include "accounts.h"
#include "file/alert.h"
#include "file/dbase.h"
#include "form_fixture.h"
#include "form_probe.h"
#include "growth_limit.h"
#include "gui/controls/control.h"
#include "gui/form/formrun.h"
#include "gui/input/input.h"
#include "history/log.h"
#include "machine/timesecs.h"
#include "prefs.h"

namespace {

using formprobe::Control;
using formprobe::Press;
using formprobe::PressKey;
using formprobe::Tap;
using formprobe::Type;

constexpr uint32_t kEnter = 13, kEscape = 27, kBackspace = 8;
constexpr uint32_t kProbeTimer = (uint32_t('T') << 24) | (uint32_t('M') << 16) | 0x7E57;  // form_probe.h's
constexpr char kAccountsFile[] = "Quillometer_Accounts.PDB";
constexpr char kLogFile[] = "Quillometer_History.PDB";

std::string TextOf(const Form& form, FourCharCode tag) {
  const char* text = CTL_GetText(&Control(form, tag), 0);
  return text ? text : "";
}
std::vector<std::string> RowsOf(const Form& form, FourCharCode tag) {
  const FormControl& list = Control(form, tag);
  std::vector<std::string> rows;
  for (int32_t row = 0; row < CTL_GetCount(&list); ++row) rows.emplace_back(CTL_GetText(&list, row));
  return rows;
}
int32_t ValueOf(const Form& form, FourCharCode tag) { return CTL_GetValue(&Control(form, tag)); }

// Answers each alert by its name (0, the first button, unless told) and
// keeps the names in order.
struct AlertAnswers {
  std::map<FourCharCode, int32_t> answers;
  std::vector<FourCharCode> shown;
  static int32_t Answer(void* context, const ResAlert& alert) {
    auto* self = static_cast<AlertAnswers*>(context);
    self->shown.push_back(alert.name);
    const auto found = self->answers.find(alert.name);
    return found == self->answers.end() ? 0 : found->second;
  }
};

class AccountConfigTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_TRUE(SYS_ScreenSizeSet(240, 320));
    Start({ReadText(ResourcesFolder() / "accountforms.res"), ReadText(ResourcesFolder() / "menus.res"),
           ReadText(ResourcesFolder() / "tips.res"), ReadText(ResourcesFolder() / "strings.res")},
          true, KOBL_GRAPHICS | KOBL_INPUT);
    if (HasFatalFailure()) return;
    APP_PrefsReset(240);
    APP_FillCategoryNames();
    APP_Prefs().tipsShown = APP_TIP_NEW_ACCOUNT;
    ACCT_CacheFlush();
    ASSERT_TRUE(PLAT_ClockIsSettable());
    SetClock(8, 0);
    probes_.emplace();
    presenter_.emplace(ResAlertPresenter{AlertAnswers::Answer, &alerts_});
  }
  void TearDown() override {
    presenter_.reset();
    probes_.reset();
    FormTest::TearDown();
  }

  static void SetClock(int hour, int minute) { PLAT_ClockSet(PlatCalendar{2026, 3, 1, 2, uint16_t(hour), uint16_t(minute), 0, 0}); }

  // Probes in a row: each runs on the top form once the one before has
  // posted its keys and they were taken.
  //
  // A probe's timer can be taken without a probe running on it while a
  // form closes (the loop that pumps it then is not the form loop), and the
  // probes after it would wait for ever; so every probe leaves one timer
  // more behind it. One left over when the probes are done is heard by none.
  void Then(formprobe::Probes::Check check) {
    probes_->Probe([check = std::move(check)](const Form& form) {
      check(form);
      formprobe::Post(SYS_MSG_TIMER, 0, 0, kProbeTimer);
    });
  }
  // A probe may run after the loop has noted a tap, or taken a key that
  // closes a form, and before it has acted on it; one loop's turn later it
  // has.
  void Settle() {
    Then([](const Form&) {});
  }

  static uint32_t AddAccount(const char* name, int16_t category = 0, const char* note = "") {
    const DecimalNumber zero = NUM_FromWhole(0);
    return ACCT_Add(name, &zero, &zero, 0, 0, 0, note, category);
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int32_t index = 0; index < ACCT_Count(); ++index) {
      char name[ACCT_NAME_SIZE];
      ACCT_Read(index, nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      names.emplace_back(name);
    }
    return names;
  }
  // An activity change to the account at the record index at hour:00.
  static void Log(int32_t index, int hour) {
    SetClock(hour, 0);
    ASSERT_NE(LOG_ChangeActivity(index, true), TimeSecs(0));
  }
  static std::vector<uint32_t> LoggedAccounts() {
    std::vector<uint32_t> accounts;
    FileRef* log = nullptr;
    if (LOG_Open(&log) != 0) return accounts;
    for (int32_t index = 0; index < DB_NumRecords(log); ++index) {
      uint32_t account = 0;
      LOG_ReadTimes(log, index, nullptr, &account);
      accounts.push_back(account);
    }
    LOG_Close(&log);
    return accounts;
  }
  std::string Bytes(const char* file) const { return ReadFile(ProgramFolder() / file); }

  // Selects the account by typing its first letter on ACfg, then taps the
  // button (the loop takes a pen before a key, so they go in turn).
  void TypeAndTap(char first, FourCharCode button) {
    Then([first](const Form& form) {
      EXPECT_EQ(form.name, FCC("ACfg"));
      Press(uint8_t(first));
    });
    Then([button](const Form& form) {
      EXPECT_NE(CTL_GetValue(&Control(form, FCC("List"))), -1) << "a row is selected";
      Tap(form, button);
    });
  }
  void CloseConfiguration() {
    Settle();
    Then([](const Form& form) {
      EXPECT_EQ(form.name, FCC("ACfg"));
      Press(kEnter);
    });
  }

  std::optional<formprobe::Probes> probes_;
  AlertAnswers alerts_;
  std::optional<ResAlertPresenterScope> presenter_;
};

// Adding while the main screen shows category 3: the tip first, then the
// first category proposed; the new account is listed only where the filter
// takes its category.
TEST_F(AccountConfigTest, AddingProposesTheFirstCategoryWhateverTheMainScreenShows) {
  APP_Prefs().tipsShown = 0;
  APP_Prefs().currentCategory = 3;
  AddAccount("Alpha");
  AddAccount("Cee", 3);
  Then([](const Form& form) {
    EXPECT_EQ(RowsOf(form, FCC("List")), (std::vector<std::string>{"Alpha", "Cee"})) << "the filter starts at All";
    EXPECT_EQ(TextOf(form, FCC("TCat")), "All");
    Tap(form, FCC("AddA"));
  });
  Then([](const Form& form) {
    EXPECT_EQ(form.name, FCC("tHid"));
    Press(kEnter);
  });
  Then([](const Form& form) {
    EXPECT_EQ(form.name, FCC("AAdd"));
    EXPECT_EQ(TextOf(form, FCC("TCat")), APP_Prefs().categoryNames[0]);
    EXPECT_EQ(RowsOf(form, FCC("LCat")).size(), size_t(APP_CATEGORY_COUNT)) << "every category, no All row";
    EXPECT_EQ(TextOf(form, FCC("Name")), "");
    Tap(form, FCC("Name"));
    Type("Bravo");
    Press(kEnter);
  });
  Then([](const Form& form) {
    EXPECT_EQ(RowsOf(form, FCC("List")), (std::vector<std::string>{"Alpha", "Bravo", "Cee"}));
    // Category C sorts before Unfiled, which goes last.
    Tap(form, FCC("TCat"));
    PressKey(INPUT_VK_DOWN);
    Press(kEnter);
  });
  Then([](const Form& form) {
    EXPECT_EQ(TextOf(form, FCC("TCat")), APP_Prefs().categoryNames[3]);
    EXPECT_EQ(RowsOf(form, FCC("List")), std::vector<std::string>{"Cee"}) << "Bravo is Unfiled";
    Press(kEnter);
  });
  ACCT_Configure();
  uint8_t category = 99;
  ASSERT_EQ(ACCT_Read(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &category), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Bravo", "Cee"}));
  EXPECT_EQ(category, 0);
  EXPECT_EQ(APP_Prefs().currentCategory, 3) << "the filter is the configuration's own";
}

TEST_F(AccountConfigTest, AnInactiveAccountIsListedOnlyOnceItsCategoryIsActive) {
  AddAccount("Alpha");
  AddAccount("Idle", 15);
  for (const bool inactiveHidden : {true, false}) {
    APP_Prefs().hiddenCategories = inactiveHidden ? APP_INACTIVE_CATEGORY_BIT : 0;
    Then([inactiveHidden](const Form& form) {
      const std::vector<std::string> expected =
          inactiveHidden ? std::vector<std::string>{"Alpha"} : std::vector<std::string>{"Alpha", "Idle"};
      EXPECT_EQ(RowsOf(form, FCC("List")), expected);
      Press(kEnter);
    });
    ACCT_Configure();
  }
}

// The list is a whole number of rows at every text size.
TEST_F(AccountConfigTest, TheListHoldsWholeRows) {
  {
    for (const int percent : {75, 100, 125, 140}) {
      ASSERT_EQ(TXT_SetOption(TXT_OPTION_SIZE_PERCENT, percent), 0);
      LoadedForm form(FCC("FORM"), FCC("ACfg"));
      ASSERT_EQ(form.error, ERR_NONE);
      const FormControl* list = Find(*form.form, FCC("List"));
      ASSERT_NE(list, nullptr);
      const int32_t rowHeight = TXT_LineHeight(uint32_t(std::max(list->font, int32_t(0))));
      EXPECT_EQ(list->geometry.value[FORM_H] % rowHeight, 0) << percent << "%";
      EXPECT_GE(list->geometry.value[FORM_H], 3 * rowHeight);
    }
  }
}

// "b" after nothing selected finds beta; again, Bravo; again, back to beta.
TEST_F(AccountConfigTest, TypingALetterSelectsTheNextAccountStartingWithItInEitherCase) {
  for (const char* name : {"alpha", "Bravo", "beta", "Carol"}) AddAccount(name);
  Then([](const Form& form) {
    EXPECT_EQ(RowsOf(form, FCC("List")), (std::vector<std::string>{"alpha", "beta", "Bravo", "Carol"}));
    EXPECT_EQ(ValueOf(form, FCC("List")), -1);
    Press('b');
  });
  const struct {
    char typed;
    int32_t selected;
  } steps[] = {{'B', 1}, {'b', 2}, {'z', 1}, {'C', 1}};
  // Each probe sees the row of the letter typed before it.
  for (const auto& step : steps) {
    Then([step](const Form& form) {
      EXPECT_EQ(ValueOf(form, FCC("List")), step.selected) << step.typed;
      Press(uint8_t(step.typed));
    });
  }
  Then([](const Form& form) {
    EXPECT_EQ(ValueOf(form, FCC("List")), 3);
    Press(kEnter);
  });
  ACCT_Configure();
}

// Bravo has entries: Remap moves them to Charlie, Delete removes them with
// it; Remap to Bravo itself is Cancel.
TEST_F(AccountConfigTest, DeletingAnAccountInUseMovesOrDeletesItsEntriesFirst) {
  const struct {
    const char* name;
    FourCharCode button;
    bool chooseCharlie;
    std::vector<std::string> accountsAfter;
    std::vector<char> loggedAfter;  // by first letter; '-' a stop marker
    std::vector<FourCharCode> alerts;
  } cases[] = {
      {"remap", FCC("RMap"), true, {"Alpha", "Charlie"}, {'C', 'A', 'C'}, {FCC("aRem")}},
      // Alpha runs on to the time Bravo's last entry started.
      {"delete", FCC("OKAY"), false, {"Alpha", "Charlie"}, {'A', '-'}, {FCC("aRem")}},
      {"remap to itself", FCC("RMap"), false, {"Alpha", "Bravo", "Charlie"}, {'B', 'A', 'B'}, {}},
      {"cancel", FCC("CANC"), true, {"Alpha", "Bravo", "Charlie"}, {'B', 'A', 'B'}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(ProgramFolder() / kAccountsFile);
    std::filesystem::remove(ProgramFolder() / kLogFile);
    ACCT_CacheFlush();
    std::map<char, uint32_t> ids = {{'A', AddAccount("Alpha")}, {'B', AddAccount("Bravo")}, {'C', AddAccount("Charlie")}, {'-', 0}};
    Log(1, 9);
    Log(0, 10);
    Log(1, 11);
    alerts_.shown.clear();
    TypeAndTap('b', FCC("RemA"));
    Then([&c](const Form& form) {
      ASSERT_EQ(form.name, FCC("aUse"));
      EXPECT_EQ(TextOf(form, FCC("Name")), "Bravo");
      char date[16];
      TIME_FormatDate(date, 3, 2, 2026, true);
      EXPECT_EQ(TextOf(form, FCC("Date")), date);
      EXPECT_EQ(TextOf(form, FCC("TAcc")), "Bravo") << "the account deleted is preselected";
      EXPECT_EQ(RowsOf(form, FCC("LAcc")), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
      if (c.chooseCharlie) {
        Tap(form, FCC("TAcc"));
        PressKey(INPUT_VK_DOWN);
        Press(kEnter);
      }
    });
    Then([&c](const Form& form) {
      if (c.chooseCharlie) {
        EXPECT_EQ(TextOf(form, FCC("TAcc")), "Charlie");
      }
      Tap(form, c.button);
    });
    CloseConfiguration();
    ACCT_Configure();
    EXPECT_EQ(Names(), c.accountsAfter);
    std::vector<uint32_t> expected;
    for (const char account : c.loggedAfter) expected.push_back(ids[account]);
    EXPECT_EQ(LoggedAccounts(), expected);
    EXPECT_EQ(alerts_.shown, c.alerts);
  }
}

TEST_F(AccountConfigTest, DeletingAnAccountWithoutEntriesAsksOnlyTheConfirmation) {
  const struct {
    int32_t answer;
    std::vector<std::string> after;
  } cases[] = {{0, {"Alpha"}}, {1, {"Alpha", "Bravo"}}};
  for (const auto& c : cases) {
    std::filesystem::remove(ProgramFolder() / kAccountsFile);
    std::filesystem::remove(ProgramFolder() / kLogFile);
    ACCT_CacheFlush();
    AddAccount("Alpha");
    AddAccount("Bravo");
    Log(0, 9);
    alerts_.answers[FCC("aRem")] = c.answer;
    alerts_.shown.clear();
    TypeAndTap('b', FCC("RemA"));
    CloseConfiguration();
    ACCT_Configure();
    EXPECT_EQ(alerts_.shown, std::vector<FourCharCode>{FCC("aRem")});
    EXPECT_EQ(Names(), c.after) << "answer " << c.answer;
  }
}

// A log that cannot be changed (no file may grow by a byte, so its changed
// copy cannot be written) leaves the account, so every entry names one.
TEST_F(AccountConfigTest, AFailedLogStepKeepsTheAccountAndSaysSo) {
  for (const FourCharCode button : {FCC("RMap"), FCC("OKAY")}) {
    std::filesystem::remove(ProgramFolder() / kAccountsFile);
    std::filesystem::remove(ProgramFolder() / kLogFile);
    ACCT_CacheFlush();
    AddAccount("Alpha");
    AddAccount("Bravo");
    Log(1, 9);
    Log(0, 10);
    const std::string accounts = Bytes(kAccountsFile), log = Bytes(kLogFile);
    alerts_.shown.clear();
    TypeAndTap('b', FCC("RemA"));
    Then([button](const Form& form) {
      ASSERT_EQ(form.name, FCC("aUse"));
      if (button == FCC("RMap")) {
        Tap(form, FCC("TAcc"));
        PressKey(INPUT_VK_UP);
        Press(kEnter);
      }
    });
    Then([button](const Form& form) { Tap(form, button); });
    CloseConfiguration();
    {
      const GrowthLimit growth(1);
      ACCT_Configure();
    }
    EXPECT_EQ(alerts_.shown, (std::vector<FourCharCode>{FCC("aRem"), FCC("xAcL")}));
    EXPECT_EQ(Bytes(kAccountsFile), accounts);
    EXPECT_EQ(Bytes(kLogFile), log);
  }
}

TEST_F(AccountConfigTest, EditAndDeleteWithoutASelectedRowDoNothing) {
  AddAccount("Alpha");
  const std::string before = Bytes(kAccountsFile);
  Then([](const Form& form) {
    Tap(form, FCC("EdiA"));
    Tap(form, FCC("RemA"));
  });
  Then([](const Form& form) {
    EXPECT_EQ(form.name, FCC("ACfg"));
    Press(kEnter);
  });
  ACCT_Configure();
  EXPECT_TRUE(alerts_.shown.empty());
  EXPECT_EQ(Bytes(kAccountsFile), before);
}

// Add with an empty name and Cancel on the editor, over Add and Edit,
// leave the database byte for byte.
TEST_F(AccountConfigTest, AnEmptyNameOrCancelChangesNothing) {
  AddAccount("Alpha");
  const struct {
    const char* name;
    FourCharCode button;
    bool clearName;
    uint32_t ending;
  } cases[] = {
      {"add without a name", FCC("AddA"), false, kEnter},
      {"add cancelled", FCC("AddA"), false, kEscape},
      {"edit cancelled", FCC("EdiA"), false, kEscape},
      {"edit emptied", FCC("EdiA"), true, kEnter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Bytes(kAccountsFile);
    TypeAndTap('a', c.button);
    Then([&c](const Form& form) {
      ASSERT_EQ(form.name, FCC("AAdd"));
      Tap(form, FCC("Rate"));
    });
    Then([](const Form&) {
      Press(kBackspace);
      Type("99");
    });
    Then([](const Form& form) { Tap(form, FCC("Name")); });
    Then([&c](const Form&) {
      if (c.button == FCC("AddA") && c.ending == kEscape) Type("Zulu");
      if (c.clearName) {
        for (int i = 0; i < 8; ++i) Press(kBackspace);
      }
      Press(c.ending);
    });
    CloseConfiguration();
    ACCT_Configure();
    EXPECT_EQ(Bytes(kAccountsFile), before);
  }
}

// The template kept by "Save as default..." (the ACCT bar's command Save,
// sent to the editor's handler as the menus send it) is what the next new
// account proposes; nothing is kept when aSav is cancelled.
TEST_F(AccountConfigTest, SaveAsDefaultMakesTheNextNewAccountProposeTheRate) {
  for (const int32_t answer : {1, 0}) {
    alerts_.answers[FCC("aSav")] = answer;
    Form* form = nullptr;
    ASSERT_EQ(GUI_FormLoad(&form, FCC("AAdd"), 0), ERR_NONE);
    CTL_SetText(CTL_Find(form, FCC("Rate")), 0, "85.50");
    CTL_SetText(CTL_Find(form, FCC("Mile")), 0, "0.45");
    CTL_SetText(CTL_Find(form, FCC("Bill")), 0, "15");
    CTL_SetText(CTL_Find(form, FCC("Mins")), 0, "99999");
    const intptr_t command[] = {intptr_t(FCC("Save"))};
    EXPECT_EQ(AccountPropsHandler(FCC("AAdd"), form, 0, nullptr, GUI_EVENT_MENU, command, 1), 1);
    GUI_FormFree(&form);
    DecimalNumber expected = NUM_FromWhole(0);
    NUM_Parse(&expected, "85.50");
    EXPECT_EQ(NUM_Op(&APP_Prefs().newAccountRate, NUM_EQUAL, &expected), answer == 0 ? 1 : 0);
  }
  EXPECT_EQ(alerts_.shown, (std::vector<FourCharCode>{FCC("aSav"), FCC("aSav")}));
  EXPECT_EQ(APP_Prefs().newAccountMinBill, 15);
  EXPECT_EQ(APP_Prefs().newAccountMinTask, 32767) << "cut to the 16-bit range";
  Then([](const Form& form) { Tap(form, FCC("AddA")); });
  Then([](const Form& form) {
    EXPECT_EQ(form.name, FCC("AAdd"));
    EXPECT_EQ(TextOf(form, FCC("Rate")), "85.50");
    EXPECT_EQ(TextOf(form, FCC("Mile")), "0.45");
    EXPECT_EQ(TextOf(form, FCC("Bill")), "15");
    Press(kEscape);
  });
  CloseConfiguration();
  ACCT_Configure();
  EXPECT_EQ(ACCT_Count(), 0);
}

// Edit writes on OK only: a record of an older, shorter layout is grown
// then and keeps its ID; its note is edited on the form Note.
TEST_F(AccountConfigTest, EditGrowsAShortRecordOnlyWhenItWritesIt) {
  {
    FileRef* file = nullptr;
    ASSERT_EQ(ACCT_Open(&file), 0);
    ASSERT_EQ(DB_InsertRecords(file, 0, 40, 1, nullptr), ERR_NONE);
    const uint8_t bytes[40] = {'O', 'l', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x39, 0, 0, 0, 7};
    ASSERT_EQ(DB_WriteRecord(file, 0, 0, 40, bytes), ERR_NONE);
    FILE_Close(&file);
    ACCT_CacheFlush();
  }
  const std::string before = Bytes(kAccountsFile);
  TypeAndTap('o', FCC("EdiA"));
  Then([](const Form& form) {
    EXPECT_EQ(TextOf(form, FCC("Name")), "Old");
    Tap(form, FCC("Note"));
  });
  Settle();
  Then([](const Form& form) {
    EXPECT_EQ(form.name, FCC("Note"));
    EXPECT_EQ(form.title, "Old") << "the account's name as the title";
    EXPECT_EQ(TextOf(form, FCC("Note")), "");
    Type("Gate code 1234");
  });
  Then([](const Form& form) { Tap(form, FCC("OKAY")); });
  Settle();
  Then([](const Form& form) {
    EXPECT_EQ(TextOf(form, FCC("NTxt")), "Gate code 1234");
    Tap(form, FCC("Name"));
  });
  Then([](const Form&) {
    Type("er");
    Press(kEnter);
  });
  CloseConfiguration();
  ACCT_Configure();
  EXPECT_NE(Bytes(kAccountsFile), before);
  AccountDraft draft{};
  ASSERT_TRUE(ACCT_ReadDraft(0, &draft));
  EXPECT_STREQ(draft.fixed.accountName, "Older");
  EXPECT_EQ(draft.fixed.accountId, 0x3039u) << "the ID stays";
  EXPECT_EQ(draft.fixed.reserved024, 7u) << "the reserved word stays";
  EXPECT_EQ(draft.note, "Gate code 1234");
  FileRef* file = nullptr;
  ASSERT_EQ(ACCT_Open(&file), 0);
  EXPECT_EQ(DB_RecordSize(file, 0), ACCT_FIXED_SIZE + int32_t(sizeof "Gate code 1234"));
  FILE_Close(&file);
}

// Reading a short record for the editor grows nothing: only a write does.
TEST_F(AccountConfigTest, ReadingAShortRecordLeavesItShort) {
  {
    FileRef* file = nullptr;
    ASSERT_EQ(ACCT_Open(&file), 0);
    ASSERT_EQ(DB_InsertRecords(file, 0, 8, 1, nullptr), ERR_NONE);
    ASSERT_EQ(DB_WriteRecord(file, 0, 0, 4, "Old"), ERR_NONE);
    FILE_Close(&file);
    ACCT_CacheFlush();
  }
  const std::string before = Bytes(kAccountsFile);
  AccountDraft draft{};
  ASSERT_TRUE(ACCT_ReadDraft(0, &draft));
  EXPECT_STREQ(draft.fixed.accountName, "Old");
  EXPECT_EQ(draft.note, "");
  EXPECT_EQ(Bytes(kAccountsFile), before);
}

// A note is read within its record: one that a damaged file left without
// its NUL ends with the record.
TEST_F(AccountConfigTest, ANoteWithoutItsEndIsReadWithinTheRecord) {
  AddAccount("Alpha", 0, "x");
  FileRef* file = nullptr;
  ASSERT_EQ(ACCT_Open(&file), 0);
  ASSERT_EQ(DB_WriteRecord(file, 0, ACCT_FIXED_SIZE, 2, "ab"), ERR_NONE);
  FILE_Close(&file);
  ACCT_CacheFlush();
  AccountDraft draft{};
  ASSERT_TRUE(ACCT_ReadDraft(0, &draft));
  EXPECT_EQ(draft.note, "ab");
  EXPECT_FALSE(ACCT_ReadDraft(1, &draft)) << "past the last record";
}

// Delete on the note form asks nClr: confirmed, the note is gone.
TEST_F(AccountConfigTest, DeletingTheNoteAsksFirst) {
  for (const int32_t answer : {1, 0}) {
    std::filesystem::remove(ProgramFolder() / kAccountsFile);
    ACCT_CacheFlush();
    AddAccount("Alpha", 0, "Keep the receipts");
    alerts_.answers[FCC("nClr")] = answer;
    TypeAndTap('a', FCC("EdiA"));
    Then([](const Form& form) { Tap(form, FCC("Note")); });
    Then([](const Form& form) {
      EXPECT_EQ(TextOf(form, FCC("Note")), "Keep the receipts");
      Tap(form, FCC("Dele"));
    });
    Settle();
    Then([answer](const Form& form) {
      EXPECT_EQ(form.name, answer == 0 ? FCC("AAdd") : FCC("Note")) << "refused: the note stays open";
      if (answer != 0) Press(kEscape);
    });
    Then([](const Form&) { Press(kEnter); });
    CloseConfiguration();
    ACCT_Configure();
    AccountDraft draft{};
    ASSERT_TRUE(ACCT_ReadDraft(0, &draft));
    EXPECT_EQ(draft.note, answer == 0 ? "" : "Keep the receipts");
  }
}

}  // namespace
