/*
 * Holds the screen's pixels at the window's size and carries changes to the platform's pixels.
 * GFX_ScreenSync compares the two sizes before the screen is described or shown, and a difference
 * makes a new block, copies the old content and updates the listed screen surfaces. Screen
 * surfaces share the one block of pixels, while a capture owns a copy that a restore puts back.
 */
#include "graphics/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/color.h"
#include "graphics/copy.h"
#include "machine/memory.h"
#include "machine/syswindow.h"

namespace {

constexpr uint16_t kWhite555 = 0x7FFF;

uint16_t ScreenRowBytes(int32_t width) { return uint16_t(2 * width); }

uint16_t* ScreenRow(const GfxState* state, int32_t y) {
  return reinterpret_cast<uint16_t*>(state->screenPixels + size_t(y) * ScreenRowBytes(state->screenWidth));
}

// Leaves the clip and the list link alone, so it can refresh a surface that is already in the list
// as well as fill a new record.
void DescribeInto(const GfxState* state, Surface* surface) {
  surface->graphics = const_cast<GfxState*>(state);
  surface->pixels = state->screenPixels;
  surface->flags = SURF_FLAG_SCREEN | SURF_FLAG_NATIVE_ORDER;
  surface->width = state->screenWidth;
  surface->height = state->screenHeight;
  surface->depth = GFX_SCREEN_DEPTH;
  surface->rowBytes = ScreenRowBytes(state->screenWidth);
  surface->density = GFX_DENSITY_STANDARD;
  surface->isScreen = true;
  surface->widePixels = true;
}

// Screen surfaces made before a change of size keep their clip where it
// still fits.
void FollowNewSize(const GfxState* state) {
  for (Surface* surface = state->surfaces; surface; surface = surface->next) {
    if (!surface->isScreen) continue;
    const GfxRect clip = surface->clip;
    DescribeInto(state, surface);
    SURF_SetClip(surface, &clip);
  }
}

}  // namespace

// The screen's pixels stand for the display's, which may need more than a
// tracked block holds (4 MB: a 1448-pixel square); like the state blocks
// they come from the C library.
bool GFX_ScreenAllocate(GfxState* state, int32_t width, int32_t height) {
  // At least one pixel is asked for, because calloc may return null for a size of 0 and that would
  // read as a failure. On a real failure the old pixels and size stay in use.
  auto* pixels = static_cast<uint16_t*>(std::calloc(std::max<size_t>(size_t(width) * size_t(height), 1), 2));
  if (!pixels) return false;
  std::fill_n(pixels, size_t(width) * size_t(height), kWhite555);
  const int32_t keptWidth = std::min<int32_t>(width, state->screenWidth);
  // ScreenRow steps by the old width and the new block by the new one, so this must run before the
  // release clears both. Going from 320 x 480 to 480 x 320 keeps 320 pixels in each of 320 rows.
  for (int32_t y = 0; y < std::min<int32_t>(height, state->screenHeight); ++y) {
    std::memcpy(pixels + size_t(y) * size_t(width), ScreenRow(state, y), size_t(keptWidth) * 2);
  }
  GFX_ScreenRelease(state);
  state->screenPixels = reinterpret_cast<uint8_t*>(pixels);
  state->screenWidth = int16_t(width);
  state->screenHeight = int16_t(height);
  // The listed screen surfaces still point at the freed block until this runs, and it reads the
  // new address and size from the state.
  FollowNewSize(state);
  return true;
}

void GFX_ScreenRelease(GfxState* state) {
  std::free(state->screenPixels);
  state->screenPixels = nullptr;
  state->screenWidth = state->screenHeight = 0;
}

void GFX_ScreenSync(GfxState* state) {
  int width = 0, height = 0;
  if (!state->windowOpen || !SYS_ScreenPixels(&width, &height, nullptr)) return;
  if (width == state->screenWidth && height == state->screenHeight) return;
  // GFX_ScreenShow calls back here, but by then the stored size matches the window's and the inner
  // call returns.
  if (GFX_ScreenAllocate(state, width, height)) GFX_ScreenShow({0, 0, width, height});
}

