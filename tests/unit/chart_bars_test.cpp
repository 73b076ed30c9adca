// Bar charts and pies: the bars' geometry by the display scale, their bases,
// their letters, and the pie's slices, letters and rim.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "chart_fixture.h"

namespace {

// Draws charts on canvases in memory and judges them by their pixels. The drawing call fills a
// ChartResult with the plot's place and its value range, and the tests turn these into the columns
// and rows they probe, so a wrong result misplaces the probes as well. Bars are read as runs of
// colour along one row. Letters are compared as masks cut to their ink, against the same text
// drawn alone, so only shape counts and not position. For pies the disc is worked out from the
// plot, and ink is looked for only outside its rim.
constexpr uint32_t kGrid = 0x800080;
constexpr uint32_t kLabel = 0x0000FF;

// ---------------------------------------------------------------------------
// Bars

struct BarCase {
  const char* what;
  int16_t surfaceWidth;  // 480 and more: the display scale 512, else 384
  // One inner list for each series, with one value for each group: two lists of two values make
  // four bars in two groups.
  std::vector<std::vector<int32_t>> series;
  std::vector<int32_t> starts;  // from the plot's left edge, group by group
  int32_t width;
  // True when letters are expected below the bars, false when they are expected inside them; the
  // test checks that the other place is empty too.
  bool itemLetters;
};

// Brings the plot to a fixed width, so that expected bar positions can be written as plain pixel
// numbers whatever room the axis labels take.
class ChartBarTest : public ChartTest {
 protected:
  // A bar chart whose plot is 300 pixels wide: drawn once to learn the
  // label margin, then again in a rectangle that leaves 300 pixels.
  ChartResult DrawBars(Surface** surface, const BarCase& c) {
    ChartResult result;
    // Only a first guess. The margin is what the plot leaves of it: if a width of 340 gives a plot
    // of 310, the second pass draws at 340 + 300 - 310 = 330. This works only while the margin is
    // the same at both widths, which the check after the loop confirms.
    int16_t width = 340;
    for (int pass = 0; pass < 2; ++pass) {
      *surface = Canvas(c.surfaceWidth, 240);
      const GfxRect rect{0, 0, width, 240};
      std::vector<ChartArg> args = {CHART_OUT_PLOT, &result.plot, CHART_OUT_MIN_Y, &result.minY, CHART_OUT_RANGE_Y,
                                    &result.rangeY};
      // Taken by reference because the arguments keep pointers into the values until the draw call
      // below; a copy made for each turn would be gone by then.
      for (const std::vector<int32_t>& values : c.series) {
        args.insert(args.end(), {CHART_Y_INT32, values.size(), values.data()});
      }
      // The closing 0 is an element like the others and is counted in the size passed on.
      args.emplace_back(0);
      EXPECT_EQ(CHART_DrawArgs(*surface, &rect, CHART_BARS, 0, args.data(), args.size()), ERR_NONE);
      // Without effect after the second pass if that gave 300; the caller gets the surface and the
      // result of that last pass.
      width = int16_t(width + 300 - result.plot.width);
    }
    EXPECT_EQ(result.plot.width, 300);
    return result;
  }

