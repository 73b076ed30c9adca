/*
 * Answers the events of the main form and keeps what it shows in step with the log, the accounts
 * and the preferences. MainFormHandler passes an event to a helper; a tap or command changes the
 * data first and then calls a shared fill routine, which reads it again. They work on the single
 * g_screen, whose day picks the list and totals and whose column holds the running activity and
 * the scroll offset. Opening fills the screen; the redraw event after a layout fits the buttons
 * again and, when the list's height changed, the rows.
 */
#include "mainscreen/mainscreen.h"

#include "accountconfig.h"
#include "accountlists.h"
#include "accounts.h"
#include "file/alert.h"
#include "file/dbase.h"
#include "gui/controls/control.h"
#include "gui/dialogs/datepicker.h"
#include "gui/dialogs/tip.h"
#include "gui/form/formrun.h"
#include "history/log.h"
#include "history/logdaylist.h"
#include "machine/strformat.h"
#include "machine/system.h"
#include "machine/timesecs.h"
#include "mainscreen/mainstate.h"
#include "prefforms.h"
#include "prefs.h"
#include "sync/sync.h"

namespace {

constexpr uint32_t kDoubleTapMs = 700;
constexpr uint32_t kTipNew = 0x01, kTipActive = 0x02;

MainScreen g_screen;

// Counts only the visible accounts of the current category, so a category with none behaves like a
// program without accounts: its (None) button opens the account dialog and the log commands answer
// with aNun.
bool HasAccounts() { return MAIN_ColumnAccounts() > 0; }

bool HasEntries() {
  FileRef* log = nullptr;
  if (LOG_Open(&log) != 0) return false;
  const bool any = DB_NumRecords(log) > 0;
  LOG_Close(&log);
  return any;
}

// "%ld:%02ld" from the form's hidden format, hours and minutes.
void ShowDuration(Form* form, FourCharCode tag, uint32_t seconds) {
  const char* format = CTL_GetText(CTL_Find(form, FCC("$Fmt")), 0);
  // Whole minutes only, the rest is dropped: 5459 seconds are 90 minutes, shown as 1:30. Hours are
  // not cut at a day, so 90000 seconds give 25:00, unlike the column's elapsed time.
  const int32_t minutes = int32_t(seconds / 60);
  char text[24] = "";
  STR_Format(text, sizeof text, format && *format ? format : "%ld:%02ld", minutes / 60, minutes % 60);
  FormControl* field = CTL_Find(form, tag);
  CTL_SetText(field, 0, text);
  CTL_Draw(field);
}

void FillTotals(Form* form) {
  uint32_t day = 0, week = 0, month = 0;
  // The day is kept as its midnight, so a day less one second added gives the last second of the
  // day shown.
  LOG_Totals(g_screen.day + TIME_SECONDS_PER_DAY - 1, &day, &week, &month);
  ShowDuration(form, FCC("IDay"), day);
  ShowDuration(form, FCC("IWee"), week);
  ShowDuration(form, FCC("IMon"), month);
}

void ShowDay(Form* form, TimeSecs day) {
  g_screen.day = TIME_Midnight(day);
  MAIN_FillDay(form);
}

// The category popup's row: "All", a category, or the editor's last row.
void ChooseCategory(Form* form) {
  const int32_t row = CTL_GetValue(CTL_Find(form, FCC("LCat")));
  if (row < 0) return;
  const int16_t category = ACCT_PopupRowCategory(row);
  // The editor's row is no category and must not be stored as one; the refill below builds the
  // popup again on the current category.
  if (category == ACCT_POPUP_EDIT_ROW) APP_CategoriesEdit();
  else APP_Prefs().currentCategory = category;
  MAIN_FillAccounts(form);
}

void TapAccount(Form* form, int32_t button) {
  MainColumn& column = g_screen.column;
  const int32_t account = MAIN_ColumnAccountOf(column, button);
  if (account < 0) return;
  MAIN_ColumnPress(form, &column, button);
  // With 0 the list stays as it is; another value is the time of the change, and the list moves to
  // that day even when a different one was shown.
  const TimeSecs logged = LOG_ChangeActivity(account, APP_Prefs().quickChange != 0);
  if (logged != 0) {
    MAIN_ReadLast(&g_screen);
    ShowDay(form, logged);
  }
  // Cleared before the drawing, which would otherwise paint the button dark again.
  column.pressed = -1;
  MAIN_ColumnDraw(form, &column);
}

void OpenAccounts(Form* form) {
  const bool had = HasAccounts();
  ACCT_Configure();
  MAIN_FillAccounts(form);
  // Only the step from no accounts to some brings the tip, judged by the counts before and after
  // the dialog.
  if (!had && HasAccounts()) GUI_ShowTip(FCC("tAct"), &APP_Prefs().tipsShown, kTipActive);
}

void EditSelected() {
  if (MAIN_EntryToWorkOn()) MAIN_NotYet("Editing a log entry");
}

// A second pen tap on the row within 700 milliseconds opens it.
void TapList(Form* form, int32_t y) {
  const int32_t row = CTL_GetValue(CTL_Find(form, FCC("Hist")));
  const uint32_t now = TIME_Ticks();
  // The ticks are unsigned, so the difference stays right when the counter wraps between two taps.
  // A gap of exactly 700 still counts.
  if (y > 0 && row >= 0 && row == g_screen.lastTapRow && now - g_screen.lastTapTicks <= kDoubleTapMs) {
    // Forgets the row, so a third quick tap starts a new pair instead of opening the entry again.
    g_screen.lastTapRow = -1;
    EditSelected();
    return;
  }
  g_screen.lastTapRow = row;
  g_screen.lastTapTicks = now;
}

void PickDay(Form* form) {
  int16_t month = 0, day = 0, year = 0;
  TIME_Split(g_screen.day, nullptr, &month, &day, &year, nullptr, nullptr, nullptr);
  if (GUI_DialogDate(&month, &day, &year, nullptr) == 0) ShowDay(form, TIME_Join(month, day, year, 0, 0, 0));
}

int32_t Control(Form* form, FourCharCode tag, const intptr_t* args, int32_t count) {
  if (const int32_t button = MAIN_ColumnButtonOf(tag); button >= 0) {
    if (HasAccounts()) TapAccount(form, button);
    else OpenAccounts(form);
    return 1;
  }
  switch (tag) {
    case FCC("Conf"): OpenAccounts(form); return 1;
    case FCC("NewH"):
      if (!HasAccounts()) RES_Alert(FCC("aNun"));
      else MAIN_NotYet("Adding a log entry");
      return 1;
    case FCC("Open"): EditSelected(); return 1;
    case FCC("Hist"): TapList(form, count > 4 ? int32_t(args[4]) : 0); return 1;
    case FCC("Prev"): ShowDay(form, g_screen.day - TIME_SECONDS_PER_DAY); return 1;
    case FCC("Next"): ShowDay(form, g_screen.day + TIME_SECONDS_PER_DAY); return 1;
    case FCC("Date"): PickDay(form); return 1;
    case FCC("LCat"): ChooseCategory(form); return 1;
    case FCC("LsDn"): MAIN_ColumnScroll(form, &g_screen.column, true); return 1;
    case FCC("LsUp"): MAIN_ColumnScroll(form, &g_screen.column, false); return 1;
    case FCC("Repo"):
      if (!HasAccounts()) RES_Alert(FCC("aNun"));
      else MAIN_NotYet("Reports");
      return 1;
    default: return 0;
  }
}

void Open(Form* form) {
  // The sync runs before the screen is filled, so the fill reads the data as the sync left it. The
  // opened flag outlives a change of layout, which therefore does not sync again.
  if (!g_screen.opened && APP_Prefs().autoSyncOnStart) SYNC_Run(SYNC_AT_START);
  g_screen.opened = true;
  MAIN_Rebuild(form);
}

// After a new layout the buttons that fit and the list's rows follow; a
// tip stands over the screen once it is drawn.
void Redrawn(Form* form) {
  MAIN_ColumnLayout(form, &g_screen.column);
  if (CTL_GetRect(CTL_Find(form, FCC("Hist"))).h != g_screen.listHeight) MAIN_FillDay(form);
  if (!g_screen.tipDue) return;
  // Cleared first, so that a redraw arriving while the tip stands does not show it twice.
  g_screen.tipDue = false;
  GUI_ShowTip(FCC("tNew"), &APP_Prefs().tipsShown, kTipNew);
}

void Tick(Form* form) {
  // The tick comes every second, but the log is read and the column drawn only when the minute
  // shown has changed.
  if (!MAIN_ColumnElapsedChanged(g_screen.column, TIME_Now())) return;
  MAIN_ReadLast(&g_screen);
  MAIN_ColumnDraw(form, &g_screen.column);
}

}  // namespace

