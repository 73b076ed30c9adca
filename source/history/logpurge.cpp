#include "history/logpurge.h"

#include <algorithm>
#include <cstdint>

#include "file/alert.h"
#include "gui/controls/control.h"
#include "gui/dialogs/dialogpopup.h"
#include "gui/form/formrun.h"
#include "history/logbackup.h"
#include "machine/strings.h"
#include "machine/timesecs.h"
#include "prefs.h"

namespace {

constexpr FourCharCode kForm = FCC("APrg");
constexpr FourCharCode kDays = FCC("Days");
constexpr int32_t kSelectAll = 4;  // CTL_Command's operation

// The most days a purge can reach back: to the clock's first day, and
// what the preferences' 16-bit age holds.
int32_t MostDays() {
  return int32_t(std::min<TimeSecs>(TIME_Midnight(TIME_Now()) / TIME_SECONDS_PER_DAY, INT16_MAX));
}

bool AgeAccepted(const char* text) {
  if (!text || *text == '\0') return false;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return false;
  }
  return STR_ToLong(text) <= MostDays();
}

// The age takes the keys from the start; OK with one the purge cannot take
// keeps the form open.
int32_t PurgeHandler(FourCharCode, Form* form, uintptr_t, uint32_t*, int32_t event, const intptr_t* args,
                     int32_t count) {
  if (event == GUI_EVENT_OPEN) {
    GUI_FormSetFocus(form, 1, kDays);
    CTL_Command(CTL_Find(form, kDays), kSelectAll);
    return 0;
  }
  if (event != GUI_EVENT_CONTROL || count < 1 || FourCharCode(args[0]) != FCC("OKAY")) return 0;
  FormControl* days = CTL_Find(form, kDays);
  if (AgeAccepted(CTL_GetText(days, 0))) return 0;
  RES_AlertArgs(FCC("xPgD"), MostDays());
  GUI_FormSetFocus(form, 1, kDays);
  return 1;
}

}  // namespace

ErrCode LOG_Purge() {
  Form* form = nullptr;
  if (const ErrCode error = GUI_FormLoad(&form, kForm, 0)) return error;
  AppPrefs& prefs = APP_Prefs();
  int16_t days = std::max<int16_t>(prefs.purgeDays, 0);
  const uint32_t result = GUI_DialogPopup(form, GUI_BIND_NUMBER_16, kDays, &days, GUI_BIND_HANDLER, PurgeHandler);
  GUI_FormFree(&form);
  if (result != FCC("OKAY")) return ERR_NONE;
  prefs.purgeDays = days;
  if (LOG_PurgeAfterBackup(uint16_t(days)) == LOG_PURGE_NOT_BACKED_UP) RES_Alert(FCC("xBkF"));
  return ERR_NONE;
}
