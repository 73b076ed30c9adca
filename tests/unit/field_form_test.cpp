// Text fields on a running form: the focus, keys through the focused
// field, the form's one undo copy, the clipboard, the commands, the pen,
// scrolling and the drawing into the form's surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "graphics/color.h"
#include "graphics/pixels.h"
#include "gallery.h"
#include "gui/controls/field.h"
#include "gui/form/formrun.h"
#include "machine/sysclipboard.h"
#include "machine/system.h"
#include "txt_fixture.h"

namespace {

constexpr int16_t kFormWidth = 200, kFormHeight = 200;
constexpr uint32_t kLeft = FCC("MVLF"), kRight = FCC("MVRT");

// The command numbers FIELD_Command takes. Its last two arguments depend on the command: kGet
// takes two pointers to fill, kSet two positions, kInsert a pointer to text and kOptions a set of
// bits.
enum : int32_t { kCut = 1, kCopy = 2, kPaste = 3, kSelectAll = 4, kUndo = 5, kGet = 11, kSet = 12, kInsert = 13,
                 kDelete = 14, kOptions = 15, kSaveUndo = 27 };

// Starts from zeroes, so flags are clear and no owner is set until SetUp does so. The limit is
// high enough that only tests which lower maxChars meet it.
FormControl Control(FourCharCode kind, int32_t x, int32_t y, int32_t w, int32_t h) {
  FormControl control{};
  control.kind = kind;
  control.geometry.value = {x, y, w, h};
  control.maxChars = 32767;
  control.mx = control.my = 1;
  return control;
}

// A form of two one-line fields, a multi-line field of three rows and a
// label, with its surface.
class FieldFormTest : public TxtTest {
 protected:
  void SetUp() override {
    TxtTest::SetUp();
    // A fatal assertion leaves only the function it stands in, so the base's SetUp can fail and
    // still return here. Going on would measure a line height without what the base should have
    // prepared.
    if (HasFatalFailure()) return;
    line_ = TXT_LineHeight(0);
    form_.geometry.value = {0, 0, kFormWidth, kFormHeight};
    // The controls are stacked with four pixels between them, and their places follow from the
    // font's line height. Tests that use fixed pen positions such as y = 12 rely on the first
    // field starting at y = 10.
    form_.controls.push_back(Control(FCC("FELD"), 10, 10, 100, line_));
    form_.controls.push_back(Control(FCC("FELD"), 10, 14 + line_, 100, line_));
    form_.controls.push_back(Control(FCC("FELD"), 10, 18 + 2 * line_, 100, 3 * line_));
    form_.controls[2].flags = CTL_FLAG_MULTI_LINE;
    form_.controls.push_back(Control(FCC("LABL"), 10, 22 + 5 * line_, 100, line_));
    for (FormControl& control : form_.controls) control.owner = &form_;
    // -1 means none, as 0 would name the first control.
    form_.focused = form_.selected = form_.undoControl = -1;
    form_.surface = White(kFormWidth, kFormHeight, 16);
  }

  // Points into the vector, so it is good only as long as no control is added to the form.
  FormControl* Field(size_t index) { return &form_.controls[index]; }
  std::string Text(size_t index) { return form_.controls[index].texts.empty() ? "" : form_.controls[index].texts[0]; }

  void Type(size_t index, const std::string& text) {
    // Every character must be accepted, so the field needs the focus first. The cast keeps
    // characters from 0x80 up as 128 to 255 where char is signed; widened directly they would turn
    // into huge key codes.
    for (const char c : text) EXPECT_TRUE(FIELD_Key(&form_, Field(index), uint8_t(c), 0)) << c;
  }

  std::pair<int32_t, int32_t> Selection(size_t index) {
    // -1 is no valid position, so a command that fills in nothing cannot pass for an empty
    // selection at 0.
    int32_t start = -1, end = -1;
    EXPECT_EQ(FIELD_Command(&form_, Field(index), kGet, intptr_t(&start), intptr_t(&end)), 0);
    return {start, end};
  }

