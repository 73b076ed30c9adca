/*
 * Keeps two colours together with their pixel values at each depth, so that drawing can pick a
 * value without converting a colour. The setters recompute those values whenever a colour changes,
 * and DC_Set routes colour tags through them. Swapping never moves the stored colours; it is
 * resolved on reading, in DC_DrawColor and DC_DrawPixels.
 */
#include "graphics/drawcontext.h"

#include "graphics/color.h"
#include "graphics/graphics.h"
#include "machine/memory.h"

namespace {

// Tab stops every 20 units on the standard 256 density.
constexpr int32_t kTabSpacingAtStandard = 20;

DcPixels PixelsOf(uint32_t color) {
  DcPixels pixels{};
  pixels.rgb555 = uint16_t(GFX_ColorToPixel(color, 16));
  pixels.index8 = uint8_t(GFX_ColorToPixel(color, 8));
  pixels.value4 = uint8_t(GFX_ColorToPixel(color, 4));
  pixels.value2 = uint8_t(GFX_ColorToPixel(color, 2));
  pixels.value1 = uint8_t(GFX_ColorToPixel(color, 1));
  // The average rounds down: 0xFF0000 gives 255 / 3 = 85.
  pixels.grey8 = uint8_t((((color >> 16) & 0xFF) + ((color >> 8) & 0xFF) + (color & 0xFF)) / 3);
  return pixels;
}

bool Swapped(const DrawContext& context) { return (context.flags & DC_FLAG_SWAP_COLORS) != 0; }

}  // namespace

void DC_Reset(DrawContext* context) {
  if (!context) return;
  *context = DrawContext{};
  context->foreColor = GFX_BLACK;
  context->backColor = GFX_WHITE;
  // These initialisers follow the field order of DcPixels, so reordering that struct means
  // changing both lines.
  context->fore = DcPixels{0, 255, 15, 3, 1, 0};
  context->back = DcPixels{0xFFFF, 0, 0, 0, 0, 255};
  context->lineSpacing = 1;
  // Multiplying first keeps the fraction: density 384 gives 7680 / 256 = 30.
  context->tabSpacing = int16_t(kTabSpacingAtStandard * GFX_SystemDensity() / GFX_DENSITY_STANDARD);
}

ErrCode DC_New(DrawContext** out) {
  if (!out) return ERR_GFX_BAD_ARGUMENT;
  DrawContext* context = nullptr;
  // Whatever error the allocator returns, the caller sees this one, and *out is left untouched.
  if (MEM_Alloc(&context, sizeof(DrawContext), 0, MEM_ZERO_FILL, 0, MEM_HERE) != ERR_NONE) return ERR_GFX_NO_SURFACE;
  DC_Reset(context);
  *out = context;
  return ERR_NONE;
}

void DC_Free(DrawContext** var) {
  if (var && *var) MEM_Free(var, 0, MEM_HERE);
}

void DC_SetForeColor(DrawContext* context, uint32_t color) {
  if (!context || color == GFX_COLOR_CONTEXT) return;
  context->foreColor = color & 0xFFFFFF;
  // The pixel values must change with the colour; assigning foreColor alone would leave drawing
  // with the old ones.
  context->fore = PixelsOf(context->foreColor);
}

void DC_SetBackColor(DrawContext* context, uint32_t color) {
  if (!context || color == GFX_COLOR_CONTEXT) return;
  context->backColor = color & 0xFFFFFF;
  context->back = PixelsOf(context->backColor);
}

ErrCode DC_Set(DrawContext* context, uint32_t tag, uint32_t value) {
  if (!context) return ERR_GFX_BAD_ARGUMENT;
  switch (tag) {
    case DC_TAG_FONT:
      context->font = value;
      break;
    case DC_TAG_FORE_COLOR:
      DC_SetForeColor(context, value);
      break;
    case DC_TAG_BACK_COLOR:
      DC_SetBackColor(context, value);
      break;
    case DC_TAG_WRAP_WIDTH:
      context->wrapWidth = int32_t(value);
      context->flags |= DC_FLAG_WRAP;
      break;
    case DC_TAG_ADD_FLAGS:
      // Flags are only added here; no tag clears one.
      context->flags |= value;
      break;
    case DC_TAG_LINE_WIDTH:
      context->lineWidth = int32_t(value);
      break;
    case DC_TAG_LINE_SPACING:
      context->lineSpacing = int16_t(value);
      break;
    case DC_TAG_TAB_SPACING:
      context->tabSpacing = int16_t(value);
      break;
    default:
      return ERR_DC_BAD_TAG;
  }
  return ERR_NONE;
}

uint32_t DC_PixelAt(const DcPixels& pixels, int16_t depth) {
  switch (depth) {
    case 1:
      return pixels.value1;
    case 2:
      return pixels.value2;
    case 4:
      return pixels.value4;
    case 8:
      return pixels.index8;
    // Depths other than 1, 2, 4 and 8 take the 16-bit value.
    default:
      return pixels.rgb555;
  }
}

uint32_t DC_DrawColor(const DrawContext& context) { return Swapped(context) ? context.backColor : context.foreColor; }

const DcPixels& DC_DrawPixels(const DrawContext& context, bool behind) {
  // Swapping and asking for the other colour cancel out: with both set, or neither, the result is
  // the foreground.
  return behind != Swapped(context) ? context.back : context.fore;
}
