// Which key is which, and the character it gives: one table for both
// backends, so a key sends the same events from a script as from the
// keyboard. Letters, digits and the space bar type through the keyboard's
// layout; the window reports those as text, and a script types them as a
// US keyboard does.
#include <algorithm>
#include <cctype>

#include "plat/backend.h"

namespace {

struct KeyInfo {
  std::string_view name;
  uint32_t virtualKey;
  uint32_t character;  // sent beside the key event whatever the layout; 0 for none
};

constexpr KeyInfo kKeys[] = {
    {"backspace", PLAT_VK_BACK, 8},    {"tab", PLAT_VK_TAB, 9},           {"enter", PLAT_VK_RETURN, 13},
    {"return", PLAT_VK_RETURN, 13},    {"escape", PLAT_VK_ESCAPE, 27},    {"esc", PLAT_VK_ESCAPE, 27},
    {"space", PLAT_VK_SPACE, 0},       {"pageup", PLAT_VK_PAGE_UP, 0},    {"pagedown", PLAT_VK_PAGE_DOWN, 0},
    {"end", PLAT_VK_END, 0},           {"home", PLAT_VK_HOME, 0},         {"left", PLAT_VK_LEFT, 0},
    {"up", PLAT_VK_UP, 0},             {"right", PLAT_VK_RIGHT, 0},       {"down", PLAT_VK_DOWN, 0},
    {"select", PLAT_VK_SELECT, 0},     {"delete", PLAT_VK_DELETE, 0},     {"apps", PLAT_VK_APPS, 0},
    {"f1", PLAT_VK_F1, 0},             {"f2", PLAT_VK_F1 + 1, 0},         {"f3", PLAT_VK_F1 + 2, 0},
    {"f4", PLAT_VK_F1 + 3, 0},         {"f5", PLAT_VK_F5, 0},
};

bool IsLetter(uint32_t virtualKey) { return virtualKey >= 'A' && virtualKey <= 'Z'; }
bool IsDigit(uint32_t virtualKey) { return virtualKey >= '0' && virtualKey <= '9'; }

}  // namespace

uint32_t PLAT_KeyCharacter(uint32_t virtualKey, uint32_t modifiers) {
  if (IsLetter(virtualKey)) return (modifiers & PLAT_MOD_CONTROL) ? virtualKey - 'A' + 1 : 0;
  const auto key = std::find_if(std::begin(kKeys), std::end(kKeys),
                                [virtualKey](const KeyInfo& k) { return k.virtualKey == virtualKey; });
  return key == std::end(kKeys) ? 0 : key->character;
}

uint32_t PLAT_KeyTypedCharacter(uint32_t virtualKey, uint32_t modifiers) {
  if (modifiers & (PLAT_MOD_CONTROL | PLAT_MOD_ALT)) return 0;
  if (IsLetter(virtualKey)) return (modifiers & PLAT_MOD_SHIFT) ? virtualKey : virtualKey - 'A' + 'a';
  if (IsDigit(virtualKey) || virtualKey == PLAT_VK_SPACE) return virtualKey;
  return 0;
}

uint32_t PLAT_KeyByName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0]))) {
    return uint32_t(std::toupper(static_cast<unsigned char>(lower[0])));
  }
  for (const KeyInfo& key : kKeys) {
    if (key.name == lower) return key.virtualKey;
  }
  return 0;
}
