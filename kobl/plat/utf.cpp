// Conversions between the platform interface's UTF-16 text and the
// system's UTF-8. Malformed UTF-8 becomes U+FFFD; characters beyond the
// 16-bit range become U+FFFD too, since the program's text has no use for them.
#include "plat/internal.h"

namespace {

constexpr PlatChar kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// Decodes one character at text[pos], advancing pos.
uint32_t DecodeUtf8(std::string_view text, size_t& pos) {
  const uint8_t lead = uint8_t(text[pos++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead > 0xF4) return kReplacement;
  uint32_t code = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (pos >= text.size() || (uint8_t(text[pos]) & 0xC0) != 0x80) return kReplacement;
    code = (code << 6) | (uint8_t(text[pos++]) & 0x3F);
  }
  static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[extra] || code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return kReplacement;
  }
  return code;
}

}  // namespace

std::string PLAT_Utf8FromUtf16(const PlatChar* text) {
  std::string out;
  if (!text) return out;
  for (; *text; ++text) {
    const uint32_t unit = *text;
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

size_t PLAT_Utf16FromUtf8(std::string_view utf8, PlatChar* out, size_t cap) {
  if (!out || cap == 0) return 0;
  size_t count = 0;
  for (size_t pos = 0; pos < utf8.size() && count + 1 < cap;) {
    out[count++] = PlatChar(DecodeUtf8(utf8, pos));
  }
  out[count] = 0;
  return count;
}
