#include "graphics/graphics.h"

#include "file/resource.h"
#include "machine/state.h"
#include "machine/strings.h"
#include "machine/textconv.h"
#include "plat/platform.h"

namespace {

struct GraphicsState {
  bool windowOpen;
};

// The window's title when the program's resources do not name the product.
constexpr char kFallbackTitle[] = "Marrowfen";
constexpr uint16_t kTitleMax = 64;

}  // namespace

ErrCode GFX_Init() {
  if (SYS_StateFind<GraphicsState>(GFX_STATE_KEY)) return ERR_NONE;
  if (PLAT_InstanceClaim() == PLAT_INSTANCE_RAISED) return ERR_FAILED;
  char title[kTitleMax];
  if (RES_GetString(title, sizeof title, FCC("NAME")) == 0) STR_CopyN(title, kFallbackTitle, sizeof title);
  if (!PLAT_WindowOpen(STR_ToWideTemp(title))) {
    PLAT_InstanceRelease();
    return ERR_GFX_FAILED;
  }
  GraphicsState* state = nullptr;
  if (SYS_StateNew(&state, GFX_STATE_KEY, sizeof(GraphicsState)) != ERR_NONE) {
    PLAT_WindowClose();
    PLAT_InstanceRelease();
    return ERR_GFX_FAILED;
  }
  state->windowOpen = true;
  return ERR_NONE;
}

void GFX_Shutdown() {
  const GraphicsState* state = SYS_StateFind<GraphicsState>(GFX_STATE_KEY);
  if (!state) return;
  if (state->windowOpen) PLAT_WindowClose();
  PLAT_InstanceRelease();
  SYS_StateDelete(GFX_STATE_KEY);
}

int16_t GFX_ScreenWidth() { return int16_t(PLAT_ScreenWidth()); }

int16_t GFX_ScreenHeight() { return int16_t(PLAT_ScreenHeight()); }
