// The one table of keys both backends use: which name is which key, and
// which character each key gives with which modifiers.
#include <gtest/gtest.h>

#include "plat/backend.h"

namespace {

TEST(PlatKeysTest, NamesFindTheirKeysCaseAside) {
  struct Case {
    const char* name;
    uint32_t virtualKey;
  };
  const Case cases[] = {{"Enter", PLAT_VK_RETURN}, {"return", PLAT_VK_RETURN}, {"ESC", PLAT_VK_ESCAPE},
                        {"f5", PLAT_VK_F5},        {"a", 'A'},                 {"Z", 'Z'},
                        {"7", '7'},                {"Hyper", 0},               {"", 0},
                        {"ab", 0},                 {"-", 0}};
  for (const Case& key : cases) EXPECT_EQ(PLAT_KeyByName(key.name), key.virtualKey) << key.name;
}

TEST(PlatKeysTest, EachKeyGivesItsCharacter) {
  struct Case {
    uint32_t virtualKey, modifiers;
    uint32_t character, typed;  // beside the key event on any layout; typed on a US layout
  };
  const Case cases[] = {
      {PLAT_VK_BACK, 0, 8, 0},
      {PLAT_VK_TAB, PLAT_MOD_SHIFT, 9, 0},
      {PLAT_VK_RETURN, PLAT_MOD_CONTROL, 13, 0},
      {PLAT_VK_ESCAPE, 0, 27, 0},
      {'S', PLAT_MOD_CONTROL, 19, 0},
      {'A', PLAT_MOD_CONTROL | PLAT_MOD_SHIFT, 1, 0},
      {'A', 0, 0, 'a'},
      {'A', PLAT_MOD_SHIFT, 0, 'A'},
      {'A', PLAT_MOD_ALT, 0, 0},
      {'4', 0, 0, '4'},
      {'4', PLAT_MOD_CONTROL, 0, 0},
      {PLAT_VK_SPACE, 0, 0, ' '},
      {PLAT_VK_SPACE, PLAT_MOD_CONTROL, 0, 0},
      {PLAT_VK_LEFT, 0, 0, 0},
      {PLAT_VK_F1, 0, 0, 0},
  };
  for (const Case& key : cases) {
    EXPECT_EQ(PLAT_KeyCharacter(key.virtualKey, key.modifiers), key.character) << key.virtualKey << "/" << key.modifiers;
    EXPECT_EQ(PLAT_KeyTypedCharacter(key.virtualKey, key.modifiers), key.typed) << key.virtualKey << "/" << key.modifiers;
  }
}

}  // namespace
