/*
 * Drives the block allocator, the byte helpers and the array sort through their calls, and checks
 * the allocator's memory layout by reading the raw bytes in front of the data. A fixture starts
 * the module before a test and stops it afterwards; starts are counted, so a test that stops the
 * module itself starts it again before it ends. The layout checks go from a data pointer back to
 * the block header by way of a length stored just before the data. The sort tests share one
 * comparison, and those that count calls reset a common counter first.
 */
#include "machine/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "machine/state.h"

namespace {

// Byte offsets of the fixed block header, read independently of the module.
constexpr size_t kNextAt = 0, kPrevAt = 8, kSelfAt = 16, kSizeAt = 24, kTagAt = 28, kLockAt = 30,
                 kPathLengthAt = 32, kLineAt = 36, kFixedHeaderSize = 40;

// Copies the bytes instead of dereferencing, since a field need not be aligned for its type:
// without a path the header starts 44 bytes before 16-aligned data, which puts its 8-byte pointers
// on addresses that are only 4-aligned. The offset is signed so that fields in front of the data
// can be read too.
template <typename T>
T ReadAt(const void* base, ptrdiff_t offset) {
  T value;
  std::memcpy(&value, static_cast<const std::byte*>(base) + offset, sizeof value);
  return value;
}

uint16_t PathLengthBefore(const void* data) { return ReadAt<uint16_t>(data, -2); }

// Walks back over the 4 bytes that hold the reserved word and the second copy of the path length,
// then the path area, then the fixed header. For a path area of 12 bytes that is 4 + 12 + 40 = 56
// bytes before the data.
const std::byte* HeaderBefore(const void* data) {
  return static_cast<const std::byte*>(data) - 4 - PathLengthBefore(data) - kFixedHeaderSize;
}

bool IsAligned16(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MEM_Init(), ERR_NONE); }
  // Stopping comes first because the checks are about what it leaves. If a test made one start too
  // many, this stop would not be the last one and the entry under 0xF200 would still be found.
  void TearDown() override {
    MEM_Shutdown();
    EXPECT_EQ(MEM_BlockCount(), 0u);
    EXPECT_EQ(SYS_StateFind<void>(0xF200), nullptr) << "memory left started";
  }
};

TEST_F(MemoryTest, DataIsAlignedAndSizedForEveryPathLength) {
  // Path lengths 0 (absent) to 8 cover every front slack of the block.
  std::vector<std::string> paths = {""};
  for (int length = 1; length <= 8; ++length) paths.push_back(std::string(size_t(length), 'p'));
  for (size_t i = 0; i < paths.size(); ++i) {
    const char* path = i == 0 ? nullptr : paths[i].c_str();
    uint64_t* data = nullptr;
    ASSERT_EQ(MEM_Alloc(&data, 24, 0, 0, 0, path, 1), ERR_NONE);
    EXPECT_TRUE(IsAligned16(data)) << "path length " << i;
    EXPECT_EQ(MEM_Size(data), 24);
    data[0] = 0x1122334455667788u;  // a 64-bit store checked by UBSan
    data[2] = reinterpret_cast<uintptr_t>(&data);
    EXPECT_EQ(MEM_Free(&data, 0, MEM_HERE), ERR_NONE);
    EXPECT_EQ(data, nullptr);
  }
}

TEST_F(MemoryTest, HeaderHoldsTheCallersFieldsInOrder) {
  char* data = nullptr;
  ASSERT_EQ(MEM_Alloc(&data, 24, 7, 0, 0, "src/x.cpp", 42), ERR_NONE);
  const std::byte* header = HeaderBefore(data);
  EXPECT_EQ(ReadAt<const void*>(header, kSelfAt), header);
  EXPECT_EQ(ReadAt<int32_t>(header, kSizeAt), 24);
  EXPECT_EQ(ReadAt<uint16_t>(header, kTagAt), 7);
  // A block asked for by data pointer starts with a lock count of 1; one asked for as a handle
  // starts with 0, as the handle test shows.
  EXPECT_EQ(ReadAt<uint16_t>(header, kLockAt), 1);
  EXPECT_EQ(ReadAt<uint16_t>(header, kPathLengthAt), 12);  // 9 characters, NUL, padding
  EXPECT_EQ(ReadAt<int32_t>(header, kLineAt), 42);
  // Twelve bytes are compared, so the terminator and the two padding bytes after it must be zero.
  EXPECT_EQ(std::memcmp(header + kFixedHeaderSize, "src/x.cpp\0\0\0", 12), 0);
  EXPECT_EQ(ReadAt<uint16_t>(data, -4), 0) << "reserved word";
  EXPECT_EQ(PathLengthBefore(data), 12);
  MEM_Free(&data, 0, MEM_HERE);
}

