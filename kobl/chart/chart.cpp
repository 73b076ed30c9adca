// The chart routine's entry: the tag list, the defaults, the display facts
// and the order of the steps.
#include "chart/chart.h"

#include <algorithm>

#include "chart/chart_internal.h"
#include "graphics/graphics.h"
#include "graphics/pixels.h"

namespace {

// Indexed by series, except that a bar chart with a single Y series colours its items by j % 20,
// so item 20 takes the first colour again.
constexpr std::array<uint32_t, kChartSeriesMax> kDefaultColors = {
    0xFF3333, 0x07B607, 0xF7C412, 0x3938F7, 0xF99696, 0x33F939, 0x363596, 0xC05CC9, 0x026602, 0xA41B17,
    0x716EDF, 0xF77D06, 0x029C96, 0x996633, 0x888888, 0x2CAAE0, 0x434A43, 0xFA9666, 0xFF00FF, 0x7F1400,
};
constexpr uint32_t kDefaultPlotColor = 0xFFFFCC;
constexpr uint32_t kDefaultBackColor = 0xAAFFFF;
constexpr uint32_t kDefaultSubtitleColor = 0x666666;

// The item types of the series tags 1 to 14, by (tag + 1) / 2.
constexpr std::array<int16_t, 8> kItemTypes = {
    0, NUM_ITEM_INT32, NUM_ITEM_DATE, NUM_ITEM_INT16, NUM_ITEM_DECIMAL, NUM_ITEM_TEXT, NUM_ITEM_TIME, NUM_ITEM_DAY,
};

// Walks the list without ever reading past its count.
class TagReader {
 public:
  // A null list counts as empty, so the first read fails and the list is refused instead of being
  // dereferenced.
  TagReader(const ChartArg* args, size_t count) : args_(args), count_(args ? count : 0) {}

  bool Next(uintptr_t* value) {
    if (at_ >= count_) return false;
    *value = args_[at_++].value;
    return true;
  }
  // Keeps the low 32 bits. Signed values such as counts and fonts survive this and are cast back
  // to int32_t by the readers that need them.
  bool Number(uint32_t* value) {
    uintptr_t raw = 0;
    if (!Next(&raw)) return false;
    *value = uint32_t(raw);
    return true;
  }
  // T follows from the target field, which lets one function fill item pointers, strings, output
  // pointers and the hook routine.
  template <typename T>
  bool Pointer(T** value) {
    uintptr_t raw = 0;
    if (!Next(&raw)) return false;
    *value = reinterpret_cast<T*>(raw);
    return true;
  }

