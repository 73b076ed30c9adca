#include "gui/form/guimodule.h"

#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "gui/form/guistate.h"
#include "gui/input/input.h"
#include "machine/sysinput.h"
#include "machine/system.h"

#include <array>

#include "graphics/graphics.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "machine/start.h"
#include "machine/state.h"

namespace {

// A 240-pixel-wide screen at the standard density shows 42 pixels in 25 mm.
constexpr int32_t kPixelsPer25mmStandard = 42;

GuiState* State() { return GUI_State(); }

int32_t UnitScaleFor(int32_t screenWidth) {
  return screenWidth < GUI_LARGE_SCREEN_WIDTH ? GUI_UNITS_SMALL : GUI_UNITS_LARGE;
}

void TakeScreen(GuiState* state) {
  state->screenWidth = GFX_ScreenWidth();
  state->screenHeight = GFX_ScreenHeight();
  state->unitScale = UnitScaleFor(state->screenWidth);
}

// The input queue is filled by the forms' window procedure, so it starts
// first.
void PumpMessages() { SYS_DispatchWaiting(); }
// The platform takes in key and pen changes only while the program waits
// on its messages (a headless script's next step too), so a wait on the
// keys held or the pen waits on messages rather than sleeping.
void WaitForMessages(uint32_t) { SYS_Yield(); }

constexpr std::array kFormsModules = {KoblModule{KOBL_INPUT, INPUT_Init, INPUT_Shutdown},
                                      KoblModule{KOBL_FORMS, GUI_Init, GUI_Shutdown}};
constexpr uint32_t kFormsBits = KOBL_INPUT | KOBL_FORMS;

}  // namespace

GuiState* GUI_State() { return SYS_StateFind<GuiState>(GUI_STATE_KEY); }

ErrCode GUI_Start(uint32_t modules) {
  const uint32_t below = modules & ~kFormsBits;
  ErrCode error = KOBL_Start(below);
  if (error != ERR_NONE) return error;
  error = KOBL_StartTable(kFormsModules, modules & kFormsBits);
  if (error != ERR_NONE) KOBL_Stop(below);
  return error;
}

ErrCode GUI_Init() {
  if (State()) return ERR_NONE;
  GuiState* state = nullptr;
  const ErrCode error = SYS_StateNew(&state, GUI_STATE_KEY, sizeof(GuiState));
  if (error != ERR_NONE) return error;
  TakeScreen(state);
  // The input module asks the system for the keys and the pen held, and
  // lets the window's messages through while it waits on them.
  INPUT_KeyStateSourceSet(SYS_KeyIsDown);
  INPUT_PenStateSourceSet(SYS_PenIsDown);
  INPUT_PumpSet(PumpMessages, WaitForMessages);
  FORM_WindowProcInstall();
  FORM_ScriptCommandsAdd();
  FORM_PopupListInstall();
  return ERR_NONE;
}

void GUI_Shutdown() {
  GuiState* state = State();
  if (!state) return;
  while (state->top) {
    Form* form = state->top;
    GUI_FormFree(&form);
  }
  FORM_ScriptCommandsRemove();
  FORM_WindowProcRemove();
  SYS_StateDelete(GUI_STATE_KEY);
}

void GUI_ScreenChanged() {
  if (GuiState* state = State()) TakeScreen(state);
  TXT_ScreenChanged();
}

int32_t GUI_UnitScale() {
  const GuiState* state = State();
  return state ? state->unitScale : UnitScaleFor(GFX_ScreenWidth());
}

FormRect GUI_ScreenArea() {
  const GuiState* state = State();
  if (!state) return FormRect{0, 0, GFX_ScreenWidth(), GFX_ScreenHeight()};
  return FormRect{0, 0, state->screenWidth - state->nonClientWidth, state->screenHeight - state->nonClientHeight};
}

int32_t GUI_FormSequenceNext() {
  GuiState* state = State();
  return state ? ++state->formsLoaded : 1;
}

int32_t GUI_SystemInfo(int32_t what) {
  const FormRect screen{0, 0, GFX_ScreenWidth(), GFX_ScreenHeight()};
  switch (what) {
    case 1: return 24;
    case 3: return screen.w != screen.h ? 1 : 0;
    case 256: return screen.w;
    case 257: return screen.h;
    case 258: return 256;
    case 259:
    case 264: return 32768;
    case 260:
    case 262:
    case 263:
    case 265: return 1;
    case 267: return GUI_UnitScale();
    case 269: return kPixelsPer25mmStandard * GFX_SystemDensity() / GFX_DENSITY_STANDARD;
    default: return 0;
  }
}
