// The gallery: pictures written for people to look at, into the folder that
// QLM_GALLERY names; its tests are skipped without it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "graphics/surface.h"
#include "image/exp_png.h"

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
  ASSERT_EQ(IMG_SurfaceWritePng(surface, path.c_str()), ERR_NONE) << path;
}
