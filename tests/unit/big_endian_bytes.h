// Big-endian fields of the files the tests build and read byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline void PutBig(std::string& bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + size_t(i)] = char(uint8_t(value >> (8 * (width - 1 - i))));
}

inline uint32_t GetBig(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | uint8_t(bytes[at + size_t(i)]);
  return value;
}