  void Select(size_t index, int32_t start, int32_t end) {
    EXPECT_EQ(FIELD_Command(&form_, Field(index), kSet, start, end), 0);
  }

  // Writes the text behind the field's back, as a program would: it takes no undo copy, adjusts no
  // selection and draws nothing.
  void SetText(size_t index, const std::string& text) { form_.controls[index].texts = {text}; }

  static void PutOnClipboard(const std::vector<WideChar>& text) {
    ASSERT_TRUE(SYS_ClipboardSet(text.data(), text.size()));
  }

  static std::vector<WideChar> Clipboard() {
    std::vector<WideChar> text(64);
    // Cuts the buffer to the number of units the clipboard returned; the tests' texts are far
    // shorter than 64.
    text.resize(SYS_ClipboardGet(text.data(), text.size()));
    return text;
  }

  // The field's pixels, row by row.
  std::vector<uint32_t> Pixels(size_t index) {
    const FormRect r{form_.controls[index].geometry.value[0], form_.controls[index].geometry.value[1],
                     form_.controls[index].geometry.value[2], form_.controls[index].geometry.value[3]};
    std::vector<uint32_t> pixels;
    for (int32_t y = r.y; y < r.y + r.h; ++y) {
      for (int32_t x = r.x; x < r.x + r.w; ++x) pixels.push_back(At(form_.surface, x, y));
    }
    return pixels;
  }

  int32_t CountOf(size_t index, uint32_t color) {
    // The surface has 16 bits per pixel, so a color must be converted the same way before the two
    // can be compared.
    const uint32_t pixel = GFX_ColorToPixel(color, 16);
    int32_t count = 0;
    for (const uint32_t value : Pixels(index)) count += value == pixel;
    return count;
  }

  Form form_{};
  int32_t line_ = 0;
};

TEST_F(FieldFormTest, KeysReachOnlyTheFocusedEditableField) {
  // False hands the key back to the caller. That is how Tab, Enter and a caret key with nowhere to
  // go can serve the form's own navigation.
  EXPECT_FALSE(FIELD_Key(&form_, Field(0), 'a', 0)) << "not focused";
  FIELD_Focus(&form_, Field(0), 1);
  EXPECT_EQ(form_.focused, 0);
  EXPECT_TRUE(FIELD_Key(&form_, Field(0), 'a', 0));
  EXPECT_FALSE(FIELD_Key(&form_, Field(0), 9, 0)) << "Tab moves on in a one-line field";
  EXPECT_FALSE(FIELD_Key(&form_, Field(0), 13, 0));
  EXPECT_FALSE(FIELD_Key(&form_, Field(0), kRight, 0)) << "nowhere to go: the form's navigation";
  EXPECT_FALSE(FIELD_Key(&form_, Field(1), 'b', 0)) << "the other field has no focus";
  Field(0)->flags |= CTL_FLAG_NOT_EDITABLE;
  EXPECT_FALSE(FIELD_Key(&form_, Field(0), 'c', 0));
  // Cleared before the next flag is set, so that hiding alone has to refuse the key.
  Field(0)->flags &= ~CTL_FLAG_NOT_EDITABLE;
  Field(0)->flags |= CTL_FLAG_HIDDEN;
  EXPECT_FALSE(FIELD_Key(&form_, Field(0), 'c', 0));
  EXPECT_EQ(Text(0), "a");
  EXPECT_FALSE(FIELD_Key(&form_, Field(3), 'c', 0)) << "a label is no field";
}

TEST_F(FieldFormTest, EnterInAMultiLineFieldBreaksTheLine) {
  FIELD_Focus(&form_, Field(2), 1);
  Type(2, "ab\rc");
  EXPECT_EQ(Text(2), "ab\nc");
}

TEST_F(FieldFormTest, FocusTakesTheFocusFromTheFieldThatHadIt) {
  FIELD_Focus(&form_, Field(0), 1);
  FIELD_Focus(&form_, Field(1), 1);
  EXPECT_EQ(form_.focused, 1);
  EXPECT_FALSE(Field(0)->field->caretShown);
  // Mode 0 drops the focus, but only for the field that has it; otherwise a late call for the old
  // field would take it from the new one.
  FIELD_Focus(&form_, Field(0), 0);
  EXPECT_EQ(form_.focused, 1) << "dropping the focus of a field without it changes nothing";
  FIELD_Focus(&form_, Field(1), 0);
  EXPECT_EQ(form_.focused, -1);
}

struct FocusCase {
  int32_t start, end;
  int32_t mode;
  int32_t wantStart, wantEnd;
};

// FieldFormTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second copy of that base.
class FieldFocusModeTest : public FieldFormTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FieldFocusModeTest, SetsTheSelection) {
  const FocusCase& c = GetParam();
  SetText(0, "abcd");
  // Set after the text, since the selection is clamped to the text's length.
  Select(0, c.start, c.end);
  FIELD_Focus(&form_, Field(0), c.mode);
  EXPECT_EQ(Selection(0), std::make_pair(c.wantStart, c.wantEnd));
  EXPECT_EQ(form_.focused, 0);
}