 private:
  const ChartArg* args_;
  size_t count_;
  size_t at_ = 0;
};

// Must run before ReadTags, or it would overwrite the caller's colours. The colours not set here
// keep the zero of the fresh block, which is black.
void SetDefaults(ChartWork& work) {
  work.colors = kDefaultColors;
  work.plotColor = kDefaultPlotColor;
  work.backColor = kDefaultBackColor;
  work.subtitleColor = kDefaultSubtitleColor;
}

// The tag carries both axis and item type: 7 is odd, hence X, and (7 + 1) / 2 = 4 picks
// NUM_ITEM_DECIMAL; 8 is even, hence Y, and (8 + 1) / 2 is 4 as well.
bool ReadSeries(ChartWork& work, uint32_t tag, TagReader& reader) {
  uint32_t count = 0;
  const void* items = nullptr;
  if (!reader.Number(&count) || !reader.Pointer(&items)) return false;
  // A null pointer is accepted with a count of 0. Such an empty series still takes a slot, so the
  // series after it keep their numbers.
  if (int32_t(count) < 0 || (count > 0 && !items)) return false;
  const bool isX = tag % 2 == 1;
  int16_t& used = isX ? work.xCount : work.yCount;
  // X and Y series are counted separately, each up to 20. The test has to come before the
  // increment below, which indexes the array.
  if (used >= kChartSeriesMax) return false;
  auto& series = isX ? work.xSeries : work.ySeries;
  // The items are not copied, so the caller's array must stay valid until the drawing call
  // returns.
  series[size_t(used++)] = ChartSeries{int32_t(count), items, kItemTypes[(tag + 1) / 2]};
  return true;
}

bool ReadColor(ChartWork& work, uint32_t tag, TagReader& reader) {
  // The order must follow tags 21 to 27, since the tag's distance from the first is the index: 23
  // - 21 = 2 is the background.
  uint32_t* const targets[] = {&work.markerColor, &work.plotColor,  &work.backColor,    &work.gridColor,
                               &work.labelColor,  &work.titleColor, &work.subtitleColor};
  return reader.Number(targets[tag - CHART_MARKER_COLOR]);
}

bool ReadFont(ChartWork& work, uint32_t tag, TagReader& reader) {
  // In the order of tags 30 to 34; tag 32 gives index 2, the letter font.
  int32_t* const targets[] = {&work.xFont, &work.yFont, &work.letterFont, &work.titleFont, &work.subtitleFont};
  uint32_t font = 0;
  if (!reader.Number(&font)) return false;
  *targets[tag - CHART_X_FONT] = int32_t(font);
  return true;
}

// The text and the name tag of a title share one ChartText. When a list holds both, the later one
// wins through byName, and the other's value stays stored but is ignored.
bool ReadTitle(ChartText& title, bool byName, TagReader& reader) {
  title.byName = byName;
  return byName ? reader.Number(&title.name) : reader.Pointer(&title.text);
}

bool ReadAffix(ChartWork& work, uint32_t tag, TagReader& reader) {
  const char** const targets[] = {&work.xPrefix, &work.yPrefix, &work.xSuffix, &work.ySuffix};
  return reader.Pointer(targets[tag - CHART_X_PREFIX]);
}

bool ReadLimit(ChartWork& work, uint32_t tag, TagReader& reader) {
  // Tags 70 to 73 run in the order of ChartLimitIndex, so 72 - 70 = 2 is kLimitMaxX.
  ChartLimit& limit = work.limits[tag - CHART_MIN_X];
  // The flag tells a limit of 0 from no limit at all.
  limit.given = true;
  return reader.Number(&limit.value);
}

bool ReadOutput(ChartWork& work, uint32_t tag, TagReader& reader) {
  // The plot pointer has a different type and cannot join the table. It must be handled first,
  // because tag 84 would index past the table's four entries.
  if (tag == CHART_OUT_PLOT) return reader.Pointer(&work.outPlot);
  DecimalNumber** const targets[] = {&work.outMinX, &work.outMinY, &work.outRangeX, &work.outRangeY};
  return reader.Pointer(targets[tag - CHART_OUT_MIN_X]);
}

// Consumes the values of an ignored tag so that the next read lands on a tag again.
bool Skip(TagReader& reader, int values) {
  uintptr_t ignored = 0;
  for (int i = 0; i < values; ++i) {
    if (!reader.Next(&ignored)) return false;
  }
  return true;
}

bool ReadSeriesColor(ChartWork& work, TagReader& reader) {
  uint32_t index = 0, color = 0;
  if (!reader.Number(&index) || !reader.Number(&color) || index >= uint32_t(kChartSeriesMax)) return false;
  work.colors[index] = color;
  return true;
}

// The tag is compared at full width before being narrowed, so a large stray value is not cut down
// to a valid tag. These range tests are also what keeps the table indices of the readers in
// bounds.
bool ReadTag(ChartWork& work, uintptr_t tag, TagReader& reader) {
  if (tag >= CHART_X_INT32 && tag <= CHART_Y_DAY) return ReadSeries(work, uint32_t(tag), reader);
  if (tag >= CHART_MARKER_COLOR && tag <= CHART_SUBTITLE_COLOR) return ReadColor(work, uint32_t(tag), reader);
  if (tag >= CHART_X_FONT && tag <= CHART_SUBTITLE_FONT) return ReadFont(work, uint32_t(tag), reader);
  if (tag >= CHART_X_PREFIX && tag <= CHART_Y_SUFFIX) return ReadAffix(work, uint32_t(tag), reader);
  if (tag >= CHART_MIN_X && tag <= CHART_MAX_Y) return ReadLimit(work, uint32_t(tag), reader);
  if (tag >= CHART_OUT_MIN_X && tag <= CHART_OUT_PLOT) return ReadOutput(work, uint32_t(tag), reader);
  switch (tag) {
    case CHART_SERIES_COLOR: return ReadSeriesColor(work, reader);
    case CHART_TITLE_TEXT: return ReadTitle(work.title, false, reader);
    case CHART_TITLE_STRING: return ReadTitle(work.title, true, reader);
    case CHART_SUBTITLE_TEXT: return ReadTitle(work.subtitle, false, reader);
    case CHART_SUBTITLE_STRING: return ReadTitle(work.subtitle, true, reader);
    case CHART_HOOK: return reader.Pointer(&work.hook);
    case CHART_HOOK_VALUE: return reader.Next(&work.hookValue);
    case CHART_SKIP_TWO: return Skip(reader, 2);
    case CHART_SKIP_ONE: return Skip(reader, 1);
    // How many values follow an unknown tag cannot be told, so reading cannot resume after it.
    default: return false;
  }
}

bool ReadTags(ChartWork& work, const ChartArg* args, size_t count) {
  TagReader reader(args, count);
  for (;;) {
    uintptr_t tag = 0;
    if (!reader.Next(&tag)) return false;
    // A 0 ends the list just where a tag is expected; a 0 given as a tag's value has already been
    // consumed by ReadTag.
    if (tag == 0) return true;
    if (!ReadTag(work, tag, reader)) return false;
  }
}

bool IsKnownStyle(FourCharCode style) {
  return style == CHART_BARS || style == CHART_STACKED_BARS || style == CHART_SCATTER || style == CHART_LINE ||
         style == CHART_STACKED_AREA || style == CHART_PIE;
}

// Counts series, not items: one Y series without items passes this test.
bool HasSomethingToDraw(const ChartWork& work) {
  if (work.yCount == 0 || !IsKnownStyle(work.style)) return false;
  return !ChartHasXSeries(work) || work.xCount > 0;
}

ChartEdges ChartRectangle(const Surface* surface, const GfxRect* rect) {
  if (!rect) return ChartEdges{0, 0, surface->width, surface->height};
  // Right and bottom are exclusive: x 10 with width 100 gives right 110, the last column being
  // 109.
  return ChartEdges{rect->x, rect->y, int32_t(rect->x) + rect->width, int32_t(rect->y) + rect->height};
}

// A pie has no axes, and bars write their own letters and labels. For the other styles the tags
// come last, so they lie over the series.
void DrawData(ChartWork& work) {
  if (work.style == CHART_PIE) {
    ChartDrawPie(work);
    return;
  }
  ChartDrawAxes(work);
  if (work.style == CHART_BARS) {
    ChartDrawBars(work);
    return;
  }
  ChartDrawSeries(work);
  ChartDrawTags(work);
}

}  // namespace

