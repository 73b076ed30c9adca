// The main screen's menu commands and keys.
#include <algorithm>

#include "file/alert.h"
#include "file/fileio.h"
#include "file/resource.h"
#include "gui/dialogs/textview.h"
#include "gui/form/formrun.h"
#include "gui/input/input.h"
#include "history/log.h"
#include "history/logbackup.h"
#include "history/logpurge.h"
#include "image/background.h"
#include "image/imp_bmp.h"
#include "machine/strformat.h"
#include "machine/system.h"
#include "mainscreen/mainscreen.h"
#include "mainscreen/mainstate.h"
#include "prefforms.h"
#include "prefs.h"

namespace {

constexpr VolumeIndex kDataVolume = 0;
constexpr char kDataFolder[] = "!";
constexpr char kPictureFile[] = "quillome_bg.bmp";
constexpr char kPictureBase[] = "quillome_bg";
constexpr int16_t kPictureDepthMost = 16;
constexpr int16_t kScreenDepth = 16;

// Stores the other layout's name in the preferences, where MAIN_FormName finds it when the screen
// is opened again, and hands back MAIN_RESULT_REDO as the form's result.
void ToggleLayout(const Form* form, uint32_t* result) {
  APP_Prefs().mainFormName = form->name == MAIN_FORM ? MAIN_FORM_FULL : MAIN_FORM;
  *result = MAIN_RESULT_REDO;
}

void CopySelected() {
  if (MAIN_EntryToWorkOn()) MAIN_NotYet("Copying a log entry");
}

// The version check opens its address in the desktop's web browser.
void CheckVersion() {
  char address[200] = "";
  RES_GetString(address, sizeof address, FCC("vmID"));
  // One alert answers both failures: no address in the string vmID, which leaves the buffer empty,
  // and an address the system would not open.
  if (address[0] == '\0' || !SYS_OpenAddress(address)) RES_Alert(FCC("vmER"));
}

void FreeDownloads() {
  // Holding Page Up while choosing the command runs the version check instead of showing the text.
  if (INPUT_Modifiers() & INPUT_MOD_PAGE_UP) CheckVersion();
  else GUI_ShowText(FCC("Free"), nullptr);
}

// The preferences of one form, then the list and totals they may change.
void Preferences(Form* form, FourCharCode which) {
  APP_PreferencesRun(which);
  // Runs after a cancel too, since the dialog's result is not looked at; the refill then shows the
  // same day again.
  MAIN_FillDay(form);
}

// "quillome_bg_WxHxD.dat", the prepared form of the picture; false when
// the picture is no BMP picture that can be read.
bool PreparedName(char* out, uint16_t size, int16_t depth) {
  ImpBmp* bmp = nullptr;
  if (IMP_BmpOpen(&bmp, kDataVolume, kDataFolder, kPictureFile) != ERR_NONE) return false;
  int32_t width = 0, height = 0;
  const bool read = IMP_BmpInfo(bmp, &width, &height, nullptr, nullptr, nullptr) == ERR_NONE;
  // Closed before the result is used, so a picture whose size cannot be read does not stay open.
  // The name is written only on success: 320 by 480 pixels at depth 16 give
  // quillome_bg_320x480x16.dat.
  IMP_BmpClose(&bmp);
  if (read) STR_Format(out, size, "%s_%ldx%ldx%hd.dat", kPictureBase, width, height, depth);
  return read;
}

// The picture file of the data folder becomes the screen's background; a
// prepared one is replaced only when the user says so.
void PrepareBackground(Form* form) {
  if (!FILE_Exists(kDataVolume, kDataFolder, kPictureFile)) {
    RES_Alert(FCC("xBgN"));
    return;
  }
  const int16_t depth = std::min(kScreenDepth, kPictureDepthMost);
  char prepared[64] = "";
  if (!PreparedName(prepared, sizeof prepared, depth)) {
    RES_Alert(FCC("xBgE"));
    return;
  }
  // An answer other than 0 keeps the prepared picture and ends here, without import or redraw. The
  // name holds size and depth, so a new picture of another size does not raise the question.
  if (FILE_Exists(kDataVolume, kDataFolder, prepared) && RES_Alert(FCC("xBgR")) != 0) return;
  const ErrCode error =
      GFX_ImportBackground(kDataVolume, kDataFolder, kPictureFile, kDataVolume, kDataFolder, kPictureBase, depth);
  if (error != ERR_NONE) {
    RES_Alert(FCC("xBgE"));
    return;
  }
  GUI_FormRedraw(form, true);
}

}  // namespace

int32_t MAIN_MenuCommand(Form* form, FourCharCode command, uint32_t* result) {
  switch (command) {
    case FCC("Purg"):
      LOG_Purge();
      MAIN_LogChanged(form);
      return 1;
    case FCC("Strt"):
      LOG_RestartLast();
      MAIN_LogChanged(form);
      return 1;
    case FCC("Clon"): CopySelected(); return 1;
    case FCC("Togl"): ToggleLayout(form, result); return 1;
    case FCC("Save"): LOG_SaveBackups(); return 1;
    case FCC("Undo"):
      LOG_RestoreBackups();
      // The running activity, the entries and the totals may all differ after a restore, so the
      // whole screen is read again and goes back to today.
      MAIN_Rebuild(form);
      return 1;
    case FCC("Sync"): MAIN_NotYet("The Synchronize dialog"); return 1;
    case FCC("ASyn"): MAIN_NotYet("The automatic sync preferences"); return 1;
    case FCC("Iden"):
      APP_PreferencesRun(FCC("Iden"));
      MAIN_Rebuild(form);
      return 1;
    case FCC("IPrf"):
    case FCC("Pref"):
    case FCC("DPrf"): Preferences(form, command); return 1;
    case FCC("ECat"):
      APP_CategoriesEdit();
      // The editor can rename or hide categories and move the current one to all categories, so
      // both the popup and the column have to be filled again.
      MAIN_FillAccounts(form);
      return 1;
    case FCC("Help"):
    case FCC("Abou"): GUI_ShowText(command, nullptr); return 1;
    case FCC("FrDL"): FreeDownloads(); return 1;
    case FCC("Vers"): CheckVersion(); return 1;
    case FCC("Silk"): RES_Alert(FCC("!Slk")); return 1;
    default: return 0;
  }
}

// Takes only Page Up, which prepares the background picture; for another key it returns 0.
int32_t MAIN_Key(Form* form, uint32_t key) {
  if (key != GUI_KEY_PAGE_UP) return 0;
  PrepareBackground(form);
  return 1;
}