  // The runs of bar colours along a row: (first column from the plot's left
  // edge, width).
  static std::vector<std::pair<int32_t, int32_t>> Runs(const Surface* surface, const ChartResult& result, int32_t y) {
    // A run grows only while the next column touches it and has the same colour, so bars of
    // different colours that touch would count as two. A bar over columns 7 to 72 gives (7, 66),
    // and the next at column 79 opens a new run because 7 + 66 is 73.
    std::vector<std::pair<int32_t, int32_t>> runs;
    // Starts one column in, so whatever is drawn on the plot's left edge itself is not taken for a
    // bar.
    for (int32_t x = result.Left() + 1; x < result.Left() + result.plot.width; ++x) {
      if (Is(surface, x, y, kPlotColor)) continue;
      if (!runs.empty() && runs.back().first + runs.back().second == x - result.Left() &&
          ColorAt(surface, x, y) == ColorAt(surface, x - 1, y)) {
        ++runs.back().second;
      } else {
        runs.emplace_back(x - result.Left(), 1);
      }
    }
    return runs;
  }
};

// The display's scale, once told through the hook, wins over the surface
// drawn on; an answer that cannot be a scale is not trusted.
TEST_F(ChartBarTest, TheInstalledDisplayScaleWinsOverTheSurface) {
  const std::vector<int32_t> four = {100, 100, 100, 100};
  struct Told {
    int16_t scale;
    BarCase bars;
  };
  // The first two answers contradict the surface's width and must win. The last three (zero,
  // negative, too large) must leave the choice to the surface, so their expected bars are those of
  // its own width.
  const std::vector<Told> cases = {
      {384, {"told 384 on a wide surface", 480, {four}, {7, 79, 151, 223}, 66, true}},
      {512, {"told 512 on a narrow surface", 400, {four}, {10, 82, 154, 226}, 64, true}},
      {0, {"told 0: the surface's 384", 400, {four}, {7, 79, 151, 223}, 66, true}},
      {-512, {"told -512: the surface's 512", 480, {four}, {10, 82, 154, 226}, 64, true}},
      {4096, {"told 4096: the surface's 384", 400, {four}, {7, 79, 151, 223}, 66, true}},
  };
  // Captures nothing; the scale to answer with comes in through the context pointer, so one
  // function serves all the cases.
  const auto tell = [](void* context, const Surface*) { return *static_cast<const int16_t*>(context); };
  for (const Told& c : cases) {
    // A local copy, since the hook's context is a pointer to non-const. It is declared before the
    // scope object and so destroyed after it, which keeps the pointer valid as long as the hook is
    // installed.
    int16_t scale = c.scale;
    const ChartDisplayScaleScope installed({tell, &scale});
    Surface* surface = nullptr;
    const ChartResult result = DrawBars(&surface, c.bars);
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int32_t start : c.bars.starts) expected.emplace_back(start, c.bars.width);
    EXPECT_EQ(Runs(surface, result, result.BottomRow() - 1), expected) << c.bars.what;
  }
  EXPECT_EQ(CHART_DisplayScale(Canvas(400, 10)), CHART_SCALE_SMALL) << "the scope's end takes the hook away";
}

TEST_F(ChartBarTest, BarsArePlacedByTheDisplayScale) {
  const std::vector<int32_t> four = {100, 100, 100, 100}, two = {100, 100};
  // At 512 a single series steps by 72 with bars of 64, a gap of 8; at 384 the step is the same
  // but the gap is 6. With two series the bars of a group are 4 apart (10 + 66 = 76, next at 80)
  // and the groups 8 apart (80 + 66 = 146, next at 154).
  const std::vector<BarCase> cases = {
      {"scale 512, one series", 480, {four}, {10, 82, 154, 226}, 64, true},
      {"scale 384, one series", 400, {four}, {7, 79, 151, 223}, 66, true},
      {"scale 512, two series", 480, {two, two}, {10, 80, 154, 224}, 66, false},
  };
  for (const BarCase& c : cases) {
    Surface* surface = nullptr;
    const ChartResult result = DrawBars(&surface, c);
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int32_t start : c.starts) expected.emplace_back(start, c.width);
    EXPECT_EQ(Runs(surface, result, result.BottomRow() - 1), expected) << c.what;

    // One series colours its bars by item, several by series.
    const size_t series = c.series.size();
    // With two series the starts run through group 0 and then group 1, so the bars take colours 0,
    // 1, 0, 1; with one series they take 0, 1, 2, 3.
    for (size_t i = 0; i < c.starts.size(); ++i) {
      const uint32_t color = kSeriesColors[series == 1 ? i : i % series];
      EXPECT_TRUE(Is(surface, result.Left() + c.starts[i], result.BottomRow() - 1, color)) << c.what << " bar " << i;
    }

    // Item letters below the bars of a single series, series letters in
    // the bars of several.
    const int32_t below = result.plot.y + result.plot.height;
    for (size_t i = 0; i < c.starts.size(); ++i) {
      // As wide as the bar and reaching from the plot's lower edge to the end of the canvas, so a
      // letter counts only if it stands under its own bar.
      const GfxRect band{int16_t(result.Left() + c.starts[i]), int16_t(below), int16_t(c.width),
                         int16_t(240 - below)};
      EXPECT_EQ(InkBox(surface, band, kBackColor).width > 0, c.itemLetters) << c.what << " bar " << i;
      // All values are 100, so every bar has its top on this row, and the first text line inside
      // it is where a series letter is looked for. Ink here means pixels that differ from the
      // bar's own colour.
      const int32_t top = YPixel(result, Dec(100));
      const GfxRect corner{int16_t(result.Left() + c.starts[i]), int16_t(top), int16_t(c.width),
                           int16_t(TXT_LineHeight(0))};
      const uint32_t color = kSeriesColors[series == 1 ? i : i % series];
      EXPECT_EQ(InkBox(surface, corner, color).width > 0, !c.itemLetters) << c.what << " bar " << i;
    }
  }
}

