/*
 * Checks the debug output channels and the key sequence that switches debug mode on and off. The
 * fixture starts a headless platform before the debug layer and shuts the layer down after each
 * test, so channel and mode state do not carry over. Output is judged by capturing standard error,
 * where both the reporter and the message box end up here. Lower-case channel codes depend on
 * debug mode, which ties the two halves together.
 */
#include <gtest/gtest.h>

#include "platform_start.h"

#include <string>

#include "machine/debug.h"
#include "machine/memory.h"
#include "machine/timesecs.h"
#include "plat/platform.h"

namespace {

class DebugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PLAT_InitHeadless();
    ASSERT_EQ(DBG_Init(), ERR_NONE);
  }
  void TearDown() override {
    DBG_Shutdown();
    // Starts the platform afresh because a test may have restarted it with other options, such as
    // the verbose one.
    PLAT_InitHeadless();
  }

  // Turns debug mode on with a one-key sequence.
  static void DebugModeOn(int32_t level = 3) { ASSERT_EQ(DBG_SetMode('d', "d", level), level); }
};

struct ChannelCase {
  FourCharCode asked;
  FourCharCode code;
  const char* name;
  int16_t capability;
};

// The first five rows ask by index, 0 to 4, and the others by code; both ways must lead to the
// same channel.
const ChannelCase kChannelCases[] = {
    {0, 0, "Null", 0},
    {1, FCC("SCRN"), "Screen", 1},
    {2, FCC("TEXT"), "Text File", 3},
    {3, FCC("REPO"), "Reporter", 3},
    {4, FCC("MBOX"), "MessageBox", 0},
    {FCC("MBOX"), FCC("MBOX"), "MessageBox", 0},
    {FCC("REPO"), FCC("REPO"), "Reporter", 3},
    {FCC("TEXT"), FCC("TEXT"), "Text File", 3},
    {FCC("SCRN"), FCC("SCRN"), "Screen", 1},
};

TEST_F(DebugTest, ChannelsAreFoundByIndexAndByCode) {
  for (const ChannelCase& c : kChannelCases) {
    // The starting values of code, name and capability match no row, so an output the call forgets
    // to fill is noticed.
    FourCharCode code = 1;
    const char* name = nullptr;
    int16_t capability = -1;
    ASSERT_EQ(DBG_ChannelInfo(c.asked, &code, &name, nullptr, nullptr, nullptr, &capability), ERR_NONE) << c.asked;
    EXPECT_EQ(code, c.code) << c.asked;
    EXPECT_STREQ(name, c.name) << c.asked;
    EXPECT_EQ(capability, c.capability) << c.asked;
  }
}

TEST_F(DebugTest, ScreenChannelFitsAReferenceScreenOfLines) {
  int16_t columns = 0, rows = 0;
  ASSERT_EQ(DBG_ChannelInfo(FCC("SCRN"), nullptr, nullptr, nullptr, &columns, &rows, nullptr), ERR_NONE);
  EXPECT_EQ(columns, 32);
  // A line is 11 units high, scaled in 256ths and cut to a whole number before it divides the 160.
  // At a metric of 256 this gives 160 / 11 = 14 rows.
  EXPECT_EQ(rows, 160 / (11 * PLAT_ScaleMetric() / 256));
}

TEST_F(DebugTest, UnknownChannelsAreRejected) {
  // 5 is one past the last index, and a code in mixed case matches neither the plain nor the
  // conditional spelling.
  for (FourCharCode code : {FourCharCode(5), FCC("XXXX"), FCC("Text")}) {
    EXPECT_EQ(DBG_ChannelInfo(code, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), ERR_DBG_BAD_CHANNEL);
    EXPECT_EQ(DBG_Print(code, 0, 0, -1, "x"), ERR_DBG_BAD_CHANNEL);
  }
}

TEST_F(DebugTest, ConditionalChannelsPrintOnlyInDebugMode) {
  for (FourCharCode code : {FCC("repo"), FCC("scrn"), FCC("text"), FCC("memo")}) {
    EXPECT_EQ(DBG_Print(code, 0, 0, -1, "quiet"), ERR_DBG_BAD_CHANNEL);
  }
  DebugModeOn();
  for (FourCharCode code : {FCC("repo"), FCC("scrn"), FCC("text"), FCC("memo")}) {
    FourCharCode resolved = 0;
    EXPECT_EQ(DBG_ChannelInfo(code, &resolved, nullptr, nullptr, nullptr, nullptr, nullptr), ERR_NONE);
    // Clearing bit 0x20 in each of the four bytes turns lower-case letters into capitals, 'r'
    // (0x72) into 'R' (0x52), so the conditional code resolves to its plain channel.
    EXPECT_EQ(resolved, code & ~0x20202020u);
    EXPECT_EQ(DBG_Print(code, 0, 0, -1, "loud"), ERR_NONE);
  }
}

