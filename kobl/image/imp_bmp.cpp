/*
 * Loads a whole BMP file, checks it once at the open, and later decodes it into runs of colours
 * for a callback. The headers are read before the masks and the palette, because those two can
 * move the end of the tables, which the pixel offset must not precede. Run-length data is checked
 * by the same walker that decodes it, run without a callback; other data is checked by its size.
 * Decoding of uncompressed and bit-field rows relies on these checks and makes none of its own.
 */
#include "image/imp_bmp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "machine/memory.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kMaskCount = 3;  // red, green, blue; an alpha mask is passed over
constexpr uint32_t kPaletteEntrySize = 4;
constexpr uint32_t kLargestPalette = 256;

enum : uint32_t { kCompressNone = 0, kCompressRle8 = 1, kCompressBitFields = 3, kCompressAlphaBitFields = 6 };

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// One colour channel of a bit-field pixel.
struct Channel {
  // A mask of 0xF800 has shift 11 and 5 bits; a mask of 0 has no bits, and its channel reads as 0.
  uint32_t mask;
  int shift;
  int bits;
};

}  // namespace

struct ImpBmp {
  uint8_t* file;  // the whole file, a tracked block
  uint32_t size;
  int32_t width, height;
  bool topDown;
  int16_t bits;
  uint32_t compression;
  // Counted from the file's start; a successful open guarantees that it lies between the end of
  // the tables and the end of the file.
  uint32_t pixelOffset;
  uint32_t stride;
  bool masked;  // pixels are colour masks, not palette indexes
  std::array<Channel, kMaskCount> channels;
  uint16_t paletteCount;
  std::array<uint32_t, kLargestPalette> palette;
};

namespace {

// A mask must be one run of set bits within the pixel.
bool MakeChannel(uint32_t mask, int16_t bits, Channel* out) {
  *out = Channel{mask, 0, 0};
  if (mask == 0) return true;
  // The test for 32 comes first because shifting a 32-bit value by 32 is undefined.
  if (bits < 32 && (mask >> bits) != 0) return false;
  out->shift = std::countr_zero(mask);
  out->bits = std::popcount(mask);
  const uint64_t run = uint64_t(mask) >> out->shift;
  // Shifted down, an unbroken run is one less than a power of two and shares no bit with its
  // successor: 3 & 4 is 0, but the broken 5 & 6 is 4.
  return (run & (run + 1)) == 0;
}

// A level of fewer than 8 bits widens by repeating its bits below itself,
// so that full scale is 255; a wider one keeps its top 8 bits.
uint32_t ChannelByte(const Channel& channel, uint32_t value) {
  if (channel.bits == 0) return 0;
  const uint32_t level = (value & channel.mask) >> channel.shift;
  if (channel.bits >= 8) return level >> (channel.bits - 8);
  uint32_t widened = 0;
  // For the 5-bit level 22 the shifts are 3 and -2: 176 | 5 = 181. A 1-bit level of 1 fills all
  // eight places and gives 255.
  for (int shift = 8 - channel.bits; shift > -channel.bits; shift -= channel.bits) {
    widened |= shift >= 0 ? level << shift : level >> -shift;
  }
  return widened & 0xFF;
}

uint32_t ColorOf(const ImpBmp* bmp, uint32_t value) {
  // An index past the end of a short palette gives black.
  if (!bmp->masked) return value < bmp->paletteCount ? bmp->palette[value] : 0;
  return (ChannelByte(bmp->channels[0], value) << 16) | (ChannelByte(bmp->channels[1], value) << 8) |
         ChannelByte(bmp->channels[2], value);
}

uint32_t PixelValue(const uint8_t* row, int16_t bits, int32_t x) {
  switch (bits) {
    case 32:
      return Le32(row + 4 * size_t(x));
    case 24:
      return uint32_t(row[3 * size_t(x)]) | (uint32_t(row[3 * size_t(x) + 1]) << 8) |
             (uint32_t(row[3 * size_t(x) + 2]) << 16);
    case 16:
      return Le16(row + 2 * size_t(x));
    case 8:
      return row[x];
    default: {
      const int32_t perByte = 8 / bits;
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 lies in byte 1 and is
      // shifted by 8 - 4 x 2 = 0, the low half.
      return (row[x / perByte] >> (8 - bits * (x % perByte + 1))) & ((1u << bits) - 1);
    }
  }
}

int32_t RowFromTop(const ImpBmp* bmp, int32_t fileRow) { return bmp->topDown ? fileRow : bmp->height - 1 - fileRow; }

// Walks run-length-8 data; with a callback it hands the runs over, without
// one it only checks that every run lies in the picture's rows and in the
// file. Pixels past a row's end are dropped: writers pad rows with them.
ErrCode WalkRle8(const ImpBmp* bmp, ImpRowsCallback callback, uintptr_t user) {
  const uint8_t* data = bmp->file;
  uint32_t at = bmp->pixelOffset;
  int64_t x = 0, row = 0;
  // 255 is the largest count a single byte can hold, for repeated and literal runs alike.
  std::array<uint32_t, 255> run;
  // Hands over the part of a run of count pixels that fits the row.
  const auto hand = [&](uint32_t count) -> ErrCode {
    // x never exceeds the width here, so this is not negative. With width 10, x 8 and count 5, two
    // pixels are handed over and x stops at 10.
    const int64_t shown = std::min<int64_t>(count, bmp->width - x);
    const ErrCode stop = callback && shown > 0
                             ? callback(user, int32_t(x), RowFromTop(bmp, int32_t(row)), run.data(), int32_t(shown))
                             : ErrCode(ERR_NONE);
    x = std::min<int64_t>(x + count, bmp->width);
    return stop;
  };
  // The position never passes the size, so the unsigned subtraction cannot wrap; this needs a
  // pixel offset already checked against the size. A single leftover byte ends the walk.
  while (bmp->size - at >= 2) {
    const uint32_t count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      // The row may equal the height after the last end-of-row mark; only a further run there is
      // damage.
      if (row >= bmp->height) return ERR_IMP_DAMAGED;
      run.fill(ColorOf(bmp, value));
      if (const ErrCode stop = hand(count)) return stop;
      continue;
    }
    if (value == 0) {  // end of the row
      x = 0;
      ++row;
    } else if (value == 1) {  // end of the picture
      return ERR_NONE;
    } else if (value == 2) {  // move right and down
      if (bmp->size - at < 2) return ERR_IMP_DAMAGED;
      x += data[at];
      row += data[at + 1];
      at += 2;
      // Standing exactly on the right or bottom edge is allowed: a run at the right edge is cut to
      // nothing, and one below the last row is refused.
      if (x > bmp->width || row > bmp->height) return ERR_IMP_DAMAGED;
    } else {  // value literal pixels, padded to an even count of bytes
      // Three literal pixels take four bytes, so x advances by 3 but the data position by 4.
      const uint32_t padded = value + (value & 1);
      if (bmp->size - at < padded || row >= bmp->height) return ERR_IMP_DAMAGED;
      for (uint32_t i = 0; i < value; ++i) run[i] = ColorOf(bmp, data[at + i]);
      if (const ErrCode stop = hand(value)) return stop;
      at += padded;
    }
  }
  return ERR_NONE;  // data that ends without its end mark ends the picture
}