MainScreen& MAIN_Screen() { return g_screen; }

FourCharCode MAIN_FormName() {
  const FourCharCode saved = APP_Prefs().mainFormName;
  return saved == MAIN_FORM_FULL ? MAIN_FORM_FULL : MAIN_FORM;
}

void MAIN_Reset() { g_screen = MainScreen{}; }

void MAIN_ReadLast(MainScreen* screen) {
  // Reset first, so that a log that will not open, an empty one or one ending in a stop leaves
  // nothing running.
  screen->column.runningAccount = -1;
  screen->column.runningStart = 0;
  FileRef* log = nullptr;
  if (LOG_Open(&log) != 0) return;
  const int32_t records = DB_NumRecords(log);
  TimeSecs start = 0;
  uint32_t accountId = LOG_STOP;
  if (records > 0 && LOG_ReadTimes(log, records - 1, &start, &accountId) == 0 && accountId != LOG_STOP) {
    screen->column.runningStart = start;
    screen->column.runningAccount = ACCT_IndexOfId(accountId);
  }
  LOG_Close(&log);
}

void MAIN_FillDay(Form* form) {
  FormControl* list = CTL_Find(form, FCC("Hist"));
  const char* stop = CTL_GetText(CTL_Find(form, FCC("$Off")), 0);
  LOG_DayList(list, g_screen.day, stop ? stop : "", form->name == MAIN_FORM_FULL);
  // Five rows select row 4; an empty list gets -1, no row.
  CTL_SetValue(list, CTL_GetCount(list) - 1);
  g_screen.listHeight = CTL_GetRect(list).h;
  // The rows are new, so a tap before the fill must not pair with one after it.
  g_screen.lastTapRow = -1;
  FormControl* date = CTL_Find(form, FCC("Date"));
  CTL_Command(date, 18, intptr_t(g_screen.day));
  CTL_Draw(date);
  FillTotals(form);
}

