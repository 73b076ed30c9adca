/*
 * Draws lines and rectangle outlines by turning unit coordinates into device pixels and handing
 * them to a pen. The public functions pick one of two helpers and say whether the pen is dotted.
 * Each helper opens a target, makes the pen on it, draws and closes the target; when opening
 * fails, the status goes back with nothing drawn or closed.
 */
#include "graphics/lines.h"

#include "graphics/pen.h"

namespace {

ErrCode DrawLine(Surface* surface, const DrawContext* context, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 uint32_t color, bool dotted) {
  GfxTarget target;
  if (const ErrCode status = GFX_TargetOpen(&target, surface, context)) return status;
  const GfxPen pen = GFX_PenMake(&target, color, dotted);
  GFX_PenLine(pen, SURF_ToPixels(surface, x1), SURF_ToPixels(surface, y1), SURF_ToPixels(surface, x2),
              SURF_ToPixels(surface, y2));
  GFX_TargetClose(&target);
  return ERR_NONE;
}

ErrCode DrawFrame(Surface* surface, const DrawContext* context, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t color, bool dotted) {
  GfxTarget target;
  if (const ErrCode status = GFX_TargetOpen(&target, surface, context)) return status;
  const GfxBox box = SURF_UnitBox(surface, x, y, width, height);
  // An empty box skips the drawing but still reaches the close below, since the target is open by
  // now.
  if (!GFX_BoxEmpty(box)) {
    const GfxPen pen = GFX_PenMake(&target, color, dotted);
    GFX_PenSpan(pen, box.top, box.left, box.right);
    // In a box one pixel high the bottom row is the top row, so the second span is left out.
    if (box.bottom - 1 > box.top) GFX_PenSpan(pen, box.bottom - 1, box.left, box.right);
    // The two spans already hold the corners, so the sides cover only the rows between them: top 2
    // and bottom 6 leave rows 3 and 4.
    for (int32_t row = box.top + 1; row < box.bottom - 1; ++row) {
      GFX_PenPoint(pen, box.left, row);
      if (box.right - 1 > box.left) GFX_PenPoint(pen, box.right - 1, row);
    }
  }
  GFX_TargetClose(&target);
  return ERR_NONE;
}

}  // namespace

ErrCode GFX_Line(Surface* surface, const DrawContext* context, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                 uint32_t color, uint32_t) {
  return DrawLine(surface, context, x1, y1, x2, y2, color, false);
}

ErrCode GFX_DottedLine(Surface* surface, const DrawContext* context, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                       uint32_t color, uint32_t) {
  return DrawLine(surface, context, x1, y1, x2, y2, color, true);
}

ErrCode GFX_FrameRect(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width, int16_t height,
                      uint32_t color, uint32_t) {
  return DrawFrame(surface, context, x, y, width, height, color, false);
}

ErrCode GFX_DottedFrameRect(Surface* surface, const DrawContext* context, int16_t x, int16_t y, int16_t width,
                            int16_t height, uint32_t color, uint32_t) {
  return DrawFrame(surface, context, x, y, width, height, color, true);
}
