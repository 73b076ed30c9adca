// The accessors of control.h: what the program reads and changes.
#include <algorithm>
#include <cctype>
#include <iterator>

#include "gui/controls/control.h"
#include "gui/controls/ctlpaint.h"
#include "gui/controls/dragbar.h"
#include "gui/controls/field.h"
#include "gui/controls/list.h"
#include "gui/controls/pushcheck.h"
#include "gui/form/guimodule.h"

namespace {

constexpr uint32_t kLargestNumber = 0xFFFF;

bool IsList(const FormControl& control) { return control.kind == FCC("LIST") || control.kind == FCC("CLST"); }

bool HasKeyLetter(FourCharCode kind) { return kind == FCC("BUTN") || kind == FCC("BTNS") || kind == FCC("PUSH"); }

// Either flag keeps a control off the screen, so EraseArea leaves the area of such a control
// alone.
bool Shown(const FormControl& control) { return !(control.flags & (CTL_FLAG_HIDDEN | CTL_FLAG_UNUSABLE)); }

// Both conditions count: a hidden control that belongs to no tab page is still an ordinary match
// for CTL_Find.
bool OnHiddenPage(const FormControl& control) { return control.tabPage != 0 && (control.flags & CTL_FLAG_HIDDEN); }

// The caption without its first '&'; the letter after it becomes the key.
std::string TakeKeyLetter(FormControl* control, std::string caption) {
  // Cleared first, so that a new caption without '&' also drops the key of the old one.
  control->keyLetter = 0;
  control->keyLetterAt = -1;
  const size_t at = caption.find('&');
  if (at == std::string::npos) return caption;
  // After the erase, `at` is the index of the letter that followed the '&': "Sa&ve" becomes "Save"
  // with at = 2 and key 'v'. An '&' at the very end is removed and leaves no key.
  caption.erase(at, 1);
  if (at < caption.size()) {
    // The cast matters: std::tolower is undefined for the negative values that a plain char above
    // 127 can have.
    control->keyLetter = char(std::tolower(static_cast<unsigned char>(caption[at])));
    control->keyLetterAt = int16_t(std::min<size_t>(at, INT16_MAX));
  }
  return caption;
}

// A row gone: the checks and the selection after it move up.
void RemoveRow(FormControl* control, int32_t row) {
  // The row must exist; CTL_SetText makes sure of it by refusing a null text at index = count.
  control->texts.erase(control->texts.begin() + row);
  // There may be fewer row values than texts, or none, so the row's own value is tested for first.
  if (size_t(row) < control->rowValues.size()) control->rowValues.erase(control->rowValues.begin() + row);
  if (!IsList(*control)) return;
  // The removed row takes its selection with it. With value 5, removing row 2 gives 4, the same
  // text as before; removing row 5 gives -1.
  if (control->value == row) control->value = -1;
  else if (control->value > row) --control->value;
  // The last page stays full where it can: 10 rows left and 4 to a page allow a top row of at most
  // 6. The floor of 0 keeps the bounds of the clamp in order when all rows fit on one page.
  const int32_t maxTop = std::max(int32_t(control->texts.size()) - LIST_PageRows(*control), int32_t(0));
  control->topRow = std::clamp(control->topRow, int32_t(0), maxTop);
}

// Works from the control's present flags and rectangle, so callers must run it before they change
// either.
void EraseArea(FormControl* control) {
  Form* form = control->owner;
  if (!form || !Shown(*control)) return;
  CTLP_Erase(form, *control);
  CTLP_Show(form, *control);
}

}  // namespace

FormControl* CTL_Find(Form* form, uint32_t idOrNumber) {
  if (!form || idOrNumber == 0) return nullptr;
  const bool byNumber = idOrNumber <= kLargestNumber;
  FormControl* onHiddenPage = nullptr;
  for (FormControl& control : form->controls) {
    const bool match = byNumber ? control.id == int32_t(idOrNumber) : control.tag == idOrNumber;
    if (!match) continue;
    if (!OnHiddenPage(control)) return &control;
    // Only the first such match is kept, and the search goes on, because a later control that is
    // not on a hidden page takes precedence.
    if (!onHiddenPage) onHiddenPage = &control;
  }
  return onHiddenPage;
}

int32_t CTL_GetValue(const FormControl* control) {
  if (!control) return 0;
  const Form* form = control->owner;
  const int32_t index = form ? CTLP_IndexOf(*form, control) : -1;
  // For fields and hot spots the answer comes from the form's own focused and selected indexes,
  // not from control->value; a control outside its form's array gives 0.
  if (control->kind == FCC("FELD")) return index >= 0 && form->focused == index ? 1 : 0;
  if (control->kind == FCC("HOTS")) return index >= 0 && form->selected == index ? 1 : 0;
  return control->value;
}

void CTL_SetValue(FormControl* control, int32_t value) {
  if (!control) return;
  Form* form = control->owner;
  switch (control->kind) {
    case FCC("FELD"):
      if (form) FIELD_Focus(form, control, value);
      return;
    case FCC("HOTS"): {
      control->value = value ? 1 : 0;
      const int32_t index = form ? CTLP_IndexOf(*form, control) : -1;
      if (index < 0) return;
      // Letting go clears the form's selection only when this control holds it, so setting 0 on
      // one hot spot leaves another's selection in place.
      if (value) form->selected = index;
      else if (form->selected == index) form->selected = -1;
      return;
    }
    case FCC("LIST"):
    // Lists and push buttons hand over the whole change and return, so they do not reach the
    // CTL_Paint at the end.
    case FCC("CLST"): LIST_Select(form, control, value); return;
    case FCC("PUSH"): PUSH_SetValue(form, control, value); return;
    case FCC("VDRG"):
    case FCC("HDRG"): control->value = DRAG_Clamp(*control, value); break;
    default: control->value = value; break;
  }
  CTL_Paint(form, control);
}

