// The text module's state, options and fonts.
#include <algorithm>

#include "graphics/graphics.h"
#include "graphics/text.h"
#include "graphics/text_internal.h"
#include "graphics/textdebug.h"
#include "machine/debug.h"
#include "machine/state.h"

namespace {

// Keeps the text module's options and a cache of one font per style in a state block that TXT_Init
// creates and TXT_Shutdown deletes. TXT_StyleFont opens a font on first use, at a height worked
// out from the style's table entry, the scale metric, the size percent and the screen's width.
// When one of those inputs changes, TXT_SetOption or TXT_ScreenChanged closes the cached fonts, so
// the next request opens them at the new size. Line heights are computed from the same inputs
// without opening a font.
constexpr int32_t kDefaultPercent = 100;
constexpr uint32_t kDefaultOption = 1;
constexpr int32_t kMaxPercent = 1000;
// Equals a style 0 line at the standard metric and 100 percent on a display up to 400 wide: 14 *
// 100 / 150 = 9, plus 2 of leading.
constexpr int16_t kLineHeightUnstarted = 11;
constexpr int16_t kLeading = 2;

// Table heights of the styles at the standard density, by the display's width.
constexpr int32_t kHeightsSmall[TXT_STYLE_LAST + 1] = {14, 14, 20, 14, 14, 14, 22, 21, 11};
// Differs from the small table only in style 8. Entries 3 to 5 go unread, since symbol styles take
// their height from SymbolLineHeight.
constexpr int32_t kHeightsLarge[TXT_STYLE_LAST + 1] = {14, 14, 20, 14, 14, 14, 22, 21, 13};
constexpr int32_t kSmallDisplayWidth = 225;
// Wide displays are read from further away: their text grows by 15 %.
constexpr int32_t kWideDisplayWidth = 400;

uint32_t Clamped(uint32_t style) { return std::min(style, TXT_STYLE_LAST); }

bool IsBold(uint32_t style) { return style == 1 || style == 6 || style == 7; }

// Follows the metric alone; the size percent and the display's width leave symbols unchanged.
int32_t SymbolLineHeight(const TxtState& state, uint32_t style) {
  return (style == 5 ? 8 : 11) * state.metric / GFX_DENSITY_STANDARD;
}

// Each division rounds down: at the standard metric and 100 percent, style 0 gives 14 * 100 / 150
// = 9, or 14 * 115 / 150 = 10 on a wide display. The style indexes the tables, so it must be
// clamped already.
int32_t StyleFontHeight(const TxtState& state, uint32_t style) {
  const int32_t table = state.screenWidth <= kSmallDisplayWidth ? kHeightsSmall[style] : kHeightsLarge[style];
  const int32_t percent = state.screenWidth > kWideDisplayWidth ? state.sizePercent * 115 / 100 : state.sizePercent;
  return table * state.metric / GFX_DENSITY_STANDARD * percent / 150;
}

SysFont* OpenSized(const char* family, bool bold, int32_t cellHeight) {
  SysFont* font = SYS_FontOpen(family, bold);
  if (font && !SYS_FontSetSize(font, cellHeight)) {
    SYS_FontClose(font);
    return nullptr;
  }
  return font;
}

// The platform finds a similar face for a family it lacks; the later
// attempts only matter on a system without any sans-serif of that weight.
SysFont* MakeFont(const TxtState& state, uint32_t style) {
  if (TXT_IsSymbolStyle(style)) return OpenSized(nullptr, false, SymbolLineHeight(state, style));
  // A small percent can round down to 0 (14 * 10 / 150), so the font is asked for at least one
  // pixel.
  const int32_t height = std::max(StyleFontHeight(state, style), int32_t(1));
  const bool bold = IsBold(style);
  for (const char* family : {"Microsoft Tahoma", "Tahoma"}) {
    if (SysFont* font = OpenSized(family, bold, height)) return font;
  }
  if (SysFont* font = OpenSized(nullptr, bold, height)) return font;
  return OpenSized(nullptr, false, height);
}

// Font pointers handed out by TXT_StyleFont are dead after this. Resetting the whole entry also
// clears its tried mark, so a style that failed to open gets another attempt.
void DropFonts(TxtState* state) {
  for (TxtFontEntry& entry : state->fonts) {
    SYS_FontClose(entry.font);
    entry = TxtFontEntry{};
  }
}

int16_t NumberTextWidth(const char* text, uint16_t length, int32_t font, uintptr_t) {
  // TXT_TextWidth takes length 0 as "up to the NUL", so an empty piece of a longer text must be
  // answered here.
  if (!text || length == 0) return 0;
  return int16_t(std::min<int32_t>(TXT_TextWidth(nullptr, text, length, DC_TAG_FONT, font), INT16_MAX));
}

}  // namespace

TxtState* TXT_State() { return SYS_StateFind<TxtState>(TXT_STATE_KEY); }

bool TXT_IsSymbolStyle(uint32_t style) {
  const uint32_t clamped = Clamped(style);
  return clamped >= 3 && clamped <= 5;
}

