// The chart engine's running account on the debug output: every scanned
// value and the ranges, printed on the conditional reporter channel.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "chart_fixture.h"
#include "machine/debug.h"
#include "platform_start.h"

namespace {

// Captures what the chart engine writes to standard error while it draws, and checks the text line
// by line. SetUp starts the platform a second time with --verbose, after which a test turns debug
// mode on and captures the output of one drawing. The lines are compared with the values drawn and
// with the ranges the engine returns, both as text and as decimal numbers.
class ChartDebugTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be caught
    // here before the restart.
    if (HasFatalFailure()) return;
    // Text is shut down before graphics and started after it again.
    TXT_Shutdown();
    GFX_Shutdown();
    ASSERT_EQ(StartPlatform({"--data", data_.string(), "--documents", documents_.string(), "--verbose"}), -1);
    ASSERT_EQ(GFX_Init(), ERR_NONE);
    ASSERT_EQ(TXT_Init(), ERR_NONE);
  }

  static void DebugModeOn() { ASSERT_EQ(DBG_SetMode('d', "d", 1), 1); }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      // Empty lines are dropped, and so is a tail without a line end: "a\n\nb\nc" gives a and b.
      if (end > start) lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

  // The value of a "NAME: magnitude e+power" line.
  static DecimalNumber ValueOf(const std::string& line) {
    long magnitude = 0;
    int power = 0;
    const size_t colon = line.rfind(':');
    // The plus sign is fixed text and the power carries its own sign, so "1250 e+-2" reads as 1250
    // and -2.
    std::sscanf(line.c_str() + colon + 1, " %ld e+%d", &magnitude, &power);
    return Dec(int32_t(magnitude), int16_t(power));
  }
};

TEST_F(ChartDebugTest, ScanAndRangesGoToTheReporterInDebugModeOnly) {
  Surface* surface = Canvas(240, 200);
  // The second series passes a count of 1, so its unset second element is not drawn.
  const std::array<int32_t, 2> x = {7, 9}, first = {1, 2}, second = {3};
  testing::internal::CaptureStderr();
  ASSERT_EQ(CHART_Draw(surface, nullptr, CHART_STACKED_BARS, 0, CHART_X_INT32, 2, x.data(), CHART_Y_INT32, 2,
                       first.data(), CHART_Y_INT32, 1, second.data()),
            ERR_NONE);
  // The platform already runs with --verbose, so this silence shows that debug mode is needed too.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  DebugModeOn();
  ChartResult result;
  testing::internal::CaptureStderr();
  ASSERT_EQ(Draw(surface, nullptr, CHART_STACKED_BARS, 0, &result, CHART_X_INT32, 2, x.data(), CHART_Y_INT32, 2,
                 first.data(), CHART_Y_INT32, 1, second.data()),
            ERR_NONE);
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
  // Each series is scanned from its last item to its first, x before y. Stacked values are running
  // sums: the second series reports 1 + 3 = 4 for item 0.
  const std::vector<std::string> scan = {
      "chart x [0,1] = 9 e+0", "chart y [0,1,1] = 2 e+0", "chart x [0,0] = 7 e+0",
      "chart y [0,0,1] = 1 e+0", "chart x [1,0] = 7 e+0", "chart y [1,0,2] = 4 e+0",
  };
  ASSERT_EQ(lines.size(), scan.size() + 6);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), scan);

  const std::array<const char*, 6> names = {"CHART MINX:", "CHART MINY:", "CHART MAXX:",
                                            "CHART MAXY:", "CHART DIFFX:", "CHART DIFFY:"};
  // The engine returns the minimum and the range only, so the maximum is their sum; for x the
  // range is 2 + 2 / 20 = 2.1 and the maximum 9.1.
  DecimalNumber maxX = result.minX, maxY = result.minY;
  NUM_Op(&maxX, NUM_ADD, &result.rangeX);
  NUM_Op(&maxY, NUM_ADD, &result.rangeY);
  const std::array<DecimalNumber, 6> values = {result.minX, result.minY, maxX, maxY, result.rangeX, result.rangeY};
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& line = lines[scan.size() + i];
    EXPECT_EQ(line.rfind(names[i], 0), 0u) << line;
    // Compared by value, because one number can be written with different powers, as 91 e-1 and
    // 910 e-2.
    EXPECT_TRUE(SameValue(ValueOf(line), values[i])) << line;
  }
  // 7 to 9 and a twentieth of that on the right.
  EXPECT_TRUE(SameValue(result.minX, Dec(7))) << Show(result.minX);
  EXPECT_TRUE(SameValue(maxX, Dec(91, -1))) << Show(maxX);
}

TEST_F(ChartDebugTest, UnstackedValuesShowTheirOwnValue) {
  Surface* surface = Canvas(240, 200);
  const std::array<DecimalNumber, 2> values = {Dec(1250, -2), Dec(-3)};
  DebugModeOn();
  testing::internal::CaptureStderr();
  ASSERT_EQ(CHART_Draw(surface, nullptr, CHART_BARS, 0, CHART_Y_DECIMAL, 2, values.data()), ERR_NONE);
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
  ASSERT_GE(lines.size(), 2u);
  // The last item comes first here too, and 12.50 keeps its magnitude 1250 and power -2 as given
  // instead of being reduced.
  EXPECT_EQ(lines[0], "chart y [0,1] = -3 e+0");
  EXPECT_EQ(lines[1], "chart y [0,0] = 1250 e+-2");
}

}  // namespace
