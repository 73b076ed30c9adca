/*
 * Checks a growable list of texts, each stored in its own memory block behind a fixed number of
 * extra bytes. Setting a text at an index replaces the entry there, setting it at the count
 * appends, and setting null removes. The fixture counts memory blocks around a test, so an entry
 * or list that is not released shows up as a failure.
 */
#include "utils/namelist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/memory.h"

namespace {

// Lists whose entries carry a 4-byte number in front of the text.
class NameListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MEM_Init(), ERR_NONE);
    // Counted after the memory module starts and before the list exists, so the list's own blocks
    // are part of what TearDown expects back.
    blocksBefore = MEM_BlockCount();
    ASSERT_EQ(NL_New(&list, sizeof(uint32_t)), ERR_NONE);
  }
  // The count has to be read before MEM_Shutdown, which would release leftover entries and hide
  // the leak.
  void TearDown() override {
    NL_Free(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(MEM_BlockCount(), blocksBefore) << "entries not released";
    MEM_Shutdown();
  }

  void Append(const std::string& text, uint32_t number) {
    ASSERT_EQ(NL_Set(list, NL_Count(list), text.c_str(), &number), ERR_NONE);
  }

  std::string TextAt(int32_t index) const {
    const char* text = nullptr;
    EXPECT_EQ(NL_Get(list, index, &text, nullptr), ERR_NONE);
    return text == nullptr ? "<none>" : text;
  }

  uint32_t NumberAt(int32_t index) const {
    void* entry = nullptr;
    EXPECT_EQ(NL_Get(list, index, nullptr, &entry), ERR_NONE);
    uint32_t number = 0;
    if (entry != nullptr) std::memcpy(&number, entry, sizeof number);
    return number;
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < NL_Count(list); ++i) texts.push_back(TextAt(i));
    return texts;
  }

  NameList* list = nullptr;
  uint32_t blocksBefore = 0;
};

TEST_F(NameListTest, AppendsPastTheSlotsItStartsWith) {
  EXPECT_EQ(NL_Count(list), 0);
  for (uint32_t i = 0; i < 12; ++i) Append("name " + std::to_string(i), 100 + i);
  ASSERT_EQ(NL_Count(list), 12);
  for (int32_t i = 0; i < 12; ++i) {
    EXPECT_EQ(TextAt(i), "name " + std::to_string(i));
    EXPECT_EQ(NumberAt(i), uint32_t(100 + i));
  }
}

TEST_F(NameListTest, EntryIsTheExtraBytesFollowedByTheText) {
  Append("abc", 0x01020304);
  const char* text = nullptr;
  void* entry = nullptr;
  ASSERT_EQ(NL_Get(list, 0, &text, &entry), ERR_NONE);
  // The 4 extra bytes come first and the text follows at once, so abc with its terminator makes an
  // entry of 4 + 4 = 8 bytes.
  EXPECT_EQ(text, static_cast<char*>(entry) + sizeof(uint32_t));
  EXPECT_EQ(MEM_Size(entry), int32_t(sizeof(uint32_t) + 4));
  EXPECT_EQ(NL_Get(list, 0, nullptr, nullptr), ERR_NONE);
}

TEST_F(NameListTest, ReplaceKeepsTheCountAndNullExtraStoresZeros) {
  Append("one", 1);
  Append("two", 2);
  ASSERT_EQ(NL_Set(list, 0, "uno", nullptr), ERR_NONE);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"uno", "two"}));
  EXPECT_EQ(NumberAt(0), 0u);
  EXPECT_EQ(NumberAt(1), 2u);
}

TEST_F(NameListTest, ReplaceWithItsOwnText) {
  Append("same", 7);
  const char* text = nullptr;
  ASSERT_EQ(NL_Get(list, 0, &text, nullptr), ERR_NONE);
  // The new text lies inside the entry being replaced, so it must be copied before that entry is
  // released.
  ASSERT_EQ(NL_Set(list, 0, text, nullptr), ERR_NONE);
  EXPECT_EQ(TextAt(0), "same");
}

TEST_F(NameListTest, RemoveClosesTheGap) {
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) Append(name, 0);
  ASSERT_EQ(NL_Set(list, 2, nullptr, nullptr), ERR_NONE);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "d", "e", "f"}));
  // Indexes refer to the list as it stands after the removal before: 4 is now f, the last entry,
  // and 0 is a.
  ASSERT_EQ(NL_Set(list, 4, nullptr, nullptr), ERR_NONE);
  ASSERT_EQ(NL_Set(list, 0, nullptr, nullptr), ERR_NONE);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"b", "d", "e"}));
  Append("g", 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"b", "d", "e", "g"}));
  while (NL_Count(list) > 0) ASSERT_EQ(NL_Set(list, 0, nullptr, nullptr), ERR_NONE);
}

TEST_F(NameListTest, IndexOutsideTheListIsRefused) {
  Append("a", 1);
  Append("b", 2);
  struct Case {
    int32_t index;
    const char* text;
  };
  // With two entries, index 2 is the append position and valid only with a text; removing there is
  // refused. Index 3 would leave a gap.
  const Case setCases[] = {{3, "x"}, {-1, "x"}, {2, nullptr}, {-1, nullptr}, {INT32_MAX, "x"}};
  for (const Case& c : setCases) {
    EXPECT_EQ(NL_Set(list, c.index, c.text, nullptr), ERR_NL_INDEX) << c.index;
  }
  for (int32_t index : {-1, 2, INT32_MIN}) {
    const char* text = "untouched";
    EXPECT_EQ(NL_Get(list, index, &text, nullptr), ERR_NL_INDEX) << index;
    EXPECT_STREQ(text, "untouched");
  }
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(NameListTest, NullListIsRefused) {
  NameList* none = nullptr;
  EXPECT_EQ(NL_Count(none), 0);
  EXPECT_EQ(NL_Set(none, 0, "x", nullptr), ERR_NL_INDEX);
  EXPECT_EQ(NL_Set(none, 0, nullptr, nullptr), ERR_NL_INDEX);
  EXPECT_EQ(NL_Get(none, 0, nullptr, nullptr), ERR_NL_INDEX);
  NL_Free(&none);
  NL_Free(nullptr);
  EXPECT_EQ(NL_New(nullptr, 0), ERR_NL_INDEX);
}

TEST_F(NameListTest, ListWithoutExtraBytes) {
  NameList* plain = nullptr;
  ASSERT_EQ(NL_New(&plain, 0), ERR_NONE);
  ASSERT_EQ(NL_Set(plain, 0, "", nullptr), ERR_NONE);
  const char* text = nullptr;
  void* entry = nullptr;
  ASSERT_EQ(NL_Get(plain, 0, &text, &entry), ERR_NONE);
  EXPECT_STREQ(text, "");
  // No extra bytes and an empty text still make an entry, whose text starts at the entry's own
  // address.
  EXPECT_EQ(static_cast<const void*>(text), entry);
  NL_Free(&plain);
}

// Without the fixture the memory module is not running, and the list passes that error on instead
// of one of its own.
TEST(NameListNotStartedTest, NewReportsTheMemoryError) {
  NameList* list = nullptr;
  EXPECT_EQ(NL_New(&list, 0), ERR_MEM_NOT_STARTED);
  EXPECT_EQ(list, nullptr);
}

}  // namespace
