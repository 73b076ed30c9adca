// The program's window, its screen and the instance lock that keeps a second
// copy from opening another window: the services the graphics layer builds
// its screen on.
#pragma once

#include "machine/types.h"

enum SysInstance {
  SYS_INSTANCE_FIRST,   // this is the only running copy
  SYS_INSTANCE_RAISED,  // another copy runs and was asked to come to the front
};

// Takes the program's instance lock in its folder (a headless run never
// does) and answers the raise requests of later copies while messages dispatch.
SysInstance SYS_InstanceClaim();
void SYS_InstanceRelease();

// The screen's size in pixels and the scale metric: 256 at the density of
// a 240-pixel-wide screen, growing with the screen.
int SYS_ScreenWidth();
int SYS_ScreenHeight();
int SYS_ScaleMetric();
// Another screen size for a run without a window, 100 to 4096 pixels a
// side (the layouts a tool checks at several sizes); false with a window.
bool SYS_ScreenSizeSet(int width, int height);

bool SYS_WindowOpen(const WideChar* title);  // shown at once, screen cleared to white
void SYS_WindowClose();

// The shown screen's pixels, 0x00RRGGBB, row after row, pitchInPixels
// apart (pitch may be null); null without a window.
uint32_t* SYS_ScreenPixels(int* width, int* height, int* pitchInPixels);
// Marks an area of the shown pixels as changed; the window shows the changes
// together when the round of dispatch ends or a wait begins.
void SYS_ScreenPresentArea(int x, int y, int width, int height);
