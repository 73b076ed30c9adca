/*
 * Checks the pixel geometry that forms from layout_cases.res end up with at different screen
 * sizes, and how far an alert's height is fitted to its message. The tests that measure sizes set
 * the screen before they load a form, because loading lays it out for the screen in force at that
 * moment. RectOf then reads the finished rectangles: a control's position counts from its form, a
 * form's from the screen. FORM_CountCollisions tells whether a layout fits.
 */
#include <gtest/gtest.h>

#include "form_fixture.h"
#include "gui/form/formexpr.h"
#include "gui/layout/formcollide.h"
#include "gui/layout/formfit.h"
#include "gui/layout/formlayout.h"
#include "gui/layout/formsizes.h"

namespace {

// A missing control gives -1 in all four places, so comparing it with a real size fails as an
// ordinary expectation instead of dereferencing null.
FormRect RectOf(const FormControl* control) {
  if (!control) return FormRect{-1, -1, -1, -1};
  const FormGeometry& g = control->geometry;
  return FormRect{g.value[FORM_X], g.value[FORM_Y], g.value[FORM_W], g.value[FORM_H]};
}

FormRect RectOf(const Form& form) {
  const FormGeometry& g = form.geometry;
  return FormRect{g.value[FORM_X], g.value[FORM_Y], g.value[FORM_W], g.value[FORM_H]};
}

// SetUp uses up one form sequence number, which gives the forms loaded afterwards a title bar. A
// test that needs number 1 has to restart the forms module, as the last one does.
class FormLayoutTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    StartWithFile(TestFormsFolder() / "layout_cases.res");
    // The first form of the program has no title bar; these are later ones.
    GUI_FormSequenceNext();
  }
};

TEST_F(FormLayoutTest, NumbersAboveOneAreUnitsOfTheReferenceScreen) {
  Screen(240, 320);
  LoadedForm loaded(FCC("FORM"), FCC("lGeo"));
  ASSERT_EQ(loaded.error, ERR_NONE);
  const Form& form = *loaded.form;
  EXPECT_EQ(RectOf(Find(form, FCC("One+"))).x, RectOf(Find(form, FCC("Plai"))).x + 1) << "1 is one pixel";
  // A unit is U / 256 pixels, so 150 units are 150 * 384 / 256 = 225 here and 150 * 512 / 256 =
  // 300 on the larger screen below. By the same rule the 20 units of Cond come to 30 and 40.
  EXPECT_EQ(RectOf(Find(form, FCC("Wide"))).w, 225) << "150 units at U 384";
  EXPECT_EQ(RectOf(Find(form, FCC("Cond"))).w, 30) << "the parent is wider than 150 units: 20 units";
  EXPECT_EQ(RectOf(Find(form, FCC("NoTg"))).x, 15) << "a reference to a control that is not there is left out";
  EXPECT_EQ(RectOf(Find(form, FCC("NoTg"))).w, 45);
  const FormRect wide = RectOf(Find(form, FCC("Wide")));
  // Rel1 hangs on the finished rectangle of Wide: it starts 2 * 384 / 256 = 3 pixels past the
  // right edge and shares its top.
  EXPECT_EQ(RectOf(Find(form, FCC("Rel1"))).x, wide.x + wide.w + FORM_Units(2, 384));
  EXPECT_EQ(RectOf(Find(form, FCC("Rel1"))).y, wide.y);
  EXPECT_TRUE(Find(form, FCC("Hidn"))->flags & CTL_FLAG_HIDDEN) << "a failed Show hides the control";
  EXPECT_FALSE(Find(form, FCC("Wide"))->flags & CTL_FLAG_HIDDEN);

  Screen(480, 640);
  LoadedForm large(FCC("FORM"), FCC("lGeo"));
  EXPECT_EQ(RectOf(Find(*large.form, FCC("Wide"))).w, 300) << "150 units at U 512";
  EXPECT_EQ(RectOf(Find(*large.form, FCC("Cond"))).w, 40);
}

