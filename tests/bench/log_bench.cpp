// The activity log at its largest: 65535 records (the record count is
// 16-bit), a change every ten minutes from 08:00 to 18:00 on every day for
// three years, 200 accounts. Targets: a tap (an activity change with quick
// change) under 5 ms, the totals of a day under 2 ms, the interval walk over
// a month under 5 ms, the main screen's day list of a full day under 5 ms,
// and a tap on the main screen's account button, from its pen-up to the
// presented screen (the change, the running button, the day's list and the
// totals), under 16 ms.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "accounts.h"
#include "bench_env.h"
#include "file/dbase.h"
#include "file/fileio.h"
#include "graphics/library.h"
#include "gui/controls/control.h"
#include "gui/form/form.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "gui/form/guimodule.h"
#include "history/log.h"
#include "history/logdaylist.h"
#include "machine/syswindow.h"
#include "machine/system.h"
#include "machine/timesecs.h"
#include "mainscreen/mainscreen.h"
#include "plat/platform.h"
#include "prefs.h"

namespace {

constexpr int32_t kRecords = DB_MAX_RECORDS;
constexpr int32_t kAccounts = 200;
constexpr TimeSecs kDay = 86400;
constexpr TimeSecs kStep = 600;
constexpr TimeSecs kFirstChange = 8 * 3600, kLastChange = 18 * 3600;
constexpr char kLogFile[] = "Quillometer_History.PDB";

std::string Record(TimeSecs start, uint32_t account, size_t noteLength) {
  std::string record(28, '\0');
  bench::PutBig(record, 0, start, 4);
  bench::PutBig(record, 4, account, 4);
  bench::PutBig(record, 16, 0xFFFE, 2);  // no expense, two decimals
  return record + std::string(noteLength, 'n') + std::string(1, '\0');
}

PlatCalendar CalendarOf(TimeSecs t) {
  int16_t weekday = 0, month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  TIME_Split(t, &weekday, &month, &day, &year, &hour, &minute, &second);
  return PlatCalendar{uint16_t(year), uint16_t(month), uint16_t(weekday), uint16_t(day),
                      uint16_t(hour), uint16_t(minute), uint16_t(second), 0};
}

// The library, the accounts and the log on a temporary folder, for the
// whole run.
class LogEnvironment {
 public:
  LogEnvironment() : folder_("logbench", bench::StartOptions{false, "", bench::BuiltProgramBytes()}) {
    started_ = folder_.started();
    if (!started_) return;
    APP_PrefsReset(480);
    ACCT_CacheFlush();
    firstDay_ = TIME_Join(1, 2, 2023, 0, 0, 0);
    PLAT_ClockSet(CalendarOf(firstDay_));
    for (int32_t i = 0; i < kAccounts && started_; ++i) {
      const std::string name = "Account " + std::to_string(1000 + i);
      const uint32_t id = ACCT_Add(name.c_str(), nullptr, nullptr, 0, 0, 0, nullptr, 0);
      started_ = id != 0;
      ids_.push_back(id);
    }
    log_ = BuildLog();
    started_ = started_ && Restore();
    PLAT_ClockSet(CalendarOf(lastStart_ + 1800));
  }

  bool started() const { return started_; }
  TimeSecs firstDay() const { return firstDay_; }

  // The log as it was built, for a benchmark that changes it.
  bool Restore() const {
    FileRef* file = nullptr;
    if (FILE_Open(&file, 0, "!", kLogFile, FILE_MODE_WRITE) != ERR_NONE) return false;
    const bool written = FILE_Write(file, log_.data(), int32_t(log_.size())) == int32_t(log_.size());
    FILE_Close(&file);
    return written;
  }

 private:
  // Every ten minutes of the working day an account starts, one change in
  // eight is a stop, and the day ends with one; the last record runs.
  std::string BuildLog() {
    std::mt19937 random(7);
    std::vector<std::string> records;
    for (TimeSecs day = firstDay_; records.size() < size_t(kRecords); day += kDay) {
      for (TimeSecs at = kFirstChange; at <= kLastChange && records.size() < size_t(kRecords); at += kStep) {
        const bool stop = at == kLastChange || random() % 8 == 0;
        const uint32_t account = stop && records.size() + 1 < size_t(kRecords) ? 0 : ids_[random() % kAccounts];
        records.push_back(Record(day + at, account, random() % 24));
        lastStart_ = day + at;
      }
    }
    return bench::DatabaseFile("Quillometer_History", "HistQlmr", records);
  }

