#include "gui/dialogs/colorpicker.h"

#include <algorithm>
#include <array>

#include "gui/controls/control.h"
#include "gui/controls/ctlpaint.h"
#include "gui/form/formrun.h"

namespace {

constexpr uint32_t kPickerForm = 10001;
constexpr uint32_t kOk = FCC("OKAY");
constexpr uint32_t kSample = FCC("Smpl");
constexpr uint32_t kSwatchPrefix = FCC("Sw00");
constexpr int32_t kSetColor = 16, kGetColor = 17;
constexpr uint32_t kRgbMask = 0xFFFFFF;
// Dark enough to edge white and light tints, light enough to show on black.
constexpr uint32_t kSwatchFrame = 0x666666;
constexpr uint32_t kMarkDark = 0x000000, kMarkLight = 0xFFFFFF;

// The swatches Sw00 to Sw31 row by row: greys from white to black, then
// light, full and dark colours, a column per hue (red, orange, yellow,
// green, cyan, blue, violet, magenta). Their bytes are steps of the
// system palette's colour cube, or they are its greys, so that each has a
// palette entry of its own on an 8-bit screen.
constexpr std::array<uint32_t, 32> kPalette = {
    0xFFFFFF, 0xDDDDDD, 0xBBBBBB, 0x999999, 0x777777, 0x555555, 0x333333, 0x000000,
    0xFF9999, 0xFFCC99, 0xFFFF99, 0x99FF99, 0x99FFFF, 0x99CCFF, 0xCC99FF, 0xFF99FF,
    0xFF0000, 0xFF9900, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0x9900FF, 0xFF00FF,
    0x990000, 0x996600, 0x999900, 0x006600, 0x006666, 0x000099, 0x660099, 0x990099,
};

struct Picker {
  uint32_t chosen;
  int32_t marked;  // the palette index of chosen; -1 when the palette lacks it
};

int32_t PaletteIndexOf(uint32_t rgb) {
  const auto* found = std::find(kPalette.begin(), kPalette.end(), rgb);
  return found == kPalette.end() ? -1 : int32_t(found - kPalette.begin());
}

// The palette index a swatch's ID names; -1 for any other control.
int32_t SwatchIndex(uintptr_t id) {
  if ((id & 0xFFFF0000) != (kSwatchPrefix & 0xFFFF0000)) return -1;
  const uint32_t tens = uint32_t((id >> 8) & 0xFF) - '0', ones = uint32_t(id & 0xFF) - '0';
  if (tens > 9 || ones > 9) return -1;
  const uint32_t index = tens * 10 + ones;
  return index < kPalette.size() ? int32_t(index) : -1;
}

FourCharCode SwatchTag(int32_t index) { return kSwatchPrefix + (uint32_t(index / 10) << 8) + uint32_t(index % 10); }

FormRect Inset(const FormRect& rect, int32_t by) {
  return FormRect{rect.x + by, rect.y + by, rect.w - 2 * by, rect.h - 2 * by};
}

// A swatch has no margin, so the keyboard's selection ring lies just
// outside it: each drawing clears that ring, which a selection moving
// away leaves behind otherwise.
void PaintSwatch(Form* form, FormControl* control, uint32_t rgb, bool marked) {
  const FormRect ring = Inset(CTLP_Rect(*control), -1);
  CTLP_Fill(form, ring, CTLP_BodyColor(*form));
  GUI_DrawColorSwatch(control, rgb);
  if (marked) {
    const FormRect rect = CTLP_Rect(*control);
    CTLP_Frame(form, rect, kMarkDark);
    CTLP_Frame(form, Inset(rect, 1), kMarkDark);
    CTLP_Frame(form, Inset(rect, 2), kMarkLight);
  }
  GUI_FormShowArea(form, ring.x, ring.y, ring.w, ring.h);
}

bool Paint(Form* form, const Picker& picker, FormControl* control, uintptr_t id) {
  if (id == kSample) {
    GUI_DrawColorSwatch(control, picker.chosen);
    return true;
  }
  const int32_t index = SwatchIndex(id);
  if (index < 0) return false;
  PaintSwatch(form, control, kPalette[size_t(index)], index == picker.marked || control->pressed);
  return true;
}

void Choose(Picker* picker, int32_t index) {
  picker->chosen = kPalette[size_t(index)];
  picker->marked = index;
}

// A tap on a swatch (or SLCT on it) chooses it and moves the keyboard's
// selection there, so that the arrows go on from the colour chosen.
bool TakeSwatch(Form* form, Picker* picker, uintptr_t id) {
  const int32_t index = SwatchIndex(id);
  if (index < 0) return false;
  Choose(picker, index);
  GUI_FormSetFocus(form, 0, SwatchTag(index));
  return true;
}

// The arrows and Tab move the selection without telling the handler
// before the form is drawn again; the choice follows a selection that came
// to rest on another swatch, and the form is drawn once more to show it.
void FollowSelection(Form* form, Picker* picker) {
  if (form->selected < 0 || size_t(form->selected) >= form->controls.size()) return;
  const int32_t index = SwatchIndex(uintptr_t(form->controls[size_t(form->selected)].tag));
  if (index < 0 || index == picker->marked) return;
  Choose(picker, index);
  GUI_FormRedraw(form, false);
}

int32_t Handler(FourCharCode, Form* form, uintptr_t value, uint32_t*, int32_t event, const intptr_t* args,
                int32_t count) {
  Picker* picker = reinterpret_cast<Picker*>(value);
  switch (event) {
    case GUI_EVENT_OPEN:
      if (picker->marked >= 0) GUI_FormSetFocus(form, 0, SwatchTag(picker->marked));
      return 0;
    case GUI_EVENT_REDRAWN:
      FollowSelection(form, picker);
      return 0;
    case GUI_EVENT_USER_DRAW:
      return count >= 2 && Paint(form, *picker, reinterpret_cast<FormControl*>(args[1]), uintptr_t(args[0])) ? 1 : 0;
    case GUI_EVENT_CONTROL:
      return count >= 1 && TakeSwatch(form, picker, uintptr_t(args[0])) ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace

int32_t GUI_DialogColor(uint32_t* rgb, const char* title) {
  if (!rgb) return -1;
  Form* form = nullptr;
  if (GUI_FormLoad(&form, kPickerForm, 0) != ERR_NONE) return -1;
  if (title && *title) form->title = title;
  const uint32_t start = *rgb & kRgbMask;
  Picker picker{start, PaletteIndexOf(start)};
  const uint32_t result = GUI_FormRun(form, GUI_RUN_HANDLER, Handler, GUI_RUN_VALUE, &picker);
  GUI_FormFree(&form);
  if (result != kOk) return -1;
  *rgb = picker.chosen;
  return 0;
}

void GUI_PickColorInto(FormControl* control) {
  if (!control) return;
  uint32_t rgb = uint32_t(CTL_Command(control, kGetColor));
  if (GUI_DialogColor(&rgb, nullptr) != 0) return;
  CTL_Command(control, kSetColor, intptr_t(rgb));
  CTL_Draw(control);
}

void GUI_DrawColorSwatch(FormControl* control, uint32_t rgb) {
  Form* form = control ? control->owner : nullptr;
  if (!form || !form->surface) return;
  const FormRect rect = CTLP_Rect(*control);
  CTLP_Fill(form, rect, rgb & kRgbMask);
  CTLP_Frame(form, rect, kSwatchFrame);
  GUI_FormShowArea(form, rect.x, rect.y, rect.w, rect.h);
}
