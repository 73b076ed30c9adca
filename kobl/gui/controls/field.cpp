// Text fields at run time: the focus, keys, the pen, the form's undo copy,
// the clipboard and the commands of CTL_Command, over the editing rules of
// fieldedit and the drawing of fielddraw.
#include "gui/controls/field.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "gui/controls/field_internal.h"
#include "machine/sysclipboard.h"

namespace {

// The clipboard is read up to this many units: more than any field holds.
constexpr size_t kClipboardCap = 65536;

// The operation numbers FIELD_Command accepts; a number not listed here ends in the default case
// of ChangeCommand and gives -1.
enum : int32_t {
  kCut = 1, kCopy = 2, kPaste = 3, kSelectAll = 4, kUndo = 5, kGetSelection = 11, kSetSelection = 12,
  kInsert = 13, kDeleteSelection = 14, kOptions = 15, kSaveUndo = 27,
};

enum : uint32_t { kOptionUnderlined = 1, kOptionNoTap = 2, kOptionDigits = 4, kOptionNotEditable = 8 };

bool Editable(const FormControl& field) { return !(field.flags & CTL_FLAG_NOT_EDITABLE); }
bool Shown(const FormControl& field) { return !(field.flags & (CTL_FLAG_HIDDEN | CTL_FLAG_UNUSABLE)); }
bool MultiLine(const FormControl& field) { return (field.flags & CTL_FLAG_MULTI_LINE) != 0; }

// Makes the text's slot when the control has none, so an edit can be written to a field that never
// had text.
std::string& TextSlot(FormControl* field) {
  if (field->texts.empty()) field->texts.emplace_back();
  return field->texts[0];
}

// The field's state, made on first use and kept within its text, which
// the program may have set shorter meanwhile.
CtlFieldState* StateOf(FormControl* field) {
  if (!field->field) {
    field->field = std::make_shared<CtlFieldState>();
    // The other members start at zero, but 0 is a real caret position, so typedAt needs -1 to say
    // that no typing run is open.
    field->field->typedAt = -1;
  }
  CtlFieldState* state = field->field.get();
  const int32_t size = int32_t(FIELD_TextOf(*field).size());
  // With the selection 2..8, the caret at 8 and the anchor at 2, a text cut to 3 characters leaves
  // the selection 2..3, the caret at 3 and the anchor at 2.
  for (int32_t* position : {&state->caret, &state->start, &state->end, &state->anchor}) {
    *position = std::clamp(*position, int32_t(0), size);
  }
  if (state->start > state->end) std::swap(state->start, state->end);
  // The caret must sit at one end of the selection and the anchor at an end too. For a selection
  // 2..5 with the caret at 4 and the anchor at 3, the caret goes to 5 and the anchor to 2.
  if (state->caret != state->start && state->caret != state->end) state->caret = state->end;
  if (state->anchor != state->start && state->anchor != state->end) {
    state->anchor = state->caret == state->end ? state->start : state->end;
  }
  return state;
}

// The record holds its own copy of the text, so an edit can be tried and dropped without touching
// the field; only Store writes it back.
FieldEdit EditOf(const FormControl& field, const CtlFieldState& state) {
  return FieldEdit{FIELD_TextOf(field), state.start, state.end, state.caret, state.anchor};
}

// Puts the edit back, shows the caret in view and redraws the field.
void Store(Form* form, FormControl* field, FieldEdit edit) {
  // The state is used without a check: callers must have run StateOf on the field first.
  CtlFieldState* state = field->field.get();
  TextSlot(field) = std::move(edit.text);
  state->start = edit.start, state->end = edit.end, state->caret = edit.caret, state->anchor = edit.anchor;
  state->caretShown = true;
  // The box and view are taken after the new text is in place, because the scrolling has to follow
  // the new line layout and caret.
  const FieldBox box = FIELD_BoxOf(*field);
  FIELD_Reveal(state, FIELD_ViewOf(*field, box), box, MultiLine(*field));
  FIELD_Paint(form, field);
}

// The form has a single undo copy, so saving for one field discards the copy of another.
// undoControl records whose it is.
void SaveUndo(Form* form, int32_t index, const FieldEdit& edit) {
  form->undoControl = index;
  form->undoText = edit.text;
  form->undoStart = edit.start;
  form->undoEnd = edit.end;
}

// A change that is a step of its own: the copy before it, and the next
// typing starts a step of its own too.
void Change(Form* form, FormControl* field, int32_t index, const FieldEdit& before, FieldEdit after) {
  SaveUndo(form, index, before);
  field->field->typedAt = -1;
  Store(form, field, std::move(after));
}

bool CopySelection(const FieldEdit& edit) {
  // An empty selection counts as success and leaves the clipboard as it was.
  if (edit.start == edit.end) return true;
  const std::vector<WideChar> wide =
      FEDIT_ToWide(std::string_view(edit.text).substr(size_t(edit.start), size_t(edit.end - edit.start)));
  return SYS_ClipboardSet(wide.data(), wide.size());
}

std::string ClipboardText() {
  std::vector<WideChar> wide(kClipboardCap);
  const size_t count = SYS_ClipboardGet(wide.data(), wide.size());
  return FEDIT_FromWide(wide.data(), std::min(count, wide.size() - 1));
}

// Swaps instead of copying, which makes a second undo a redo: with "abc" in the field and "ab" in
// the copy, the field gets "ab" and the copy "abc". It calls Store and not Change, since Change
// would overwrite the copy just swapped in.
void Undo(Form* form, FormControl* field, int32_t index) {
  if (form->undoControl != index) return;
  FieldEdit edit = EditOf(*field, *field->field);
  std::swap(edit.text, form->undoText);
  // Read before the next line replaces them with the current selection. They belong to the
  // restored text, so they are selected only after the texts are swapped.
  const int32_t start = form->undoStart, end = form->undoEnd;
  form->undoStart = edit.start, form->undoEnd = edit.end;
  FEDIT_Select(&edit, start, end);
  field->field->typedAt = -1;
  Store(form, field, std::move(edit));
}

// Each of the four flags is set or cleared on every call, so the caller passes the full state:
// bits 5 turns on underlining and the digits filter and turns off the other two.
void SetOptions(FormControl* field, uint32_t bits) {
  const auto put = [field, bits](uint32_t bit, uint32_t flag) {
    field->flags = (bits & bit) ? (field->flags | flag) : (field->flags & ~flag);
  };
  put(kOptionUnderlined, CTL_FLAG_UNDERLINED);
  put(kOptionNoTap, CTL_FLAG_NO_TAP);
  put(kOptionDigits, CTL_FLAG_NUMERIC);
  put(kOptionNotEditable, CTL_FLAG_NOT_EDITABLE);
}

// The operations that change the text: -1 for a field that is not
// editable, else 0 (also when there was nothing to change).
intptr_t ChangeCommand(Form* form, FormControl* field, int32_t index, int32_t operation, intptr_t arg1) {
  if (!Editable(*field)) return -1;
  const FieldEdit before = EditOf(*field, *field->field);
  // The edit is made on a copy, and Change runs only when the editing rule reports a change. A
  // paste or insert that adds nothing therefore leaves the undo copy alone.
  FieldEdit after = before;
  switch (operation) {
    case kCut:
      // The clipboard comes first: if it refuses the text, the selection is not deleted and
      // nothing is lost.
      if (!CopySelection(before)) return -1;
      if (FEDIT_DeleteSelection(&after)) Change(form, field, index, before, std::move(after));
      return 0;
    case kPaste:
      if (FEDIT_Insert(&after, ClipboardText(), field->flags, field->maxChars)) {
        Change(form, field, index, before, std::move(after));
      }
      return 0;
    case kInsert: {
      const char* text = reinterpret_cast<const char*>(arg1);
      if (!text) return -1;
      if (FEDIT_Insert(&after, text, field->flags, field->maxChars)) Change(form, field, index, before, std::move(after));
      return 0;
    }
    case kDeleteSelection:
      if (FEDIT_DeleteSelection(&after)) Change(form, field, index, before, std::move(after));
      return 0;
    case kUndo:
      Undo(form, field, index);
      return 0;
    default:
      return -1;
  }
}

// A zero address is skipped, so a caller can ask for just one end of the selection.
void WriteOut(intptr_t to, int32_t value) {
  if (to) *reinterpret_cast<int32_t*>(to) = value;
}

// Clamps before narrowing. Where intptr_t has 64 bits, 4294967296 becomes INT32_MAX, while a bare
// cast would keep the low bits and give 0.
int32_t ToPosition(intptr_t value) {
  return int32_t(std::clamp(value, intptr_t(INT32_MIN), intptr_t(INT32_MAX)));
}

}  // namespace

