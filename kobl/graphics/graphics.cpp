/*
 * Starts and stops the graphics module and keeps its globals in one state block found by key.
 * Start claims the single instance, opens the window, then makes the state and the screen's
 * pixels, and a failing step undoes the ones before it. Shutdown frees the surfaces while the
 * state that lists them still exists. A palette is stored twice, as colours and as 5-5-5 pixels.
 */
#include "graphics/graphics.h"

#include "file/resource.h"
#include "graphics/color.h"
#include "graphics/screen.h"
#include "graphics/surface.h"
#include "machine/state.h"
#include "machine/strings.h"
#include "machine/syswindow.h"
#include "machine/textconv.h"

namespace {

// The window's title when the program's resources do not name the product.
constexpr char kFallbackTitle[] = "Marrowfen";
constexpr uint16_t kTitleMax = 64;

void InstallPalette(GfxState* state, const uint32_t* entries) {
  for (uint16_t i = 0; i < GFX_PALETTE_SIZE; ++i) {
    state->palette[i] = entries[i] & 0xFFFFFF;
    state->palette555[i] = GFX_ColorTo555(state->palette[i]);
  }
}

void FreeSurfaces(GfxState* state) {
  while (Surface* surface = state->surfaces) {
    // A surface whose pixels are locked is not freed, so the count is cleared first; the loop
    // relies on SURF_Free taking the surface off the list.
    surface->lockCount = 0;
    SURF_Free(&surface);
  }
}

}  // namespace

GfxState* GFX_State() { return SYS_StateFind<GfxState>(GFX_STATE_KEY); }

ErrCode GFX_Init() {
  if (GFX_State()) return ERR_NONE;
  if (SYS_InstanceClaim() == SYS_INSTANCE_RAISED) return ERR_FAILED;
  char title[kTitleMax];
  if (RES_GetString(title, sizeof title, FCC("NAME")) == 0) STR_CopyN(title, kFallbackTitle, sizeof title);
  if (!SYS_WindowOpen(STR_ToWideTemp(title))) {
    SYS_InstanceRelease();
    return ERR_GFX_FAILED;
  }
  GfxState* state = nullptr;
  if (SYS_StateNew(&state, GFX_STATE_KEY, sizeof(GfxState)) != ERR_NONE ||
      !GFX_ScreenAllocate(state, SYS_ScreenWidth(), SYS_ScreenHeight())) {
    if (state) SYS_StateDelete(GFX_STATE_KEY);
    SYS_WindowClose();
    SYS_InstanceRelease();
    return ERR_GFX_FAILED;
  }
  InstallPalette(state, GFX_SystemPalette());
  // GFX_ScreenSync does nothing until this is set, so it comes before the first show.
  state->windowOpen = true;
  GFX_ScreenShow({0, 0, state->screenWidth, state->screenHeight});
  return ERR_NONE;
}

void GFX_Shutdown() {
  GfxState* state = GFX_State();
  if (!state) return;
  FreeSurfaces(state);
  GFX_ScreenRelease(state);
  if (state->windowOpen) SYS_WindowClose();
  SYS_InstanceRelease();
  SYS_StateDelete(GFX_STATE_KEY);
}

void GFX_SetPalette(const uint32_t* entries) {
  if (GfxState* state = GFX_State()) InstallPalette(state, entries ? entries : GFX_SystemPalette());
}

int16_t GFX_ScreenWidth() { return int16_t(SYS_ScreenWidth()); }

int16_t GFX_ScreenHeight() { return int16_t(SYS_ScreenHeight()); }

int16_t GFX_SystemDensity() { return int16_t(SYS_ScaleMetric()); }
