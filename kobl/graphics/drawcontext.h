// Draw contexts: the colours, their pixel values for every depth computed
// once, and the text attributes that drawing calls take along. A context is
// 52 bytes of plain data, copied freely.
#pragma once

#include <cstdint>

#include "machine/types.h"

// A tag outside the attribute table (the text module's error block: its tag
// lists carry these same tags).
constexpr ErrCode ERR_DC_BAD_TAG = 0xF501;

enum : uint32_t {
  DC_FLAG_SWAP_COLORS = 0x10,  // foreground and background trade places
  DC_FLAG_WRAP = 0x40,         // text wraps at the wrapping width
};

// Attribute tags of DC_Set.
enum : uint32_t {
  DC_TAG_FONT = 2,
  DC_TAG_FORE_COLOR = 3,
  DC_TAG_BACK_COLOR = 4,
  DC_TAG_WRAP_WIDTH = 5,  // also sets DC_FLAG_WRAP
  DC_TAG_ADD_FLAGS = 6,
  DC_TAG_LINE_WIDTH = 7,
  DC_TAG_LINE_SPACING = 8,
  DC_TAG_TAB_SPACING = 13,
};

// One colour's pixel value at each depth.
struct DcPixels {
  uint16_t rgb555;  // 16 bits
  uint8_t index8;   // 8 bits: the system palette index
  uint8_t value4;
  uint8_t value2;
  uint8_t value1;
  uint8_t grey8;  // (r + g + b) / 3
};

struct DrawContext {
  uint32_t foreColor;  // 0x00RRGGBB
  uint32_t backColor;
  uint32_t font;        // the font style of the text module
  uint32_t textOption;  // the text module's second option
  uint32_t flags;       // DC_FLAG_* and the text module's flags
  DcPixels fore;
  DcPixels back;
  int32_t wrapWidth;    // 0: none
  int32_t lineWidth;    // width of a single line; 0: none
  int16_t lineSpacing;  // 0 one pixel tighter, 1 normal, 2 double
  int16_t tabSpacing;   // the text size: tab stops, 20/256 of the system density at reset
  uint16_t pattern;     // lines: 0 solid, any other value dotted
};
static_assert(sizeof(DrawContext) == 52, "a draw context is 52 bytes");

// Black on white: palette index 255 on 0, 4 bits 15 on 0, 2 bits 3 on 0,
// 1 bit 1 on 0, grey 0 on 255, 5-5-5 0 on 0xFFFF; no font, no flags.
void DC_Reset(DrawContext* context);
// A tracked context after DC_Reset; DC_Free releases it and clears *var.
ErrCode DC_New(DrawContext** out);
void DC_Free(DrawContext** var);

// Store a colour (0x00RRGGBB) with its pixel values; GFX_COLOR_CONTEXT
// leaves the context as it is.
void DC_SetForeColor(DrawContext* context, uint32_t color);
void DC_SetBackColor(DrawContext* context, uint32_t color);

// Applies one attribute tag; ERR_DC_BAD_TAG for a tag outside the table.
ErrCode DC_Set(DrawContext* context, uint32_t tag, uint32_t value);

// The pixel value of one of the context's colours at a depth.
uint32_t DC_PixelAt(const DcPixels& pixels, int16_t depth);

// The colour that drawing takes: the foreground, or the background when
// DC_FLAG_SWAP_COLORS is set; with behind, the other one, which a drawing
// leaves around what it draws.
uint32_t DC_DrawColor(const DrawContext& context);
const DcPixels& DC_DrawPixels(const DrawContext& context, bool behind);
