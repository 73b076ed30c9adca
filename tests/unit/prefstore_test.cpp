#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "file/prefstore.h"
#include "file_fixture.h"
#include "machine/system.h"

namespace {

constexpr char kFileName[] = "Saved_Preferences_Qlmr";
constexpr char kFreshName[] = "Saved_Preferences_Qlmr.new";

class PrefStoreTest : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    SYS_AppCreatorSet(FCC("Qlmr"));
  }
  void TearDown() override {
    SYS_AppCreatorSet(0);
    FileLayerTest::TearDown();
  }

  fs::path Saved() const { return ProgramFolder() / kFileName; }
  fs::path Fresh() const { return ProgramFolder() / kFreshName; }

  static std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7);
    return bytes;
  }
};

TEST_F(PrefStoreTest, SavedFileHasTheHeaderAndTheRecord) {
  const std::vector<uint8_t> record = Pattern(1388, 3);
  EXPECT_EQ(PREF_Save(record.data(), uint32_t(record.size()), 6), ERR_NONE);
  const std::string file = ReadFile(Saved());
  ASSERT_EQ(file.size(), 1400u);
  EXPECT_EQ(file.substr(0, 12), std::string("PREF\x06\x00\x00\x00\x6C\x05\x00\x00", 12));
  EXPECT_EQ(std::memcmp(file.data() + 12, record.data(), record.size()), 0);
  EXPECT_FALSE(fs::exists(Fresh()));
}

TEST_F(PrefStoreTest, LoadFillsOnlyWhatWasSaved) {
  const std::vector<uint8_t> saved = Pattern(1388, 1);
  PREF_Save(saved.data(), uint32_t(saved.size()), 6);
  std::vector<uint8_t> record(1520, 0xEE);
  EXPECT_EQ(PREF_Load(record.data(), uint32_t(record.size()), 6), ERR_NONE);
  EXPECT_TRUE(std::equal(saved.begin(), saved.end(), record.begin()));
  EXPECT_TRUE(std::all_of(record.begin() + 1388, record.end(), [](uint8_t b) { return b == 0xEE; }));

  // A longer saved block is cut to the record.
  std::vector<uint8_t> shorter(100, 0);
  EXPECT_EQ(PREF_Load(shorter.data(), uint32_t(shorter.size()), 6), ERR_NONE);
  EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), saved.begin()));
}

TEST_F(PrefStoreTest, ForeignOrOutdatedFilesLeaveTheRecordAlone) {
  struct Case {
    const char* what;
    std::string file;  // empty: no file at all
    int16_t version;
    ErrCode expected;
  };
  std::string version6 = std::string("PREF\x06\x00\x00\x00\x04\x00\x00\x00", 12) + "abcd";
  const Case cases[] = {
      {"missing", "", 6, ERR_PREF_NOT_FOUND},
      {"foreign tag", "JUNK" + version6.substr(4), 6, ERR_PREF_NOT_FOUND},
      {"too short for a tag", "PR", 6, ERR_PREF_NOT_FOUND},
      {"other version", version6, 7, ERR_PREF_VERSION},
  };
  for (const Case& c : cases) {
    fs::remove(Saved());
    if (!c.file.empty()) WriteFile(Saved(), c.file);
    std::array<uint8_t, 4> record{9, 9, 9, 9};
    // Repeated loads would run out of file slots if a refused file stayed open.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(PREF_Load(record.data(), 4, c.version), c.expected) << c.what;
    EXPECT_EQ(record, (std::array<uint8_t, 4>{9, 9, 9, 9})) << c.what;
  }
}

TEST_F(PrefStoreTest, ANewSaveReplacesTheOldOne) {
  const std::vector<uint8_t> first = Pattern(64, 1), second = Pattern(32, 2);
  PREF_Save(first.data(), 64, 6);
  PREF_Save(second.data(), 32, 6);
  EXPECT_EQ(ReadFile(Saved()).size(), 44u);
  std::vector<uint8_t> record(32);
  EXPECT_EQ(PREF_Load(record.data(), 32, 6), ERR_NONE);
  EXPECT_EQ(record, second);
}

TEST_F(PrefStoreTest, ASaveCutShortLosesNothing) {
  const std::vector<uint8_t> old = Pattern(16, 5), fresh = Pattern(16, 9);
  PREF_Save(old.data(), 16, 6);
  const std::string whole = ReadFile(Saved());

  // Died while writing the new file: the old one stays in force.
  WriteFile(Fresh(), whole.substr(0, 20));
  std::vector<uint8_t> record(16);
  EXPECT_EQ(PREF_Load(record.data(), 16, 6), ERR_NONE);
  EXPECT_EQ(record, old);

  // Died after removing the old file, before the new one took its name.
  PREF_Save(fresh.data(), 16, 6);
  fs::rename(Saved(), Fresh());
  EXPECT_EQ(PREF_Load(record.data(), 16, 6), ERR_NONE);
  EXPECT_EQ(record, fresh);
  EXPECT_TRUE(fs::exists(Saved()));

  // A new file that never got whole does not stand in for a missing one,
  // whatever size its header claims.
  fs::remove(Saved());
  for (const uint32_t claimed : {uint32_t(16), uint32_t(0x7FFFFFFF), uint32_t(0xFFFFFFF4)}) {
    std::string cut = whole.substr(0, 20);
    std::memcpy(cut.data() + 8, &claimed, sizeof claimed);
    WriteFile(Fresh(), cut);
    EXPECT_EQ(PREF_Load(record.data(), 16, 6), ERR_PREF_NOT_FOUND) << claimed;
    EXPECT_EQ(ReadFile(Fresh()), cut);
  }
}

}  // namespace