TEST_F(ChartTest, ItemLettersFollowTheBars) {
  Surface* surface = Canvas(480, 240);
  const std::array<int32_t, 2> values = {5, 9};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_BARS, 0, &result, CHART_LABEL_COLOR, kLabel, CHART_Y_INT32, 2, values.data()),
            ERR_NONE);
  const int32_t below = result.plot.y + result.plot.height;
  const GfxRect band{int16_t(result.Left()), int16_t(below), result.plot.width, int16_t(240 - below)};
  // Two bars share the plot evenly, so each half holds the letter of one bar. Were the letters
  // swapped or both in one half, the masks below would not match.
  const GfxRect halves[] = {{band.x, band.y, int16_t(band.width / 2), band.height},
                            {int16_t(band.x + band.width / 2), band.y, int16_t(band.width / 2), band.height}};
  for (int i = 0; i < 2; ++i) {
    const GfxRect ink = InkBox(surface, halves[i], kBackColor);
    ASSERT_GT(ink.width, 0);
    Surface* alone = Canvas(480, 240);
    // Filled with the colour that surrounds the chart's letters, because both masks take ink to be
    // whatever differs from that background.
    FillAll(alone, GFX_ColorToPixel(kBackColor, 16));
    const char letter[] = {char('A' + i), '\0'};
    ASSERT_EQ(TXT_DrawText(alone, nullptr, letter, 0, 100, 100, DC_TAG_FORE_COLOR, kLabel), ERR_NONE);
    const GfxRect expected = InkBox(alone, GfxRect{0, 0, 480, 240}, kBackColor);
    EXPECT_EQ(InkMask(surface, ink, kBackColor), InkMask(alone, expected, kBackColor)) << letter;
  }
}

