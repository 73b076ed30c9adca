// The chart engine over graphics and text on the headless platform: charts
// drawn into surfaces whose pixels are read back as colours, with the
// engine's computed ranges and plot rectangle.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "graphics/color.h"
#include "graphics/pixels.h"
#include "graphics/text.h"
#include "txt_fixture.h"
#include "utils/decimal.h"

// What the engine hands back through the tags 80 to 84.
struct ChartResult {
  DecimalNumber minX{}, minY{}, rangeX{}, rangeY{};
  GfxRect plot{};
  int32_t Left() const { return plot.x; }
  int32_t BottomRow() const { return plot.y + plot.height - 1; }
};

inline DecimalNumber Dec(int32_t value, int16_t exponent = 0) {
  const uint32_t magnitude = value < 0 ? uint32_t(0) - uint32_t(value) : uint32_t(value);
  return DecimalNumber{magnitude, exponent, uint8_t(value < 0), 10};
}

inline bool SameValue(const DecimalNumber& a, const DecimalNumber& b) {
  DecimalNumber left = a;
  return NUM_Op(&left, NUM_EQUAL, &b) == 1;
}

inline std::string Show(const DecimalNumber& x) {
  char text[32];
  NUM_Format(&x, text, sizeof text);
  return text;
}

class ChartTest : public TxtTest {
 protected:
  static constexpr uint32_t kUnpainted = 0x123456;
  static constexpr uint32_t kPlotColor = 0xFFFFCC;
  static constexpr uint32_t kBackColor = 0xAAFFFF;
  static constexpr std::array<uint32_t, 4> kSeriesColors = {0xFF3333, 0x07B607, 0xF7C412, 0x3938F7};

  // A surface of one known colour that no chart part has.
  Surface* Canvas(int16_t width, int16_t height, int16_t depth = 16) {
    Surface* surface = Make(width, height, depth);
    FillAll(surface, GFX_ColorToPixel(depth < 8 ? GFX_WHITE : kUnpainted, depth));
    return surface;
  }

  // The colour a pixel shows, and the one a colour becomes at the depth.
  static uint32_t ColorAt(const Surface* surface, int32_t x, int32_t y) {
    return GFX_PixelToColor(At(surface, x, y), surface->depth, SURF_PaletteOf(surface));
  }
  static uint32_t Shown(const Surface* surface, uint32_t color) {
    return GFX_PixelToColor(GFX_ColorToPixel(color, surface->depth), surface->depth, SURF_PaletteOf(surface));
  }
  static bool Is(const Surface* surface, int32_t x, int32_t y, uint32_t color) {
    return ColorAt(surface, x, y) == Shown(surface, color);
  }

  // Every pixel of the surface as its raw value.
  static std::vector<uint32_t> Pixels(const Surface* surface) {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < SURF_PixelHeight(surface); ++y) {
      for (int32_t x = 0; x < SURF_PixelWidth(surface); ++x) pixels.push_back(At(surface, x, y));
    }
    return pixels;
  }

  // Draws with the result tags added after the caller's.
  template <typename... Args>
  ErrCode Draw(Surface* surface, const GfxRect* rect, FourCharCode style, uint32_t options, ChartResult* result,
               Args... args) {
    return CHART_Draw(surface, rect, style, options, args..., CHART_OUT_MIN_X, &result->minX, CHART_OUT_MIN_Y,
                      &result->minY, CHART_OUT_RANGE_X, &result->rangeX, CHART_OUT_RANGE_Y, &result->rangeY,
                      CHART_OUT_PLOT, &result->plot);
  }

  // Where a value lies on the axes, h being the stacked bars' half width.
  static int32_t XPixel(const ChartResult& result, DecimalNumber value, int32_t h = 0) {
    return result.Left() + h +
           NUM_MapRange(&value, &result.minX, &result.rangeX, int16_t(result.plot.width - 2 * h - 1));
  }
  static int32_t YPixel(const ChartResult& result, DecimalNumber value) {
    return result.BottomRow() - NUM_MapRange(&value, &result.minY, &result.rangeY, int16_t(result.plot.height - 1));
  }

  // The pixels of a box as '#' where they differ from the background.
  static std::string InkMask(const Surface* surface, const GfxRect& box, uint32_t background) {
    std::string mask;
    for (int32_t y = box.y; y < box.y + box.height; ++y) {
      for (int32_t x = box.x; x < box.x + box.width; ++x) mask += Is(surface, x, y, background) ? '.' : '#';
      mask += '\n';
    }
    return mask;
  }
  // The smallest box holding every pixel of the box that differs from the
  // background; width 0 when there is none.
  static GfxRect InkBox(const Surface* surface, const GfxRect& within, uint32_t background) {
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (int32_t y = std::max<int32_t>(within.y, 0); y < within.y + within.height && y < SURF_PixelHeight(surface);
         ++y) {
      for (int32_t x = std::max<int32_t>(within.x, 0); x < within.x + within.width && x < SURF_PixelWidth(surface);
           ++x) {
        if (Is(surface, x, y, background)) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    if (right < 0) return GfxRect{0, 0, 0, 0};
    return GfxRect{int16_t(left), int16_t(top), int16_t(right - left + 1), int16_t(bottom - top + 1)};
  }

  // Rows of the Y tick marks and columns of the X tick marks, found by the
  // grid colour just left of the plot and just below it.
  static std::vector<int32_t> YTickRows(const Surface* surface, const ChartResult& result, uint32_t grid) {
    std::vector<int32_t> rows;
    for (int32_t y = result.plot.y; y <= result.BottomRow(); ++y) {
      if (Is(surface, result.Left() - 1, y, grid)) rows.push_back(y);
    }
    return rows;
  }
  static std::vector<int32_t> XTickColumns(const Surface* surface, const ChartResult& result, uint32_t grid) {
    std::vector<int32_t> columns;
    for (int32_t x = 0; x < SURF_PixelWidth(surface); ++x) {
      if (Is(surface, x, result.BottomRow() + 1, grid)) columns.push_back(x);
    }
    return columns;
  }

  // The text size percent at which a style's lines are `height` pixels.
  static bool LineHeightOf(uint32_t style, int16_t height) {
    for (int32_t percent = 20; percent <= 300; ++percent) {
      TXT_SetOption(2, percent);
      if (TXT_LineHeight(style) == height) return true;
    }
    return false;
  }
};