TEST_F(MemoryTest, AbsentPathLeavesNoPathArea) {
  char* data = nullptr;
  ASSERT_EQ(MEM_Alloc(&data, 8, 0, 0, 0, nullptr, 0), ERR_NONE);
  EXPECT_EQ(PathLengthBefore(data), 0);
  EXPECT_EQ(ReadAt<uint16_t>(HeaderBefore(data), kPathLengthAt), 0);
  EXPECT_EQ(ReadAt<const void*>(HeaderBefore(data), kSelfAt), HeaderBefore(data));
  MEM_Free(&data, 0, MEM_HERE);
}

TEST_F(MemoryTest, BlocksAreListedOldestToNewest) {
  char* older = nullptr;
  char* newer = nullptr;
  ASSERT_EQ(MEM_Alloc(&older, 4, 0, 0, 0, MEM_HERE), ERR_NONE);
  ASSERT_EQ(MEM_Alloc(&newer, 4, 0, 0, 0, MEM_HERE), ERR_NONE);
  EXPECT_EQ(ReadAt<const void*>(HeaderBefore(older), kNextAt), HeaderBefore(newer));
  EXPECT_EQ(ReadAt<const void*>(HeaderBefore(newer), kPrevAt), HeaderBefore(older));
  EXPECT_EQ(ReadAt<const void*>(HeaderBefore(newer), kNextAt), nullptr);
  EXPECT_EQ(MEM_BlockCount(), 2u);

  // Removing the oldest block makes the newer one the head of the list, so its back link must turn
  // null.
  MEM_Free(&older, 0, MEM_HERE);
  EXPECT_EQ(ReadAt<const void*>(HeaderBefore(newer), kPrevAt), nullptr);
  EXPECT_EQ(MEM_BlockCount(), 1u);
  MEM_Free(&newer, 0, MEM_HERE);
  EXPECT_EQ(MEM_BlockCount(), 0u);
}

// With MEM_HANDLE the variable receives the header address itself, and the data address has to be
// asked for with MEM_Lock. The path length before the data still leads back to that same header.
TEST_F(MemoryTest, HandleIsTheBlockAndLockGivesItsData) {
  void* handle = nullptr;
  ASSERT_EQ(MEM_Alloc(&handle, 100, 0, MEM_ZERO_FILL, MEM_HANDLE, MEM_HERE), ERR_NONE);
  EXPECT_EQ(ReadAt<const void*>(handle, kSelfAt), handle);
  EXPECT_EQ(ReadAt<uint16_t>(handle, kLockAt), 0);
  auto* data = static_cast<uint8_t*>(MEM_Lock(handle));
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(IsAligned16(data));
  EXPECT_EQ(HeaderBefore(data), handle);
  EXPECT_EQ(MEM_Size(data), 100);
  MEM_Unlock(handle);
  EXPECT_EQ(MEM_Lock(nullptr), nullptr);

  EXPECT_EQ(MEM_Free(&handle, MEM_HANDLE, MEM_HERE), ERR_NONE);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(MEM_BlockCount(), 0u);
}

TEST_F(MemoryTest, ZeroFlagClearsTheData) {
  // A dirty block of the same size freed first makes reused memory likely.
  uint8_t* dirty = nullptr;
  ASSERT_EQ(MEM_Alloc(&dirty, 4096, 0, 0, 0, MEM_HERE), ERR_NONE);
  std::memset(dirty, 0xAA, 4096);
  MEM_Free(&dirty, 0, MEM_HERE);

  uint8_t* data = nullptr;
  ASSERT_EQ(MEM_Alloc(&data, 4096, 0, MEM_ZERO_FILL, 0, MEM_HERE), ERR_NONE);
  EXPECT_EQ(std::vector<uint8_t>(data, data + 4096), std::vector<uint8_t>(4096, 0));
  MEM_Free(&data, 0, MEM_HERE);
}

