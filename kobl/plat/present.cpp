// Showing part of the screen: the area is cut to the screen before the
// backend sees it, so a backend never reads outside the pixels.
#include <algorithm>

#include "plat/backend.h"

void PLAT_ScreenPresentArea(int x, int y, int width, int height) {
  int screenWidth = 0, screenHeight = 0;
  if (!PLAT_ScreenPixels(&screenWidth, &screenHeight, nullptr)) return;
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + std::max(width, 0), screenWidth);
  const int bottom = std::min(y + std::max(height, 0), screenHeight);
  if (left >= right || top >= bottom) return;
  PLAT_Backend().presentArea(left, top, right - left, bottom - top);
}
