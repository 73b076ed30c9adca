/*
 * Checks the system queries, the owner name and the message loop against the headless platform.
 * Platform state and the message handler are global, so the fixture's teardown starts the platform
 * afresh, and the yield test clears its own handler.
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
    // An ASSERT here leaves only this helper: the calling test goes on after a failed start.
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
  // The version sits in the top 12 bits, minor in the lowest four of them: 5.1 gives 0x51 << 20,
  // or 0x05100000.
  EXPECT_EQ(SYS_Info(SYS_INFO_OS_VERSION), (uint32_t(major) * 16 + uint32_t(minor)) << 20);
  EXPECT_EQ(SYS_Info(2), 0u);
  EXPECT_EQ(SYS_Info(-1), 0u);
}

TEST_F(SystemTest, OwnerNameFitsItsBuffer) {
  char name[SYS_OWNER_NAME_MAX + 8];
  std::memset(name, 'x', sizeof name);
  SYS_OwnerName(name);
  EXPECT_LE(std::strlen(name), SYS_OWNER_NAME_MAX);
  // The name and its NUL may fill indexes 0 to SYS_OWNER_NAME_MAX; the next byte must stay
  // untouched.
  EXPECT_EQ(name[SYS_OWNER_NAME_MAX + 1], 'x');
}

std::vector<PlatEventKind> g_seen;

void RecordMessage(const SysMessage& message) { g_seen.push_back(message.kind); }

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
  EXPECT_EQ(g_seen, (std::vector<PlatEventKind>{PLAT_EV_FOCUS_LOST, PLAT_EV_CLOSE}));
  EXPECT_EQ(PLAT_Ticks(), start);

  SYS_Yield();  // nothing waits: the clock moves on by the idle wait
  EXPECT_EQ(PLAT_Ticks() - start, 100u);
  SYS_MessageProcSet(nullptr);
}

}  // namespace