TEST_F(FormLayoutTest, AButtonRowThatWouldOverflowWraps) {
  Screen(240, 320);
  LoadedForm loaded(FCC("FORM"), FCC("lRow"));
  ASSERT_EQ(loaded.error, ERR_NONE);
  const Form& form = *loaded.form;
  const FormRect first = RectOf(Find(form, FCC("But1")));
  const FormRect second = RectOf(Find(form, FCC("But2")));
  EXPECT_EQ(second.y, first.y) << "the second button fits beside the first";
  EXPECT_GT(second.x, first.x + first.w);
  int rows = 1;
  FormRect before = second;
  // Each button is compared with the one before it, so the test does not fix whether the row
  // breaks at But3, at But4 or at both. A break shows as a larger y, and the button must then
  // return to the x of But1.
  for (FourCharCode tag : {FCC("But3"), FCC("But4")}) {
    const FormRect button = RectOf(Find(form, tag));
    EXPECT_LE(button.x + button.w, form.geometry.value[FORM_W]);
    if (button.y > before.y) {
      ++rows;
      EXPECT_GE(button.y, before.y + before.h) << "a wrapped button starts a row below";
      EXPECT_EQ(button.x, first.x);
    }
    before = button;
  }
  EXPECT_GT(rows, 1);
  EXPECT_EQ(FORM_CountCollisions(form, false), 0);

  Screen(640, 480);
  LoadedForm wide(FCC("FORM"), FCC("lRow"));
  EXPECT_EQ(RectOf(Find(*wide.form, FCC("But4"))).y, RectOf(Find(*wide.form, FCC("But1"))).y) << "one row";
}

TEST_F(FormLayoutTest, AutomaticSizesFollowTheTexts) {
  Screen(480, 640);
  LoadedForm loaded(FCC("FORM"), FCC("lAut"));
  ASSERT_EQ(loaded.error, ERR_NONE);
  const Form& form = *loaded.form;
  const int32_t units = GUI_UnitScale();
  // The inner gap of a modal form at its spacing scale.
  const int32_t gap = form.scale < 100 ? 4 * form.scale / 100 : 4 + 2 * (form.scale - 100) / 100;
  const FormRect label = RectOf(Find(form, FCC("Labl")));
  const FormRect check = RectOf(Find(form, FCC("Chek")));
  const FormRect field = RectOf(Find(form, FCC("Feld")));
  const FormRect list = RectOf(Find(form, FCC("List")));
  EXPECT_EQ(label.w, FORM_WidestText(*Find(form, FCC("Labl")))) << "a label shrinks to its text";
  EXPECT_EQ(check.w, FORM_WidestText(*Find(form, FCC("Chek"))) + FORM_Units(15, units)) << "room for the box";
  EXPECT_GE(check.h, FORM_Units(11, units));
  // The last pixel column before the form's edge is kept free in addition to the gap. At scale 50
  // the gap is 4 * 50 / 100 = 2, so the field ends at the form's width minus 3; at scale 150 it is
  // 4 + 2 * 50 / 100 = 5.
  EXPECT_EQ(field.x + field.w, form.geometry.value[FORM_W] - 1 - gap) << "a field fills to the right";
  EXPECT_EQ(list.h, 3 * TXT_LineHeight(0)) << "a line per row";
  EXPECT_GT(label.y, form.titleHeight - 1) << "below the title bar";
  EXPECT_GE(check.y, label.y + label.h) << "each below the one before";
  const FormRect right = RectOf(Find(form, FCC("Rght")));
  EXPECT_EQ(right.x + right.w, form.geometry.value[FORM_W] - 1 - gap) << "right-anchored at the edge";
  EXPECT_EQ(right.y + right.h, form.geometry.value[FORM_H] - 1 - gap) << "and at the bottom";
  const FormRect centred = RectOf(Find(form, FCC("Cntr")));
  // Halving an odd width drops half a pixel on either side of the comparison, hence the tolerance
  // of one.
  EXPECT_LE(std::abs(centred.x + centred.w / 2 - form.geometry.value[FORM_W] / 2), 1);
}

TEST_F(FormLayoutTest, FormsAreCentredOnWideScreensAndStandAtTheBottomOfNarrowOnes) {
  Screen(240, 320);
  LoadedForm narrow(FCC("ALRT"), FCC("aRem"));
  ASSERT_EQ(narrow.error, ERR_NONE);
  const FormRect small = RectOf(*narrow.form);
  EXPECT_EQ(small.y + small.h, 320 - 4) << "room for the frame below";
  Screen(640, 480);
  LoadedForm wide(FCC("ALRT"), FCC("aRem"));
  const FormRect large = RectOf(*wide.form);
  EXPECT_LE(std::abs((large.x + large.w / 2) - 320), 1);
  EXPECT_LE(std::abs((large.y + large.h / 2) - 240), 1);
  LoadedForm big(FCC("FORM"), FCC("lBig"));
  // At two pixels per unit the limit is 480 x 400. Centring that on 640 x 480 leaves (640 - 480) /
  // 2 = 80 at the left and (480 - 400) / 2 = 40 at the top.
  EXPECT_EQ(RectOf(*big.form).w, 480) << "a modal form is at most 240 x 200 units";
  EXPECT_EQ(RectOf(*big.form).h, 400);
  EXPECT_EQ(RectOf(*big.form).x, 80);
  EXPECT_EQ(RectOf(*big.form).y, 40);
}

