// The start table: modules start in the table's order, a failure stops what
// that start began, latest first, and a stop ends only what it names.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "machine/start.h"

namespace {

std::string g_trace;
uint32_t g_failing = 0;

template <uint32_t Id>
ErrCode Start() {
  if (Id == g_failing) {
    g_trace += "!" + std::to_string(Id);
    return ErrCode(0xF000 + Id);
  }
  g_trace += "+" + std::to_string(Id);
  return ERR_NONE;
}

template <uint32_t Id>
void Stop() {
  g_trace += "-" + std::to_string(Id);
}

constexpr std::array kTable = {
    KoblModule{1, Start<1>, Stop<1>},
    KoblModule{2, Start<2>, Stop<2>},
    KoblModule{4, Start<4>, Stop<4>},
    KoblModule{8, Start<8>, Stop<8>},
};

class StartTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace.clear();
    g_failing = 0;
  }
  void TearDown() override { KOBL_StopAll(); }
};

TEST_F(StartTableTest, StartsInTableOrderAndStopsInReverse) {
  ASSERT_EQ(KOBL_StartTable(kTable, 8 | 2 | 1), ERR_NONE);
  EXPECT_TRUE(KOBL_IsStarted(2));
  EXPECT_FALSE(KOBL_IsStarted(4));
  KOBL_StopAll();
  EXPECT_EQ(g_trace, "+1+2+8-8-2-1");
  EXPECT_FALSE(KOBL_IsStarted(1));
}

TEST_F(StartTableTest, AFailureStopsWhatThatStartBeganLatestFirst) {
  ASSERT_EQ(KOBL_StartTable(kTable, 1), ERR_NONE);
  g_failing = 8;
  EXPECT_EQ(KOBL_StartTable(kTable, 2 | 4 | 8), ErrCode(0xF008));
  EXPECT_EQ(g_trace, "+1+2+4!8-4-2");
  EXPECT_TRUE(KOBL_IsStarted(1));
  EXPECT_FALSE(KOBL_IsStarted(2 | 4 | 8));
}

TEST_F(StartTableTest, AStopEndsOnlyTheModulesItNames) {
  ASSERT_EQ(KOBL_StartTable(kTable, 1 | 2), ERR_NONE);
  ASSERT_EQ(KOBL_StartTable(kTable, 4), ERR_NONE);
  KOBL_Stop(2);
  EXPECT_EQ(g_trace, "+1+2+4-2");
  ASSERT_EQ(KOBL_StartTable(kTable, 2), ERR_NONE);
  KOBL_StopAll();
  EXPECT_EQ(g_trace, "+1+2+4-2+2-2-4-1");
}

// A caller that starts modules another caller already started stops only
// its own starts, so the first caller's modules keep running.
TEST_F(StartTableTest, NestedStartsAndStopsPairUp) {
  ASSERT_EQ(KOBL_StartTable(kTable, 1 | 2), ERR_NONE);
  ASSERT_EQ(KOBL_StartTable(kTable, 1 | 2 | 4), ERR_NONE);
  KOBL_Stop(1 | 2 | 4);
  EXPECT_EQ(g_trace, "+1+2+1+2+4-4-2-1");
  EXPECT_TRUE(KOBL_IsStarted(1));
  EXPECT_TRUE(KOBL_IsStarted(2));
  KOBL_Stop(1 | 2);
  EXPECT_FALSE(KOBL_IsStarted(1 | 2));
}

TEST_F(StartTableTest, StartsBeyondTheRecordAreRefusedAndUndone) {
  for (size_t i = 0; i < KOBL_STARTS_MAX; ++i) ASSERT_EQ(KOBL_StartTable(kTable, 1), ERR_NONE);
  g_trace.clear();
  EXPECT_EQ(KOBL_StartTable(kTable, 2 | 4), ERR_FAILED);
  EXPECT_EQ(g_trace, "");
}

}  // namespace
