/*
 * Opens, calls and closes code handles around a plain function and checks results, reported kinds
 * and memory blocks. SYS_CodeOpen allocates one block that SYS_CodeClose gives back, while
 * SYS_CodeRun does open, call and close in one go. The fixture starts the memory manager before
 * each test and expects no block to be left at the end.
 */
#include "machine/codemodule.h"

#include <gtest/gtest.h>

#include "machine/memory.h"

namespace {

// The fields start at -1, so that the zeros passed by SYS_CodeCall can be told from values never
// written.
struct Seen {
  int calls = 0;
  int32_t first = -1;
  int32_t last = -1;
};

// The argument block is a Seen record; the result tells calls apart.
int32_t Routine(int32_t first, void* argBlock, int32_t last) {
  auto* seen = static_cast<Seen*>(argBlock);
  ++seen->calls;
  seen->first = first;
  seen->last = last;
  return 1234 + seen->calls;
}

class CodeModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MEM_Init(), ERR_NONE); }
  void TearDown() override {
    EXPECT_EQ(MEM_BlockCount(), 0u) << "handle not released";
    MEM_Shutdown();
  }
};

TEST_F(CodeModuleTest, OpenWrapsTheRoutineAndCallPassesTheArgumentBlock) {
  SysCodeHandle* handle = nullptr;
  FourCharCode kind = 0;
  ASSERT_EQ(SYS_CodeOpen(&handle, FCC("cnvt"), Routine, &kind), ERR_NONE);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(kind, FCC("dflt"));
  EXPECT_EQ(handle->kind, FCC("code"));
  EXPECT_EQ(handle->routine, Routine);
  EXPECT_EQ(MEM_BlockCount(), 1u);

  Seen seen;
  EXPECT_EQ(SYS_CodeCall(handle, &seen), 1235);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.first, 0);
  EXPECT_EQ(seen.last, 0);

  SYS_CodeClose(&handle);
  EXPECT_EQ(handle, nullptr);
  // The first close set the handle to null, so closing again has nothing to release.
  SYS_CodeClose(&handle);
  SYS_CodeClose(nullptr);
}

TEST_F(CodeModuleTest, KindMayBeOmitted) {
  SysCodeHandle* handle = nullptr;
  ASSERT_EQ(SYS_CodeOpen(&handle, FCC("cnvt"), Routine, nullptr), ERR_NONE);
  SYS_CodeClose(&handle);
}

TEST_F(CodeModuleTest, OpenFailures) {
  SysCodeHandle* handle = nullptr;
  FourCharCode kind = 0;
  EXPECT_EQ(SYS_CodeOpen(&handle, FCC("cnvt"), nullptr, &kind), ERR_CORE_NO_ROUTINE);
  EXPECT_EQ(kind, FCC("none"));
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(SYS_CodeOpen(&handle, FCC("cnvt"), nullptr, nullptr), ERR_CORE_NO_ROUTINE);
  EXPECT_EQ(SYS_CodeOpen(nullptr, FCC("cnvt"), Routine, &kind), ERR_CORE_BAD_ARGUMENT);

  // Without the memory manager the handle cannot be allocated. It is started again below, because
  // TearDown counts blocks and shuts it down.
  MEM_Shutdown();
  EXPECT_EQ(SYS_CodeOpen(&handle, FCC("cnvt"), Routine, &kind), ERR_CORE_NO_MEMORY);
  EXPECT_EQ(handle, nullptr);
  ASSERT_EQ(MEM_Init(), ERR_NONE);
}

TEST_F(CodeModuleTest, CallRunsOnlyKindsCodeAndZero) {
  struct Case {
    FourCharCode kind;
    bool runs;
  };
  const Case cases[] = {{FCC("code"), true}, {0, true}, {FCC("dflt"), false}, {FCC("CODE"), false}};
  for (const Case& c : cases) {
    // Built on the stack, so there is nothing to close.
    SysCodeHandle handle{Routine, c.kind};
    Seen seen;
    EXPECT_EQ(SYS_CodeCall(&handle, &seen), c.runs ? 1235 : 0) << std::hex << c.kind;
    EXPECT_EQ(seen.calls, c.runs ? 1 : 0);
  }
  EXPECT_EQ(SYS_CodeCall(nullptr, nullptr), 0);
}

TEST_F(CodeModuleTest, RunOpensCallsAndCloses) {
  Seen seen;
  EXPECT_EQ(SYS_CodeRun(FCC("cnvt"), Routine, &seen), 1235);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(MEM_BlockCount(), 0u);
  // Without a routine the result is 0 and the count stays at 1.
  EXPECT_EQ(SYS_CodeRun(FCC("cnvt"), nullptr, &seen), 0);
  EXPECT_EQ(seen.calls, 1);
}

}  // namespace
