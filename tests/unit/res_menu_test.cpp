/*
 * Builds menu bars byte by byte from a short description and checks that RES_MenuCount,
 * RES_MenuRead and RES_MenuItemRead give the same menus back. A second test damages one place of a
 * good bar, or shortens its stated size, and checks which of the three calls still succeed. The
 * readers get only a pointer and a size, so no library start is needed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file/resource.h"
#include "res_stream.h"

namespace {

struct Item {
  uint16_t command;
  char shortcut;
  std::string text;
};
struct Menu {
  std::string title;
  std::vector<Item> items;
};

// Lays out a menu bar as the Palm menu-bar resource: header, pull-downs,
// items, then the strings, every pointer an offset from the start.
Bytes MenuBar(const std::vector<Menu>& menus) {
  Bytes header(32, 0);
  header[18] = header[19] = 0xFF;  // current menu -1
  header[26] = uint8_t(menus.size() >> 8);
  header[27] = uint8_t(menus.size());
  size_t itemCount = 0;
  for (const Menu& menu : menus) itemCount += menu.items.size();
  // The section sizes are known beforehand, so offsets can be written in one pass. For kMainBar
  // the items start at 32 + 2 * 34 = 100 and the strings at 100 + 4 * 8 = 132.
  uint32_t itemsAt = uint32_t(32 + 34 * menus.size());
  uint32_t stringsAt = itemsAt + uint32_t(8 * itemCount);
  Bytes pullDowns, items, strings;
  // Appends a text with its NUL and returns its offset in the finished body. In kMainBar "Tools"
  // gets 132 and "Exit" 138.
  auto addString = [&](const std::string& text) {
    const uint32_t at = stringsAt + uint32_t(strings.size());
    strings.insert(strings.end(), text.begin(), text.end());
    strings.push_back(0);
    return at;
  };
  int16_t left = 0;
  for (const Menu& menu : menus) {
    // A pull-down takes 34 bytes: 4 zero bytes, its bounds (8), 4 zero bytes, the title's bounds
    // (8), then the title offset at 24, the item count at 28 and the items offset at 30. The
    // damage cases rely on these positions.
    PutBe32(pullDowns, 0);
    for (int16_t value : {left, int16_t(14), int16_t(80), int16_t(12 * menu.items.size())}) PutBe16(pullDowns, uint16_t(value));
    PutBe32(pullDowns, 0);
    for (int16_t value : {left, int16_t(0), int16_t(40), int16_t(12)}) PutBe16(pullDowns, uint16_t(value));
    PutBe32(pullDowns, addString(menu.title));
    PutBe16(pullDowns, uint16_t(menu.items.size()));
    PutBe32(pullDowns, itemsAt);
    for (const Item& item : menu.items) {
      PutBe16(items, item.command);
      items.push_back(uint8_t(item.shortcut));
      items.push_back(0);
      PutBe32(items, addString(item.text));
    }
    // Items of all menus lie in one run, so the second menu of kMainBar starts at 100 + 3 * 8 =
    // 124.
    itemsAt += uint32_t(8 * menu.items.size());
    // Titles are 40 wide, so the next one starts at the right edge of this one.
    left += 40;
  }
  Bytes out = header;
  out.insert(out.end(), pullDowns.begin(), pullDowns.end());
  out.insert(out.end(), items.begin(), items.end());
  out.insert(out.end(), strings.begin(), strings.end());
  return out;
}

const std::vector<Menu> kMainBar = {
    {"Tools", {{33, 0, "Exit"}, {34, 0, "-"}, {35, 'E', "Purge log entries..."}}},
    {"Options", {{40, 'R', "Preferences..."}}},
};

TEST(ResMenuTest, ReadsMenusAndItems) {
  const Bytes bar = MenuBar(kMainBar);
  ASSERT_EQ(RES_MenuCount(bar.data(), uint32_t(bar.size())), 2);

  ResMenu menu{};
  ASSERT_TRUE(RES_MenuRead(bar.data(), uint32_t(bar.size()), 1, &menu));
  EXPECT_STREQ(menu.title, "Options");
  EXPECT_EQ(menu.itemCount, 1);
  EXPECT_EQ(menu.left, 40);
  EXPECT_EQ(menu.width, 80);
  EXPECT_EQ(menu.titleLeft, 40);
  EXPECT_EQ(menu.titleWidth, 40);
  for (uint16_t m = 0; m < kMainBar.size(); ++m) {
    for (uint16_t i = 0; i < kMainBar[m].items.size(); ++i) {
      ResMenuItem item{};
      ASSERT_TRUE(RES_MenuItemRead(bar.data(), uint32_t(bar.size()), m, i, &item));
      EXPECT_EQ(item.command, kMainBar[m].items[i].command);
      EXPECT_EQ(item.shortcut, uint8_t(kMainBar[m].items[i].shortcut));
      EXPECT_EQ(item.text, kMainBar[m].items[i].text);
    }
  }
  ResMenuItem item{};
  // Menu 1 has one item and the bar two menus, so these are the first indexes past the end.
  EXPECT_FALSE(RES_MenuItemRead(bar.data(), uint32_t(bar.size()), 1, 1, &item));
  EXPECT_FALSE(RES_MenuRead(bar.data(), uint32_t(bar.size()), 2, &menu));
}

// Each case damages the main bar, then reads menu 0 and one item.
struct BarDamage {
  const char* what;
  // Changes bytes in place or lowers the size. The vector keeps its length, so a shortened bar
  // still has its old bytes behind the stated end.
  void (*damage)(Bytes& bar, uint32_t* size);
  int32_t menus;  // what RES_MenuCount says
  bool menuRead;
  uint16_t menu, item;
  bool itemRead;
};

// The intact bar is 189 bytes long. Nine menus would need 32 + 9 * 34 = 338. An items offset of
// 0xFFFFFFF0 plus 24 bytes of items wraps to 8 in 32 bits, so a plain sum would look valid. Offset
// 32 + 2 * 34 + 4 = 104 is the text offset of the first item. One byte less cuts only the NUL of
// "Preferences...".
const BarDamage kBarDamage[] = {
    {"menu count past the body", [](Bytes& bar, uint32_t*) { bar[27] = 9; }, -1, false, 0, 0, false},
    {"cut inside the header", [](Bytes&, uint32_t* size) { *size = 20; }, -1, false, 0, 0, false},
    {"title outside the body", [](Bytes& bar, uint32_t*) { SetBe32(bar, 32 + 24, 0x10000); }, 2, false, 0, 0, false},
    {"items outside the body", [](Bytes& bar, uint32_t*) { SetBe32(bar, 32 + 30, 0xFFFFFFF0); }, 2, false, 0, 0,
     false},
    {"item text outside the body", [](Bytes& bar, uint32_t*) { SetBe32(bar, 32 + 2 * 34 + 4, 0x7FFFFFFF); }, 2, true,
     0, 0, false},
    {"last text without its NUL", [](Bytes&, uint32_t* size) { --*size; }, 2, true, 1, 0, false},
    {"earlier texts still read", [](Bytes&, uint32_t* size) { --*size; }, 2, true, 0, 2, true},
};

TEST(ResMenuTest, DamagedBarsFailCleanly) {
  for (const BarDamage& d : kBarDamage) {
    Bytes bar = MenuBar(kMainBar);
    uint32_t size = uint32_t(bar.size());
    d.damage(bar, &size);
    EXPECT_EQ(RES_MenuCount(bar.data(), size), d.menus) << d.what;
    ResMenu menu{};
    EXPECT_EQ(RES_MenuRead(bar.data(), size, 0, &menu), d.menuRead) << d.what;
    ResMenuItem item{};
    EXPECT_EQ(RES_MenuItemRead(bar.data(), size, d.menu, d.item, &item), d.itemRead) << d.what;
  }
  EXPECT_EQ(RES_MenuCount(nullptr, 100), -1);
}

}  // namespace
