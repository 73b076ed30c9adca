// The chart routine's tag list: bad lists, charts with nothing to draw,
// titles by text and by resource name, prefixes, colours, skipped tags and
// the drawing hook.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "chart_fixture.h"
#include "file/resource.h"

namespace {

// Three items each, to match the item count of 3 written in the argument lists. They live at
// namespace scope because the lists keep only their address.
const std::array<int32_t, 3> kValues = {10, 20, 30};
const std::array<int32_t, 3> kXValues = {1, 2, 3};

// Closes a list with the 0 tag that ends it. The list comes in by value, so the caller's own
// vector stays open.
std::vector<ChartArg> WithEnd(std::vector<ChartArg> args) {
  args.emplace_back(0);
  return args;
}

// Each round adds three arguments: tag, item count, pointer. No end tag is added, so that two
// results can be joined into one list.
std::vector<ChartArg> Series(uint32_t tag, int times) {
  std::vector<ChartArg> args;
  for (int i = 0; i < times; ++i) {
    args.emplace_back(tag);
    args.emplace_back(3);
    // Odd tags get the X values and even ones the Y values. Both arrays hold three items, so the
    // count above fits either way.
    args.emplace_back(tag % 2 ? kXValues.data() : kValues.data());
  }
  return args;
}

// The list is passed with exactly args.size() entries, so a case built without WithEnd really has
// no end tag within its count.
struct BadListCase {
  const char* what;
  std::vector<ChartArg> args;
};

// Most of these lists start with a good series and go wrong only later, so a routine that drew
// while still reading would leave marks. Twenty-one series is one more than
// TwentySeriesOfEachAxisAreTaken accepts, and the colour indices 20 and -1 test the range from
// both sides.
std::vector<BadListCase> BadLists() {
  return {
      {"a 21st Y series", WithEnd(Series(CHART_Y_INT32, 21))},
      {"a 21st X series", WithEnd(Series(CHART_X_INT32, 21))},
      {"colour index 20", WithEnd({CHART_Y_INT32, 3, kValues.data(), CHART_SERIES_COLOR, 20, 0xFF0000})},
      {"colour index -1", WithEnd({CHART_Y_INT32, 3, kValues.data(), CHART_SERIES_COLOR, -1, 0xFF0000})},
      {"an unknown tag", WithEnd({CHART_Y_INT32, 3, kValues.data(), 15, 0})},
      {"an unknown tag between known ones", WithEnd({CHART_Y_INT32, 3, kValues.data(), 99, CHART_X_FONT, 1})},
      {"no end tag", {CHART_Y_INT32, 3, kValues.data()}},
      {"a tag without its values", {CHART_Y_INT32, 3, kValues.data(), CHART_SERIES_COLOR, 1}},
      {"a series without its pointer", {CHART_Y_INT32, 3}},
      {"a skip tag without its values", {CHART_Y_INT32, 3, kValues.data(), CHART_SKIP_TWO, 1}},
      {"a series of items at no address", WithEnd({CHART_Y_INT32, 3, nullptr})},
      {"a negative item count", WithEnd({CHART_Y_INT32, -1, kValues.data()})},
      {"an empty list", {}},
  };
}

TEST_F(ChartTest, BadListsAreRefusedWithTheSurfaceUntouched) {
  Surface* surface = Canvas(240, 200);
  // One snapshot serves the whole loop, because no case may change the surface.
  const std::vector<uint32_t> before = Pixels(surface);
  for (const BadListCase& c : BadLists()) {
    EXPECT_EQ(CHART_DrawArgs(surface, nullptr, CHART_BARS, 0, c.args.data(), c.args.size()), ERR_CHART_BAD_TAGS)
        << c.what;
    // Compared inside the loop, so that a stray pixel is blamed on the first list that caused it.
    EXPECT_EQ(Pixels(surface), before) << c.what;
  }
}

TEST_F(ChartTest, AListIsReadNoFurtherThanItsCount) {
  Surface* surface = Canvas(240, 200);
  // The end tag lies just past the count: the list has none.
  const std::vector<ChartArg> args = WithEnd({CHART_Y_INT32, 3, kValues.data()});
  // The array has four entries: tag, 3, pointer, 0. A count of 3 stops just before the 0. The last
  // call below passes the same array with its full count and succeeds, so the count alone makes
  // the difference.
  EXPECT_EQ(CHART_DrawArgs(surface, nullptr, CHART_BARS, 0, args.data(), args.size() - 1), ERR_CHART_BAD_TAGS);
  // A null list with a count above zero has to be refused before an entry is read.
  EXPECT_EQ(CHART_DrawArgs(surface, nullptr, CHART_BARS, 0, nullptr, 4), ERR_CHART_BAD_TAGS);
  EXPECT_EQ(CHART_DrawArgs(surface, nullptr, CHART_BARS, 0, args.data(), args.size()), ERR_NONE);
}

TEST_F(ChartTest, TwentySeriesOfEachAxisAreTaken) {
  Surface* surface = Canvas(240, 200);
  // The limit holds for each axis by itself: 20 X and 20 Y series make 40 series, or 120 arguments
  // and the end tag. The end tag goes on after joining, since a 0 between the halves would end the
  // list before the Y series.
  std::vector<ChartArg> args = Series(CHART_X_INT32, 20);
  const std::vector<ChartArg> ys = Series(CHART_Y_INT32, 20);
  args.insert(args.end(), ys.begin(), ys.end());
  args = WithEnd(args);
  EXPECT_EQ(CHART_DrawArgs(surface, nullptr, CHART_LINE, 0, args.data(), args.size()), ERR_NONE);
}

struct NothingCase {
  const char* what;
  FourCharCode style;
  std::vector<ChartArg> args;
};

// These lists are well formed, so the result is ERR_NONE, unlike that of a bad list. What shows
// that nothing was drawn is the unchanged surface and the unwritten plot rectangle.
TEST_F(ChartTest, ChartsWithoutTheirSeriesOrStyleDrawNothing) {
  const std::vector<NothingCase> cases = {
      {"no series", CHART_BARS, WithEnd({})},
      {"X series only", CHART_BARS, WithEnd({CHART_X_INT32, 3, kXValues.data()})},
      {"no Y series for a pie", CHART_PIE, WithEnd({CHART_TITLE_TEXT, "Pie"})},
      {"an unknown style", FCC("DONT"), WithEnd({CHART_Y_INT32, 3, kValues.data()})},
      {"a line without X", CHART_LINE, WithEnd({CHART_Y_INT32, 3, kValues.data()})},
      {"a scatter plot without X", CHART_SCATTER, WithEnd({CHART_Y_INT32, 3, kValues.data()})},
      {"stacked areas without X", CHART_STACKED_AREA, WithEnd({CHART_Y_INT32, 3, kValues.data()})},
      {"stacked bars without X", CHART_STACKED_BARS, WithEnd({CHART_Y_INT32, 3, kValues.data()})},
  };
  Surface* surface = Canvas(240, 200);
  const std::vector<uint32_t> before = Pixels(surface);
  for (const NothingCase& c : cases) {
    // No drawn plot has a width of -1, so finding it afterwards means the output was never
    // written.
    GfxRect plot{-1, -1, -1, -1};
    // A copy, because the added argument points to this round's own plot variable.
    std::vector<ChartArg> args = c.args;
    // Goes in before the end tag; after it, the output tag would not be read. Every case comes
    // from WithEnd, so end() - 1 exists even for the list without series.
    args.insert(args.end() - 1, {CHART_OUT_PLOT, &plot});
    EXPECT_EQ(CHART_DrawArgs(surface, nullptr, c.style, 0, args.data(), args.size()), ERR_NONE) << c.what;
    EXPECT_EQ(Pixels(surface), before) << c.what;
    EXPECT_EQ(plot.width, -1) << c.what;
  }
}

// The tag list is judged before the surface. With no surface, a good list gives
// ERR_CHART_NO_SURFACE, but the unknown tag 77 still gives ERR_CHART_BAD_TAGS.
TEST_F(ChartTest, NoSurfaceIsAnErrorOfItsOwn) {
  EXPECT_EQ(CHART_Draw(nullptr, nullptr, CHART_BARS, 0, CHART_Y_INT32, 3, kValues.data()), ERR_CHART_NO_SURFACE);
  EXPECT_EQ(CHART_Draw(nullptr, nullptr, CHART_BARS, 0, 77), ERR_CHART_BAD_TAGS);
}

TEST_F(ChartTest, TinyAndOutlyingRectanglesAreDrawnSafely) {
  Surface* surface = Canvas(240, 200);
  // In order: a single pixel, a box too small for the text, one that runs off the right and bottom
  // edges (230 + 100 is past 240), one that starts above and left of the surface and ends at 30,
  // 40, and one of no width.
  const std::array<GfxRect, 5> rects = {
      {{0, 0, 1, 1}, {10, 10, 12, 9}, {230, 190, 100, 100}, {-50, -50, 80, 90}, {0, 0, 0, 50}}};
  for (FourCharCode style :
       {CHART_BARS, CHART_STACKED_BARS, CHART_SCATTER, CHART_LINE, CHART_STACKED_AREA, CHART_PIE}) {
    for (const GfxRect& rect : rects) {
      // All three options are on, so that markers and the mean line also meet these rectangles.
      // Only the result is checked, not the picture.
      EXPECT_EQ(CHART_Draw(surface, &rect, style, CHART_OPT_FROM_ZERO | CHART_OPT_MARKERS | CHART_OPT_MEAN_LINE,
                           CHART_TITLE_TEXT, "A title that is much too long for the rectangle", CHART_X_INT32, 3,
                           kXValues.data(), CHART_Y_INT32, 3, kValues.data()),
                ERR_NONE);
    }
  }
}

TEST_F(ChartTest, SkippedTagsTakeTheirValuesAndChangeNothing) {
  Surface* plain = Canvas(240, 200);
  Surface* skipping = Canvas(240, 200);
  ASSERT_EQ(CHART_Draw(plain, nullptr, CHART_BARS, 0, CHART_Y_INT32, 3, kValues.data()), ERR_NONE);
  // The skipped values are themselves tag numbers. CHART_SKIP_TWO takes CHART_Y_INT32 and 99; read
  // as a series, they would claim 99 items. CHART_SKIP_ONE takes the final CHART_TITLE_TEXT, which
  // as a tag would lack its text.
  ASSERT_EQ(CHART_Draw(skipping, nullptr, CHART_BARS, 0, CHART_SKIP_TWO, CHART_Y_INT32, 99, CHART_Y_INT32, 3,
                       kValues.data(), CHART_SKIP_ONE, CHART_TITLE_TEXT),
            ERR_NONE);
  EXPECT_EQ(Pixels(skipping), Pixels(plain));
}

TEST_F(ChartTest, ColourTagsPaintTheirParts) {
  Surface* surface = Canvas(240, 200);
  // Three different colours, so that each pixel below names the part that painted it.
  constexpr uint32_t kPlot = 0x00FF00, kBack = 0x0000FF, kBar = 0xFF00FF;
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_BARS, 0, &result, CHART_PLOT_COLOR, kPlot, CHART_BACK_COLOR, kBack,
                 CHART_SERIES_COLOR, 1, kBar, CHART_Y_INT32, 3, kValues.data()),
            ERR_NONE);
  EXPECT_TRUE(Is(surface, 0, 100, kBack));
  EXPECT_TRUE(Is(surface, 120, 199, kBack));
  // This pixel lies just outside the plot rectangle that gets reported, which starts at y 2
  // without a title and ends before x 238. The plot colour therefore reaches one pixel beyond it.
  EXPECT_TRUE(Is(surface, 238, 1, kPlot));
  // A single series colours its bars by item: the second bar takes colour 1.
  const int32_t secondBar = result.Left() + result.plot.width / 2;
  // One row above the bottom, because the bottom row itself carries a black line, as the hook test
  // below checks.
  EXPECT_TRUE(Is(surface, secondBar, result.BottomRow() - 1, kBar));
}

