/*
 * Drives the controls of a loaded form by calling the pen, key, value and command functions
 * directly, with no event loop running. Results are read back from the controls, from the form's
 * 16-bit surface and from the events that reach the form's handler. The fixture loads the form
 * before it sizes the surface from its geometry, then points a global at its own event list,
 * because the handler is a plain function with no access to the fixture. Teardown undoes this and
 * restores the shared face style.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "graphics/color.h"
#include "graphics/library.h"
#include "graphics/pixels.h"
#include "graphics/rects.h"
#include "graphics/surface.h"
#include "graphics/text.h"
#include "gui/controls/control.h"
#include "gui/controls/list.h"
#include "gui/form/formrun.h"
#include "gui/layout/formlayout.h"
#include "machine/timesecs.h"

namespace {

// One call of the handler. The arguments are copied out of the caller's array so that a test can
// check them after the call has returned.
struct Event {
  int32_t code;
  std::vector<intptr_t> args;
};

// Points at the running test's events_; null outside a test, when Record drops what it gets.
std::vector<Event>* recorded = nullptr;

// Answers 0, which leaves the event unhandled. The user-drawn test depends on that: the control
// must still draw its own face.
int32_t Record(FourCharCode, Form*, uintptr_t, uint32_t*, int32_t event, const intptr_t* args, int32_t count) {
  if (recorded) recorded->push_back(Event{event, std::vector<intptr_t>(args, args + count)});
  return 0;
}

class ControlsTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Start({ReadText(TestFormsFolder() / "controls_cases.res")}, true, KOBL_GRAPHICS);
    // A fatal assertion ends only the function it stands in, so SetUp has to stop by itself when
    // Start has failed.
    if (HasFatalFailure()) return;
    ASSERT_EQ(GUI_UnitScale(), GUI_UNITS_LARGE) << "the headless screen is 480 pixels wide";
    ASSERT_EQ(FORM_Load(&form_, FCC("FORM"), FCC("cTst"), FORM_LOAD_NO_CACHE, nullptr), ERR_NONE);
    ASSERT_EQ(SURF_New(&form_->surface, int16_t(form_->geometry.value[FORM_W]),
                       int16_t(form_->geometry.value[FORM_H]), 16, 0, false, 0),
              ERR_NONE);
    // Both are indexes into form_->controls, with -1 for none, so each test starts with nothing
    // selected or focused.
    form_->selected = form_->focused = -1;
    form_->handler = Record;
    recorded = &events_;
  }

  void TearDown() override {
    // Cleared first, so an event sent during the rest of the teardown is dropped. form_ is still
    // null when SetUp stopped early, hence the check before its surface is reached.
    recorded = nullptr;
    CTL_FaceStyleSet(CTL_FACE_WHITE);
    if (form_) SURF_Free(&form_->surface);
    FORM_Free(&form_);
    FormTest::TearDown();
  }

  // The tag must be a literal of four characters; the fifth is the terminator. A missing control
  // fails the test but does not stop it, and null is returned.
  FormControl* Get(const char (&tag)[5]) {
    FormControl* control = CTL_Find(form_, FCC(tag));
    EXPECT_NE(control, nullptr) << tag;
    return control;
  }

  // A tap: down, and up at the same place.
  bool Tap(FormControl* control, int32_t x, int32_t y) {
    // A control that refuses the pen going down gets no release. Otherwise the answer is the
    // release's own: whether the tap counted as a use of the control.
    if (!CTL_PenDown(form_, control, x, y)) return false;
    return CTL_PenRelease(form_, control, x, y);
  }

  // A control at 30, 200 of size 50 by 20 is tapped at 55, 210.
  bool TapMiddle(FormControl* control) {
    const FormRect r = CTL_GetRect(control);
    return Tap(control, r.x + r.w / 2, r.y + r.h / 2);
  }

  // Gives the raw 16-bit value, so an expected colour has to go through Color first to lose the
  // same precision.
  uint32_t Pixel(int32_t x, int32_t y) const { return SURF_PixelGet(form_->surface, x, y); }
  static uint32_t Color(uint32_t rgb) { return GFX_ColorToPixel(rgb, 16); }
  // Tabs and the log's markers spelt out, for messages.
  static std::string Plain(const std::string& text) {
    std::string plain;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed, which would
    // make them pass for markers.
    for (const char c : text) plain += c == '\t' ? std::string("<tab>") : uint8_t(c) < 0x20 ? std::string("<mark>") : std::string(1, c);
    return plain;
  }

  // Floods the whole surface with one colour, so that a pixel still showing it afterwards was not
  // drawn on.
  void Paint(uint32_t rgb) {
    GFX_FillRect(form_->surface, nullptr, 0, 0, int16_t(form_->geometry.value[FORM_W]),
                 int16_t(form_->geometry.value[FORM_H]), rgb, 0);
  }

  Form* form_ = nullptr;
  std::vector<Event> events_;
};

TEST_F(ControlsTest, AButtonShowsItsFacePressedAndIdle) {
  FormControl* button = Get("Butn");
  const FormRect r = CTL_GetRect(button);
  // Near a corner of the face, away from the caption and the frame.
  const int32_t x = r.x + 1, y = r.y + 1;
  CTL_Draw(button);
  EXPECT_EQ(Pixel(x, y), Color(CTL_COLOR_FACE_WHITE));
  EXPECT_EQ(Pixel(r.x - 1, r.y + r.h / 2), Color(CTL_COLOR_FRAME)) << "the frame sits in the margin";
  CTL_FaceStyleSet(CTL_FACE_BLUE);
  CTL_Draw(button);
  EXPECT_EQ(Pixel(x, y), Color(CTL_COLOR_FACE_BLUE));

  // The pressed look follows the pen: on while it is inside, off once it is tracked outside. The
  // value goes back to 0 with it, and only a release inside answers true.
  ASSERT_TRUE(CTL_PenDown(form_, button, r.x + 2, r.y + 2));
  EXPECT_EQ(Pixel(x, y), Color(CTL_COLOR_ON));
  EXPECT_EQ(CTL_GetValue(button), 1);
  CTL_PenTrack(form_, button, r.x + r.w + 20, r.y);
  EXPECT_EQ(Pixel(x, y), Color(CTL_COLOR_FACE_BLUE)) << "the pen left the button";
  EXPECT_FALSE(CTL_PenRelease(form_, button, r.x + r.w + 20, r.y)) << "released outside: not used";
  EXPECT_EQ(CTL_GetValue(button), 0);
  EXPECT_TRUE(Tap(button, r.x + 2, r.y + 2));
  EXPECT_TRUE(CTL_KeyPress(form_, button, GUI_KEY_SELECT, 0));
  EXPECT_FALSE(CTL_KeyPress(form_, button, 'a', 0));
}

TEST_F(ControlsTest, ACaptionThatDoesNotFitStaysInsideItsButton) {
  FormControl* button = Get("Bwid");
  const FormRect r = CTL_GetRect(button);
  Paint(0x00FF00);
  CTL_Draw(button);
  // The frame takes one column on each side of the face, so the probes sit one column further out.
  // For a face at x 30 and 50 wide, the frame is at 29 and 80 and the probes at 28 and 81. The
  // rows include the one above and the one below the face.
  for (int32_t y = r.y - 1; y <= r.y + r.h; ++y) {
    EXPECT_EQ(Pixel(r.x - 2, y), Color(0x00FF00));
    EXPECT_EQ(Pixel(r.x + r.w + 1, y), Color(0x00FF00)) << "nothing drawn past the frame at y " << y;
  }
}

TEST_F(ControlsTest, UserDrawnControlsGoToTheHandlerFirst) {
  FormControl* button = Get("Butn");
  button->flags |= CTL_FLAG_USER_DRAWN;
  CTL_Draw(button);
  // One draw sends exactly one event, whose first two arguments are the control's tag and its
  // address.
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].code, GUI_EVENT_USER_DRAW);
  ASSERT_EQ(events_[0].args.size(), 3u);
  EXPECT_EQ(events_[0].args[0], intptr_t(FCC("Butn")));
  EXPECT_EQ(events_[0].args[1], intptr_t(button));
  EXPECT_EQ(Pixel(CTL_GetRect(button).x + 1, CTL_GetRect(button).y + 1), Color(CTL_COLOR_FACE_WHITE))
      << "a handler that answers 0 leaves the drawing to the control";
}

TEST_F(ControlsTest, PushButtonsToggleAloneAndExcludeEachOtherInAGroup) {
  FormControl* alone = Get("Pus0");
  EXPECT_TRUE(TapMiddle(alone));
  EXPECT_EQ(CTL_GetValue(alone), 1);
  EXPECT_TRUE(TapMiddle(alone));
  EXPECT_EQ(CTL_GetValue(alone), 0) << "group 0 toggles on every tap";

  // These two share a group, so turning one on turns the other off, and the one that is on can
  // only go off that way.
  FormControl* one = Get("PsA1");
  FormControl* two = Get("PsA2");
  TapMiddle(one);
  EXPECT_EQ(CTL_GetValue(one), 1);
  TapMiddle(two);
  EXPECT_EQ(CTL_GetValue(two), 1);
  EXPECT_EQ(CTL_GetValue(one), 0) << "the other of the group goes off";
  TapMiddle(two);
  EXPECT_EQ(CTL_GetValue(two), 1) << "a tap cannot turn off a button of a group";
  const FormRect r = CTL_GetRect(two);
  EXPECT_EQ(Pixel(r.x + 1, r.y + 1), Color(CTL_COLOR_ON));
  EXPECT_EQ(Pixel(CTL_GetRect(one).x + 1, CTL_GetRect(one).y + 1), Color(CTL_COLOR_FACE_WHITE));

  CTL_SetValue(one, 1);
  EXPECT_EQ(CTL_GetValue(two), 0) << "CTL_SetValue keeps the group to one";
  EXPECT_TRUE(CTL_KeyPress(form_, alone, GUI_KEY_SELECT, 0));
  EXPECT_EQ(CTL_GetValue(alone), 1);
}

TEST_F(ControlsTest, ACheckBoxTogglesByPenAndKey) {
  FormControl* check = Get("Chek");
  EXPECT_TRUE(TapMiddle(check));
  EXPECT_EQ(CTL_GetValue(check), 1);
  EXPECT_TRUE(CTL_KeyPress(form_, check, GUI_KEY_SELECT, 0));
  EXPECT_EQ(CTL_GetValue(check), 0);
  const FormRect r = CTL_GetRect(check);
  // A press lifted outside the box leaves the value as it was, here 0 after the key toggled it
  // back.
  ASSERT_TRUE(CTL_PenDown(form_, check, r.x + 1, r.y + 1));
  EXPECT_FALSE(CTL_PenRelease(form_, check, r.x - 30, r.y)) << "lifted outside";
  EXPECT_EQ(CTL_GetValue(check), 0);
}

TEST_F(ControlsTest, AHiddenControlStoresItsValueWithoutDrawing) {
  FormControl* label = Get("Labl");
  CTL_Hide(label);
  EXPECT_TRUE(CTL_GetFlags(label) & CTL_FLAG_UNUSABLE);
  const FormRect r = CTL_GetRect(label);
  EXPECT_EQ(Pixel(r.x + 1, r.y + 1), Color(GUI_FormColor(*form_, FORM_COLOR_BODY))) << "hiding erases";
  // Green replaces everything the hiding erased, so any drawing by CTL_SetValue would show. The
  // whole middle row of the label is checked.
  Paint(0x00FF00);
  CTL_SetValue(label, 1);
  EXPECT_EQ(CTL_GetValue(label), 1);
  for (int32_t x = r.x; x < r.x + r.w; ++x) ASSERT_EQ(Pixel(x, r.y + r.h / 2), Color(0x00FF00)) << x;

  // Mode 2 takes the flag away and draws the control again; the corner turns from green to the
  // body colour.
  CTL_SetFlags(label, CTL_FLAG_UNUSABLE, 2);
  EXPECT_FALSE(CTL_GetFlags(label) & CTL_FLAG_UNUSABLE);
  EXPECT_EQ(Pixel(r.x + r.w - 1, r.y), Color(GUI_FormColor(*form_, FORM_COLOR_BODY))) << "shown again, drawn";
}

TEST_F(ControlsTest, SetTextAppendsReplacesAndRemoves) {
  FormControl* list = Get("Clst");
  ASSERT_EQ(CTL_GetCount(list), 3);
  // Valid indexes for a text run from 0 to the count. With four rows, 5 would leave a gap and is
  // refused, while 4 with null has no row to remove.
  EXPECT_EQ(CTL_SetText(list, 3, "c3"), ERR_NONE) << "index = count appends";
  ASSERT_EQ(CTL_GetCount(list), 4);
  EXPECT_STREQ(CTL_GetText(list, 3), "c3");
  EXPECT_EQ(CTL_SetText(list, 5, "x"), ERR_GUI_BAD_PARAMETERS);
  EXPECT_EQ(CTL_SetText(list, 4, nullptr), ERR_GUI_BAD_PARAMETERS) << "nothing to remove past the end";
  EXPECT_EQ(CTL_SetText(list, -1, "x"), ERR_GUI_BAD_PARAMETERS);

  // The last row is checked and selected before it is removed, so the test can see both go with
  // it. Reading the check of a row past the end gives 0.
  CTL_SetRowValue(list, 3, 1);
  CTL_SetValue(list, 3);
  EXPECT_EQ(CTL_SetText(list, 3, nullptr), ERR_NONE) << "null on the last row shortens";
  EXPECT_EQ(CTL_GetCount(list), 3);
  EXPECT_EQ(CTL_GetText(list, 3), nullptr);
  EXPECT_EQ(CTL_GetValue(list), -1) << "the selected row went";
  EXPECT_EQ(CTL_GetRowValue(list, 3), 0);

  // With row 2 checked and selected, removing row 0 must shift both to row 1. Left alone, they
  // would belong to a row that no longer exists.
  CTL_SetRowValue(list, 2, 1);
  CTL_SetValue(list, 2);
  EXPECT_EQ(CTL_SetText(list, 0, nullptr), ERR_NONE);
  EXPECT_STREQ(CTL_GetText(list, 0), "c1");
  EXPECT_EQ(CTL_GetValue(list), 1) << "the selection moves up with its row";
  EXPECT_EQ(CTL_GetRowValue(list, 1), 1) << "and so does the check";

  FormControl* button = Get("Butn");
  // The ampersand marks the key letter and is not stored: "Sa&ve" becomes "Save" with 'v' at index
  // 2.
  EXPECT_EQ(CTL_SetText(button, 0, "Sa&ve"), ERR_NONE);
  EXPECT_STREQ(CTL_GetText(button, 0), "Save");
  EXPECT_EQ(button->keyLetter, 'v');
  EXPECT_EQ(button->keyLetterAt, 2);
  EXPECT_EQ(CTL_SetText(nullptr, 0, "x"), ERR_GUI_BAD_PARAMETERS);
}

TEST_F(ControlsTest, ListsPageWithinTheirRows) {
  FormControl* list = Get("List");
  const int32_t rows = CTL_GetCount(list);
  const int32_t page = LIST_PageRows(*list);
  // With fewer rows the first page down could already be cut short by the end of the list, and the
  // top row would not equal the page size.
  ASSERT_LT(page, rows / 2) << "the test needs several pages";
  EXPECT_EQ(page, CTL_GetRect(list).h / LIST_RowHeight(*list)) << "whole rows only";

  CTL_Scroll(list, 1, -1, true);
  EXPECT_EQ(list->topRow, 0) << "paging up from the top does nothing";
  EXPECT_TRUE(CTL_KeyPress(form_, list, GUI_KEY_PAGE_DOWN, 0));
  EXPECT_EQ(list->topRow, page);
  // Pages down more often than needed, so the limit is reached. With 20 rows and 6 to a page, the
  // top row would go 6, 12, 14 and stay there.
  for (int i = 0; i < rows; ++i) CTL_Scroll(list, 1, 1, true);
  EXPECT_EQ(list->topRow, rows - page) << "the last page ends with the last row";
  EXPECT_FALSE(CTL_KeyPress(form_, list, GUI_KEY_PAGE_DOWN, 0)) << "paging down from the last page";
  EXPECT_EQ(list->topRow, rows - page);
  // Mode 5 sets the top row outright and holds it between 0 and rows - page, so 999 and -3 end at
  // the two limits. Mode 0 below moves by rows.
  CTL_Scroll(list, 5, 999, false);
  EXPECT_EQ(list->topRow, rows - page);
  CTL_Scroll(list, 5, -3, false);
  EXPECT_EQ(list->topRow, 0);
  CTL_Scroll(list, 0, 3, true);
  EXPECT_EQ(list->topRow, 3);

  // The scroll column: its bottom line height pages down, its top pages up.
  CTL_SetValue(list, -1);
  EXPECT_EQ(list->topRow, 3) << "no selection to show";
  const FormRect r = CTL_GetRect(list);
  // The scroll column is one row height wide at the right edge; this is its middle.
  const int32_t column = r.x + r.w - LIST_RowHeight(*list) / 2;
  EXPECT_FALSE(Tap(list, column, r.y + r.h - 2)) << "paging is not a use of the list";
  EXPECT_EQ(list->topRow, 3 + page);
  Tap(list, column, r.y + 1);
  EXPECT_EQ(list->topRow, 3);
  EXPECT_EQ(CTL_GetValue(list), -1) << "paging leaves the selection";
}

TEST_F(ControlsTest, ListSelectionFollowsThePenKeysAndValue) {
  FormControl* list = Get("List");
  const FormRect r = CTL_GetRect(list);
  const int32_t line = LIST_RowHeight(*list);
  const int32_t page = LIST_PageRows(*list);
  // Half a line into the second row, so row 1 is selected.
  EXPECT_TRUE(Tap(list, r.x + 4, r.y + line + line / 2));
  EXPECT_EQ(CTL_GetValue(list), 1);
  const int32_t x = r.x + 4, y = r.y + line + line / 2;
  EXPECT_EQ(Pixel(x + r.w / 3, y), Color(CTL_COLOR_ON)) << "Bsel: a bar across the row";

  EXPECT_TRUE(CTL_KeyPress(form_, list, GUI_KEY_UP, 0));
  EXPECT_EQ(CTL_GetValue(list), 0);
  EXPECT_FALSE(CTL_KeyPress(form_, list, GUI_KEY_UP, 0)) << "nothing above the first row";
  // From row 0, this many steps reach the first row below the page. With 6 rows shown, selecting
  // row 6 moves the view from rows 0 to 5 to rows 1 to 6.
  for (int i = 0; i < page; ++i) CTL_KeyPress(form_, list, GUI_KEY_DOWN, 0);
  EXPECT_EQ(CTL_GetValue(list), page);
  EXPECT_EQ(list->topRow, 1) << "the selection scrolls into view";

  CTL_SetValue(list, 15);
  // Together these say that row 15 lies in the rows shown, from topRow up to but not including
  // topRow + page.
  EXPECT_LE(list->topRow, 15);
  EXPECT_GT(list->topRow + page, 15);
  CTL_SetValue(list, 99);
  EXPECT_EQ(CTL_GetValue(list), CTL_GetCount(list) - 1);

  // Scrolling leaves the selection on the last row, out of view. Operation 9 then moves the
  // selection to the nearest row shown, while operation 8 further down keeps the selection and
  // moves the view.
  CTL_Scroll(list, 5, 0, false);
  EXPECT_EQ(CTL_Command(list, 9), 0);
  EXPECT_EQ(CTL_GetValue(list), page - 1) << "op 9 brings the selection into the rows shown";
  CTL_SetValue(list, 0);
  CTL_Scroll(list, 5, 10, false);
  EXPECT_EQ(CTL_Command(list, 8), 0);
  EXPECT_EQ(list->topRow, 0) << "op 8 shows the selected row";
}

TEST_F(ControlsTest, CheckListTapsToggleTheRowCheck) {
  FormControl* barred = Get("Clst");
  const FormRect r = CTL_GetRect(barred);
  const int32_t line = LIST_RowHeight(*barred);
  const int32_t row1 = r.y + line + line / 2;
  Tap(barred, r.x + 2, row1);
  EXPECT_EQ(CTL_GetRowValue(barred, 1), 1) << "a tap on the check column";
  EXPECT_EQ(CTL_GetValue(barred), 1);
  Tap(barred, r.x + r.w - 3, row1);
  EXPECT_EQ(CTL_GetRowValue(barred, 1), 1) << "with Bsel a tap on the text only selects";
  // The last pixel inside the check column. With a line of 12 pixels the column covers offsets 0
  // to 23, and this tap is at 23.
  Tap(barred, r.x + 2 * line - 1, row1);
  EXPECT_EQ(CTL_GetRowValue(barred, 1), 0) << "the column is two line heights wide";

  FormControl* plain = Get("Cls2");
  const FormRect p = CTL_GetRect(plain);
  Tap(plain, p.x + p.w - 3, p.y + line / 2);
  EXPECT_EQ(CTL_GetRowValue(plain, 0), 1) << "without Bsel a tap anywhere toggles";
  Tap(plain, p.x + p.w - 3, p.y + line / 2);
  EXPECT_EQ(CTL_GetRowValue(plain, 0), 0);
}

TEST_F(ControlsTest, DragBarsStepByTheKnobAndReportDrags) {
  FormControl* bar = Get("Vdrg");
  ASSERT_EQ(bar->dragMax, 100);
  ASSERT_EQ(bar->dragKnob, 10);
  const FormRect r = CTL_GetRect(bar);
  const int32_t middle = r.x + r.w / 2;
  // The knob stands at the top while the value is 0, so the bottom pixel lies after it. Each such
  // tap steps by the knob's 10, not to the place tapped.
  EXPECT_TRUE(Tap(bar, middle, r.y + r.h - 1));
  EXPECT_EQ(CTL_GetValue(bar), 10) << "a tap after the knob";
  Tap(bar, middle, r.y + r.h - 1);
  EXPECT_EQ(CTL_GetValue(bar), 20);
  Tap(bar, middle, r.y);
  EXPECT_EQ(CTL_GetValue(bar), 10) << "a tap before the knob";
  EXPECT_TRUE(events_.empty()) << "taps are not drags";

  CTL_SetValue(bar, 0);
  // At value 0 the knob is at the top, so one pixel down grips it and starts a drag instead of a
  // step.
  ASSERT_TRUE(CTL_PenDown(form_, bar, middle, r.y + 1)) << "on the knob";
  CTL_PenTrack(form_, bar, middle, r.y + r.h / 2);
  const int32_t dragged = CTL_GetValue(bar);
  // Halfway down should give about 50. The wide bounds leave room for the knob's size and for
  // where it was gripped.
  EXPECT_GT(dragged, 30);
  EXPECT_LT(dragged, 70);
  // The same place again changes nothing and must send no event, so the three tracks give two
  // events.
  CTL_PenTrack(form_, bar, middle, r.y + r.h / 2);
  CTL_PenTrack(form_, bar, middle, r.y + r.h * 3);
  EXPECT_EQ(CTL_GetValue(bar), 100) << "held within DMax";
  ASSERT_EQ(events_.size(), 2u) << "one event per change";
  EXPECT_EQ(events_[0].code, GUI_EVENT_DRAG);
  ASSERT_EQ(events_[0].args.size(), 5u);
  EXPECT_EQ(events_[0].args[0], intptr_t(FCC("Vdrg")));
  EXPECT_EQ(events_[0].args[1], intptr_t(bar));
  EXPECT_EQ(events_[0].args[2], intptr_t(FCC("VDRG")));
  EXPECT_EQ(events_[0].args[4], r.y + r.h / 2);
  EXPECT_TRUE(CTL_PenRelease(form_, bar, middle, r.y + r.h * 3)) << "used when lifted";

  // Keys step by 1, not by the knob. At 100 the down key has nowhere to go and is refused; the up
  // key gives 99.
  EXPECT_FALSE(CTL_KeyPress(form_, bar, GUI_KEY_DOWN, 0)) << "at the end";
  EXPECT_TRUE(CTL_KeyPress(form_, bar, GUI_KEY_UP, 0));
  EXPECT_EQ(CTL_GetValue(bar), 99);
  // The horizontal bar takes the right key but refuses the down key, which belongs to the other
  // direction.
  FormControl* level = Get("Hdrg");
  EXPECT_TRUE(CTL_KeyPress(form_, level, GUI_KEY_RIGHT, 0));
  EXPECT_EQ(CTL_GetValue(level), 1);
  EXPECT_FALSE(CTL_KeyPress(form_, level, GUI_KEY_DOWN, 0));
}

TEST_F(ControlsTest, FindPrefersControlsOfShownPages) {
  FormControl* onPage = Get("Labl");
  FormControl* shown = Get("Chek");
  onPage->tabPage = FCC("Pag1");
  onPage->flags |= CTL_FLAG_HIDDEN;
  // Two controls now answer to one tag, and the one that is not on a hidden page must win. Once it
  // is renamed, the hidden one is found after all.
  shown->tag = FCC("Labl");
  EXPECT_EQ(CTL_Find(form_, FCC("Labl")), shown);
  shown->tag = FCC("Othr");
  EXPECT_EQ(CTL_Find(form_, FCC("Labl")), onPage) << "no other match: the hidden page's control";
  EXPECT_EQ(CTL_Find(form_, uint32_t(shown->id)), shown) << "by number";
  EXPECT_EQ(CTL_Find(form_, FCC("None")), nullptr);
  EXPECT_EQ(CTL_Find(nullptr, FCC("Labl")), nullptr);
}

TEST_F(ControlsTest, HotSpotsAndFieldsAnswerFromTheForm) {
  FormControl* hots = Get("Hots");
  EXPECT_EQ(CTL_GetValue(hots), 0);
  CTL_SetValue(hots, 1);
  // The value of a hot spot is not stored in it: setting it makes the hot spot the form's selected
  // control, and reading it compares with that selection.
  EXPECT_EQ(form_->selected, int32_t(hots - form_->controls.data()));
  EXPECT_EQ(CTL_GetValue(hots), 1);
  form_->selected = -1;
  EXPECT_EQ(CTL_GetValue(hots), 0);
  EXPECT_TRUE(TapMiddle(hots));

  // The copy has all the fields of the original but an address outside form_->controls, so it has
  // no index there. Neither a null owner nor the real form makes it count as selected.
  FormControl loose = *hots;
  loose.owner = nullptr;
  EXPECT_EQ(CTL_GetValue(&loose), 0) << "no form: not selected";
  loose.owner = form_;
  EXPECT_EQ(CTL_GetValue(&loose), 0) << "a copy outside the form's controls is not the form's";
  // Turned into a field in place. It is the first control, so focused = 0 names it, and its value
  // tells whether it has the focus.
  FormControl* field = &form_->controls.front();
  field->kind = FCC("FELD");
  form_->focused = 0;
  EXPECT_EQ(CTL_GetValue(field), 1);
  form_->focused = -1;
  EXPECT_EQ(CTL_GetValue(field), 0);
}

TEST_F(ControlsTest, SetRectHoldsThroughARelayout) {
  FormControl* button = Get("Butn");
  // Placing a control by hand marks its geometry as fixed, which keeps the relayout below from
  // moving it back. The pixel checked at the end is one in from the new corner.
  CTL_SetRect(button, FormRect{30, 200, 50, 20});
  EXPECT_TRUE(button->fixedGeometry);
  FORM_Relayout(form_, form_->scale, 0, 0);
  const FormRect r = CTL_GetRect(button);
  EXPECT_EQ(r.x, 30);
  EXPECT_EQ(r.y, 200);
  EXPECT_EQ(r.w, 50);
  EXPECT_EQ(r.h, 20);
  EXPECT_EQ(Pixel(31, 201), Color(CTL_COLOR_FACE_WHITE)) << "drawn at its new place";
}

// Negating the comparison gives descending order. The command takes it as an integer, so the
// compiler does not check its signature there.
int32_t Backwards(const char* a, const char* b) { return -std::string(a).compare(b); }

int32_t popupCalls = 0;
int32_t Popup(Form*, FormControl*) { return ++popupCalls; }

TEST_F(ControlsTest, CommandOperations) {
  FormControl* list = Get("Clst");
  CTL_SetText(list, 0, "beta");
  CTL_SetText(list, 1, "Alpha");
  CTL_SetText(list, 2, "gamma");
  CTL_SetRowValue(list, 0, 1);
  CTL_SetValue(list, 0);
  // Operation 22 sorts all the rows: beta, Alpha, gamma become Alpha, beta, gamma. The checked and
  // selected row 0 moves to row 1 and takes both with it.
  EXPECT_EQ(CTL_Command(list, 22), 0);
  EXPECT_STREQ(CTL_GetText(list, 0), "Alpha");
  EXPECT_STREQ(CTL_GetText(list, 1), "beta");
  EXPECT_EQ(CTL_GetRowValue(list, 1), 1) << "the check goes with its row";
  EXPECT_EQ(CTL_GetValue(list), 1) << "and the selection";
  // Operation 26 sorts with the given comparison from row 1 on, the count of 0 meaning to the end.
  // Only beta and gamma change places.
  EXPECT_EQ(CTL_Command(list, 26, 1, 0, intptr_t(Backwards)), 0);
  EXPECT_STREQ(CTL_GetText(list, 0), "Alpha") << "rows before the start stay";
  EXPECT_STREQ(CTL_GetText(list, 1), "gamma");
  // Sorts two rows from row 0, and Alpha and gamma are already in order. A sort of the whole list
  // would have brought beta back to row 1.
  EXPECT_EQ(CTL_Command(list, 25, 0, 2), 0);
  EXPECT_STREQ(CTL_GetText(list, 1), "gamma") << "two rows from row 0 were in order";

  FormControl* box = Get("Strg");
  const TimeSecs when = TIME_Join(1, 5, 2010, 9, 7, 0);
  // Operations 18 and 20 both keep the full time, read back by 19 and 21, but 18 shows it as a
  // date and 20 as a time of day.
  EXPECT_EQ(CTL_Command(box, 18, intptr_t(when)), 0);
  EXPECT_EQ(TimeSecs(CTL_Command(box, 19)), when);
  char date[16];
  TIME_FormatDate(date, 1, 5, 2010, false);
  EXPECT_STREQ(CTL_GetText(box, 0), date);
  EXPECT_EQ(CTL_Command(box, 20, intptr_t(when)), 0);
  EXPECT_EQ(TimeSecs(CTL_Command(box, 21)), when);
  EXPECT_NE(std::string(CTL_GetText(box, 0)).find("9:07"), std::string::npos);

  EXPECT_EQ(CTL_Command(box, 16, 0x123456), 0);
  EXPECT_EQ(CTL_Command(box, 17), 0x123456);
  // Operation 10 answers with the style that was set before, so the first call gives 0 although it
  // sets 1. Operation 29 reads the current one.
  EXPECT_EQ(CTL_Command(box, 10, 1), 0) << "the font style before";
  EXPECT_EQ(CTL_Command(box, 29), 1);
  EXPECT_EQ(CTL_Command(box, 10, -1), 1) << "a negative style only reads";

  CTL_PopupRunnerSet(nullptr);
  EXPECT_EQ(CTL_Command(box, 0), -1) << "no runner installed";
  CTL_PopupRunnerSet(Popup);
  EXPECT_EQ(CTL_Command(box, 0), 1);
  CTL_PopupRunnerSet(nullptr);
  for (int32_t operation : {6, 7, 23, 24, 31, 99}) EXPECT_EQ(CTL_Command(list, operation), -1) << operation;
  EXPECT_EQ(CTL_Command(box, 8), -1) << "list operations need a list";
  EXPECT_EQ(CTL_Command(nullptr, 8), -1);
  EXPECT_EQ(CTL_Command(nullptr, 1), -1) << "no form runs, so no field is focused";
}

// Rows line up by tab stops one digit apart, and the log's markers draw as
// symbols of their own wherever they stand.
TEST_F(ControlsTest, ListRowsTabByDigitsAndDrawTheLogMarkers) {
  FormControl* list = Get("List");
  const int32_t tab = LIST_TabWidth(*list);
  EXPECT_EQ(tab, TXT_TextWidth(nullptr, "0", 1, DC_TAG_FONT, list->font));
  // Stops stand one digit apart, and a tab goes to the next stop even when the text already ends
  // on one. So "00" ends at 2 and its tab at 3, and in "0\t1" the digit ends at 1, the tab at 2
  // and the last digit at 3.
  const struct {
    const char* text;
    int32_t width;
  } widths[] = {{"\t", tab}, {"\t\t", 2 * tab}, {"00\t", 3 * tab}, {"0\t1", 3 * tab}, {"", 0}};
  for (const auto& c : widths) EXPECT_EQ(LIST_TextWidth(*list, c.text), c.width) << Plain(c.text);

  const std::string markers[] = {"\x11", "\x12", "\x13"};
  for (const std::string& marker : markers) {
    const int32_t width = LIST_TextWidth(*list, marker);
    EXPECT_GT(width, 0) << "the marker takes room";
    EXPECT_EQ(LIST_TextWidth(*list, marker + "ab"), width + LIST_TextWidth(*list, "ab")) << "and indents nothing";
  }

  // One marker to a row, with an empty fourth row to show that the black pixels come from the
  // markers and not from the list itself.
  LIST_SetRows(form_, list, {"\x11", "\x12", "\x13", ""});
  const FormRect r = CTL_GetRect(list);
  const int32_t line = LIST_RowHeight(*list);
  // For each row, which pixels of the square at its left edge are black, one line height each way.
  // All four have the same size, so unequal vectors mean different shapes.
  std::vector<std::vector<bool>> inked;
  for (int32_t row = 0; row < 4; ++row) {
    std::vector<bool> pixels;
    for (int32_t y = r.y + row * line; y < r.y + (row + 1) * line; ++y) {
      for (int32_t x = r.x; x < r.x + line; ++x) pixels.push_back(Pixel(x, y) == Color(0x000000));
    }
    inked.push_back(pixels);
  }
  for (int32_t row = 0; row < 3; ++row) {
    EXPECT_NE(std::count(inked[size_t(row)].begin(), inked[size_t(row)].end(), true), 0) << "marker " << row;
  }
  EXPECT_EQ(std::count(inked[3].begin(), inked[3].end(), true), 0) << "an empty row";
  EXPECT_NE(inked[0], inked[1]);
  EXPECT_NE(inked[1], inked[2]);
  EXPECT_NE(inked[0], inked[2]) << "change, start and stop differ";
}

TEST_F(ControlsTest, ListRowsAreReplacedAtOnce) {
  FormControl* list = Get("List");
  const int32_t page = LIST_PageRows(*list);
  const int32_t many = CTL_GetCount(list);
  ASSERT_GT(many, page);
  // The width depends on the number of rows asked about: a full page needs no scroll column, and
  // one row more does.
  const int32_t full = LIST_RowTextWidth(*list, page);
  EXPECT_EQ(LIST_RowTextWidth(*list, page + 1), full - LIST_RowHeight(*list)) << "less the scroll column";
  // Puts both the selection and the top row beyond the two rows that come next, so each has to be
  // pulled back.
  CTL_SetValue(list, many - 1);
  ASSERT_GT(list->topRow, 0);
  LIST_SetRows(form_, list, {"a", "b"});
  EXPECT_EQ(list->texts, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(CTL_GetValue(list), 1) << "the selection moves to the last row";
  EXPECT_EQ(list->topRow, 0);
  // An empty list leaves nothing to select, so the value is -1. This call also has no form, and
  // the last one no list.
  LIST_SetRows(nullptr, list, {});
  EXPECT_EQ(CTL_GetValue(list), -1);
  LIST_SetRows(form_, nullptr, {"a"});
}

// Reads answer 0 or null and pen and key calls answer false. The calls without an expectation pass
// by returning at all.
TEST_F(ControlsTest, EveryAccessorTakesNoControl) {
  EXPECT_EQ(CTL_GetValue(nullptr), 0);
  CTL_SetValue(nullptr, 1);
  EXPECT_EQ(CTL_GetCount(nullptr), 0);
  EXPECT_EQ(CTL_GetText(nullptr, 0), nullptr);
  EXPECT_EQ(CTL_GetRowValue(nullptr, 0), 0);
  CTL_SetRowValue(nullptr, 0, 1);
  EXPECT_EQ(CTL_GetRect(nullptr).w, 0);
  CTL_SetRect(nullptr, FormRect{1, 2, 3, 4});
  EXPECT_EQ(CTL_GetFlags(nullptr), 0u);
  CTL_SetFlags(nullptr, 1, 0);
  CTL_Hide(nullptr);
  CTL_Show(nullptr, true);
  CTL_Draw(nullptr);
  CTL_Scroll(nullptr, 1, 1, true);
  CTL_Paint(form_, nullptr);
  EXPECT_FALSE(CTL_PenDown(form_, nullptr, 0, 0));
  EXPECT_FALSE(CTL_KeyPress(form_, nullptr, GUI_KEY_SELECT, 0));
}

}  // namespace
