/*
 * Checks the text module by measuring strings and by drawing them on small surfaces. Most expected
 * widths are built from the widths of shorter strings in the same font, so the tests hold without
 * fixed glyph sizes. Drawings are judged by the box of their inked pixels. The fixture starts the
 * module and resets the drawing context for each test; options and settings travel as pairs of tag
 * and value at the end of a call. Inline bitmaps, debug lines on the screen and number labels come
 * last.
 */
#include <gtest/gtest.h>

#include <string>

#include "graphics/color.h"
#include "graphics/pixels.h"
#include "graphics/screen.h"
#include "graphics/text.h"
#include "machine/debug.h"
#include "txt_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// Font heights

struct HeightCase {
  // Goes to the platform when it starts; density depends on it, so a size needs a start of its
  // own.
  const char* screen;
  uint32_t style;
  int32_t percent;
  // 0 for the styles that report no font height but still have a line height.
  int16_t fontHeight;
  int16_t lineHeight;
};

class TxtHeightTest : public TxtTest, public ::testing::WithParamInterface<HeightCase> {
 protected:
  // SetUp calls this before it starts the text module; the parameter is already set by then.
  std::string screen() const override { return GetParam().screen; }
};

TEST_P(TxtHeightTest, FollowsTheStyleTableDensityAndPercent) {
  const HeightCase& c = GetParam();
  // Option 2 is the size in percent, and it must be set before the heights are asked for.
  ASSERT_EQ(TXT_SetOption(2, c.percent), 0);
  EXPECT_EQ(TXT_FontHeight(c.style), c.fontHeight);
  EXPECT_EQ(TXT_LineHeight(c.style), c.lineHeight);
}

// Where there is a font height, the line is two pixels higher. The wide display's 28 x 115 / 150
// is 21.47 and is cut to 21, which gives a line of 23.
INSTANTIATE_TEST_SUITE_P(
    Styles, TxtHeightTest,
    ::testing::Values(HeightCase{"240x320", 2, 100, 13, 15}, HeightCase{"240x320", 0, 100, 9, 11},
                      HeightCase{"240x320", 0, 150, 14, 16}, HeightCase{"240x320", 8, 100, 8, 10},
                      HeightCase{"240x320", 9, 100, 8, 10}, HeightCase{"240x320", 3, 100, 0, 11},
                      HeightCase{"240x320", 5, 150, 0, 8},
                      // M = 187 and the small display's 11 for style 8
                      HeightCase{"176x220", 8, 100, 5, 7},
                      // M = 512 and the wide display's 15 % more: 28 x 115 / 150
                      HeightCase{"480x640", 0, 100, 21, 23}, HeightCase{"480x640", 1, 150, 32, 34},
                      HeightCase{"480x640", 4, 100, 0, 22}));

TEST_F(TxtTest, SizeOptionRefusesNonsenseAndOtherKindsReadZero) {
  EXPECT_EQ(TXT_GetOption(1), 1);
  EXPECT_EQ(TXT_GetOption(2), 100);
  // A refused size returns -1 and leaves the 100 percent in force.
  EXPECT_EQ(TXT_SetOption(2, 0), -1);
  EXPECT_EQ(TXT_SetOption(2, 5000), -1);
  EXPECT_EQ(TXT_GetOption(2), 100);
  EXPECT_EQ(TXT_SetOption(1, 7), 0);
  EXPECT_EQ(TXT_GetOption(1), 7);
  EXPECT_EQ(TXT_GetOption(3), 0);
}

TEST_F(TxtTest, LargerSizeDrawsWiderText) {
  const int32_t before = Width("Quillometer");
  ASSERT_EQ(TXT_SetOption(2, 150), 0);
  // Half as large again should be about half as wide again; asking for a quarter leaves room for
  // the rounding of glyph widths.
  EXPECT_GT(Width("Quillometer"), before * 5 / 4);
}

