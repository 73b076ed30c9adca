// The form runtime on the screen: a full redraw of the busiest test form
// (the controls gallery, every kind of control) at 480 x 640, which must
// stay under 2 ms, and a tap on a button from its pen events to the
// change shown, which must stay under 1 ms.
//
// The library starts with graphics (the windowless screen) on a program
// file that this build's rescomp makes from the gallery's source and the
// shipped alerts, bitmaps (the gallery shows '@FOL') and sounds (the click
// a tap plays). Each measured round ends with the dispatch round that
// shows the marked changes; the windowless backend's present does nothing,
// so what is measured ends in the screen's 0x00RRGGBB pixels.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_env.h"
#include "gui/controls/control.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "gui/form/guimodule.h"
#include "machine/syswindow.h"
#include "machine/system.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 480;
constexpr int kScreenHeight = 640;
constexpr uint32_t kGallery = FCC("cGal");
constexpr FourCharCode kPlainButton = FCC("Bpln");

fs::path SourceRoot() { return fs::path(__FILE__).parent_path().parent_path().parent_path(); }

fs::path BuildRoot() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).parent_path().parent_path();
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quoted(const fs::path& path) {
  std::string quoted(1, '\'');
  quoted.append(path.string()).push_back('\'');
  return quoted;
}

// The gallery's program file, made once by rescomp in a folder of its own;
// empty when rescomp fails.
const std::string& GalleryProgram() {
  static const std::string bytes = [] {
    std::string pattern = (fs::temp_directory_path() / "qlm-gallery-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::string();
    const fs::path folder = pattern;
    const fs::path code = folder / "code";
    const fs::path program = folder / "program";
    bench::WriteFile(code, "code");
    const fs::path resources = SourceRoot() / "resources";
    const std::string command = Quoted(BuildRoot() / "tools" / "rescomp" / "rescomp") + " build --program " +
                                Quoted(code) + " --output " + Quoted(program) + " --version 1.0.0 " +
                                Quoted(resources / "alerts.res") + " " + Quoted(resources / "bitmaps.res") + " " +
                                Quoted(resources / "sounds.res") + " " +
                                Quoted(SourceRoot() / "tests" / "unit" / "forms" / "controls_gallery.res");
    const std::string made = std::system(command.c_str()) == 0 ? ReadBytes(program) : std::string();
    fs::remove_all(folder);
    return made;
  }();
  return bytes;
}

// Takes every control use (event 8), so that a tap runs no behaviour, and
// counts them to show the taps were used.
int32_t TakeControlEvents(FourCharCode, Form*, uintptr_t value, uint32_t*, int32_t event, const intptr_t*, int32_t) {
  if (event != GUI_EVENT_CONTROL) return 0;
  ++*reinterpret_cast<int64_t*>(value);
  return 1;
}

// The library with text, graphics and forms on the 480 x 640 screen (set
// before the window opens, as a tool does) and the gallery loaded as the
// bottom form and drawn once.
class GallerySession {
 public:
  GallerySession() : folder_("gui", bench::StartOptions{false, "", GalleryProgram()}) {
    started_ = !GalleryProgram().empty() && folder_.started() && SYS_ScreenSizeSet(kScreenWidth, kScreenHeight) &&
               GUI_Start(KOBL_TEXT | KOBL_GRAPHICS | KOBL_FORMS) == ERR_NONE;
    if (!started_) return;
    GUI_ScreenChanged();
    if (GUI_FormLoad(&form_, kGallery, 0) != ERR_NONE) {
      form_ = nullptr;
      return;
    }
    form_->handler = TakeControlEvents;
    form_->handlerValue = reinterpret_cast<uintptr_t>(&controlEvents_);
    FORM_Draw(form_, true);
    SYS_DispatchWaiting();
  }
  ~GallerySession() {
    GUI_FormFree(&form_);
    if (started_) KOBL_Stop(KOBL_FORMS | KOBL_GRAPHICS | KOBL_TEXT);
  }
  GallerySession(const GallerySession&) = delete;
  GallerySession& operator=(const GallerySession&) = delete;

  bool ready(benchmark::State& state) const {
    if (!bench::Ready(state, started_)) return false;
    if (form_) return true;
    state.SkipWithError("the gallery form did not load");
    return false;
  }
  Form* form() const { return form_; }
  int64_t controlEvents() const { return controlEvents_; }

 private:
  bench::Folder folder_;
  bool started_ = false;
  Form* form_ = nullptr;
  int64_t controlEvents_ = 0;
};

void BM_FormRedrawBusy(benchmark::State& state) {
  GallerySession session;
  if (!session.ready(state)) return;
  Form* form = session.form();
  for (auto _ : state) {
    FORM_Draw(form, true);
    SYS_DispatchWaiting();
  }
  state.counters["controls"] = double(form->controls.size());
  state.counters["width"] = form->geometry.value[FORM_W];
  state.counters["height"] = form->geometry.value[FORM_H];
}
BENCHMARK(BM_FormRedrawBusy)->Unit(benchmark::kMicrosecond);

// A tap at the button's centre: pressed and drawn on the pen-down, drawn
// released and used on the pen-up, then shown.
void BM_ButtonPenToPresent(benchmark::State& state) {
  GallerySession session;
  if (!session.ready(state)) return;
  Form* form = session.form();
  const FormControl* button = CTL_Find(form, kPlainButton);
  if (!button) {
    state.SkipWithError("the gallery has no plain button");
    return;
  }
  const FormRect rect = CTL_GetRect(button);
  const int32_t x = form->geometry.value[FORM_X] + rect.x + rect.w / 2;
  const int32_t y = form->geometry.value[FORM_Y] + rect.y + rect.h / 2;
  for (auto _ : state) {
    FORM_PenDispatch(form, GuiPenEvent{SYS_MSG_PEN_DOWN, x, y});
    FORM_PenDispatch(form, GuiPenEvent{SYS_MSG_PEN_UP, x, y});
    SYS_DispatchWaiting();
  }
  if (session.controlEvents() != int64_t(state.iterations())) {
    state.SkipWithError("a tap did not reach the button");
    return;
  }
  state.counters["buttonWidth"] = rect.w;
  state.counters["buttonHeight"] = rect.h;
}
BENCHMARK(BM_ButtonPenToPresent)->Unit(benchmark::kMicrosecond);

}  // namespace
