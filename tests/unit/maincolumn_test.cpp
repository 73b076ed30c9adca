// The main screen's account column on the shipped forms Main and Full,
// with accounts made by ACCT_Add: which buttons fit, the page that shows
// the running account, scrolling, the faces the buttons are drawn with
// (read back from the form's pixels), the scroll buttons, and the keyboard
// selection kept on the buttons that show an account.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "accounts.h"
#include "file/dbase.h"
#include "file/fileio.h"
#include "form_fixture.h"
#include "graphics/color.h"
#include "graphics/pixels.h"
#include "gui/controls/control.h"
#include "gui/controls/ctlpaint.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "mainscreen/maincolumn.h"
#include "machine/timesecs.h"
#include "machine/syswindow.h"
#include "plat/platform.h"
#include "prefs.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr uint8_t kHiddenCategory = 15;  // Inactive: hidden from the start

// Adding to the tag steps its last letter: Button(0) is ButA, Button(2) is ButC and Button(23) is
// ButX.
FourCharCode Button(int index) { return FCC("ButA") + FourCharCode(index); }

// The surface holds 16-bit pixels, which keep fewer bits than the RGB value, so an expected colour
// takes the same conversion before it is compared with a pixel read back.
uint32_t Pixel(uint32_t rgb) { return GFX_ColorToPixel(rgb, 16); }

// The column's answer to event 17, as the main screen's handler gives it.
int32_t DrawingHandler(FourCharCode, Form* form, uintptr_t value, uint32_t*, int32_t event, const intptr_t* args,
                       int32_t count) {
  // The count is tested before args is read: args[0] holds the control's tag and args[1] the
  // control itself. Returning 0 leaves other events and controls to the runtime, and 1 reports the
  // button as drawn.
  if (event != GUI_EVENT_USER_DRAW || count < 2 || MAIN_ColumnButtonOf(FourCharCode(args[0])) < 0) return 0;
  MAIN_ColumnDrawButton(form, reinterpret_cast<MainColumn*>(value), reinterpret_cast<FormControl*>(args[1]));
  return 1;
}

class MainColumnTest : public FormTest {
 protected:
  // Drawing needs graphics, whose window keeps the screen at the size it
  // opened with: the forms' sizes are tried without it.
  virtual bool Drawing() const { return true; }

  void SetUp() override {
    FormTest::SetUp();
    if (HasFatalFailure()) return;
    if (Drawing()) SYS_ScreenSizeSet(480, 640);
    Start({ReadText(ResourcesFolder() / "mainforms.res"), ReadText(ResourcesFolder() / "menus.res")}, false,
          Drawing() ? KOBL_GRAPHICS | KOBL_INPUT : 0u);
    // The preferences and the account cache are process-wide, so both are brought back to a known
    // state here; some tests change the hidden categories or the current one and do not restore
    // them.
    APP_PrefsReset(480);
    ACCT_CacheFlush();
    PLAT_ClockSet(PlatCalendar{2027, 1, 0, 3, 10, 0, 0, 0});
  }
  void TearDown() override {
    Free();
    FormTest::TearDown();
  }
  // The way of freeing has to match the way Load made the form, which is why both ask Drawing().
  // It is also reached with form_ still null, from the first Load and from tests that load no
  // form.
  void Free() {
    if (Drawing()) GUI_FormFree(&form_);
    else FORM_Free(&form_);
  }

  // Accounts "Account 01" ... of the category; the names keep them in
  // the order they are made.
  void AddAccounts(int count, uint8_t category = 0, const char* prefix = "Account") {
    // The number has two digits so that the names sort by it; without the zero, "Account 10" would
    // come before "Account 2".
    for (int i = 1; i <= count; ++i) {
      char name[ACCT_NAME_SIZE];
      std::snprintf(name, sizeof name, "%s %02d", prefix, i);
      ASSERT_NE(ACCT_Add(name, nullptr, nullptr, 0, 0, 0, nullptr, category), 0u) << name;
    }
  }