TEST_F(TxtTest, WithoutTheModuleNothingIsDrawnOrMeasured) {
  TXT_Shutdown();
  Surface* surface = White(40, 20, 16);
  EXPECT_EQ(TXT_DrawText(surface, nullptr, "a", 0, 0, 0), ERR_TXT_NOT_STARTED);
  EXPECT_EQ(Ink(surface).width, 0);
  // Without the module the line height falls back to 11, where this screen otherwise gives 23.
  EXPECT_EQ(TXT_LineHeight(0), 11);
  EXPECT_EQ(TXT_TextWidth(nullptr, "a", 0), 0);
  EXPECT_EQ(TXT_SetOption(2, 120), -1);
  EXPECT_EQ(TXT_GetOption(2), 0);
}

// ---------------------------------------------------------------------------
// Measuring

TEST_F(TxtTest, WidthsAddUpAndEmptyTextIsOneLineHigh) {
  EXPECT_EQ(Width(""), 0);
  EXPECT_EQ(TXT_TextWidth(&context_, nullptr, 0), 0);
  EXPECT_EQ(TXT_TextHeight(&context_, "", 0), TXT_LineHeight(0));
  EXPECT_GT(Width("a"), 0);
  // Widths add up without kerning between letters. Later tests depend on this when they build a
  // limit from pieces of a text.
  EXPECT_EQ(Width("ab"), Width("a") + Width("b"));
  EXPECT_EQ(Width("Time clock"), Width("Time") + Width(" ") + Width("clock"));
  // A count of 0 takes the text up to its NUL; another count is an upper limit, and a NUL before
  // it still ends the text.
  EXPECT_EQ(TXT_TextWidth(&context_, "Time clock", 4), Width("Time"));
  EXPECT_EQ(TXT_TextWidth(&context_, "Time\0clock", 10), Width("Time"));
}

TEST_F(TxtTest, TabsAdvanceToTheNextStops) {
  ASSERT_EQ(DC_Set(&context_, DC_TAG_TAB_SPACING, 20), ERR_NONE);
  EXPECT_EQ(Width("\t"), 20);
  EXPECT_EQ(Width("\t\t"), 40);
  EXPECT_EQ(Width("\tab"), 20 + Width("ab"));
  EXPECT_EQ(Width("a\tb"), 20 + Width("b"));
  // Grows a string until it is past the first stop at 20, so that its tab has to go on to the stop
  // at 40. The assertion below makes sure that it has not passed that one as well.
  std::string pastStop = "W";
  while (Width(pastStop.c_str()) <= 20) pastStop += 'i';
  ASSERT_LT(Width(pastStop.c_str()), 40);
  EXPECT_EQ(Width((pastStop + "\tb").c_str()), 40 + Width("b"));
}

TEST_F(TxtTest, LinesStackAndTrailingLineEndsGoWithoutWrapping) {
  const int32_t line = TXT_LineHeight(0);
  EXPECT_EQ(TXT_TextHeight(&context_, "one\ntwo\r\nthree", 0), 3 * line);
  EXPECT_EQ(TXT_TextWidth(&context_, "one\ntwo\r\nthree", 0), Width("three"));
  // Without a wrap width the line ends at the end of the text add no height; with one, the next
  // check counts the empty last line.
  EXPECT_EQ(TXT_TextHeight(&context_, "one\r\n\n", 0), line);
  EXPECT_EQ(TXT_TextHeight(&context_, "one\n", 0, DC_TAG_WRAP_WIDTH, 400), 2 * line);
  // With a line of 23 pixels, spacing 0 takes one pixel off each line and gives 44 for two lines,
  // while spacing 2 doubles them to 92.
  EXPECT_EQ(TXT_TextHeight(&context_, "a\nb", 0, DC_TAG_LINE_SPACING, 0), 2 * (line - 1));
  EXPECT_EQ(TXT_TextHeight(&context_, "a\nb", 0, DC_TAG_LINE_SPACING, 2), 4 * line);
}