void FIELD_Focus(Form* form, FormControl* field, int32_t mode) {
  const int32_t index = FIELD_IndexIn(form, field);
  if (index < 0) return;
  CtlFieldState* state = StateOf(field);
  if (mode == 0) {
    // Only the field that holds the focus gives it up; hiding the caret of another field must not
    // take the focus from its owner.
    if (form->focused == index) form->focused = -1;
    state->caretShown = false;
    FIELD_Paint(form, field);
    return;
  }
  const int32_t other = form->focused;
  // The index is checked against the controls before use, and the nested call with mode 0 returns
  // before it reaches this point, so it goes one level deep.
  if (other != index && other >= 0 && other < int32_t(form->controls.size())) {
    FIELD_Focus(form, &form->controls[size_t(other)], 0);
  }
  FieldEdit edit = EditOf(*field, *state);
  const int32_t size = int32_t(edit.text.size());
  // Mode 4 on "abcd" keeps an empty selection at 4 but selects everything when the caret is at 2.
  // An empty text counts as being at the end.
  const bool selectAll = mode == 3 || (mode == 4 && !(edit.start == edit.end && edit.end == size));
  if (selectAll) FEDIT_Select(&edit, 0, size);
  if (mode == 2) FEDIT_Select(&edit, edit.start, edit.start);
  if (mode == 5) FEDIT_Select(&edit, edit.end, edit.end);
  // Set before Store, because Store paints and the caret is drawn only in the focused field.
  form->focused = index;
  state->typedAt = -1;
  Store(form, field, std::move(edit));
}

