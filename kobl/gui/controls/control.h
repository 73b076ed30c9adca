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
// when the control took it.
bool CTL_KeyPress(Form* form, FormControl* control, uint32_t key, uint32_t modifiers);
// Whether the control can hold the keyboard selection (visible, usable and
// of a kind that is used: buttons, lists, fields, triggers, ...).
bool CTL_Selectable(const FormControl& control);

// --- The accessors ----------------------------------------------------------

FormControl* CTL_Find(Form* form, uint32_t idOrNumber);
int32_t CTL_GetValue(const FormControl* control);
void CTL_SetValue(FormControl* control, int32_t value);
int32_t CTL_GetCount(const FormControl* control);
const char* CTL_GetText(const FormControl* control, int32_t index);
ErrCode CTL_SetText(FormControl* control, int32_t index, const char* text);
int32_t CTL_GetRowValue(const FormControl* control, int32_t row);
void CTL_SetRowValue(FormControl* control, int32_t row, int32_t value);
FormRect CTL_GetRect(const FormControl* control);
void CTL_SetRect(FormControl* control, const FormRect& rect);
uint32_t CTL_GetFlags(const FormControl* control);
void CTL_SetFlags(FormControl* control, uint32_t flags, int32_t mode);  // 0 replace, 1 set, 2 clear
void CTL_Hide(FormControl* control);
void CTL_Show(FormControl* control, bool force);
void CTL_Draw(FormControl* control);
void CTL_Scroll(FormControl* control, int32_t mode, int32_t amount, bool relative);
// The operations of CTL_Command; args as each operation says. -1 for a
// missing control and for operations not offered.
intptr_t CTL_Command(FormControl* control, int32_t operation, intptr_t arg1 = 0, intptr_t arg2 = 0,
                     intptr_t arg3 = 0);
