/*
 * Creates and frees surfaces, counts the locks on their pixels and keeps their clip rectangles. A
 * surface made here is two blocks, one for the Surface with its optional palette and one for the
 * pixels, and it joins the front of the graphics state's list until SURF_Free unlinks it. Locks
 * must be paired with unlocks: while the count is above zero SURF_Free refuses, and the last
 * unlock of the screen surface puts its pixels on display.
 */
#include "graphics/surface.h"

#include <algorithm>

#include "graphics/color.h"
#include "graphics/pixels.h"
#include "graphics/screen.h"
#include "machine/memory.h"

namespace {

// Other bits passed to SURF_New are masked off, so a caller cannot mark its own surface as the
// screen or as 5-6-5.
constexpr uint32_t kCallerFlags = SURF_FLAG_NATIVE_ORDER | SURF_FLAG_INVERTED;
constexpr int32_t kLargestPixelSide = 0x7FFF;
// The largest even number that the 16-bit rowBytes field can hold.
constexpr int32_t kLargestRowBytes = 0xFFFE;

// Rounds down: 3 units at density 128 are 384 / 256 = 1 pixel. Two non-negative 16-bit factors
// cannot overflow the product.
int32_t PixelsFor(int32_t units, int32_t density) { return units * density / GFX_DENSITY_STANDARD; }

// Bytes of a row at a depth: whole bytes, rounded up to an even count.
int32_t RowBytesFor(int32_t pixelWidth, int32_t depth) {
  // 17 pixels at 1 bit take (17 + 7) / 8 = 3 bytes, made even as 4.
  const int32_t bytes = (depth * pixelWidth + 7) / 8;
  return (bytes + 1) & ~1;
}

void FillStandardPalette(uint32_t* palette, int16_t depth, const GfxState* state) {
  const int32_t count = 1 << depth;
  for (int32_t value = 0; value < count; ++value) {
    palette[value] = GFX_PixelToColor(uint32_t(value), depth, state->palette);
  }
}

// Walks the links rather than the surfaces, so removing the head needs no special case. A surface
// that is not in the list changes nothing.
void Unlink(GfxState* state, const Surface* surface) {
  for (Surface** link = &state->surfaces; *link; link = &(*link)->next) {
    if (*link == surface) {
      *link = surface->next;
      return;
    }
  }
}

}  // namespace

ErrCode SURF_New(Surface** out, int16_t width, int16_t height, int16_t depth, int16_t density, bool ownPalette,
                 uint32_t flags) {
  if (!out) return ERR_GFX_BAD_ARGUMENT;
  GfxState* state = GFX_State();
  if (!state) return ERR_GFX_FAILED;
  // Must precede the range check, which refuses the remaining negative densities.
  if (density == 0 || density == -1) density = GFX_DENSITY_STANDARD;
  if (!GFX_IsDepth(depth) || width < 0 || height < 0 || density < 0) return ERR_GFX_BAD_ARGUMENT;
  const int32_t pixelWidth = PixelsFor(width, density), pixelHeight = PixelsFor(height, density);
  const int32_t rowBytes = RowBytesFor(pixelWidth, depth);
  if (pixelWidth > kLargestPixelSide || pixelHeight > kLargestPixelSide || rowBytes > kLargestRowBytes) {
    return ERR_GFX_BAD_ARGUMENT;
  }
  const int64_t pixelBytes = int64_t(rowBytes) * pixelHeight;
  // At 16 bits the request for a palette is ignored, not refused.
  const bool withPalette = ownPalette && depth <= 8;
  const int32_t paletteBytes = withPalette ? int32_t(sizeof(uint32_t)) << depth : 0;
  if (pixelBytes > MEM_MAX_BLOCK_SIZE) return ERR_GFX_NO_SURFACE;

  Surface* surface = nullptr;
  if (MEM_Alloc(&surface, int32_t(sizeof(Surface)) + paletteBytes, 0, MEM_ZERO_FILL, 0, MEM_HERE) != ERR_NONE) {
    return ERR_GFX_NO_SURFACE;
  }
  // A surface of zero width or height still gets one byte, so that its pixels pointer is set;
  // GFX_TargetOpen refuses a surface without one.
  if (MEM_Alloc(&surface->pixelBlock, int32_t(std::max<int64_t>(pixelBytes, 1)), 0, MEM_ZERO_FILL, 0, MEM_HERE) !=
      ERR_NONE) {
    // The surface is not in the list yet, so releasing its block is enough, and *out stays as the
    // caller had it.
    MEM_Free(&surface, 0, MEM_HERE);
    return ERR_GFX_NO_SURFACE;
  }
  surface->graphics = state;
  surface->pixels = surface->pixelBlock;
  if (withPalette) {
    // The palette lies directly behind the Surface in the same block and goes with it; it must not
    // be freed by itself.
    surface->palette = reinterpret_cast<uint32_t*>(surface + 1);
    FillStandardPalette(surface->palette, depth, state);
  }
  surface->flags = flags & kCallerFlags;
  surface->clip = GfxRect{0, 0, width, height};
  surface->width = width;
  surface->height = height;
  surface->depth = depth;
  surface->rowBytes = uint16_t(rowBytes);
  surface->density = density;
  surface->widePixels = depth > 7;
  // Linked last, once nothing can fail any more, so the list does not hold a half-built surface.
  surface->next = state->surfaces;
  state->surfaces = surface;
  *out = surface;
  return ERR_NONE;
}

