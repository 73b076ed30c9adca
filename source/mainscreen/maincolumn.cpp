/*
 * Draws and scrolls a column of account buttons on a form and answers which account a button
 * stands for. A MainColumn passed in by the caller holds the state between calls: button count,
 * offset, pressed button, running account and the minutes last drawn. MAIN_ColumnLayout has to
 * come first, since it sets the button count that drawing, scrolling and focus handling rely on.
 * Drawing reads the accounts anew from the database, turns each into a face and paints it.
 * MAIN_ColumnElapsedChanged compares the clock with the minutes the last draw recorded, which
 * tells the caller when a redraw is due.
 */
#include "mainscreen/maincolumn.h"

#include <algorithm>
#include <string>
#include <vector>

#include "accounts.h"
#include "file/dbase.h"
#include "file/fileio.h"
#include "graphics/shapes.h"
#include "graphics/text.h"
#include "gui/controls/control.h"
#include "gui/controls/ctlpaint.h"
#include "gui/form/formrun.h"
#include "gui/form/guimodule.h"
#include "gui/input/input.h"
#include "machine/strformat.h"
#include "machine/timesecs.h"
#include "prefs.h"

namespace {

constexpr FourCharCode kFirstButton = FCC("ButA");
constexpr FourCharCode kScrollUp = FCC("LsUp"), kScrollDown = FCC("LsDn");
constexpr FourCharCode kOpen = FCC("Open"), kAccounts = FCC("Conf");
constexpr FourCharCode kNoneCaption = FCC("None"), kTimeFormat = FCC("$Fmt");
constexpr char kDefaultNone[] = "(None)";
constexpr char kDefaultTimeFormat[] = "%ld:%02ld";
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr int32_t kCaptionFont = 1;
constexpr int32_t kInsetUnits = 3;
constexpr int32_t kDepthInfo = 1;
constexpr int32_t kSecondsPerMinute = 60, kMinutesPerHour = 60, kHoursPerDay = 24;
constexpr uint16_t kElapsedSize = 16;

FourCharCode ButtonTag(int32_t index) { return kFirstButton + FourCharCode(index); }

// The account a button stands for: its record index and name.
struct ColumnAccount {
  int32_t record;
  std::string name;
};

// A negative current category admits all categories, but a set hidden bit excludes an account even
// from the category now selected. With hiddenCategories 4 (binary 100), category 2 is hidden.
bool Visible(uint8_t category) {
  const AppPrefs& prefs = APP_Prefs();
  const bool inCategory = prefs.currentCategory < 0 || category == prefs.currentCategory;
  return inCategory && !((prefs.hiddenCategories >> category) & 1u);
}

// The visible accounts from the first-th on, at most limit of them (all
// with a negative limit), in database order, by the rule of
// ACCT_NthVisible; total receives the number of all visible accounts.
// One walk over the database opened once, since the column is drawn
// whenever a minute passes or a button is tapped.
std::vector<ColumnAccount> VisibleAccounts(int32_t first, int32_t limit, int32_t* total = nullptr) {
  // With first 2, limit 3 and ten visible accounts, the result holds positions 2, 3 and 4 and
  // total becomes 10. Without total the loop ends as soon as the result is full.
  std::vector<ColumnAccount> accounts;
  int32_t position = 0;
  FileRef* file = nullptr;
  if (ACCT_Open(&file) == 0) {
    const int32_t count = DB_NumRecords(file);
    const auto full = [&] { return limit >= 0 && int32_t(accounts.size()) >= limit; };
    for (int32_t index = 0; index < count && (total || !full()); ++index) {
      uint8_t category = 0;
      if (DB_GetRecordAttr(file, uint16_t(index), nullptr, &category) != ERR_NONE || !Visible(category)) continue;
      // The position must advance before the test for a full result, or total would miss the
      // accounts past the limit.
      if (position++ < first || full()) continue;
      char name[ACCT_NAME_SIZE] = {};
      // One byte of the zeroed buffer is left over, so a name without its own NUL still ends. When
      // the read fails the account is listed with an empty name, which keeps later accounts on
      // their buttons.
      const int32_t length = std::min(DB_RecordSize(file, uint16_t(index)), int32_t(ACCT_NAME_SIZE - 1));
      if (length > 0 && DB_ReadRecord(file, uint16_t(index), 0, length, name) != ERR_NONE) name[0] = '\0';
      accounts.push_back(ColumnAccount{index, name});
    }
  }
  FILE_Close(&file);
  if (total) *total = position;
  return accounts;
}

// The position of the record among the visible accounts, -1 when it is
// not one of them.
int32_t VisiblePosition(int32_t record) {
  if (record < 0) return -1;
  // Starting at 0 without a limit makes an index into the vector equal to the visible position.
  const std::vector<ColumnAccount> accounts = VisibleAccounts(0, -1);
  const auto found = std::find_if(accounts.begin(), accounts.end(),
                                  [record](const ColumnAccount& account) { return account.record == record; });
  return found == accounts.end() ? -1 : int32_t(found - accounts.begin());
}

// A page moves by one button less than the column has, so one account stays in view: five buttons
// give offsets 0, 4, 8. The minimum of 1 keeps a single button scrolling and lets the loop in
// MAIN_ColumnShowRunning advance.
int32_t Step(const MainColumn& column) { return std::max(column.buttonCount - 1, int32_t(1)); }

bool AccountsBelow(const MainColumn& column, int32_t accounts) { return column.offset + column.buttonCount < accounts; }

// Buttons with something to show: one per account from the offset, or the
// single "(None)" button without accounts.
int32_t ShownButtons(const MainColumn& column, int32_t accounts) {
  if (accounts == 0) return std::min(column.buttonCount, int32_t(1));
  // Twelve accounts at offset 8 with five buttons leave 4 to show; an offset past the last account
  // gives 0.
  return std::clamp(accounts - column.offset, int32_t(0), column.buttonCount);
}

// Whole minutes, rounded down: 119 seconds count as 1. A start later than now gives 0.
int32_t ElapsedMinutes(TimeSecs start, TimeSecs now) {
  return now > start ? int32_t((now - start) / kSecondsPerMinute) : 0;
}

std::string FormText(Form* form, FourCharCode tag, const char* fallback) {
  const char* text = CTL_GetText(CTL_Find(form, tag), 0);
  return text ? text : fallback;
}

bool LowDepth() { return GUI_SystemInfo(kDepthInfo) < 2; }

// What one button shows.
struct Face {
  uint32_t fill;
  uint32_t ink;
  std::string caption;
  CtlpAlign align;
  std::string elapsed;  // right-aligned before the caption; empty for none
};

Face NoneFace(Form* form) {
  return Face{MAIN_COLUMN_BLUE, kWhite, FormText(form, kNoneCaption, kDefaultNone), CTLP_ALIGN_CENTER, ""};
}

Face AccountFace(Form* form, const MainColumn& column, const ColumnAccount& account, TimeSecs now) {
  if (account.record == column.runningAccount) {
    char elapsed[kElapsedSize];
    const std::string format = FormText(form, kTimeFormat, kDefaultTimeFormat);
    MAIN_ColumnElapsedText(elapsed, kElapsedSize, format.c_str(), column.runningStart, now);
    return Face{MAIN_COLUMN_AMBER, kBlack, account.name, CTLP_ALIGN_LEFT, elapsed};
  }
  return Face{LowDepth() ? kBlack : MAIN_COLUMN_BLUE, kWhite, account.name, CTLP_ALIGN_LEFT, ""};
}

// The face is taken by value, so the pressed colours replace its own without changing the caller's
// copy.
void Paint(Form* form, FormControl* button, Face face, bool pressed) {
  if (!form->surface) return;
  if (pressed) {
    face.fill = MAIN_COLUMN_PRESSED;
    face.ink = kWhite;
  }
  const FormRect rect = CTLP_Rect(*button);
  // The whole rectangle gets the form's body colour first, since the rounded fill leaves the
  // corners untouched and old pixels would remain there.
  CTLP_Fill(form, rect, CTLP_BodyColor(*form));
  GFX_FillRound(form->surface, nullptr, int16_t(rect.x), int16_t(rect.y), int16_t(rect.w), int16_t(rect.h),
                int16_t(CTLP_Units(MAIN_COLUMN_RADIUS_UNITS)), face.fill, 0);
  const int32_t inset = CTLP_Units(kInsetUnits);
  FormRect text{rect.x + inset, rect.y, rect.w - 2 * inset, rect.h};
  if (!face.elapsed.empty()) {
    const int32_t width = TXT_TextWidth(nullptr, face.elapsed.c_str(), int32_t(face.elapsed.size()), DC_TAG_FONT,
                                        kCaptionFont);
    CTLP_Caption(form, face.elapsed, kCaptionFont, text, CTLP_ALIGN_RIGHT, face.ink);
    // The caption gives up the width of the time and one more inset. With a text width of 88, an
    // inset of 6 and a time 20 wide, 62 remain for the name.
    text.w -= width + inset;
  }
  CTLP_Caption(form, face.caption, kCaptionFont, text, face.align, face.ink);
  GUI_FormShowArea(form, rect.x, rect.y, rect.w, rect.h);
}

bool Shown(const FormControl* control) {
  return control && !(control->flags & (CTL_FLAG_HIDDEN | CTL_FLAG_UNUSABLE));
}

// Shows or hides without the library's own drawing: the column draws its
// buttons itself, once.
void SetShown(FormControl* control, bool shown) {
  if (!control) return;
  if (!shown) {
    if (!(control->flags & CTL_FLAG_UNUSABLE)) CTL_Hide(control);
    return;
  }
  // A button that also carries CTL_FLAG_HIDDEN stays hidden, which is why MAIN_ColumnDraw tests
  // Shown again after this call.
  control->flags &= ~CTL_FLAG_UNUSABLE;
}

void ShowScrollButtons(Form* form, const MainColumn& column, int32_t accounts) {
  FormControl* up = CTL_Find(form, kScrollUp);
  FormControl* down = CTL_Find(form, kScrollDown);
  const bool upShown = column.buttonCount > 0 && column.offset > 0;
  const bool downShown = column.buttonCount > 0 && AccountsBelow(column, accounts);
  // The library is called only on a change, so the regular redraws of the column leave the scroll
  // buttons alone.
  if (up && upShown != Shown(up)) upShown ? CTL_Show(up, false) : CTL_Hide(up);
  if (down && downShown != Shown(down)) downShown ? CTL_Show(down, false) : CTL_Hide(down);
}

// Whether button i fits: shown by the layout, and its bottom above the top
// of Open and within the form.
bool Fits(const Form& form, const FormControl* button, int32_t openTop) {
  // CTL_FLAG_UNUSABLE is left out on purpose of this test: SetShown handles that flag by the
  // number of accounts, and the room for buttons must not depend on it.
  if (!button || (button->flags & CTL_FLAG_HIDDEN)) return false;
  const FormRect rect = CTLP_Rect(*button);
  return rect.y + rect.h <= openTop && rect.y + rect.h <= form.geometry.value[FORM_H];
}

FourCharCode SelectedTag(const Form& form) {
  if (form.selected < 0 || size_t(form.selected) >= form.controls.size()) return 0;
  return form.controls[size_t(form.selected)].tag;
}

}  // namespace

