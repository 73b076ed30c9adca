/*
 * Shows an alert by loading it as a form, running it and translating the run's result into an
 * answer. Small results are checked against the form's own buttons.
 */
#include "gui/dialogs/alert.h"

#include "gui/form/formrun.h"

namespace {

constexpr uint32_t kFirstControlCode = 256;

// Testing item > 0 first keeps a negative item from matching a large result after the cast.
bool IsButtonItem(const Form& alert, uint32_t result) {
  for (const FormControl& control : alert.controls) {
    if (control.kind == FCC("BTNS") && control.item > 0 && uint32_t(control.item) == result) return true;
  }
  return false;
}

}  // namespace

ResAlertPresenter GUI_AlertPresenter() { return ResAlertPresenter{GUI_AlertPresent, nullptr}; }

int32_t GUI_AlertAnswer(const Form& alert, uint32_t result) {
  // These codes are themselves above 256, so they must be caught before the next test returns them
  // as answers.
  if (result == FCC("STOP") || result == FCC("ERR!")) return -1;
  if (result >= kFirstControlCode) return int32_t(result);
  return IsButtonItem(alert, result) ? int32_t(result) - 1 : -1;
}

int32_t GUI_AlertPresent(void*, const ResAlert& alert) {
  const uint32_t options = GUI_LOAD_ALERT | (alert.formatted ? uint32_t(GUI_LOAD_FORMATTED) : 0u);
  Form* form = nullptr;
  if (GUI_FormLoadArgs(&form, alert.id, options, alert.args, alert.argCount) != ERR_NONE) return -1;
  const uint32_t result = GUI_FormRun(form);
  // The answer reads the form's controls, so it comes before the form is freed.
  const int32_t answer = GUI_AlertAnswer(*form, result);
  GUI_FormFree(&form);
  return answer;
}
