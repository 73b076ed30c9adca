// The graphics module on the headless platform, over a program file whose
// resource stream the test may choose, with helpers to make surfaces and to
// read their pixels back as pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/color.h"
#include "graphics/drawcontext.h"
#include "graphics/graphics.h"
#include "graphics/pixels.h"
#include "graphics/surface.h"
#include "res_stream.h"
#include "source.h"
#include "stream.h"

// A program file whose stream holds the shipped bitmaps.
inline Bytes ShippedBitmapProgram() {
  const rescomp::BuildSettings settings{"1.00.00", "01/01/26-00:00"};
  const std::filesystem::path source =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources" / "bitmaps.res";
  Bytes file = {'c', 'o', 'd', 'e'};
  const rescomp::Bytes stream =
      rescomp::AssembleStream(rescomp::CompileSourceFile(source.string(), settings), settings, uint32_t(file.size()));
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

class GfxTest : public ResourceFixture {
 protected:
  void SetUp() override {
    ResourceFixture::SetUp();
    if (HasFatalFailure()) return;
    Start(Program());
    if (HasFatalFailure()) return;
    ASSERT_EQ(KOBL_Start(KOBL_GRAPHICS), ERR_NONE);
  }

  void TearDown() override {
    KOBL_Stop(KOBL_GRAPHICS);
    ResourceFixture::TearDown();
  }

  // The program file the library starts on: an empty stream unless a test
  // needs resources.
  virtual Bytes Program() { return StreamBuilder().Build(); }

 public:
  // A surface that GFX_Shutdown frees at the end of the test.
  static Surface* Make(int16_t width, int16_t height, int16_t depth, int16_t density = 256, uint32_t flags = 0) {
    Surface* surface = nullptr;
    EXPECT_EQ(SURF_New(&surface, width, height, depth, density, false, flags), ERR_NONE)
        << width << "x" << height << "x" << depth;
    return surface;
  }

  static uint32_t At(const Surface* surface, int32_t x, int32_t y) { return SURF_PixelGet(surface, x, y); }

  // Device pixels row by row, one character per pixel: '.' for the value
  // that stands for white, '#' for any other.
  static std::string Picture(const Surface* surface) {
    const uint32_t white = GFX_ColorToPixel(GFX_WHITE, surface->depth);
    return PictureBy(surface, [white](uint32_t value) { return value == white ? '.' : '#'; });
  }

  static std::string PictureBy(const Surface* surface, const std::function<char(uint32_t)>& show) {
    std::string text;
    for (int32_t y = 0; y < SURF_PixelHeight(surface); ++y) {
      for (int32_t x = 0; x < SURF_PixelWidth(surface); ++x) text += show(At(surface, x, y));
      text += '\n';
    }
    return text;
  }

  // A picture from the rule: '#' where inside(x, y) holds.
  static std::string PictureOf(int32_t width, int32_t height, const std::function<bool(int32_t, int32_t)>& inside) {
    std::string text;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) text += inside(x, y) ? '#' : '.';
      text += '\n';
    }
    return text;
  }

  // Rows given as text, joined with line ends.
  static std::string Rows(std::initializer_list<const char*> rows) {
    std::string text;
    for (const char* row : rows) text += std::string(row) + '\n';
    return text;
  }

  // Every device pixel to the value.
  static void FillAll(Surface* surface, uint32_t value) {
    for (int32_t y = 0; y < SURF_PixelHeight(surface); ++y) {
      SURF_SpanFill(surface, y, 0, SURF_PixelWidth(surface), value);
    }
  }
};
