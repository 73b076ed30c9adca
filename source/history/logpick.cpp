#include "history/logpick.h"

#include <algorithm>

#include "gui/dialogs/timepicker.h"
#include "gui/form/formrun.h"
#include "machine/timesecs.h"
#include "prefs.h"

namespace {

// A moment whose time of day is the duration: midnight 10950 days after
// the start of TimeSecs, where every duration below 2^31 seconds fits.
constexpr TimeSecs kDurationBase = 946080000;

// Runs the program's picker form on the value; whether it closed with OK.
bool RunPicker(FourCharCode name, TimeSecs* value) {
  Form* form = nullptr;
  if (GUI_FormLoad(&form, name, 0) != ERR_NONE) return false;
  const uint32_t result = GUI_FormRun(form, GUI_RUN_HANDLER, TimePickerHandler, GUI_RUN_VALUE, value);
  GUI_FormFree(&form);
  return result == FCC("OKAY");
}

}  // namespace

bool LOG_PickTime(TimeSecs* time) {
  if (!time) return false;
  TimeSecs value = *time;
  if (!RunPicker(APP_Prefs().uses24Hour ? FCC("Ti24") : FCC("Time"), &value)) return false;
  *time = value;
  return true;
}

bool LOG_PickDuration(int32_t* seconds) {
  if (!seconds) return false;
  const int32_t preset = std::max<int32_t>(*seconds, 0);
  const TimeSecs shown = kDurationBase + TimeSecs(preset);
  TimeSecs value = shown;
  if (!RunPicker(FCC("Hour"), &value)) return false;
  const bool unchanged = value == shown - shown % 60;
  if (unchanged && preset >= int32_t(TIME_SECONDS_PER_DAY)) return true;
  *seconds = int32_t(value % TIME_SECONDS_PER_DAY);
  return true;
}
