// The library's chart routine: scales typed data series, chooses tick
// steps, lays out axes, labels and titles and draws bars, stacked bars,
// lines, scatter plots, stacked areas or a pie into a surface. It knows
// nothing of the program's data; every value becomes a DecimalNumber, and
// no floating point is used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/surface.h"
#include "machine/hook.h"
#include "machine/tagarg.h"
#include "machine/types.h"

enum : ErrCode {
  ERR_CHART_BAD_TAGS = 0xFE01,   // more than 20 series, a colour index outside 0-19, an unknown tag
  ERR_CHART_NO_SURFACE = 0xFE02, // nothing to draw into
};

// Styles.
constexpr FourCharCode CHART_BARS = FCC("BARR");
constexpr FourCharCode CHART_STACKED_BARS = FCC("STBR");
constexpr FourCharCode CHART_SCATTER = FCC("SCAT");
constexpr FourCharCode CHART_LINE = FCC("LINE");
constexpr FourCharCode CHART_STACKED_AREA = FCC("STAK");
constexpr FourCharCode CHART_PIE = FCC("PIEE");

// The options word.
enum : uint32_t {
  CHART_OPT_FROM_ZERO = 0x1,    // LINE/SCAT: value axis from zero, drop lines to the zero line
  CHART_OPT_MARKERS = 0x2,      // LINE: markers on the points
  CHART_OPT_BARS_ABOVE = 0x4,   // BARR: the value axis may start below the smallest value
  CHART_OPT_MEAN_LINE = 0x8,    // a dotted line at the mean of all values
};

// Tags of the list after the options; each takes the values written after
// it. Series tags (X odd, Y even) take a count and a pointer.
enum : uint32_t {
  CHART_X_INT32 = 1, CHART_Y_INT32 = 2,
  CHART_X_DATE = 3, CHART_Y_DATE = 4,
  CHART_X_INT16 = 5, CHART_Y_INT16 = 6,
  CHART_X_DECIMAL = 7, CHART_Y_DECIMAL = 8,
  CHART_X_TEXT = 9, CHART_Y_TEXT = 10,
  CHART_X_TIME = 11, CHART_Y_TIME = 12,
  CHART_X_DAY = 13, CHART_Y_DAY = 14,
  CHART_SERIES_COLOR = 20,  // series index, colour 0xRRGGBB
  CHART_MARKER_COLOR = 21,
  CHART_PLOT_COLOR = 22,
  CHART_BACK_COLOR = 23,
  CHART_GRID_COLOR = 24,
  CHART_LABEL_COLOR = 25,
  CHART_TITLE_COLOR = 26,
  CHART_SUBTITLE_COLOR = 27,
  CHART_X_FONT = 30, CHART_Y_FONT = 31, CHART_LETTER_FONT = 32,
  CHART_TITLE_FONT = 33, CHART_SUBTITLE_FONT = 34,
  CHART_TITLE_TEXT = 40, CHART_TITLE_STRING = 41,      // text, or a string resource name
  CHART_SUBTITLE_TEXT = 42, CHART_SUBTITLE_STRING = 43,
  CHART_X_PREFIX = 50, CHART_Y_PREFIX = 51,
  CHART_X_SUFFIX = 52, CHART_Y_SUFFIX = 53,
  CHART_HOOK = 60, CHART_HOOK_VALUE = 61,
  CHART_MIN_X = 70, CHART_MIN_Y = 71, CHART_MAX_X = 72, CHART_MAX_Y = 73,
  CHART_OUT_MIN_X = 80, CHART_OUT_MIN_Y = 81, CHART_OUT_RANGE_X = 82, CHART_OUT_RANGE_Y = 83,
  CHART_OUT_PLOT = 84,  // a GfxRect
  CHART_SKIP_TWO = 100,
  CHART_SKIP_ONE = 101,
};

// The drawing hook of tag 60: called before each drawing step with the
// step's code, the series or item it concerns (-1 for none), the box the
// step draws in and the value of tag 61. A non-zero answer means the hook
// has drawn the step itself, and the engine leaves it out.
enum : uint16_t {
  CHART_STEP_BACKGROUND = 1,    // the chart rectangle: both backgrounds
  CHART_STEP_TITLE = 2,         // the title's lines
  CHART_STEP_SUBTITLE = 3,      // the subtitle's lines
  CHART_STEP_GRID = 4,          // the plot: axes, zero and mean lines
  CHART_STEP_X_TICKS = 5,       // the band below the plot: X ticks and their labels
  CHART_STEP_Y_TICKS = 6,       // the band left of the plot: Y ticks and their labels
  CHART_STEP_SERIES = 7,        // the plot: one series' bars, areas, lines and markers
  CHART_STEP_ITEM_LABELS = 8,   // the band below the plot: a bar chart's item letters or X labels
  CHART_STEP_SERIES_TAG = 9,    // one series' tag at the right edge
  CHART_STEP_PIE = 10,          // the disc's box: slices, letters and rim
};
using ChartHookFn = int32_t (*)(uint16_t step, int16_t index, const GfxRect* geometry, uintptr_t value);

using ChartArg = TagArg;

// The display scale U in 1/256 pixel by which layouts on a 160-pixel
// reference screen grow. The form runtime, which knows the display, tells it
// through a hook installed for a scope; an answer outside
// CHART_SCALE_MIN..CHART_SCALE_MAX is not trusted. Without one the surface
// drawn on (the screen without one) stands for the display: 384 when it is
// narrower than 480 pixels, else 512.
constexpr int16_t CHART_SCALE_SMALL = 384;
constexpr int16_t CHART_SCALE_WIDE = 512;
constexpr int16_t CHART_SCALE_MIN = 256;   // the reference screen itself
constexpr int16_t CHART_SCALE_MAX = 2048;  // eight times it
constexpr int32_t CHART_WIDE_DISPLAY_PIXELS = 480;
int16_t CHART_DisplayScale(const Surface* surface);

// The chart's hook lives in its state block under this key while one is
// installed.
constexpr uint16_t CHART_STATE_KEY = 0xFE00;
using ChartDisplayScaleFn = int16_t (*)(void* context, const Surface* surface);
using ChartDisplayScaleHook = SysHook<ChartDisplayScaleFn>;
// Installs it (one without a routine removes it); returns the one replaced.
ChartDisplayScaleHook CHART_DisplayScaleInstall(ChartDisplayScaleHook hook);
using ChartDisplayScaleScope = SysHookScope<ChartDisplayScaleHook, CHART_DisplayScaleInstall>;

// Draws the chart into rect of the surface (none: the whole surface).
// Returns 0, also when nothing is drawn for want of data or for an unknown
// style; ERR_CHART_BAD_TAGS for a bad list, nothing drawn. A list that ends
// without its tag 0, or inside a tag's values, is a bad list.
ErrCode CHART_DrawArgs(Surface* surface, const GfxRect* rect, FourCharCode style, uint32_t options,
                       const ChartArg* args, size_t count);

template <typename... Args>
ErrCode CHART_Draw(Surface* surface, const GfxRect* rect, FourCharCode style, uint32_t options, Args... args) {
  const ChartArg list[] = {ChartArg(args)..., ChartArg(0)};
  return CHART_DrawArgs(surface, rect, style, options, list, sizeof...(Args) + 1);
}