  // Loads the form in place of the one before, ties it to column_ and lays the column out. The
  // layout sets buttonCount, so a test that wants its own count or offset on a form must set them
  // after this call.
  void Load(FourCharCode name) {
    Free();
    if (!Drawing()) {
      ASSERT_EQ(FORM_Load(&form_, FCC("FORM"), name, FORM_LOAD_NO_CACHE, nullptr, nullptr), ERR_NONE);
    } else {
      ASSERT_EQ(GUI_FormLoad(&form_, name, 0), ERR_NONE);
      // FillOf, PixelOf and Inks read from this surface, so it has to exist before a test draws.
      ASSERT_TRUE(FORM_SurfaceMake(form_));
    }
    form_->handler = DrawingHandler;
    // The form keeps the bare address of column_, which is a member of the fixture and so outlives
    // the form that TearDown frees.
    form_->handlerValue = reinterpret_cast<uintptr_t>(&column_);
    MAIN_ColumnLayout(form_, &column_);
  }

  FormControl* Control(FourCharCode tag) { return CTL_Find(form_, tag); }
  // A tag the form does not have counts as not shown, so the tests may ask for any button index.
  bool Shown(FourCharCode tag) {
    const FormControl* control = Control(tag);
    return control && !(control->flags & (CTL_FLAG_HIDDEN | CTL_FLAG_UNUSABLE));
  }
  // The control must exist: the result of CTL_Find is used without a test for null, and the form
  // Full, for one, has no ButA.
  FormRect Rect(FourCharCode tag) { return CTLP_Rect(*Control(tag)); }
  // A pixel of the control, dx from its left and dy from its top (negative:
  // from the right or the bottom).
  uint32_t PixelOf(FourCharCode tag, int32_t dx, int32_t dy) {
    const FormRect r = Rect(tag);
    // A negative distance counts back from the far edge, so -1 is the last column or row: with x
    // 10 and width 50 it gives 59.
    return SURF_PixelGet(form_->surface, dx < 0 ? r.x + r.w + dx : r.x + dx, dy < 0 ? r.y + r.h + dy : r.y + dy);
  }
  // The face: the colour half-way down, two pixels inside the left edge,
  // where no caption reaches.
  uint32_t FillOf(FourCharCode tag) { return PixelOf(tag, 2, Rect(tag).h / 2); }
  // Whether any pixel of the columns from x0 to x1 of the control has the colour.
  bool Inks(FourCharCode tag, uint32_t rgb, int32_t x0, int32_t x1) {
    // The column x1 itself is left out. Only an exact match counts, so a shade blended from the
    // caption and the face does not pass for ink.
    const FormRect r = Rect(tag);
    for (int32_t y = r.y; y < r.y + r.h; ++y) {
      for (int32_t x = r.x + x0; x < r.x + x1; ++x) {
        if (SURF_PixelGet(form_->surface, x, y) == Pixel(rgb)) return true;
      }
    }
    return false;
  }
  FourCharCode Selected() const {
    // form_->selected is an index into the controls and negative when nothing is selected, which
    // becomes the tag 0.
    return form_->selected >= 0 ? form_->controls[size_t(form_->selected)].tag : 0;
  }

  Form* form_ = nullptr;
  MainColumn column_;
};

class MainColumnSizesTest : public MainColumnTest {
 protected:
  bool Drawing() const override { return false; }
};

TEST_F(MainColumnSizesTest, ButtonsFitAboveTheScrollButtonsAtEverySize) {
  // There are more accounts than the 24 button tags, so every button that fits has an account to
  // show, and a hidden one can only mean that it did not fit.
  AddAccounts(30);
  for (const int width : {240, 320, 480, 640}) {
    const int height = width == 240 ? 320 : width == 320 ? 480 : width == 480 ? 640 : 480;
    for (const int text : {75, 100, 125, 140}) {
      // A fresh column for each size keeps the offset and the count of the size before out of the
      // new layout. The screen is set before Load, as the form is laid out there.
      column_ = MainColumn{};
      Screen(width, height, text);
      Load(FCC("Main"));
      const std::string size = std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(text);
      ASSERT_GE(column_.buttonCount, 3) << size;
      ASSERT_LE(column_.buttonCount, MAIN_COLUMN_BUTTONS) << size;
      const FormRect scroll = Rect(FCC("LsUp"));
      for (int i = 0; i < column_.buttonCount; ++i) {
        EXPECT_TRUE(Shown(Button(i))) << size << " button " << i;
        EXPECT_LE(Rect(Button(i)).y + Rect(Button(i)).h, scroll.y) << size << " button " << i;
      }
      for (int i = column_.buttonCount; i < MAIN_COLUMN_BUTTONS; ++i) EXPECT_FALSE(Shown(Button(i))) << size << " " << i;
    }
  }
}