ErrCode ReadMasks(ImpBmp* bmp, uint32_t infoSize, uint32_t* tablesEnd) {
  const bool bitFields = bmp->compression == kCompressBitFields || bmp->compression == kCompressAlphaBitFields;
  // Above 8 bits pixels are always split by masks; at 8 bits or fewer only when the compression
  // asks for it.
  bmp->masked = bitFields || bmp->bits > 8;
  if (!bitFields) {
    // Without bit fields, 16-bit pixels are 5-5-5, while 24 and 32 bits share the 8-8-8 masks.
    // Palette depths also pass through here, but their channels are not read.
    const uint32_t defaults[2][kMaskCount] = {{0x7C00, 0x03E0, 0x001F}, {0xFF0000, 0x00FF00, 0x0000FF}};
    const uint32_t* masks = defaults[bmp->bits == 16 ? 0 : 1];
    for (uint32_t i = 0; i < kMaskCount; ++i) MakeChannel(masks[i], bmp->bits, &bmp->channels[i]);
    return ERR_NONE;
  }
  const uint32_t masksEnd = kFileHeaderSize + kInfoHeaderSize + 4 * kMaskCount;
  // After a 40-byte header the masks follow it; longer headers hold them.
  if (infoSize == kInfoHeaderSize) {
    *tablesEnd += 4 * (bmp->compression == kCompressAlphaBitFields ? kMaskCount + 1 : kMaskCount);
  } else if (kFileHeaderSize + infoSize < masksEnd) {
    // Headers of 41 to 51 bytes end before the third mask does.
    return ERR_IMP_DAMAGED;
  }
  if (*tablesEnd > bmp->size) return ERR_IMP_DAMAGED;
  for (uint32_t i = 0; i < kMaskCount; ++i) {
    // The masks lie at bytes 54, 58 and 62 in both layouts, so one loop serves the short header
    // and the longer ones.
    const uint32_t mask = Le32(bmp->file + kFileHeaderSize + kInfoHeaderSize + 4 * i);
    if (!MakeChannel(mask, bmp->bits, &bmp->channels[i])) return ERR_IMP_DAMAGED;
  }
  return ERR_NONE;
}

