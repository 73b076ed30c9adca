/*
 * Runs the form on which accounts are listed, added, edited and deleted. AccountConfigHandler
 * passes a used control to Control, which carries out one action and refills the list, and a typed
 * character to TypeAhead. A row has a meaning only together with g_filter: Fill lists the accounts
 * by that filter without the hidden ones, and SelectedAccount must count by the same two rules to
 * get back to the record. A deletion holds the log open throughout, while the account database is
 * opened only for its single steps.
 */
#include "accountconfig.h"

#include <cctype>

#include "accountlists.h"
#include "accountprops.h"
#include "file/alert.h"
#include "gui/controls/control.h"
#include "gui/controls/list.h"
#include "gui/dialogs/tip.h"
#include "gui/form/formrun.h"
#include "history/log.h"
#include "machine/timesecs.h"
#include "prefs.h"

namespace {

constexpr FourCharCode kList = FCC("List");
constexpr int32_t kConfirmed = 0;  // the first button of a confirmation
constexpr uint32_t kFirstTyped = 32, kLastTyped = 255;

// The configuration's working value: the category shown.
int16_t g_filter = APP_ALL_CATEGORIES;

// The popup build also refreshes the map that ChooseCategory reads back through
// ACCT_PopupRowCategory. Starting at row 0 keeps no older rows, so that row n is the n-th visible
// account.
void Fill(Form* form) {
  ACCT_BuildCategoryPopup(form, CTL_Find(form, FCC("TCat")), CTL_Find(form, FCC("LCat")), g_filter, false);
  ACCT_FillList(CTL_Find(form, kList), g_filter, 0, true);
}

void ChooseCategory(Form* form) {
  const int32_t row = CTL_GetValue(CTL_Find(form, FCC("LCat")));
  if (row < 0) return;
  // The row is translated before Fill rebuilds the popup, since the map it relies on is rebuilt
  // with it.
  const int16_t category = ACCT_PopupRowCategory(row);
  g_filter = category >= 0 ? category : APP_ALL_CATEGORIES;
  // The old selection is a row of the previous category; kept, it would point Edit and Del at
  // whichever account now stands there.
  CTL_SetValue(CTL_Find(form, kList), -1);
  Fill(form);
}

// The record index of the selected row; -1 for none.
int32_t SelectedAccount(Form* form) {
  const int32_t row = CTL_GetValue(CTL_Find(form, kList));
  if (row < 0) return -1;
  // The filter and the hidden rule must match those in Fill, or the wrong account is edited or
  // deleted.
  const int32_t index = ACCT_NthVisible(row, g_filter, true);
  return index < ACCT_Count() ? index : -1;
}

// Latin-1 letters fold as ASCII ones do: 0xC0..0xDE (but the sign 0xD7)
// are the capitals of 0xE0..0xFE.
uint8_t Folded(uint8_t c) {
  if (c < 0x80) return uint8_t(std::tolower(c));
  // For example 0xC9 becomes 0xE9, while 0xD7 and everything from 0xDF up stay as they are.
  return c >= 0xC0 && c <= 0xDE && c != 0xD7 ? uint8_t(c + 0x20) : c;
}

void TypeAhead(Form* form, uint8_t typed) {
  FormControl* list = CTL_Find(form, kList);
  const int32_t rows = CTL_GetCount(list);
  const int32_t selected = CTL_GetValue(list);
  for (int32_t step = 1; step <= rows; ++step) {
    // With 5 rows and row 3 selected the steps visit 4, 0, 1, 2 and last 3 itself; with no
    // selection they begin at row 0. An empty list never enters the loop, so there is no division
    // by zero.
    const int32_t row = ((selected < 0 ? -1 : selected) + step) % rows;
    const char* text = CTL_GetText(list, row);
    if (text && text[0] != '\0' && Folded(uint8_t(text[0])) == Folded(typed)) {
      LIST_Select(form, list, row);
      return;
    }
  }
}

void Add() {
  AppPrefs& prefs = APP_Prefs();
  GUI_ShowTip(FCC("tHid"), &prefs.tipsShown, APP_TIP_NEW_ACCOUNT);
  AccountDraft draft = ACCT_NewDraft();
  // OK with an empty name ends like Cancel: nothing is added.
  if (!ACCT_RunProperties(&draft) || draft.fixed.accountName[0] == '\0') return;
  const AccountRecord& fixed = draft.fixed;
  ACCT_Add(fixed.accountName, &fixed.hourlyRate, &fixed.distanceRate, fixed.minTaskMinutes, fixed.roundingMinutes,
           fixed.minBillMinutes, draft.note.c_str(), draft.category);
}

// The draft is a copy, and the database is closed again while the editor runs. ACCT_WriteDraft
// therefore checks that the index still holds the same account before it writes.
void Edit(int32_t index) {
  AccountDraft draft{};
  if (index < 0 || !ACCT_ReadDraft(index, &draft)) return;
  if (ACCT_RunProperties(&draft)) ACCT_WriteDraft(index, draft);
}

// What becomes of the log entries of an account to be deleted.
struct EntriesPlan {
  bool hasEntries = false;
  uint32_t remapTo = 0;  // 0: they are deleted with it
};

// aUse: false unless Delete, or Remap to another account, was chosen.
bool AskAboutEntries(const char* name, int32_t index, TimeSecs lastUse, EntriesPlan* plan) {
  Form* form = nullptr;
  if (GUI_FormLoad(&form, FCC("aUse"), 0) != ERR_NONE) return false;
  int16_t month = 0, day = 0, year = 0;
  TIME_Split(lastUse, nullptr, &month, &day, &year, nullptr, nullptr, nullptr);
  char date[16];
  TIME_FormatDate(date, month, day, year, true);
  CTL_SetText(CTL_Find(form, FCC("Name")), 0, name);
  CTL_SetText(CTL_Find(form, FCC("Date")), 0, date);
  FormControl* accounts = CTL_Find(form, FCC("LAcc"));
  ACCT_FillList(accounts, APP_ALL_CATEGORIES, 0, false);
  // The list was filled from row 0 with all categories and hidden accounts included, in database
  // order. That is why a record index serves as a row here, and the chosen row as a record index
  // below.
  CTL_SetValue(accounts, index);
  CTL_SetText(CTL_Find(form, FCC("TAcc")), 0, name);
  const uint32_t result = GUI_FormRun(form);
  // Read before the form, which owns the control, is freed.
  const int32_t chosen = CTL_GetValue(accounts);
  GUI_FormFree(&form);
  if (result == FCC("OKAY")) return true;
  if (result != FCC("RMap") || chosen < 0 || chosen == index) return false;
  // An id of 0 must not pass as a target, because a remapTo of 0 means deletion: the entries would
  // be lost instead of moved.
  return ACCT_Read(chosen, &plan->remapTo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0 &&
         plan->remapTo != 0;
}

bool DeleteRecord(uint32_t accountId) {
  // Looked up afresh by id, since the index dates from before the questions were asked.
  const int32_t index = ACCT_IndexOfId(accountId);
  FileRef* file = nullptr;
  if (index < 0 || ACCT_Open(&file) != 0) return false;
  // The commit is reached only after a successful deletion; if either fails, the change is
  // abandoned.
  const bool deleted = DB_DeleteRecords(file, uint16_t(index), 1, nullptr) == ERR_NONE && FILE_Commit(file) == ERR_NONE;
  if (!deleted) FILE_Abandon(file);
  FILE_Close(&file);
  ACCT_CacheFlush();
  return deleted;
}

// The entries moved or deleted as planned, kept in the log only when the
// whole change is.
bool ChangeEntries(FileRef* log, uint32_t accountId, const EntriesPlan& plan) {
  if (!plan.hasEntries) return true;
  const int16_t changed =
      plan.remapTo != 0 ? LOG_RemapAccount(accountId, plan.remapTo) : LOG_DeleteAccountEntries(accountId);
  // Both log calls report success as 0. A failure in the change or in the commit drops everything
  // done to the entries.
  if (changed == 0 && LOG_Commit(log) == 0) return true;
  LOG_Abandon(log);
  return false;
}

// The log stays open from the question to the last step, so that the
// entries asked about are those changed and the change reaches the file
// whole.
void DeleteWithLog(FileRef* log, int32_t index) {
  uint32_t accountId = 0;
  char name[ACCT_NAME_SIZE] = "";
  if (ACCT_Read(index, &accountId, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != 0) return;
  EntriesPlan plan;
  // A last use of 0 stands for an account without entries; the question aUse is then skipped and
  // ChangeEntries has nothing to do.
  const TimeSecs lastUse = LOG_LastUseOfAccount(accountId);
  plan.hasEntries = lastUse != 0;
  if (plan.hasEntries && !AskAboutEntries(name, index, lastUse, &plan)) return;
  // The last way out: up to here nothing has been written, and a remap chosen in aUse exists only
  // in the plan.
  if (RES_AlertArgs(FCC("aRem"), name) != kConfirmed) return;
  if (!ChangeEntries(log, accountId, plan)) {
    RES_AlertArgs(FCC("xAcL"), name);
    return;
  }
  DeleteRecord(accountId);
}

void Delete(int32_t index) {
  if (index < 0) return;
  char name[ACCT_NAME_SIZE] = "";
  FileRef* log = nullptr;
  if (LOG_Open(&log) != 0) {
    ACCT_Read(index, nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    RES_AlertArgs(FCC("xAcL"), name);
    return;
  }
  // The log is opened and closed in this function, so that each early return of DeleteWithLog
  // still ends in LOG_Close.
  DeleteWithLog(log, index);
  LOG_Close(&log);
}

int32_t Control(Form* form, FourCharCode id) {
  switch (id) {
    // Returns at once because ChooseCategory has refilled the form itself; the other actions share
    // the Fill below, even when they were cancelled.
    case FCC("LCat"): ChooseCategory(form); return 1;
    case FCC("AddA"): Add(); break;
    case FCC("EdiA"): Edit(SelectedAccount(form)); break;
    case FCC("RemA"): Delete(SelectedAccount(form)); break;
    default: return 0;
  }
  Fill(form);
  return 1;
}

}  // namespace

void ACCT_Configure() {
  Form* form = nullptr;
  if (GUI_FormLoad(&form, FCC("ACfg"), 0) != ERR_NONE) return;
  // The filter outlives the form, so it is reset before the handler first fills the list.
  g_filter = APP_ALL_CATEGORIES;
  GUI_FormRun(form, GUI_RUN_HANDLER, AccountConfigHandler);
  GUI_FormFree(&form);
}

int32_t AccountConfigHandler(FourCharCode, Form* form, uintptr_t, uint32_t*, int32_t event, const intptr_t* args,
                             int32_t count) {
  switch (event) {
    case GUI_EVENT_OPEN:
      CTL_SetValue(CTL_Find(form, kList), -1);
      Fill(form);
      GUI_FormSetFocus(form, 0, kList);
      return 0;
    case GUI_EVENT_CONTROL: return count > 0 ? Control(form, FourCharCode(args[0])) : 0;
    case GUI_EVENT_KEY: {
      const uint32_t key = count > 0 ? uint32_t(args[0]) : 0;
      // Other keys are reported as not handled. The range also ensures that the cast to a byte
      // loses nothing.
      if (key < kFirstTyped || key > kLastTyped) return 0;
      TypeAhead(form, uint8_t(key));
      return 1;
    }
    default: return 0;
  }
}
