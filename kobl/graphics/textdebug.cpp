/*
 * Takes the screen surface, erases from the text's start to the right edge, draws the text there
 * and releases the surface, whether or not the line lay on the screen.
 */
#include "graphics/textdebug.h"

#include <algorithm>

#include "graphics/color.h"
#include "graphics/drawcontext.h"
#include "graphics/graphics.h"
#include "graphics/rects.h"
#include "graphics/screen.h"
#include "graphics/surface.h"
#include "graphics/text.h"

namespace {

constexpr int32_t kColumnWidth = 5;
constexpr int32_t kLineHeightPer256 = 11;

}  // namespace

ErrCode TXT_DrawDebugLine(const char* text, int16_t column, int16_t line) {
  Surface* screen = nullptr;
  if (!text || SURF_Screen(&screen) != ERR_NONE || !screen) return ERR_NONE;
  const int32_t lineHeight = kLineHeightPer256 * GFX_SystemDensity() / 256;
  const int32_t x = kColumnWidth * std::max<int32_t>(column, 0);
  const int32_t y = int32_t(line) * lineHeight;
  ErrCode result = ERR_NONE;
  if (lineHeight > 0 && x < GFX_ScreenWidth() && y < GFX_ScreenHeight()) {
    DrawContext context;
    DC_Reset(&context);
    GFX_EraseRect(screen, &context, int16_t(x), int16_t(y), int16_t(GFX_ScreenWidth() - x), int16_t(lineHeight),
                  GFX_COLOR_CONTEXT, 0);
    result = TXT_DrawText(screen, &context, text, 0, int16_t(x), int16_t(y));
  }
  SURF_Free(&screen);
  return result;
}