// A limit of 0 reads no names, while asking for the total still walks the whole database.
int32_t MAIN_ColumnAccounts() {
  int32_t total = 0;
  VisibleAccounts(0, 0, &total);
  return total;
}

void MAIN_ColumnLayout(Form* form, MainColumn* column) {
  if (!form || !column) return;
  const FormControl* open = CTL_Find(form, kOpen);
  const int32_t openTop = open ? CTLP_Rect(*open).y : form->geometry.value[FORM_H];
  int32_t count = 0;
  while (count < MAIN_COLUMN_BUTTONS && Fits(*form, CTL_Find(form, ButtonTag(count)), openTop)) ++count;
  // Counting stopped at the first button that does not fit, so the buttons in use run without a
  // gap from index 0.
  column->buttonCount = count;
  const int32_t accounts = MAIN_ColumnAccounts();
  // Accounts may have gone since the last layout: offset 8 with five accounts left becomes 4, and
  // with none it becomes 0.
  column->offset = std::clamp(column->offset, int32_t(0), std::max(accounts - 1, int32_t(0)));
  MAIN_ColumnDraw(form, column);
}

// Pages down from the top in the steps of MAIN_ColumnScroll until the running account is in view.
// With five buttons, twelve accounts and position 9, the offset goes 0, 4, 8. Without a visible
// running account it stays 0. Nothing is drawn here.
void MAIN_ColumnShowRunning(MainColumn* column) {
  if (!column) return;
  column->offset = 0;
  const int32_t position = VisiblePosition(column->runningAccount);
  if (position < 0 || column->buttonCount <= 0) return;
  const int32_t accounts = MAIN_ColumnAccounts();
  while (column->offset + column->buttonCount - 1 < position && AccountsBelow(*column, accounts)) {
    column->offset += Step(*column);
  }
}

