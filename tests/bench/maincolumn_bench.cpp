// The main screen's form Main at 480 x 640 with 24 accounts, the fourth
// running: a full redraw of the form, every account button drawn through
// the handler's answer to event 17 (which must stay under 2 ms, as every
// full redraw of a busy form), and the column's own redraw, as a tap on an
// account button or the minute's tick asks for it.
//
// The library starts with text, graphics and forms on a copy of the built
// program (the quillometer beside the tests folder of this build), for the
// shipped forms, and the accounts are made by ACCT_Add on the benchmark's
// folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "accounts.h"
#include "bench_env.h"
#include "gui/controls/control.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "gui/form/guimodule.h"
#include "machine/syswindow.h"
#include "machine/system.h"
#include "machine/timesecs.h"
#include "mainscreen/maincolumn.h"
#include "prefs.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 480;
constexpr int kScreenHeight = 640;
constexpr int kAccounts = 24;
constexpr int32_t kRunning = 3;

int32_t DrawColumnButtons(FourCharCode, Form* form, uintptr_t value, uint32_t*, int32_t event, const intptr_t* args,
                          int32_t count) {
  if (event != GUI_EVENT_USER_DRAW || count < 2 || MAIN_ColumnButtonOf(FourCharCode(args[0])) < 0) return 0;
  MAIN_ColumnDrawButton(form, reinterpret_cast<MainColumn*>(value), reinterpret_cast<FormControl*>(args[1]));
  return 1;
}

bool AddAccounts() {
  APP_PrefsReset(kScreenWidth);
  ACCT_CacheFlush();
  for (int i = 1; i <= kAccounts; ++i) {
    char name[ACCT_NAME_SIZE];
    std::snprintf(name, sizeof name, "Client account %02d", i);
    if (ACCT_Add(name, nullptr, nullptr, 0, 0, 0, nullptr, 0) == 0) return false;
  }
  return true;
}

// Main loaded as the bottom form, its column laid out and the form drawn once.
class MainSession {
 public:
  MainSession() : folder_("main", bench::StartOptions{false, "", bench::BuiltProgramBytes()}) {
    started_ = folder_.started() && SYS_ScreenSizeSet(kScreenWidth, kScreenHeight) &&
               GUI_Start(KOBL_TEXT | KOBL_GRAPHICS | KOBL_FORMS) == ERR_NONE;
    if (!started_) return;
    GUI_ScreenChanged();
    if (!AddAccounts() || GUI_FormLoad(&form_, FCC("Main"), 0) != ERR_NONE) {
      form_ = nullptr;
      return;
    }
    column_.runningAccount = kRunning;
    column_.runningStart = TIME_Now() - 3723;
    form_->handler = DrawColumnButtons;
    form_->handlerValue = reinterpret_cast<uintptr_t>(&column_);
    FORM_Draw(form_, true);
    MAIN_ColumnLayout(form_, &column_);
    SYS_DispatchWaiting();
  }
  ~MainSession() {
    GUI_FormFree(&form_);
    if (started_) KOBL_Stop(KOBL_FORMS | KOBL_GRAPHICS | KOBL_TEXT);
  }
  MainSession(const MainSession&) = delete;
  MainSession& operator=(const MainSession&) = delete;

  bool ready(benchmark::State& state) const {
    if (!bench::Ready(state, started_)) return false;
    if (form_ && column_.buttonCount > kRunning) return true;
    state.SkipWithError("Main did not load with its accounts and buttons");
    return false;
  }
  Form* form() const { return form_; }
  MainColumn* column() { return &column_; }

 private:
  bench::Folder folder_;
  bool started_ = false;
  Form* form_ = nullptr;
  MainColumn column_;
};

void BM_MainRedrawFull(benchmark::State& state) {
  MainSession session;
  if (!session.ready(state)) return;
  for (auto _ : state) {
    FORM_Draw(session.form(), true);
    SYS_DispatchWaiting();
  }
  state.counters["buttons"] = session.column()->buttonCount;
}
BENCHMARK(BM_MainRedrawFull)->Unit(benchmark::kMicrosecond);

void BM_MainColumnRedraw(benchmark::State& state) {
  MainSession session;
  if (!session.ready(state)) return;
  for (auto _ : state) {
    MAIN_ColumnDraw(session.form(), session.column());
    SYS_DispatchWaiting();
  }
  state.counters["buttons"] = session.column()->buttonCount;
}
BENCHMARK(BM_MainColumnRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