// Zero is a valid size and the limit itself is still granted, while one byte more fails. Negative
// sizes must fail too and not turn into huge unsigned ones.
TEST_F(MemoryTest, SizeLimitIsFourMebibytes) {
  struct Case {
    int32_t size;
    ErrCode expected;
  };
  const Case cases[] = {{0, ERR_NONE},
                        {MEM_MAX_BLOCK_SIZE, ERR_NONE},
                        {MEM_MAX_BLOCK_SIZE + 1, ERR_MEM_NO_MEMORY},
                        {-1, ERR_MEM_NO_MEMORY},
                        {INT32_MIN, ERR_MEM_NO_MEMORY}};
  for (const Case& c : cases) {
    // The variable starts with a recognizable address, so a failing call that stored anything,
    // even null, would show.
    char marker = 0;
    char* data = &marker;
    EXPECT_EQ(MEM_Alloc(&data, c.size, 0, MEM_ZERO_FILL, 0, MEM_HERE), c.expected) << c.size;
    if (c.expected == ERR_NONE) {
      EXPECT_EQ(MEM_Size(data), c.size);
      MEM_Free(&data, 0, MEM_HERE);
    } else {
      EXPECT_EQ(data, &marker) << "variable changed on failure, size " << c.size;
    }
  }
  EXPECT_EQ(MEM_BlockCount(), 0u);
}

TEST_F(MemoryTest, FreeOfAnEmptyVariableDoesNothing) {
  char* keep = nullptr;
  ASSERT_EQ(MEM_Alloc(&keep, 4, 0, 0, 0, MEM_HERE), ERR_NONE);
  char* empty = nullptr;
  EXPECT_EQ(MEM_Free(&empty, 0, MEM_HERE), ERR_NONE);
  EXPECT_EQ(MEM_Free(&empty, MEM_HANDLE, MEM_HERE), ERR_NONE);
  EXPECT_EQ(MEM_BlockCount(), 1u);
  MEM_Free(&keep, 0, MEM_HERE);
}

TEST_F(MemoryTest, NullVariableAddressIsRefused) {
  EXPECT_EQ(MEM_Alloc(nullptr, 4, 0, 0, 0, MEM_HERE), ERR_MEM_BAD_ARGUMENT);
  EXPECT_EQ(MEM_Free(nullptr, 0, MEM_HERE), ERR_MEM_BAD_ARGUMENT);
  EXPECT_EQ(MEM_Resize(nullptr, 4, 0, 0, 0, MEM_HERE), ERR_MEM_BAD_ARGUMENT);
  EXPECT_EQ(MEM_BlockCount(), 0u);
}

// A resize of an 8-byte block holding ABCDEFGH.
struct ResizeCase {
  const char* name;
  int32_t newSize;
  uint32_t zeroFlag;
};

// Google Test finds this by argument type and prints the case by name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

class MemoryResizeTest : public MemoryTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(MemoryResizeTest, KeepsTheCommonPrefix) {
  const ResizeCase& c = GetParam();
  const uint32_t handleFlags[] = {0, MEM_HANDLE};
  for (uint32_t handleFlag : handleFlags) {
    void* var = nullptr;
    ASSERT_EQ(MEM_Alloc(&var, 8, 0, 0, handleFlag, MEM_HERE), ERR_NONE);
    auto* old = static_cast<uint8_t*>(handleFlag ? MEM_Lock(var) : var);
    std::memcpy(old, "ABCDEFGH", 8);

    ASSERT_EQ(MEM_Resize(&var, c.newSize, 0, c.zeroFlag, handleFlag, MEM_HERE), ERR_NONE);
    // The address is fetched again because a resize may have moved the block, after which the old
    // one is stale.
    auto* data = static_cast<uint8_t*>(handleFlag ? MEM_Lock(var) : var);
    EXPECT_EQ(MEM_Size(data), c.newSize);
    // Shrinking to 3 keeps ABC, growing to 64 keeps all 8 letters, and a new size of 0 compares
    // two empty strings.
    const size_t kept = size_t(std::min(c.newSize, 8));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), kept), std::string("ABCDEFGH", kept));
    if (c.zeroFlag) {
      for (int32_t i = 8; i < c.newSize; ++i) EXPECT_EQ(data[i], 0) << "byte " << i;
    }
    EXPECT_EQ(MEM_BlockCount(), 1u) << "old block not released";
    MEM_Free(&var, handleFlag, MEM_HERE);
  }
}