// A bar chart may still be given an X series, but it serves as labels below the groups and neither
// is required nor limits the number of bars.
bool ChartHasXSeries(const ChartWork& work) { return work.style != CHART_BARS && work.style != CHART_PIE; }

bool ChartIsStacked(const ChartWork& work) {
  return work.style == CHART_STACKED_AREA || work.style == CHART_STACKED_BARS;
}

// Valid after ChartReadDisplay; before it the depth is still 0 and the answer would be true.
bool ChartUsesPatterns(const ChartWork& work) { return work.depth < 8; }

ChartDisplayScaleHook CHART_DisplayScaleInstall(ChartDisplayScaleHook hook) {
  return SYS_HookStore(CHART_STATE_KEY, hook);
}

// The colour depth still comes from the surface drawn on.
int16_t CHART_DisplayScale(const Surface* surface) {
  const ChartDisplayScaleHook hook = SYS_HookStored<ChartDisplayScaleFn>(CHART_STATE_KEY);
  if (hook.fn) {
    const int16_t told = hook.fn(hook.context, surface);
    if (told >= CHART_SCALE_MIN && told <= CHART_SCALE_MAX) return told;
  }
  const int32_t width = surface ? SURF_PixelWidth(surface) : GFX_ScreenWidth();
  return width < CHART_WIDE_DISPLAY_PIXELS ? CHART_SCALE_SMALL : CHART_SCALE_WIDE;
}