ErrCode ReadPalette(ImpBmp* bmp, uint32_t colorsUsed, uint32_t* tablesEnd) {
  if (bmp->bits > 8) return ERR_NONE;
  // A count of 0 stands for the full table, such as 16 entries at 4 bits.
  const uint32_t count = colorsUsed != 0 ? colorsUsed : 1u << bmp->bits;
  // Limiting the count first keeps the product at 1024 or less, so a huge count from the file
  // cannot overflow it.
  if (count > kLargestPalette || bmp->size - *tablesEnd < count * kPaletteEntrySize) return ERR_IMP_DAMAGED;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = bmp->file + *tablesEnd + i * kPaletteEntrySize;
    // Entries are stored blue, green, red; the fourth byte is ignored.
    bmp->palette[i] = (uint32_t(entry[2]) << 16) | (uint32_t(entry[1]) << 8) | entry[0];
  }
  bmp->paletteCount = uint16_t(count);
  *tablesEnd += count * kPaletteEntrySize;
  return ERR_NONE;
}

bool IsBitCount(int32_t bits) {
  return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

ErrCode CheckCompression(const ImpBmp* bmp) {
  switch (bmp->compression) {
    case kCompressNone:
      return ERR_NONE;
    case kCompressRle8:
      return bmp->bits == 8 ? ErrCode(ERR_NONE) : ErrCode(ERR_IMP_DAMAGED);
    case kCompressBitFields:
    case kCompressAlphaBitFields:
      return bmp->bits == 1 ? ErrCode(ERR_IMP_COMPRESSION) : ErrCode(ERR_NONE);
    default:
      return ERR_IMP_COMPRESSION;
  }
}

ErrCode ReadHeaders(ImpBmp* bmp) {
  const uint8_t* file = bmp->file;
  if (bmp->size < 2 || file[0] != 'B' || file[1] != 'M') return ERR_IMP_NOT_BMP;
  // These 54 bytes cover every fixed field read below, the last being the colour count at 46.
  if (bmp->size < kFileHeaderSize + kInfoHeaderSize) return ERR_IMP_DAMAGED;
  const uint32_t infoSize = Le32(file + kFileHeaderSize);
  if (infoSize < kInfoHeaderSize || infoSize > bmp->size - kFileHeaderSize) return ERR_IMP_DAMAGED;
  // Held in 64 bits so that the absolute value of the lowest 32-bit height does not overflow.
  const int64_t width = int32_t(Le32(file + 18)), height = int32_t(Le32(file + 22));
  bmp->bits = int16_t(Le16(file + 28));
  bmp->compression = Le32(file + 30);
  if (Le16(file + 26) != 1 || !IsBitCount(bmp->bits)) return ERR_IMP_DAMAGED;
  if (const ErrCode refused = CheckCompression(bmp)) return refused;
  // Both limits matter: 8192 x 512 is just allowed, while 8192 x 513 has legal sides but too many
  // pixels.
  if (width <= 0 || height == 0 || width > IMP_BMP_LARGEST_SIDE || std::abs(height) > IMP_BMP_LARGEST_SIDE ||
      width * std::abs(height) > IMP_BMP_MOST_PIXELS) {
    return ERR_IMP_DAMAGED;
  }
  bmp->width = int32_t(width);
  bmp->height = int32_t(std::abs(height));
  bmp->topDown = height < 0;
  uint32_t tablesEnd = kFileHeaderSize + infoSize;
  if (const ErrCode damaged = ReadMasks(bmp, infoSize, &tablesEnd)) return damaged;
  if (const ErrCode damaged = ReadPalette(bmp, Le32(file + 46), &tablesEnd)) return damaged;
  bmp->pixelOffset = Le32(file + 10);
  // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits need 15 bytes and take 16.
  bmp->stride = uint32_t((width * bmp->bits + 31) / 32 * 4);
  // The upper bound must hold before the walk and the subtraction below, which would otherwise
  // wrap.
  if (bmp->pixelOffset < tablesEnd || bmp->pixelOffset > bmp->size) return ERR_IMP_DAMAGED;
  if (bmp->compression == kCompressRle8) return WalkRle8(bmp, nullptr, 0);
  return uint64_t(bmp->stride) * uint64_t(bmp->height) <= bmp->size - bmp->pixelOffset ? ErrCode(ERR_NONE)
                                                                                       : ErrCode(ERR_IMP_DAMAGED);
}

ErrCode ReadWholeFile(ImpBmp* bmp, VolumeIndex volume, const char* directory, const char* name) {
  FileRef* file = nullptr;
  if (FILE_Open(&file, volume, directory, name, FILE_MODE_READ) != ERR_NONE) return ERR_IMP_FAILED;
  const int32_t size = FILE_Size(file);
  ErrCode status = ERR_NONE;
  // An empty file passes with a one-byte block and is later refused as no BMP, having fewer than 2
  // bytes.
  if (size < 0 || size > MEM_MAX_BLOCK_SIZE) {
    status = size < 0 ? ERR_IMP_FAILED : ERR_IMP_DAMAGED;
  } else if (MEM_Alloc(&bmp->file, std::max(size, 1), 0, 0, 0, MEM_HERE) != ERR_NONE) {
    status = ERR_IMP_FAILED;
  } else if (FILE_Read(file, bmp->file, size) != size) {
    status = ERR_IMP_FAILED;
  }
  bmp->size = uint32_t(std::max(size, 0));
  // On a failed read the block stays in bmp->file, for IMP_BmpClose to free.
  FILE_Close(&file);
  return status;
}

ErrCode DecodeRows(const ImpBmp* bmp, ImpRowsCallback callback, uintptr_t user) {
  uint32_t* colors = nullptr;
  if (MEM_Alloc(&colors, bmp->width * int32_t(sizeof(uint32_t)), 0, 0, 0, MEM_HERE) != ERR_NONE) return ERR_IMP_FAILED;
  ErrCode status = ERR_NONE;
  for (int32_t fileRow = 0; fileRow < bmp->height && status == ERR_NONE; ++fileRow) {
    const uint8_t* row = bmp->file + bmp->pixelOffset + size_t(fileRow) * bmp->stride;
    for (int32_t x = 0; x < bmp->width; ++x) colors[x] = ColorOf(bmp, PixelValue(row, bmp->bits, x));
    // The same buffer is refilled for the next row, so a callback must use or copy the colours
    // before it returns.
    status = callback(user, 0, RowFromTop(bmp, fileRow), colors, bmp->width);
  }
  MEM_Free(&colors, 0, MEM_HERE);
  return status;
}

}  // namespace

