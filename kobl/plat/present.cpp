// Showing the screen: drawing marks the areas it changed, and the window
// is updated once, with the union of them, when a round of event dispatch
// has finished or the program is about to wait. A form drawn from hundreds
// of primitives thus reaches the window in one update, as a frame. The
// area is cut to the screen before the backend sees it, so a backend never
// reads outside the pixels.
#include <algorithm>

#include "plat/backend.h"

namespace {

struct PendingArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
};

struct PresentState {
  PendingArea pending;
  uint32_t presents = 0;
};

PresentState g_present;

}  // namespace

void PLAT_ScreenPresentArea(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  PendingArea& area = g_present.pending;
  const int right = x + width, bottom = y + height;
  if (!area.any) {
    area = PendingArea{x, y, right, bottom, true};
    return;
  }
  area.left = std::min(area.left, x);
  area.top = std::min(area.top, y);
  area.right = std::max(area.right, right);
  area.bottom = std::max(area.bottom, bottom);
}

void PLAT_ScreenPresent() {
  g_present.pending = PendingArea{};
  if (!PLAT_WindowIsOpen()) return;
  ++g_present.presents;
  PLAT_Backend().present();
}

void PLAT_ScreenFlush() {
  const PendingArea area = g_present.pending;
  g_present.pending = PendingArea{};
  int screenWidth = 0, screenHeight = 0;
  if (!area.any || !PLAT_ScreenPixels(&screenWidth, &screenHeight, nullptr)) return;
  const int left = std::max(area.left, 0), top = std::max(area.top, 0);
  const int right = std::min(area.right, screenWidth), bottom = std::min(area.bottom, screenHeight);
  if (left >= right || top >= bottom) return;
  ++g_present.presents;
  PLAT_Backend().presentArea(left, top, right - left, bottom - top);
}

void PLAT_ScreenPresentForget() { g_present = PresentState{}; }

uint32_t PLAT_ScreenPresentCount() { return g_present.presents; }
