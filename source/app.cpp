#include "app.h"

#include <array>

#include "file/fileio.h"
#include "graphics/graphics.h"
#include "machine/debug.h"
#include "machine/listener.h"
#include "machine/memory.h"
#include "machine/system.h"

namespace {

struct LibraryModule {
  ErrCode (*start)();
  void (*stop)();
};

// Started in this order, stopped in the reverse order.
constexpr std::array kModules = {
    LibraryModule{MEM_Init, MEM_Shutdown},
    LibraryModule{DBG_Init, DBG_Shutdown},
    LibraryModule{FILE_Init, FILE_Shutdown},
    LibraryModule{GFX_Init, GFX_Shutdown},
};

struct AppState {
  bool quitRequested = false;
};

AppState g_app;

void StopModules(size_t started) {
  while (started > 0) kModules[--started].stop();
}

bool IsLibraryTimer(uint32_t timerId) { return (timerId >> 16) == ((uint32_t('T') << 8) | uint32_t('M')); }

void AppWindowProc(const SysMessage& message) {
  switch (message.kind) {
    case PLAT_EV_CLOSE: g_app.quitRequested = true; break;
    case PLAT_EV_MINIMISED:
    case PLAT_EV_FOCUS_LOST: SYS_Broadcast(FCC("SUSP"), 0, 0); break;
    case PLAT_EV_TIMER:
      if (IsLibraryTimer(message.key)) SYS_Broadcast(FCC("TIMR"), message.key & 0xFFFF, 0);
      break;
    default: break;
  }
}

void RunMainLoop() {
  g_app.quitRequested = false;
  SYS_MessageProcSet(AppWindowProc);
  while (!g_app.quitRequested) SYS_Yield();
  SYS_MessageProcSet(nullptr);
}

}  // namespace

int32_t AppStart() {
  for (size_t started = 0; started < kModules.size(); ++started) {
    if (kModules[started].start() != ERR_NONE) {
      StopModules(started);
      return -1;
    }
  }
  return 0;
}

void AppStop() { StopModules(kModules.size()); }

int32_t AppMain(FourCharCode, int32_t, int32_t) {
  if (AppStart() != 0) return 0;
  RunMainLoop();
  AppStop();
  return 0;
}

int32_t AppSystemHook(FourCharCode, uintptr_t) { return 0; }
