// The chart engine's working state and the steps that share it. One block
// is filled afresh by every call and handed down to each step; nothing
// lives from one chart to the next.
#pragma once

#include <array>
#include <cstdint>

#include "chart/chart.h"
#include "graphics/pixels.h"
#include "graphics/surface.h"
#include "utils/decimal.h"

constexpr int kChartSeriesMax = 20;
constexpr int kChartTicksMax = 50;
constexpr uint16_t kChartTitleSize = 128;
constexpr uint16_t kChartLabelSize = 64;

struct ChartSeries {
  int32_t count;
  const void* items;
  int16_t itemType;  // NUM_ITEM_*
};

// Pixel edges; right and bottom lie just outside, so a bottom of b has its
// last row at b - 1.
struct ChartEdges : GfxBox {
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  int32_t BottomRow() const { return bottom - 1; }
};

struct ChartAxis {
  DecimalNumber min, max, range, step;
  bool hasMin, hasMax;
  int16_t itemType;   // of the data; 0 without any series
  int16_t labelType;  // the labels: month and year on a long date axis
  int16_t decimals;   // of the step, for the labels
};

// A fixed minimum or maximum of tags 70 to 73, in the data's own unit (a
// date or time in seconds) until the axis's type is known.
struct ChartLimit {
  uint32_t value;
  bool given;
};

enum ChartLimitIndex { kLimitMinX, kLimitMinY, kLimitMaxX, kLimitMaxY, kLimitCount };

struct ChartText {
  const char* text;   // tag 40 or 42
  uint32_t name;      // tag 41 or 43
  bool byName;
};

struct ChartWork {
  Surface* surface;
  FourCharCode style;
  uint32_t options;
  ChartEdges chart;
  ChartEdges plot;

  std::array<ChartSeries, kChartSeriesMax> xSeries, ySeries;
  int16_t xCount, yCount;

  std::array<uint32_t, kChartSeriesMax> colors;
  uint32_t markerColor, plotColor, backColor, gridColor, labelColor, titleColor, subtitleColor;
  int32_t xFont, yFont, letterFont, titleFont, subtitleFont;
  ChartText title, subtitle;
  const char *xPrefix, *yPrefix, *xSuffix, *ySuffix;
  ChartHookFn hook;
  uintptr_t hookValue;
  std::array<ChartLimit, kLimitCount> limits;
  DecimalNumber *outMinX, *outMinY, *outRangeX, *outRangeY;
  GfxRect* outPlot;

  int16_t depth;  // bits per pixel of the display
  int16_t scale;  // the display scale U, 256 for the reference screen

  ChartAxis x, y;
  DecimalNumber total;
  int32_t itemCount;
  DecimalNumber smallestXStep;  // STBR: the narrowest gap between neighbouring X values
  bool hasXStep;

  int16_t lineX, lineY, lineLetter;  // line heights of the X-label, Y-label and letter fonts
  int32_t halfWidth;                 // STBR: half a bar's width in pixels

  std::array<int32_t, kChartSeriesMax> tagY;  // the height of each series' tag
  std::array<bool, kChartSeriesMax> hasTag;
};

// Styles and their parts.
bool ChartHasXSeries(const ChartWork& work);  // the style pairs X with Y values
bool ChartIsStacked(const ChartWork& work);
bool ChartUsesPatterns(const ChartWork& work);  // a display under 8 bits
// Dates, days and months: TimeSecs items, handled as whole minutes.
bool ChartIsDateType(int16_t itemType);

// Steps, in the order of a call.
void ChartReadDisplay(ChartWork& work);
void ChartScan(ChartWork& work);
void ChartSetRanges(ChartWork& work);
void ChartSetTickSteps(ChartWork& work);
void ChartLayOut(ChartWork& work);
void ChartDrawAxes(ChartWork& work);
void ChartDrawBars(ChartWork& work);
void ChartDrawSeries(ChartWork& work);
void ChartDrawTags(ChartWork& work);
void ChartDrawPie(ChartWork& work);

// The paired X series of Y series s, and how many points the pair has.
int16_t ChartXSeriesOf(const ChartWork& work, int16_t s);
int32_t ChartPointCount(const ChartWork& work, int16_t s);
// Item j of a series; zero past its end.
DecimalNumber ChartItem(const ChartSeries& series, int32_t j);
// Item j summed over the Y series 0 to last (stacking).
DecimalNumber ChartStackedItem(const ChartWork& work, int16_t last, int32_t j);

// Decimal arithmetic: a failed operation (a text item, a zero divisor)
// leaves the first operand as it is, and a failed comparison is false.
DecimalNumber ChartPlus(DecimalNumber a, const DecimalNumber& b);
DecimalNumber ChartMinus(DecimalNumber a, const DecimalNumber& b);
DecimalNumber ChartTimes(DecimalNumber a, const DecimalNumber& b);
DecimalNumber ChartOver(DecimalNumber a, const DecimalNumber& b);
bool ChartLess(const DecimalNumber& a, const DecimalNumber& b);
bool ChartEqual(const DecimalNumber& a, const DecimalNumber& b);
bool ChartIsZero(const DecimalNumber& a);
bool ChartIsNegative(const DecimalNumber& a);
bool ChartIsNumber(const DecimalNumber& a);
DecimalNumber ChartCut(DecimalNumber a, int16_t power);  // toward zero to a multiple of 10^power
DecimalNumber ChartFloor(const DecimalNumber& a, const DecimalNumber& step);  // a multiple of step
int32_t ChartToInt(const DecimalNumber& a);  // cut toward zero, within the 32-bit range
// Drops the trailing zeros of the digits; returns the power of ten left.
int16_t ChartStripZeros(DecimalNumber* a);
// The first midnight at or after a time in minutes.
DecimalNumber ChartNextMidnight(const DecimalNumber& minutes);

// Pixels of values on the axes.
int32_t ChartXPixel(const ChartWork& work, const DecimalNumber& value);
int32_t ChartYPixel(const ChartWork& work, const DecimalNumber& value);
int32_t ChartMap(const DecimalNumber& value, const DecimalNumber& start, const DecimalNumber& range,
                 int32_t pixels);

// Drawing, clipped to the 16-bit coordinates of the drawing calls.
int16_t ChartCoordinate(int64_t value);
void ChartFill(ChartWork& work, const ChartEdges& box, uint32_t color);
void ChartFillPattern(ChartWork& work, const ChartEdges& box, const uint8_t* pattern);
void ChartFrame(ChartWork& work, const ChartEdges& box, uint32_t color);
void ChartLine(ChartWork& work, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
void ChartDottedLine(ChartWork& work, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
const uint8_t* ChartPattern(int16_t series);

struct ChartTextStyle {
  int32_t font;
  uint32_t color, background;
  uint32_t flags;      // TXT_FLAG_* alignment
  int32_t wrapWidth;   // 0: one line
};
// Draws text at (x, y) moved by the alignment; returns its height.
int32_t ChartDrawText(ChartWork& work, const char* text, int32_t x, int32_t y, const ChartTextStyle& style);
int32_t ChartTextWidth(const char* text, int32_t font);
// The label of a value on an axis; its width goes to width when given.
void ChartLabel(const DecimalNumber& value, int16_t decimals, int16_t itemType, int32_t font,
                const char* prefix, const char* suffix, char* buffer, uint16_t size, int16_t* width);
int16_t ChartLabelWidth(const ChartAxis& axis, const DecimalNumber& value, int32_t font, const char* prefix,
                        const char* suffix);

// True when the hook drew the step itself.
bool ChartHooked(ChartWork& work, uint16_t step, int16_t index, const ChartEdges& box);