// Mode 1 keeps the selection, 2 collapses it to its start, 5 to its end, and 3 selects everything.
// Mode 4 selects everything too, from a selection or from a caret inside the text, but leaves a
// caret that already stands at the end, as in {4, 4}.
INSTANTIATE_TEST_SUITE_P(Modes, FieldFocusModeTest,
                         ::testing::Values(FocusCase{1, 3, 1, 1, 3}, FocusCase{1, 3, 2, 1, 1}, FocusCase{1, 3, 3, 0, 4},
                                           FocusCase{1, 3, 4, 0, 4}, FocusCase{2, 2, 4, 0, 4},
                                           FocusCase{4, 4, 4, 4, 4}, FocusCase{1, 3, 5, 3, 3}));

// The copy is taken before the first character of the run and not renewed by the next ones. Undo
// swaps text and copy, which is why a second undo brings the change back, caret included.
TEST_F(FieldFormTest, ARunOfTypingIsUndoneAsOneStep) {
  FIELD_Focus(&form_, Field(0), 1);
  Type(0, "abc");
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kUndo, 0, 0), 0);
  EXPECT_EQ(Text(0), "");
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kUndo, 0, 0), 0);
  EXPECT_EQ(Text(0), "abc") << "a second undo restores the change";
  EXPECT_EQ(Selection(0), std::make_pair(3, 3));
}

TEST_F(FieldFormTest, MovingTheCaretStartsANewStep) {
  FIELD_Focus(&form_, Field(0), 1);
  Type(0, "ab");
  // The caret key ends the run, so 'x' takes a new copy: "ab" with the caret at 1. Undo goes back
  // to that and not to the empty text.
  ASSERT_TRUE(FIELD_Key(&form_, Field(0), kLeft, 0));
  Type(0, "xy");
  EXPECT_EQ(Text(0), "axyb");
  FIELD_Command(&form_, Field(0), kUndo, 0, 0);
  EXPECT_EQ(Text(0), "ab");
  EXPECT_EQ(Selection(0), std::make_pair(1, 1));
}

TEST_F(FieldFormTest, TypingOverASelectionIsAStepOfItsOwn) {
  FIELD_Focus(&form_, Field(0), 1);
  Type(0, "abc");
  FIELD_Command(&form_, Field(0), kSelectAll, 0, 0);
  // This would otherwise continue the run of "abc". Replacing a selection starts a step, and the
  // copy keeps the selection along with the text, so 0 to 3 is selected again after the undo.
  Type(0, "z");
  FIELD_Command(&form_, Field(0), kUndo, 0, 0);
  EXPECT_EQ(Text(0), "abc");
  EXPECT_EQ(Selection(0), std::make_pair(0, 3));
}