TEST_F(TxtTest, IndentMarkIndentsHalfALineAndIsNotDrawn) {
  // The literal is split because a and b are hex digits and would join the escape. Half of a 23
  // pixel line is 11, and the mark adds this only at the start of the text.
  EXPECT_EQ(Width("\x11" "ab"), TXT_LineHeight(0) / 2 + Width("ab"));
  EXPECT_EQ(Width("a\x11"), Width("a"));
}

// With the log's markers on, the indent marks are symbols anywhere in the
// text, measured like any character.
TEST_F(TxtTest, LogMarkersTakeTheSymbolsRoomInsteadOfIndenting) {
  // Measures with the marker flag added for this call alone, so Width() still measures without it.
  const auto marked = [this](const char* text) {
    return TXT_TextWidth(&context_, text, 0, DC_TAG_ADD_FLAGS, TXT_FLAG_LOG_MARKERS);
  };
  for (const char* marker : {"\x11", "\x12", "\x13"}) {
    const int32_t symbol = marked(marker);
    EXPECT_GT(symbol, 0);
    EXPECT_EQ(marked((std::string(marker) + "ab").c_str()), symbol + Width("ab"));
    EXPECT_EQ(marked((std::string("ab") + marker).c_str()), Width("ab") + symbol) << "not only first";
  }
  EXPECT_EQ(Width("\x11" "ab"), TXT_LineHeight(0) / 2 + Width("ab")) << "without the flag, still an indent";
}

// ---------------------------------------------------------------------------
// Fitting, wrapping and ellipsis

