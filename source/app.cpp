#include "app.h"

#include "file/resource.h"
#include "graphics/graphics.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "gui/controls/control.h"
#include "gui/dialogs/alert.h"
#include "gui/form/formrun.h"
#include "gui/form/guimodule.h"
#include "history/logdaylist.h"
#include "history/logeditor.h"
#include "machine/system.h"
#include "machine/timesecs.h"
#include "mainscreen/mainscreen.h"
#include "prefs.h"
#include "progressdisplay.h"

namespace {

constexpr uint32_t kAppModules = KOBL_DATA | KOBL_GRAPHICS | KOBL_TEXT | KOBL_FORMS | KOBL_INPUT;

// The presenter found when the program started, put back when it stops, so
// that a test's own presenter outlives a run of the program inside it.
ResAlertPresenter alertPresenterBefore;

// A build marked 'J' in its BILD string draws with the text module's plain
// option. The program does not start text drawing yet and has no forms
// modules: the record keeps fontOption, textSizePercent and clickVolume for
// them.
void ApplyDisplayPreferences(AppPrefs& prefs) {
  char build[2] = "";
  if (RES_GetString(build, sizeof build, FCC("BILD")) != 0 && build[0] == 'J') prefs.fontOption = 0;
}

void SavePreferences() {
  APP_Prefs().screenShapeFlag = GFX_ScreenHeight() != GFX_ScreenWidth() ? 1 : 0;
  APP_PrefsSave();
}

// The forms that confirm an activity change come with the entry editor;
// until then a change with quick change off says so and is logged at once.
LogDialogResult ChangeLoggedAtOnce(void*, FourCharCode, LogEditorState&) {
  MAIN_NotYet("Confirming each activity change");
  return LogDialogResult::NotShown;
}

// The main form in the layout the preferences name, run again in the other
// one as long as it asks for it; before the program quits it hears so.
void RunMainScreen() {
  MAIN_Reset();
  uint32_t result = 0;
  do {
    Form* form = nullptr;
    if (GUI_FormLoad(&form, MAIN_FormName(), 0) != ERR_NONE) return;
    result = GUI_FormRun(form, GUI_RUN_HANDLER, MainFormHandler, GUI_RUN_TICK, MAIN_TICK_MS);
    if (result != MAIN_RESULT_REDO) GUI_FormEvent(form, MAIN_EVENT_EXIT, nullptr, 0);
    GUI_FormFree(&form);
  } while (result == MAIN_RESULT_REDO);
}

}  // namespace

// The defaults, then the saved record over them, then what must hold
// whatever the file said. This platform has one screen orientation, so a
// saved screen shape asks for no turn.
void AppLoadPreferences() {
  AppPrefs& prefs = APP_Prefs();
  APP_PrefsReset(GFX_ScreenWidth());
  APP_NameIdentities();
  APP_PrefsLoad();
  ApplyDisplayPreferences(prefs);
  APP_FillCategoryNames();
  if (!prefs.rememberCategory) prefs.currentCategory = APP_ALL_CATEGORIES;
  if (prefs.payPeriodStart == 0) prefs.payPeriodStart = TIME_Now();
  if (prefs.payPeriodWeeks < 0) prefs.payPeriodWeeks = APP_DEFAULT_PAY_PERIOD_WEEKS;
  prefs.uses24Hour = SYS_Info(SYS_INFO_24_HOUR) ? 1 : 0;
}

void AppApplyTextPreferences() {
  const AppPrefs& prefs = APP_Prefs();
  TXT_SetOption(TXT_OPTION_WORD, prefs.fontOption);
  if (prefs.textSizePercent != 0) TXT_SetOption(TXT_OPTION_SIZE_PERCENT, prefs.textSizePercent);
}

int32_t AppStart() {
  if (GUI_Start(kAppModules) != ERR_NONE) return -1;
  AppLoadPreferences();
  AppApplyTextPreferences();
  GUI_ClickMuteSet(APP_Prefs().clickVolume == 0);
  alertPresenterBefore = RES_AlertPresenterInstall(GUI_AlertPresenter());
  return 0;
}

// The record is saved while the file layer still runs.
void AppStop() {
  LOG_FreeRowMap();
  SavePreferences();
  RES_AlertPresenterInstall(alertPresenterBefore);
  KOBL_Stop(kAppModules);
}

int32_t AppMain(FourCharCode, int32_t, int32_t) {
  if (AppStart() != 0) return 0;
  {
    const AppProgressDisplays progress;
    const LogChangeDialogScope changeDialog{{ChangeLoggedAtOnce, nullptr}};
    RunMainScreen();
  }
  AppStop();
  return 0;
}

// A suspended program may be ended without notice, so it saves at once.
int32_t AppSystemHook(FourCharCode event, uintptr_t) {
  if (event == FCC("SUSP")) APP_PrefsSave();
  return 0;
}
