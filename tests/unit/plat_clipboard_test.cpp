#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "machine/sysclipboard.h"
#include "machine/system.h"
#include "plat/platform.h"

namespace {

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
    SYS_MessageProcSet([](const SysMessage& message) {
      if (message.kind == SYS_MSG_CLOSE) closed_ = true;
    });
    for (int round = 0; round < 100 && !closed_; ++round) SYS_Yield();
    SYS_MessageProcSet(nullptr);
    EXPECT_TRUE(closed_);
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
  EXPECT_EQ(Paste(4), u"日本語");
  EXPECT_EQ(Paste(1), u"");
  EXPECT_EQ(Paste(0), u"");
}

TEST_F(PlatClipboardTest, ALoneSurrogateBecomesTheReplacementCharacter) {
  const WideChar text[] = {u'x', 0xD800, u'y', 0xDC00};
  ASSERT_TRUE(SYS_ClipboardSet(text, 4));
  EXPECT_EQ(Paste(), u"x\uFFFDy\uFFFD");
}

TEST_F(PlatClipboardTest, TheScriptCommandFillsTheClipboardForAPaste) {
  EXPECT_EQ(RunScript("clipboard  Grüße 日本 # trailing comment\nquit\n"), 0);
  EXPECT_EQ(Paste(), u" Grüße 日本") << "one blank separates the command from the text";
  EXPECT_EQ(RunScript("clipboard\nquit\n"), 0);
  EXPECT_EQ(Paste(), u"") << "no text empties the clipboard";
}

}  // namespace