TEST_F(FieldFormTest, UndoAfterCut) {
  SetText(0, "hello");
  // The field never gets the focus here: commands act on the field they are given, whereas keys
  // need the focused one.
  Select(0, 0, 2);
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kCut, 0, 0), 0);
  EXPECT_EQ(Text(0), "llo");
  EXPECT_EQ(Clipboard(), (std::vector<WideChar>{'h', 'e'}));
  FIELD_Command(&form_, Field(0), kUndo, 0, 0);
  EXPECT_EQ(Text(0), "hello");
  EXPECT_EQ(Selection(0), std::make_pair(0, 2));
  FIELD_Command(&form_, Field(0), kUndo, 0, 0);
  EXPECT_EQ(Text(0), "llo");
}

TEST_F(FieldFormTest, UndoAfterPasteAndAfterTypingOnFromIt) {
  PutOnClipboard({'X', 'Y'});
  FIELD_Focus(&form_, Field(0), 1);
  Type(0, "ab");
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kPaste, 0, 0), 0);
  Type(0, "c");
  EXPECT_EQ(Text(0), "abXYc");
  FIELD_Command(&form_, Field(0), kUndo, 0, 0);
  EXPECT_EQ(Text(0), "abXY") << "typing after a paste is a step of its own";
  // This undo goes forward again to "abXYc" and the next one back to "abXY". The state before the
  // paste was given up when 'c' took its copy.
  FIELD_Command(&form_, Field(0), kUndo, 0, 0);
  FIELD_Command(&form_, Field(0), kUndo, 0, 0);
  EXPECT_EQ(Text(0), "abXY") << "one copy: undo toggles between the last two states";
}

TEST_F(FieldFormTest, UndoAppliesOnlyToTheFieldItsCopyCameFrom) {
  FIELD_Focus(&form_, Field(0), 1);
  Type(0, "ab");
  SetText(1, "keep");
  // Answers 0, as the command itself is valid, but the form's copy belongs to field 0. It is
  // neither applied here nor lost, so field 0 can still undo afterwards.
  EXPECT_EQ(FIELD_Command(&form_, Field(1), kUndo, 0, 0), 0);
  EXPECT_EQ(Text(1), "keep");
  EXPECT_EQ(Text(0), "ab");
  EXPECT_EQ(form_.undoControl, 0);
  FIELD_Command(&form_, Field(0), kUndo, 0, 0);
  EXPECT_EQ(Text(0), "");
}

TEST_F(FieldFormTest, TypingInAnotherFieldTakesTheCopy) {
  FIELD_Focus(&form_, Field(0), 1);
  Type(0, "ab");
  FIELD_Focus(&form_, Field(1), 1);
  Type(1, "x");
  FIELD_Focus(&form_, Field(0), 1);
  // Field 1 owns the copy by now, so 'c' cannot join the earlier run in this field and takes a
  // copy of "ab". Without the check of the owner, undo would have no text of this field to return
  // to.
  Type(0, "c");
  EXPECT_EQ(form_.undoControl, 0);
  FIELD_Command(&form_, Field(0), kUndo, 0, 0);
  EXPECT_EQ(Text(0), "ab") << "back in the first field, its typing is a new step";
  EXPECT_EQ(Text(1), "x");
}

TEST_F(FieldFormTest, SavedCopyAndDeleteSelection) {
  SetText(0, "abcdef");
  // Since SetText takes no copy, a program that wants its change to be undoable saves one first.
  // The delete further down takes its own copy, so its undo restores "abcdef" as well.
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kSaveUndo, 0, 0), 0);
  SetText(0, "changed by the program");
  FIELD_Command(&form_, Field(0), kUndo, 0, 0);
  EXPECT_EQ(Text(0), "abcdef");
  Select(0, 1, 3);
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kDelete, 0, 0), 0);
  EXPECT_EQ(Text(0), "adef");
  FIELD_Command(&form_, Field(0), kUndo, 0, 0);
  EXPECT_EQ(Text(0), "abcdef");
}

