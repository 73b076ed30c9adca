// The text module over the graphics module on a screen of the test's size,
// with helpers to measure the ink a drawing leaves.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gfx_fixture.h"
#include "graphics/rects.h"
#include "graphics/text.h"
#include "platform_start.h"

class TxtTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    if (HasFatalFailure()) return;
    if (!screen().empty()) {
      KOBL_Stop(KOBL_GRAPHICS);
      ASSERT_EQ(StartPlatform({"--data", data_.string(), "--documents", documents_.string(), "--card", card_.string(),
                                "--screen", screen()}),
                -1);
      ASSERT_EQ(KOBL_Start(KOBL_GRAPHICS), ERR_NONE);
    }
    ASSERT_EQ(KOBL_Start(KOBL_TEXT), ERR_NONE);
    DC_Reset(&context_);
  }

  void TearDown() override {
    KOBL_Stop(KOBL_TEXT);
    GfxTest::TearDown();
  }

  // "" keeps the default 480 x 640 screen.
  virtual std::string screen() const { return ""; }

  // The box of the pixels that are not white; width 0 when there are none.
  static GfxRect Ink(const Surface* surface) {
    const uint32_t white = GFX_ColorToPixel(GFX_WHITE, surface->depth);
    int32_t left = INT16_MAX, top = INT16_MAX, right = -1, bottom = -1;
    for (int32_t y = 0; y < SURF_PixelHeight(surface); ++y) {
      for (int32_t x = 0; x < SURF_PixelWidth(surface); ++x) {
        if (At(surface, x, y) == white) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    if (right < 0) return GfxRect{0, 0, 0, 0};
    return GfxRect{int16_t(left), int16_t(top), int16_t(right - left + 1), int16_t(bottom - top + 1)};
  }

  static Surface* White(int16_t width, int16_t height, int16_t depth) {
    Surface* surface = Make(width, height, depth);
    FillAll(surface, GFX_ColorToPixel(GFX_WHITE, depth));
    return surface;
  }

  int32_t Width(const char* text) { return TXT_TextWidth(&context_, text, 0); }

  DrawContext context_{};
};
