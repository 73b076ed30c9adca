// Forms: a shipped alert loaded when the forms cache already holds its fit
// (one layout at the cached scale and size, which must stay under 1 ms),
// that single relayout alone, and the fitting search of every shipped
// alert on the large (480 x 640) and the small (240 x 320) screen.
//
// The library starts on a copy of the built program (the quillometer
// beside the tests folder of this build), for the shipped resources.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "bench_env.h"
#include "gui/form/formload.h"
#include "gui/form/guimodule.h"
#include "gui/layout/formlayout.h"
#include "machine/syswindow.h"

namespace {

namespace fs = std::filesystem;

constexpr FourCharCode kAlert = FCC("ALRT");
// The alert with the most to lay out: a title, a long message, three buttons.
constexpr uint32_t kCachedAlert = 84;

struct Screen {
  int width, height;
};
constexpr Screen kLarge{480, 640};
constexpr Screen kSmall{240, 320};

// The library with text and forms on a temporary folder, on the screen
// given (set before anything opens, as a tool does).
class FormsSession {
 public:
  explicit FormsSession(Screen screen) : folder_("form", bench::StartOptions{false, "", bench::BuiltProgramBytes()}) {
    started_ = folder_.started() && SYS_ScreenSizeSet(screen.width, screen.height) &&
               GUI_Start(KOBL_TEXT | KOBL_FORMS) == ERR_NONE;
    if (started_) GUI_ScreenChanged();
  }
  ~FormsSession() { KOBL_Stop(KOBL_FORMS | KOBL_TEXT); }
  FormsSession(const FormsSession&) = delete;
  FormsSession& operator=(const FormsSession&) = delete;

  bool started() const { return started_; }

 private:
  bench::Folder folder_;
  bool started_ = false;
};

bool Load(benchmark::State& state, Form** form, uint32_t id, uint32_t options, FormLayoutReport* report = nullptr) {
  if (FORM_Load(form, kAlert, id, options, nullptr, report) == ERR_NONE) return true;
  state.SkipWithError("the shipped alert did not load");
  return false;
}

// The first load fills the cache; every later one lays the alert out once
// from what it stored. The layouts made say which path was measured.
void BM_FormLoadCached(benchmark::State& state) {
  FormsSession session(kLarge);
  if (!bench::Ready(state, session.started())) return;
  Form* form = nullptr;
  if (!Load(state, &form, kCachedAlert, 0)) return;
  FORM_Free(&form);
  FormLayoutReport report{};
  for (auto _ : state) {
    if (!Load(state, &form, kCachedAlert, 0, &report)) return;
    benchmark::DoNotOptimize(form->geometry);
    FORM_Free(&form);
  }
  state.counters["fromCache"] = report.fromCache ? 1 : 0;
  state.counters["layouts"] = report.layouts;
}
BENCHMARK(BM_FormLoadCached)->Unit(benchmark::kMicrosecond);

// What a cached load costs beyond reading the record: one relayout at the
// scale and size the fit found.
void BM_FormRelayoutOnce(benchmark::State& state) {
  FormsSession session(kLarge);
  if (!bench::Ready(state, session.started())) return;
  Form* form = nullptr;
  if (!Load(state, &form, kCachedAlert, FORM_LOAD_NO_CACHE)) return;
  const int16_t scale = form->scale;
  const int32_t width = form->geometry.value[FORM_W];
  const int32_t height = form->geometry.value[FORM_H];
  for (auto _ : state) {
    FORM_Relayout(form, scale, width, height);
    benchmark::DoNotOptimize(form->geometry);
  }
  FORM_Free(&form);
}
BENCHMARK(BM_FormRelayoutOnce)->Unit(benchmark::kMicrosecond);

void FitAlert(benchmark::State& state, uint32_t id, Screen screen) {
  FormsSession session(screen);
  if (!bench::Ready(state, session.started())) return;
  FormLayoutReport report{};
  for (auto _ : state) {
    Form* form = nullptr;
    if (!Load(state, &form, id, FORM_LOAD_NO_CACHE, &report)) return;
    benchmark::DoNotOptimize(form->geometry);
    FORM_Free(&form);
  }
  state.counters["layouts"] = report.layouts;
}

// The shipped alerts, by id with their names, as the sources of the stream
// declare them; they are known before the library can start, when the
// benchmarks are registered.
std::map<uint32_t, std::string> ShippedAlerts() {
  const fs::path source = fs::path(__FILE__).parent_path().parent_path().parent_path() / "resources";
  const std::regex declaration(R"(^resource ALRT '?([^' ]{4})'? (\d+)\s*$)");
  std::map<uint32_t, std::string> alerts;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(source, error)) {
    if (entry.path().extension() != ".res") continue;
    std::ifstream in(entry.path());
    std::smatch match;
    for (std::string line; std::getline(in, line);) {
      if (std::regex_match(line, match, declaration)) alerts[uint32_t(std::stoul(match[2]))] = match[1];
    }
  }
  return alerts;
}

// BM_FormFit/<name>/<screen>; a name two alerts share takes the id too.
const bool kFitsRegistered = [] {
  const std::map<uint32_t, std::string> alerts = ShippedAlerts();
  std::map<std::string, int> uses;
  for (const auto& [id, name] : alerts) ++uses[name];
  for (const auto& [id, name] : alerts) {
    const std::string label = uses[name] > 1 ? name + "." + std::to_string(id) : name;
    for (const Screen screen : {kLarge, kSmall}) {
      const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
      benchmark::RegisterBenchmark(("BM_FormFit/" + label + "/" + size).c_str(),
                                   [id, screen](benchmark::State& state) { FitAlert(state, id, screen); })
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}();

}  // namespace