TEST_F(TxtTest, FitCutsAtWholeWordsUnlessTheLineHasNoBreak) {
  // The limit has room for 8 characters. Cutting at words goes back to the 5 of "Hello" and leaves
  // the space out of the width; cutting anywhere keeps the 8.
  const int32_t limit = Width("Hello wo");
  int16_t count = 0, width = 0;
  EXPECT_EQ(TXT_Fit(&context_, "Hello world", 0, limit, true, &count, &width), 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(width, Width("Hello"));
  EXPECT_EQ(TXT_Fit(&context_, "Hello world", 0, limit, false, &count, &width), 0);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(width, limit);
  // There is no place to break, so even the cut at words falls between two letters.
  EXPECT_EQ(TXT_Fit(&context_, "Helloworld", 0, Width("Hellowo"), true, &count, nullptr), 0);
  EXPECT_EQ(count, 7);
  // The result is 1 here because a line end finished the line, and 0 where the limit or the end of
  // room did.
  EXPECT_EQ(TXT_Fit(&context_, "Hello\nworld", 0, Width("Hello"), true, &count, &width), 1);
  EXPECT_EQ(count, 5);
}

TEST_F(TxtTest, BreakAtTabCutsAtTheLastTab) {
  int16_t count = 0;
  ASSERT_EQ(DC_Set(&context_, DC_TAG_TAB_SPACING, 100), ERR_NONE);
  const char* text = "ab\tcdefghijk";
  // The tab reaches 100 and three letters follow, so 6 characters fit. With the flag the line ends
  // before the tab, after 2.
  const int32_t limit = 100 + Width("cde");
  EXPECT_EQ(TXT_Fit(&context_, text, 0, limit, false, &count, nullptr), 0);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(TXT_Fit(&context_, text, 0, limit, false, &count, nullptr, DC_TAG_ADD_FLAGS, TXT_FLAG_BREAK_AT_TAB), 0);
  EXPECT_EQ(count, 2);
}

TEST_F(TxtTest, TwoWordsTooWideEndInEllipsisOrWrap) {
  const char* text = "Hello world";
  // Two pixels short of the whole text, so that it just fails to fit.
  const int32_t limit = Width(text) - 2;
  int16_t width = 0, height = 0;
  // A null surface draws nothing but still fills in the width and height.
  ASSERT_EQ(TXT_DrawText(nullptr, &context_, text, 0, 0, 0, DC_TAG_LINE_WIDTH, limit, DC_TAG_ADD_FLAGS,
                         TXT_FLAG_ELLIPSIS, TXT_TAG_WIDTH_OUT, &width, TXT_TAG_HEIGHT_OUT, &height),
            ERR_NONE);
  EXPECT_LE(width, limit);
  // Wider than the first word with its dots, so letters of the second word are kept: the ellipsis
  // does not cut at words.
  EXPECT_GT(width, Width("Hello..."));
  EXPECT_EQ(height, TXT_LineHeight(0));

  ASSERT_EQ(TXT_DrawText(nullptr, &context_, text, 0, 0, 0, DC_TAG_WRAP_WIDTH, limit, TXT_TAG_WIDTH_OUT, &width,
                         TXT_TAG_HEIGHT_OUT, &height),
            ERR_NONE);
  // The width of wrapped text is that of its widest line.
  EXPECT_EQ(width, std::max(Width("Hello"), Width("world")));
  EXPECT_EQ(height, 2 * TXT_LineHeight(0));
}

TEST_F(TxtTest, WrappedTextStopsAtTheSurfaceBottomWithEllipsis) {
  const int16_t line = TXT_LineHeight(0);
  // Two and a half lines high: the half line must stay empty, so the drawing stops after two.
  Surface* surface = White(200, int16_t(line * 2 + line / 2), 16);
  const char* text = "one two three four five six seven eight nine ten";
  const int32_t wrap = Width("one two three");
  int16_t width = 0, height = 0;
  ASSERT_EQ(TXT_DrawText(surface, &context_, text, 0, 0, 0, DC_TAG_WRAP_WIDTH, wrap, DC_TAG_ADD_FLAGS,
                         TXT_FLAG_ELLIPSIS, TXT_TAG_WIDTH_OUT, &width, TXT_TAG_HEIGHT_OUT, &height),
            ERR_NONE);
  EXPECT_EQ(height, 2 * line);
  EXPECT_LE(width, wrap);
  EXPECT_LE(Ink(surface).x + Ink(surface).width, wrap);
  // The same text measured without a surface has no bottom to stop at and takes four lines.
  EXPECT_EQ(TXT_TextHeight(&context_, text, 0, DC_TAG_WRAP_WIDTH, wrap), 4 * line);
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(TxtTest, BadTagDrawsNothing) {
  Surface* surface = White(60, 30, 16);
  EXPECT_EQ(TXT_DrawText(surface, &context_, "abc", 0, 0, 0, 1, 5), ERR_TXT_BAD_TAG);
  // The bad tag comes after a good one here, and still nothing is drawn: the list is read through
  // before the drawing starts.
  EXPECT_EQ(TXT_DrawText(surface, &context_, "abc", 0, 0, 0, DC_TAG_FONT, 0, 21, 0), ERR_TXT_BAD_TAG);
  EXPECT_EQ(Ink(surface).width, 0);
  EXPECT_EQ(TXT_DrawText(surface, &context_, "abc", 0, 0, 0, 14, 0, 20, 0xFFFF00), ERR_NONE);
  EXPECT_GT(Ink(surface).width, 0);
}

enum class Across { kAtX, kCentre, kCentreLow, kRight };
enum class Down { kAtY, kCentre, kBottom };

struct AlignCase {
  uint32_t flags;
  Across across;
  Down down;
};

// The two centrings lie one pixel apart. A width of 7 starts at x - 4 or, for the low one, at x -
// 3; a width of 8 gives the same two places.
int32_t ExpectedLeft(Across across, int32_t x, int32_t w) {
  switch (across) {
    case Across::kCentre: return x - (w + 1) / 2;
    case Across::kCentreLow: return x - (w - 1) / 2;
    case Across::kRight: return x - w;
    default: return x;
  }
}

// Half the height is rounded down: 23 pixels centred on 60 start at 49.
int32_t ExpectedTop(Down down, int32_t y, int32_t h) {
  if (down == Down::kCentre) return y - h / 2;
  return down == Down::kBottom ? y - h : y;
}

class TxtAlignTest : public TxtTest, public ::testing::WithParamInterface<AlignCase> {};

// The ink of an "H" lies inside its box, whose start the flags move.
TEST_P(TxtAlignTest, FlagsMoveTheTextAroundThePoint) {
  const AlignCase& c = GetParam();
  Surface* surface = White(200, 120, 16);
  const int32_t w = Width("H"), h = TXT_LineHeight(0);
  ASSERT_EQ(TXT_DrawText(surface, &context_, "H", 0, 100, 60, DC_TAG_ADD_FLAGS, c.flags), ERR_NONE);
  const int32_t expectLeft = ExpectedLeft(c.across, 100, w), expectTop = ExpectedTop(c.down, 60, h);
  const GfxRect ink = Ink(surface);
  ASSERT_GT(ink.width, 0);
  // A glyph may leave some columns and rows of its box empty, so the ink is held within bounds and
  // not compared for equality.
  EXPECT_GE(ink.x, expectLeft);
  EXPECT_LE(ink.x + ink.width, expectLeft + w);
  EXPECT_GE(ink.y, expectTop);
  EXPECT_LE(ink.y + ink.height, expectTop + h);
  // The ink must reach past the middle of the box, which a drawing placed too far left would miss.
  EXPECT_GT(ink.x + ink.width, expectLeft + w / 2);
}

// Two combined cases fix which flag wins: the low centring over the plain one, and vertical
// centring over the bottom.
INSTANTIATE_TEST_SUITE_P(Flags, TxtAlignTest,
                         ::testing::Values(AlignCase{0, Across::kAtX, Down::kAtY},
                                           AlignCase{TXT_FLAG_CENTER, Across::kCentre, Down::kAtY},
                                           AlignCase{TXT_FLAG_CENTER_LOW, Across::kCentreLow, Down::kAtY},
                                           AlignCase{TXT_FLAG_CENTER_LOW | TXT_FLAG_CENTER, Across::kCentreLow,
                                                     Down::kAtY},
                                           AlignCase{TXT_FLAG_RIGHT, Across::kRight, Down::kAtY},
                                           AlignCase{TXT_FLAG_CENTER_Y, Across::kAtX, Down::kCentre},
                                           AlignCase{TXT_FLAG_BOTTOM, Across::kAtX, Down::kBottom},
                                           AlignCase{TXT_FLAG_RIGHT | TXT_FLAG_CENTER_Y, Across::kRight,
                                                     Down::kCentre},
                                           AlignCase{TXT_FLAG_CENTER_Y | TXT_FLAG_BOTTOM, Across::kAtX,
                                                     Down::kCentre}));

// The one-bit drawing sets exactly the pixels that the antialiased drawing
// covers by half or more (with a margin for the 5-bit channel).
TEST_F(TxtTest, OneBitSurfaceTakesTheHalfCoveredPixels) {
  Surface* grey = White(120, 30, 16);
  Surface* mono = White(120, 30, 1);
  ASSERT_EQ(TXT_DrawText(grey, &context_, "Quill & ink", 0, 2, 2), ERR_NONE);
  ASSERT_EQ(TXT_DrawText(mono, &context_, "Quill & ink", 0, 2, 2), ERR_NONE);
  int partial = 0, mismatches = 0, inked = 0;
  const uint32_t black1 = GFX_ColorToPixel(GFX_BLACK, 1);
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 120; ++x) {
      // The text is black on white, so the lowest channel serves as the grey level: 0 is fully
      // covered and the paper is near 0xFF.
      const uint32_t level = GFX_PixelToColor(At(grey, x, y), 16, nullptr) & 0xFF;
      const bool set = At(mono, x, y) == black1;
      inked += set;
      partial += level > 0x20 && level < 0xD0;
      // Levels from 0x60 to 0xA0 are near half coverage and are not judged, because five bits
      // cannot place them exactly.
      mismatches += (level < 0x60 && !set) || (level > 0xA0 && set);
    }
  }
  // Makes sure that there was a drawing to compare; two blank surfaces would have no mismatches
  // either.
  EXPECT_GT(inked, 30);
  EXPECT_GT(partial, 0) << "the 16-bit drawing is antialiased";
  EXPECT_EQ(mismatches, 0);
}