TEST_F(MainColumnTest, FullHasNoColumnAndTheRoutinesLeaveItAlone) {
  AddAccounts(3);
  Load(FCC("Full"));
  EXPECT_EQ(column_.buttonCount, 0);
  EXPECT_EQ(Control(FCC("ButA")), nullptr);
  // With a buttonCount of 0 there is no page to move by, so the scroll must leave the offset where
  // it is.
  MAIN_ColumnScroll(form_, &column_, true);
  EXPECT_EQ(column_.offset, 0);
  EXPECT_STREQ(CTL_GetText(Control(FCC("None")), 0), "No Accounts");
}

// One opening of the column. Pages start at multiples of the button count less one, so neighbours
// share an account, and the first page that holds the running account is taken: on 10 buttons
// position 24 lies past 0-9 and 9-18 and is found on 18-27. With one button the step would be 0,
// so it is 1.
struct RunningCase {
  const char* what;
  int buttons;
  int runningPosition;  // among the visible accounts; -1 nothing runs
  int expectedOffset;
};

class MainColumnRunningTest : public MainColumnTest, public testing::WithParamInterface<RunningCase> {};

// 30 visible accounts with 6 of a hidden category among them, so that a
// record index is not a visible position.
TEST_P(MainColumnRunningTest, OpensOnTheRunningAccountsPage) {
  const RunningCase& c = GetParam();
  AddAccounts(30, 0, "Account");
  // A space sorts before a digit, which puts these six between "Account 09" and "Account 10"; from
  // there on a record index is six higher than the visible position.
  AddAccounts(6, kHiddenCategory, "Account 1");  // "Account 1 01" sorts among the visible ones
  ASSERT_EQ(MAIN_ColumnAccounts(), 30);
  column_.buttonCount = c.buttons;
  // The offset starts at a value that no case expects, so a pass proves that it was written, also
  // when nothing runs and it goes to 0.
  column_.offset = 7;
  // The column stores the running account as a record index, so the visible position is translated
  // first.
  column_.runningAccount = c.runningPosition < 0 ? -1 : ACCT_NthVisible(c.runningPosition, APP_ALL_CATEGORIES, true);
  MAIN_ColumnShowRunning(&column_);
  EXPECT_EQ(column_.offset, c.expectedOffset) << c.what;
  if (c.runningPosition >= 0) {
    EXPECT_GE(c.runningPosition, column_.offset) << c.what;
    EXPECT_LT(c.runningPosition, column_.offset + c.buttons) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, MainColumnRunningTest,
                         testing::Values(RunningCase{"the 25th of 30 on 10 buttons: 0, 9, 18", 10, 24, 18},
                                         RunningCase{"the first", 10, 0, 0},
                                         RunningCase{"on the last button of the first page", 10, 9, 0},
                                         RunningCase{"just past the first page", 10, 10, 9},
                                         RunningCase{"the last, on a short last page", 10, 29, 27},
                                         RunningCase{"one button steps by one", 1, 5, 5},
                                         RunningCase{"two buttons step by one", 2, 29, 28},
                                         RunningCase{"nothing runs", 10, -1, 0}));

TEST_F(MainColumnTest, ARunningAccountThatIsNotVisibleLeavesTheFirstPage) {
  AddAccounts(30);
  AddAccounts(3, 2, "Zed");
  // With one button a page is one account, and the offset is then simply the position of the
  // account shown.
  column_.buttonCount = 1;
  column_.runningAccount = ACCT_NthVisible(1, 2, false);  // the second "Zed" account
  // Each category has one bit in the mask. Hiding category 2 takes the running account out of the
  // visible ones, which leaves no page to look for.
  APP_Prefs().hiddenCategories |= 1u << 2;
  MAIN_ColumnShowRunning(&column_);
  EXPECT_EQ(column_.offset, 0) << "hidden category";
  APP_Prefs().hiddenCategories &= ~(1u << 2);
  // The category is no longer hidden, but choosing category 0 narrows the column to that one, and
  // the "Zed" accounts are still out of it.
  APP_Prefs().currentCategory = 0;
  MAIN_ColumnShowRunning(&column_);
  EXPECT_EQ(column_.offset, 0) << "another category";
  APP_Prefs().currentCategory = 2;
  MAIN_ColumnShowRunning(&column_);
  EXPECT_EQ(column_.offset, 1) << "its own category, one account a page";
}

struct ScrollCase {
  int buttons;
  int from;
  bool down;
  int expected;
};

class MainColumnScrollTest : public MainColumnTest, public testing::WithParamInterface<ScrollCase> {};

TEST_P(MainColumnScrollTest, MovesByAPageLessOneAndStopsAtTheEnds) {
  const ScrollCase& c = GetParam();
  AddAccounts(30);
  Load(FCC("Main"));
  // Set after Load, because its layout would replace the count with the number of buttons that fit
  // the screen.
  column_.buttonCount = c.buttons;
  column_.offset = c.from;
  MAIN_ColumnScroll(form_, &column_, c.down);
  EXPECT_EQ(column_.offset, c.expected) << c.buttons << " buttons from " << c.from << (c.down ? " down" : " up");
}

// A page of 10 moves by 9, so one account stays in sight: 0 goes to 9 and 18 to 27. Down does
// nothing once the last account shows, as from 20, where the page covers 20 to 29. Up stops at 0,
// so 5 goes to 0 and not to -4. A single button moves by 1.
INSTANTIATE_TEST_SUITE_P(Steps, MainColumnScrollTest,
                         testing::Values(ScrollCase{10, 0, true, 9}, ScrollCase{10, 5, false, 0},
                                         ScrollCase{10, 18, true, 27}, ScrollCase{10, 27, true, 27},
                                         ScrollCase{10, 20, true, 20}, ScrollCase{10, 0, false, 0},
                                         ScrollCase{10, 27, false, 18}, ScrollCase{1, 0, true, 1},
                                         ScrollCase{1, 29, true, 29}, ScrollCase{1, 3, false, 2}));

TEST_F(MainColumnTest, ScrollButtonsShowWhereAccountsLieOutOfSight) {
  AddAccounts(30);
  Load(FCC("Main"));
  const int buttons = column_.buttonCount;
  ASSERT_LT(buttons, 30);
  EXPECT_FALSE(Shown(FCC("LsUp")));
  EXPECT_TRUE(Shown(FCC("LsDn")));
  while (Shown(FCC("LsDn"))) {
    const int before = column_.offset;
    MAIN_ColumnScroll(form_, &column_, true);
    // This also ends the loop: were the offset to stand still while LsDn shows, the test would run
    // forever.
    ASSERT_GT(column_.offset, before) << "a scroll never stands still while LsDn shows";
  }
  EXPECT_TRUE(Shown(FCC("LsUp")));
  EXPECT_GE(column_.offset + buttons, 30);
  // The last account is at position 29, so its button is 29 less the offset; at an offset of 27
  // that is button 2, and button 3 has nothing to show.
  EXPECT_TRUE(Shown(Button(30 - column_.offset - 1))) << "the last account has its button";
  EXPECT_FALSE(Shown(Button(30 - column_.offset))) << "the button after it is hidden";
}

TEST_F(MainColumnTest, AColumnThatHoldsEveryAccountHasNoScrollButtons) {
  AddAccounts(3);
  Load(FCC("Main"));
  EXPECT_FALSE(Shown(FCC("LsUp")));
  EXPECT_FALSE(Shown(FCC("LsDn")));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Shown(Button(i))) << i;
  for (int i = 3; i < MAIN_COLUMN_BUTTONS; ++i) EXPECT_FALSE(Shown(Button(i))) << i;
}

