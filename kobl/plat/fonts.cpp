// Fonts from FreeType, faces found through fontconfig. Each font keeps the
// glyphs it has rendered at its current size, since the same few hundred
// characters are drawn over and over.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "plat/platform.h"

// GCC and clang say in different ways that the leak checker is built in.
#if defined(__SANITIZE_ADDRESS__)
#define QLM_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QLM_LEAK_CHECKER 1
#endif
#endif
#if defined(QLM_LEAK_CHECKER)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

struct RenderedGlyph {
  std::vector<uint8_t> coverage;
  int width = 0, height = 0, left = 0, top = 0, advance = 0;
};

// The library is opened with the first font and kept for the life of the
// process: fonts come and go with the text size, the library need not.
FT_Library g_library = nullptr;

FT_Library Library() {
  if (!g_library && FT_Init_FreeType(&g_library) != 0) g_library = nullptr;
  return g_library;
}

struct FaceFile {
  std::string path;
  int index = 0;
};

// Fontconfig loses a little memory while it parses the system's
// configuration files, once per process; the leak checker is told to look
// away, since that memory is not the program's to free.
bool LoadConfiguration() {
#if defined(QLM_LEAK_CHECKER)
  __lsan_disable();
  const bool loaded = FcInit();
  __lsan_enable();
  return loaded;
#else
  return FcInit();
#endif
}

// The file of the face that fontconfig finds closest to the family and
// weight; false when it finds none.
bool MatchFace(const char* family, bool bold, FaceFile* out) {
  if (!LoadConfiguration()) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family ? family : "sans-serif"));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* file = nullptr;
  const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
  if (found) {
    out->path = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &out->index) != FcResultMatch) out->index = 0;
  }
  FcPatternDestroy(match);
  return found;
}

}  // namespace

struct PlatFont {
  FT_Face face = nullptr;
  PlatFontMetrics metrics{};
  std::unordered_map<uint32_t, RenderedGlyph> glyphs;
};

PlatFont* PLAT_FontOpen(const char* family, bool bold) {
  FaceFile file;
  FT_Library library = Library();
  if (!library || !MatchFace(family, bold, &file)) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(face) || face->ascender - face->descender <= 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  PlatFont* font = new PlatFont;
  font->face = face;
  return font;
}

void PLAT_FontClose(PlatFont* font) {
  if (!font) return;
  FT_Done_Face(font->face);
  delete font;
}

// The em size is chosen so that the face's ascender and descender together
// fill the cell; the cell height then is exactly what was asked for, which
// keeps line heights independent of the face found.
bool PLAT_FontSetSize(PlatFont* font, int cellHeight) {
  if (!font || cellHeight < 1 || cellHeight > 2000) return false;
  FT_Face face = font->face;
  const double cellUnits = double(face->ascender) - double(face->descender);
  const auto emIn64ths = FT_F26Dot6(std::lround(64.0 * cellHeight * face->units_per_EM / cellUnits));
  if (FT_Set_Char_Size(face, 0, emIn64ths, 72, 72) != 0) return false;
  font->glyphs.clear();
  font->metrics.height = cellHeight;
  font->metrics.ascent = int(std::lround(cellHeight * double(face->ascender) / cellUnits));
  font->metrics.descent = cellHeight - font->metrics.ascent;
  return true;
}

void PLAT_FontMetrics(const PlatFont* font, PlatFontMetrics* out) {
  if (!out) return;
  *out = font ? font->metrics : PlatFontMetrics{};
}

namespace {

bool Render(FT_Face face, uint32_t codePoint, RenderedGlyph* out) {
  if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) return false;
  out->width = int(bitmap.width);
  out->height = int(bitmap.rows);
  out->left = slot->bitmap_left;
  out->top = slot->bitmap_top;
  out->advance = int((slot->advance.x + 32) >> 6);
  out->coverage.resize(size_t(out->width) * size_t(out->height));
  for (int row = 0; row < out->height; ++row) {
    const unsigned char* source = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
    std::copy(source, source + out->width, out->coverage.begin() + std::ptrdiff_t(row) * out->width);
  }
  return true;
}

}  // namespace

bool PLAT_FontGlyph(PlatFont* font, uint32_t codePoint, PlatGlyph* out) {
  if (!font || !out || font->metrics.height == 0) return false;
  auto found = font->glyphs.find(codePoint);
  if (found == font->glyphs.end()) {
    RenderedGlyph glyph;
    if (!Render(font->face, codePoint, &glyph)) return false;
    found = font->glyphs.emplace(codePoint, std::move(glyph)).first;
  }
  const RenderedGlyph& glyph = found->second;
  *out = PlatGlyph{glyph.coverage.empty() ? nullptr : glyph.coverage.data(),
                   glyph.width, glyph.height, glyph.width, glyph.left, glyph.top, glyph.advance};
  return true;
}

bool PLAT_FontNames(const PlatFont* font, PlatFontNames* out) {
  if (!out) return false;
  *out = PlatFontNames{"", ""};
  if (!font) return false;
  if (font->face->family_name) out->family = font->face->family_name;
  if (font->face->style_name) out->style = font->face->style_name;
  return true;
}
