// The system's font faces, for text drawing: faces come from the system's
// font configuration, a family it lacks giving way to the closest
// sans-serif it has. Sizes and metrics are in pixels.
#pragma once

#include <cstdint>

struct SysFont;

struct SysFontMetrics {
  int ascent;   // from the top of the cell down to the baseline
  int descent;  // from the baseline down to the bottom of the cell
  int height;   // the cell: ascent + descent
};

// One rendered glyph. The mask is valid until the font is resized or closed.
struct SysGlyph {
  const uint8_t* coverage;  // height rows of stride bytes, 0 nothing .. 255 all; none when empty
  int width, height, stride;
  int left;     // from the pen to the mask's left edge
  int top;      // from the baseline up to the mask's top row
  int advance;  // how far the pen moves
};

// A family of none is the system's default sans-serif. Null when the
// system has no usable face at all.
SysFont* SYS_FontOpen(const char* family, bool bold);
void SYS_FontClose(SysFont* font);
// Scales the face so that its cell is cellHeight pixels tall; false for a
// height under 1 or one the face refuses.
bool SYS_FontSetSize(SysFont* font, int cellHeight);
void SYS_FontMetrics(const SysFont* font, SysFontMetrics* out);
// The glyph of a Unicode code point (the face's missing-glyph sign when it
// has none); false when the face cannot render it.
bool SYS_FontGlyph(SysFont* font, uint32_t codePoint, SysGlyph* out);
// The names the face of an open font gives itself ("DejaVu Sans", "Bold"),
// which tell a face apart from the one another system chose for the same
// request. Valid while the font is open; "" for a name the face lacks.
// false (both "") for no font.
struct SysFontNames {
  const char* family;
  const char* style;
};
bool SYS_FontNames(const SysFont* font, SysFontNames* out);