TEST_F(FieldFormTest, PasteObeysMaxCharsAndTheNumericFilter) {
  Field(0)->flags |= CTL_FLAG_NUMERIC;
  Field(0)->maxChars = 4;
  SetText(0, "1");
  Select(0, 1, 1);
  // The filter leaves "23456" and the limit of 4 has room for three behind "1", so the field ends
  // as "1234".
  PutOnClipboard({'2', 'a', '3', ' ', '4', '5', '6'});
  FIELD_Command(&form_, Field(0), kPaste, 0, 0);
  EXPECT_EQ(Text(0), "1234");
  EXPECT_EQ(Selection(0), std::make_pair(4, 4));
  FIELD_Command(&form_, Field(0), kPaste, 0, 0);
  EXPECT_EQ(Text(0), "1234") << "a full field takes nothing";
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kInsert, intptr_t("9"), 0), 0);
  EXPECT_EQ(Text(0), "1234") << "insert obeys the same limit";
}

TEST_F(FieldFormTest, PasteIntoAOneLineFieldDropsLineBreaks) {
  PutOnClipboard({'a', '\r', '\n', 'b', '\t', 'c'});
  FIELD_Command(&form_, Field(0), kPaste, 0, 0);
  EXPECT_EQ(Text(0), "abc");
  // The same clipboard keeps its line feed and tab in the multi-line field, but the carriage
  // return is dropped in both.
  FIELD_Command(&form_, Field(2), kPaste, 0, 0);
  EXPECT_EQ(Text(2), "a\nb\tc");
}

TEST_F(FieldFormTest, ClipboardRoundTripKeepsTheEuroAndTheBullet) {
  SetText(0, "5\x80 \x95\xE9");
  FIELD_Command(&form_, Field(0), kSelectAll, 0, 0);
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kCopy, 0, 0), 0);
  // The clipboard holds 16-bit units, so the bytes 0x80 and 0x95 leave as U+20AC and U+2022 and
  // have to come back as the same bytes.
  EXPECT_EQ(Clipboard(), (std::vector<WideChar>{'5', 0x20AC, ' ', 0x2022, 0xE9}));
  FIELD_Command(&form_, Field(1), kPaste, 0, 0);
  EXPECT_EQ(Text(1), "5\x80 \x95\xE9");
  PutOnClipboard({0x4E2D, 'x'});
  // The first paste left the caret behind its text, so this one appends. The character the 8-bit
  // text lacks arrives as '?'.
  FIELD_Command(&form_, Field(1), kPaste, 0, 0);
  EXPECT_EQ(Text(1), "5\x80 \x95\xE9?x");
}

TEST_F(FieldFormTest, NotEditableFieldsRefuseChangesButCopy) {
  SetText(0, "fixed");
  Field(0)->flags |= CTL_FLAG_NOT_EDITABLE;
  // Selecting and copying change no text, so a field that is not editable allows both. The four
  // commands that would change it answer -1.
  FIELD_Command(&form_, Field(0), kSelectAll, 0, 0);
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kCut, 0, 0), -1);
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kPaste, 0, 0), -1);
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kInsert, intptr_t("x"), 0), -1);
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kDelete, 0, 0), -1);
  EXPECT_EQ(Text(0), "fixed");
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kCopy, 0, 0), 0);
  EXPECT_EQ(Clipboard().size(), 5u);
  EXPECT_FALSE(FIELD_PenDown(&form_, Field(0), 20, 12));
}

