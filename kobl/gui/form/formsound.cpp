// The forms' sounds: the click and the alert sounds, and the settings the
// runtime offers.
#include "file/resource.h"
#include "gui/form/formrun.h"
#include "gui/form/guimodule.h"
#include "gui/form/guistate.h"
#include "machine/syssound.h"

namespace {

constexpr FourCharCode kWave = FCC("WAVE");
constexpr uint32_t kClickWave = 10000;
constexpr uint32_t kAlarmWave = 10001;
constexpr int kAlarmRepeats = 3;
constexpr int32_t kOrientationSetting = 3;
constexpr ErrCode kNotOnThisPlatform = 0xF701;

// False when the stream has no such sound.
bool PlayWave(uint32_t id) {
  ResRef ref = nullptr;
  const uint8_t* bytes = RES_Get(&ref, kWave, id);
  if (!bytes) return false;
  SYS_SoundPlayWave(bytes, RES_Size(ref));
  RES_Release(&ref);
  return true;
}

}  // namespace

void GUI_PlaySound(int32_t kind) {
  switch (kind) {
    case 0: PlayWave(kClickWave); return;
    case 1: SYS_SoundBeep(SYS_BEEP_INFO); return;
    case 2: SYS_SoundBeep(SYS_BEEP_ERROR); return;
    case 3:
      for (int i = 0; i < kAlarmRepeats; ++i) {
        if (!PlayWave(kAlarmWave)) {
          SYS_SoundBeep(SYS_BEEP_EXCLAMATION);
          return;
        }
      }
      return;
    case 4: SYS_SoundBeep(SYS_BEEP_QUESTION); return;
    default: return;
  }
}

void GUI_ClickMuteSet(bool muted) {
  if (GuiState* state = GUI_State()) state->clickMuted = muted;
}

bool GUI_ClickMuted() {
  const GuiState* state = GUI_State();
  return state && state->clickMuted;
}

ErrCode GUI_SystemSet(int32_t what, int32_t) {
  if (what == kOrientationSetting) return kNotOnThisPlatform;
  return ERR_NONE;
}
