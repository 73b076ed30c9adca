// The rules that keep the log a sound chain of change events when entries
// are saved, deleted, logged from the account buttons or restarted, and the
// totals of the main screen.
//
// The user sets and sees minutes; the seconds of a stored start only order
// the records of one minute: 0 for an activity change, the previous
// record's + 2 after a record of the same minute, 58 for a saved entry that
// ends in a later minute, start + 1 for the stop marker of an entry that
// ends in its own minute. Positions inside a minute are found with a key of
// the minute + 57 seconds (after records at :57 or less, before :58 and
// :59) or + 59 (after all of them).
//
// Each change is worked out on a LogPlan and written as a whole, so that a
// log that cannot grow, or a record that cannot be written, leaves the log
// as it was.
#include <algorithm>
#include <string>

#include "accounts.h"
#include "file/alert.h"
#include "history/log.h"
#include "history/logeditor.h"
#include "history/logplan.h"
#include "machine/timesecs.h"
#include "prefs.h"

namespace {

constexpr TimeSecs kSecondsPerMinute = 60;
constexpr TimeSecs kChangeKeySeconds = 57;   // activity changes, entries within one minute
constexpr TimeSecs kEntryKeySeconds = 59;    // entries that end in a later minute
constexpr TimeSecs kLateStartSeconds = 58;   // start of an entry that ends in a later minute
constexpr TimeSecs kSameMinuteStep = 2;      // after a record of the same minute
constexpr TimeSecs kForgottenAfter = 18000;  // 05:00:00: later than this, yesterday's task was forgotten
constexpr TimeSecs kForgottenStop = 86340;   // 23:59:00 of the day it began
constexpr int32_t kContinue = 0;             // the first button of 'hClp' and 'hFut'

uint32_t Minute(TimeSecs t) { return t / kSecondsPerMinute; }
TimeSecs MinuteStart(TimeSecs t) { return t - t % kSecondsPerMinute; }
// Held at the last moment TimeSecs holds, so that a time never wraps round.
TimeSecs Later(TimeSecs t, TimeSecs seconds) { return t > LOG_NO_TIME - seconds ? LOG_NO_TIME : t + seconds; }

bool Confirmed(FourCharCode alert) { return RES_Alert(alert) == kContinue; }

// ---------------------------------------------------------------------------
// Deleting

void DeleteFromPlan(LogPlan& plan, int32_t k) {
  const LogNeighbour previous = plan.At(k - 1), current = plan.At(k), next = plan.At(k + 1);
  const LogNeighbour afterNext = plan.At(k + 2);
  const TimeSecs nextStart = next.exists ? next.start : 0;
  // The record stays as the stop marker that keeps the previous activity
  // ending where it ended.
  if (previous.IsActivity() && !next.IsStop() && Minute(nextStart) != Minute(current.start)) {
    plan.SetAccount(k, LOG_STOP);
    return;
  }
  plan.Remove(k);
  if (!previous.IsActivity() && next.IsStop()) {
    plan.Remove(k);
  } else if (previous.IsActivity() && next.IsStop()) {
    const bool laterMinuteFollows = afterNext.exists && Minute(afterNext.start) != Minute(current.start);
    plan.SetStart(k, laterMinuteFollows ? Later(MinuteStart(current.start), kLateStartSeconds) : current.start);
  } else if (previous.IsStop() && Minute(nextStart) != Minute(previous.start)) {
    plan.SetStart(k - 1, Later(MinuteStart(previous.start), kLateStartSeconds));
  }
}

// ---------------------------------------------------------------------------
// Saving

// The records around the place of a saved entry, in the log before the save.
struct SaveNeighbours {
  LogNeighbour previous;  // P
  TimeSecs previousEnd;
  LogNeighbour next;      // X
  TimeSecs nextEnd;
  LogNeighbour second;    // Y
  TimeSecs secondEnd;
};

// The first index from `index` on that is not k.
int32_t Skipping(int32_t index, int32_t k) { return index == k ? index + 1 : index; }

SaveNeighbours NeighboursOf(const LogPlan& plan, int32_t position, int32_t k) {
  int32_t p = position;
  if (position <= k) {
    p = position - 1;
  } else if (position == k + 1 && plan.At(k + 1).IsStop()) {
    p = k - 1;  // k's own stop marker
  }
  SaveNeighbours around{};
  around.previous = plan.At(p);
  if (!around.previous.exists) around.previous = {false, 0, LOG_STOP};
  // An activity with no record after it is still running: it has no end
  // yet, so an entry after its start lies inside it rather than ending it
  // (which would stop the running activity without a word).
  const LogNeighbour previousEnd = plan.At(p + 1);
  around.previousEnd = previousEnd.exists ? previousEnd.start : around.previous.IsActivity() ? LOG_NO_TIME : 0;
  const int32_t x = Skipping(p + 1, k);
  around.next = plan.At(x);
  around.nextEnd = plan.At(x + 1).start;
  const int32_t y = Skipping(x + 1, k);
  around.second = plan.At(y);
  around.secondEnd = plan.At(y + 1).start;
  return around;
}

// The refusals, each with its 'hOvr'; 0 when the entry fits.
int16_t Overlap(const SaveNeighbours& around, TimeSecs end) {
  const uint32_t endMinute = Minute(end);
  if (around.previous.IsActivity() && Minute(around.previousEnd) > endMinute) return LOG_SAVE_INSIDE_PREVIOUS;
  if (around.next.IsActivity() && Minute(around.nextEnd) < endMinute) return LOG_SAVE_COVERS_NEXT;
  if (around.second.IsActivity() && Minute(around.secondEnd) < endMinute) return LOG_SAVE_COVERS_SECOND;
  return 0;
}

bool NeedsTrimming(const SaveNeighbours& around, TimeSecs start, TimeSecs end) {
  const uint32_t endMinute = Minute(end);
  return (around.previous.IsActivity() && Minute(start) < Minute(around.previousEnd)) ||
         (around.next.IsActivity() && Minute(around.next.start) < endMinute) ||
         (around.second.IsActivity() && Minute(around.second.start) < endMinute);
}

// The saved entry's record is in place at m; its end becomes a stop marker
// unless the record after it already ends it. The entry's index after that.
int32_t EndSavedEntry(LogPlan& plan, int32_t m, TimeSecs start, TimeSecs end) {
  const LogNeighbour before = plan.At(m - 1), next = plan.At(m + 1);
  const TimeSecs afterNext = plan.At(m + 2).start;
  if (m > 0 && before.IsStop() && Minute(before.start) == Minute(start)) {
    plan.Remove(m - 1);  // the entry begins where the old stop was
    --m;
  }
  if (next.IsStop()) {
    if (Minute(end) >= Minute(afterNext)) {
      plan.Remove(m + 1);  // the entry runs on into the record after the marker
    } else {
      plan.SetStart(m + 1, end);
    }
  } else if (Minute(next.start) > Minute(end)) {
    LogEntry marker{};
    marker.startTime = end;
    plan.Insert(m + 1, marker, std::string());
  }
  return m;
}

// ---------------------------------------------------------------------------
// Activity changes

// Whether a change that stops an activity left running since an earlier day
// comes so late that the activity was forgotten.
bool Forgotten(const LogEditorState& state, int32_t newAccountIndex, TimeSecs event) {
  return state.lastAccount >= 0 && newAccountIndex < 0 && APP_Prefs().keepForgottenOpen == 0 &&
         TIME_Midnight(state.lastStart) != TIME_Midnight(event) && event - TIME_Midnight(event) > kForgottenAfter;
}

// The last record with the values of the dialog's last-entry section.
void RewriteLast(LogPlan& plan, int32_t index, LogEntry last, const std::string& oldNote,
                 const LogEditorState& state) {
  const LogNeighbour before = plan.At(index - 1);
  last.startTime = before.exists && Minute(before.start) == Minute(last.startTime)
                       ? Later(before.start, kSameMinuteStep)
                       : MinuteStart(last.startTime);
  last.expense = state.lastExpense;
  last.distance = state.lastDistance;
  last.code = state.lastCode;
  plan.Rewrite(index, last, state.lastNote != oldNote ? &state.lastNote : nullptr);
}

// Where the new record of a change goes, and its start: after the records
// of its minute at :57 or less, and after a record of the same minute at
// that one's + 2 seconds. It also goes after a record of its own second,
// where a stable sort leaves it: the last entry, rewritten by the dialog,
// can land there, and the change must follow it or it would never run.
int32_t PlaceChange(const LogPlan& plan, TimeSecs* event) {
  *event = MinuteStart(*event);
  int32_t position = plan.UpperBound(Later(*event, kChangeKeySeconds));
  const LogNeighbour before = plan.At(position - 1);
  if (before.exists && Minute(before.start) == Minute(*event)) *event = Later(before.start, kSameMinuteStep);
  while (plan.At(position).exists && plan.At(position).start <= *event) ++position;
  return position;
}

uint32_t AccountIdAt(int32_t accountIndex, bool* known) {
  uint32_t accountId = LOG_STOP;
  *known = accountIndex < 0 || ACCT_Read(accountIndex, &accountId, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr) == 0;
  return accountId;
}

// An activity change being worked out: the last entry as found, and the
// time and account of the new record.
struct ActivityChange {
  bool hasLast;
  LogEntry last;
  std::string lastNote;
  TimeSecs event;
  int32_t newAccount;  // an account index; -1 for a stop
};

// Fills the editor state's last entry from the last record.
bool LoadLast(const LogPlan& plan, LogEditorState& state, LogEntry* last, std::string* note) {
  if (!plan.Entry(plan.Count() - 1, last, note)) return false;
  state.lastStart = last->startTime;
  state.lastAccount = ACCT_IndexOfId(last->accountId);
  state.lastExpense = last->expense;
  state.lastDistance = last->distance;
  state.lastCode = last->code;
  state.lastNote = *note;
  return true;
}

// The times before the dialog: tapping the running account stops it, a
// clock behind the last entry asks 'hFut', and a forgotten task stops at the
// end of its day. False when the change is not to be logged.
bool TimeTheChange(const LogPlan& plan, LogEditorState& state, ActivityChange& change) {
  if (change.hasLast) {
    if (!LoadLast(plan, state, &change.last, &change.lastNote)) return false;
    if (state.lastAccount == change.newAccount) change.newAccount = -1;
    if (Minute(change.event) < Minute(change.last.startTime)) {
      if (!Confirmed(FCC("hFut"))) return false;
      change.event = Later(change.last.startTime, 1);
    }
  }
  if (Forgotten(state, change.newAccount, change.event)) change.event = TIME_Midnight(state.lastStart) + kForgottenStop;
  state.newStart = change.event;
  state.newAccount = change.newAccount;
  return true;
}

// The new record after the last one, with the dialog's values when it was
// shown (else no expense, distance, code or note).
void PlanTheChange(LogPlan& plan, const LogEditorState& state, ActivityChange& change, bool shown, bool rewriteLast,
                   uint32_t accountId) {
  const int32_t lastIndex = plan.Count() - 1;
  if (change.hasLast) {
    change.event = std::max(change.event, Later(change.last.startTime, 1));
    if (rewriteLast) RewriteLast(plan, lastIndex, change.last, change.lastNote, state);
    // Starting again within the minute of a stop continues without a gap.
    if (state.lastAccount < 0 && Minute(change.last.startTime) == Minute(change.event)) plan.Remove(lastIndex);
  }
  const int32_t position = PlaceChange(plan, &change.event);
  LogEntry entry{change.event, accountId, 0, LOG_NO_EXPENSE, 0, 0};
  if (shown) {
    entry.expense = state.newExpense;
    entry.distance = state.newDistance;
    entry.code = state.newCode;
  }
  plan.Insert(position, entry, shown ? state.newNote : std::string());
}

// ---------------------------------------------------------------------------
// Totals

struct Period {
  int64_t start;
  uint32_t total;
  bool open;
  TimeSecs openedAt;
};

int64_t FloorDivide(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

// Day 0 of TimeSecs, 1 January 1904, is a Friday.
int64_t WeekStart(TimeSecs dayStart) {
  const int64_t firstWeekday = (APP_Prefs().weekStartDay % 7 + 7) % 7;
  const int64_t day = dayStart / TIME_SECONDS_PER_DAY;
  return (firstWeekday + 2 + 7 * FloorDivide(day - firstWeekday - 2, 7)) * TIME_SECONDS_PER_DAY;
}

int64_t MonthStart(TimeSecs dayEnd) {
  int16_t month = 0, year = 0;
  TIME_Split(dayEnd, nullptr, &month, nullptr, &year, nullptr, nullptr, nullptr);
  return TIME_Join(month, 1, year, 0, 0, 0);
}

void Close(Period& period, TimeSecs t) {
  if (period.open && Minute(t) >= Minute(period.openedAt)) {
    period.total += (Minute(t) - Minute(period.openedAt)) * kSecondsPerMinute;
  }
  period.open = false;
}

}  // namespace

// ---------------------------------------------------------------------------

int16_t LOG_DeleteEntry(int32_t k) {
  const LogHandle log;
  if (!log.file() || k < 0 || k >= log.count()) return LOG_FAILED;
  LogPlan plan(log.file());
  DeleteFromPlan(plan, k);
  return plan.Commit() ? 0 : LOG_FAILED;
}

int16_t LOG_SaveEntry(FileRef* database, int32_t k, uint32_t accountId, TimeSecs start, TimeSecs end,
                      const char* note, int32_t* newIndex) {
  if (!database || k < 0 || k >= DB_NumRecords(database)) return LOG_SAVE_NOT_SAVED;
  TimeSecs s = MinuteStart(start), e = MinuteStart(end);
  if (e < s) {
    RES_Alert(FCC("hBak"));
    return LOG_SAVE_BACKWARDS;
  }
  LogPlan plan(database);
  const TimeSecs key = Later(s, e == s ? kChangeKeySeconds : kEntryKeySeconds);
  const SaveNeighbours around = NeighboursOf(plan, LOG_UpperBoundWithout(database, key, k), k);
  if (Minute(s) == Minute(around.previous.start)) s = Later(around.previous.start, kSameMinuteStep);
  if (Minute(e) != Minute(s) && s % kSecondsPerMinute < kLateStartSeconds) s = Later(MinuteStart(s), kLateStartSeconds);
  if (Minute(e) == Minute(s)) e = Later(s, 1);
  if (!plan.Sound()) return LOG_SAVE_NOT_SAVED;
  if (const int16_t overlap = Overlap(around, e)) {
    RES_Alert(FCC("hOvr"));
    return overlap;
  }
  if (NeedsTrimming(around, s, e) && !Confirmed(FCC("hClp"))) return LOG_SAVE_NOT_SAVED;

  DeleteFromPlan(plan, k);
  const int32_t position = plan.UpperBound(s);
  const LogEditorState& state = LOG_EditorState();
  const LogEntry entry{s, accountId, 0, state.newExpense, state.newDistance, state.newCode};
  plan.Insert(position, entry, note ? note : "");
  const int32_t m = EndSavedEntry(plan, position, s, e);
  if (!plan.Commit()) return LOG_SAVE_NOT_SAVED;
  if (newIndex) *newIndex = m;
  return 0;
}

TimeSecs LOG_ChangeActivity(int32_t newAccountIndex, bool noDialog, bool* full) {
  if (full) *full = false;
  bool known = false;
  AccountIdAt(newAccountIndex, &known);
  const LogHandle log;
  if (!known || !log.file()) return 0;
  LogEditorState& state = LOG_EditorState();
  LOG_EditorReset();
  LogPlan plan(log.file());
  ActivityChange change{plan.Count() > 0, {}, {}, TIME_Now(), std::max(newAccountIndex, -1)};
  if (!TimeTheChange(plan, state, change)) return 0;

  FourCharCode form = 0;
  LogDialogResult dialog = LogDialogResult::NotShown;
  if (!noDialog) {
    form = LOG_ChangeForm(state);
    dialog = LOG_ChangeDialog(form);
    // Anything but OK from a form that was shown logs nothing.
    if (dialog != LogDialogResult::OK && dialog != LogDialogResult::NotShown) return 0;
  }
  const bool shown = dialog == LogDialogResult::OK;
  if (shown) {
    change.event = state.newStart;
    change.newAccount = std::max(state.newAccount, -1);
  }
  const uint32_t accountId = AccountIdAt(change.newAccount, &known);
  if (!known) return 0;
  PlanTheChange(plan, state, change, shown, shown && LOG_FormShowsLastEntry(form), accountId);
  if (plan.Count() > DB_MAX_RECORDS) {
    if (full) *full = true;
    RES_Alert(FCC("hFul"));
    return 0;
  }
  // The plan puts the new record at its sorted place, after every record
  // that does not start later, where a stable sort would leave it: the
  // log stays in order without sorting it again, which on a long log would
  // cost a pass over every record at every tap.
  return plan.Commit() ? change.event : 0;
}

void LOG_RestartLast() {
  const LogHandle log;
  const int32_t count = log.count();
  uint32_t accountId = 0;
  if (count == 0 || LOG_ReadTimes(log.file(), count - 1, nullptr, &accountId) != 0) return;
  if (accountId != LOG_STOP) {
    RES_Alert(FCC("hRes"));
    return;
  }
  if (DB_DeleteRecords(log.file(), uint16_t(count - 1), 1, nullptr) == ERR_NONE) LOG_Commit(log.file());
}

void LOG_Totals(TimeSecs dayEnd, uint32_t* dayTotal, uint32_t* weekTotal, uint32_t* monthTotal) {
  const TimeSecs dayStart = TIME_Midnight(dayEnd);
  Period periods[] = {{dayStart, 0, false, 0}, {WeekStart(dayStart), 0, false, 0}, {MonthStart(dayEnd), 0, false, 0}};
  const int64_t scanFrom = std::max<int64_t>(std::min(periods[1].start, periods[2].start), 0);
  const LogHandle log;
  int32_t index = scanFrom == 0 ? 0 : LOG_UpperBound(log.file(), TimeSecs(scanFrom - 1));
  for (; index < log.count(); ++index) {
    TimeSecs t = 0;
    uint32_t accountId = 0;
    if (LOG_ReadTimes(log.file(), index, &t, &accountId) != 0) continue;
    for (Period& period : periods) {
      Close(period, t);
      if (accountId != LOG_STOP && period.start <= int64_t(t)) period = {period.start, period.total, true, t};
    }
    if (t > dayEnd) break;
  }
  if (dayTotal) *dayTotal = periods[0].total;
  if (weekTotal) *weekTotal = periods[1].total;
  if (monthTotal) *monthTotal = periods[2].total;
}