TEST_F(ChartTest, XValuesLabelTheGroupsInsteadOfLetters) {
  Surface* surface = Canvas(480, 240);
  const std::array<int32_t, 2> first = {5, 9}, second = {7, 3};
  const std::array<const char*, 2> names = {"Mon", "Tue"};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_BARS, 0, &result, CHART_LABEL_COLOR, kLabel, CHART_X_TEXT, 2, names.data(),
                 CHART_Y_INT32, 2, first.data(), CHART_Y_INT32, 2, second.data()),
            ERR_NONE);
  const int32_t below = result.plot.y + result.plot.height;
  for (int i = 0; i < 2; ++i) {
    // Each half lies under one group of two bars, so a single name is expected for the pair; any
    // further letter beside it would widen the ink and break the comparison.
    const GfxRect half{int16_t(result.Left() + i * result.plot.width / 2), int16_t(below),
                       int16_t(result.plot.width / 2), int16_t(240 - below)};
    const GfxRect ink = InkBox(surface, half, kBackColor);
    ASSERT_GT(ink.width, 0) << names[size_t(i)];
    Surface* alone = Canvas(480, 240);
    FillAll(alone, GFX_ColorToPixel(kBackColor, 16));
    ASSERT_EQ(TXT_DrawText(alone, nullptr, names[size_t(i)], 0, 100, 100, DC_TAG_FORE_COLOR, kLabel), ERR_NONE);
    const GfxRect expected = InkBox(alone, GfxRect{0, 0, 480, 240}, kBackColor);
    EXPECT_EQ(InkMask(surface, ink, kBackColor), InkMask(alone, expected, kBackColor)) << names[size_t(i)];
  }
}

TEST_F(ChartTest, BarsGrowFromTheZeroLineOrTheBottom) {
  Surface* surface = Canvas(480, 240);
  const std::array<int32_t, 2> values = {-50, 50};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_BARS, 0, &result, CHART_GRID_COLOR, kGrid, CHART_Y_INT32, 2, values.data()),
            ERR_NONE);
  const int32_t zero = YPixel(result, Dec(0)), low = YPixel(result, Dec(-50)), high = YPixel(result, Dec(50));
  // The middles of the two bars, at a quarter and three quarters of the plot. Rows count
  // downwards, so the bar of -50 fills the rows from below zero to low, and the bar of 50 those
  // from high to above zero. The row of zero itself belongs to the dotted line and is not probed
  // for bars.
  const int32_t down = result.Left() + result.plot.width / 4, up = result.Left() + 3 * result.plot.width / 4;
  EXPECT_TRUE(Is(surface, down, zero + 1, kSeriesColors[0]));
  EXPECT_TRUE(Is(surface, down, low, kSeriesColors[0]));
  EXPECT_TRUE(Is(surface, down, low + 1, kPlotColor));
  EXPECT_FALSE(Is(surface, down, zero - 1, kSeriesColors[0]));
  EXPECT_TRUE(Is(surface, up, high, kSeriesColors[1]));
  EXPECT_TRUE(Is(surface, up, zero - 1, kSeriesColors[1]));
  EXPECT_TRUE(Is(surface, up, high - 1, kPlotColor));
  EXPECT_FALSE(Is(surface, up, zero + 1, kSeriesColors[1]));
  // The zero line is dotted: every other pixel.
  EXPECT_NE(Is(surface, result.Left() + 40, zero, kGrid), Is(surface, result.Left() + 41, zero, kGrid));

  // Bars above the smallest value start low on the axis; a zero gets none.
  Surface* above = Canvas(480, 240);
  // Three bars have their middles at one, three and five sixths of the plot's width, which are the
  // columns probed below.
  const std::array<int32_t, 3> raised = {0, 1000, 1200};
  ASSERT_EQ(Draw(above, nullptr, CHART_BARS, CHART_OPT_BARS_ABOVE, &result, CHART_Y_INT32, 3, raised.data()),
            ERR_NONE);
  const int32_t row = result.BottomRow() - 1;
  EXPECT_TRUE(Is(above, result.Left() + result.plot.width / 6, row, kPlotColor));
  EXPECT_TRUE(Is(above, result.Left() + result.plot.width / 2, row, kSeriesColors[1]));
  EXPECT_TRUE(Is(above, result.Left() + 5 * result.plot.width / 6, row, kSeriesColors[2]));
}