ErrCode IMP_BmpOpen(ImpBmp** out, VolumeIndex volume, const char* directory, const char* name) {
  if (!out) return ERR_IMP_FAILED;
  ImpBmp* bmp = nullptr;
  // Zero filling leaves the file pointer null and the palette count 0, so the close can be used
  // after a failure at any step.
  if (MEM_Alloc(&bmp, sizeof(ImpBmp), 0, MEM_ZERO_FILL, 0, MEM_HERE) != ERR_NONE) return ERR_IMP_FAILED;
  ErrCode status = ReadWholeFile(bmp, volume, directory, name);
  if (status == ERR_NONE) status = ReadHeaders(bmp);
  if (status != ERR_NONE) {
    IMP_BmpClose(&bmp);
    return status;
  }
  *out = bmp;
  return ERR_NONE;
}

ErrCode IMP_BmpInfo(const ImpBmp* bmp, int32_t* width, int32_t* height, int16_t* bitsPerPixel, const uint32_t** palette,
                    uint16_t* paletteCount) {
  if (!bmp) return ERR_IMP_FAILED;
  if (width) *width = bmp->width;
  if (height) *height = bmp->height;
  if (bitsPerPixel) *bitsPerPixel = bmp->bits;
  // This points into the ImpBmp itself and must not be used after the close.
  if (palette) *palette = bmp->paletteCount ? bmp->palette.data() : nullptr;
  if (paletteCount) *paletteCount = bmp->paletteCount;
  return ERR_NONE;
}

ErrCode IMP_BmpRows(const ImpBmp* bmp, ImpRowsCallback callback, uintptr_t user) {
  if (!bmp || !callback) return ERR_IMP_FAILED;
  if (bmp->compression == kCompressRle8) return WalkRle8(bmp, callback, user);
  return DecodeRows(bmp, callback, user);
}

void IMP_BmpClose(ImpBmp** var) {
  if (!var || !*var) return;
  // The file's block goes first, while the pointer to it can still be read.
  if ((*var)->file) MEM_Free(&(*var)->file, 0, MEM_HERE);
  MEM_Free(var, 0, MEM_HERE);
}