TEST_F(ChartTest, LabelPrefixAndSuffixWidenTheLabelMargin) {
  Surface* surface = Canvas(240, 200);
  const std::array<int32_t, 2> values = {1000, 1200};
  ChartResult plain, dressed;
  // Both charts go onto the same surface. Only their geometry is compared, so painting over the
  // first does no harm.
  ASSERT_EQ(Draw(surface, nullptr, CHART_BARS, 0, &plain, CHART_Y_INT32, 2, values.data()), ERR_NONE);
  ASSERT_EQ(Draw(surface, nullptr, CHART_BARS, 0, &dressed, CHART_Y_PREFIX, "$", CHART_Y_SUFFIX, "k", CHART_Y_INT32, 2,
                 values.data()),
            ERR_NONE);
  // The widest label is 1220 and not 1200, since the scale runs past the largest value. The left
  // margin is that label's width plus 4 pixels.
  EXPECT_EQ(plain.plot.x, TXT_TextWidth(nullptr, "1220", 0) + 4);
  EXPECT_EQ(dressed.plot.x, TXT_TextWidth(nullptr, "$1220k", 0) + 4);
  // The right edge stays 2 pixels from the surface's edge, so the wider labels make the plot
  // narrower instead of moving it.
  EXPECT_EQ(dressed.plot.x + dressed.plot.width, 240 - 2);
}

