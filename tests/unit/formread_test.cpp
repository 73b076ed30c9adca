/*
 * Checks how the bytes of a form resource become a Form and its list of controls. Most tests load
 * forms of every_element.res through LoadedForm and compare the resulting fields. Others call
 * FORM_Read directly, to choose the read options or to hand it damaged records built in memory. A
 * Form given to FORM_Read directly must have its type set beforehand, because the record is
 * checked against it.
 */
#include <gtest/gtest.h>

#include "form_fixture.h"
#include "gui/form/formread.h"
#include "res_stream.h"

namespace {

// Overwrites four bytes with the value, highest byte first, as the record stores its numbers:
// 0x7FFF becomes 00 00 7F FF. It works on a copy, so the good record stays intact, and at() throws
// if the offset lies outside the bytes.
Bytes Patched(Bytes bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = uint8_t(value >> (24 - 8 * i));
  return bytes;
}

class FormReadTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    StartWithFile(TestFormsFolder() / "every_element.res");
  }

  // A missing control is recorded as a failure, yet the caller still gets an empty control to
  // read, so the remaining expectations run. That control is static because a reference to it is
  // returned; otherwise the reference points into the form and is valid only as long as the form
  // is.
  static const FormControl& Get(const Form& form, FourCharCode tag) {
    const FormControl* control = Find(form, tag);
    EXPECT_NE(control, nullptr);
    static const FormControl kNone{};
    return control ? *control : kNone;
  }
};

TEST_F(FormReadTest, FormLevelElementsSetTheFormsFields) {
  LoadedForm loaded(FCC("FORM"), FCC("tAll"));
  ASSERT_EQ(loaded.error, ERR_NONE);
  const Form& form = *loaded.form;
  EXPECT_EQ(form.name, FCC("tAll"));
  EXPECT_EQ(form.number, 3000);
  EXPECT_EQ(form.resourceId, 3000u);
  // The no-cache bit is masked out, so the comparison holds whether or not it is set. The other
  // options must match exactly, and an extra one fails.
  EXPECT_EQ(form.options & ~FORM_OPTION_NO_CACHE, FORM_OPTION_MODAL | FORM_OPTION_SAVE | FORM_OPTION_NO_FX |
                                                     FORM_OPTION_WARNING | FORM_OPTION_TITLE);
  EXPECT_EQ(form.title, "Every Element");
  EXPECT_EQ(form.defaultControl, FCC("OKAY"));
  // Button index 2 is therefore stored as 3, the same numbering as the item numbers of a split row
  // of buttons.
  EXPECT_EQ(form.escapeControl, 3u) << "a button index is kept as index + 1";
  EXPECT_EQ(form.menuTag, FCC("tBar"));
  EXPECT_EQ(form.menuId, 3000);
  EXPECT_EQ(form.helpTag, FCC("tHlp"));
  EXPECT_EQ(form.helpId, 3000);
  EXPECT_EQ(form.keySet, FCC("File"));
  EXPECT_EQ(form.timerMs, 5000);
  EXPECT_EQ(form.timerResult, FCC("CANC"));
  EXPECT_EQ(form.colorsGiven, (1u << FORM_COLOR_BODY) | (1u << FORM_COLOR_TITLE)) << "a bad colour is not taken";
  EXPECT_EQ(form.colors[FORM_COLOR_BODY], 0x102030u);
  EXPECT_EQ(form.colors[FORM_COLOR_TITLE], 0xA0B0C0u);
}