void ChartReadDisplay(ChartWork& work) {
  work.depth = work.surface->depth;
  work.scale = CHART_DisplayScale(work.surface);
}

// A Y series without an X series of its own shares the first: with three Y and one X series, all
// three use X series 0.
int16_t ChartXSeriesOf(const ChartWork& work, int16_t s) { return s < work.xCount ? s : 0; }

int32_t ChartPointCount(const ChartWork& work, int16_t s) {
  const int32_t count = work.ySeries[size_t(s)].count;
  if (!ChartHasXSeries(work)) return count;
  // The shorter series decides: 12 Y values against 10 X values make 10 points.
  return std::min(count, work.xSeries[size_t(ChartXSeriesOf(work, s))].count);
}

DecimalNumber ChartItem(const ChartSeries& series, int32_t j) {
  DecimalNumber value = NUM_FromWhole(0);
  // The range test lets stacked series differ in length, a missing item adding zero to the sum.
  if (j >= 0 && j < series.count) NUM_FromItem(&value, series.itemType, series.items, j);
  return value;
}

DecimalNumber ChartStackedItem(const ChartWork& work, int16_t last, int32_t j) {
  DecimalNumber sum = NUM_FromWhole(0);
  for (int16_t s = 0; s <= last; ++s) sum = ChartPlus(sum, ChartItem(work.ySeries[size_t(s)], j));
  return sum;
}

// The hook gets a width and height instead of right and bottom edges. The rectangle is a local, so
// the hook must not keep its address.
bool ChartHooked(ChartWork& work, uint16_t step, int16_t index, const ChartEdges& box) {
  if (!work.hook) return false;
  const GfxRect geometry{ChartCoordinate(box.left), ChartCoordinate(box.top), ChartCoordinate(box.Width()),
                         ChartCoordinate(box.Height())};
  return work.hook(step, index, &geometry, work.hookValue) != 0;
}

ErrCode CHART_DrawArgs(Surface* surface, const GfxRect* rect, FourCharCode style, uint32_t options,
                       const ChartArg* args, size_t count) {
  // The braces zero the whole block. The readers rely on it for series counts that start at 0, and
  // later steps for null hook, text and output pointers.
  ChartWork work{};
  SetDefaults(work);
  work.style = style;
  work.options = options;
  // Comes before the surface test, so a bad list is reported even when there is no surface.
  if (!ReadTags(work, args, count)) return ERR_CHART_BAD_TAGS;
  if (!surface) return ERR_CHART_NO_SURFACE;
  work.surface = surface;
  work.chart = ChartRectangle(surface, rect);
  // Returning here leaves the caller's output variables untouched, since they are written at the
  // end of ChartLayOut.
  if (!HasSomethingToDraw(work) || work.chart.Width() <= 0 || work.chart.Height() <= 0) return ERR_NONE;
  ChartReadDisplay(work);
  ChartScan(work);
  ChartSetRanges(work);
  ChartSetTickSteps(work);
  // Needs the ranges and the tick steps: the width of the Y labels at minimum and maximum sets the
  // plot's left edge, and the last X tick can pull in its right edge. Drawing then relies on the
  // plot set here.
  ChartLayOut(work);
  DrawData(work);
  return ERR_NONE;
}