TEST_F(FormLayoutTest, CollisionsCountBordersAndNeighboursButNotOverlappingControls) {
  Screen(480, 640);
  LoadedForm loaded(FCC("FORM"), FCC("lHit"));
  ASSERT_EQ(loaded.error, ERR_NONE);
  EXPECT_EQ(FORM_CountCollisions(*loaded.form, false), 2) << "Hit1 with Hit2, Edge with the border";
  // With true the same form counts 1 instead of 2, so that mode answers whether anything collides,
  // not how much. The fitted-height test below uses it in this way.
  EXPECT_EQ(FORM_CountCollisions(*loaded.form, true), 1);
  EXPECT_EQ(loaded->scale, 0) << "no scale helps: shown at 0";
}

TEST_F(FormLayoutTest, AnAlertGrowsUntilItsMessageFitsButNeverPastTheScreen) {
  for (auto [width, height] : {std::pair{240, 320}, {320, 480}, {480, 640}, {640, 480}}) {
    Screen(width, height);
    // A fitted alert must leave 20 units of the screen's height free: on 240 x 320 that is 30
    // pixels, so 290 is the most it may take.
    const int32_t highest = height - FORM_Units(20, GUI_UnitScale());
    LoadedForm shortOne(FCC("ALRT"), FCC("aRem"));
    LoadedForm longOne(FCC("ALRT"), FCC("lLng"));
    ASSERT_EQ(longOne.error, ERR_NONE);
    EXPECT_EQ(FORM_CountCollisions(*longOne.form, false), 0) << width << "x" << height;
    EXPECT_GT(longOne->geometry.value[FORM_H], shortOne->geometry.value[FORM_H]);
    EXPECT_LE(longOne->geometry.value[FORM_H], highest);
    // No collision count is expected of this one, since its text cannot fit. Only the screen's
    // height bounds it, not the tighter limit above.
    LoadedForm huge(FCC("ALRT"), FCC("lHug"));
    EXPECT_LE(huge->geometry.value[FORM_H], height) << "a message that never fits keeps the automatic height";
  }
}

TEST_F(FormLayoutTest, TheFittedHeightIsTheSmallestThatFits) {
  Screen(240, 320);
  LoadedForm loaded(FCC("ALRT"), FCC("lLng"));
  ASSERT_EQ(loaded.error, ERR_NONE);
  Form& form = *loaded.form;
  const int32_t height = form.geometry.value[FORM_H];
  const int32_t width = form.geometry.value[FORM_W];
  // Scale and width stay as the load chose them, so the lost height is the only possible cause of
  // a collision. The fitted height is thereby shown to be minimal to within seven pixels, not to
  // the exact pixel.
  FORM_Relayout(&form, form.scale, width, height - 7);
  EXPECT_GT(FORM_CountCollisions(form, true), 0) << "seven pixels less no longer fits";
}

TEST_F(FormLayoutTest, AFormIsLaidOutAgainForANewScreen) {
  Screen(240, 320);
  LoadedForm loaded(FCC("ALRT"), FCC("aRem"));
  ASSERT_EQ(loaded.error, ERR_NONE);
  const int32_t narrowWidth = loaded->geometry.value[FORM_W];
  Screen(640, 480);
  // The loaded form keeps its old geometry when the screen changes; this call lays out the same
  // object again without reading the resource a second time.
  FORM_LayoutForScreen(loaded.form);
  EXPECT_GT(loaded->geometry.value[FORM_W], narrowWidth);
  EXPECT_EQ(FORM_CountCollisions(*loaded.form, false), 0);
}

TEST_F(FormLayoutTest, TheFirstFormHasNoTitleBar) {
  // Restarting the forms module sets the sequence back, undoing the number that SetUp used up, so
  // the next form loaded is number 1.
  KOBL_Stop(KOBL_FORMS);
  ASSERT_EQ(GUI_Start(KOBL_FORMS), ERR_NONE);
  LoadedForm first(FCC("FORM"), FCC("lAut"));
  LoadedForm second(FCC("FORM"), FCC("lAut"));
  EXPECT_EQ(first->sequence, 1);
  EXPECT_EQ(first->titleHeight, 1);
  EXPECT_GT(second->titleHeight, 1);
}

}  // namespace