bool GFX_ScreenDescribe(Surface* out) {
  GfxState* state = GFX_State();
  if (!state || !state->screenPixels) return false;
  // A sync may replace the pixels, so it comes before their address is taken. A record outside the
  // list is not updated by later resizes, so describe the screen afresh for each use.
  GFX_ScreenSync(state);
  *out = Surface{};
  DescribeInto(state, out);
  out->clip = GfxRect{0, 0, out->width, out->height};
  return true;
}

void GFX_ScreenShow(const GfxBox& box) {
  GfxState* state = GFX_State();
  if (!state || !state->screenPixels) return;
  GFX_ScreenSync(state);
  int width = 0, height = 0, pitch = 0;
  // Asked for after the sync, with the pitch counted in pixels, since it steps a uint32_t pointer.
  uint32_t* shown = SYS_ScreenPixels(&width, &height, &pitch);
  if (!shown) return;
  // The sizes can still differ when the new pixels could not be allocated, so the area is cut to
  // the smaller of both.
  const GfxBox area = GFX_BoxIntersect(
      box, {0, 0, std::min<int32_t>(width, state->screenWidth), std::min<int32_t>(height, state->screenHeight)});
  if (GFX_BoxEmpty(area)) return;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const uint16_t* from = ScreenRow(state, y);
    uint32_t* to = shown + size_t(y) * size_t(pitch);
    for (int32_t x = area.left; x < area.right; ++x) to[x] = GFX_555ToShownColor(from[x]);
  }
  SYS_ScreenPresentArea(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

ErrCode SURF_Screen(Surface** out) {
  if (!out) return ERR_GFX_BAD_ARGUMENT;
  GfxState* state = GFX_State();
  Surface screen{};
  if (!state || !GFX_ScreenDescribe(&screen)) return ERR_GFX_FAILED;
  Surface* surface = nullptr;
  if (MEM_Alloc(&surface, sizeof(Surface), 0, MEM_ZERO_FILL, 0, MEM_HERE) != ERR_NONE) return ERR_GFX_NO_SURFACE;
  *surface = screen;
  // Linked only after the whole record is assigned, because that assignment overwrites next.
  surface->next = state->surfaces;
  state->surfaces = surface;
  *out = surface;
  return ERR_NONE;
}

ErrCode SURF_Capture(Surface** out, const GfxRect* rect) {
  if (!out) return ERR_GFX_BAD_ARGUMENT;
  Surface screen{};
  if (!GFX_ScreenDescribe(&screen)) return ERR_GFX_FAILED;
  const GfxBox wanted =
      rect ? SURF_UnitBox(&screen, rect->x, rect->y, rect->width, rect->height) : SURF_BoundsBox(&screen);
  GfxBox area = GFX_BoxIntersect(wanted, SURF_BoundsBox(&screen));
  // A rectangle off the screen can leave right below left: on a 240-pixel screen, x = 300 gives a
  // width of -60. This makes both sizes 0.
  if (GFX_BoxEmpty(area)) area = {area.left, area.top, area.left, area.top};
  Surface* copy = nullptr;
  // At the standard density one unit is one pixel, so the pixel sizes serve as units here.
  const ErrCode made = SURF_New(&copy, int16_t(area.right - area.left), int16_t(area.bottom - area.top),
                                GFX_SCREEN_DEPTH, GFX_DENSITY_STANDARD, false, SURF_FLAG_NATIVE_ORDER);
  if (made != ERR_NONE) return made;
  SURF_CopyBox(copy, SURF_BoundsBox(copy), &screen, area, SURF_OPAQUE);
  *out = copy;
  return ERR_NONE;
}

ErrCode SURF_Restore(Surface** var, int16_t x, int16_t y) {
  if (!var || !*var) return ERR_GFX_BAD_ARGUMENT;
  Surface screen{};
  // On this failure the saved surface is not freed and the caller still owns it.
  if (!GFX_ScreenDescribe(&screen)) return ERR_GFX_FAILED;
  const Surface* saved = *var;
  const GfxBox to{x, y, x + SURF_PixelWidth(saved), y + SURF_PixelHeight(saved)};
  SURF_CopyBox(&screen, to, saved, SURF_BoundsBox(saved), SURF_OPAQUE);
  return SURF_Free(var);
}
