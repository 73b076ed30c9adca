// What the text module's files share: its state and the fonts of styles.
#pragma once

#include <cstdint>

#include "graphics/text.h"
#include "machine/font.h"

struct TxtFontEntry {
  SysFont* font;  // none until the style is first used
  bool tried;      // a style whose font could not be made is not tried again
};

// The module's globals, in its state block.
struct TxtState {
  TxtFontEntry fonts[TXT_FONT_CACHE_SIZE];
  int32_t sizePercent;
  uint32_t option;
  int32_t metric;       // the system scale metric at start
  int32_t screenWidth;  // the display's width at start
};

TxtState* TXT_State();
// The style's font, made on first use; none when no face could be made.
SysFont* TXT_StyleFont(uint32_t style);
bool TXT_IsSymbolStyle(uint32_t style);
// The code point that a character of the text stands for in a style; 0 for
// a character that draws nothing.
uint32_t TXT_CodePoint(uint32_t style, uint8_t character);
