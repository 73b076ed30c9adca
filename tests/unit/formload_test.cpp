/*
 * Checks when a fitted form layout is taken from the cache file and when it is worked out anew.
 * Each test starts the program, sets a screen and loads the alert aRem, then looks at the load's
 * report and at the size of the cache file. As records have a fixed size, the file size tells a
 * replaced record from an added one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "form_fixture.h"
#include "machine/system.h"

namespace {

namespace fs = std::filesystem;

// Has the type and tag of the alert that the other loads use, so its cache record belongs in the
// same place although its bytes differ.
constexpr char kChangedAlert[] = R"(
resource ALRT aRem 72
  Iden #72
  Conf
  Tagg aRem
  Dflt 0
  Escp 1
  FBeg
  TITL {
    Text "Confirmation"
  }
  MESS {
    Text "Delete the account '%s' with every entry of its log, for good?"
  }
  BTNS {
    Text "&Delete"
    Text "&Cancel"
    FEnd
  }
end
)";

class FormLoadTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    SYS_AppCreatorSet(FCC("Qlmr"));
  }

  // The creator code in the name is the one SetUp sets; the two must agree. A text size of 125
  // percent gives Cached_Forms_Data_Qlmr_125.dat.
  fs::path CacheFile(int percent) const {
    return ProgramFolder() / ("Cached_Forms_Data_Qlmr_" + std::to_string(percent) + ".dat");
  }

  // A file that does not exist counts as size 0, because the overload with an error code reports
  // the failure instead of throwing.
  uintmax_t CacheSize(int percent) const {
    std::error_code error;
    const uintmax_t size = fs::file_size(CacheFile(percent), error);
    return error ? 0 : size;
  }

  // The form is released on return and only the report is handed back, so successive calls are
  // separate loads.
  static FormLayoutReport LoadReport(uint32_t options = 0) {
    LoadedForm loaded(FCC("ALRT"), FCC("aRem"), options);
    EXPECT_EQ(loaded.error, ERR_NONE);
    return loaded.report;
  }
};

// Bytes per cached layout, with nothing else in the file: two records make exactly 48.
constexpr uintmax_t kRecord = 24;

TEST_F(FormLoadTest, TheSecondLoadIsLaidOutOnceFromTheCache) {
  Start({});
  Screen(480, 640);
  FormGeometry fitted{};
  {
    LoadedForm first(FCC("ALRT"), FCC("aRem"), 0);
    ASSERT_EQ(first.error, ERR_NONE);
    EXPECT_FALSE(first.report.fromCache);
    EXPECT_GT(first.report.layouts, 1);
    // Copied out because the form is gone at the end of this block, before the second load.
    fitted = first->geometry;
  }
  EXPECT_EQ(CacheSize(100), kRecord);
  LoadedForm second(FCC("ALRT"), FCC("aRem"), 0);
  EXPECT_TRUE(second.report.fromCache);
  EXPECT_EQ(second.report.layouts, 0);
  EXPECT_EQ(second->geometry.value, fitted.value);
  EXPECT_EQ(LoadReport(FORM_LOAD_NO_CACHE).fromCache, false) << "the no-cache option never reads it";
  EXPECT_EQ(CacheSize(100), kRecord);
}

TEST_F(FormLoadTest, TextSizesHaveFilesAndScreensHaveRecordsOfTheirOwn) {
  Start({});
  Screen(480, 640);
  LoadReport();
  Screen(480, 640, 125);
  EXPECT_FALSE(LoadReport().fromCache) << "another text size, another file";
  EXPECT_EQ(CacheSize(125), kRecord);
  EXPECT_EQ(CacheSize(100), kRecord);
  Screen(640, 480, 125);
  EXPECT_FALSE(LoadReport().fromCache) << "a rotated screen, another record";
  EXPECT_TRUE(LoadReport().fromCache);
  EXPECT_EQ(CacheSize(125), 2 * kRecord);
}

TEST_F(FormLoadTest, AChangedResourceIsFittedAgainAndItsRecordReplaced) {
  Start({});
  Screen(240, 320);
  const FormLayoutReport before = LoadReport();
  EXPECT_FALSE(before.fromCache);
  // The modules are stopped by hand and started_ is cleared to match before the program starts
  // again. The cache file has to outlive this restart, or a size of one record would not prove a
  // replacement.
  KOBL_Stop(KOBL_FORMS | KOBL_TEXT | KOBL_FILES);
  started_ = false;
  Start({kChangedAlert}, false);
  // The same screen as before, so the changed resource is the only reason for a miss.
  Screen(240, 320);
  LoadedForm changed(FCC("ALRT"), FCC("aRem"), 0);
  ASSERT_EQ(changed.error, ERR_NONE);
  EXPECT_FALSE(changed.report.fromCache) << "new bytes, a new fingerprint";
  EXPECT_EQ(CacheSize(100), kRecord) << "replaced, not added";
  EXPECT_TRUE(LoadReport().fromCache);
}

TEST_F(FormLoadTest, AFormattedMessageIsLaidOutAsItReads) {
  Start({});
  Screen(240, 320);
  LoadedForm plain(FCC("ALRT"), FCC("aRem"));
  LoadedForm formatted(FCC("ALRT"), FCC("aRem"), FORM_LOAD_NO_CACHE,
                       "Delete account 'A client whose name runs on for a good many words'?");
  ASSERT_EQ(formatted.error, ERR_NONE);
  const FormControl* message = nullptr;
  for (const FormControl& control : formatted->controls) {
    if (control.kind == FCC("MESS")) message = &control;
  }
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->texts[0], "Delete account 'A client whose name runs on for a good many words'?");
  EXPECT_GT(formatted->geometry.value[FORM_H], plain->geometry.value[FORM_H]);
  EXPECT_EQ(CacheSize(100), 0u) << "a formatted alert is not cached";
}

}  // namespace
