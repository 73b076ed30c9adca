// Text drawing and measuring in numbered font styles: 8-bit Latin-1 text
// (0x80 the euro, 0x95 the bullet) laid out in lines, wrapped, aligned and
// tabbed by the attributes of a draw context and a tag list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/drawcontext.h"
#include "graphics/surface.h"
#include "machine/tagarg.h"
#include "machine/types.h"
#include "utils/decimal.h"

constexpr uint16_t TXT_STATE_KEY = 0xF500;

enum : ErrCode {
  ERR_TXT_BAD_TAG = ERR_DC_BAD_TAG,  // 0xF501
  ERR_TXT_NOT_STARTED = 0xF503,
};

// Font styles; higher numbers draw as style 8. 1, 6 and 7 are bold; 3, 4
// and 5 draw the symbols below instead of letters.
constexpr uint32_t TXT_STYLE_LAST = 8;
constexpr int TXT_FONT_CACHE_SIZE = 16;

// Characters of the symbol styles 3, 4 and 5; any other character draws
// as itself.
enum : uint8_t {
  TXT_SYM_CHANGE = 0x11,  // the log's marker of a change of account
  TXT_SYM_START = 0x12,   // the log's marker of a start
  TXT_SYM_STOP = 0x13,    // the log's marker of a stop
  TXT_SYM_CHECK = 'c',
  TXT_SYM_DROP_DOWN = 'd',
  TXT_SYM_UP = 'u',
  TXT_SYM_DOWN = 'v',
  TXT_SYM_LEFT = 'l',
  TXT_SYM_RIGHT = 'r',
};

// Text flags of a draw context (with DC_FLAG_SWAP_COLORS and DC_FLAG_WRAP).
enum : uint32_t {
  TXT_FLAG_CENTER = 0x1,            // each line centred on x: starts at x - (width + 1) / 2
  TXT_FLAG_CENTER_Y = 0x2,          // the whole text centred on y
  TXT_FLAG_RIGHT = 0x4,             // each line ends at x
  TXT_FLAG_BOTTOM = 0x8,            // the whole text ends at y
  TXT_FLAG_ELLIPSIS = 0x20,         // a text that does not fit ends in "..."
  TXT_FLAG_BREAK_AT_TAB = 0x800,    // a line that does not fit is cut at its last tab
  TXT_FLAG_CENTER_LOW = 0x4000,     // each line centred on x: starts at x - (width - 1) / 2
  TXT_FLAG_INLINE_BITMAP = 0x80000, // a leading "<bm=NAME>" draws that bitmap
  // TXT_SYM_CHANGE, TXT_SYM_START and TXT_SYM_STOP anywhere in the text draw
  // as the symbol style's glyphs on the text's baseline and advance by
  // them, instead of marking a paragraph's indent.
  TXT_FLAG_LOG_MARKERS = 0x100000,
};

// Tags of a tag list beyond those of DC_Set.
enum : uint32_t {
  TXT_TAG_END = 0,
  TXT_TAG_WIDTH_OUT = 9,   // int16_t*: receives the width of the text
  TXT_TAG_HEIGHT_OUT = 10, // int16_t*: receives its height
};

using TxtArg = TagArg;

// Creates the state: size percent 100, option word 1, the system scale
// metric and the screen's width taken now.
ErrCode TXT_Init();

// What NUM_Label measures its labels with: widths in a font style of this
// module (0 while it is not started).
NumTextMeasure TXT_NumberMeasure();
// Closes the cached fonts and drops the state.
void TXT_Shutdown();

// The kinds of TXT_SetOption and TXT_GetOption.
enum : int32_t {
  TXT_OPTION_WORD = 1,          // the option word
  TXT_OPTION_SIZE_PERCENT = 2,  // the text size percent, 1 to 1000
};

// Sets an option; a new text size percent drops the font cache. 0, or -1
// when the module is not started or the kind or value is refused.
int32_t TXT_SetOption(int32_t kind, int32_t value);
// Takes the screen's width and scale metric again (after the screen changed
// its size); the fonts are made anew when they differ.
void TXT_ScreenChanged();
// The value of an option kind; 0 for other kinds or without the module.
int32_t TXT_GetOption(int32_t kind);

// The pixel height of a style's font, 0 for a symbol style or without the
// module; the height of one line of the style (11 without the module).
int16_t TXT_FontHeight(uint32_t style);
int16_t TXT_LineHeight(uint32_t style);
// A stamp of the faces the styles draw with now (the regular, the bold and
// the symbol face, which every style is one of), from the names the faces
// give themselves: what was laid out under another stamp was measured in
// other faces. Opens the styles' fonts when they are not open yet. 0 when
// the module is not started or no face could be made; never 0 otherwise.
uint32_t TXT_FaceStamp();

// Draws the text with the top left corner of its first line at (x, y),
// moved by the alignment flags; with no surface it only measures (for the
// width and height outputs). length 0: up to the NUL. The tags modify a
// copy of the context, or of a reset context when there is none.
// ERR_TXT_BAD_TAG for a tag outside the tables (reported on 'REPO', nothing
// drawn), ERR_TXT_NOT_STARTED without the module.
ErrCode TXT_DrawTextArgs(Surface* surface, const DrawContext* context, const char* text, int32_t length, int16_t x,
                         int16_t y, const TxtArg* args, size_t count);
// The width in pixels of the widest line and the height of the laid-out
// text (one line height for an empty text); 0 on a bad tag list.
int32_t TXT_TextWidthArgs(const DrawContext* context, const char* text, int32_t length, const TxtArg* args,
                          size_t count);
int32_t TXT_TextHeightArgs(const DrawContext* context, const char* text, int32_t length, const TxtArg* args,
                           size_t count);
// How many characters of the first line fit in width (count, their width;
// either may be none); with wholeWords a cut inside a word moves back to
// the end of the word before, unless the line has no break. 1 when the
// whole first line fits, else 0.
int32_t TXT_FitArgs(const DrawContext* context, const char* text, int32_t length, int32_t width, bool wholeWords,
                    int16_t* count, int16_t* widthOut, const TxtArg* args, size_t argCount);

template <typename... Args>
ErrCode TXT_DrawText(Surface* surface, const DrawContext* context, const char* text, int32_t length, int16_t x,
                     int16_t y, Args... args) {
  const TxtArg list[] = {TxtArg(args)..., TxtArg(0)};
  return TXT_DrawTextArgs(surface, context, text, length, x, y, list, sizeof...(Args) + 1);
}

template <typename... Args>
int32_t TXT_TextWidth(const DrawContext* context, const char* text, int32_t length, Args... args) {
  const TxtArg list[] = {TxtArg(args)..., TxtArg(0)};
  return TXT_TextWidthArgs(context, text, length, list, sizeof...(Args) + 1);
}

template <typename... Args>
int32_t TXT_TextHeight(const DrawContext* context, const char* text, int32_t length, Args... args) {
  const TxtArg list[] = {TxtArg(args)..., TxtArg(0)};
  return TXT_TextHeightArgs(context, text, length, list, sizeof...(Args) + 1);
}

template <typename... Args>
int32_t TXT_Fit(const DrawContext* context, const char* text, int32_t length, int32_t width, bool wholeWords,
                int16_t* count, int16_t* widthOut, Args... args) {
  const TxtArg list[] = {TxtArg(args)..., TxtArg(0)};
  return TXT_FitArgs(context, text, length, width, wholeWords, count, widthOut, list, sizeof...(Args) + 1);
}