TEST_F(TxtTest, SwapDrawsInTheBackgroundColour) {
  Surface* surface = White(60, 30, 16);
  DC_SetForeColor(&context_, 0xFF0000);
  DC_SetBackColor(&context_, 0x0000FF);
  ASSERT_EQ(TXT_DrawText(surface, &context_, "I", 0, 2, 2, DC_TAG_ADD_FLAGS, DC_FLAG_SWAP_COLORS), ERR_NONE);
  bool blue = false, red = false;
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 60; ++x) {
      const uint32_t color = GFX_PixelToColor(At(surface, x, y), 16, nullptr);
      // Blue 0xFF comes back from its five bits as 0xF8.
      blue |= color == 0x0000F8;
      // A low blue part is required too, since white paper and the pale blue edges of the letter
      // also have much red.
      red |= (color & 0xFF0000) > 0x800000 && (color & 0xFF) < 0x80;
    }
  }
  EXPECT_TRUE(blue);
  EXPECT_FALSE(red);
}

TEST_F(TxtTest, SymbolStylesDrawTheMarks) {
  for (char symbol : {char(TXT_SYM_CHECK), char(TXT_SYM_DROP_DOWN), char(TXT_SYM_UP), char(TXT_SYM_DOWN),
                      char(TXT_SYM_CHANGE), char(TXT_SYM_START), char(TXT_SYM_STOP)}) {
    Surface* surface = White(40, 40, 16);
    // The symbol is a character code, so it is drawn as a string of one character.
    const char text[2] = {symbol, 0};
    ASSERT_EQ(TXT_DrawText(surface, &context_, text, 0, 2, 2, DC_TAG_FONT, 3), ERR_NONE);
    const GfxRect ink = Ink(surface);
    EXPECT_GT(ink.width, 2) << int(symbol);
    EXPECT_LE(ink.y + ink.height, 2 + TXT_LineHeight(3)) << int(symbol);
  }
}

}  // namespace

