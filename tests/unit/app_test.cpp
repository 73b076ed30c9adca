#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app.h"
#include "file/fileio.h"
#include "graphics/graphics.h"
#include "machine/debug.h"
#include "machine/listener.h"
#include "machine/memory.h"
#include "machine/state.h"
#include "plat/platform.h"
#include "platform_start.h"

namespace {

constexpr uint16_t kModuleKeys[] = {0xF200, DBG_STATE_KEY, FILE_STATE_KEY, GFX_STATE_KEY};

struct Heard {
  FourCharCode event;
  uintptr_t arg1;
};
std::vector<Heard> g_heard;
std::vector<FourCharCode> g_hooked;

int32_t Listen(FourCharCode event, uintptr_t arg1, uintptr_t, uintptr_t) {
  g_heard.push_back({event, arg1});
  return 0;
}

int32_t Hook(FourCharCode event, uintptr_t) {
  g_hooked.push_back(event);
  return 0;
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/quillometer-app-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    ASSERT_EQ(StartPlatform({"--data", folder_ + "/data", "--documents", folder_ + "/documents"}), -1);
    g_heard.clear();
    g_hooked.clear();
    SYS_HookSet(Hook);
    SYS_ListenerAdd(FCC("SUSP"), Listen, 0);
    SYS_ListenerAdd(FCC("TIMR"), Listen, 0);
  }
  void TearDown() override {
    SYS_ListenerRemove(FCC("SUSP"), Listen);
    SYS_ListenerRemove(FCC("TIMR"), Listen);
    SYS_HookSet(nullptr);
    PLAT_InitHeadless();
    std::filesystem::remove_all(folder_);
  }

  std::string folder_;

  static void Post(PlatEventKind kind, uint32_t key = 0) {
    PlatEvent event{};
    event.kind = kind;
    event.key = key;
    PLAT_EventPost(event);
  }
};

TEST_F(AppTest, StartOpensTheWindowAndStopEndsEveryModule) {
  ASSERT_EQ(AppStart(), 0);
  for (uint16_t key : kModuleKeys) EXPECT_NE(SYS_StateFind<void>(key), nullptr) << std::hex << key;
  EXPECT_TRUE(PLAT_WindowIsOpen());
  AppStop();
  for (uint16_t key : kModuleKeys) EXPECT_EQ(SYS_StateFind<void>(key), nullptr) << std::hex << key;
  EXPECT_FALSE(PLAT_WindowIsOpen());
  EXPECT_EQ(MEM_BlockCount(), 0u);
}

TEST_F(AppTest, MainLoopRunsUntilTheWindowCloses) {
  Post(PLAT_EV_MINIMISED);
  Post(PLAT_EV_FOCUS_LOST);
  Post(PLAT_EV_TIMER, 0x544D0007);  // a library timer: 'TM' and number 7
  Post(PLAT_EV_TIMER, 1);           // the form tick is no system event
  Post(PLAT_EV_CLOSE);
  EXPECT_EQ(AppMain(FCC("NORM"), 0, 0), 0);

  ASSERT_EQ(g_heard.size(), 3u);
  EXPECT_EQ(g_heard[0].event, FCC("SUSP"));
  EXPECT_EQ(g_heard[1].event, FCC("SUSP"));
  EXPECT_EQ(g_heard[2].event, FCC("TIMR"));
  EXPECT_EQ(g_heard[2].arg1, 7u);
  EXPECT_EQ(g_hooked, (std::vector<FourCharCode>{FCC("SUSP"), FCC("SUSP"), FCC("TIMR")}));
  for (uint16_t key : kModuleKeys) EXPECT_EQ(SYS_StateFind<void>(key), nullptr);
}

}  // namespace
