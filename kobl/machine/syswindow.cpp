#include "machine/syswindow.h"

#include "plat/platform.h"

SysInstance SYS_InstanceClaim() {
  return PLAT_InstanceClaim() == PLAT_INSTANCE_RAISED ? SYS_INSTANCE_RAISED : SYS_INSTANCE_FIRST;
}

void SYS_InstanceRelease() { PLAT_InstanceRelease(); }

int SYS_ScreenWidth() { return PLAT_ScreenWidth(); }

int SYS_ScreenHeight() { return PLAT_ScreenHeight(); }

int SYS_ScaleMetric() { return PLAT_ScaleMetric(); }

bool SYS_ScreenSizeSet(int width, int height) { return PLAT_ScreenSizeSet(width, height); }

bool SYS_WindowOpen(const WideChar* title) { return PLAT_WindowOpen(title); }

void SYS_WindowClose() { PLAT_WindowClose(); }

uint32_t* SYS_ScreenPixels(int* width, int* height, int* pitchInPixels) {
  return PLAT_ScreenPixels(width, height, pitchInPixels);
}

void SYS_ScreenPresentArea(int x, int y, int width, int height) { PLAT_ScreenPresentArea(x, y, width, height); }