  bench::Folder folder_;
  std::string log_;
  std::vector<uint32_t> ids_;
  TimeSecs firstDay_ = 0, lastStart_ = 0;
  bool started_ = false;
};

const LogEnvironment& Environment() {
  static const LogEnvironment environment;
  return environment;
}

bool Ready(benchmark::State& state) { return bench::Ready(state, Environment().started()); }

void RemoveRecord(bool last) {
  FileRef* log = nullptr;
  if (LOG_Open(&log) != 0) return;
  const uint16_t count = DB_NumRecords(log);
  if (count > 0) DB_DeleteRecords(log, last ? uint16_t(count - 1) : 0, 1, nullptr);
  LOG_Close(&log);
}

// An account button, with room for one more record: the oldest record is
// taken out first, and the record each tap adds is taken out again outside
// the timing.
void BM_LogTap(benchmark::State& state) {
  if (!Ready(state)) return;
  RemoveRecord(false);
  int32_t account = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LOG_ChangeActivity(account, true));
    account = (account + 1) % kAccounts;
    state.PauseTiming();
    RemoveRecord(true);
    state.ResumeTiming();
  }
  Environment().Restore();
}
BENCHMARK(BM_LogTap)->Unit(benchmark::kMillisecond);

// The last day of a month, so that the scan covers the whole month.
void BM_LogTotalsOfADay(benchmark::State& state) {
  if (!Ready(state)) return;
  const TimeSecs dayEnd = TIME_Join(5, 31, 2024, 23, 59, 59);
  uint32_t day = 0, week = 0, month = 0;
  for (auto _ : state) {
    LOG_Totals(dayEnd, &day, &week, &month);
    benchmark::DoNotOptimize(month);
  }
  state.counters["month_hours"] = double(month) / 3600;
}
BENCHMARK(BM_LogTotalsOfADay)->Unit(benchmark::kMillisecond);

void CountInterval(TimeSecs, TimeSecs, uint32_t, const DecimalNumber*, int32_t, FourCharCode, const char* note,
                   int32_t, void* count) {
  benchmark::DoNotOptimize(note);
  ++*static_cast<int64_t*>(count);
}

void BM_LogIntervalsOfAMonth(benchmark::State& state) {
  if (!Ready(state)) return;
  const TimeSecs from = TIME_Join(5, 1, 2024, 0, 0, 0), to = TIME_Join(5, 31, 2024, 23, 59, 59);
  int64_t intervals = 0;
  for (auto _ : state) {
    intervals = 0;
    LOG_ForEachInterval(from, to, CountInterval, 0, &intervals);
  }
  state.counters["intervals"] = double(intervals);
}
BENCHMARK(BM_LogIntervalsOfAMonth)->Unit(benchmark::kMillisecond);

// A working day of 61 records in the middle of the log, on the full-width
// list with its ranges, notes and names.
void BM_LogDayList(benchmark::State& state) {
  if (!Ready(state) || KOBL_Start(KOBL_TEXT) != ERR_NONE) return;
  Form form{};
  form.name = FCC("Full");
  FormControl list{};
  list.kind = FCC("LIST");
  list.owner = &form;
  list.geometry.value = {0, 0, 460, 400};
  const TimeSecs day = TIME_Join(5, 15, 2024, 12, 0, 0);
  for (auto _ : state) benchmark::DoNotOptimize(LOG_DayList(&list, day, "", true));
  state.counters["rows"] = double(list.texts.size());
  LOG_FreeRowMap();
  KOBL_Stop(KOBL_TEXT);
}
BENCHMARK(BM_LogDayList)->Unit(benchmark::kMillisecond);

// The main screen at 480 x 640 on the full log, its form run by its own
// handler: a tap on the first account button, from the pen-up (event 8) to
// the screen presented. Each tap adds a record, taken out again outside the
// timing; quick change is on, so that no form asks first.
void BM_MainScreenAccountTap(benchmark::State& state) {
  if (!Ready(state) || !SYS_ScreenSizeSet(480, 640) || GUI_Start(KOBL_TEXT | KOBL_GRAPHICS | KOBL_FORMS) != ERR_NONE) {
    state.SkipWithError("the forms did not start");
    return;
  }
  GUI_ScreenChanged();
  APP_Prefs().quickChange = 1;
  RemoveRecord(false);
  MAIN_Reset();
  Form* form = nullptr;
  if (GUI_FormLoad(&form, MAIN_FORM, 0) == ERR_NONE) {
    form->handler = MainFormHandler;
    GUI_FormEvent(form, GUI_EVENT_OPEN, nullptr, 0);
    FORM_Draw(form, true);
    SYS_DispatchWaiting();
    FormControl* button = CTL_Find(form, FCC("ButA"));
    const intptr_t args[] = {intptr_t(FCC("ButA")), reinterpret_cast<intptr_t>(button), intptr_t(FCC("HOTS")), 10, 10};
    for (auto _ : state) {
      GUI_FormEvent(form, GUI_EVENT_CONTROL, args, 5);
      SYS_DispatchWaiting();
      state.PauseTiming();
      RemoveRecord(true);
      state.ResumeTiming();
    }
    GUI_FormFree(&form);
  } else {
    state.SkipWithError("no form Main in the program");
  }
  LOG_FreeRowMap();
  KOBL_Stop(KOBL_FORMS | KOBL_GRAPHICS | KOBL_TEXT);
  Environment().Restore();
}
BENCHMARK(BM_MainScreenAccountTap)->Unit(benchmark::kMillisecond);

}  // namespace