namespace {

class TxtBitmapTest : public TxtTest {
 protected:
  // The test needs a program that contains the bitmap @FIL.
  Bytes Program() override { return ShippedBitmapProgram(); }
};

TEST_F(TxtBitmapTest, InlineBitmapCountsTowardTheLineOnlyWithItsFlag) {
  const char* text = "<BM=@FIL>abc";
  // The tag counts as the 16 pixels of its bitmap and its letters are not measured. Without the
  // closing bracket, two lines below, it is ordinary text.
  EXPECT_EQ(TXT_TextWidth(&context_, text, 0, DC_TAG_ADD_FLAGS, TXT_FLAG_INLINE_BITMAP), 16 + Width("abc"));
  EXPECT_EQ(Width(text), Width("<BM=@FIL>abc"));
  EXPECT_EQ(TXT_TextWidth(&context_, "<bm=@FIL", 0, DC_TAG_ADD_FLAGS, TXT_FLAG_INLINE_BITMAP), Width("<bm=@FIL"));
  Surface* surface = White(100, 40, 16);
  ASSERT_EQ(TXT_DrawText(surface, &context_, "<bm=@FIL>", 0, 10, 5, DC_TAG_ADD_FLAGS, TXT_FLAG_INLINE_BITMAP),
            ERR_NONE);
  const GfxRect ink = Ink(surface);
  EXPECT_GE(ink.x, 10);
  // Drawn from x = 10, a bitmap 16 wide ends at 26.
  EXPECT_LE(ink.x + ink.width, 26);
  EXPECT_GT(ink.width, 4);
}

// The leftmost inked column of screen rows [top, top + height); -1 when the
// band is blank.
int32_t FirstInkIn(const Surface* screen, int32_t top, int32_t height) {
  const uint32_t white = GFX_ColorToPixel(GFX_WHITE, screen->depth);
  int32_t first = -1;
  // Rows beyond the bottom of the screen are left out, so a band may hang over the edge.
  for (int32_t y = top; y < top + height && y < SURF_PixelHeight(screen); ++y) {
    for (int32_t x = 0; x < SURF_PixelWidth(screen); ++x) {
      if (SURF_PixelGet(screen, x, y) != white && (first < 0 || x < first)) first = x;
    }
  }
  return first;
}

TEST_F(TxtTest, DebugLinesGoOnTheScreenOneBelowTheOtherAndWrapToTheTop) {
  Surface* screen = nullptr;
  ASSERT_EQ(SURF_Screen(&screen), ERR_NONE);
  FillAll(screen, GFX_ColorToPixel(GFX_WHITE, screen->depth));
  // The height of one debug row; at a density of 512 it is 22 pixels.
  const int32_t lineHeight = 11 * GFX_SystemDensity() / 256;
  int16_t rows = 0;
  ASSERT_EQ(DBG_ChannelInfo(FCC("SCRN"), nullptr, nullptr, nullptr, nullptr, &rows, nullptr), ERR_NONE);
  ASSERT_GT(rows, 2);

  EXPECT_EQ(DBG_Print(FCC("SCRN"), 4, 0, 0, "line %d", 1), ERR_NONE);
  // Row -1 means the row after the one printed last. The 4 of the call before leaves at least 20
  // pixels blank at the left, and the -3 here starts further left than that.
  EXPECT_EQ(DBG_Print(FCC("SCRN"), -3, 0, -1, "below"), ERR_NONE);
  EXPECT_GE(FirstInkIn(screen, 0, lineHeight), 20);
  EXPECT_GE(FirstInkIn(screen, lineHeight, lineHeight), 0);
  EXPECT_LT(FirstInkIn(screen, lineHeight, lineHeight), 20);
  EXPECT_EQ(FirstInkIn(screen, 2 * lineHeight, lineHeight), -1);

  // Cleared again, so that ink found in the top row can only come from the wrapped line.
  FillAll(screen, GFX_ColorToPixel(GFX_WHITE, screen->depth));
  // rows - 1 is the last row, so the row after it is the first one again.
  EXPECT_EQ(DBG_Print(FCC("SCRN"), 0, 0, int16_t(rows - 1), "last"), ERR_NONE);
  EXPECT_EQ(DBG_Print(FCC("SCRN"), 0, 0, -1, "top again"), ERR_NONE);
  EXPECT_GE(FirstInkIn(screen, 0, lineHeight), 0);
  SURF_Free(&screen);
}

TEST_F(TxtTest, NumberLabelsAreMeasuredInTheirFontStyle) {
  // The number module gets its text width through this measure, which must agree with what the
  // text module measures itself.
  const NumTextMeasure measure = TXT_NumberMeasure();
  const DecimalNumber value = {12345, -2, 0, 10};
  // Two styles are tried because a measure that ignored the style could still agree on one of
  // them.
  for (const int32_t style : {0, 2}) {
    char label[32];
    int16_t width = -1;
    ASSERT_EQ(NUM_Label(&value, 2, label, sizeof label, &width, style, 0, "$", nullptr, &measure), 0);
    EXPECT_EQ(width, TXT_TextWidth(nullptr, label, 0, DC_TAG_FONT, style)) << label;
    EXPECT_GT(width, 0);
  }
}

}  // namespace
