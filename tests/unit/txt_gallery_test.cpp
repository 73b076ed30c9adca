// The text pages of the gallery: every font style at 100 and 150 percent,
// and the layout flags, for people to look at. They are written into the
// folder that QLM_GALLERY names and skipped without it:
//
//   QLM_GALLERY=build/gallery build/tests/unit_tests --gtest_filter='TxtGallery*'
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/color.h"
#include "graphics/lines.h"
#include "graphics/pixels.h"
#include "graphics/rects.h"
#include "gallery.h"
#include "txt_fixture.h"

namespace {

namespace fs = std::filesystem;

// The fixture swaps in the shipped bitmap program because the layout page draws an inline bitmap
// by name, and that name has to resolve to a picture.
class TxtGalleryTest : public GalleryTest<TxtTest> {
 protected:
  Bytes Program() override { return ShippedBitmapProgram(); }
};

// Styles 3 to 5 hold marks in place of letters; the height cases in the text tests expect a font
// height of 0 for all three.
bool IsSymbolStyle(uint32_t style) { return style >= 3 && style <= 5; }

// Symbol styles get their label in style 0, then their marks.
void DrawStyles(Surface* surface, DrawContext* context) {
  // A hex escape takes every hex digit that follows it, so each one here is followed by a space or
  // by a letter beyond f. Both strings need exactly one %u, since either may become the format
  // below.
  const char* sample = "Style %u: Quillometer \x80 12.50 \x95 d\xE9j\xE0 vu";
  const char* symbols = "Style %u: \x11 \x12 \x13 c d u v l r";
  int16_t y = 4;
  for (uint32_t style = 0; style <= TXT_STYLE_LAST; ++style) {
    char line[80];
    std::snprintf(line, sizeof line, IsSymbolStyle(style) ? symbols : sample, style);
    if (IsSymbolStyle(style)) {
      const std::string label = "Style " + std::to_string(style) + ":";
      TXT_DrawText(surface, context, label.c_str(), 0, 4, y);
      // The label must match the start of the format byte for byte. For style 3, "Style 3:" is 8
      // bytes long, so line + 8 skips it and leaves the space and the marks. They start 4 pixels
      // after the label, which itself starts at x = 4.
      TXT_DrawText(surface, context, line + label.size(), 0, int16_t(8 + TXT_TextWidth(context, label.c_str(), 0)), y,
                   DC_TAG_FONT, style);
    } else {
      TXT_DrawText(surface, context, line, 0, 4, y, DC_TAG_FONT, style);
    }
    y = int16_t(y + TXT_LineHeight(style) + 4);
  }
}

TEST_F(TxtGalleryTest, EveryStyleAtBothSizes) {
  for (int32_t percent : {100, 150}) {
    // The size is set before any drawing because both the glyphs and the line heights that space
    // the rows follow it.
    ASSERT_EQ(TXT_SetOption(2, percent), 0);
    for (int16_t depth : {1, 8, 16}) {
      Surface* surface = White(480, 480, depth);
      DrawStyles(surface, &context_);
      GalleryWritePng(surface, folder_ / ("text-styles-" + std::to_string(percent) + "-" + std::to_string(depth) + "bit.png"));
    }
  }
}

TEST_F(TxtGalleryTest, LayoutFlags) {
  Surface* surface = White(480, 400, 16);
  const char* words = "Time clock and expense log: the wrapped text breaks at words, the last line ends in dots";
  GFX_FrameRect(surface, nullptr, 10, 10, 200, 100, 0xCCCCCC, 0);
  // The text starts at the frame's corner and wraps at the frame's width, so a line that runs too
  // far would cross the right edge.
  TXT_DrawText(surface, &context_, words, 0, 10, 10, DC_TAG_WRAP_WIDTH, 200);
  TXT_DrawText(surface, &context_, words, 0, 250, 10, DC_TAG_LINE_WIDTH, 200, DC_TAG_ADD_FLAGS, TXT_FLAG_ELLIPSIS);
  TXT_DrawText(surface, &context_, "Right\naligned", 0, 470, 60, DC_TAG_ADD_FLAGS, TXT_FLAG_RIGHT,
               DC_TAG_FORE_COLOR, 0xCC0000);
  TXT_DrawText(surface, &context_, "Centred\non the cross", 0, 350, 200, DC_TAG_ADD_FLAGS,
               TXT_FLAG_CENTER | TXT_FLAG_CENTER_Y, DC_TAG_FORE_COLOR, 0x0000CC);
  // The two lines cross at (350, 200), the very point the text above is centred on, so an error in
  // either direction shows.
  GFX_Line(surface, nullptr, 340, 200, 360, 200, 0x00AA00, 0);
  GFX_Line(surface, nullptr, 350, 190, 350, 210, 0x00AA00, 0);
  TXT_DrawText(surface, &context_, "Tab\tstops\tevery\t60", 0, 10, 250, DC_TAG_TAB_SPACING, 60);
  TXT_DrawText(surface, &context_, "\x11Indented change\n\x12Indented start", 0, 10, 290);
  TXT_DrawText(surface, &context_, "<bm=@FOL>Inline folder bitmap", 0, 250, 290, DC_TAG_ADD_FLAGS,
               TXT_FLAG_INLINE_BITMAP);
  // The block is filled before the text is drawn, as filling it afterwards would cover the
  // letters.
  GFX_EraseRect(surface, nullptr, 10, 340, 300, 40, 0x003366, 0);
  TXT_DrawText(surface, &context_, "Swapped colours", 0, 20, 345, DC_TAG_ADD_FLAGS, DC_FLAG_SWAP_COLORS);
  GalleryWritePng(surface, folder_ / "text-layout-16bit.png");
}

}  // namespace