bool FIELD_PenDown(Form* form, FormControl* field, int32_t x, int32_t y) {
  const int32_t index = FIELD_IndexIn(form, field);
  if (index < 0 || !Shown(*field) || !Editable(*field) || (field->flags & CTL_FLAG_NO_TAP)) return false;
  if (form->focused != index) FIELD_Focus(form, field, 1);
  CtlFieldState* state = StateOf(field);
  const FieldBox box = FIELD_BoxOf(*field);
  // Measured after the focus change, which may have scrolled the text; the position depends on the
  // scroll now in the state.
  state->penAt = FIELD_PositionAt(*state, FIELD_ViewOf(*field, box), box, MultiLine(*field), x, y);
  FieldEdit edit = EditOf(*field, *state);
  if (field->flags & CTL_FLAG_SELECT_ALL) FEDIT_Select(&edit, 0, int32_t(edit.text.size()));
  else FEDIT_Select(&edit, state->penAt, state->penAt);
  Store(form, field, std::move(edit));
  return true;
}

void FIELD_PenTrack(Form* form, FormControl* field, int32_t x, int32_t y) {
  const int32_t index = FIELD_IndexIn(form, field);
  if (index < 0 || form->focused != index || !field->field) return;
  CtlFieldState* state = StateOf(field);
  const FieldBox box = FIELD_BoxOf(*field);
  const int32_t at = FIELD_PositionAt(*state, FIELD_ViewOf(*field, box), box, MultiLine(*field), x, y);
  // The program may have shortened the text during the drag, and StateOf does not clamp penAt.
  const int32_t from = std::clamp(state->penAt, int32_t(0), int32_t(FIELD_TextOf(*field).size()));
  // A select-all tap keeps its selection until the pen leaves the character it went down at.
  if (at == from && (field->flags & CTL_FLAG_SELECT_ALL)) return;
  if (at == state->caret && from == state->anchor) return;
  FieldEdit edit = EditOf(*field, *state);
  // The anchor stays where the pen went down and the caret follows it, in either direction: down
  // at 5 and now at 2 gives the selection 2..5 with the caret at 2.
  edit.anchor = from;
  edit.caret = at;
  edit.start = std::min(from, at);
  edit.end = std::max(from, at);
  Store(form, field, std::move(edit));
}