void MAIN_ColumnDraw(Form* form, MainColumn* column) {
  if (!form || !column || !CTL_Find(form, kFirstButton)) return;
  int32_t accounts = 0;
  const std::vector<ColumnAccount> shown = VisibleAccounts(column->offset, column->buttonCount, &accounts);
  const TimeSecs now = TIME_Now();
  // The bound by the vector's size keeps shown[i] in range below. Without accounts the vector is
  // empty and the one button takes its face from NoneFace.
  const int32_t shownButtons =
      accounts == 0 ? ShownButtons(*column, accounts) : std::min(ShownButtons(*column, accounts), int32_t(shown.size()));
  for (int32_t i = 0; i < MAIN_COLUMN_BUTTONS; ++i) {
    FormControl* button = CTL_Find(form, ButtonTag(i));
    SetShown(button, i < shownButtons);
    if (i >= shownButtons || !Shown(button)) continue;
    const Face face = accounts == 0 ? NoneFace(form) : AccountFace(form, *column, shown[size_t(i)], now);
    Paint(form, button, face, i == column->pressed);
  }
  // Recorded even when the running account is scrolled out of view; otherwise
  // MAIN_ColumnElapsedChanged would go on reporting a change after each draw.
  column->elapsedShown = column->runningAccount >= 0 ? ElapsedMinutes(column->runningStart, now) : -1;
  ShowScrollButtons(form, *column, accounts);
}