TEST_F(FieldFormTest, CommandsRefuseWhatIsNoField) {
  EXPECT_EQ(FIELD_Command(&form_, Field(3), kSelectAll, 0, 0), -1);
  EXPECT_EQ(FIELD_Command(&form_, nullptr, kSelectAll, 0, 0), -1);
  EXPECT_EQ(FIELD_Command(nullptr, Field(0), kSelectAll, 0, 0), -1);
  // Not in the form's list and without an owner, so its kind alone does not make it a field of
  // this form.
  FormControl stray = Control(FCC("FELD"), 0, 0, 10, 10);
  EXPECT_EQ(FIELD_Command(&form_, &stray, kSelectAll, 0, 0), -1) << "a field of no form";
  EXPECT_EQ(FIELD_Command(&form_, Field(0), 99, 0, 0), -1);
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kInsert, 0, 0), -1) << "insert without text";
}

TEST_F(FieldFormTest, SelectionIsClampedAndKeptWithinAShorterText) {
  SetText(0, "abcd");
  Select(0, 9, -2);
  EXPECT_EQ(Selection(0), std::make_pair(0, 4));
  // The stored selection is still 0 to 4 at this point. It is cut to the new length when it is
  // next asked for, which keeps a text changed directly from leaving positions beyond its end.
  SetText(0, "ab");
  EXPECT_EQ(Selection(0), std::make_pair(0, 2));
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kGet, 0, 0), 0) << "no outputs";
}

TEST_F(FieldFormTest, InsertReplacesTheSelection) {
  SetText(0, "abcd");
  Select(0, 1, 3);
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kInsert, intptr_t("XYZ"), 0), 0);
  EXPECT_EQ(Text(0), "aXYZd");
  EXPECT_EQ(Selection(0), std::make_pair(4, 4));
}

TEST_F(FieldFormTest, OptionsSetAndClearTheirFlags) {
  Field(0)->flags |= CTL_FLAG_MULTI_LINE;
  // The argument describes all four options at once: bits that are set turn their flags on, bits
  // that are missing turn theirs off. The second call therefore clears underlined and numeric,
  // while the multi-line flag, which is no option, survives both.
  EXPECT_EQ(FIELD_Command(&form_, Field(0), kOptions, 1 | 4, 0), 0);
  EXPECT_EQ(Field(0)->flags, CTL_FLAG_MULTI_LINE | CTL_FLAG_UNDERLINED | CTL_FLAG_NUMERIC);
  FIELD_Command(&form_, Field(0), kOptions, 2 | 8, 0);
  EXPECT_EQ(Field(0)->flags, CTL_FLAG_MULTI_LINE | CTL_FLAG_NO_TAP | CTL_FLAG_NOT_EDITABLE);
}

TEST_F(FieldFormTest, PenPlacesTheCaretAndDragsASelection) {
  SetText(0, "abcdef");
  ASSERT_TRUE(FIELD_PenDown(&form_, Field(0), 105, 12));
  EXPECT_EQ(form_.focused, 0);
  EXPECT_EQ(Selection(0), std::make_pair(6, 6)) << "right of the text: at its end";
  // The pen is left of the field, which starts at x = 10; the position is clamped to the line's
  // start. The anchor stays where the pen went down, at 6, so the drag selects 0 to 6.
  FIELD_PenTrack(&form_, Field(0), 0, 12);
  EXPECT_EQ(Selection(0), std::make_pair(0, 6));
  ASSERT_TRUE(FIELD_PenDown(&form_, Field(0), 11, 12));
  EXPECT_EQ(Selection(0), std::make_pair(0, 0));
  Field(0)->flags |= CTL_FLAG_NO_TAP;
  EXPECT_FALSE(FIELD_PenDown(&form_, Field(0), 50, 12));
}

TEST_F(FieldFormTest, PenOnASelectAllFieldSelectsEverything) {
  SetText(0, "abcdef");
  Field(0)->flags |= CTL_FLAG_SELECT_ALL;
  ASSERT_TRUE(FIELD_PenDown(&form_, Field(0), 30, 12));
  EXPECT_EQ(Selection(0), std::make_pair(0, 6));
  // One pixel of movement is not yet a drag. If it were, the jitter of an ordinary tap would
  // replace the full selection at once.
  FIELD_PenTrack(&form_, Field(0), 31, 12);
  EXPECT_EQ(Selection(0), std::make_pair(0, 6)) << "a tap that hardly moves keeps it";
}