TEST_F(ChartTest, AMeanLineRunsAtTheMeanOfAllValues) {
  Surface* surface = Canvas(480, 240);
  const std::array<int32_t, 4> values = {10, 20, 30, 40};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_BARS, CHART_OPT_MEAN_LINE, &result, CHART_GRID_COLOR, kGrid,
                 CHART_Y_INT32, 4, values.data()),
            ERR_NONE);
  // Dotted over the first bar, which stays below it; the bars drawn later
  // cover it where they reach higher.
  const int32_t mean = YPixel(result, Dec(25));
  const int32_t from = result.Left() + 1, to = result.Left() + result.plot.width / 4;
  int32_t dots = 0;
  // Every other pixel is a dot, so an odd stretch of 73 columns holds 36 or 37 of them depending
  // on where the pattern starts; hence the tolerance of one.
  for (int32_t x = from; x < to; ++x) dots += Is(surface, x, mean, kGrid) ? 1 : 0;
  EXPECT_NEAR(dots, (to - from) / 2, 1);
  EXPECT_TRUE(Is(surface, result.Left() + result.plot.width - 20, mean, kSeriesColors[3]));
}

// ---------------------------------------------------------------------------
// Pies

class ChartPieTest : public ChartTest {
 protected:
  struct Disc {
    int32_t x, y, r;
  };

  // The disc is not read from the picture but computed as the chart is expected to lay it out:
  // half the smaller side, less two text lines with 2 pixels each for the letters. With a line
  // height of 10 and a smaller side of 300, the radius is 150 - 24 = 126. If the chart's layout
  // changes, this must change with it.
  Disc DrawPie(Surface* surface, const std::vector<DecimalNumber>& values) {
    ChartResult result;
    EXPECT_EQ(Draw(surface, nullptr, CHART_PIE, 0, &result, CHART_LABEL_COLOR, kLabel, CHART_TITLE_TEXT, "Shares",
                   CHART_Y_DECIMAL, values.size(), values.data()),
              ERR_NONE);
    const GfxRect& plot = result.plot;
    return Disc{plot.x + plot.width / 2, plot.y + plot.height / 2,
                std::min(plot.width, plot.height) / 2 - 2 * (TXT_LineHeight(0) + 2)};
  }

