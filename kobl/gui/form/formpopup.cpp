// A list opened as a pop-up over its form, with a loop of its own: keys
// move the selection, a tap chooses, a tap outside or Escape closes it.
#include <algorithm>
#include <cctype>

#include "graphics/screen.h"
#include "graphics/surface.h"
#include "graphics/text.h"
#include "gui/controls/control.h"
#include "gui/form/formrun.h"
#include "gui/form/formrun_internal.h"
#include "gui/input/input.h"
#include "machine/system.h"

namespace {

constexpr uint32_t kEnter = 13, kEscape = 27, kBackspace = 8;

bool IsWheel(uint32_t key, uint32_t base) { return key >= base && key <= base + 8; }

// One run of a pop-up. The list itself is moved and shown for the time being, so its geometry and
// flags are kept here to be put back. chosen stays -1 unless a row is taken.
struct Popup {
  Form* form;
  FormControl* list;
  FormGeometry original;
  uint32_t originalFlags;
  int32_t lineHeight;
  int32_t rows;
  int32_t chosen = -1;
  bool open = true;
};

// Shown at its own place with the height of all its rows, within the form.
FormGeometry PopupGeometry(const Form& form, const FormControl& list, int32_t lineHeight) {
  const int32_t formW = form.geometry.value[FORM_W], formH = form.geometry.value[FORM_H];
  const int32_t rows = std::max(int32_t(list.texts.size()), int32_t(1));
  // One pixel is kept free at the top and bottom. With a form 160 high and lines of 12, (160 - 2)
  // / 12 = 13 rows fit, so 20 rows give a height of 156 and y is held between 1 and 3.
  const int32_t fit = std::max((formH - 2) / lineHeight, int32_t(1));
  const int32_t h = std::min(rows, fit) * lineHeight;
  const int32_t w = std::min(list.geometry.value[FORM_W], formW - 2);
  // The inner max keeps the upper bound from falling below 1, because std::clamp is undefined when
  // its bounds cross.
  const int32_t x = std::clamp(list.geometry.value[FORM_X], int32_t(1), std::max(formW - 1 - w, int32_t(1)));
  const int32_t y = std::clamp(list.geometry.value[FORM_Y], int32_t(1), std::max(formH - 1 - h, int32_t(1)));
  return FormGeometry{{x, y, w, h}, {0, 0, 0, 0}};
}

void Show(Popup* popup) {
  CTL_Command(popup->list, 8);
  CTL_Paint(popup->form, popup->list);
}

void Step(Popup* popup, int32_t by) {
  // The row count is tested first because the next step divides by it.
  if (popup->rows == 0 || (popup->list->flags & CTL_FLAG_NO_TAP)) return;
  const int32_t at = CTL_GetValue(popup->list);
  // Wraps at both ends: of 5 rows, down from 4 gives 0 and up from 0 gives 4. With no row
  // selected, down starts at the first and up at the last.
  CTL_SetValue(popup->list, ((at < 0 ? (by > 0 ? -1 : 0) : at) + by + popup->rows) % popup->rows);
  Show(popup);
}

void FindLetter(Popup* popup, uint32_t letter) {
  if (popup->list->flags & CTL_FLAG_NO_TAP) return;
  const int32_t from = CTL_GetValue(popup->list);
  // Starts after the current row and reaches that row last, so pressing the same letter again goes
  // through the rows that begin with it. From row 1 of 3 the order is 2, 0, 1.
  for (int32_t step = 1; step <= popup->rows; ++step) {
    const int32_t row = ((from < 0 ? -1 : from) + step + popup->rows) % popup->rows;
    const char* text = CTL_GetText(popup->list, row);
    if (text && std::tolower(static_cast<unsigned char>(text[0])) == std::tolower(int(letter & 0xFF))) {
      CTL_SetValue(popup->list, row);
      Show(popup);
      return;
    }
  }
}

void Close(Popup* popup, bool choose) {
  FORM_Click(popup->list);
  // Closing without a choice leaves -1, which makes RunPopupList put the old row back even if keys
  // have moved it.
  popup->chosen = choose ? CTL_GetValue(popup->list) : -1;
  popup->open = false;
}

void Key(Popup* popup, uint32_t key) {
  // Page keys and wheel codes move a single row, like the arrows. Enter, Escape and Backspace must
  // be tested before the letters, since 13, 27 and 8 also lie in the range 1 to 255.
  if (key == GUI_KEY_DOWN || key == GUI_KEY_PAGE_DOWN || IsWheel(key, GUI_KEY_WHEEL_DOWN)) Step(popup, 1);
  else if (key == GUI_KEY_UP || key == GUI_KEY_PAGE_UP || IsWheel(key, GUI_KEY_WHEEL_UP)) Step(popup, -1);
  else if (key == kEnter || key == GUI_KEY_SELECT) Close(popup, true);
  else if (key == kEscape || key == kBackspace || key == GUI_KEY_BACK || key == GUI_KEY_MENU || key == GUI_KEY_LEFT ||
           key == GUI_KEY_RIGHT) Close(popup, false);
  else if (key >= 1 && key <= 255) FindLetter(popup, key);
}

void Pen(Popup* popup, const GuiPenEvent& pen) {
  // Choosing happens when the pen goes down; moves and lifts are dropped.
  if (pen.kind != SYS_MSG_PEN_DOWN) return;
  const Form& form = *popup->form;
  const FormGeometry& g = popup->list->geometry;
  // List positions are relative to the form, so both origins come off the screen position.
  const int32_t x = pen.x - form.geometry.value[FORM_X] - g.value[FORM_X];
  const int32_t y = pen.y - form.geometry.value[FORM_Y] - g.value[FORM_Y];
  if (x < 0 || y < 0 || x >= g.value[FORM_W] || y >= g.value[FORM_H]) {
    Close(popup, false);
    return;
  }
  const int32_t visible = std::max(g.value[FORM_H] / popup->lineHeight, int32_t(1));
  const int32_t row = y / popup->lineHeight;
  // The rightmost strip, as wide as a line is high, scrolls when tapped in its top or bottom row,
  // but only while more rows lie that way; otherwise the tap chooses like any other.
  const bool scrollColumn = x >= g.value[FORM_W] - popup->lineHeight;
  if (scrollColumn && row == 0 && popup->list->topRow > 0) {
    CTL_Scroll(popup->list, 1, -1, true);
    CTL_Paint(popup->form, popup->list);
  } else if (scrollColumn && row == visible - 1 && popup->list->topRow + visible < popup->rows) {
    CTL_Scroll(popup->list, 1, 1, true);
    CTL_Paint(popup->form, popup->list);
  } else {
    // A tap below the last row takes the last row. A list with CTL_FLAG_NO_TAP keeps its value and
    // closes with it.
    if (!(popup->list->flags & CTL_FLAG_NO_TAP)) CTL_SetValue(popup->list, std::min(popup->list->topRow + row, popup->rows - 1));
    Close(popup, true);
  }
}

int32_t RunPopupList(Form* form, FormControl* list) {
  GuiState* state = GUI_State();
  // -1 is also the answer when the pop-up cannot open; beyond this point there is at least one
  // row, as FindLetter and the tap on a row expect.
  if (!state || !form || !list || list->texts.empty()) return -1;
  if (list->kind != FCC("LIST") && list->kind != FCC("CLST")) return -1;
  const int32_t lineHeight = std::max<int32_t>(TXT_LineHeight(uint32_t(list->font)), 1);
  Popup popup{form, list, list->geometry, list->flags, lineHeight, int32_t(list->texts.size())};
  const int32_t originalValue = CTL_GetValue(list);
  list->geometry = PopupGeometry(*form, *list, lineHeight);
  // A list that is hidden or unusable on its form must show and react while it is popped up.
  list->flags &= ~(CTL_FLAG_HIDDEN | CTL_FLAG_UNUSABLE);
  state->popupTracking = true;
  // A pen already down went down on the form: its lifting is held back for
  // the form, after the pop-up, and never taken for a tap on the list.
  state->penTaken = false;
  Show(&popup);
  while (popup.open && !state->quit) {
    FORM_YieldUnlessKeys();
    // Stops as soon as a tap closes the list, so pen events queued after that tap stay for the
    // form.
    while (state->penCount > 0 && popup.open) {
      // Taken by value, since the shift below overwrites the front of the queue.
      const GuiPenEvent pen = state->pens[0];
      std::move(state->pens.begin() + 1, state->pens.begin() + state->penCount, state->pens.begin());
      --state->penCount;
      Pen(&popup, pen);
    }
    uint32_t code = 0, key = 0, modifiers = 0;
    if (popup.open && INPUT_Next(form->keySet, &code, &key, &modifiers) == ERR_NONE) Key(&popup, code);
  }
  state->popupTracking = false;
  // Done once tracking is off and before returning, so the form's own loop finds the lifting of
  // the pen it was waiting for.
  FORM_HeldPenUpGive(state);
  // Put back before the form is redrawn, or the list would be drawn in its popped-up place.
  list->geometry = popup.original;
  list->flags = popup.originalFlags;
  // Left without a choice, the list keeps the row it had.
  if (popup.chosen < 0) CTL_SetValue(list, originalValue);
  FORM_Draw(form, true);
  return popup.chosen;
}

}  // namespace

// The controls open a list through this hook; it must be installed before the first list is
// opened.
void FORM_PopupListInstall() { CTL_PopupRunnerSet(RunPopupList); }

void FORM_HeldPenUpGive(GuiState* state) {
  // With the queue full the lift stays held, and a later call can still deliver it.
  if (!state->penUpHeld || state->penCount == state->pens.size()) return;
  state->penUpHeld = false;
  // Everything queued moves up one place, from the back because the ranges overlap. The lift then
  // stands at the front, ahead of pen events that came after it.
  std::move_backward(state->pens.begin(), state->pens.begin() + state->penCount,
                     state->pens.begin() + state->penCount + 1);
  state->pens[0] = GuiPenEvent{SYS_MSG_PEN_UP, state->heldX, state->heldY};
  ++state->penCount;
}
