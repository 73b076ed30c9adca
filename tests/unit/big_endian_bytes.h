// Big-endian fields of the files the tests build and read byte by byte,
// held in strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/bigendian.h"

inline void PutBig(std::string& bytes, size_t at, uint32_t value, int width) {
  BE_Write(reinterpret_cast<uint8_t*>(&bytes.at(at + size_t(width) - 1)) - (width - 1), value, width);
}

inline uint32_t GetBig(const std::string& bytes, size_t at, int width) {
  return BE_Read(reinterpret_cast<const uint8_t*>(&bytes.at(at + size_t(width) - 1)) - (width - 1), width);
}