TEST_F(FormReadTest, ControlsKeepTheirOrderSequenceAndAttributes) {
  LoadedForm loaded(FCC("FORM"), FCC("tAll"));
  ASSERT_EQ(loaded.error, ERR_NONE);
  const Form& form = *loaded.form;
  // The list is in resource order. BTNS stands three times at the end because one element with
  // three captions has been split into three controls.
  const std::vector<FourCharCode> kinds = {
      FCC("TITL"), FCC("LABL"), FCC("BUTN"), FCC("PUSH"), FCC("CHEK"), FCC("PTRG"), FCC("LIST"), FCC("CLST"),
      FCC("FELD"), FCC("FELD"), FCC("STRG"), FCC("HOTS"), FCC("GRAF"), FCC("TABL"), FCC("FBMP"), FCC("REPT"),
      FCC("MESS"), FCC("FSTR"), FCC("PLST"), FCC("VDRG"), FCC("HDRG"), FCC("BTNS"), FCC("BTNS"), FCC("BTNS")};
  // Must stop the test on a mismatch, since the loop below indexes the controls by the length of
  // the expected list.
  ASSERT_EQ(form.controls.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(form.controls[i].kind, kinds[i]) << i;
  EXPECT_EQ(form.controls[1].sequence, 9001);

  const FormControl& ok = Get(form, FCC("OKAY"));
  EXPECT_EQ(ok.id, ok.sequence) << "Iden Auto takes the sequence number";
  EXPECT_EQ(ok.texts, std::vector<std::string>{"OK"});
  EXPECT_EQ(ok.keyLetter, 'o');
  // The position counts from 0 in the text as stored: 'o' is at 0 in OK and 'l' at 1 in Alpha. The
  // letter itself is kept in lower case, and -1 marks a text without one.
  EXPECT_EQ(ok.keyLetterAt, 0);
  EXPECT_EQ(ok.behaviour, FCC("Rtrn"));
  EXPECT_EQ(ok.target, FCC("OKAY"));
  EXPECT_EQ(ok.flags, CTL_FLAG_SILENT);
  EXPECT_EQ(ok.mx, 1);
  EXPECT_EQ(ok.geometryTokens.size(), 4u) << "Cord gets Auto Auto";

  const FormControl& push = Get(form, FCC("Pus1"));
  EXPECT_EQ(push.texts[0], "Alpha");
  EXPECT_EQ(push.keyLetter, 'l');
  EXPECT_EQ(push.keyLetterAt, 1);
  EXPECT_EQ(push.group, 2);
  EXPECT_EQ(push.value, 1) << "Slct starts selected";
  EXPECT_EQ(Get(form, FCC("Chk1")).value, 1);
  EXPECT_EQ(Get(form, FCC("Labl")).texts.size(), 2u);
  EXPECT_EQ(Get(form, FCC("Labl")).keyLetterAt, -1);

  const FormControl& trigger = Get(form, FCC("Trig"));
  EXPECT_EQ(trigger.behaviour, FCC("Lstg")) << "the form's PLST links the trigger to its list";
  EXPECT_EQ(trigger.target, 1200u);

  const FormControl& field = Get(form, FCC("Fld1"));
  EXPECT_EQ(field.maxChars, 12);
  // Compared as a whole, so a flag that is set by mistake fails just like one that is lost.
  EXPECT_EQ(field.flags, CTL_FLAG_NUMERIC | CTL_FLAG_SELECT_ALL | CTL_FLAG_UNDERLINED | CTL_FLAG_MULTI_LINE |
                             CTL_FLAG_MASKED);
  EXPECT_EQ(field.mx, 1) << "an editable field has a frame";
  EXPECT_EQ(field.tabUp, FCC("OKAY"));
  EXPECT_EQ(field.tabDown, FCC("AUTO"));
  EXPECT_EQ(field.tabLeft, FCC("Labl"));
  EXPECT_EQ(field.tabRight, FCC("Chk1"));
  const FormControl& readOnly = Get(form, FCC("Fld2"));
  EXPECT_EQ(readOnly.mx, 0);
  EXPECT_EQ(readOnly.maxChars, 32767);

  EXPECT_EQ(Get(form, FCC("Strg")).behaviour, FCC("TPck"));
  EXPECT_EQ(Get(form, FCC("Hots")).behaviour, FCC("KDwn"));
  EXPECT_EQ(Get(form, FCC("Hots")).target, 65u);
  EXPECT_EQ(Get(form, FCC("Graf")).flags, CTL_FLAG_USER_DRAWN | CTL_FLAG_INVERTED);
  EXPECT_EQ(Get(form, FCC("Tabl")).tabPage, FCC("Pag1"));
  EXPECT_TRUE(Get(form, FCC("Tabl")).flags & CTL_FLAG_HIDDEN);
  const FormControl& bitmap = Get(form, FCC("Fbmp"));
  EXPECT_EQ(bitmap.image, FCC("tBmp"));
  EXPECT_EQ(bitmap.bitmap, 3000);
  EXPECT_EQ(bitmap.flags, CTL_FLAG_NO_PREVIOUS | CTL_FLAG_OVERLAP) << "bitmaps, strings and lists are data";
  EXPECT_EQ(Get(form, FCC("Fstr")).flags, CTL_FLAG_NO_PREVIOUS | CTL_FLAG_OVERLAP);
  EXPECT_EQ(Get(form, FCC("Plst")).texts, std::vector<std::string>{"list row"}) << "a PLST among the children is a control";
  EXPECT_EQ(Get(form, FCC("Rept")).flags, CTL_FLAG_ROUNDED | CTL_FLAG_BOLD_FRAME);
  EXPECT_EQ(Get(form, FCC("Rept")).target, FCC("Fld1"));
  EXPECT_EQ(Get(form, FCC("Mess")).font, 1);
  const FormControl& drag = Get(form, FCC("Vdrg"));
  EXPECT_EQ(drag.dragMax, 100);
  EXPECT_EQ(drag.dragKnob, 10);
  EXPECT_EQ(drag.maxChars, 32767);
  const FormControl& last = Get(form, FCC("Hdrg"));
  EXPECT_EQ(last.font, 2);
  EXPECT_EQ(last.flags, CTL_FLAG_OVERLAP | CTL_FLAG_NO_FRAME | CTL_FLAG_DIALOG_SIZE | CTL_FLAG_FIXED_SIZE |
                            CTL_FLAG_RIGHT | CTL_FLAG_NO_TAP);
  EXPECT_EQ(last.behaviour, FCC("Goto"));
}

TEST_F(FormReadTest, ARowOfButtonsBecomesOneButtonPerCaption) {
  LoadedForm loaded(FCC("FORM"), FCC("tAll"));
  ASSERT_EQ(loaded.error, ERR_NONE);
  const std::vector<FormControl>& controls = loaded.form->controls;
  // The three buttons split from the row are the last controls of the form, so the row begins
  // three from the end.
  const FormControl* row = &controls[controls.size() - 3];
  const std::string captions[] = {"Delete", "Cancel", "Skip"};
  const char keys[] = {'d', 'c', 's'};
  for (int n = 0; n < 3; ++n) {
    const FormControl& button = row[n];
    EXPECT_EQ(button.item, n + 1);
    EXPECT_EQ(button.texts, std::vector<std::string>{captions[n]});
    EXPECT_EQ(button.keyLetter, keys[n]);
    // The first button keeps the row's own sequence number S, and the added ones are numbered well
    // away from it: S + 1001 and S + 1002.
    EXPECT_EQ(button.sequence, row[0].sequence + (n == 0 ? 0 : n + 1000));
    // Tab neighbours are named by item number, which is n + 1, and 0 means there is none. The
    // middle button, item 2, thus has 1 at its left and 3 at its right, while the outer two have a
    // 0 on their outer side.
    EXPECT_EQ(button.tabLeft, n == 0 ? 0u : uint32_t(n)) << "neighbours by item number";
    EXPECT_EQ(button.tabRight, n == 2 ? 0u : uint32_t(n + 2));
  }
}

TEST_F(FormReadTest, AlertsAreModalAndTheirDefaultIsTheFirstButton) {
  LoadedForm loaded(FCC("ALRT"), FCC("aRem"));
  ASSERT_EQ(loaded.error, ERR_NONE);
  EXPECT_EQ(loaded->defaultControl, 1u) << "Dflt 0 is the first button";
  EXPECT_EQ(loaded->escapeControl, 2u);
  EXPECT_TRUE(loaded->options & FORM_OPTION_MODAL);
  EXPECT_TRUE(loaded->options & FORM_OPTION_ALERT);
  EXPECT_TRUE(loaded->options & FORM_OPTION_CONFIRMATION);
}

TEST_F(FormReadTest, TheReadOptionsChooseWhatIsTaken) {
  ResRef ref = nullptr;
  // Both reads below work on these bytes, so the resource is held until after the second one.
  const uint8_t* bytes = RES_Get(&ref, FCC("FORM"), FCC("tAll"));
  ASSERT_NE(bytes, nullptr);
  Form bare{};
  bare.type = FCC("FORM");
  ASSERT_EQ(FORM_Read(&bare, bytes, RES_Size(ref), FORM_READ_CONTROLS), ERR_NONE);
  for (const FormControl& control : bare.controls) {
    EXPECT_TRUE(control.texts.empty());
    // These two flags come from the kind of the control and not from an element in the resource,
    // so they appear even when attributes are not read.
    EXPECT_EQ(control.flags & ~(CTL_FLAG_NO_PREVIOUS | CTL_FLAG_OVERLAP), 0u) << "only the data kinds' own flags";
  }
  // The full read gives 24 controls. Here the three buttons of the row remain one, which makes 24
  // - 2 = 22.
  EXPECT_EQ(bare.controls.size(), 22u) << "without texts a row of buttons stays one control";
  Form none{};
  none.type = FCC("FORM");
  // Texts belong to controls, so asking for texts without controls succeeds and leaves the list
  // empty.
  ASSERT_EQ(FORM_Read(&none, bytes, RES_Size(ref), FORM_READ_TEXTS), ERR_NONE);
  EXPECT_TRUE(none.controls.empty());
  RES_Release(&ref);
}

TEST_F(FormReadTest, AMissingResourceFailsWithMinusOne) {
  LoadedForm loaded(FCC("FORM"), FCC("None"));
  EXPECT_EQ(loaded.error, ERR_FAILED);
  EXPECT_EQ(loaded.form, nullptr);
}

// Records that lie: each fails the read, none reads outside its bytes.
TEST_F(FormReadTest, DamagedRecordsFailTheLoad) {
  const Bytes good = Elements().Number(FCC("Iden"), 5).Flag(FCC("FBeg")).Block(FCC("BUTN"), Elements().Text("OK")).Record(FCC("FORM"));
  // Offset 24 is the length of the BUTN block: 8 bytes of record header, 8 for Iden with its
  // number, 4 for FBeg and 4 for the BUTN tag come before it. The new length reaches far past the
  // end of the record.
  const Bytes lyingBlock = Patched(good, 8 + 8 + 4 + 4, 0x7FFF);
  // The record's length stands at offset 4 and does not include the 8 header bytes. The size of
  // the whole record therefore claims 8 bytes more than follow.
  const Bytes lyingRecord = Patched(good, 4, uint32_t(good.size()));
  // The four letters after the Text tag fill the block to its end, leaving no terminating zero
  // inside it.
  Bytes textWithoutEnd = Elements().Block(FCC("LABL"), Elements().Raw({'T', 'e', 'x', 't', 'a', 'b', 'c', 'd'})).Record(FCC("FORM"));
  // The last two cases are a record cut off after 6 bytes, within its 8-byte header, and a
  // well-formed record of another type than the form expects.
  const Bytes cases[] = {lyingBlock, lyingRecord, textWithoutEnd, Bytes(good.begin(), good.begin() + 6),
                         Elements().Record(FCC("ALRT"))};
  for (const Bytes& record : cases) {
    // A fresh form for each case, so nothing left by one failed read can affect the next.
    Form form{};
    form.type = FCC("FORM");
    EXPECT_EQ(FORM_Read(&form, record.data(), uint32_t(record.size()), FORM_READ_ALL), ERR_GUI_CANNOT_BUILD)
        << "case " << (&record - cases);
  }
  Form form{};
  form.type = FCC("FORM");
  // The undamaged record must still read, which shows that the failures above come from the damage
  // and not from the way the record was built.
  EXPECT_EQ(FORM_Read(&form, good.data(), uint32_t(good.size()), FORM_READ_ALL), ERR_NONE);
  EXPECT_EQ(form.controls.size(), 1u);
}

}  // namespace