TEST_F(MainColumnTest, TheSelectionLeavesAScrollButtonThatHides) {
  AddAccounts(30);
  Load(FCC("Main"));
  // The focus is put on the button that is about to hide. At the end of the list LsDn goes and the
  // selection must pass to LsUp, and on the way back at the top it must pass to LsDn again.
  GUI_FormSetFocus(form_, 0, FCC("LsDn"));
  while (Shown(FCC("LsDn"))) MAIN_ColumnScroll(form_, &column_, true);
  EXPECT_EQ(Selected(), FCC("LsUp"));
  while (Shown(FCC("LsUp"))) MAIN_ColumnScroll(form_, &column_, false);
  EXPECT_EQ(Selected(), FCC("LsDn"));
}

TEST_F(MainColumnTest, ALayoutAfterAccountsWentAwayBringsTheOffsetBack) {
  AddAccounts(30);
  Load(FCC("Main"));
  // The offset points at the last page of 30 accounts. Deleting 27 records from index 3 leaves
  // three accounts, so the old offset would show none.
  column_.offset = 27;
  FileRef* file = nullptr;
  ASSERT_EQ(ACCT_Open(&file), 0);
  ASSERT_EQ(DB_DeleteRecords(file, 3, 27, nullptr), ERR_NONE);
  FILE_Close(&file);
  // The records were deleted through the database routines and not through the account ones, so
  // the cached accounts are dropped before the layout counts again.
  ACCT_CacheFlush();
  MAIN_ColumnLayout(form_, &column_);
  EXPECT_LT(column_.offset, 3);
  EXPECT_TRUE(Shown(Button(0)));
}

