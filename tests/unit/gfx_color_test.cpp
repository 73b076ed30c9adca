// Colours to pixels and back at every depth, the system palette, and the
// draw context's precomputed values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>

#include "graphics/color.h"
#include "graphics/drawcontext.h"
#include "graphics/graphics.h"
#include "plat/platform.h"
#include "platform_start.h"

namespace {

// One conversion: a 0xRRGGBB colour, the depth in bits per pixel, and the pixel value expected for
// it.
struct ColorCase {
  uint32_t color;
  int16_t depth;
  uint32_t pixel;
};

class GfxColorToPixelTest : public testing::TestWithParam<ColorCase> {};

TEST_P(GfxColorToPixelTest, FollowsTheDepthsRule) {
  const ColorCase& c = GetParam();
  EXPECT_EQ(GFX_ColorToPixel(c.color, c.depth), c.pixel) << std::hex << c.color << " at " << std::dec << c.depth;
}

// Grey depths count from white, so 0x808080 at 4 bits is 15 - 8 = 7. At 16 bits, 0xFF8040 keeps
// 31, 16 and 8, and 31 * 1024 + 16 * 32 + 8 is 0x7E08. In the 8-bit cube one step down costs 1 for
// green, 6 for blue and 18 for red, so 0x336699 is 3 + 2 * 6 + 4 * 18 = 87. A near-black that is
// not grey, such as 0x000001, goes to the darkest cube entry 215, while grey 0x010101 goes to
// black at 255.
INSTANTIATE_TEST_SUITE_P(Edges, GfxColorToPixelTest,
                         testing::Values(
                             // 8 bits: cube colours, greys of the grey table, black and white.
                             ColorCase{0xFF0000, 8, 125}, ColorCase{0x808080, 8, 220}, ColorCase{0xC0C0C0, 8, 25},
                             ColorCase{0x010101, 8, 255}, ColorCase{0xFFFFFF, 8, 0}, ColorCase{0x000000, 8, 255},
                             ColorCase{0x000001, 8, 215}, ColorCase{0x336699, 8, 87}, ColorCase{0x0F0F0F, 8, 255},
                             ColorCase{0x101010, 8, 215},
                             // 1, 2 and 4 bits: grey levels from the sum, on both sides of each threshold.
                             ColorCase{0x808080, 1, 0}, ColorCase{0x7F7F7F, 1, 1}, ColorCase{0xFFFFFF, 1, 0},
                             ColorCase{0x000000, 1, 1}, ColorCase{0x808080, 2, 1}, ColorCase{0x404040, 2, 2},
                             ColorCase{0x3F3F3F, 2, 3}, ColorCase{0xFFFFFF, 2, 0}, ColorCase{0x808080, 4, 7},
                             ColorCase{0x000000, 4, 15}, ColorCase{0x101010, 4, 14}, ColorCase{0xFFFFFF, 4, 0},
                             // 16 bits: the top five bits of each byte.
                             ColorCase{0xFF8040, 16, 0x7E08}, ColorCase{0xFFFFFF, 16, 0x7FFF},
                             ColorCase{0x070707, 16, 0},
                             // The colour's high byte takes no part.
                             ColorCase{0xAB000000, 8, 255}, ColorCase{0x12FFFFFF, 16, 0x7FFF},
                             // No surface has 3 or 32 bits.
                             ColorCase{0x123456, 3, 0}, ColorCase{0x123456, 32, 0}));

// The reverse direction: a pixel value, its depth and the colour it should stand for.
struct PixelCase {
  uint32_t pixel;
  int16_t depth;
  uint32_t color;
};

class GfxPixelToColorTest : public testing::TestWithParam<PixelCase> {};

TEST_P(GfxPixelToColorTest, FollowsTheDepthsRule) {
  const PixelCase& c = GetParam();
  // No palette is passed, so an 8-bit value cannot be looked up and comes back unchanged, as the
  // 200 case expects.
  EXPECT_EQ(GFX_PixelToColor(c.pixel, c.depth, nullptr), c.color) << c.pixel << " at " << c.depth;
}

// Greys are spread over the full range: value 5 at 4 bits is (15 - 5) * 0x11 = 0xAA. At 16 bits
// each field returns to the top five bits of its byte with the low three clear, so white becomes
// 0xF8F8F8, and the sixteenth bit is ignored.
INSTANTIATE_TEST_SUITE_P(Edges, GfxPixelToColorTest,
                         testing::Values(PixelCase{0, 1, 0xFFFFFF}, PixelCase{1, 1, 0x000000},
                                         PixelCase{1, 2, 0xAAAAAA}, PixelCase{2, 2, 0x555555},
                                         PixelCase{5, 4, 0xAAAAAA}, PixelCase{15, 4, 0}, PixelCase{0, 4, 0xFFFFFF},
                                         PixelCase{0x7E08, 16, 0xF88040}, PixelCase{0x7FFF, 16, 0xF8F8F8},
                                         PixelCase{0xFFFF, 16, 0xF8F8F8}, PixelCase{200, 8, 200}));

TEST(GfxPaletteTest, EveryCubeColourMapsBackToItsOwnIndex) {
  const uint32_t* palette = GFX_SystemPalette();
  // The round trip is asked only of the 216 cube entries; the black entries from 230 on share one
  // colour, so they could not all map back to themselves.
  for (uint32_t index = 0; index < 216; ++index) {
    EXPECT_EQ(GFX_ColorToPixel(palette[index], 8), index) << std::hex << palette[index];
    EXPECT_EQ(GFX_PixelToColor(index, 8, palette), palette[index]);
  }
}

TEST(GfxPaletteTest, HoldsTheCubeGreysAndDarkColoursInOrder) {
  const uint32_t* palette = GFX_SystemPalette();
  EXPECT_EQ(palette[0], 0xFFFFFFu);
  EXPECT_EQ(palette[1], 0xFFCCFFu);   // green steps first
  EXPECT_EQ(palette[6], 0xFFFFCCu);   // then blue
  EXPECT_EQ(palette[18], 0xCCFFFFu);  // then red
  // The three darker blue steps come after all reds of the three lighter ones, that is from 108
  // on: 108 + 2 * 6 + 5 = 125.
  EXPECT_EQ(palette[125], 0xFF1111u);
  EXPECT_EQ(palette[215], 0x111111u);
  const uint32_t rest[] = {0x222222, 0x444444, 0x555555, 0x777777, 0x888888, 0xAAAAAA, 0xBBBBBB,
                           0xDDDDDD, 0xEEEEEE, 0xCCCCCC, 0x880000, 0x880088, 0x008800, 0x008888};
  for (uint32_t i = 0; i < std::size(rest); ++i) EXPECT_EQ(palette[216 + i], rest[i]) << 216 + i;
  for (uint32_t index = 230; index < 256; ++index) EXPECT_EQ(palette[index], 0u) << index;
}

TEST(GfxPaletteTest, EveryGreyGoesToTheEntryOfItsSixteenth) {
  const uint32_t* palette = GFX_SystemPalette();
  for (uint32_t level = 1; level < 256; ++level) {
    // Multiplying by 0x010101 puts the level into all three bytes, which makes the colour a grey.
    const uint32_t shown = palette[GFX_ColorToPixel(level * 0x010101, 8)];
    // Level 0x80 is in sixteenth 8 and must show as 8 * 0x11 = 0x88. Levels below 16 must show as
    // black.
    EXPECT_EQ(shown & 0xFF, level / 16 * 0x11) << level;
  }
}

TEST(GfxPaletteTest, GreysNarrowAndWidenThroughTheirColours) {
  // A grey level turned into its colour gives the same level back at every
  // grey depth, and a deeper grey of the same colour.
  for (int16_t depth : {1, 2, 4}) {
    for (uint32_t value = 0; value < (1u << depth); ++value) {
      const uint32_t color = GFX_PixelToColor(value, depth, nullptr);
      EXPECT_EQ(GFX_ColorToPixel(color, depth), value) << depth;
      // Both scales start at white, so a value grows by the ratio of their top values: 1 at 2 bits
      // becomes 1 * (15 / 3) = 5 at 4 bits.
      EXPECT_EQ(GFX_ColorToPixel(color, 4), value * (15 / ((1u << depth) - 1))) << depth;
    }
  }
}

class DrawContextTest : public testing::Test {
 protected:
  // The tab spacing depends on the system density, so each test here starts from a known screen
  // size. The tests count -1 as a successful start, and a failed assertion keeps the test body
  // from running.
  void SetUp() override { ASSERT_EQ(StartPlatform({"--screen", "240x320"}), -1); }
  // Goes back to the headless platform so that tests after this one do not inherit the screen
  // chosen here.
  void TearDown() override { PLAT_InitHeadless(); }
};

TEST_F(DrawContextTest, ResetGivesBlackOnWhiteAtEveryDepth) {
  DrawContext context;
  // Filling the context with a non-zero pattern first reveals any checked field that DC_Reset does
  // not set.
  std::memset(&context, 0xA5, sizeof context);
  DC_Reset(&context);
  EXPECT_EQ(context.foreColor, 0u);
  EXPECT_EQ(context.backColor, 0xFFFFFFu);
  EXPECT_EQ(context.fore.index8, 255);
  EXPECT_EQ(context.back.index8, 0);
  EXPECT_EQ(context.fore.value4, 15);
  EXPECT_EQ(context.back.value4, 0);
  EXPECT_EQ(context.fore.value2, 3);
  EXPECT_EQ(context.back.value2, 0);
  EXPECT_EQ(context.fore.value1, 1);
  EXPECT_EQ(context.back.value1, 0);
  EXPECT_EQ(context.fore.grey8, 0);
  EXPECT_EQ(context.back.grey8, 255);
  EXPECT_EQ(context.fore.rgb555, 0);
  // White after a reset has all sixteen bits set, unlike the 0x7FFF that GFX_ColorToPixel gives.
  // Both read back as the same colour, since the top bit takes no part.
  EXPECT_EQ(context.back.rgb555, 0xFFFF);
  EXPECT_EQ(context.flags, 0u);
  EXPECT_EQ(context.pattern, 0);
  EXPECT_EQ(context.tabSpacing, 20);  // the 240-pixel screen has the standard density
}

TEST_F(DrawContextTest, TabSpacingFollowsTheSystemDensity) {
  // Starts the platform a second time, over the 240-pixel one from SetUp. Twice the width doubles
  // the density and with it the spacing, from 20 to 40.
  ASSERT_EQ(StartPlatform({"--screen", "480x640"}), -1);
  DrawContext context;
  DC_Reset(&context);
  EXPECT_EQ(context.tabSpacing, 40);
}

TEST_F(DrawContextTest, ColoursStoreTheirPixelValuesForEveryDepth) {
  DrawContext context;
  DC_Reset(&context);
  DC_SetForeColor(&context, 0xFF8040);
  DC_SetBackColor(&context, 0x808080);
  EXPECT_EQ(context.foreColor, 0xFF8040u);
  EXPECT_EQ(context.fore.rgb555, 0x7E08);
  EXPECT_EQ(context.fore.index8, GFX_ColorToPixel(0xFF8040, 8));
  // The grey is the plain average of the three bytes: (255 + 128 + 64) / 3 = 149.
  EXPECT_EQ(context.fore.grey8, (0xFF + 0x80 + 0x40) / 3);
  EXPECT_EQ(context.back.index8, 220);
  EXPECT_EQ(context.back.value1, 0);
  EXPECT_EQ(context.back.value2, 1);
  EXPECT_EQ(context.back.value4, 7);
  DC_SetForeColor(&context, GFX_COLOR_CONTEXT);  // "the context's colour" changes nothing
  EXPECT_EQ(context.foreColor, 0xFF8040u);
}

TEST_F(DrawContextTest, SetAppliesTheAttributeTags) {
  DrawContext context;
  DC_Reset(&context);
  EXPECT_EQ(DC_Set(&context, DC_TAG_FONT, 6), ERR_NONE);
  EXPECT_EQ(DC_Set(&context, DC_TAG_FORE_COLOR, 0x0000FF), ERR_NONE);
  // Setting a wrap width also turns on DC_FLAG_WRAP, which is why the flags checked below hold
  // more than the 0x20 added by the next call.
  EXPECT_EQ(DC_Set(&context, DC_TAG_WRAP_WIDTH, 120), ERR_NONE);
  EXPECT_EQ(DC_Set(&context, DC_TAG_ADD_FLAGS, 0x20), ERR_NONE);
  EXPECT_EQ(DC_Set(&context, DC_TAG_LINE_WIDTH, 90), ERR_NONE);
  EXPECT_EQ(DC_Set(&context, DC_TAG_LINE_SPACING, 2), ERR_NONE);
  EXPECT_EQ(DC_Set(&context, DC_TAG_TAB_SPACING, 33), ERR_NONE);
  EXPECT_EQ(context.font, 6u);
  EXPECT_EQ(context.fore.rgb555, 0x001F);
  EXPECT_EQ(context.wrapWidth, 120);
  EXPECT_EQ(context.flags, uint32_t(DC_FLAG_WRAP | 0x20));
  EXPECT_EQ(context.lineWidth, 90);
  EXPECT_EQ(context.lineSpacing, 2);
  EXPECT_EQ(context.tabSpacing, 33);

  const DrawContext before = context;
  EXPECT_EQ(DC_Set(&context, 1, 5), ERR_DC_BAD_TAG);
  EXPECT_EQ(DC_Set(&context, 9, 5), ERR_DC_BAD_TAG);
  // Comparing the whole struct shows that a refused tag changes no field at all.
  EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);
  EXPECT_EQ(DC_Set(nullptr, DC_TAG_FONT, 1), ERR_GFX_BAD_ARGUMENT);
}

}  // namespace
