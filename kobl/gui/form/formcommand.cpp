// Menu commands: a Control-letter finds the item of the form's menu bar
// with that shortcut, and a command goes to the handler first, then to the
// library's own commands.
#include <cctype>

#include "file/resource.h"
#include "gui/controls/control.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"

namespace {

constexpr FourCharCode kMenuBar = FCC("MBAR");
constexpr FourCharCode kMenuItemName = FCC("MITM");

// The command number of the item with the shortcut letter, 0 for none.
uint16_t ShortcutCommand(const Form& form, char letter) {
  const uint32_t bar = form.menuTag != 0 ? form.menuTag : uint32_t(form.menuId);
  if (bar == 0) return 0;
  ResRef ref = nullptr;
  const uint8_t* bytes = RES_Get(&ref, kMenuBar, bar);
  if (!bytes) return 0;
  const uint32_t size = RES_Size(ref);
  uint16_t found = 0;
  const int32_t menus = RES_MenuCount(bytes, size);
  for (int32_t menu = 0; menu < menus && found == 0; ++menu) {
    ResMenu pulldown{};
    if (!RES_MenuRead(bytes, size, uint16_t(menu), &pulldown)) continue;
    for (uint16_t item = 0; item < pulldown.itemCount; ++item) {
      ResMenuItem entry{};
      if (RES_MenuItemRead(bytes, size, uint16_t(menu), item, &entry) &&
          std::tolower(entry.shortcut) == std::tolower(static_cast<unsigned char>(letter))) {
        found = entry.command;
        break;
      }
    }
  }
  RES_Release(&ref);
  return found;
}

}  // namespace

void GUI_FormMenuCommand(Form* form, uint16_t command) {
  const uint32_t name = RES_NameOf(kMenuItemName, command);
  const intptr_t args[] = {intptr_t(name)};
  if (GUI_FormEvent(form, GUI_EVENT_MENU, args, 1) != 0) return;
  switch (name) {
    case FCC("CUTT"): CTL_Command(nullptr, 1); return;
    case FCC("COPY"): CTL_Command(nullptr, 2); return;
    case FCC("PSTE"): CTL_Command(nullptr, 3); return;
    case FCC("SLCT"): CTL_Command(nullptr, 4); return;
    case FCC("UNDO"): CTL_Command(nullptr, 5); return;
    case FCC("EXIT"):
      if (GuiState* state = GUI_State()) state->quit = true;
      return;
    default: return;
  }
}

void FORM_ShortcutTake(Form* form, GuiState* state) {
  const char letter = state->shortcut;
  state->shortcut = 0;
  if (letter == 0) return;
  if (const uint16_t command = ShortcutCommand(*form, letter)) GUI_FormMenuCommand(form, command);
}