TEST_F(DebugTest, ReporterWritesToStandardErrorOnlyWhenVerbose) {
  testing::internal::CaptureStderr();
  // Printing still reports success when the reporter stays silent, so callers can't tell from the
  // result whether anything was shown.
  EXPECT_EQ(DBG_Print(FCC("REPO"), 0, 0, -1, "silent %ld", 1), ERR_NONE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  ASSERT_EQ(StartPlatform({"--verbose"}), -1);
  testing::internal::CaptureStderr();
  // %t writes a four-character code as its letters, and the channel adds the line end itself.
  EXPECT_EQ(DBG_Print(FCC("REPO"), 0, 0, -1, "account %s at %t", "Acme", FCC("SUSP")), ERR_NONE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "account Acme at SUSP\n");
}

TEST_F(DebugTest, MessageBoxChannelShowsTheLineTitled) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(DBG_Print(FCC("MBOX"), 0, 0, -1, "%ld items", 3), ERR_NONE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[KOBL Debug Output] 3 items\n");
}

TEST_F(DebugTest, LinesAreCutAt255Characters) {
  const std::string longText(400, 'x');
  testing::internal::CaptureStderr();
  DBG_Print(FCC("MBOX"), 0, 0, -1, "%s", longText.c_str());
  const std::string shown = testing::internal::GetCapturedStderr();
  // The 255 include the terminator, so 254 characters of text are left; the title and the line end
  // come on top.
  EXPECT_EQ(shown.size(), std::string("[KOBL Debug Output] ").size() + 254 + 1);
}

TEST_F(DebugTest, TheCurrentChannelIsNullAtStart) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(DBG_Print(0, 0, 0, -1, "nowhere"), ERR_NONE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Uses no fixture, so the debug layer has not been started here. It relies on earlier tests having
// shut it down.
TEST(DebugNotStarted, PrintFails) {
  EXPECT_EQ(DBG_Print(FCC("MBOX"), 0, 0, -1, "x"), ERR_DBG_NOT_STARTED);
  EXPECT_EQ(DBG_SetMode('d', "d", 1), 0);
}

TEST_F(DebugTest, KeySequenceTogglesDebugModeAndHoldsTheCaller) {
  const uint32_t before = TIME_Ticks();
  EXPECT_EQ(DBG_SetMode('a', "abc", 2), 0);
  EXPECT_EQ(DBG_SetMode('b', "abc", 2), 0);
  // Unfinished sequences must not cost time. Comparing ticks exactly needs a clock that moves just
  // when something waits.
  EXPECT_EQ(TIME_Ticks(), before);
  EXPECT_EQ(DBG_SetMode('c', "abc", 2), 2);
  // Completing the sequence holds the caller for 1000 ticks.
  EXPECT_EQ(TIME_Ticks() - before, 1000u);

  // The same sequence again turns it off, whatever level is given.
  for (char key : {'a', 'b'}) DBG_SetMode(key, "abc", 5);
  EXPECT_EQ(DBG_SetMode('c', "abc", 5), 0);
}

TEST_F(DebugTest, WrongKeyRestartsTheSequence) {
  EXPECT_EQ(DBG_SetMode('a', "abc", 2), 0);
  EXPECT_EQ(DBG_SetMode('x', "abc", 2), 0);
  EXPECT_EQ(DBG_SetMode('b', "abc", 2), 0);  // 'b' is no longer the next key
  EXPECT_EQ(DBG_SetMode('c', "abc", 2), 0);
  for (char key : {'a', 'b', 'c'}) DBG_SetMode(key, "abc", 2);
  // Key 0 with level 0 reads the current level. Had the broken sequence above counted, the full
  // one would have switched the mode off again and this would be 0.
  EXPECT_EQ(DBG_SetMode(0, "abc", 0), 2);
}

// The sequence is complete here, but a level of zero is the same as off, so conditional channels
// stay closed.
TEST_F(DebugTest, LevelZeroNeverTurnsDebugModeOn) {
  EXPECT_EQ(DBG_SetMode('d', "d", 0), 0);
  EXPECT_EQ(DBG_Print(FCC("repo"), 0, 0, -1, "x"), ERR_DBG_BAD_CHANNEL);
}

TEST_F(DebugTest, EmptySequenceChangesNothing) {
  EXPECT_EQ(DBG_SetMode('d', "", 4), 0);
  EXPECT_EQ(DBG_SetMode('d', nullptr, 4), 0);
}

}  // namespace