TEST_F(MainColumnTest, ButtonsAreBlueTheRunningOneAmberWithItsTime) {
  AddAccounts(5);
  Load(FCC("Main"));
  // This is a record index. It equals the button index here because no account is hidden and the
  // offset is 0.
  column_.runningAccount = 2;
  column_.runningStart = TIME_Now() - (25 * 3600 + 10 * 60 + 30);
  MAIN_ColumnDraw(form_, &column_);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(FillOf(Button(i)), Pixel(i == 2 ? MAIN_COLUMN_AMBER : MAIN_COLUMN_BLUE)) << i;
  }
  const int32_t width = Rect(Button(1)).w;
  EXPECT_TRUE(Inks(Button(1), kWhite, 0, width / 2)) << "a white name";
  EXPECT_TRUE(Inks(Button(2), kBlack, 0, width / 3)) << "a black name";
  EXPECT_TRUE(Inks(Button(2), kBlack, width * 3 / 4, width)) << "the time at the right";
  // Drawing notes the elapsed time in whole minutes, 1510 for 25:10:30, with the seconds cut and
  // the full day still counted, unlike the text, which drops whole days.
  EXPECT_EQ(column_.elapsedShown, 25 * 60 + 10);
  EXPECT_EQ(PixelOf(Button(0), 0, 0), Pixel(CTLP_BodyColor(*form_))) << "a rounded corner shows the form";
}

TEST_F(MainColumnTest, ThePressedButtonIsDarkUntilTheColumnIsDrawnAgain) {
  AddAccounts(4);
  Load(FCC("Main"));
  column_.runningAccount = 1;
  column_.runningStart = TIME_Now();
  MAIN_ColumnPress(form_, &column_, 1);
  EXPECT_EQ(FillOf(Button(1)), Pixel(MAIN_COLUMN_PRESSED)) << "running and pressed";
  // The pressed state is already gone here, and the dark face remains only in the pixels; that is
  // why the next MAIN_ColumnDraw brings amber and blue back.
  EXPECT_EQ(column_.pressed, -1) << "the pen is up";
  MAIN_ColumnPress(form_, &column_, 3);
  EXPECT_EQ(FillOf(Button(3)), Pixel(MAIN_COLUMN_PRESSED));
  EXPECT_EQ(FillOf(Button(0)), Pixel(MAIN_COLUMN_BLUE));
  MAIN_ColumnDraw(form_, &column_);
  EXPECT_EQ(FillOf(Button(1)), Pixel(MAIN_COLUMN_AMBER));
  EXPECT_EQ(FillOf(Button(3)), Pixel(MAIN_COLUMN_BLUE));
}

