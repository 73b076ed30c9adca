// Any bytes as a chart: the style, the options, up to four X and four Y
// series of every item type with any values and counts, fixed limits, the
// surface's size and depth and the chart rectangle all come from the
// input. Drawing must never crash, overflow or touch memory outside the
// surface and the series, whatever the values do to the ranges and steps.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "chart/chart.h"
#include "fuzz_support.h"
#include "graphics/graphics.h"
#include "graphics/surface.h"
#include "graphics/text.h"

namespace {

constexpr std::array<FourCharCode, 7> kStyles = {CHART_BARS, CHART_STACKED_BARS, CHART_SCATTER, CHART_LINE,
                                                 CHART_STACKED_AREA, CHART_PIE, FCC("NONE")};
constexpr std::array<int16_t, 4> kDepths = {16, 8, 4, 1};
constexpr std::array<const char*, 4> kTexts = {"", "A", "Longer label", "\xA0\x95"};
constexpr int kMostSeries = 4;
constexpr int32_t kMostItems = 48;

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  FuzzStartLibraryOnce();
  if (KOBL_Start(KOBL_GRAPHICS | KOBL_TEXT) != ERR_NONE) std::abort();
}

// The input read from the front; zeros once it runs out.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Word() {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word = (word << 8) | Byte();
    return word;
  }
  int32_t Below(int32_t n) { return int32_t(Byte() % uint32_t(n)); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// One series' items in the form its tag names, kept alive for the call.
struct Series {
  uint32_t tag;
  int32_t count;
  std::vector<uint32_t> words;       // int32, dates, times, days
  std::vector<int16_t> halves;       // int16
  std::vector<DecimalNumber> numbers;
  std::vector<const char*> texts;

  const void* Items() const {
    switch ((tag + 1) / 2) {
      case 3: return halves.data();
      case 4: return numbers.data();
      case 5: return texts.data();
      default: return words.data();
    }
  }
};

Series MakeSeries(Input& input, bool isX) {
  Series series;
  series.tag = uint32_t(1 + 2 * input.Below(7) + (isX ? 0 : 1));
  series.count = input.Below(kMostItems + 1);
  for (int32_t i = 0; i < series.count; ++i) {
    const uint32_t word = input.Word();
    series.words.push_back(word);
    series.halves.push_back(int16_t(word));
    series.numbers.push_back(DecimalNumber{word >> 4, int16_t(int8_t(input.Byte()) / 8), uint8_t(word & 1), 10});
    series.texts.push_back(kTexts[word % kTexts.size()]);
  }
  return series;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartOnce();
  Input input(data, size);
  const FourCharCode style = kStyles[size_t(input.Below(int32_t(kStyles.size())))];
  const uint32_t options = input.Byte() & 0xF;
  const int16_t depth = kDepths[size_t(input.Below(int32_t(kDepths.size())))];
  const auto width = int16_t(16 + input.Below(240) * 2), height = int16_t(16 + input.Below(240) * 2);
  Surface* surface = nullptr;
  if (SURF_New(&surface, width, height, depth, 0, false, 0) != ERR_NONE) return 0;
  const GfxRect rect = {int16_t(int8_t(input.Byte())), int16_t(int8_t(input.Byte())),
                        int16_t(input.Below(256) * 2), int16_t(input.Below(256) * 2)};
  const bool wholeSurface = input.Byte() % 4 == 0;

  std::vector<Series> series;
  const int xCount = input.Below(kMostSeries + 1), yCount = input.Below(kMostSeries + 1);
  for (int i = 0; i < xCount; ++i) series.push_back(MakeSeries(input, true));
  for (int i = 0; i < yCount; ++i) series.push_back(MakeSeries(input, false));
  std::vector<ChartArg> args;
  for (const Series& s : series) args.insert(args.end(), {ChartArg(s.tag), ChartArg(s.count), ChartArg(s.Items())});
  const uint8_t limits = input.Byte();
  for (uint32_t limit = 0; limit < 4; ++limit) {
    if (limits & (1u << limit)) args.insert(args.end(), {ChartArg(CHART_MIN_X + limit), ChartArg(input.Word())});
  }
  if (limits & 0x10) args.insert(args.end(), {ChartArg(CHART_TITLE_TEXT), ChartArg("A title long enough to wrap")});
  if (limits & 0x20) args.insert(args.end(), {ChartArg(CHART_Y_PREFIX), ChartArg("$"), ChartArg(CHART_Y_SUFFIX), ChartArg("%")});
  args.push_back(ChartArg(0));
  CHART_DrawArgs(surface, wholeSurface ? nullptr : &rect, style, options, args.data(), args.size());
  SURF_Free(&surface);
  return 0;
}
