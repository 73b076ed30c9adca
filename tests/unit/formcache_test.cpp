/*
 * Tests the cache that remembers a form's fitted scale, height and width between runs. Each text
 * size has a data file of 24-byte records and a face file with a stamp; records count only while
 * that stamp equals the one of the current face. The tests go in through FORM_CachePut and
 * FORM_CacheGet and compare the files byte by byte, or write the files themselves and watch what
 * is still found. Later groups feed in damaged files and check which records go when the file
 * reaches its bound.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "graphics/library.h"
#include "graphics/text.h"
#include "gui/layout/formcache.h"
#include "machine/system.h"
#include "txt_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr FourCharCode kForm = FCC("FORM");
constexpr FourCharCode kAlert = FCC("ALRT");
constexpr int16_t kScreenWidth = 240, kScreenHeight = 320;

// One record as the file holds it, put together field by field at the
// offsets the format names.
struct Record {
  // Three 4-byte and six 2-byte fields make the 24 bytes. The screen is held width first, but the
  // fit is scale, height, width, so the order matters wherever a record is filled from a list.
  uint32_t id, fingerprint, type;
  int16_t screenWidth, screenHeight, scale, height, width;
  uint16_t reserved = 0;

  std::string Bytes() const {
    // Starts from zeros at full length, since Put copies into existing bytes and does not grow the
    // string.
    std::string bytes(24, '\0');
    Put(bytes, 0, id), Put(bytes, 4, fingerprint), Put(bytes, 8, type);
    Put(bytes, 12, screenWidth), Put(bytes, 14, screenHeight), Put(bytes, 16, scale);
    Put(bytes, 18, height), Put(bytes, 20, width), Put(bytes, 22, reserved);
    return bytes;
  }

  // The number of bytes written follows from the field's type, so changing a field's type changes
  // the record too. The bytes are in the machine's own order.
  template <typename T>
  static void Put(std::string& bytes, size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
  }
};

// The type comes last here so that it can be left out, while FormCacheKey has it in third place.
FormCacheKey Key(uint32_t id, uint32_t fingerprint = 0x1234, int16_t width = kScreenWidth,
                 int16_t height = kScreenHeight, FourCharCode type = kForm) {
  return FormCacheKey{id, fingerprint, type, width, height};
}

Record RecordOf(const FormCacheKey& key, FormCacheFit fit) {
  return Record{key.id, key.fingerprint, key.type, key.screenWidth, key.screenHeight, fit.scale, fit.height, fit.width};
}

// Scale 120, height 200, width 230: inside every limit for a 240 by 320 screen, so a miss in a
// test is never due to the fit.
constexpr FormCacheFit kFit{120, 200, 230};

class FormCacheTest : public TxtTest {
 protected:
  void SetUp() override {
    TxtTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked for here.
    if (HasFatalFailure()) return;
    // The creator code becomes part of the cache's file names; DataFile and FaceFile spell out the
    // same four letters.
    SYS_AppCreatorSet(FCC("Qlmr"));
  }

  void TearDown() override {
    SYS_AppCreatorSet(0);
    TxtTest::TearDown();
  }

  fs::path Folder() const { return data_ / "quillotest"; }
  fs::path DataFile(const char* percent = "100") const {
    return Folder() / ("Cached_Forms_Data_Qlmr_" + std::string(percent) + ".dat");
  }
  fs::path FaceFile(const char* percent = "100") const {
    return Folder() / ("Cached_Forms_Face_Qlmr_" + std::string(percent) + ".dat");
  }

  // The records as a file of the current face.
  void WriteCache(const std::string& bytes) const {
    // Records without a matching stamp are ignored, so a test that wrote only the data file would
    // see nothing but misses.
    WriteStamp(TXT_FaceStamp());
    FileTestBase::WriteFile(DataFile(), bytes);
  }

  void WriteStamp(uint32_t stamp) const {
    FileTestBase::WriteFile(FaceFile(), std::string(reinterpret_cast<const char*>(&stamp), sizeof stamp));
  }

  static std::string Records(const std::vector<Record>& records) {
    std::string bytes;
    for (const Record& record : records) bytes += record.Bytes();
    return bytes;
  }

  // Asks for a key without failing the test on a miss, so that both outcomes can be expected.
  static bool Hit(const FormCacheKey& key, FormCacheFit* fit = nullptr) {
    FormCacheFit found{};
    const bool hit = FORM_CacheGet(key, &found);
    if (fit) *fit = found;
    return hit;
  }

  static void ExpectFit(const FormCacheKey& key, FormCacheFit expected) {
    FormCacheFit found{};
    // The ASSERT leaves only this helper; the calling test runs on after a miss.
    ASSERT_TRUE(FORM_CacheGet(key, &found)) << "form " << key.id;
    EXPECT_EQ(found.scale, expected.scale);
    EXPECT_EQ(found.height, expected.height);
    EXPECT_EQ(found.width, expected.width);
  }
};

// ---------------------------------------------------------------------------
// The fingerprint

TEST(FormFingerprintTest, SumsSignedBytesBesideTheSize) {
  const uint8_t mixed[] = {1, 2, 0xFF};
  // The bytes add up to 1 + 2 - 1 = 2. The size shifted up 16 bits gives 0x30000, and 0x30002 XOR
  // 0xAAAA is 0x3AAA8. Four bytes of 0x80 sum to -512: 0x40000 - 0x200 = 0x3FE00, and XOR 0xAAAA
  // gives 0x354AA.
  EXPECT_EQ(FORM_Fingerprint(mixed, 3), 0x3AAA8u);
  const uint8_t negative[] = {0x80, 0x80, 0x80, 0x80};
  EXPECT_EQ(FORM_Fingerprint(negative, 4), 0x354AAu);
  EXPECT_EQ(FORM_Fingerprint(nullptr, 0), 0xAAAAu);
  // The size's part wraps in 32 bits.
  const std::vector<uint8_t> zeros(65537, 0);
  // 65536 shifted up 16 bits leaves nothing in 32 bits, so the result equals that of no data; one
  // byte more brings 0x10000 back.
  EXPECT_EQ(FORM_Fingerprint(zeros.data(), 65536), 0xAAAAu);
  EXPECT_EQ(FORM_Fingerprint(zeros.data(), 65537), 0x1AAAAu);
}

// ---------------------------------------------------------------------------
// Storing and finding

TEST_F(FormCacheTest, StoredFitIsFoundAndWrittenInTheRecordFormat) {
  EXPECT_FALSE(Hit(Key(7)));
  FORM_CachePut(Key(7), kFit);
  ExpectFit(Key(7), kFit);
  // The whole file is compared, so a header or padding around the record would fail here.
  EXPECT_EQ(ReadFile(DataFile()), RecordOf(Key(7), kFit).Bytes());
  const uint32_t stamp = TXT_FaceStamp();
  EXPECT_EQ(ReadFile(FaceFile()), std::string(reinterpret_cast<const char*>(&stamp), sizeof stamp));
  // The scratch files must be gone once a store has succeeded.
  EXPECT_FALSE(fs::exists(Folder() / "Cached_Forms_Data_Qlmr_100.new"));
  EXPECT_FALSE(fs::exists(Folder() / "Cached_Forms_Face_Qlmr_100.new"));
}

// Each key below differs from the stored one in a single part, so a comparison that forgot that
// part would turn its line into a hit.
TEST_F(FormCacheTest, EveryPartOfTheKeyMustMatch) {
  FORM_CachePut(Key(7), kFit);
  EXPECT_FALSE(Hit(Key(8)));
  EXPECT_FALSE(Hit(Key(7, 0x1235)));
  EXPECT_FALSE(Hit(Key(7, 0x1234, kScreenWidth, kScreenHeight, kAlert)));
  EXPECT_FALSE(Hit(Key(7, 0x1234, kScreenWidth + 1)));
  EXPECT_FALSE(Hit(Key(7, 0x1234, kScreenWidth, kScreenHeight + 1)));
}

TEST_F(FormCacheTest, ChangedFormReplacesItsRecord) {
  FORM_CachePut(Key(7), kFit);
  FORM_CachePut(Key(9), kFit);
  const FormCacheFit changed{80, 150, 210};
  FORM_CachePut(Key(7, 0x9999), changed);
  // Two records of 24 bytes. The new fingerprint replaced the old record of form 7 instead of
  // adding a third: id, type and screen size pick the record to replace, and the fingerprint only
  // decides whether it is still valid.
  EXPECT_EQ(fs::file_size(DataFile()), 48u);
  EXPECT_FALSE(Hit(Key(7)));
  ExpectFit(Key(7, 0x9999), changed);
  ExpectFit(Key(9), kFit);
}

TEST_F(FormCacheTest, FormAndAlertOfOneIdAreApart) {
  const FormCacheFit alertFit{0, 60, 200};
  FORM_CachePut(Key(7), kFit);
  FORM_CachePut(Key(7, 0x1234, kScreenWidth, kScreenHeight, kAlert), alertFit);
  ExpectFit(Key(7), kFit);
  ExpectFit(Key(7, 0x1234, kScreenWidth, kScreenHeight, kAlert), alertFit);
}

TEST_F(FormCacheTest, EachTextSizeHasItsFile) {
  FORM_CachePut(Key(7), kFit);
  ASSERT_EQ(TXT_SetOption(TXT_OPTION_SIZE_PERCENT, 120), 0);
  // The size percentage is not in the key or the record; it only selects the file, so the same key
  // misses at 120 and is found again at 100.
  EXPECT_FALSE(Hit(Key(7)));
  const FormCacheFit larger{40, 260, 238};
  FORM_CachePut(Key(7), larger);
  EXPECT_EQ(fs::file_size(DataFile("120")), 24u);
  EXPECT_TRUE(fs::exists(FaceFile("120")));
  ExpectFit(Key(7), larger);
  ASSERT_EQ(TXT_SetOption(TXT_OPTION_SIZE_PERCENT, 100), 0);
  ExpectFit(Key(7), kFit);
  EXPECT_EQ(fs::file_size(DataFile()), 24u);
}

TEST_F(FormCacheTest, EachScreenSizeHasItsRecord) {
  // Width 300 would be refused on the 240-pixel screen. It is accepted here because a fit is
  // measured against the screen size in its own key.
  const FormCacheFit wide{150, 200, 300};
  FORM_CachePut(Key(7), kFit);
  FORM_CachePut(Key(7, 0x1234, 480, 640), wide);
  EXPECT_EQ(fs::file_size(DataFile()), 48u);
  ExpectFit(Key(7), kFit);
  ExpectFit(Key(7, 0x1234, 480, 640), wide);
}

// A write that died half-way left a longer file under the scratch name.
TEST_F(FormCacheTest, ScratchLeftByACrashIsWrittenOver) {
  // 1000 bytes are far more than the 24 to be written, so a store that did not cut the old file
  // short would leave some of them behind.
  FileTestBase::WriteFile(Folder() / "Cached_Forms_Data_Qlmr_100.new", std::string(1000, 'x'));
  FORM_CachePut(Key(7), kFit);
  EXPECT_EQ(ReadFile(DataFile()), RecordOf(Key(7), kFit).Bytes());
  EXPECT_FALSE(fs::exists(Folder() / "Cached_Forms_Data_Qlmr_100.new"));
}

TEST_F(FormCacheTest, FailedWriteLeavesTheCacheAsItWas) {
  FORM_CachePut(Key(7), kFit);
  // A folder with something in it stands where the scratch file should go, so it can neither be
  // opened for writing nor removed as an empty folder.
  fs::create_directories(Folder() / "Cached_Forms_Data_Qlmr_100.new" / "inner");
  FORM_CachePut(Key(8), kFit);
  EXPECT_FALSE(Hit(Key(8)));
  ExpectFit(Key(7), kFit);
}

// A fit that a read would refuse is not written.
TEST_F(FormCacheTest, UnusableFitIsNotStored) {
  // One fault each: scale above 200, scale below 0, height not above 10, and width one pixel
  // beyond the screen. The data file must not even be created.
  for (const FormCacheFit fit : {FormCacheFit{201, 200, 230}, FormCacheFit{-1, 200, 230}, FormCacheFit{100, 10, 230},
                                 FormCacheFit{100, 200, kScreenWidth + 1}}) {
    FORM_CachePut(Key(7), fit);
    EXPECT_FALSE(fs::exists(DataFile())) << fit.scale << " " << fit.height << " " << fit.width;
  }
}

TEST_F(FormCacheTest, WithoutTheTextModuleTheCacheIsNotUsed) {
  FORM_CachePut(Key(7), kFit);
  KOBL_Stop(KOBL_TEXT);
  // 0 stands for no face, which is why the stamp of a running text module must differ from it.
  EXPECT_EQ(TXT_FaceStamp(), 0u);
  EXPECT_FALSE(Hit(Key(7)));
  FORM_CachePut(Key(8), kFit);
  // Still the one record from before, so the store without a face left the file alone; it is valid
  // again once the module is back.
  EXPECT_EQ(fs::file_size(DataFile()), 24u);
  ASSERT_EQ(KOBL_Start(KOBL_TEXT), ERR_NONE);
  ExpectFit(Key(7), kFit);
}

// ---------------------------------------------------------------------------
// The face stamp

TEST_F(FormCacheTest, StampIsStableWhileTheFacesAre) {
  const uint32_t stamp = TXT_FaceStamp();
  EXPECT_NE(stamp, 0u);
  ASSERT_EQ(TXT_SetOption(TXT_OPTION_SIZE_PERCENT, 150), 0);
  EXPECT_EQ(TXT_FaceStamp(), stamp) << "the size is not part of the face";
}

TEST_F(FormCacheTest, RecordsOfAnotherFaceAreNoCache) {
  FORM_CachePut(Key(7), kFit);
  FORM_CachePut(Key(8), kFit);
  // Flipping one bit gives a stamp that is sure to differ from the current one.
  WriteStamp(TXT_FaceStamp() ^ 1);
  EXPECT_FALSE(Hit(Key(7)));

  // The next store starts the file afresh under the face of now.
  FORM_CachePut(Key(9), kFit);
  // Only the new record may remain. If the store just renewed the stamp and kept the old records,
  // fits measured with another face would count as current.
  EXPECT_EQ(ReadFile(DataFile()), RecordOf(Key(9), kFit).Bytes());
  ExpectFit(Key(9), kFit);
  EXPECT_FALSE(Hit(Key(8)));
}

TEST_F(FormCacheTest, RecordsWithoutAWholeStampAreNoCache) {
  FORM_CachePut(Key(7), kFit);
  const uint32_t stamp = TXT_FaceStamp();
  const std::string bytes(reinterpret_cast<const char*>(&stamp), sizeof stamp);
  // Lengths of 0, 3 and 8 bytes. The last begins with the right stamp, so the file's length has to
  // be checked as well as its first four bytes.
  for (const std::string& damaged : {std::string(), bytes.substr(0, 3), bytes + bytes}) {
    FileTestBase::WriteFile(FaceFile(), damaged);
    EXPECT_FALSE(Hit(Key(7))) << damaged.size() << " bytes";
  }
  fs::remove(FaceFile());
  EXPECT_FALSE(Hit(Key(7)));
}

// ---------------------------------------------------------------------------
// Damaged and foreign files

Record Good() { return RecordOf(Key(7), kFit); }

// Changes one thing in an otherwise good record, so the outcome of a case depends on that change
// alone. The plain function pointer accepts only lambdas that capture nothing.
Record With(void (*change)(Record&)) {
  Record record = Good();
  change(record);
  return record;
}

// In the list below the two flags follow the maker: first whether form 7 is found, then whether
// storing form 8 works.
struct HostileCase {
  const char* name;
  std::function<void(const fs::path& place)> make;
  bool hit;           // whether the key's record is still found
  bool putMakesGood;  // whether a store puts a good file in place
};

class FormCacheHostileTest : public FormCacheTest, public ::testing::WithParamInterface<HostileCase> {};

void Write(const fs::path& place, const std::string& bytes) { FileTestBase::WriteFile(place, bytes); }

std::string Garbage(size_t size) {
  std::string bytes(size, '\0');
  // The fixed seed gives the same bytes on every run, so a failure can be repeated. Unsigned
  // arithmetic wraps without harm.
  uint32_t seed = 12345;
  for (char& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = char(seed >> 16);
  }
  return bytes;
}

std::string Repeated(const Record& record, size_t count) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) bytes += record.Bytes();
  return bytes;
}

TEST_P(FormCacheHostileTest, IsAMissOrTheGoodRecordNeverACrash) {
  const HostileCase& c = GetParam();
  // With a valid stamp in place the data file alone decides the result; without it every case
  // would be a miss.
  WriteStamp(TXT_FaceStamp());
  c.make(DataFile());
  // The Fifo case has an ASSERT in its maker, which leaves only the lambda.
  if (HasFatalFailure()) return;
  EXPECT_EQ(Hit(Key(7)), c.hit);
  const FormCacheFit stored{90, 100, 100};
  FORM_CachePut(Key(8), stored);
  EXPECT_EQ(Hit(Key(8)), c.putMakesGood);
  if (c.putMakesGood) {
    EXPECT_EQ(fs::file_size(DataFile()) % 24, 0u);
    // At most the record of form 7 and the new one of form 8. Bad records go, and so do the 4096
    // copies of a single key.
    EXPECT_LE(fs::file_size(DataFile()), 48u) << "the damaged records were dropped";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FormCacheHostileTest,
    ::testing::Values(
        HostileCase{"Empty", [](const fs::path& p) { Write(p, ""); }, false, true},
        HostileCase{"GoodRecord", [](const fs::path& p) { Write(p, Good().Bytes()); }, true, true},
        HostileCase{"TruncatedRecord", [](const fs::path& p) { Write(p, Good().Bytes().substr(0, 23)); }, false,
                    true},
        HostileCase{"TrailingPartialRecord", [](const fs::path& p) { Write(p, Good().Bytes() + "\x01\x02\x03"); },
                    true, true},
        HostileCase{"ReservedBytesSet",
                    [](const fs::path& p) { Write(p, With([](Record& r) { r.reserved = 0xFFFF; }).Bytes()); }, true,
                    true},
        HostileCase{"ScaleBelowRange",
                    [](const fs::path& p) { Write(p, With([](Record& r) { r.scale = -1; }).Bytes()); }, false, true},
        HostileCase{"ScaleAboveRange",
                    [](const fs::path& p) { Write(p, With([](Record& r) { r.scale = 201; }).Bytes()); }, false, true},
        HostileCase{"ScaleAtTheTop",
                    [](const fs::path& p) { Write(p, With([](Record& r) { r.scale = 200; }).Bytes()); }, true, true},
        HostileCase{"ScaleAtTheBottom",
                    [](const fs::path& p) { Write(p, With([](Record& r) { r.scale = 0; }).Bytes()); }, true, true},
        HostileCase{"WidthZero",
                    [](const fs::path& p) { Write(p, With([](Record& r) { r.width = 0; }).Bytes()); }, false, true},
        HostileCase{"HeightZero",
                    [](const fs::path& p) { Write(p, With([](Record& r) { r.height = 0; }).Bytes()); }, false, true},
        HostileCase{"SidesOfTen",
                    [](const fs::path& p) { Write(p, With([](Record& r) { r.width = r.height = 10; }).Bytes()); },
                    false, true},
        HostileCase{"SidesOfEleven",
                    [](const fs::path& p) { Write(p, With([](Record& r) { r.width = r.height = 11; }).Bytes()); },
                    true, true},
        HostileCase{"NegativeSides",
                    [](const fs::path& p) { Write(p, With([](Record& r) { r.width = r.height = -300; }).Bytes()); },
                    false, true},
        HostileCase{"WidthBeyondTheScreen",
                    [](const fs::path& p) { Write(p, With([](Record& r) { r.width = kScreenWidth + 1; }).Bytes()); },
                    false, true},
        HostileCase{"HeightBeyondTheScreen",
                    [](const fs::path& p) { Write(p, With([](Record& r) { r.height = kScreenHeight + 1; }).Bytes()); },
                    false, true},
        HostileCase{"TheWholeScreen",
                    [](const fs::path& p) {
                      Write(p, With([](Record& r) { r.width = kScreenWidth, r.height = kScreenHeight; }).Bytes());
                    },
                    true, true},
        HostileCase{"BadRecordBeforeTheGoodOne",
                    [](const fs::path& p) {
                      // Both records have the same key and the later one counts, so the bad scale
                      // in front does no harm.
                      Write(p, With([](Record& r) { r.scale = 999; }).Bytes() + Good().Bytes());
                    },
                    true, true},
        HostileCase{"BadRecordAfterTheGoodOne",
                    [](const fs::path& p) {
                      // The same pair turned round: the later record is unusable, and the good one
                      // before it is not used in its place.
                      Write(p, Good().Bytes() + With([](Record& r) { r.scale = 999; }).Bytes());
                    },
                    false, true},
        HostileCase{"RandomGarbage", [](const fs::path& p) { Write(p, Garbage(5000)); }, false, true},
        HostileCase{"AsManyRecordsAsAreRead", [](const fs::path& p) { Write(p, Repeated(Good(), 4096)); }, true,
                    true},
        HostileCase{"MoreRecordsThanAreRead", [](const fs::path& p) { Write(p, Repeated(Good(), 4097)); }, false,
                    true},
        HostileCase{"HugeFile",
                    [](const fs::path& p) {
                      Write(p, Good().Bytes());
                      // Three GiB, past the range of a signed 32-bit size; without the cast the
                      // shift would overflow int. The good record at the front is not used, since
                      // the file is over the size that is read.
                      fs::resize_file(p, uint64_t(3) << 30);
                    },
                    false, true},
        HostileCase{"Folder", [](const fs::path& p) { fs::create_directories(p / "inner"); }, false, false},
        HostileCase{"LinkToNothing", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "gone", p); },
                    false, false},
        HostileCase{"LinkToAFolder",
                    [](const fs::path& p) {
                      // The link leads to a real folder, so following it does not give a regular
                      // file either, and the store does not replace the link.
                      fs::create_directories(p.parent_path() / "elsewhere");
                      fs::create_symlink(p.parent_path() / "elsewhere", p);
                    },
                    false, false},
        HostileCase{"Fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, false, false}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The bound

// Records of one screen size each for ids first..first + count - 1.
std::vector<Record> SizeRun(uint32_t first, size_t count, int16_t width, int16_t height) {
  std::vector<Record> records;
  for (uint32_t id = first; id < first + count; ++id) records.push_back(RecordOf(Key(id, 1, width, height), kFit));
  return records;
}

// The order of joining matters: records nearer the front of the file count as older.
std::vector<Record> Joined(std::vector<Record> a, const std::vector<Record>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(FormCacheTest, BoundDropsTheOldestRecordsOfOtherSizes) {
  // 300 of a size met long ago, 200 of another, 50 of the screen now, with
  // the older size first.
  WriteCache(Records(Joined(Joined(SizeRun(1, 300, 300, 400), SizeRun(1, 200, 320, 480)), SizeRun(1, 50, 240, 320))));
  // 550 records and the new one make 551, which is 39 over the bound of 512. Forms 1 to 39 of the
  // 300 by 400 size go, so 40 is the first one left.
  FORM_CachePut(Key(1000, 1), kFit);
  EXPECT_EQ(fs::file_size(DataFile()), 512u * 24);
  EXPECT_FALSE(Hit(Key(39, 1, 300, 400)));
  EXPECT_TRUE(Hit(Key(40, 1, 300, 400)));
  EXPECT_TRUE(Hit(Key(1, 1, 320, 480)));
  for (uint32_t id = 1; id <= 50; ++id) EXPECT_TRUE(Hit(Key(id, 1))) << id;
  ExpectFit(Key(1000, 1), kFit);
}

TEST_F(FormCacheTest, BoundKeepsEveryRecordOfTheScreenNow) {
  WriteCache(Records(Joined(SizeRun(1, 10, 300, 400), SizeRun(1, 600, 240, 320))));
  FORM_CachePut(Key(1000, 1), kFit);
  // The 600 records of this size and the new one already exceed 512. All ten of the other size go,
  // but none of this size, so the file may grow past the bound.
  EXPECT_EQ(fs::file_size(DataFile()), 601u * 24);
  EXPECT_FALSE(Hit(Key(10, 1, 300, 400)));
  EXPECT_TRUE(Hit(Key(1, 1)));
  EXPECT_TRUE(Hit(Key(600, 1)));
}

// A store makes its record the newest, so a form in use outlives the bound.
TEST_F(FormCacheTest, StoredAgainCountsAsNew) {
  WriteCache(Records(SizeRun(1, 512, 300, 400)));
  // Takes form 1 from the front of the full file and puts it at the end. The next store makes 513
  // records, and form 2 is now the oldest and the one to go.
  FORM_CachePut(Key(1, 1, 300, 400), kFit);
  FORM_CachePut(Key(1000, 1), kFit);
  EXPECT_EQ(fs::file_size(DataFile()), 512u * 24);
  EXPECT_TRUE(Hit(Key(1, 1, 300, 400)));
  EXPECT_FALSE(Hit(Key(2, 1, 300, 400)));
}

}  // namespace
