#include "gui/dialogs/tip.h"

#include "gui/controls/control.h"
#include "gui/form/formrun.h"

namespace {

constexpr uint32_t kHideBox = FCC("HIDE");
constexpr int32_t kInformationSound = 1;

void BitFollowsBox(uint32_t* mask, uint32_t bit, const FormControl* box) {
  if (!mask || !box) return;
  if (CTL_GetValue(box) != 0) *mask |= bit;
  else *mask &= ~bit;
}

}  // namespace

uint32_t GUI_ShowTip(uint32_t tipName, uint32_t* mask, uint32_t bit) {
  if (mask && (*mask & bit) != 0) return 0;
  Form* tip = nullptr;
  if (GUI_FormLoad(&tip, tipName, 0) != ERR_NONE) return kHideBox;
  GUI_PlaySound(kInformationSound);
  FormControl* box = CTL_Find(tip, kHideBox);
  if (box && mask) CTL_SetValue(box, (*mask & bit) != 0 ? 1 : 0);
  const uint32_t result = GUI_FormRun(tip);
  if (result != FCC("CANC")) BitFollowsBox(mask, bit, box);
  GUI_FormFree(&tip);
  return result;
}