INSTANTIATE_TEST_SUITE_P(Memory, MemoryResizeTest,
                         ::testing::Values(ResizeCase{"Smaller", 3, 0}, ResizeCase{"ToZero", 0, 0},
                                           ResizeCase{"Same", 8, 0}, ResizeCase{"LargerZeroed", 64, MEM_ZERO_FILL},
                                           ResizeCase{"Larger", 64, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemoryTest, FailedResizeKeepsTheOldBlock) {
  char* data = nullptr;
  ASSERT_EQ(MEM_Alloc(&data, 8, 0, 0, 0, MEM_HERE), ERR_NONE);
  std::memcpy(data, "ABCDEFG", 8);
  char* const before = data;

  EXPECT_EQ(MEM_Resize(&data, MEM_MAX_BLOCK_SIZE + 1, 0, 0, 0, MEM_HERE), ERR_MEM_NO_MEMORY);
  EXPECT_EQ(data, before);
  EXPECT_STREQ(data, "ABCDEFG");
  EXPECT_EQ(MEM_Size(data), 8);
  EXPECT_EQ(MEM_BlockCount(), 1u);
  MEM_Free(&data, 0, MEM_HERE);
}

TEST_F(MemoryTest, ResizeOfAnEmptyVariableAllocates) {
  char* data = nullptr;
  ASSERT_EQ(MEM_Resize(&data, 16, 0, MEM_ZERO_FILL, 0, MEM_HERE), ERR_NONE);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(MEM_Size(data), 16);
  MEM_Free(&data, 0, MEM_HERE);
}

TEST_F(MemoryTest, ShutdownReleasesEveryBlock) {
  for (int i = 0; i < 5; ++i) {
    void* block = nullptr;
    // Sizes run from 0 to 400 and the flag alternates between data pointer and handle. The
    // variable goes out of scope, so the module's own list must be enough to find the blocks.
    ASSERT_EQ(MEM_Alloc(&block, 100 * i, 0, 0, uint32_t(i % 2), MEM_HERE), ERR_NONE);
  }
  EXPECT_EQ(MEM_BlockCount(), 5u);
  MEM_Shutdown();
  EXPECT_EQ(MEM_BlockCount(), 0u);
  EXPECT_EQ(SYS_StateFind<void>(0xF200), nullptr);
  ASSERT_EQ(MEM_Init(), ERR_NONE);
}

TEST_F(MemoryTest, OnlyTheLastShutdownStopsTheModule) {
  char* data = nullptr;
  ASSERT_EQ(MEM_Alloc(&data, 4, 0, 0, 0, MEM_HERE), ERR_NONE);
  // Together with the fixture's start this makes three, so the block must outlive two stops and go
  // with the third.
  ASSERT_EQ(MEM_Init(), ERR_NONE);
  ASSERT_EQ(MEM_Init(), ERR_NONE);

  MEM_Shutdown();
  MEM_Shutdown();
  EXPECT_EQ(MEM_BlockCount(), 1u) << "a nested shutdown released blocks";
  MEM_Shutdown();
  EXPECT_EQ(MEM_BlockCount(), 0u);
  char* late = nullptr;
  EXPECT_EQ(MEM_Alloc(&late, 4, 0, 0, 0, MEM_HERE), ERR_MEM_NOT_STARTED);
  ASSERT_EQ(MEM_Init(), ERR_NONE);
}

// Runs without the fixture, so nothing has started the module. The marker address is not a block,
// which means MEM_Resize has to refuse before it reads a header there.
TEST(MemoryNotStartedTest, RefusesWithoutTouchingTheVariable) {
  ASSERT_EQ(SYS_StateFind<void>(0xF200), nullptr) << "another test left memory started";
  char marker = 0;
  char* data = &marker;
  EXPECT_EQ(MEM_Alloc(&data, 4, 0, 0, 0, MEM_HERE), ERR_MEM_NOT_STARTED);
  EXPECT_EQ(MEM_Resize(&data, 4, 0, 0, 0, MEM_HERE), ERR_MEM_NOT_STARTED);
  EXPECT_EQ(data, &marker);
  char* empty = nullptr;
  EXPECT_EQ(MEM_Free(&empty, 0, MEM_HERE), ERR_NONE);
  EXPECT_EQ(MEM_BlockCount(), 0u);
  MEM_Shutdown();  // harmless when not started
}

TEST(MemoryBytesTest, CompareGivesTheSignedDifferenceOfTheFirstUnequalPair) {
  struct Case {
    const char* a;
    const char* b;
    uint32_t n;
    int32_t expected;
  };
  // The first unequal pair decides: azz against baa gives -1 although the later bytes are larger.
  // The count bounds the search, so abc and abd are equal over 2. With signed characters 0xFF is
  // -1, which makes 1 - (-1) = 2.
  const Case cases[] = {
      {"abc", "abc", 3, 0},
      {"abc", "abd", 3, -1},
      {"abd", "abc", 3, 1},
      {"abc", "abd", 2, 0},
      {"azz", "baa", 3, -1},
      {"\x80", "\x01", 1, -129},  // 0x80 is a negative character
      {"\x01", "\xFF", 1, 2},
      {"x", "y", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MEM_Compare(c.a, c.b, c.n), c.expected) << c.a << " / " << c.b << " over " << c.n;
  }
}

TEST(MemoryBytesTest, MoveHandlesOverlapAndSetFills) {
  char text[] = "0123456789";
  // The target starts inside the source, so a plain front-to-back copy would read bytes it had
  // already overwritten and give 0101010789.
  MEM_Move(text + 2, text, 5);
  EXPECT_STREQ(text, "0101234789");
  MEM_Move(text, text + 3, 5);
  EXPECT_STREQ(text, "1234734789");
  MEM_Set(text + 1, '-', 3);
  EXPECT_STREQ(text, "1---734789");
  MEM_Move(nullptr, nullptr, 0);
  MEM_Set(nullptr, 0, 0);
}

int32_t CompareInts(const void* a, const void* b, uintptr_t descending) {
  int32_t left;
  int32_t right;
  std::memcpy(&left, a, sizeof left);
  std::memcpy(&right, b, sizeof right);
  // Yields -1, 0 or 1 without subtracting the values, which could overflow for large numbers of
  // opposite sign.
  const int32_t order = (left > right) - (left < right);
  return descending ? -order : order;
}

TEST(MemorySortTest, SortsInEitherDirectionGivenByTheUserValue) {
  const std::vector<int32_t> input = {5, -3, 9, 0, 5, 2, -7, 8, 1, 1};
  std::vector<int32_t> ascending = input;
  MEM_SortArray(ascending.data(), uint32_t(ascending.size()), sizeof(int32_t), CompareInts, 0);
  EXPECT_EQ(ascending, (std::vector<int32_t>{-7, -3, 0, 1, 1, 2, 5, 5, 8, 9}));

  std::vector<int32_t> descending = input;
  MEM_SortArray(descending.data(), uint32_t(descending.size()), sizeof(int32_t), CompareInts, 1);
  EXPECT_EQ(descending, (std::vector<int32_t>{9, 8, 5, 5, 2, 1, 1, 0, -3, -7}));
}

struct Record {
  char name[7];  // odd element size: the exchange is byte by byte
};

int32_t CompareRecords(const void* a, const void* b, uintptr_t) {
  return std::strcmp(static_cast<const Record*>(a)->name, static_cast<const Record*>(b)->name);
}

TEST(MemorySortTest, ExchangesWholeElementsOfAnySize) {
  Record records[] = {{"pear"}, {"apple"}, {"fig"}, {"banana"}, {"cherry"}};
  MEM_SortArray(records, 5, sizeof(Record), CompareRecords, 0);
  const char* expected[] = {"apple", "banana", "cherry", "fig", "pear"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(records[i].name, expected[i]);
}

int gComparisons = 0;

// Both arguments are addresses inside one array, so comparing them tells whether the element with
// the lower index came first.
int32_t CountingCompare(const void* a, const void* b, uintptr_t user) {
  EXPECT_LT(a, b) << "pair not given in index order";
  ++gComparisons;
  return CompareInts(a, b, user);
}

TEST(MemorySortTest, SortedInputTakesOnePassOverEveryPair) {
  std::vector<int32_t> values = {1, 2, 3, 4, 5, 6};
  gComparisons = 0;
  MEM_SortArray(values.data(), 6, sizeof(int32_t), CountingCompare, 0);
  EXPECT_EQ(gComparisons, 15);  // 6 * 5 / 2 pairs, nothing exchanged
  EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

// One element, none, a null array with a count of 3 and a null comparison: the sort must return
// before it calls anything or follows a pointer.
TEST(MemorySortTest, DegenerateArraysAreLeftAlone) {
  int32_t one = 4;
  gComparisons = 0;
  MEM_SortArray(&one, 1, sizeof one, CountingCompare, 0);
  MEM_SortArray(&one, 0, sizeof one, CountingCompare, 0);
  MEM_SortArray(nullptr, 3, sizeof one, CountingCompare, 0);
  MEM_SortArray(&one, 1, sizeof one, nullptr, 0);
  EXPECT_EQ(gComparisons, 0);
  EXPECT_EQ(one, 4);
}

}  // namespace
