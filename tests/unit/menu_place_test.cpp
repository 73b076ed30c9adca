// Where the menus stand: the bar along the bottom, titles from the right,
// the pull-down above the bar, kept inside the screen.
#include <gtest/gtest.h>

#include "gui/menu/menu.h"

namespace {

ResMenu Menu(int16_t titleLeft, int16_t titleWidth, int16_t width, uint16_t items) {
  ResMenu menu{};
  menu.title = "T";
  menu.itemCount = items;
  menu.width = width;
  menu.titleLeft = titleLeft;
  menu.titleWidth = titleWidth;
  return menu;
}

struct PlaceCase {
  const char* what;
  ResMenu menu;
  int32_t separators, width, height, units, lineHeight;
  GuiMenuRect title, pulldown;
};

const PlaceCase kCases[] = {
    // 144 * 384 / 256 = 216: moved left so that its right edge is 3 inside.
    {"wide pull-down at 240", Menu(0, 28, 144, 3), 0, 240, 320, 384, 11, {198, 306, 42, 14}, {21, 272, 216, 33}},
    {"separators are 5 units", Menu(28, 28, 80, 4), 2, 240, 320, 384, 11, {156, 306, 42, 14}, {117, 269, 120, 36}},
    {"at the reference scale", Menu(0, 40, 64, 2), 0, 160, 160, 256, 10, {120, 147, 40, 13}, {93, 126, 64, 20}},
    {"no wider than the screen less 5", Menu(0, 40, 300, 1), 0, 160, 160, 256, 10, {120, 147, 40, 13}, {2, 136, 155, 10}},
    {"a far-left title keeps x 2", Menu(150, 20, 20, 1), 0, 160, 160, 256, 10, {-10, 147, 20, 13}, {2, 136, 20, 10}},
};

TEST(MenuPlaceTest, PlacesTitlesAndPulldowns) {
  for (const PlaceCase& c : kCases) {
    const GuiMenuPlace place = GUI_MenuPlace(c.menu, c.separators, c.width, c.height, c.units, c.lineHeight);
    EXPECT_EQ(place.bar.x, 0) << c.what;
    EXPECT_EQ(place.bar.y, c.height - (c.lineHeight + 3)) << c.what;
    EXPECT_EQ(place.bar.w, c.width) << c.what;
    const GuiMenuRect got[] = {place.title, place.pulldown};
    const GuiMenuRect want[] = {c.title, c.pulldown};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(got[i].x, want[i].x) << c.what << " rect " << i;
      EXPECT_EQ(got[i].y, want[i].y) << c.what << " rect " << i;
      EXPECT_EQ(got[i].w, want[i].w) << c.what << " rect " << i;
      EXPECT_EQ(got[i].h, want[i].h) << c.what << " rect " << i;
    }
    // The pull-down's bottom edge lies one pixel above the bar.
    EXPECT_EQ(place.pulldown.y + place.pulldown.h, place.bar.y - 1) << c.what;
  }
}

// Large text on a large screen: the texts' widths win over the stored
// ones, and a widened title pushes the titles left of it further left.
TEST(MenuPlaceTest, TextsWiderThanTheStoredWidthsWidenTitleAndPulldown) {
  GuiMenuNeeds needs;
  needs.titleWidth = 90;
  needs.pulldownWidth = 300;
  needs.titleRightMost = 520;
  // Stored: title 28 wide at 28 from the right, pull-down 80: 84 and 240
  // pixels at U 768 on a 640-pixel screen.
  const GuiMenuPlace place = GUI_MenuPlace(Menu(28, 28, 80, 2), 0, 640, 480, 768, 30, needs);
  EXPECT_EQ(place.title.w, 90);
  EXPECT_EQ(place.title.x, 520 - 90);
  EXPECT_EQ(place.pulldown.w, 300);
  EXPECT_EQ(place.pulldown.x, 640 - 3 - 300);
  // Needs below the stored widths change nothing.
  const GuiMenuPlace stored = GUI_MenuPlace(Menu(28, 28, 80, 2), 0, 640, 480, 768, 30, GuiMenuNeeds{10, 10});
  EXPECT_EQ(stored.title.w, 84);
  EXPECT_EQ(stored.title.x, 640 - 168);
  EXPECT_EQ(stored.pulldown.w, 240);
}

}  // namespace
