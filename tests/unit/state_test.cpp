/*
 * Exercises a registry of memory blocks that are created, looked up and deleted by a 16-bit key.
 * The tests follow a block through its life: SYS_StateNew hands out an area, SYS_StateGet and
 * SYS_StateFind must return the same pointer, and after SYS_StateDelete the key must count as
 * missing. The registry is shared state that outlasts a single test, so the fixture clears the
 * three test keys after each one.
 */
#include "machine/state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Keys outside the blocks of the library's modules.
constexpr uint16_t kKeyA = 0x7A01, kKeyB = 0x7A02, kKeyC = 0x7A03;

class StateTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Deleting a key that is not there only returns ERR_STATE_MISSING, which is ignored here, so a
    // test may leave any mix of the three keys behind.
    for (uint16_t key : {kKeyA, kKeyB, kKeyC}) SYS_StateDelete(key);
  }
};

TEST_F(StateTest, NewAreaIsZeroFilledAlignedAndFoundByItsKey) {
  uint8_t* area = nullptr;
  ASSERT_EQ(SYS_StateNew(&area, kKeyA, 100), ERR_NONE);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(area) % 16, 0u);
  EXPECT_EQ(std::vector<uint8_t>(area, area + 100), std::vector<uint8_t>(100, 0));

  uint8_t* found = nullptr;
  EXPECT_EQ(SYS_StateGet(&found, kKeyA), ERR_NONE);
  EXPECT_EQ(found, area);
  EXPECT_EQ(SYS_StateFind<uint8_t>(kKeyA), area);
}

TEST_F(StateTest, MissingKeyIsReportedAndLeavesTheOutputAlone) {
  int marker = 0;
  // Pointing at a real object lets the test tell an untouched output from one that was set to
  // null.
  int* area = &marker;
  EXPECT_EQ(SYS_StateGet(&area, kKeyA), ERR_STATE_MISSING);
  EXPECT_EQ(area, &marker);
  EXPECT_EQ(SYS_StateFind<int>(kKeyA), nullptr);
  EXPECT_EQ(SYS_StateDelete(kKeyA), ERR_STATE_MISSING);
}

TEST_F(StateTest, DeletingOneBlockKeepsTheOthersLinked) {
  uint32_t* a = nullptr;
  uint32_t* b = nullptr;
  uint32_t* c = nullptr;
  ASSERT_EQ(SYS_StateNew(&a, kKeyA, sizeof(uint32_t)), ERR_NONE);
  ASSERT_EQ(SYS_StateNew(&b, kKeyB, sizeof(uint32_t)), ERR_NONE);
  ASSERT_EQ(SYS_StateNew(&c, kKeyC, sizeof(uint32_t)), ERR_NONE);
  *a = 1;
  *b = 2;
  *c = 3;

  // B was created between A and C, so removing it needs its neighbours joined, whichever end new
  // blocks are added to.
  EXPECT_EQ(SYS_StateDelete(kKeyB), ERR_NONE);
  EXPECT_EQ(SYS_StateFind<uint32_t>(kKeyB), nullptr);
  EXPECT_EQ(SYS_StateDelete(kKeyB), ERR_STATE_MISSING);
  ASSERT_EQ(SYS_StateFind<uint32_t>(kKeyA), a);
  ASSERT_EQ(SYS_StateFind<uint32_t>(kKeyC), c);
  EXPECT_EQ(*a, 1u);
  EXPECT_EQ(*c, 3u);

  EXPECT_EQ(SYS_StateDelete(kKeyC), ERR_NONE);
  EXPECT_EQ(SYS_StateDelete(kKeyA), ERR_NONE);
  EXPECT_EQ(SYS_StateFind<uint32_t>(kKeyA), nullptr);
}

TEST_F(StateTest, KeyCanBeCreatedAgainAfterDeletion) {
  uint64_t* first = nullptr;
  ASSERT_EQ(SYS_StateNew(&first, kKeyA, sizeof(uint64_t)), ERR_NONE);
  *first = ~uint64_t(0);
  ASSERT_EQ(SYS_StateDelete(kKeyA), ERR_NONE);

  uint64_t* second = nullptr;
  ASSERT_EQ(SYS_StateNew(&second, kKeyA, sizeof(uint64_t)), ERR_NONE);
  // The first area was filled with one bits, so memory that is reused without being cleared would
  // show here.
  EXPECT_EQ(*second, 0u);
  EXPECT_EQ(SYS_StateFind<uint64_t>(kKeyA), second);
}

TEST_F(StateTest, EmptyAreaIsStillABlock) {
  void* area = nullptr;
  ASSERT_EQ(SYS_StateNew(&area, kKeyA, 0), ERR_NONE);
  // A null output turns the lookup into a plain test of whether the key exists.
  EXPECT_EQ(SYS_StateGet(nullptr, kKeyA), ERR_NONE);
  EXPECT_EQ(SYS_StateDelete(kKeyA), ERR_NONE);
}

}  // namespace