bool FIELD_Key(Form* form, FormControl* field, uint32_t key, uint32_t modifiers) {
  const int32_t index = FIELD_IndexIn(form, field);
  if (index < 0 || form->focused != index || !Shown(*field) || !Editable(*field)) return false;
  CtlFieldState* state = StateOf(field);
  const FieldEdit before = EditOf(*field, *state);
  FieldEdit after = before;
  const FieldBox box = FIELD_BoxOf(*field);
  const FieldView view = FIELD_ViewOf(*field, box);
  const FieldKeyResult result = FEDIT_Key(&after, key, modifiers, field->flags, field->maxChars, &view);
  // Nothing has been stored yet, so a refused key leaves the field as it was and can go on to the
  // form.
  if (result == FEDIT_REFUSED) return false;
  if (result == FEDIT_CHANGED) {
    // A run of typing is one step: the copy is taken where the run begins.
    const bool newStep = before.start != before.end || before.caret != state->typedAt || form->undoControl != index;
    // Typing two letters from caret 3 saves the copy at the first, which sets typedAt to 4. The
    // second finds the caret at 4 and saves nothing, so one undo removes both. Caret keys do not
    // reset typedAt: moving away and typing there starts a new step, but returning to 4 first
    // continues the run.
    if (newStep) SaveUndo(form, index, before);
    state->typedAt = after.caret;
  }
  Store(form, field, std::move(after));
  return true;
}

void FIELD_Blink(Form* form, FormControl* field, uint32_t second) {
  const int32_t index = FIELD_IndexIn(form, field);
  if (index < 0 || form->focused != index || !field->field) return;
  CtlFieldState* state = StateOf(field);
  // Can be called more often than once a second; repeated calls with the same second do nothing.
  if (state->blinkSecond == second) return;
  state->blinkSecond = second;
  state->caretShown = !state->caretShown;
  // A selection hides the caret, so only the phase changes then and the redraw is spared.
  if (state->start == state->end) FIELD_Paint(form, field);
}

intptr_t FIELD_Command(Form* form, FormControl* field, int32_t operation, intptr_t arg1, intptr_t arg2) {
  const int32_t index = FIELD_IndexIn(form, field);
  if (index < 0) return -1;
  // Makes the state even for a field that was never focused; the helpers called below rely on it.
  CtlFieldState* state = StateOf(field);
  FieldEdit edit = EditOf(*field, *state);
  switch (operation) {
    // Copying, selecting and the options work on a field that is not editable too. The options
    // must, or kOptionNotEditable could not be cleared again.
    case kCopy:
      return CopySelection(edit) ? 0 : -1;
    case kSelectAll:
      FEDIT_Select(&edit, 0, int32_t(edit.text.size()));
      Store(form, field, std::move(edit));
      return 0;
    case kGetSelection:
      WriteOut(arg1, edit.start);
      WriteOut(arg2, edit.end);
      return 0;
    case kSetSelection:
      FEDIT_Select(&edit, ToPosition(arg1), ToPosition(arg2));
      Store(form, field, std::move(edit));
      return 0;
    case kOptions:
      SetOptions(field, uint32_t(arg1));
      FIELD_Paint(form, field);
      return 0;
    case kSaveUndo:
      SaveUndo(form, index, edit);
      return 0;
    default:
      // The operations that change the text go on from here, behind the single check for an
      // editable field.
      return ChangeCommand(form, field, index, operation, arg1);
  }
}
