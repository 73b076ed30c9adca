// Bitmaps that rescomp compiles from PNG pictures, decoded by netpbm's
// palmtopnm: every entry, at every depth and density, must show the
// picture's pixels as the depth's colour rules say.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "machine/bigendian.h"
#include "pnm.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Colours of the 8-bit palette's colour cube (so that an 8-bit entry
// decodes to exactly the colour), greys on both sides of the 1-, 2-, 4- and
// 8-bit thresholds, and two fully transparent pixels.
constexpr uint32_t kColours[] = {
    0xFF000000, 0xFFFFFFFF, 0xFF7F7F7F, 0xFF808080, 0xFF3F3F3F, 0xFF404040, 0xFFBFBFBF, 0xFFC0C0C0,
    0xFF0F0F0F, 0xFF101010, 0xFF2F2F2F, 0xFFEFEFEF, 0xFFF0F0F0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
    0xFFFF9933, 0xFF336699, 0xFFCC00CC, 0x00000000, 0x00FF0000,
};
constexpr uint32_t kWidth = 13;  // rows of 13 pixels need padding at every depth
constexpr uint32_t kHeight = 5;

uint32_t PictureColour(uint32_t x, uint32_t y, uint32_t scale) {
  return kColours[(x / scale + 4 * (y / scale)) % std::size(kColours)];
}

uint32_t Grey(uint32_t level) { return level * 0x010101; }

bool IsGrey(uint32_t rgb) { return (rgb >> 16) == (rgb & 0xFFFF) >> 8 && ((rgb >> 8) & 0xFF) == (rgb & 0xFF); }

// What an entry of the depth shows for a visible picture colour: 1, 2 and 4 bits hold grey levels from the colour's sum; 8-bit
// entries hold the palette's grey v / 16 for a grey v, and the colour
// itself for a colour of the cube.
uint32_t Expected(uint32_t argb, int depth) {
  const uint32_t rgb = argb & 0xFFFFFF;
  const uint32_t sum = (rgb >> 16) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
  switch (depth) {
    case 1:
      return (1 - sum / 384) == 1 ? 0 : 0xFFFFFF;
    case 2:
      return Grey((3 - (3 - sum / 192)) * 0x55);
    case 4:
      return Grey((15 - (15 - sum / 48)) * 0x11);
    default:
      return IsGrey(rgb) ? Grey((rgb & 0xFF) / 16 * 0x11) : rgb;
  }
}

uint32_t Fcc(const char (&code)[5]) { return BE_Read32(reinterpret_cast<const uint8_t*>(code)); }

void WritePng(const fs::path& path, uint32_t scale) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth * scale;
  image.height = kHeight * scale;
  image.format = PNG_FORMAT_ARGB;
  Bytes pixels;
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint32_t argb = PictureColour(x, y, scale);
      for (int shift = 24; shift >= 0; shift -= 8) pixels.push_back(uint8_t(argb >> shift));
    }
  }
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) << image.message;
}

struct Entry {
  uint32_t width = 0;
  uint32_t height = 0;
  int depth = 0;
  Bytes data;
};

// The 'BENT' entries of the record at body, walking its elements by their
// tags and lengths as a reader of the stream does.
std::vector<Entry> EntriesOf(const uint8_t* body) {
  std::vector<Entry> entries;
  const uint32_t end = 8 + BE_Read32(body + 4);
  for (uint32_t at = 8; at < end;) {
    const uint32_t tag = BE_Read32(body + at);
    if (tag != Fcc("BENT")) {
      at += 8;  // 'Iden', 'Bwid', 'Bhei' and the closing 'Tagg' are 8 bytes each
      continue;
    }
    const uint8_t* block = body + at + 8;
    Entry entry;
    entry.width = BE_Read32(block + 4) & 0xFFFF;
    entry.height = BE_Read32(block + 12) & 0xFFFF;
    entry.depth = int(BE_Read32(block + 20) & 0xFFFF);
    EXPECT_EQ(BE_Read32(block + 24), Fcc("Edat"));
    entry.data.assign(block + 32, block + 32 + BE_Read32(block + 28));
    entries.push_back(entry);
    at += 8 + BE_Read32(body + at + 4);
  }
  return entries;
}

