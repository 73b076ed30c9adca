/*
 * Routes painting, pen and key calls to the functions of a control's kind. Each call first goes
 * through Live, which turns away null, hidden and unusable controls and kinds without an entry,
 * and then checks that the entry has the function asked for. Pen and key calls report false when
 * nothing takes them. Painting may be taken over by the form's event handler, and the area is
 * shown afterwards either way.
 */
#include "gui/controls/kinds.h"

#include <array>

#include "gui/controls/bitmapctl.h"
#include "gui/controls/button.h"
#include "gui/controls/control.h"
#include "gui/controls/ctlpaint.h"
#include "gui/controls/dragbar.h"
#include "gui/controls/field.h"
#include "gui/controls/label.h"
#include "gui/controls/list.h"
#include "gui/controls/pushcheck.h"
#include "gui/controls/trigger.h"
#include "gui/form/formrun.h"

namespace {

// Lifting the pen does nothing in a field; the result is the same as for an empty entry.
bool FieldRelease(Form*, FormControl*, int32_t, int32_t) { return false; }

// The columns follow CtlKind: paint, pen down, track, release, key. The last one also decides
// whether a control is selectable. The size has to grow with each added row.
constexpr std::array<CtlKind, 17> kKinds = {{
    {FCC("LABL"), LABEL_Paint, nullptr, nullptr, nullptr, nullptr},
    {FCC("BUTN"), BUTTON_Paint, BUTTON_PenDown, BUTTON_PenTrack, BUTTON_PenRelease, BUTTON_Key},
    {FCC("BTNS"), BUTTON_Paint, BUTTON_PenDown, BUTTON_PenTrack, BUTTON_PenRelease, BUTTON_Key},
    {FCC("REPT"), BUTTON_Paint, BUTTON_PenDown, BUTTON_PenTrack, BUTTON_PenRelease, BUTTON_Key},
    {FCC("PUSH"), PUSH_Paint, BUTTON_PenDown, BUTTON_PenTrack, PUSH_PenRelease, PUSH_Key},
    {FCC("CHEK"), CHECK_Paint, BUTTON_PenDown, BUTTON_PenTrack, CHECK_PenRelease, CHECK_Key},
    {FCC("PTRG"), TRIGGER_Paint, BUTTON_PenDown, BUTTON_PenTrack, BUTTON_PenRelease, BUTTON_Key},
    {FCC("LIST"), LIST_Paint, LIST_PenDown, LIST_PenTrack, LIST_PenRelease, LIST_Key},
    {FCC("CLST"), LIST_Paint, LIST_PenDown, LIST_PenTrack, LIST_PenRelease, LIST_Key},
    {FCC("STRG"), STRINGBOX_Paint, BUTTON_PenDown, BUTTON_PenTrack, BUTTON_PenRelease, BUTTON_Key},
    {FCC("HOTS"), nullptr, BUTTON_PenDown, BUTTON_PenTrack, BUTTON_PenRelease, BUTTON_Key},
    {FCC("GRAF"), nullptr, nullptr, nullptr, nullptr, nullptr},
    {FCC("VDRG"), DRAG_Paint, DRAG_PenDown, DRAG_PenTrack, DRAG_PenRelease, DRAG_Key},
    {FCC("HDRG"), DRAG_Paint, DRAG_PenDown, DRAG_PenTrack, DRAG_PenRelease, DRAG_Key},
    {FCC("FBMP"), BITMAPCTL_Paint, nullptr, nullptr, nullptr, nullptr},
    {FCC("MESS"), MESSAGE_Paint, nullptr, nullptr, nullptr, nullptr},
    {FCC("FELD"), FIELD_Paint, FIELD_PenDown, FIELD_PenTrack, FieldRelease, FIELD_Key},
}};

bool Shown(const FormControl& control) { return !(control.flags & (CTL_FLAG_HIDDEN | CTL_FLAG_UNUSABLE)); }

// A control the pen and the keys reach: shown, of a kind that takes them.
const CtlKind* Live(const FormControl* control) {
  if (!control || !Shown(*control)) return nullptr;
  return KIND_Find(control->kind);
}

// The handler draws a UDrw control when it answers event 17.
bool HandlerDraws(Form* form, FormControl* control) {
  // The flag is tested first, so the form only gets the event for controls marked as user drawn. A
  // nonzero answer means that the kind's own painting is skipped.
  if (!(control->flags & CTL_FLAG_USER_DRAWN)) return false;
  const intptr_t args[] = {CTLP_EventId(*control), intptr_t(control), intptr_t(control->flags)};
  return GUI_FormEvent(form, GUI_EVENT_USER_DRAW, args, 3) != 0;
}

}  // namespace

const CtlKind* KIND_Find(FourCharCode kind) {
  // Gives the first match, so a second row for the same kind would have no effect.
  for (const CtlKind& entry : kKinds) {
    if (entry.kind == kind) return &entry;
  }
  return nullptr;
}

void CTL_Paint(Form* form, FormControl* control) {
  const CtlKind* kind = Live(control);
  if (!form || !kind) return;
  // The handler is asked before the paint entry is tested, so a kind without one, such as HOTS,
  // can still be drawn by the handler.
  if (!HandlerDraws(form, control) && kind->paint) kind->paint(form, control);
  CTLP_Show(form, *control);
}

bool CTL_PenDown(Form* form, FormControl* control, int32_t x, int32_t y) {
  const CtlKind* kind = Live(control);
  return form && kind && kind->penDown && kind->penDown(form, control, x, y);
}

void CTL_PenTrack(Form* form, FormControl* control, int32_t x, int32_t y) {
  const CtlKind* kind = Live(control);
  if (form && kind && kind->penTrack) kind->penTrack(form, control, x, y);
}

bool CTL_PenRelease(Form* form, FormControl* control, int32_t x, int32_t y) {
  const CtlKind* kind = Live(control);
  return form && kind && kind->penRelease && kind->penRelease(form, control, x, y);
}

bool CTL_KeyPress(Form* form, FormControl* control, uint32_t key, uint32_t modifiers) {
  const CtlKind* kind = Live(control);
  return form && kind && kind->key && kind->key(form, control, key, modifiers);
}

// Follows the key column alone: labels and bitmaps have none and are passed over, as are hidden
// controls.
bool CTL_Selectable(const FormControl& control) {
  const CtlKind* kind = Live(&control);
  return kind && kind->key;
}