TEST_F(FieldFormTest, PenInAMultiLineFieldFindsTheLine) {
  SetText(2, "ab\ncd\nef");
  // One line height plus one pixel below the field's top lies in the second row. "ab" and its
  // break take positions 0 to 2, so the end of "cd" is 5.
  ASSERT_TRUE(FIELD_PenDown(&form_, Field(2), 105, Field(2)->geometry.value[FORM_Y] + line_ + 1));
  EXPECT_EQ(Selection(2), std::make_pair(5, 5)) << "end of the second line";
}

TEST_F(FieldFormTest, OneLineFieldScrollsToKeepTheCaretInView) {
  FIELD_Focus(&form_, Field(0), 1);
  Type(0, std::string(60, 'w'));
  CtlFieldState* state = Field(0)->field.get();
  EXPECT_GT(state->scroll, 0);
  // The caret's place on the form: the text starts at 11, one pixel inside the field's left edge,
  // and moves left by the scroll, which a one-line field counts in pixels. It must lie in the
  // field's columns 10 to 109.
  const int32_t caretX = 11 + TXT_TextWidth(&context_, Text(0).data(), int32_t(Text(0).size())) - state->scroll;
  EXPECT_GE(caretX, 10);
  EXPECT_LT(caretX, 110) << "the caret lies inside the field";
  FIELD_Command(&form_, Field(0), kSet, 0, 0);
  EXPECT_EQ(state->scroll, 0);
}

TEST_F(FieldFormTest, MultiLineFieldScrollsByLines) {
  FIELD_Focus(&form_, Field(2), 1);
  Type(2, "1\n2\n3\n4\n5");
  CtlFieldState* state = Field(2)->field.get();
  EXPECT_EQ(state->scroll, 2) << "five lines, three rows, the caret on the last";
  for (int up = 0; up < 4; ++up) ASSERT_TRUE(FIELD_Key(&form_, Field(2), FCC("MVUP"), 0));
  EXPECT_EQ(state->scroll, 0);
  EXPECT_FALSE(FIELD_Key(&form_, Field(2), FCC("MVUP"), 0));
}

TEST_F(FieldFormTest, CaretAndSelectionDraw) {
  SetText(0, "abc");
  FIELD_Paint(&form_, Field(0));
  const std::vector<uint32_t> unfocused = Pixels(0);
  EXPECT_GT(std::count(unfocused.begin(), unfocused.end(), GFX_ColorToPixel(GFX_WHITE, 16)), 0);
  EXPECT_LT(std::count(unfocused.begin(), unfocused.end(), GFX_ColorToPixel(GFX_WHITE, 16)),
            int32_t(unfocused.size())) << "the text draws";

  // Mode 5 leaves no selection, so the caret is the only thing that can differ from the unfocused
  // picture.
  FIELD_Focus(&form_, Field(0), 5);
  const std::vector<uint32_t> withCaret = Pixels(0);
  int32_t changed = 0;
  for (size_t at = 0; at < unfocused.size(); ++at) changed += unfocused[at] != withCaret[at];
  EXPECT_EQ(changed, line_) << "the caret is one column of one line";

  // The last argument is a second, and the caret toggles only when it differs from the one before.
  // The form can therefore call this as often as it likes within one second.
  FIELD_Blink(&form_, Field(0), 1);
  EXPECT_EQ(Pixels(0), unfocused) << "the blink hides it";
  FIELD_Blink(&form_, Field(0), 1);
  EXPECT_EQ(Pixels(0), unfocused) << "only a new second blinks";
  FIELD_Blink(&form_, Field(0), 2);
  EXPECT_EQ(Pixels(0), withCaret);

  // Checked before anything is selected, so the pixels counted afterwards can only come from the
  // highlight.
  EXPECT_EQ(CountOf(0, GUI_SchemeColor(21)), 0);
  FIELD_Command(&form_, Field(0), kSelectAll, 0, 0);
  EXPECT_GT(CountOf(0, GUI_SchemeColor(21)), 0) << "the selection is highlighted";
}

