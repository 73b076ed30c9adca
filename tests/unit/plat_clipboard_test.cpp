/*
 * Copies UTF-16 text to the clipboard and pastes it back, first on the headless platform, then
 * with SDL's video driver chosen by the test. Copy and Paste wrap the two calls under test, and
 * Paste also checks the buffer it hands over. Text kept by the process outlives a restart of the
 * platform; the tests rely on that when they copy or run a script under one start and paste under
 * the next.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/sysclipboard.h"
#include "machine/system.h"
#include "plat/platform.h"

namespace {

// The buffer has one unit more than cap and starts out full of 0xAAAA, so a write past cap shows.
// The count leaves out the closing 0 and so stays below cap; at cap 0 it has to be 0.
std::u16string Paste(size_t cap = 256) {
  std::vector<WideChar> out(cap + 1, 0xAAAA);
  const size_t count = SYS_ClipboardGet(out.data(), cap);
  EXPECT_LT(count, std::max<size_t>(cap, 1));
  if (cap > 0) {
    EXPECT_EQ(out[count], 0) << "the text ends with a 0";
  }
  EXPECT_EQ(out[cap], 0xAAAA) << "nothing written past cap";
  return std::u16string(out.begin(), out.begin() + std::ptrdiff_t(count));
}

bool Copy(const std::u16string& text) {
  return SYS_ClipboardSet(reinterpret_cast<const WideChar*>(text.data()), text.size());
}

class PlatClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { PLAT_InitHeadless(); }
  void TearDown() override {
    PLAT_Shutdown();
    if (!scriptPath_.empty()) unlink(scriptPath_.c_str());
  }

  // Runs a headless script to its end; the exit status.
  int RunScript(const std::string& script) {
    PLAT_Shutdown();
    char path[] = "/tmp/plat-clipboard-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    close(fd);
    scriptPath_ = path;
    std::ofstream(scriptPath_) << script;
    std::string program = "quillometer", option = "--headless";
    char* argv[] = {program.data(), option.data(), path, nullptr};
    EXPECT_EQ(PLAT_Init(3, argv), -1);
    closed_ = false;
    // The handler captures nothing, so the flag it sets has to be static.
    SYS_MessageProcSet([](const SysMessage& message) {
      if (message.kind == SYS_MSG_CLOSE) closed_ = true;
    });
    for (int round = 0; round < 100 && !closed_; ++round) SYS_Yield();
    SYS_MessageProcSet(nullptr);
    EXPECT_TRUE(closed_);
    // The exit status comes from the shutdown. The platform is then started again so that the
    // caller can paste what the script copied.
    const int status = PLAT_Shutdown();
    PLAT_InitHeadless();
    return status;
  }

  std::string scriptPath_;
  static inline bool closed_ = false;
};

TEST_F(PlatClipboardTest, TextOfEveryScriptComesBackAsItWasCopied) {
  const std::u16string texts[] = {
      u"Grüße, café € •",
      u"Время — деньги",
      u"時は金なり 日本語",
      u"الوقت من ذهب",
      u"Ωμέγα\tlines\nand tabs",
      u"",
  };
  for (const std::u16string& text : texts) {
    EXPECT_TRUE(Copy(text));
    EXPECT_EQ(Paste(), text);
  }
}

TEST_F(PlatClipboardTest, OnlyCountUnitsAreCopiedAndAZeroEndsThem) {
  const std::u16string text = u"Zeit✓ und mehr";
  ASSERT_TRUE(SYS_ClipboardSet(reinterpret_cast<const WideChar*>(text.data()), 5));
  EXPECT_EQ(Paste(), u"Zeit✓");
  const WideChar withZero[] = {u'a', 0, u'b'};
  ASSERT_TRUE(SYS_ClipboardSet(withZero, 3));
  EXPECT_EQ(Paste(), u"a");
  ASSERT_TRUE(SYS_ClipboardSet(nullptr, 4));
  EXPECT_EQ(Paste(), u"");
}

TEST_F(PlatClipboardTest, APasteIntoASmallBufferIsCutAndEnded) {
  ASSERT_TRUE(Copy(u"日本語テキスト"));
  // Three characters and the closing 0 fill the 4 units; with cap 1 there is room for the 0 alone.
  EXPECT_EQ(Paste(4), u"日本語");
  EXPECT_EQ(Paste(1), u"");
  EXPECT_EQ(Paste(0), u"");
}

TEST_F(PlatClipboardTest, ALoneSurrogateBecomesTheReplacementCharacter) {
  // 0xD800 is a first half followed by a letter, 0xDC00 a second half with no first half before
  // it. Each becomes one U+FFFD, so four units come back.
  const WideChar text[] = {u'x', 0xD800, u'y', 0xDC00};
  ASSERT_TRUE(SYS_ClipboardSet(text, 4));
  EXPECT_EQ(Paste(), u"x\uFFFDy\uFFFD");
}

TEST_F(PlatClipboardTest, TheScriptCommandFillsTheClipboardForAPaste) {
  // Two blanks follow the command: the first separates, the second belongs to the text. The blank
  // before the # is dropped.
  EXPECT_EQ(RunScript("clipboard  Grüße 日本 # trailing comment\nquit\n"), 0);
  EXPECT_EQ(Paste(), u" Grüße 日本") << "one blank separates the command from the text";
  EXPECT_EQ(RunScript("clipboard\nquit\n"), 0);
  EXPECT_EQ(Paste(), u"") << "no text empties the clipboard";
}

// The window's backend with SDL's video driver chosen by the environment:
// SDL's dummy driver keeps a clipboard of its own, one that does not exist
// stands for a machine without a display.
class PlatSdlClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/plat-clipboard-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override {
    // The platform is shut down while its driver setting and data folder still exist.
    PLAT_Shutdown();
    unsetenv("SDL_VIDEODRIVER");
    std::filesystem::remove_all(folder_);
    PLAT_InitHeadless();
  }

  void StartWithVideo(const char* driver) {
    PLAT_Shutdown();
    setenv("SDL_VIDEODRIVER", driver, 1);
    std::string program = "quillometer", option = "--data", data = folder_;
    char* argv[] = {program.data(), option.data(), data.data(), nullptr};
    ASSERT_EQ(PLAT_Init(3, argv), -1);
    ASSERT_FALSE(PLAT_IsHeadless());
  }

  std::string folder_;
};

TEST_F(PlatSdlClipboardTest, SdlsClipboardHoldsTheText) {
  PLAT_InitHeadless();
  ASSERT_TRUE(Copy(u"headless"));
  StartWithVideo("dummy");
  EXPECT_EQ(Paste(), u"") << "a paste reads SDL's clipboard, empty at its start, not the store";
  EXPECT_TRUE(Copy(u"Время 時間 €"));
  EXPECT_EQ(Paste(), u"Время 時間 €");
}

TEST_F(PlatSdlClipboardTest, WithoutADisplayTheProcessStoreHoldsTheText) {
  PLAT_InitHeadless();
  ASSERT_TRUE(Copy(u"headless"));
  StartWithVideo("no-such-driver");
  EXPECT_EQ(Paste(), u"headless") << "the store outlives a start of the platform";
  EXPECT_TRUE(Copy(u"ώρα 時間"));
  EXPECT_EQ(Paste(), u"ώρα 時間");
}

}  // namespace
