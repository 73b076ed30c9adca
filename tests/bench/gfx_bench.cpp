// Graphics speed on the 480 x 640 screen at 16 bits: filling a whole
// surface, and presenting a full frame (an off-screen surface copied onto
// the screen, which converts it into the window's pixels and shows it),
// headless and, where a display is there, in an SDL window; and a form's
// worth of drawing shown in one update. A full frame at zoom 1 must stay
// under 2 ms, everything well under the 16 ms of one frame at 60 Hz.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/copy.h"
#include "graphics/graphics.h"
#include "graphics/library.h"
#include "graphics/rects.h"
#include "graphics/screen.h"
#include "graphics/surface.h"
#include "plat/platform.h"

namespace {

constexpr int16_t kWidth = 480, kHeight = 640;
constexpr uint32_t kModules = KOBL_MEMORY | KOBL_DEBUG | KOBL_GRAPHICS;

// The platform (headless, or with a real window), memory, debug output and
// graphics for the length of one benchmark.
class GraphicsSession {
 public:
  explicit GraphicsSession(bool window, int zoom = 1) {
    bool platform = true;
    if (window) {
      char folder[] = "/tmp/qlm-gfx-bench-XXXXXX";
      folder_ = mkdtemp(folder) ? folder : "";
      std::vector<std::string> arguments = {"quillometer", "--data", folder_, "--screen", "480x640",
                                            "--zoom",      std::to_string(zoom)};
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      platform = PLAT_Init(int(arguments.size()), argv.data()) == -1;
    } else {
      PLAT_InitHeadless();
    }
    started_ = platform && KOBL_Start(kModules) == ERR_NONE;
  }
  ~GraphicsSession() {
    KOBL_Stop(kModules);
    PLAT_Shutdown();
    PLAT_InitHeadless();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  bool started() const { return started_; }

 private:
  std::string folder_;
  bool started_ = false;
};

void BM_FillWholeSurface16(benchmark::State& state) {
  GraphicsSession session(false);
  Surface* surface = nullptr;
  if (!session.started() || SURF_New(&surface, kWidth, kHeight, 16, 256, false, SURF_FLAG_NATIVE_ORDER) != ERR_NONE) {
    state.SkipWithError("no graphics");
    return;
  }
  uint32_t color = 0;
  for (auto _ : state) {
    GFX_FillRect(surface, nullptr, 0, 0, kWidth, kHeight, color, 0);
    color = (color + 0x010203) & 0xFFFFFF;
    benchmark::DoNotOptimize(surface->pixels[0]);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_FillWholeSurface16)->Unit(benchmark::kMillisecond);

void PresentFullFrames(benchmark::State& state, bool window, int zoom) {
  GraphicsSession session(window, zoom);
  Surface* screen = nullptr;
  Surface* frame = nullptr;
  if (!session.started() || SURF_Screen(&screen) != ERR_NONE ||
      SURF_New(&frame, kWidth, kHeight, 16, 256, false, SURF_FLAG_NATIVE_ORDER) != ERR_NONE) {
    state.SkipWithError(window ? "no display for an SDL window" : "no graphics");
    return;
  }
  uint32_t color = 0x336699;
  for (auto _ : state) {
    state.PauseTiming();  // a new frame is drawn; only its presentation counts
    GFX_FillRect(frame, nullptr, 0, 0, kWidth, kHeight / 2, color, 0);
    color ^= 0xFFFFFF;
    state.ResumeTiming();
    SURF_Copy(screen, nullptr, 0, 0, 0, 0, kWidth, kHeight, frame, 0, 0);
    PLAT_ScreenFlush();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// A form's worth of drawing (300 small fills over the screen) and the one
// update of the window that shows it.
void DrawFormFrames(benchmark::State& state, bool window) {
  GraphicsSession session(window);
  Surface* screen = nullptr;
  if (!session.started() || SURF_Screen(&screen) != ERR_NONE) {
    state.SkipWithError(window ? "no display for an SDL window" : "no graphics");
    return;
  }
  uint32_t color = 0x336699;
  for (auto _ : state) {
    for (int16_t i = 0; i < 300; ++i) {
      GFX_FillRect(screen, nullptr, int16_t(i % 20 * 24), int16_t(i / 20 * 42), 22, 40, color, 0);
    }
    color ^= 0xFFFFFF;
    PLAT_ScreenFlush();
  }
}

void BM_PresentFullFrameHeadless(benchmark::State& state) { PresentFullFrames(state, false, 1); }
BENCHMARK(BM_PresentFullFrameHeadless)->Unit(benchmark::kMillisecond);

void BM_PresentFullFrameSdl(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  PresentFullFrames(state, true, int(state.range(0)));
}
BENCHMARK(BM_PresentFullFrameSdl)->ArgName("zoom")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_DrawFormAndPresentHeadless(benchmark::State& state) { DrawFormFrames(state, false); }
BENCHMARK(BM_DrawFormAndPresentHeadless)->Unit(benchmark::kMillisecond);

void BM_DrawFormAndPresentSdl(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no DISPLAY");
    return;
  }
  DrawFormFrames(state, true);
}
BENCHMARK(BM_DrawFormAndPresentSdl)->Unit(benchmark::kMillisecond);

}  // namespace
