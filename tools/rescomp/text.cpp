#include "text.h"

#include <cstdint>
#include <cstdio>

namespace rescomp {
namespace {

constexpr uint32_t kEuro = 0x20AC;
constexpr uint32_t kBullet = 0x2022;

std::string CharacterName(uint32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", unsigned(c));
  return name;
}

// The first byte of a sequence of more than one byte: its marker bits, the
// bytes that follow and the smallest character it may carry.
struct LeadByte {
  uint8_t mask;
  uint8_t marker;
  int following;
  uint32_t smallest;
};

constexpr LeadByte kLeadBytes[] = {{0xE0, 0xC0, 1, 0x80}, {0xF0, 0xE0, 2, 0x800}, {0xF8, 0xF0, 3, 0x10000}};

// The character at utf8[at], advancing at past it; throws on malformed input.
uint32_t DecodeUtf8(std::string_view utf8, size_t& at, const Location& where) {
  const uint8_t first = uint8_t(utf8[at++]);
  if (first < 0x80) return first;
  for (const LeadByte& lead : kLeadBytes) {
    if ((first & lead.mask) != lead.marker) continue;
    uint32_t c = first & uint8_t(~lead.mask);
    for (int i = 0; i < lead.following; ++i) {
      if (at >= utf8.size() || (uint8_t(utf8[at]) & 0xC0) != 0x80) throw CompileError(where, "malformed UTF-8");
      c = (c << 6) | (uint8_t(utf8[at++]) & 0x3F);
    }
    if (c < lead.smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) break;
    return c;
  }
  throw CompileError(where, "malformed UTF-8");
}

}  // namespace

std::string ToProgramText(std::string_view utf8, const Location& where) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    const uint32_t c = DecodeUtf8(utf8, at, where);
    if (c == kEuro) {
      out += '\x80';
    } else if (c == kBullet) {
      out += '\x95';
    } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += char(c);
    } else {
      throw CompileError(where, "character " + CharacterName(c) + " has no place in the program's 8-bit text");
    }
  }
  return out;
}

}  // namespace rescomp