// Returns 0 for a character that draws nothing and, in Pen, advances by nothing. Symbol styles
// fall through to the Latin-1 rules for characters outside the switch.
uint32_t TXT_CodePoint(uint32_t style, uint8_t character) {
  if (TXT_IsSymbolStyle(style)) {
    switch (character) {
      case TXT_SYM_CHANGE: return 0x21C4;  // arrows both ways
      case TXT_SYM_START: return 0x25B6;   // a triangle pointing right
      case TXT_SYM_STOP: return 0x25A0;    // a square
      case TXT_SYM_CHECK: return 0x2713;
      case TXT_SYM_DROP_DOWN: return 0x25BE;  // a small triangle pointing down
      case TXT_SYM_UP: return 0x25B2;
      case TXT_SYM_DOWN: return 0x25BC;
      case TXT_SYM_LEFT: return 0x25C0;
      case TXT_SYM_RIGHT: return 0x25B6;
      default: break;
    }
  }
  if (character < 0x20 || character == 0x7F) return 0;
  if (character == 0x80) return 0x20AC;  // the euro
  if (character == 0x95) return 0x2022;  // the bullet
  return character;
}

SysFont* TXT_StyleFont(uint32_t style) {
  TxtState* state = TXT_State();
  if (!state) return nullptr;
  TxtFontEntry& entry = state->fonts[Clamped(style)];
  if (!entry.tried) {
    // Marked before the attempt, so a font that cannot be made is not looked for again at each
    // glyph.
    entry.tried = true;
    entry.font = MakeFont(*state, Clamped(style));
  }
  return entry.font;
}

ErrCode TXT_Init() {
  // A repeated call keeps the running state with its options and fonts.
  if (TXT_State()) return ERR_NONE;
  TxtState* state = nullptr;
  const ErrCode error = SYS_StateNew(&state, TXT_STATE_KEY, sizeof(TxtState));
  if (error != ERR_NONE) return error;
  state->sizePercent = kDefaultPercent;
  state->option = kDefaultOption;
  state->metric = GFX_SystemDensity();
  state->screenWidth = GFX_ScreenWidth();
  DBG_ScreenSinkSet(TXT_DrawDebugLine);
  return ERR_NONE;
}

NumTextMeasure TXT_NumberMeasure() { return NumTextMeasure{NumberTextWidth, 0}; }

void TXT_Shutdown() {
  TxtState* state = TXT_State();
  if (!state) return;
  // The debug sink goes first, while the state still stands; the fonts go before the state because
  // their pointers live in it.
  DBG_ScreenSinkSet(nullptr);
  DropFonts(state);
  SYS_StateDelete(TXT_STATE_KEY);
}

int32_t TXT_SetOption(int32_t kind, int32_t value) {
  TxtState* state = TXT_State();
  if (!state) return -1;
  if (kind == TXT_OPTION_WORD) {
    state->option = uint32_t(value);
    return 0;
  }
  if (kind != TXT_OPTION_SIZE_PERCENT || value < 1 || value > kMaxPercent) return -1;
  // Compared before the new value is stored; setting the same percent keeps the open fonts.
  if (state->sizePercent != value) DropFonts(state);
  state->sizePercent = value;
  return 0;
}

void TXT_ScreenChanged() {
  TxtState* state = TXT_State();
  if (!state) return;
  const int32_t metric = GFX_SystemDensity();
  const int32_t width = GFX_ScreenWidth();
  if (metric == state->metric && width == state->screenWidth) return;
  DropFonts(state);
  state->metric = metric;
  state->screenWidth = width;
}

int32_t TXT_GetOption(int32_t kind) {
  const TxtState* state = TXT_State();
  if (!state) return 0;
  if (kind == TXT_OPTION_WORD) return int32_t(state->option);
  return kind == TXT_OPTION_SIZE_PERCENT ? state->sizePercent : 0;
}

int16_t TXT_FontHeight(uint32_t style) {
  const TxtState* state = TXT_State();
  if (!state || TXT_IsSymbolStyle(style)) return 0;
  return int16_t(StyleFontHeight(*state, Clamped(style)));
}

int16_t TXT_LineHeight(uint32_t style) {
  const TxtState* state = TXT_State();
  if (!state) return kLineHeightUnstarted;
  if (TXT_IsSymbolStyle(style)) return int16_t(SymbolLineHeight(*state, Clamped(style)));
  return int16_t(StyleFontHeight(*state, Clamped(style)) + kLeading);
}

namespace {

// FNV-1a, 32 bits, over the text and its NUL, so that "ab" then "c" and
// "a" then "bc" differ.
uint32_t HashText(uint32_t hash, const char* text) {
  for (const char* at = text;; ++at) {
    hash = (hash ^ uint8_t(*at)) * 16777619u;
    if (*at == '\0') return hash;
  }
}

}  // namespace

// Only names enter the hash, not sizes, so a new size percent leaves the stamp alone as long as
// the same faces are found.
uint32_t TXT_FaceStamp() {
  if (!TXT_State()) return 0;
  constexpr uint32_t kFaceStyles[] = {0, 1, 3};  // regular, bold, symbols
  uint32_t hash = 2166136261u;
  bool anyFace = false;
  for (const uint32_t style : kFaceStyles) {
    SysFontNames names{};
    const bool named = SYS_FontNames(TXT_StyleFont(style), &names);
    anyFace = anyFace || named;
    hash = HashText(HashText(hash, names.family), names.style);
  }
  if (!anyFace) return 0;
  return hash != 0 ? hash : 1;
}
