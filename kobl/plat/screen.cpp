// The screen: one buffer of 0x00RRGGBB pixels that the backend shows in
// the window (or keeps in memory when headless).
#include <algorithm>
#include <vector>

#include "plat/backend.h"
#include "plat/internal.h"

namespace {

// Keeps the pixel buffer and its size behind one open flag: while it is false, width and height
// come from the options and no pixels are handed out. Opening allocates the buffer, asks the
// backend for a window and presents a first frame; closing, or a failed opening, resets it all,
// pending presents included.
struct ScreenState {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  bool open = false;
};

ScreenState g_screen;

constexpr uint32_t kWhite = 0x00FFFFFF;

}  // namespace

int PLAT_ScreenWidth() { return g_screen.open ? g_screen.width : PLAT_Options().screenWidth; }
int PLAT_ScreenHeight() { return g_screen.open ? g_screen.height : PLAT_Options().screenHeight; }

int PLAT_ScaleMetric() {
  const int shorter = std::min(PLAT_ScreenWidth(), PLAT_ScreenHeight());
  // A shorter side of 240 pixels gives 256, so 480 by 640 gives 512; the division drops fractions.
  return 256 * shorter / 240;
}

// Keeps the top-left part that both sizes share and fills the rest with white. Pointers obtained
// earlier from PLAT_ScreenPixels are stale afterwards.
void PLAT_ScreenResize(int width, int height) {
  std::vector<uint32_t> resized(size_t(width) * size_t(height), kWhite);
  for (int y = 0; y < std::min(height, g_screen.height); ++y) {
    for (int x = 0; x < std::min(width, g_screen.width); ++x) {
      resized[size_t(y) * size_t(width) + size_t(x)] = g_screen.pixels[size_t(y) * size_t(g_screen.width) + size_t(x)];
    }
  }
  g_screen.pixels.swap(resized);
  g_screen.width = width;
  g_screen.height = height;
}

void PLAT_ScreenRelease() {
  g_screen = ScreenState{};
  PLAT_ScreenPresentForget();
}

bool PLAT_WindowOpen(const PlatChar* title) {
  if (g_screen.open) return true;
  PLAT_ScreenResize(PLAT_Options().screenWidth, PLAT_Options().screenHeight);
  g_screen.open = PLAT_Backend().windowOpen(PLAT_Utf8FromUtf16(title));
  if (!g_screen.open) {
    PLAT_ScreenRelease();
    PLAT_SetFailed();
    return false;
  }
  // Must follow the setting of open, as PLAT_ScreenPresent does nothing for a closed window.
  PLAT_ScreenPresent();
  return true;
}

void PLAT_WindowClose() {
  if (!g_screen.open) return;
  PLAT_Backend().windowClose();
  PLAT_ScreenRelease();
}

bool PLAT_WindowIsOpen() { return g_screen.open; }

void PLAT_WindowRaise() {
  if (g_screen.open) PLAT_Backend().windowRaise();
}

// Each out pointer may be null; a closed screen gives zeros and nullptr.
uint32_t* PLAT_ScreenPixels(int* width, int* height, int* pitchInPixels) {
  if (width) *width = g_screen.open ? g_screen.width : 0;
  if (height) *height = g_screen.open ? g_screen.height : 0;
  if (pitchInPixels) *pitchInPixels = g_screen.open ? g_screen.width : 0;
  return g_screen.open ? g_screen.pixels.data() : nullptr;
}

void PLAT_MessageBox(const PlatChar* title, const PlatChar* text) {
  PLAT_Backend().messageBox(PLAT_Utf8FromUtf16(title), PLAT_Utf8FromUtf16(text));
}