TEST_F(FieldFormTest, UnderlineAndMaskDraw) {
  SetText(0, "abc");
  FIELD_Paint(&form_, Field(0));
  const std::vector<uint32_t> plain = Pixels(0);
  const uint32_t underline = GFX_ColorToPixel(GUI_SchemeColor(18), 16);
  const auto underlined = [&] {
    int32_t count = 0;
    // Counts across the whole form and not just the field, so exactly 100 also shows that the line
    // does not run past the field's edges.
    for (int32_t x = 0; x < kFormWidth; ++x) count += At(form_.surface, x, 10 + line_ - 1) == underline;
    return count;
  };
  EXPECT_LT(underlined(), 100);
  FIELD_Command(&form_, Field(0), kOptions, 1, 0);
  EXPECT_EQ(underlined(), 100) << "the field's bottom row, across the field";
  // Removes the underline again, or it would be in the picture of the masked field but not in that
  // of field 1.
  FIELD_Command(&form_, Field(0), kOptions, 0, 0);
  Field(0)->flags |= CTL_FLAG_MASKED;
  FIELD_Paint(&form_, Field(0));
  EXPECT_NE(Pixels(0), plain);
  SetText(1, "\x95\x95\x95");
  FIELD_Paint(&form_, Field(1));
  // The two fields have the same size and neither has a caret or selection, so their pixels can be
  // compared one by one although they stand at different places.
  EXPECT_EQ(Pixels(0), Pixels(1)) << "masked text draws as bullets";
}

TEST_F(FieldFormTest, PaintStaysInsideTheField) {
  // Eighty wide letters are far more than 100 pixels hold, and mode 5 scrolls to their end, so
  // text is cut off at the left edge.
  SetText(0, std::string(80, 'M'));
  FIELD_Focus(&form_, Field(0), 5);
  const uint32_t white = GFX_ColorToPixel(GFX_WHITE, 16);
  for (int32_t y = 0; y < kFormHeight; ++y) {
    for (int32_t x = 0; x < kFormWidth; ++x) {
      const bool inside = x >= 10 && x < 110 && y >= 10 && y < 10 + line_;
      if (!inside) {
        // Stops at the first pixel that is wrong; going on could print a message for most of the
        // form's 40,000.
        ASSERT_EQ(At(form_.surface, x, y), white) << x << "," << y;
      }
    }
  }
}

// The fields as they draw, for people to look at:
//
//   QLM_GALLERY=build/gallery build/tests/unit_tests --gtest_filter='FieldGallery*'
using FieldGalleryTest = GalleryTest<FieldFormTest>;

TEST_F(FieldGalleryTest, CaretSelectionWrappingUnderlineAndMask) {
  SetText(0, "Caret at the end, scrolled");
  // Clamped to the end of the text, so the picture shows a field scrolled to its caret.
  Select(0, 99, 99);
  FIELD_Focus(&form_, Field(0), 5);
  SetText(1, "Select part \x80 5,00");
  Field(1)->flags |= CTL_FLAG_UNDERLINED;
  Select(1, 7, 11);
  SetText(2, "A multi-line field wraps its words, keeps\nhard breaks and underlines each row");
  // The flags are set before the selection because the kSet command draws the field; set
  // afterwards, they would be missing from the picture.
  Field(2)->flags |= CTL_FLAG_UNDERLINED;
  Select(2, 19, 40);
  SetText(3, "");
  // Turns the label into a fourth field, as the form has only three.
  Field(3)->kind = FCC("FELD");
  Field(3)->flags = CTL_FLAG_MASKED;
  SetText(3, "secret");
  // No focus or command has touched this field, so nothing has drawn it yet.
  FIELD_Paint(&form_, Field(3));
  GalleryWritePng(form_.surface, folder_ / "fields.png");
}

}  // namespace