int32_t CTL_GetCount(const FormControl* control) { return control ? int32_t(control->texts.size()) : 0; }

const char* CTL_GetText(const FormControl* control, int32_t index) {
  if (!control || index < 0 || size_t(index) >= control->texts.size()) return nullptr;
  // The pointer looks into the control's own string and must not be kept across a change to its
  // texts.
  return control->texts[size_t(index)].c_str();
}

ErrCode CTL_SetText(FormControl* control, int32_t index, const char* text) {
  if (!control) return ERR_GUI_BAD_PARAMETERS;
  const int32_t count = int32_t(control->texts.size());
  // Index = count is one past the last text: valid for appending, but with a null text there is
  // nothing there to remove.
  if (index < 0 || index > count || (index == count && !text)) return ERR_GUI_BAD_PARAMETERS;
  if (!text) {
    RemoveRow(control, index);
  } else {
    // Copied before anything changes, since `text` may come from CTL_GetText on this same control
    // and a growing vector would move the strings.
    std::string value = text;
    if (index == 0 && HasKeyLetter(control->kind)) value = TakeKeyLetter(control, std::move(value));
    if (index == count) {
      control->texts.push_back(std::move(value));
      // The row values grow only while they run level with the rows: 3 rows with 3 values get a
      // fourth, 0, but 3 rows without values stay without.
      if (control->rowValues.size() == size_t(count)) control->rowValues.push_back(0);
    } else {
      control->texts[size_t(index)] = std::move(value);
    }
  }
  CTL_Paint(control->owner, control);
  return ERR_NONE;
}

int32_t CTL_GetRowValue(const FormControl* control, int32_t row) { return control ? LIST_Check(*control, row) : 0; }

void CTL_SetRowValue(FormControl* control, int32_t row, int32_t value) {
  if (!control) return;
  LIST_SetCheck(control, row, value);
  CTL_Paint(control->owner, control);
}

FormRect CTL_GetRect(const FormControl* control) { return control ? CTLP_Rect(*control) : FormRect{0, 0, 0, 0}; }

void CTL_SetRect(FormControl* control, const FormRect& rect) {
  if (!control) return;
  // Must come before the new geometry is stored, as the area to erase is read from the old one.
  EraseArea(control);
  const int32_t values[4] = {rect.x, rect.y, rect.w, rect.h};
  // CTLP_Rect reads geometry.value, so this copy places the control at once; the copy in fixedRect
  // is kept beside it under the fixedGeometry mark.
  std::copy(std::begin(values), std::end(values), control->geometry.value.begin());
  std::copy(std::begin(values), std::end(values), std::begin(control->fixedRect));
  control->fixedGeometry = true;
  CTL_Paint(control->owner, control);
}

uint32_t CTL_GetFlags(const FormControl* control) { return control ? control->flags : 0; }

void CTL_SetFlags(FormControl* control, uint32_t flags, int32_t mode) {
  if (!control || mode < 0 || mode > 2) return;
  const uint32_t before = control->flags;
  const uint32_t after = mode == 0 ? flags : mode == 1 ? before | flags : before & ~flags;
  const bool unusableChanges = ((before ^ after) & CTL_FLAG_UNUSABLE) != 0;
  // All bits but CTL_FLAG_UNUSABLE take effect here; that one keeps its old value for CTL_Hide or
  // CTL_Show to change. Were it set already, EraseArea in CTL_Hide would take the control for one
  // not shown and leave its picture on the screen.
  control->flags = (after & ~CTL_FLAG_UNUSABLE) | (before & CTL_FLAG_UNUSABLE);
  if (!unusableChanges) CTL_Paint(control->owner, control);
  else if (after & CTL_FLAG_UNUSABLE) CTL_Hide(control);
  else CTL_Show(control, true);
}

void CTL_Hide(FormControl* control) {
  if (!control) return;
  // Erased while the flag is still clear, because EraseArea skips an unusable control.
  EraseArea(control);
  control->flags |= CTL_FLAG_UNUSABLE;
}

void CTL_Show(FormControl* control, bool force) {
  if (!control) return;
  const bool wasHidden = control->flags & CTL_FLAG_UNUSABLE;
  control->flags &= ~CTL_FLAG_UNUSABLE;
  if (wasHidden || force) CTL_Paint(control->owner, control);
}

void CTL_Draw(FormControl* control) {
  if (control) CTL_Paint(control->owner, control);
}

void CTL_Scroll(FormControl* control, int32_t mode, int32_t amount, bool relative) {
  if (!control || !IsList(*control)) return;
  // Mode 1 turns pages into rows: with 8 rows to a page, amount 2 is 16 rows, and a relative
  // scroll from top row 4 asks for row 20. Mode 5 takes amount as it is and ignores `relative`.
  const int32_t rows = mode == 1 ? amount * LIST_PageRows(*control) : amount;
  const int32_t top = mode == 5 ? amount : relative ? control->topRow + rows : rows;
  LIST_ScrollTo(control->owner, control, top);
}