  // The box of the ink in an area that lies outside the disc and its rim,
  // and that ink as a mask.
  static bool OutsideDisc(const Surface* surface, const Disc& disc, int32_t x, int32_t y) {
    // Points off the surface count as not outside, so callers may pass areas that run over its
    // edges without reading pixels there.
    if (x < 0 || y < 0 || x >= SURF_PixelWidth(surface) || y >= SURF_PixelHeight(surface)) return false;
    // The rim reaches a pixel and a half beyond the radius.
    const int32_t dx = x - disc.x, dy = y - disc.y, twiceReach = 2 * disc.r + 3;
    // Compares squares of doubled distances to keep the half pixel in whole numbers. For a radius
    // of 100 the limit is 203 * 203 = 41209: 101 pixels out gives 40804 and is still rim, 102
    // gives 41616 and is outside.
    return 4 * (dx * dx + dy * dy) > twiceReach * twiceReach;
  }
  static GfxRect LetterInk(const Surface* surface, const Disc& disc, const GfxRect& area) {
    // Since accepted columns are never negative, a right edge still at -1 after the loops means no
    // ink was found, and an empty box is returned.
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
      for (int32_t x = area.x; x < area.x + area.width; ++x) {
        if (!OutsideDisc(surface, disc, x, y) || Is(surface, x, y, kPlotColor)) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    if (right < 0) return GfxRect{0, 0, 0, 0};
    return GfxRect{int16_t(left), int16_t(top), int16_t(right - left + 1), int16_t(bottom - top + 1)};
  }
  // Uses the same test for ink as LetterInk, so a corner of the box that dips into the disc reads
  // as blank. The signs and line ends must be those of InkMask, because the two strings are
  // compared directly.
  static std::string LetterMaskAt(const Surface* surface, const Disc& disc, const GfxRect& box) {
    std::string mask;
    for (int32_t y = box.y; y < box.y + box.height; ++y) {
      for (int32_t x = box.x; x < box.x + box.width; ++x) {
        mask += OutsideDisc(surface, disc, x, y) && !Is(surface, x, y, kPlotColor) ? '#' : '.';
      }
      mask += '\n';
    }
    return mask;
  }

  // The ink of the letter drawn alone.
  std::string LetterMask(char letter) {
    Surface* alone = Canvas(100, 100);
    // Letters of a pie stand on the plot colour, unlike those below bars, so the sample is drawn
    // and masked on that colour.
    FillAll(alone, GFX_ColorToPixel(kPlotColor, 16));
    const char text[] = {letter, '\0'};
    EXPECT_EQ(TXT_DrawText(alone, nullptr, text, 0, 40, 40, DC_TAG_FORE_COLOR, kLabel), ERR_NONE);
    return InkMask(alone, InkBox(alone, GfxRect{0, 0, 100, 100}, kPlotColor), kPlotColor);
  }
};

TEST_F(ChartPieTest, SlicesFollowEachOtherFromTheLeftThroughTheTop) {
  Surface* surface = Canvas(480, 400);
  const Disc disc = DrawPie(surface, {Dec(25), Dec(25), Dec(50)});
  // Keeps the probes meaningful: on a tiny disc the points 3 pixels from a border could fall into
  // the wrong slice or onto the rim.
  ASSERT_GT(disc.r, 40);
  const int32_t half = disc.r / 2;
  EXPECT_TRUE(Is(surface, disc.x - half, disc.y - half, kSeriesColors[0]));
  EXPECT_TRUE(Is(surface, disc.x + half, disc.y - half, kSeriesColors[1]));
  EXPECT_TRUE(Is(surface, disc.x - half, disc.y + half, kSeriesColors[2]));
  EXPECT_TRUE(Is(surface, disc.x + half, disc.y + half, kSeriesColors[2]));
  // The slices meet at angle 0 (left), 90 degrees (top) and 180 (right).
  EXPECT_TRUE(Is(surface, disc.x - half, disc.y - 3, kSeriesColors[0]));
  // The last slice ends where the first began, so just below the left radius the colour is already
  // that of the third.
  EXPECT_TRUE(Is(surface, disc.x - half, disc.y + 3, kSeriesColors[2]));
  EXPECT_TRUE(Is(surface, disc.x - 3, disc.y - half, kSeriesColors[0]));
  EXPECT_TRUE(Is(surface, disc.x + 3, disc.y - half, kSeriesColors[1]));
  // The rim is black and two pixels thick.
  for (const auto& [x, y] : {std::pair{disc.x - disc.r, disc.y}, std::pair{disc.x + disc.r, disc.y},
                             std::pair{disc.x, disc.y - disc.r}, std::pair{disc.x, disc.y + disc.r}}) {
    EXPECT_TRUE(Is(surface, x, y, 0x000000)) << x << "," << y;
  }
  // Together with the probe at the radius this fixes the thickness: black at r and r + 1, plot
  // colour at r + 2.
  EXPECT_TRUE(Is(surface, disc.x - disc.r - 1, disc.y, 0x000000));
  EXPECT_TRUE(Is(surface, disc.x - disc.r - 2, disc.y, kPlotColor));
}

TEST_F(ChartPieTest, EachSliceIsLetteredOutsideTheRimAtItsMiddle) {
  Surface* surface = Canvas(480, 400);
  const Disc disc = DrawPie(surface, {Dec(25), Dec(25), Dec(50)});
  // The slices' middles lie at 45, 135 and 270 degrees, that is upper left, upper right and
  // straight down. With a radius of 100 and a line height of 10, half is 50, reach 130 and side
  // 80; a rim point at 45 degrees is about 71 from the centre both ways, well within the first
  // square.
  const int16_t x = int16_t(disc.x), y = int16_t(disc.y), half = int16_t(disc.r / 2);
  const int16_t reach = int16_t(disc.r + 3 * TXT_LineHeight(0));
  const int16_t side = int16_t(reach - half);
  // Upper left, upper right, and below the disc; each letter just clear of
  // the rim.
  const struct {
    char letter;
    GfxRect area;
  } letters[] = {
      {'A', {int16_t(x - reach), int16_t(y - reach), side, side}},
      {'B', {int16_t(x + half), int16_t(y - reach), side, side}},
      {'C', {int16_t(x - half), int16_t(y + half), int16_t(2 * half), side}},
  };
  for (const auto& [letter, area] : letters) {
    const GfxRect ink = LetterInk(surface, disc, area);
    ASSERT_GT(ink.width, 0) << letter;
    // The mask covers all ink found in the area, so this also fails if a second letter or a stray
    // mark is there.
    EXPECT_EQ(LetterMaskAt(surface, disc, ink), LetterMask(letter)) << letter;
    // The middle of the letter's ink must be less than one line height from the disc's edge, which
    // bounds how far out it may stand.
    const int32_t dx = ink.x + ink.width / 2 - disc.x, dy = ink.y + ink.height / 2 - disc.y;
    EXPECT_LT(dx * dx + dy * dy, (disc.r + TXT_LineHeight(0)) * (disc.r + TXT_LineHeight(0))) << letter;
  }
  // Nothing outside the rim at the lower left and right.
  EXPECT_EQ(LetterInk(surface, disc, GfxRect{int16_t(x - reach), int16_t(y + half), side, side}).width, 0);
  EXPECT_EQ(LetterInk(surface, disc, GfxRect{int16_t(x + half), int16_t(y + half), side, side}).width, 0);
}

TEST_F(ChartPieTest, APieOfNothingShowsOnlyItsTitle) {
  Surface* surface = Canvas(480, 400);
  // The values add up to zero, so there is no whole to take shares of; DrawPie still expects the
  // call to succeed. The disc it returns has no meaning here.
  DrawPie(surface, {Dec(0), Dec(0)});
  const int32_t titleBottom = 1 + TXT_LineHeight(0);
  EXPECT_EQ(InkBox(surface, GfxRect{0, int16_t(titleBottom), 480, int16_t(400 - titleBottom)}, kPlotColor).width, 0);
  EXPECT_GT(InkBox(surface, GfxRect{0, 0, 480, int16_t(titleBottom)}, kPlotColor).width, 0);
}

TEST_F(ChartPieTest, CrowdedLettersMoveOut) {
  Surface* surface = Canvas(480, 400);
  // The small slices are 3.6 degrees each, with middles at 1.8 and 5.4 degrees. On a radius of 100
  // that is only about 6 pixels apart, too close for two letters side by side on the rim. The
  // middle of the third slice is at 183.6 degrees, on the right, so its letter stays out of both
  // areas.
  const Disc disc = DrawPie(surface, {Dec(1), Dec(1), Dec(98)});
  // A and B both sit at the left; B moved out by two letter heights.
  const int16_t line = int16_t(TXT_LineHeight(0));
  const int16_t rim = int16_t(disc.x - disc.r);
  // Two strips that share no column: with the rim at 60 and a line height of 10, near covers
  // columns 48 to 59 and far 28 to 47. Each must hold exactly one whole letter.
  const GfxRect near{int16_t(rim - line - 2), int16_t(disc.y - 2 * line), int16_t(line + 2), int16_t(4 * line)};
  const GfxRect far{int16_t(near.x - 2 * line), near.y, int16_t(2 * line), near.height};
  EXPECT_EQ(LetterMaskAt(surface, disc, LetterInk(surface, disc, near)), LetterMask('A'));
  EXPECT_EQ(LetterMaskAt(surface, disc, LetterInk(surface, disc, far)), LetterMask('B'));
}

}  // namespace
