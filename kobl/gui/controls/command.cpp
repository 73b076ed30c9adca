// CTL_Command: the operations the program asks of one control, or of the
// focused field of the top form.
#include <algorithm>
#include <numeric>
#include <vector>

#include "gui/controls/control.h"
#include "gui/controls/field.h"
#include "gui/controls/list.h"
#include "gui/form/formrun.h"
#include "machine/strings.h"
#include "machine/timesecs.h"

namespace {

// The operations that CTL_Command handles itself; the numbers of the field operations are in
// IsFieldOperation instead.
enum : int32_t {
  kPopupList = 0,
  kShowSelection = 8,
  kSelectionIntoView = 9,
  kFontStyle = 10,
  kSetColor = 16,
  kGetColor = 17,
  kSetDate = 18,
  kGetDate = 19,
  kSetTime = 20,
  kGetTime = 21,
  kSortAll = 22,
  kSortRange = 25,
  kSortRangeBy = 26,
  kGetFontStyle = 29,
};

constexpr size_t kDateTextSize = 16;

// Until CTL_PopupRunnerSet installs a runner, operation 0 answers -1.
CtlPopupRunner popupRunner = nullptr;

bool IsFieldOperation(int32_t operation) {
  return (operation >= 1 && operation <= 5) || (operation >= 11 && operation <= 15) || operation == 27;
}

// The field operations that, without a control, go to the focused field.
bool ActsOnFocusedField(int32_t operation) {
  // Narrower than IsFieldOperation: 11, 12 and 15 need a control to be named and give -1 without
  // one.
  return (operation >= 1 && operation <= 5) || operation == 13 || operation == 14 || operation == 27;
}

bool IsList(const FormControl& control) { return control.kind == FCC("LIST") || control.kind == FCC("CLST"); }

intptr_t OnFocusedField(int32_t operation, intptr_t arg1, intptr_t arg2) {
  Form* form = GUI_FormCurrent();
  // The index is checked at both ends before use: a form without a focused field has a negative
  // one.
  if (!form || form->focused < 0 || size_t(form->focused) >= form->controls.size()) return -1;
  return FIELD_Command(form, &form->controls[size_t(form->focused)], operation, arg1, arg2);
}

void ShowText(FormControl* box, std::string text) {
  // A box may hold no text yet, so entry 0 is made before it is written.
  if (box->texts.empty()) box->texts.emplace_back();
  box->texts[0] = std::move(text);
  CTL_Paint(box->owner, box);
}

void SetDate(FormControl* box, TimeSecs when) {
  int16_t month = 0, day = 0, year = 0;
  TIME_Split(when, nullptr, &month, &day, &year, nullptr, nullptr, nullptr);
  char text[kDateTextSize] = {};
  TIME_FormatDate(text, month, day, year, false);
  // The whole TimeSecs is kept although only the date is shown. SetTime writes the same field, so
  // operations 19 and 21 both return whichever was set last.
  box->dateValue = when;
  ShowText(box, text);
}

void SetTime(FormControl* box, TimeSecs when) {
  int16_t hour = 0, minute = 0;
  TIME_Split(when, nullptr, nullptr, nullptr, nullptr, &hour, &minute, nullptr);
  char text[kDateTextSize] = {};
  TIME_FormatTime(text, hour, minute);
  // Blanks at the end are taken off before showing, so that they do not count in the width of the
  // text.
  std::string shown = text;
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  box->dateValue = when;
  ShowText(box, std::move(shown));
}

int32_t ByText(const char* a, const char* b) {
  const int32_t folded = STR_CompareNoCase(a, b);
  // Texts that differ only in case, such as "abc" and "ABC", are ordered by their stored form, so
  // the result does not depend on how the rows stood before.
  return folded ? folded : STR_Compare(a, b);
}

// Sorts count rows from first (0: to the end), stable; the checks and the
// selected row go with their texts. -1 for a start outside the rows.
intptr_t SortRows(FormControl* list, intptr_t first, intptr_t count, CtlRowCompare compare) {
  const intptr_t rows = intptr_t(list->texts.size());
  // A start equal to the number of rows is accepted and sorts nothing.
  if (first < 0 || first > rows || count < 0 || !compare) return -1;
  // A count that runs past the end is cut: with 10 rows, first 7 and count 5 give end 10.
  const intptr_t end = count == 0 ? rows : std::min(rows, first + count);
  // order[to] is the old index of the row that ends at `to`. Rows C, A, B give the order 1, 2, 0,
  // so a selection on C moves from 0 to 2. Sorting indexes rather than texts is what lets the
  // checks and the selection follow.
  std::vector<size_t> order(list->texts.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // The rows stay in place during the sort, as the comparison looks them up by old index. A
  // caller's compare must order texts consistently, which std::stable_sort requires.
  std::stable_sort(order.begin() + first, order.begin() + end, [&](size_t a, size_t b) {
    return compare(list->texts[a].c_str(), list->texts[b].c_str()) < 0;
  });
  std::vector<std::string> texts(order.size());
  // A list without row values stays without them; otherwise the new vector has one for every row.
  std::vector<int16_t> checks(list->rowValues.empty() ? 0 : order.size(), 0);
  // Kept apart from list->value, which the loop still compares with old indexes. A selection of -1
  // matches no row and stays -1.
  int32_t selected = list->value;
  for (size_t to = 0; to < order.size(); ++to) {
    texts[to] = std::move(list->texts[order[to]]);
    // Reads the values still in their old order, which is why rowValues is replaced only after the
    // loop.
    if (!checks.empty()) checks[to] = int16_t(LIST_Check(*list, int32_t(order[to])));
    if (int32_t(order[to]) == list->value) selected = int32_t(to);
  }
  list->texts = std::move(texts);
  list->rowValues = std::move(checks);
  list->value = selected;
  CTL_Paint(list->owner, list);
  return 0;
}

intptr_t ListCommand(FormControl* list, int32_t operation, intptr_t arg1, intptr_t arg2, intptr_t arg3) {
  if (!IsList(*list)) return -1;
  switch (operation) {
    case kShowSelection: LIST_RevealSelection(list->owner, list); return 0;
    case kSelectionIntoView: LIST_SelectionIntoView(list->owner, list); return 0;
    case kSortAll: return SortRows(list, 0, 0, ByText);
    case kSortRange: return SortRows(list, arg1, arg2, ByText);
    // Operation 26 brings its comparison as a function pointer in arg3; SortRows answers -1 when
    // it is null.
    default: return SortRows(list, arg1, arg2, reinterpret_cast<CtlRowCompare>(arg3));
  }
}

}  // namespace

void CTL_PopupRunnerSet(CtlPopupRunner runner) { popupRunner = runner; }

intptr_t CTL_Command(FormControl* control, int32_t operation, intptr_t arg1, intptr_t arg2, intptr_t arg3) {
  if (!control) return ActsOnFocusedField(operation) ? OnFocusedField(operation, arg1, arg2) : -1;
  // Tested before the switch, which has no cases for these numbers and would answer -1 even for a
  // field.
  if (IsFieldOperation(operation)) {
    return control->kind == FCC("FELD") ? FIELD_Command(control->owner, control, operation, arg1, arg2) : -1;
  }
  switch (operation) {
    case kPopupList: return popupRunner ? popupRunner(control->owner, control) : -1;
    case kShowSelection:
    case kSelectionIntoView:
    case kSortAll:
    case kSortRange:
    case kSortRangeBy: return ListCommand(control, operation, arg1, arg2, arg3);
    case kFontStyle: {
      // The answer is the style from before the call, so a caller can restore it later; a negative
      // arg1 only reads it.
      const int32_t before = control->font;
      if (arg1 >= 0) {
        control->font = int32_t(arg1);
        CTL_Paint(control->owner, control);
      }
      return before;
    }
    case kGetFontStyle: return control->font;
    case kSetColor: control->colorValue = uint32_t(arg1); return 0;
    case kGetColor: return intptr_t(control->colorValue);
    case kSetDate: SetDate(control, TimeSecs(arg1)); return 0;
    case kSetTime: SetTime(control, TimeSecs(arg1)); return 0;
    case kGetDate:
    case kGetTime: return intptr_t(control->dateValue);
    default: return -1;
  }
}