TEST_F(MainColumnTest, WithoutAccountsOneRoundedButtonSaysNone) {
  Load(FCC("Main"));
  EXPECT_EQ(MAIN_ColumnAccounts(), 0);
  // Button 0 stays to carry the caption, though it stands for no account, as the -1 at the end
  // shows.
  EXPECT_TRUE(Shown(Button(0)));
  for (int i = 1; i < MAIN_COLUMN_BUTTONS; ++i) EXPECT_FALSE(Shown(Button(i))) << i;
  EXPECT_FALSE(Shown(FCC("LsUp")));
  EXPECT_FALSE(Shown(FCC("LsDn")));
  EXPECT_EQ(FillOf(Button(0)), Pixel(MAIN_COLUMN_BLUE));
  EXPECT_EQ(PixelOf(Button(0), 0, 0), Pixel(CTLP_BodyColor(*form_))) << "rounded";
  EXPECT_EQ(PixelOf(Button(0), -1, -1), Pixel(CTLP_BodyColor(*form_))) << "rounded";
  EXPECT_TRUE(Inks(Button(0), kWhite, 4, Rect(Button(0)).w - 4)) << "the caption";
  EXPECT_EQ(MAIN_ColumnAccountOf(column_, 0), -1);
}

TEST_F(MainColumnTest, TheRuntimesDrawingAsksTheColumnForEachButton) {
  AddAccounts(3);
  Load(FCC("Main"));
  column_.runningAccount = 0;
  column_.runningStart = TIME_Now() - 90;
  // Unlike MAIN_ColumnDraw this goes through the runtime, which sends a draw event for each button
  // to DrawingHandler, and from there to the column.
  FORM_Draw(form_, true);
  EXPECT_EQ(FillOf(Button(0)), Pixel(MAIN_COLUMN_AMBER));
  EXPECT_EQ(FillOf(Button(2)), Pixel(MAIN_COLUMN_BLUE));
  EXPECT_EQ(column_.elapsedShown, 1);
  // 90 seconds have passed and show as 1 minute. After 29 more it is 119 seconds, still 1 minute;
  // after 30 it is 120, and the display is due for a new time.
  EXPECT_FALSE(MAIN_ColumnElapsedChanged(column_, TIME_Now() + 29));
  EXPECT_TRUE(MAIN_ColumnElapsedChanged(column_, TIME_Now() + 30));
}

