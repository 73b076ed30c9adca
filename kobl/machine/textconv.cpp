#include "machine/textconv.h"

#include <array>
#include <cstring>

namespace {

constexpr uint8_t kEuroByte = 0x80;
constexpr uint8_t kBulletByte = 0x95;
constexpr WideChar kEuroSign = 0x20AC;
constexpr WideChar kBullet = 0x2022;

constexpr size_t kTempBytes = 1000;
constexpr size_t kTempTurns = 2;

// The turns of one temporary-result function: each call hands out the next
// buffer, so the previous result survives one more call.
template <typename Unit>
class TempBuffers {
 public:
  static constexpr size_t kUnits = kTempBytes / sizeof(Unit);

  Unit* Next() {
    turn_ = (turn_ + 1) % kTempTurns;
    return buffers_[turn_].data();
  }

 private:
  std::array<std::array<Unit, kUnits>, kTempTurns> buffers_{};
  size_t turn_ = 0;
};

TempBuffers<WideChar> wideTemps;
TempBuffers<char> narrowTemps;

// The buffers of STR_ToWide and STR_ToNarrow may be plain char arrays, so
// their 16-bit units are moved byte-wise rather than through a WideChar*.
WideChar ReadUnit(const uint8_t* bytes, size_t index) {
  WideChar unit;
  std::memcpy(&unit, bytes + index * sizeof(WideChar), sizeof unit);
  return unit;
}

void WriteUnit(uint8_t* bytes, size_t index, WideChar unit) {
  std::memcpy(bytes + index * sizeof(WideChar), &unit, sizeof unit);
}

}  // namespace

WideChar STR_WidenChar(uint8_t c) {
  if (c == kEuroByte) return kEuroSign;
  if (c == kBulletByte) return kBullet;
  return c;
}

size_t STR_CharToUtf8(uint8_t c, char out[STR_UTF8_CHAR_MAX]) {
  const WideChar point = STR_WidenChar(c);
  if (point < 0x80) {
    out[0] = char(point);
    return 1;
  }
  if (point < 0x800) {
    out[0] = char(0xC0 | (point >> 6));
    out[1] = char(0x80 | (point & 0x3F));
    return 2;
  }
  out[0] = char(0xE0 | (point >> 12));
  out[1] = char(0x80 | ((point >> 6) & 0x3F));
  out[2] = char(0x80 | (point & 0x3F));
  return 3;
}

int16_t STR_CharFromCodePoint(uint32_t codePoint) {
  if (codePoint == kEuroSign) return kEuroByte;
  if (codePoint == kBullet) return kBulletByte;
  if (codePoint > 0xFF || codePoint == kEuroByte || codePoint == kBulletByte) return -1;
  return int16_t(codePoint);
}

uint8_t STR_NarrowChar(WideChar c) { return static_cast<uint8_t>(c & 0xFF); }

int16_t STR_ToWide(void* buffer, uint32_t sizeInBytes) {
  if (!buffer) return -1;
  auto* const bytes = static_cast<uint8_t*>(buffer);
  const auto* const end = static_cast<const uint8_t*>(std::memchr(bytes, 0, sizeInBytes));
  if (!end) return -1;
  const auto length = static_cast<size_t>(end - bytes);
  if ((length + 1) * sizeof(WideChar) > sizeInBytes) return -1;
  // Unit i lands on bytes 2i and 2i + 1, never below byte i, so walking
  // from the NUL backwards reads every byte before it is overwritten.
  for (size_t i = length + 1; i-- > 0;) WriteUnit(bytes, i, STR_WidenChar(bytes[i]));
  return 0;
}

int16_t STR_ToNarrow(void* buffer, uint32_t sizeInBytes) {
  if (!buffer) return -1;
  if (sizeInBytes == 0) return 0;
  auto* const bytes = static_cast<uint8_t*>(buffer);
  const size_t units = sizeInBytes / sizeof(WideChar);
  // Byte i is written after unit i (bytes 2i, 2i + 1) has been read and
  // lies below every unit still to come.
  size_t i = 0;
  for (; i < units; ++i) {
    const WideChar unit = ReadUnit(bytes, i);
    if (unit == 0) break;
    bytes[i] = STR_NarrowChar(unit);
  }
  bytes[i] = 0;
  return 0;
}

const WideChar* STR_ToWideTemp(const char* text) {
  WideChar* const result = wideTemps.Next();
  size_t i = 0;
  for (; text && i + 1 < wideTemps.kUnits && text[i] != '\0'; ++i) {
    result[i] = STR_WidenChar(static_cast<uint8_t>(text[i]));
  }
  result[i] = 0;
  return result;
}

const char* STR_ToNarrowTemp(const WideChar* text) {
  char* const result = narrowTemps.Next();
  size_t i = 0;
  for (; text && i + 1 < narrowTemps.kUnits && text[i] != 0; ++i) {
    result[i] = static_cast<char>(STR_NarrowChar(text[i]));
  }
  result[i] = '\0';
  return result;
}

size_t STR_WideLen(const WideChar* text) {
  size_t length = 0;
  if (text) {
    while (text[length] != 0) ++length;
  }
  return length;
}
