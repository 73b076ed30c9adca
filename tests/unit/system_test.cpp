/*
 * Checks what the system layer reports about its platform and how platform events turn into the
 * core's messages. Tests start the platform themselves, either headless or with a clock option,
 * and TearDown puts a plain headless one back. The message tests install RecordMessage, which
 * collects into the global g_seen, and take it out again at their end.
 */
#include <gtest/gtest.h>

#include "platform_start.h"

#include <cstring>
#include <vector>

#include "machine/system.h"
#include "plat/platform.h"

namespace {

class SystemTest : public ::testing::Test {
 protected:
  void TearDown() override { PLAT_InitHeadless(); }

  static void StartWithClock(const char* hours) {
    // A failed ASSERT here leaves only this helper; the calling test goes on to its own checks.
    ASSERT_EQ(StartPlatform({"--clock", hours}), -1);
  }
};

TEST_F(SystemTest, TwentyFourHourClockFollowsTheTimeFormat) {
  StartWithClock("24");
  EXPECT_EQ(SYS_Info(SYS_INFO_24_HOUR), 1u);
  StartWithClock("12");
  EXPECT_EQ(SYS_Info(SYS_INFO_24_HOUR), 0u);
}

TEST_F(SystemTest, PlatformQueries) {
  PLAT_InitHeadless();
  EXPECT_EQ(SYS_Info(SYS_INFO_PLATFORM), FCC("WNCE"));
  const uint32_t battery = SYS_Info(SYS_INFO_BATTERY);
  EXPECT_LE(battery, 100u);
  int major = 0, minor = 0;
  PLAT_OsVersion(&major, &minor);
  // Major and minor share the top twelve bits, the minor in the lowest four of them: version 5.1
  // gives 81 << 20, or 0x05100000.
  EXPECT_EQ(SYS_Info(SYS_INFO_OS_VERSION), (uint32_t(major) * 16 + uint32_t(minor)) << 20);
  EXPECT_EQ(SYS_Info(2), 0u);
  EXPECT_EQ(SYS_Info(-1), 0u);
}

TEST_F(SystemTest, OwnerNameFitsItsBuffer) {
  char name[SYS_OWNER_NAME_MAX + 8];
  // A fill other than zero makes a write past the name visible.
  std::memset(name, 'x', sizeof name);
  SYS_OwnerName(name);
  EXPECT_LE(std::strlen(name), SYS_OWNER_NAME_MAX);
  // The longest name fills indexes 0 to SYS_OWNER_NAME_MAX with its NUL, so this is the first byte
  // that must stay untouched.
  EXPECT_EQ(name[SYS_OWNER_NAME_MAX + 1], 'x');
}

std::vector<SysMessage> g_seen;

void RecordMessage(const SysMessage& message) { g_seen.push_back(message); }

std::vector<SysMessageKind> SeenKinds() {
  std::vector<SysMessageKind> kinds;
  for (const SysMessage& message : g_seen) kinds.push_back(message.kind);
  return kinds;
}

TEST_F(SystemTest, YieldDispatchesWaitingMessagesOrWaits) {
  PLAT_InitHeadless();
  g_seen.clear();
  SYS_MessageProcSet(RecordMessage);
  PlatEvent event{};
  event.kind = PLAT_EV_FOCUS_LOST;
  PLAT_EventPost(event);
  event.kind = PLAT_EV_CLOSE;
  PLAT_EventPost(event);

  const uint32_t start = PLAT_Ticks();
  SYS_Yield();
  EXPECT_EQ(SeenKinds(), (std::vector<SysMessageKind>{SYS_MSG_FOCUS_LOST, SYS_MSG_CLOSE}));
  // With messages waiting, the yield must not also take the idle wait, so the clock stands still.
  EXPECT_EQ(PLAT_Ticks(), start);

  SYS_Yield();  // nothing waits: the clock moves on by the idle wait
  EXPECT_EQ(PLAT_Ticks() - start, 100u);
  SYS_MessageProcSet(nullptr);
}

// Each platform event arrives as the core's message of the same meaning,
// its position, key and modifiers carried over.
TEST_F(SystemTest, PlatformEventsArriveAsTheCoresMessages) {
  struct Case {
    PlatEventKind platform;
    SysMessageKind core;
  };
  const Case cases[] = {
      {PLAT_EV_PEN_DOWN, SYS_MSG_PEN_DOWN},   {PLAT_EV_PEN_MOVE, SYS_MSG_PEN_MOVE},
      {PLAT_EV_PEN_UP, SYS_MSG_PEN_UP},       {PLAT_EV_RIGHT_UP, SYS_MSG_RIGHT_UP},
      {PLAT_EV_KEY_DOWN, SYS_MSG_KEY_DOWN},   {PLAT_EV_KEY_UP, SYS_MSG_KEY_UP},
      {PLAT_EV_CHAR, SYS_MSG_CHAR},           {PLAT_EV_FOCUS_GAINED, SYS_MSG_FOCUS_GAINED},
      {PLAT_EV_FOCUS_LOST, SYS_MSG_FOCUS_LOST}, {PLAT_EV_MINIMISED, SYS_MSG_MINIMISED},
      {PLAT_EV_SIZE_CHANGED, SYS_MSG_SIZE_CHANGED}, {PLAT_EV_PAINT, SYS_MSG_PAINT},
      {PLAT_EV_CLOSE, SYS_MSG_CLOSE},         {PLAT_EV_TIMER, SYS_MSG_TIMER},
      {PLAT_EV_RESTORED, SYS_MSG_RESTORED},
  };
  PLAT_InitHeadless();
  SYS_MessageProcSet(RecordMessage);
  for (const Case& c : cases) {
    g_seen.clear();
    // The values would show a lossy conversion: y is negative, and the key does not fit in one
    // byte.
    PLAT_EventPost(PlatEvent{c.platform, true, 12, -7, 0x20AC, PLAT_MOD_SHIFT | PLAT_MOD_ALT});
    ASSERT_EQ(SYS_DispatchWaiting(), 1) << c.platform;
    ASSERT_EQ(g_seen.size(), 1u) << c.platform;
    const SysMessage& message = g_seen[0];
    EXPECT_EQ(message.kind, c.core);
    EXPECT_TRUE(message.doubleTap);
    EXPECT_EQ(message.x, 12);
    EXPECT_EQ(message.y, -7);
    EXPECT_EQ(message.key, 0x20ACu);
    // The platform and the core have modifier constants of their own, so the result is compared
    // with the core's.
    EXPECT_EQ(message.modifiers, SYS_MOD_SHIFT | SYS_MOD_ALT) << c.platform;
  }
  SYS_MessageProcSet(nullptr);
  PLAT_EventPost(PlatEvent{PLAT_EV_CLOSE, false, 0, 0, 0, 0});
  EXPECT_EQ(SYS_DispatchWaiting(), 1);  // dispatched to nobody, and nothing breaks
}

}  // namespace
