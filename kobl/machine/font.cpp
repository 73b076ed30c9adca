/*
 * Forwards font calls to the platform layer and translates between its types and the core's.
 * Metrics, glyphs and names are copied field by field into the core's structs, but the glyph mask
 * and name strings travel as bare pointers, so their bytes stay the platform's.
 */
#include "machine/font.h"

#include "plat/platform.h"

// A SysFont is the platform's font under the core's name: the pointer goes
// back and forth unchanged, so no face costs a second allocation.
namespace {

PlatFont* Face(SysFont* font) { return reinterpret_cast<PlatFont*>(font); }

const PlatFont* Face(const SysFont* font) { return reinterpret_cast<const PlatFont*>(font); }

}  // namespace

SysFont* SYS_FontOpen(const char* family, bool bold) { return reinterpret_cast<SysFont*>(PLAT_FontOpen(family, bold)); }

void SYS_FontClose(SysFont* font) { PLAT_FontClose(Face(font)); }

bool SYS_FontSetSize(SysFont* font, int cellHeight) { return PLAT_FontSetSize(Face(font), cellHeight); }

void SYS_FontMetrics(const SysFont* font, SysFontMetrics* out) {
  PlatFontMetrics metrics{};
  PLAT_FontMetrics(Face(font), &metrics);
  *out = SysFontMetrics{metrics.ascent, metrics.descent, metrics.height};
}

bool SYS_FontGlyph(SysFont* font, uint32_t codePoint, SysGlyph* out) {
  PlatGlyph glyph{};
  // On failure out keeps its earlier contents, so the caller must check the result first.
  if (!PLAT_FontGlyph(Face(font), codePoint, &glyph)) return false;
  *out = SysGlyph{glyph.coverage, glyph.width, glyph.height, glyph.stride, glyph.left, glyph.top, glyph.advance};
  return true;
}

bool SYS_FontNames(const SysFont* font, SysFontNames* out) {
  if (!out) return false;
  PlatFontNames names{};
  // The result is kept rather than tested, so out is overwritten even when this is false.
  const bool named = PLAT_FontNames(Face(font), &names);
  *out = SysFontNames{names.family, names.style};
  return named;
}
