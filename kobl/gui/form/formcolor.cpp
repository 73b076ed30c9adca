// The colour scheme of the forms: the desktop's colours where the slots
// name the system's, the library's own elsewhere.
#include "gui/form/formrun.h"

namespace {

// The system colours the scheme takes, as the desktop shows them.
constexpr uint32_t kWindow = 0xFFFFFF;
constexpr uint32_t kActiveCaption = 0x2C5C94;
constexpr uint32_t kActiveBorder = 0xB4B4B4;
constexpr uint32_t kDarkShadow = 0x404040;
constexpr uint32_t kHotTrack = 0x0066CC;

uint32_t CaptionColor() { return kActiveCaption & ~0x0F0F0Fu; }

}  // namespace

uint32_t GUI_SchemeColor(int32_t slot) {
  switch (slot) {
    case 0: case 7: case 12: case 17: return kWindow;
    case 1: case 11: case 15: case 16: return CaptionColor();
    case 2: return kActiveBorder;
    case 3: return kDarkShadow;
    case 4: case 14: return 0xF0F0FF;
    case 5: case 10: return kHotTrack;
    case 6: return 0x60A0CC;
    case 8: case 13: return 0x002080;
    case 9: case 19: case 23: return 0xFFFFFF;
    case 18: return 0xAAAAAA;
    case 21: return 0xFFFF00;
    default: return 0x000000;
  }
}

uint32_t GUI_FormColor(const Form& form, FormColor which) {
  // The scheme slot of each of the form's colours, in FormColor's order.
  static constexpr int32_t kDefaultSlots[FORM_COLOR_COUNT] = {0, 1, 4, 5, 3, 6, 7};
  if (form.colorsGiven & (1u << which)) return form.colors[which];
  return GUI_SchemeColor(kDefaultSlots[which]);
}
