#include "machine/syssound.h"

#include "plat/platform.h"

namespace {

bool PlatformBeep(SysBeep kind, PlatBeep* out) {
  switch (kind) {
    case SYS_BEEP_INFO: *out = PLAT_BEEP_INFO; return true;
    case SYS_BEEP_ERROR: *out = PLAT_BEEP_ERROR; return true;
    case SYS_BEEP_EXCLAMATION: *out = PLAT_BEEP_EXCLAMATION; return true;
    case SYS_BEEP_QUESTION: *out = PLAT_BEEP_QUESTION; return true;
  }
  return false;
}

}  // namespace

bool SYS_SoundPlayWave(const uint8_t* bytes, size_t size) { return PLAT_SoundPlayWave(bytes, size); }

bool SYS_SoundBeep(SysBeep kind) {
  PlatBeep beep{};
  return PlatformBeep(kind, &beep) && PLAT_SoundBeep(beep);
}

uint32_t SYS_SoundPlayedCount() { return PLAT_SoundPlayedCount(); }
