// Text speed: a screenful of 40 lines in font style 0 on the 480 x 640
// surface at 16 bits, and measuring the same lines. Drawing must stay well
// under the 16 ms of one frame at 60 Hz.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "graphics/drawcontext.h"
#include "graphics/graphics.h"
#include "graphics/library.h"
#include "graphics/surface.h"
#include "graphics/text.h"
#include "plat/platform.h"

namespace {

constexpr int16_t kWidth = 480, kHeight = 640;
constexpr int kLines = 40;
constexpr uint32_t kModules = KOBL_MEMORY | KOBL_DEBUG | KOBL_GRAPHICS | KOBL_TEXT;

// Ties the library's run to a scope: each benchmark declares one first, so its destructor stops
// the modules after everything else in the function is done.
class TextSession {
 public:
  TextSession() {
    PLAT_InitHeadless();
    started_ = KOBL_Start(kModules) == ERR_NONE;
  }
  ~TextSession() { KOBL_Stop(kModules); }
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < kLines; ++i) {
    // The day stays within 1 to 9 and the minute within 10 to 49, so each line has a valid date
    // and time: i = 39 gives 12/04/26 and 9:49. The literal is split after \x80 because a hex
    // escape would otherwise take the digits 12 into itself.
    lines.push_back("12/0" + std::to_string(i % 9 + 1) + "/26\t9:" + std::to_string(10 + i) +
                    " AM\tClient meeting, project " + std::to_string(i) + "\t(\x80" + "12.50)");
  }
  return lines;
}

void BM_Draw40Lines(benchmark::State& state) {
  TextSession session;
  Surface* surface = nullptr;
  // The || keeps the surface from being made unless the modules started.
  if (!session.started() || SURF_New(&surface, kWidth, kHeight, 16, 0, false, 0) != ERR_NONE) {
    state.SkipWithError("graphics or text did not start");
    return;
  }
  DrawContext context;
  DC_Reset(&context);
  DC_Set(&context, DC_TAG_TAB_SPACING, 100);
  const std::vector<std::string> lines = LogLines();
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) {
      // Lines lie 640 / 40 = 16 pixels apart, the last at y = 624.
      const auto y = int16_t(i * kHeight / kLines);
      benchmark::DoNotOptimize(TXT_DrawText(surface, &context, lines[size_t(i)].c_str(), 0, 0, y));
    }
  }
  // Must come before session goes out of scope, which stops the graphics module.
  SURF_Free(&surface);
}
BENCHMARK(BM_Draw40Lines)->Unit(benchmark::kMillisecond);

void BM_Measure40Lines(benchmark::State& state) {
  TextSession session;
  if (!session.started()) {
    state.SkipWithError("graphics or text did not start");
    return;
  }
  const std::vector<std::string> lines = LogLines();
  for (auto _ : state) {
    // One iteration measures all 40 lines, without a surface or a context.
    for (const std::string& line : lines) benchmark::DoNotOptimize(TXT_TextWidth(nullptr, line.c_str(), 0));
  }
}
BENCHMARK(BM_Measure40Lines)->Unit(benchmark::kMicrosecond);

}  // namespace
