// Menu commands: a Control-letter runs the item of the form's menu bar
// with that shortcut (without one it is typed, for the handler's keys),
// and a command goes to the handler first, then to the library's own
// commands.
#include "file/resource.h"
#include "gui/controls/control.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "gui/input/input.h"
#include "gui/menu/menu.h"

namespace {

constexpr FourCharCode kMenuItemName = FCC("MITM");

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
  if (const uint16_t command = GUI_MenuFindShortcut(form, letter)) {
    GUI_FormMenuCommand(form, command);
    return;
  }
  const uint32_t character = uint32_t(letter - 'a' + 1);
  INPUT_Push(character, character, state->shortcutModifiers, INPUT_KIND_CHARACTER);
}
