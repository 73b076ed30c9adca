/*
 * Turns PNG pictures into 'BMAP' records. ReadPicture decodes a file to 32-bit colours;
 * CompileBitmap then writes each picture at every depth through PalmBitmap, which blends visible
 * pixels over white, maps them with PixelValue and packs them into rows. Sized elements nest, so
 * an inner one is closed before the one around it. An unreadable or wrongly sized picture is
 * thrown as a CompileError.
 */
#include "bitmap.h"

#include <png.h>

#include <array>
#include <algorithm>

#include "records.h"

namespace rescomp {
namespace {

constexpr uint8_t kPalmVersion = 2;
constexpr uint16_t kHasTransparency = 0x2000;
constexpr uint8_t kNoCompression = 0xFF;
constexpr uint8_t kWhiteValue = 0;
constexpr uint32_t kLargestDecodedIndex = 230;  // past it the 8-bit palette repeats black

// Indexed by grey level / 16: level 0 gives black's 255, level 255 gives white's 0.
constexpr std::array<uint8_t, 16> kGreyIndex = {255, 215, 216, 190, 217, 218, 165, 219,
                                                220, 50,  221, 222, 25,  223, 224, 0};
constexpr std::array<uint32_t, 6> kBlueStep = {0, 6, 12, 108, 114, 120};

uint32_t Red(uint32_t rgb) { return (rgb >> 16) & 0xFF; }
uint32_t Green(uint32_t rgb) { return (rgb >> 8) & 0xFF; }
uint32_t Blue(uint32_t rgb) { return rgb & 0xFF; }

// Adding 127 rounds to the nearest: value 0 at alpha 128 gives (0 + 32385 + 127) / 255 = 127.
uint32_t BlendOverWhite(uint32_t value, uint32_t alpha) { return (value * alpha + 255 * (255 - alpha) + 127) / 255; }

// The colour a pixel shows on white: 0x00RRGGBB.
uint32_t OnWhite(uint32_t argb) {
  const uint32_t alpha = argb >> 24;
  return (BlendOverWhite(Red(argb), alpha) << 16) | (BlendOverWhite(Green(argb), alpha) << 8) |
         BlendOverWhite(Blue(argb), alpha);
}

bool IsTransparent(uint32_t argb) { return (argb >> 24) == 0; }

// The transparent pixels take a value that no visible pixel uses, so that
// white stays white; only when the depth has no value to spare (two-colour
// pictures at 1 bit, for example) do they share white's.
uint8_t TransparentValue(const Picture& picture, int depth) {
  std::array<bool, 256> used{};
  for (uint32_t argb : picture.pixels) {
    if (!IsTransparent(argb)) used[PixelValue(OnWhite(argb), depth)] = true;
  }
  const uint32_t largest = depth == 8 ? kLargestDecodedIndex : (1u << depth) - 1;
  // The lowest free value wins: white and transparent pixels at 1 bit make transparent 1, but with
  // black present too both values are used and the result is 0.
  for (uint32_t value = 0; value <= largest; ++value) {
    if (!used[value]) return uint8_t(value);
  }
  return kWhiteValue;
}

struct PngImage {
  png_image image{};
  // libpng requires the version to be set, and the rest zeroed, before the first call.
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
};

}  // namespace

Picture ReadPicture(const std::string& path, const Location& where) {
  PngImage png;
  if (!png_image_begin_read_from_file(&png.image, path.c_str())) {
    throw CompileError(where, "cannot read the picture " + path + ": " + png.image.message);
  }
  if (png.image.width == 0 || png.image.height == 0 || png.image.width > kLargestPicture ||
      png.image.height > kLargestPicture) {
    throw CompileError(where, "the picture " + path + " must be 1 to " + std::to_string(kLargestPicture) +
                                  " pixels on a side");
  }
  png.image.format = PNG_FORMAT_ARGB;
  Bytes argb(PNG_IMAGE_SIZE(png.image));
  if (!png_image_finish_read(&png.image, nullptr, argb.data(), 0, nullptr)) {
    throw CompileError(where, "cannot read the picture " + path + ": " + png.image.message);
  }
  Picture picture{png.image.width, png.image.height, {}};
  picture.pixels.reserve(argb.size() / 4);
  // The ARGB format stores alpha first in memory, so a big-endian read gives 0xAARRGGBB on any
  // machine.
  for (size_t at = 0; at < argb.size(); at += 4) picture.pixels.push_back(BE_Read32(&argb[at]));
  return picture;
}

uint8_t PaletteIndex(uint32_t rgb) {
  const uint32_t r = Red(rgb), g = Green(rgb), b = Blue(rgb);
  if (r == g && g == b) return kGreyIndex[r / 16];
  // The index falls with each 45-wide level of a channel: 0xFF0000 gives 215 - 0 - 90 - 0 = 125.
  return uint8_t(215 - g / 45 - 18 * (r / 45) - kBlueStep[b / 45]);
}

uint8_t PixelValue(uint32_t rgb, int depth) {
  // The sum runs from 0 to 765, and white lands on value 0 at each grey depth: at 4 bits 765 / 48
  // = 15 gives 0, while pure red gives 15 - 5 = 10.
  const uint32_t sum = Red(rgb) + Green(rgb) + Blue(rgb);
  switch (depth) {
    case 1:
      return uint8_t(1 - sum / 384);
    case 2:
      return uint8_t(3 - sum / 192);
    case 4:
      return uint8_t(15 - sum / 48);
    default:
      return PaletteIndex(rgb);
  }
}

Bytes PalmBitmap(const Picture& picture, int depth) {
  // Rows are padded to whole 16-bit words: 17 pixels at 1 bit take 4 bytes.
  const uint32_t rowBytes = (picture.width * depth + 15) / 16 * 2;
  const bool transparent =
      std::any_of(picture.pixels.begin(), picture.pixels.end(), [](uint32_t argb) { return IsTransparent(argb); });
  const uint8_t transparentValue = TransparentValue(picture, depth);
  ByteWriter out;
  out.U16(picture.width);
  out.U16(picture.height);
  out.U16(rowBytes);
  out.U16(transparent ? kHasTransparency : 0);
  out.U8(depth);
  out.U8(kPalmVersion);
  out.U16(0);  // next-depth offset: every entry stands alone in its 'BENT'
  out.U8(transparentValue);
  out.U8(kNoCompression);
  out.U16(0);
  for (uint32_t y = 0; y < picture.height; ++y) {
    Bytes row(rowBytes, 0);
    for (uint32_t x = 0; x < picture.width; ++x) {
      const uint32_t bit = x * depth;
      const uint32_t argb = picture.pixels[y * picture.width + x];
      const uint8_t value = IsTransparent(argb) ? transparentValue : PixelValue(OnWhite(argb), depth);
      // The leftmost pixel takes the high bits: at depth 2, x = 1 shifts by 8 - 2 - 2 = 4.
      row[bit / 8] |= uint8_t(value << (8 - depth - bit % 8));
    }
    out.Append(row);
  }
  return out.Take();
}

void CompileBitmap(const std::vector<Picture>& pictures, Resource& resource) {
  ByteWriter out;
  const size_t record = out.OpenSized(Fcc("BMAP"));
  // Taken before 'Iden' is written: the slot lies 6 bytes past the start of that element, at
  // offset 14 after the record's 8-byte header.
  resource.idSlots.push_back(IdSlot{out.Size() + 6, false, resource.where});
  WriteNumberElement(out, Fcc("Iden"), 0);
  // The pictures must not be empty; the first one sets the record's size.
  WriteNumberElement(out, Fcc("Bwid"), pictures.front().width);
  WriteNumberElement(out, Fcc("Bhei"), pictures.front().height);
  for (const Picture& picture : pictures) {
    for (const int depth : kBitmapDepths) {
      const size_t entry = out.OpenSized(Fcc("BENT"));
      WriteNumberElement(out, Fcc("Ewid"), picture.width);
      WriteNumberElement(out, Fcc("Ehei"), picture.height);
      WriteNumberElement(out, Fcc("Edep"), uint32_t(depth));
      const size_t data = out.OpenSized(Fcc("Edat"));
      out.Append(PalmBitmap(picture, depth));
      // Padding before the close makes it count in the length of 'Edat'.
      out.PadTo4();
      out.CloseSized(data);
      out.CloseSized(entry);
    }
  }
  if (resource.name) {
    // 'Tagg' carries no length of its own, just the code, and still counts in the record's length.
    out.U32(Fcc("Tagg"));
    out.U32(*resource.name);
  }
  out.CloseSized(record);
  resource.body = out.Take();
}

}  // namespace rescomp
