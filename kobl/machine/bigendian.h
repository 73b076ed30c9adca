// Big-endian fields: the byte order of every file the program shares (record
// databases, the resource stream, decimal records, 16-bit pixels). The one
// place that packs and unpacks them, so no reader or writer grows its own.
#pragma once

#include <cstdint>

// The value of the width bytes (1 to 4) at bytes, most significant first.
constexpr uint32_t BE_Read(const uint8_t* bytes, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | bytes[i];
  return value;
}

// The low width bytes (1 to 4) of value into bytes, most significant first.
constexpr void BE_Write(uint8_t* bytes, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[i] = uint8_t(value >> (8 * (width - 1 - i)));
}

constexpr uint16_t BE_Read16(const uint8_t* bytes) { return uint16_t(BE_Read(bytes, 2)); }
constexpr uint32_t BE_Read24(const uint8_t* bytes) { return BE_Read(bytes, 3); }
constexpr uint32_t BE_Read32(const uint8_t* bytes) { return BE_Read(bytes, 4); }

constexpr void BE_Write16(uint8_t* bytes, uint16_t value) { BE_Write(bytes, value, 2); }
constexpr void BE_Write24(uint8_t* bytes, uint32_t value) { BE_Write(bytes, value, 3); }
constexpr void BE_Write32(uint8_t* bytes, uint32_t value) { BE_Write(bytes, value, 4); }