void MAIN_FillAccounts(Form* form) {
  const AppPrefs& prefs = APP_Prefs();
  ACCT_FillList(CTL_Find(form, FCC("Acct")), prefs.currentCategory, 0, true);
  ACCT_BuildCategoryPopup(form, CTL_Find(form, FCC("TCat")), CTL_Find(form, FCC("LCat")), prefs.currentCategory, true);
  MAIN_ReadLast(&g_screen);
  MAIN_ColumnLayout(form, &g_screen.column);
  // Needs the running account from MAIN_ReadLast and the button count from the layout, so it comes
  // after both. It only moves the offset, hence the second drawing.
  MAIN_ColumnShowRunning(&g_screen.column);
  MAIN_ColumnDraw(form, &g_screen.column);
}

void MAIN_Rebuild(Form* form) {
  // Set before the fills, because MAIN_FillDay takes the day from g_screen.
  g_screen.day = TIME_Midnight(TIME_Now());
  MAIN_FillAccounts(form);
  MAIN_FillDay(form);
  g_screen.tipDue = !HasAccounts();
}

void MAIN_LogChanged(Form* form) {
  MAIN_ReadLast(&g_screen);
  MAIN_ColumnDraw(form, &g_screen.column);
  MAIN_FillDay(form);
}

// Accounts are asked for first, so with neither accounts nor entries only aNun appears.
bool MAIN_EntryToWorkOn() {
  if (!HasAccounts()) RES_Alert(FCC("aNun"));
  else if (!HasEntries()) RES_Alert(FCC("hNun"));
  else return true;
  return false;
}

void MAIN_NotYet(const char* what) { RES_AlertArgs(FCC("xSoo"), what); }

int32_t MainFormHandler(FourCharCode, Form* form, uintptr_t, uint32_t* result, int32_t event, const intptr_t* args,
                        int32_t count) {
  if (!form) return 0;
  switch (event) {
    case GUI_EVENT_TICK: Tick(form); return 0;
    case MAIN_EVENT_EXIT:
      if (APP_Prefs().autoSyncOnExit) SYNC_Run(SYNC_BEFORE_EXIT);
      return 0;
    case GUI_EVENT_OPEN: Open(form); return 0;
    case GUI_EVENT_REDRAWN: Redrawn(form); return 0;
    case GUI_EVENT_CONTROL: return count > 0 ? Control(form, FourCharCode(args[0]), args, count) : 0;
    case GUI_EVENT_KEY: return count > 0 ? MAIN_Key(form, uint32_t(args[0])) : 0;
    case GUI_EVENT_MENU: return count > 0 ? MAIN_MenuCommand(form, FourCharCode(args[0]), result) : 0;
    case GUI_EVENT_SELECTION:
      return count > 2 ? MAIN_ColumnSelection(form, g_screen.column, uint32_t(args[0]), FourCharCode(args[1]),
                                              FourCharCode(args[2]))
                       : 0;
    case GUI_EVENT_USER_DRAW:
      if (count < 2 || MAIN_ColumnButtonOf(FourCharCode(args[0])) < 0) return 0;
      MAIN_ColumnDrawButton(form, &g_screen.column, reinterpret_cast<FormControl*>(args[1]));
      return 1;
    default: return 0;
  }
}