TEST_F(MainColumnTest, ButtonsStandForTheVisibleAccountsFromTheOffset) {
  AddAccounts(5, 0, "A");
  AddAccounts(5, 1, "B");
  AddAccounts(5, kHiddenCategory, "AA");  // "AA 01" sorts between the "A" and the "B" accounts
  column_.buttonCount = 4;
  // The visible accounts are A 01 to A 05 at positions 0 to 4 and B 01 to B 05 at 5 to 9. From
  // offset 3, button 1 is position 4 and button 2 is position 5, while 7 would be position 10,
  // past the end.
  column_.offset = 3;
  EXPECT_EQ(MAIN_ColumnAccounts(), 10);
  char name[ACCT_NAME_SIZE];
  ACCT_Read(MAIN_ColumnAccountOf(column_, 1), nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_STREQ(name, "A 05");
  ACCT_Read(MAIN_ColumnAccountOf(column_, 2), nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_STREQ(name, "B 01") << "the hidden accounts are left out";
  EXPECT_EQ(MAIN_ColumnAccountOf(column_, 7), -1) << "past the last";
  // Now only the five B accounts count, and the offset is still 3, since no layout has run: button
  // 0 is B 04 and button 2 is past the end.
  APP_Prefs().currentCategory = 1;
  EXPECT_EQ(MAIN_ColumnAccounts(), 5);
  ACCT_Read(MAIN_ColumnAccountOf(column_, 0), nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_STREQ(name, "B 04");
  EXPECT_EQ(MAIN_ColumnAccountOf(column_, 2), -1);
  EXPECT_EQ(MAIN_ColumnAccountOf(column_, -1), -1);
}

TEST_F(MainColumnTest, ButtonTagsMapToIndices) {
  EXPECT_EQ(MAIN_ColumnButtonOf(FCC("ButA")), 0);
  EXPECT_EQ(MAIN_ColumnButtonOf(FCC("ButX")), 23);
  EXPECT_EQ(MAIN_ColumnButtonOf(FCC("ButY")), -1);
  // A tag that shares only its first letters with the buttons must not be taken for one.
  EXPECT_EQ(MAIN_ColumnButtonOf(FCC("Bus_")), -1);
  EXPECT_EQ(MAIN_ColumnButtonOf(FCC("LsUp")), -1);
}

// A move of the selection: the control it leaves, the one the runtime would go to, and where the
// column sends it instead.
struct SelectionCase {
  int accounts;
  FourCharCode from;
  FourCharCode to;
  FourCharCode expected;  // the selection afterwards; 0: the move is left to the runtime
};

class MainColumnSelectionTest : public MainColumnTest, public testing::WithParamInterface<SelectionCase> {};

TEST_P(MainColumnSelectionTest, MovesPastTheLastAccountStopOnItOrGoToAccounts) {
  const SelectionCase& c = GetParam();
  AddAccounts(c.accounts);
  Load(FCC("Main"));
  GUI_FormSetFocus(form_, 0, c.from);
  const int32_t taken = MAIN_ColumnSelection(form_, column_, GUI_KEY_DOWN, c.from, c.to);
  // A result of 0 means that the column did not step in, and then the selection must still be on
  // the control the move came from.
  EXPECT_EQ(taken != 0, c.expected != 0) << c.accounts << " accounts, case " << GetParam().to;
  EXPECT_EQ(Selected(), c.expected ? c.expected : c.from) << c.accounts << " accounts, case " << GetParam().to;
}

// With three accounts ButC is the last. A move past it from elsewhere, be it ButB or Hist, stops
// on ButC; from ButC itself it goes on to Conf. With no accounts ButA, which carries the caption,
// takes the place of the last one.
INSTANTIATE_TEST_SUITE_P(Keys, MainColumnSelectionTest,
                         testing::Values(SelectionCase{3, FCC("ButB"), FCC("ButC"), 0},
                                         SelectionCase{3, FCC("ButB"), FCC("ButD"), FCC("ButC")},
                                         SelectionCase{3, FCC("ButC"), FCC("ButD"), FCC("Conf")},
                                         SelectionCase{3, FCC("Hist"), FCC("ButF"), FCC("ButC")},
                                         SelectionCase{0, FCC("ButA"), FCC("ButB"), FCC("Conf")},
                                         SelectionCase{0, FCC("Hist"), FCC("ButB"), FCC("ButA")},
                                         SelectionCase{0, FCC("Hist"), FCC("ButA"), 0},
                                         SelectionCase{3, FCC("Hist"), FCC("Conf"), 0}));

struct ElapsedCase {
  TimeSecs seconds;
  const char* shown;
};

class MainColumnElapsedTest : public testing::TestWithParam<ElapsedCase> {};

TEST_P(MainColumnElapsedTest, HoursWithinTheDayAndMinutes) {
  // Only the difference between start and now matters. Hours wrap at 24 and seconds are cut:
  // 49:05:59 is two days and 1:05.
  const TimeSecs start = 1000000;
  char text[16];
  MAIN_ColumnElapsedText(text, sizeof text, "%ld:%02ld", start, start + GetParam().seconds);
  EXPECT_STREQ(text, GetParam().shown) << GetParam().seconds;
}

INSTANTIATE_TEST_SUITE_P(Times, MainColumnElapsedTest,
                         testing::Values(ElapsedCase{0, "0:00"}, ElapsedCase{59, "0:00"}, ElapsedCase{60, "0:01"},
                                         ElapsedCase{3599, "0:59"}, ElapsedCase{23 * 3600 + 59 * 60, "23:59"},
                                         ElapsedCase{24 * 3600, "0:00"}, ElapsedCase{25 * 3600 + 10 * 60, "1:10"},
                                         ElapsedCase{49 * 3600 + 5 * 60 + 59, "1:05"}));

TEST(MainColumnElapsed, AStartAfterNowShowsNothingElapsed) {
  char text[16];
  // The start lies 1000 seconds after now, and the negative difference must read as zero.
  MAIN_ColumnElapsedText(text, sizeof text, "%ld:%02ld", 5000, 4000);
  EXPECT_STREQ(text, "0:00");
  MainColumn idle;
  EXPECT_FALSE(MAIN_ColumnElapsedChanged(idle, 99999)) << "nothing runs";
}

}  // namespace