// ---------------------------------------------------------------------------
// Titles

constexpr uint32_t kTitleId = 4100;

// Supplies a program stream with one string resource, so that a title can be looked up by its name
// 'rcIA'.
class ChartTitleTest : public ChartTest {
 protected:
  Bytes Program() override {
    return StreamBuilder()
        .AddString(kTitleId, "Income by Account")
        .Name(RES_TYPE_STRING, FCC("rcIA"), kTitleId)
        .Build();
  }

  // Draws a bar chart with these title tags and returns the top of its plot. The end tag is added
  // here, so callers must leave it out.
  int32_t PlotTop(std::vector<ChartArg> titles) {
    Surface* surface = Canvas(240, 200);
    GfxRect plot{};
    std::vector<ChartArg> args = {CHART_Y_INT32, 3, kValues.data(), CHART_OUT_PLOT, &plot};
    args.insert(args.end(), titles.begin(), titles.end());
    args.emplace_back(0);
    // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a value.
    // After a failure the caller may get the 0 that plot starts with.
    EXPECT_EQ(CHART_DrawArgs(surface, nullptr, CHART_BARS, 0, args.data(), args.size()), ERR_NONE);
    return plot.y;
  }

  static int32_t Height(const char* text, uint32_t font, int32_t wrap) {
    return TXT_TextHeight(nullptr, text, 0, DC_TAG_FONT, font, DC_TAG_WRAP_WIDTH, wrap);
  }
};

