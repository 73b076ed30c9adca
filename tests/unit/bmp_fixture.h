// Builders for 'BMAP' records and the Palm OS bitmaps of their entries,
// written field by field as the bitmap format lays them out.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "gfx_fixture.h"

// One entry's Palm bitmap.
struct PalmPicture {
  int32_t width = 1, height = 1, depth = 8;
  std::function<uint32_t(int32_t x, int32_t y)> pixel = [](int32_t, int32_t) { return 0u; };
  uint8_t version = 2;
  uint16_t flags = 0;
  uint8_t transparentIndex = 0;
  std::vector<uint32_t> colorTable;  // 0x00RRGGBB; sets the colour table flag
  int directBits = 0;                // 16 bits: 5 or 6 green bits in a direct-colour block (0: none)
  uint32_t directTransparent = 0;    // the block's transparent colour
  int32_t rowBytes = 0;              // 0: the rows' own size, padded to 16 bits
};

inline Bytes PalmBitmap(const PalmPicture& picture) {
  const int32_t rowBytes = picture.rowBytes ? picture.rowBytes : (picture.width * picture.depth + 15) / 16 * 2;
  uint16_t flags = picture.flags;
  if (!picture.colorTable.empty()) flags |= 0x4000;
  if (picture.directBits) flags |= 0x0400;
  Bytes out;
  PutBe16(out, uint16_t(picture.width));
  PutBe16(out, uint16_t(picture.height));
  PutBe16(out, uint16_t(rowBytes));
  PutBe16(out, flags);
  out.push_back(uint8_t(picture.depth));
  out.push_back(picture.version);
  PutBe16(out, 0);  // next-depth offset
  out.push_back(picture.transparentIndex);
  out.push_back(0xFF);  // no compression
  PutBe16(out, 0);
  if (!picture.colorTable.empty()) {
    PutBe16(out, uint16_t(picture.colorTable.size()));
    for (size_t i = 0; i < picture.colorTable.size(); ++i) PutBe32(out, (uint32_t(i) << 24) | picture.colorTable[i]);
  }
  if (picture.directBits) {
    out.insert(out.end(), {5, uint8_t(picture.directBits), 5, 0});
    PutBe32(out, picture.directTransparent);
  }
  for (int32_t y = 0; y < picture.height; ++y) {
    Bytes row(size_t(rowBytes), 0);
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint32_t value = picture.pixel(x, y);
      const int32_t bit = x * picture.depth;
      if (bit / 8 + (picture.depth == 16 ? 1 : 0) >= rowBytes) break;  // rows narrower than their pixels
      if (picture.depth == 16) {
        row[size_t(2 * x)] = uint8_t(value >> 8);
        row[size_t(2 * x + 1)] = uint8_t(value);
      } else {
        row[size_t(bit / 8)] |= uint8_t(value << (8 - picture.depth - bit % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

struct BitmapEntry {
  int16_t width, height, depth;
  Bytes data;
};

inline BitmapEntry EntryOf(const PalmPicture& picture) {
  return {int16_t(picture.width), int16_t(picture.height), int16_t(picture.depth), PalmBitmap(picture)};
}

inline Bytes BitmapRecord(int16_t width, int16_t height, const std::vector<BitmapEntry>& entries) {
  Elements elements;
  elements.Number(FCC("Bwid"), width).Number(FCC("Bhei"), height);
  for (const BitmapEntry& entry : entries) {
    Elements block;
    block.Number(FCC("Ewid"), entry.width)
        .Number(FCC("Ehei"), entry.height)
        .Number(FCC("Edep"), entry.depth)
        .Sized(FCC("Edat"), entry.data);
    elements.Block(FCC("BENT"), block);
  }
  return elements.Record(FCC("BMAP"));
}

// A picture of one value everywhere.
inline PalmPicture Solid(int32_t width, int32_t height, int32_t depth, uint32_t value) {
  PalmPicture picture;
  picture.width = width;
  picture.height = height;
  picture.depth = depth;
  picture.pixel = [value](int32_t, int32_t) { return value; };
  return picture;
}
