#include "gui/dialogs/formchain.h"

#include "gui/form/formrun.h"
#include "gui/form/guimodule.h"

namespace {

constexpr uint32_t kResultStop = FCC("STOP");
constexpr uint32_t kResultError = FCC("ERR!");

// A result equal to some other form's name by chance does not chain: only a
// Goto of the form itself names the next one.
bool NamesNextForm(const Form& form, uint32_t result) {
  for (const FormControl& control : form.controls) {
    if (control.behaviour == FCC("Goto") && control.target == result) return true;
  }
  return false;
}

}  // namespace

uint32_t GUI_FormRunByNameArgs(uint32_t idOrName, const uintptr_t* options, size_t count) {
  uint32_t name = idOrName;
  bool first = true;
  for (;;) {
    Form* form = nullptr;
    const ErrCode error = GUI_FormLoad(&form, name, 0);
    if (error == ERR_GUI_NOT_STARTED) return kResultStop;
    if (error != ERR_NONE) return first ? kResultError : name;
    const uint32_t result = GUI_FormRunArgs(form, options, count);
    const bool chained = NamesNextForm(*form, result);
    GUI_FormFree(&form);
    if (!chained) return result;
    name = result;
    first = false;
  }
}