TEST_F(ChartTitleTest, TitlesPushThePlotDown) {
  const int32_t lineHeight = TXT_LineHeight(0), boldHeight = TXT_LineHeight(7);
  // The top is 2 without a title and 1 plus the text's height with one. With a line height of 11,
  // one line would give 12 and a title with a subtitle 23.
  EXPECT_EQ(PlotTop({}), 2);
  EXPECT_EQ(PlotTop({CHART_TITLE_TEXT, "Hours"}), 1 + lineHeight);
  EXPECT_EQ(PlotTop({CHART_TITLE_STRING, FCC("rcIA")}), 1 + lineHeight);
  // A name with no resource behind it counts as no title and is not an error.
  EXPECT_EQ(PlotTop({CHART_TITLE_STRING, FCC("none")}), 2);
  EXPECT_EQ(PlotTop({CHART_TITLE_TEXT, ""}), 2);
  EXPECT_EQ(PlotTop({CHART_TITLE_FONT, 7, CHART_TITLE_TEXT, "Hours"}), 1 + boldHeight);
  EXPECT_EQ(PlotTop({CHART_SUBTITLE_TEXT, "3/1/26 - 3/31/26"}), 1 + lineHeight);
  EXPECT_EQ(PlotTop({CHART_TITLE_TEXT, "Hours", CHART_SUBTITLE_TEXT, "3/1/26 - 3/31/26"}), 1 + 2 * lineHeight);
}

TEST_F(ChartTitleTest, ALongTitleWrapsAtThePlotsWidth) {
  Surface* surface = Canvas(240, 200);
  GfxRect plot{};
  const char* title = "Logged Expenses by Category over the whole range";
  ASSERT_EQ(CHART_Draw(surface, nullptr, CHART_BARS, 0, CHART_OUT_PLOT, &plot, CHART_Y_INT32, 3, kValues.data(),
                       CHART_TITLE_TEXT, title),
            ERR_NONE);
  // The wrap width is the plot's width and not the surface's, so the expected height can only be
  // worked out after drawing.
  const int32_t lines = Height(title, 0, plot.width) / TXT_LineHeight(0);
  // Makes sure the title really wraps; on a single line the next check would prove nothing about
  // wrapping.
  EXPECT_GE(lines, 2);
  EXPECT_EQ(plot.y, 1 + Height(title, 0, plot.width));
}

// ---------------------------------------------------------------------------
// The drawing hook

struct HookCall {
  uint16_t step;
  int16_t index;
  // A copy, so that the log does not depend on the engine's rectangle after the hook returns.
  GfxRect geometry;
};

struct HookLog {
  std::vector<HookCall> calls;
  uint16_t takeOver = 0;  // the step the hook draws itself; 0xFFFF: every step
};