ErrCode SURF_Free(Surface** var) {
  if (!var || !*var) return ERR_NONE;
  Surface* surface = *var;
  if (surface->lockCount > 0) return ERR_GFX_LOCKED;
  // Has to come before the block is released, or the list would keep a pointer to freed memory.
  if (surface->graphics) Unlink(surface->graphics, surface);
  if (surface->pixelBlock) MEM_Free(&surface->pixelBlock, 0, MEM_HERE);
  MEM_Free(var, 0, MEM_HERE);
  return ERR_NONE;
}

uint8_t* SURF_LockBits(Surface* surface) {
  if (!surface) return nullptr;
  // Stops at the maximum instead of wrapping to 0, which SURF_Free would take for unlocked.
  if (surface->lockCount < UINT16_MAX) ++surface->lockCount;
  return surface->pixels;
}

void SURF_UnlockBits(Surface* surface) {
  if (!surface || surface->lockCount == 0) return;
  if (--surface->lockCount == 0 && surface->isScreen) GFX_ScreenShow(SURF_BoundsBox(surface));
}

void SURF_GetClip(const Surface* surface, GfxRect* out) {
  if (surface && out) *out = surface->clip;
}

void SURF_SetClip(Surface* surface, const GfxRect* rect) {
  if (!surface) return;
  if (!rect) {
    surface->clip = GfxRect{0, 0, surface->width, surface->height};
    return;
  }
  // Clamps edges, not sizes: x = -10 with width 50 on a surface 100 wide gives left 0 and right
  // 40, so width 40. A negative width counts as 0, and right is never below left, so the clip may
  // be empty but not negative.
  const int32_t left = std::clamp<int32_t>(rect->x, 0, surface->width);
  const int32_t top = std::clamp<int32_t>(rect->y, 0, surface->height);
  const int32_t right = std::clamp<int32_t>(int32_t(rect->x) + std::max<int16_t>(rect->width, 0), left, surface->width);
  const int32_t bottom =
      std::clamp<int32_t>(int32_t(rect->y) + std::max<int16_t>(rect->height, 0), top, surface->height);
  surface->clip = GfxRect{int16_t(left), int16_t(top), int16_t(right - left), int16_t(bottom - top)};
}

ErrCode SURF_GetInfo(const Surface* surface, int16_t* width, int16_t* height, int16_t* depth, int16_t* density,
                     uint32_t* palette, uint32_t* flags, uint16_t* rowBytes) {
  if (!GFX_State()) return ERR_GFX_FAILED;
  Surface screen{};
  if (!surface && !GFX_ScreenDescribe(&screen)) return ERR_GFX_FAILED;
  const Surface* info = surface ? surface : &screen;
  if (width) *width = info->width;
  if (height) *height = info->height;
  if (depth) *depth = info->depth;
  if (density) *density = info->density;
  // The caller's buffer must have room for 2^depth entries, 256 at 8 bits.
  if (palette && info->palette) std::copy_n(info->palette, size_t(1) << info->depth, palette);
  if (flags) *flags = info->flags;
  if (rowBytes) *rowBytes = info->rowBytes;
  return ERR_NONE;
}