// The 'BENT' entries of every 'BMAP' of the stream at the end of file, by
// the trailer and the directory.
std::vector<std::pair<uint32_t, std::vector<Entry>>> BitmapsOf(const Bytes& file) {
  std::vector<std::pair<uint32_t, std::vector<Entry>>> bitmaps;
  if (file.size() < 12 || BE_Read32(&file[file.size() - 12]) != Fcc("TRES")) return bitmaps;
  const uint32_t directory = BE_Read32(&file[file.size() - 8]);
  const uint32_t directorySize = BE_Read32(&file[file.size() - 4]);
  for (uint32_t at = directory; at < directory + directorySize; at += 16) {
    if (BE_Read32(&file[at]) == Fcc("BMAP")) bitmaps.emplace_back(BE_Read32(&file[at + 4]), EntriesOf(&file[BE_Read32(&file[at + 8])]));
  }
  return bitmaps;
}

class PalmtopnmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rescomp-interop-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  int Run(const std::string& command) { return std::system(("cd '" + folder_.string() + "' && " + command).c_str()); }

  // The entry as palmtopnm decodes it; an empty image when it refuses it.
  Image Decode(const Entry& entry) {
    std::ofstream(folder_ / "entry.palm", std::ios::binary)
        .write(reinterpret_cast<const char*>(entry.data.data()), std::streamsize(entry.data.size()));
    if (Run("palmtopnm entry.palm > entry.pnm") != 0) return Image{};
    return ReadPnm(folder_ / "entry.pnm");
  }

  fs::path folder_;
};

TEST_F(PalmtopnmTest, EveryEntryDecodesToThePicturesPixels) {
  WritePng(folder_ / "small.png", 1);
  WritePng(folder_ / "large.png", 2);
  std::ofstream(folder_ / "bitmap.res") << "resource BMAP @TST 2000\n  picture \"small.png\" \"large.png\"\nend\n";
  ASSERT_EQ(Run(std::string(RESCOMP_PATH) + " build --output stream --version 1.0.0 bitmap.res"), 0);
  const auto bitmaps = BitmapsOf(ReadBytes(folder_ / "stream"));
  ASSERT_EQ(bitmaps.size(), 1u);
  const std::vector<Entry>& entries = bitmaps.front().second;
  ASSERT_EQ(entries.size(), 8u);

  const int depths[] = {1, 2, 4, 8};
  for (size_t index = 0; index < entries.size(); ++index) {
    const Entry& entry = entries[index];
    const uint32_t scale = index < 4 ? 1 : 2;
    SCOPED_TRACE("entry " + std::to_string(index) + ": " + std::to_string(entry.depth) + " bits, scale " +
                 std::to_string(scale));
    EXPECT_EQ(entry.depth, depths[index % 4]);
    const Image image = Decode(entry);
    ASSERT_EQ(image.width, kWidth * scale);
    ASSERT_EQ(image.height, kHeight * scale);
    ASSERT_EQ(entry.width, image.width);
    ASSERT_EQ(entry.height, image.height);
    std::set<uint32_t> opaqueColours, transparentColours;
    for (uint32_t y = 0; y < image.height; ++y) {
      for (uint32_t x = 0; x < image.width; ++x) {
        const uint32_t colour = PictureColour(x, y, scale);
        const uint32_t decoded = image.rgb[y * image.width + x];
        if ((colour >> 24) == 0) {
          transparentColours.insert(decoded);
          continue;
        }
        opaqueColours.insert(decoded);
        ASSERT_EQ(decoded, Expected(colour, entry.depth))
            << "pixel " << x << "," << y << " of colour " << std::hex << colour;
      }
    }
    // Transparent pixels share one value, and one that no visible pixel
    // uses while the depth has a value to spare.
    ASSERT_EQ(transparentColours.size(), 1u);
    const bool spare = opaqueColours.size() < (entry.depth == 8 ? 231u : 1u << entry.depth);
    if (spare) {
      EXPECT_EQ(opaqueColours.count(*transparentColours.begin()), 0u);
    }
  }
}

// The bitmaps the program ships: every entry of every 'BMAP' in
// build/quillometer decodes, at the size its 'Ewid' and 'Ehei' give.
TEST_F(PalmtopnmTest, EveryShippedEntryDecodes) {
  const auto bitmaps = BitmapsOf(ReadBytes(QLM_PROGRAM_PATH));
  ASSERT_FALSE(bitmaps.empty()) << "no bitmaps in " << QLM_PROGRAM_PATH;
  for (const auto& [id, entries] : bitmaps) {
    for (const Entry& entry : entries) {
      SCOPED_TRACE("BMAP " + std::to_string(id) + ", " + std::to_string(entry.depth) + " bits, " +
                   std::to_string(entry.width) + " pixels wide");
      const Image image = Decode(entry);
      EXPECT_EQ(image.width, entry.width);
      EXPECT_EQ(image.height, entry.height);
    }
  }
}

}  // namespace