// The hook value carries the address of a HookLog, which must outlive the draw call. The step is
// logged before the answer, so steps the hook takes over are recorded too. A nonzero answer tells
// the engine to leave the step out.
int32_t RecordStep(uint16_t step, int16_t index, const GfxRect* geometry, uintptr_t value) {
  auto* log = reinterpret_cast<HookLog*>(value);
  log->calls.push_back({step, index, *geometry});
  return log->takeOver == 0xFFFF || log->takeOver == step;
}

std::vector<uint16_t> Steps(const HookLog& log) {
  std::vector<uint16_t> steps;
  for (const HookCall& call : log.calls) steps.push_back(call.step);
  return steps;
}

TEST_F(ChartTest, TheHookIsAskedBeforeEachStepWithItsGeometry) {
  Surface* surface = Canvas(240, 200);
  HookLog log;
  ChartResult result;
  const GfxRect rect{10, 20, 200, 160};
  ASSERT_EQ(Draw(surface, &rect, CHART_LINE, 0, &result, CHART_HOOK, RecordStep, CHART_HOOK_VALUE, &log,
                 CHART_TITLE_TEXT, "Two", CHART_X_INT32, 3, kXValues.data(), CHART_Y_INT32, 3, kValues.data(),
                 CHART_Y_INT32, 3, kValues.data()),
            ERR_NONE);
  const std::vector<uint16_t> expected = {CHART_STEP_BACKGROUND, CHART_STEP_TITLE,      CHART_STEP_GRID,
                                          CHART_STEP_X_TICKS,    CHART_STEP_Y_TICKS,    CHART_STEP_SERIES,
                                          CHART_STEP_SERIES,     CHART_STEP_SERIES_TAG, CHART_STEP_SERIES_TAG};
  // ASSERT, because the checks below index into the calls and need all nine of them. Both series
  // are drawn before the first series tag, which puts the series at calls 5 and 6.
  ASSERT_EQ(Steps(log), expected);
  const GfxRect& background = log.calls[0].geometry;
  EXPECT_EQ((std::array{background.x, background.y, background.width, background.height}),
            (std::array<int16_t, 4>{10, 20, 200, 160}));
  const GfxRect& grid = log.calls[2].geometry;
  EXPECT_EQ((std::array{grid.x, grid.y, grid.width, grid.height}),
            (std::array{result.plot.x, result.plot.y, result.plot.width, result.plot.height}));
  EXPECT_EQ(log.calls[5].index, 0);
  EXPECT_EQ(log.calls[6].index, 1);
}

TEST_F(ChartTest, AHookThatDrawsAStepReplacesTheEnginesDrawing) {
  Surface* surface = Canvas(240, 200);
  // The hook claims the background but paints nothing, so the canvas keeps its unpainted colour
  // there.
  HookLog log{{}, CHART_STEP_BACKGROUND};
  ChartResult result;
  ASSERT_EQ(Draw(surface, nullptr, CHART_BARS, 0, &result, CHART_HOOK, RecordStep, CHART_HOOK_VALUE, &log,
                 CHART_Y_INT32, 3, kValues.data()),
            ERR_NONE);
  EXPECT_TRUE(Is(surface, 0, 100, kUnpainted));
  EXPECT_TRUE(Is(surface, 238, 1, kUnpainted));
  // Only the claimed step is left out: the line along the bottom is still drawn by the engine.
  EXPECT_TRUE(Is(surface, result.Left(), result.BottomRow(), 0x000000));

  Surface* untouched = Canvas(240, 200);
  const std::vector<uint32_t> before = Pixels(untouched);
  // With every step claimed, no style may leave a mark. The log is shared by the three charts and
  // its calls just pile up unread.
  HookLog everything{{}, 0xFFFF};
  for (FourCharCode style : {CHART_BARS, CHART_SCATTER, CHART_PIE}) {
    ASSERT_EQ(CHART_Draw(untouched, nullptr, style, 0, CHART_HOOK, RecordStep, CHART_HOOK_VALUE, &everything,
                         CHART_TITLE_TEXT, "All mine", CHART_SUBTITLE_TEXT, "Really", CHART_X_INT32, 3, kXValues.data(),
                         CHART_Y_INT32, 3, kValues.data()),
              ERR_NONE);
  }
  EXPECT_EQ(Pixels(untouched), before);
}

}  // namespace
