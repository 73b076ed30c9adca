// The account lists of the screens: names of a category's accounts in a
// list, and the category popup with its "All" and "Categories..." rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "accountlists.h"
#include "form_fixture.h"
#include "graphics/color.h"
#include "graphics/pixels.h"
#include "graphics/surface.h"
#include "gui/controls/control.h"
#include "gui/controls/list.h"
#include "gui/form/formrun.h"
#include "machine/timesecs.h"
#include "prefs.h"

namespace {

// A main form and another, each with a category popup and a list of names.
constexpr char kForms[] = R"(
resource FORM Main 3100
  Iden #3100
  Tagg Main
  FBeg
  PTRG {
    Tagg TCat
    Text "-"
  }
  LIST {
    Tagg LCat
    Nonu
    Text "stale"
  }
  LIST {
    Tagg Acct
    Text "stale"
  }
  FEnd
end

resource FORM ACfg 3101
  Iden #3101
  Tagg ACfg
  FBeg
  PTRG {
    Tagg TCat
    Text "-"
  }
  LIST {
    Tagg LCat
    Nonu
    Text "stale"
  }
  LIST {
    Tagg Acct
    Text "stale"
  }
  FEnd
end
)";

// Loads both forms of kForms with the program's own strings, then resets the preferences, the
// account cache and the clock, so the rows depend on the accounts that the test adds.
class AccountListsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so the failure has to
    // be tested for here.
    if (HasFatalFailure()) return;
    Start({ReadText(ResourcesFolder() / "strings.res"), kForms}, false, KOBL_GRAPHICS);
    if (HasFatalFailure()) return;
    APP_PrefsReset(480);
    APP_FillCategoryNames();
    ACCT_CacheFlush();
    ASSERT_TRUE(PLAT_ClockIsSettable());
    // The fourth field is the day, in the order Moment uses in accounts_test.cpp, so this is 10
    // March 2026, 9:00.
    PLAT_ClockSet(PlatCalendar{2026, 3, 2, 10, 9, 0, 0, 0});
    // The order counts: MainForm and OtherForm take the forms by position, Main at 0 and ACfg at
    // 1.
    for (const FourCharCode form : {FCC("Main"), FCC("ACfg")}) {
      Form* loaded = nullptr;
      ASSERT_EQ(GUI_FormLoad(&loaded, form, 0), ERR_NONE);
      forms_.push_back(loaded);
    }
  }

  // Runs even when SetUp stopped early; forms_ then holds just the forms that were loaded. The
  // loop takes references because GUI_FormFree wants the address of the stored pointer.
  void TearDown() override {
    for (Form*& form : forms_) GUI_FormFree(&form);
    FormTest::TearDown();
  }

  Form* MainForm() const { return forms_[0]; }
  Form* OtherForm() const { return forms_[1]; }

  // Returns void because ASSERT_NE needs a void function. A failure ends this helper, but the
  // caller goes on to its next line.
  static void Add(const char* name, int16_t category) {
    ASSERT_NE(ACCT_Add(name, nullptr, nullptr, 0, 0, 0, nullptr, category), 0u) << name;
  }

  static std::vector<std::string> Rows(const FormControl* list) { return list->texts; }

  fs::path AccountsPath() const { return ProgramFolder() / "Quillometer_Accounts.PDB"; }

  std::vector<Form*> forms_;
};

// ---------------------------------------------------------------------------
// Names

class AccountNamesTest : public AccountListsTest {
 protected:
  // Bit n of hiddenCategories hides category n, so 4 and 15 are hidden here. The names go in out
  // of order, which lets the tests see that the rows come back sorted.
  void SetUp() override {
    AccountListsTest::SetUp();
    if (HasFatalFailure()) return;
    APP_Prefs().hiddenCategories = APP_INACTIVE_CATEGORY_BIT | (1u << 4);
    Add("Zulu", 1);
    Add("Hidden", 4);
    Add("Alpha", 0);
    Add("Inactive", 15);
    Add("Bravo", 1);
  }
};