void MAIN_ColumnDrawButton(Form* form, MainColumn* column, FormControl* button) {
  if (!form || !column || !button || !Shown(button)) return;
  const int32_t index = MAIN_ColumnButtonOf(button->tag);
  if (index < 0) return;
  const bool pressed = index == column->pressed;
  const std::vector<ColumnAccount> account = VisibleAccounts(column->offset + index, 1);
  if (account.empty()) {
    // Nothing from the offset on; the first button says "(None)" when
    // nothing lies before it either.
    if (index == 0 && (column->offset == 0 || MAIN_ColumnAccounts() == 0)) Paint(form, button, NoneFace(form), pressed);
    return;
  }
  const TimeSecs now = TIME_Now();
  Paint(form, button, AccountFace(form, *column, account.front(), now), pressed);
  // Only the running account's button shows the time. Recording the minute for another button
  // would suppress the redraw that the running one still needs.
  if (account.front().record == column->runningAccount) {
    column->elapsedShown = ElapsedMinutes(column->runningStart, now);
  }
}

int32_t MAIN_ColumnButtonOf(FourCharCode tag) {
  const int32_t index = int32_t(tag) - int32_t(kFirstButton);
  return index >= 0 && index < MAIN_COLUMN_BUTTONS ? index : -1;
}

