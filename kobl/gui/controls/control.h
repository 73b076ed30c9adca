// Controls: what each kind holds, how it draws into its form's surface and
// how it takes the pen and the keys, and the accessors through which the
// program reads and changes controls. Every accessor accepts a missing
// control (null) and then does nothing or returns 0.
#pragma once

#include <cstdint>

#include "gui/form/form.h"
#include "machine/types.h"

// The faces of the library: idle faces are white or light blue.
enum CtlFaceStyle : int32_t { CTL_FACE_WHITE = 0, CTL_FACE_BLUE = 1 };
void CTL_FaceStyleSet(CtlFaceStyle style);
CtlFaceStyle CTL_FaceStyle();

// Colours of the controls.
constexpr uint32_t CTL_COLOR_ON = 0xFF9C00;         // pressed, on, selected row
constexpr uint32_t CTL_COLOR_FACE_WHITE = 0xFFFFFF;
constexpr uint32_t CTL_COLOR_FACE_BLUE = 0xC0DCF0;
constexpr uint32_t CTL_COLOR_FRAME = 0xCCCCCC;
constexpr uint32_t CTL_COLOR_BOLD_FRAME = 0x000000;

// --- What the form runtime calls -------------------------------------------

// Draws the control into form->surface (nothing for hidden, unusable and
// data-only controls; a UDrw control is first offered to the handler as
// event 17) and marks the area for the screen.
void CTL_Paint(Form* form, FormControl* control);
// The pen went down on the control at (x, y), relative to the form: true
// when the control takes the pen (it becomes pressed, takes the focus, ...).
bool CTL_PenDown(Form* form, FormControl* control, int32_t x, int32_t y);
// The pen moved while the control holds it.
void CTL_PenTrack(Form* form, FormControl* control, int32_t x, int32_t y);
// The pen was lifted: true when the control is used (the runtime then sends
// event 8 and runs its behaviour).
bool CTL_PenRelease(Form* form, FormControl* control, int32_t x, int32_t y);
// A key for the control (the focused field, or the selected control): true
// when the control took it. A control that takes SLCT is used by it (the
// runtime then sends event 8 as after a release); lists, drag bars and
// fields answer false for a key that moves nothing, so that the form may
// move the selection instead.
bool CTL_KeyPress(Form* form, FormControl* control, uint32_t key, uint32_t modifiers);
// Whether the control can hold the keyboard selection (visible, usable and
// of a kind that is used: buttons, lists, fields, triggers, ...).
bool CTL_Selectable(const FormControl& control);

// --- The accessors ----------------------------------------------------------

// By four-character ID (Tagg), or by number (Iden or the sequence number)
// when idOrNumber <= 0xFFFF. A control of a tab page not shown (tabPage set
// and hidden) is found only when no other control matches.
FormControl* CTL_Find(Form* form, uint32_t idOrNumber);
// The value; a field: 1 when it is its form's focused field; a hot spot: 1
// when it is its form's selected control.
int32_t CTL_GetValue(const FormControl* control);
// Stores the value and redraws a control that is shown. Lists: the
// selection (-1 none, clamped to the rows) scrolled into view; push buttons
// of a group: on turns the others off; drag bars: clamped to 0..DMax;
// fields: FIELD_Focus with value as its mode; hot spots: the form's
// selected control (0 lets it go).
void CTL_SetValue(FormControl* control, int32_t value);
int32_t CTL_GetCount(const FormControl* control);
// The text at index; none beyond the texts.
const char* CTL_GetText(const FormControl* control, int32_t index);
// Replaces the text at index; index = count appends, a null text removes
// the entry (rows after it move up, with their checks and the selection).
// The caption of BUTN, BTNS and PUSH (index 0) loses its first '&', and the
// letter after it becomes the key letter. ERR_GUI_BAD_PARAMETERS without a
// control and for an index outside 0..count (or = count with null).
ErrCode CTL_SetText(FormControl* control, int32_t index, const char* text);
// A check list row's check, 0 outside the rows.
int32_t CTL_GetRowValue(const FormControl* control, int32_t row);
void CTL_SetRowValue(FormControl* control, int32_t row, int32_t value);
FormRect CTL_GetRect(const FormControl* control);
// Places the control for good (fixedGeometry: relayouts keep it there),
// erasing where it stood and drawing it anew.
void CTL_SetRect(FormControl* control, const FormRect& rect);
uint32_t CTL_GetFlags(const FormControl* control);
// mode 0 replaces, 1 sets, 2 clears; other modes do nothing. A change of
// Nonu hides (CTL_Hide) or shows (CTL_Show) the control, another change
// redraws it.
void CTL_SetFlags(FormControl* control, uint32_t flags, int32_t mode);
// Sets Nonu and erases the control's area in the form's body colour.
void CTL_Hide(FormControl* control);
// Clears Nonu and draws the control when it was hidden, or always with force.
void CTL_Show(FormControl* control, bool force);
// CTL_Paint in its own form.
void CTL_Draw(FormControl* control);
// Scrolls a list: mode 1 by pages, 5 to the absolute top row amount,
// others by rows; relative moves from the top row, else counts from the
// first row. The top row stays within 0..rows - page; a list redraws when
// it moved. Nothing for other kinds.
void CTL_Scroll(FormControl* control, int32_t mode, int32_t amount, bool relative);

// Operation 0 opens a trigger's pop-up list through the runner the form
// runtime installs (none: -1); its answer is the operation's.
using CtlPopupRunner = int32_t (*)(Form* form, FormControl* trigger);
void CTL_PopupRunnerSet(CtlPopupRunner runner);
// Operation 26's comparison of two rows' texts: negative when a comes first.
using CtlRowCompare = int32_t (*)(const char* a, const char* b);

// The operations of CTL_Command:
//  0 the pop-up list (the runner's answer)
//  1-5 cut, copy, paste, select all, undo; 11 get and 12 set the
//      selection, 13 insert, 14 delete, 15 options, 27 the undo copy: the
//      field's FIELD_Command (a field only). Without a control 1-5, 13, 14
//      and 27 act on the focused field of the top form (GUI_FormCurrent).
//  8 scrolls a list so its selected row is shown; 9 moves its selection
//      into the rows shown (0)
//  10 the font style, and with arg1 >= 0 sets it; 29 the font style
//  16 keeps the colour arg1 with the control (0); 17 gives it back
//  18 a string box's date (TimeSecs arg1, shown in the short date format),
//      20 its time (shown as hours and minutes); 19, 21 read the TimeSecs
//  22 sorts all rows by text (case folded, then as stored); 25 sorts
//      arg2 rows from row arg1 (0: to the end); 26 as 25 with the
//      CtlRowCompare arg3. Checks and the selection move with their rows.
// -1 for a missing control, for a kind the operation does not apply to,
// for 6, 7, 23, 24 and others not listed.
intptr_t CTL_Command(FormControl* control, int32_t operation, intptr_t arg1 = 0, intptr_t arg2 = 0,
                     intptr_t arg3 = 0);
