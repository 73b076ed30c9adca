// Netpbm pictures for the interop tests: the raw PBM, PGM and PPM files
// that netpbm's and ImageMagick's tools write, read as colours, and PGM and
// PPM pictures written for them to read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> rgb;  // 0x00RRGGBB, top row first
  uint32_t At(int32_t x, int32_t y) const { return rgb[size_t(y) * width + size_t(x)]; }
};

// Samples scaled to 8 bits whatever the file's maximum.
inline Image ReadPnm(const std::filesystem::path& path) {
  const std::vector<uint8_t> file = ReadBytes(path);
  std::istringstream header(std::string(file.begin(), file.begin() + std::min<size_t>(file.size(), 64)));
  std::string magic;
  Image image;
  uint32_t maxval = 1;
  header >> magic >> image.width >> image.height;
  if (magic != "P4") header >> maxval;
  size_t at = size_t(header.tellg()) + 1;
  const uint32_t rowBytes = (image.width + 7) / 8;
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      if (magic == "P4") {
        const bool black = (file.at(at + y * rowBytes + x / 8) >> (7 - x % 8)) & 1;
        image.rgb.push_back(black ? 0 : 0xFFFFFF);
      } else if (magic == "P5") {
        image.rgb.push_back((file.at(at++) * 255 / maxval) * 0x010101);
      } else {
        const uint32_t r = file.at(at) * 255 / maxval, g = file.at(at + 1) * 255 / maxval,
                       b = file.at(at + 2) * 255 / maxval;
        image.rgb.push_back((r << 16) | (g << 8) | b);
        at += 3;
      }
    }
  }
  return image;
}

// A PGM file of the colours' low bytes when grey, otherwise a PPM file.
inline void WritePnm(const std::filesystem::path& path, int32_t width, int32_t height, bool grey,
                     const std::function<uint32_t(int32_t, int32_t)>& color) {
  std::ofstream out(path, std::ios::binary);
  out << (grey ? "P5\n" : "P6\n") << width << ' ' << height << "\n255\n";
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = color(x, y);
      if (grey) {
        out.put(char(c & 0xFF));
      } else {
        out.put(char(c >> 16)).put(char(c >> 8)).put(char(c));
      }
    }
  }
}
