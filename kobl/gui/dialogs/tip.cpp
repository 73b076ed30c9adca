#include "gui/dialogs/tip.h"

#include "gui/dialogs/dialogpopup.h"
#include "gui/form/formrun.h"

namespace {

constexpr uint32_t kHideBox = FCC("HIDE");
constexpr int32_t kInformationSound = 1;

}  // namespace

uint32_t GUI_ShowTip(uint32_t tipName, uint32_t* mask, uint32_t bit) {
  if (mask && (*mask & bit) != 0) return 0;
  Form* tip = nullptr;
  if (GUI_FormLoad(&tip, tipName, 0) != ERR_NONE) return kHideBox;
  GUI_PlaySound(kInformationSound);
  // Ticking the box sets the bit when the tip is left with OK.
  const uint32_t result = GUI_DialogPopup(tip, GUI_BIND_MASK_32, kHideBox, mask, bit);
  GUI_FormFree(&tip);
  return result;
}
