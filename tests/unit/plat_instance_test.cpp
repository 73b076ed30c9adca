// The real lock (a second copy finds it taken and asks the first to come to
// the front) needs the window backend; tests/e2e/window.sh covers it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plat/platform.h"

namespace {

// Gives a test a data folder of its own under /tmp, so an empty folder afterwards shows that
// claiming left no lock file behind.
class PlatInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/plat-instance-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    data_ = folder;
  }

  // Releases the claim before shutting down, and deletes the folder last with the non-throwing
  // overload. The closing headless start leaves a running platform for later tests in the same
  // process.
  void TearDown() override {
    PLAT_InstanceRelease();
    PLAT_Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(data_, ignored);
    PLAT_InitHeadless();
  }

  bool DataFolderIsEmpty() const { return std::filesystem::is_empty(data_); }

  std::string data_;
};

TEST_F(PlatInstanceTest, HeadlessRunsNeverTakeTheLock) {
  char program[] = "quillometer";
  char dataOption[] = "--data";
  char headless[] = "--headless";
  char emptyScript[] = "/dev/null";
  std::vector<char*> tool = {program, dataOption, data_.data(), nullptr};
  std::vector<char*> scripted = {program, dataOption, data_.data(), headless, emptyScript, nullptr};

  int next = 0;
  // The count of 3 leaves out the closing null pointer; -1 means that the run may go on.
  ASSERT_EQ(PLAT_InitTool(3, tool.data(), &next), -1);
  EXPECT_EQ(PLAT_InstanceClaim(), PLAT_INSTANCE_FIRST);
  EXPECT_EQ(PLAT_InstanceClaim(), PLAT_INSTANCE_FIRST);
  EXPECT_TRUE(DataFolderIsEmpty());
  PLAT_InstanceRelease();
  // A second release, with no claim left to give up, must do no harm.
  PLAT_InstanceRelease();

  ASSERT_EQ(PLAT_Init(5, scripted.data()), -1);
  ASSERT_TRUE(PLAT_IsHeadless());
  EXPECT_EQ(PLAT_InstanceClaim(), PLAT_INSTANCE_FIRST);
  EXPECT_TRUE(DataFolderIsEmpty());
  EXPECT_EQ(PLAT_Shutdown(), 0);
  EXPECT_TRUE(DataFolderIsEmpty());
}

}  // namespace
