// The gallery: pictures written for people to look at, into the folder that
// QLM_GALLERY names; its tests are skipped without it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "graphics/color.h"
#include "graphics/pixels.h"
#include "graphics/surface.h"
#include "plat/platform.h"

// A gallery test on the fixture Base; folder_ is where its pictures go.
template <typename Base>
class GalleryTest : public Base {
 protected:
  void SetUp() override {
    const char* folder = std::getenv("QLM_GALLERY");
    if (!folder || !*folder) GTEST_SKIP() << "QLM_GALLERY names no folder";
    folder_ = folder;
    std::filesystem::create_directories(folder_);
    Base::SetUp();
  }

  std::filesystem::path folder_;
};

// Each pixel as the colour it stands for, 5-bit fields widened as the screen
// shows them.
inline void GalleryWritePng(const Surface* surface, const std::filesystem::path& path) {
  const int32_t width = SURF_PixelWidth(surface), height = SURF_PixelHeight(surface);
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t color = GFX_PixelToColor(SURF_PixelGet(surface, x, y), surface->depth, SURF_PaletteOf(surface));
      if (surface->depth == 16) color |= (color >> 5) & 0x070707;
      pixels.push_back(color);
    }
  }
  ASSERT_TRUE(PLAT_PngWrite(path.c_str(), pixels.data(), width, height, width)) << path;
}