int32_t MAIN_ColumnAccountOf(const MainColumn& column, int32_t button) {
  if (button < 0 || button >= MAIN_COLUMN_BUTTONS) return -1;
  const int32_t record = ACCT_NthVisible(column.offset + button, APP_Prefs().currentCategory, true);
  return record < ACCT_Count() ? record : -1;
}

// With twelve accounts and five buttons, down goes 0, 4, 8 and stops there, as 8 + 5 reaches past
// the end. Up stops at 0 even from an offset smaller than a step.
void MAIN_ColumnScroll(Form* form, MainColumn* column, bool down) {
  if (!form || !column || column->buttonCount <= 0) return;
  const int32_t accounts = MAIN_ColumnAccounts();
  if (down && AccountsBelow(*column, accounts)) column->offset += Step(*column);
  if (!down) column->offset = std::max(column->offset - Step(*column), int32_t(0));
  const FourCharCode used = down ? kScrollDown : kScrollUp;
  // Has to be read before the draw, which may hide the very button that has the focus; the focus
  // then goes to the opposite one.
  const bool held = SelectedTag(*form) == used;
  MAIN_ColumnDraw(form, column);
  if (held && !Shown(CTL_Find(form, used))) GUI_FormSetFocus(form, 0, down ? kScrollUp : kScrollDown);
}

void MAIN_ColumnPress(Form* form, MainColumn* column, int32_t button) {
  if (!form || !column || button < 0 || button >= MAIN_COLUMN_BUTTONS) return;
  column->pressed = button;
  MAIN_ColumnDrawButton(form, column, CTL_Find(form, ButtonTag(button)));
  INPUT_State(INPUT_WAIT_PEN_UP, nullptr, nullptr, nullptr);
  // No redraw follows, so the button keeps its pressed look on the form until it is next drawn.
  column->pressed = -1;
}

// Returns 1 when it has sent the focus elsewhere, 0 when the move may stand. With three buttons
// shown, a move from the third to the fourth goes on to kAccounts, and a move to the fourth from
// anywhere else lands on the third.
int32_t MAIN_ColumnSelection(Form* form, const MainColumn& column, uint32_t, FourCharCode from, FourCharCode to) {
  const int32_t target = MAIN_ColumnButtonOf(to);
  if (!form || target < 0) return 0;
  const int32_t last = ShownButtons(column, MAIN_ColumnAccounts()) - 1;
  if (target <= last) return 0;
  const FourCharCode lastTag = last >= 0 ? ButtonTag(last) : kAccounts;
  GUI_FormSetFocus(form, 0, from == lastTag ? kAccounts : lastTag);
  return 1;
}

bool MAIN_ColumnElapsedChanged(const MainColumn& column, TimeSecs now) {
  // Tests for a difference rather than an increase, so a clock set back also counts as a change.
  return column.buttonCount > 0 && column.runningAccount >= 0 &&
         ElapsedMinutes(column.runningStart, now) != column.elapsedShown;
}

void MAIN_ColumnElapsedText(char* out, uint16_t size, const char* format, TimeSecs start, TimeSecs now) {
  if (!out || size == 0) return;
  const int32_t minutes = ElapsedMinutes(start, now);
  // Hours wrap after a day: 1500 minutes are 25 hours and come out as 1:00 in the default format.
  // A format passed in must take the hours first, then the minutes.
  const int32_t hours = minutes / kMinutesPerHour % kHoursPerDay;
  STR_Format(out, size, format ? format : kDefaultTimeFormat, hours, minutes % kMinutesPerHour);
}