// Rows before firstRow are kept and the rest replaced: five rows with firstRow 1 become All, Bravo
// and Zulu. With one row and firstRow 2 an empty row fills the gap. On the main form hidden
// categories are left out even when skipHidden is false or the hidden category is the one asked
// for.
TEST_F(AccountNamesTest, PassingAccountsFillTheRowsFromTheFirstRow) {
  const struct {
    const char* what;
    bool onMain;
    int16_t category;
    int32_t firstRow;
    bool skipHidden;
    std::vector<std::string> before, rows;
  } cases[] = {
      {"all, hidden ones too", false, -1, 0, false, {"stale"}, {"Alpha", "Bravo", "Hidden", "Inactive", "Zulu"}},
      {"all but the hidden", false, -1, 0, true, {}, {"Alpha", "Bravo", "Zulu"}},
      {"the main form hides them always", true, -1, 0, false, {}, {"Alpha", "Bravo", "Zulu"}},
      {"one category after a kept row", false, 1, 1, false, {"All", "x", "y", "z", "w"}, {"All", "Bravo", "Zulu"}},
      {"a hidden category elsewhere", false, 4, 0, false, {"x"}, {"Hidden"}},
      {"a hidden category on the main form", true, 4, 0, false, {"x", "y"}, {}},
      {"a first row past the rows", false, 0, 2, true, {"a"}, {"a", "", "Alpha"}},
      {"a category without accounts", false, 9, 0, false, {"x"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FormControl* list = CTL_Find(c.onMain ? MainForm() : OtherForm(), FCC("Acct"));
    ASSERT_NE(list, nullptr);
    list->texts = c.before;
    ACCT_FillList(list, c.category, c.firstRow, c.skipHidden);
    EXPECT_EQ(Rows(list), c.rows);
  }
  ACCT_FillList(nullptr, -1, 0, false);
}

TEST_F(AccountNamesTest, AShownListIsDrawnAnew) {
  Form* form = OtherForm();
  FormControl* list = CTL_Find(form, FCC("Acct"));
  const FormRect r = CTL_GetRect(list);
  ASSERT_GT(r.w, 0);
  // The surface reaches two pixels past the list's right and bottom edges, so the pixels that
  // inked reads lie inside it.
  ASSERT_EQ(SURF_New(&form->surface, int16_t(r.x + r.w + 2), int16_t(r.y + r.h + 2), 16, 0, false, 0), ERR_NONE);
  // Counts the pixels of colour 0 in the first row, or in the whole list if that is lower than one
  // row.
  const auto inked = [&] {
    int32_t count = 0;
    for (int32_t y = r.y; y < r.y + std::min(r.h, LIST_RowHeight(*list)); ++y) {
      for (int32_t x = r.x; x < r.x + r.w; ++x) count += SURF_PixelGet(form->surface, x, y) == GFX_ColorToPixel(0, 16);
    }
    return count;
  };
  list->texts.clear();
  CTL_Draw(list);
  EXPECT_EQ(inked(), 0);
  // No CTL_Draw follows, so ink found after this call must come from the fill itself.
  ACCT_FillList(list, -1, 0, false);
  EXPECT_GT(inked(), 0) << "the first name is drawn";
  SURF_Free(&form->surface);
}

TEST_F(AccountNamesTest, ADatabaseThatCannotOpenClearsEveryRow) {
  // The accounts added in SetUp left a file here, and create_directories cannot make a folder over
  // a file.
  fs::remove(AccountsPath());
  fs::create_directories(AccountsPath());
  FormControl* list = CTL_Find(OtherForm(), FCC("Acct"));
  list->texts = {"All", "Alpha"};
  // A successful fill with firstRow 1 would keep row 0; after a failed open that row goes too.
  ACCT_FillList(list, -1, 1, false);
  EXPECT_TRUE(Rows(list).empty());
}

// ---------------------------------------------------------------------------
// The category popup

class CategoryPopupTest : public AccountListsTest {
 protected:
  // In byte order the capital Z of Zoo sorts before the small a of admin, and the expected rows
  // rely on it.
  void SetUp() override {
    AccountListsTest::SetUp();
    if (HasFatalFailure()) return;
    AppPrefs& prefs = APP_Prefs();
    std::strcpy(prefs.categoryNames[1], "Travel");
    std::strcpy(prefs.categoryNames[2], "admin");
    std::strcpy(prefs.categoryNames[3], "Zoo");
    std::strcpy(prefs.categoryNames[4], "Books");
    prefs.hiddenCategories = APP_INACTIVE_CATEGORY_BIT | (1u << 4);
  }

  void Build(int16_t current, bool editEntry) {
    ACCT_BuildCategoryPopup(MainForm(), Trigger(), List(), current, editEntry);
  }
  FormControl* List() const { return CTL_Find(MainForm(), FCC("LCat")); }
  FormControl* Trigger() const { return CTL_Find(MainForm(), FCC("TCat")); }

  // The answers belong to the popup built last, so Build has to come first.
  static std::vector<int16_t> RowCategories(int32_t rows) {
    std::vector<int16_t> categories;
    for (int32_t row = 0; row < rows; ++row) categories.push_back(ACCT_PopupRowCategory(row));
    return categories;
  }
};

// Categories 4 and 15 hold accounts but are hidden, and 3 holds none, so 3 and 4 show up just
// while they are current. With current 3 the rows run All, Travel, Zoo, admin, Unfiled and row 2
// is selected. A current of 16 lies outside 0 to 15 and selects All, as -1 does.
TEST_F(CategoryPopupTest, RowsAreAllTheCategoriesInUseAndTheEditor) {
  for (const int16_t category : {2, 0, 1, 4, 15, 1}) Add("acct", category);
  constexpr int16_t kEdit = ACCT_POPUP_EDIT_ROW;
  const struct {
    int16_t current;
    bool editEntry;
    std::vector<std::string> rows;
    int32_t selected;
    std::vector<int16_t> categories;
  } cases[] = {
      {-1, true, {"All", "Travel", "admin", "Unfiled", "Categories..."}, 0, {-1, 1, 2, 0, kEdit}},
      {-1, false, {"All", "Travel", "admin", "Unfiled"}, 0, {-1, 1, 2, 0}},
      {2, true, {"All", "Travel", "admin", "Unfiled", "Categories..."}, 2, {-1, 1, 2, 0, kEdit}},
      {0, false, {"All", "Travel", "admin", "Unfiled"}, 3, {-1, 1, 2, 0}},
      {3, true, {"All", "Travel", "Zoo", "admin", "Unfiled", "Categories..."}, 2, {-1, 1, 3, 2, 0, kEdit}},
      {4, false, {"All", "Books", "Travel", "admin", "Unfiled"}, 1, {-1, 4, 1, 2, 0}},
      {16, true, {"All", "Travel", "admin", "Unfiled", "Categories..."}, 0, {-1, 1, 2, 0, kEdit}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "current " << c.current << ", edit " << c.editEntry);
    Build(c.current, c.editEntry);
    EXPECT_EQ(Rows(List()), c.rows);
    EXPECT_EQ(CTL_GetValue(List()), c.selected);
    EXPECT_STREQ(CTL_GetText(Trigger(), 0), c.rows[size_t(c.selected)].c_str());
    EXPECT_EQ(RowCategories(int32_t(c.rows.size())), c.categories);
  }
}

// Every category in use and the editor's row: 18 rows, of which the map
// holds the 16 in the middle and nothing beyond.
TEST_F(CategoryPopupTest, SixteenCategoriesStayWithinTheMap) {
  // Unhides categories 4 and 15, so that all 16 get a row.
  APP_Prefs().hiddenCategories = 0;
  for (int16_t category = 0; category < APP_CATEGORY_COUNT; ++category) Add("acct", category);
  Build(15, true);
  const std::vector<std::string> rows = Rows(List());
  ASSERT_EQ(rows.size(), size_t(APP_CATEGORY_COUNT + 2));
  EXPECT_EQ(rows.front(), "All");
  EXPECT_EQ(rows[size_t(APP_CATEGORY_COUNT)], "Unfiled");
  EXPECT_EQ(rows.back(), "Categories...");
  std::vector<int16_t> mapped;
  for (int32_t row = 1; row <= APP_CATEGORY_COUNT; ++row) mapped.push_back(ACCT_PopupRowCategory(row));
  // Sorting makes the check independent of the row order: each of 0 to 15 must occur exactly once
  // in rows 1 to 16.
  std::sort(mapped.begin(), mapped.end());
  for (int16_t category = 0; category < APP_CATEGORY_COUNT; ++category) {
    EXPECT_EQ(mapped[size_t(category)], category);
    EXPECT_EQ(APP_Prefs().categoryInUse[category], -1) << "the map wrote past its end into " << category;
  }
  EXPECT_EQ(ACCT_PopupRowCategory(APP_CATEGORY_COUNT + 1), ACCT_POPUP_EDIT_ROW);
  EXPECT_EQ(rows[size_t(CTL_GetValue(List()))], APP_Prefs().categoryNames[15]);
}

// Given null controls, the builder has to find TCat and LCat on the form itself. The last call
// passes a null form as well and has only to return.
TEST_F(CategoryPopupTest, TheFormsOwnControlsServeWithoutThem) {
  Add("acct", 1);
  ACCT_BuildCategoryPopup(MainForm(), nullptr, nullptr, 1, false);
  EXPECT_EQ(Rows(List()), (std::vector<std::string>{"All", "Travel"}));
  EXPECT_STREQ(CTL_GetText(Trigger(), 0), "Travel");
  ACCT_BuildCategoryPopup(nullptr, nullptr, nullptr, 1, false);
}

}  // namespace
