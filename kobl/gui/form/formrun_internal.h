// What the form runtime's files share.
#pragma once

#include <cstdint>

#include "gui/form/form.h"
#include "gui/form/guistate.h"

// The form's surface made (again) at its size; false when memory is short.
bool FORM_SurfaceMake(Form* form);
// Draws the form into its surface (with full, the frame too) and shows it.
void FORM_Draw(Form* form, bool full);
// The modal form's frame rings, drawn on the screen around it.
void FORM_DrawRings(const Form& form);
// Saves the screen under a modal form and its rings, once.
void FORM_SaveBackground(Form* form);
void FORM_RestoreBackground(Form* form);
// Puts every open form on the screen again from its surface, bottom first.
void FORM_RepaintAll();

// The window's messages, taken by the forms module.
void FORM_WindowProcInstall();
void FORM_WindowProcRemove();

// A loop's wait for messages: none while keys wait in the input queue, so
// that a burst of keys (typing, key repeat) is taken one a pass without
// the idle wait between them.
void FORM_YieldUnlessKeys();

// Input the loop acts on.
void FORM_PenDispatch(Form* form, const GuiPenEvent& pen);
void FORM_KeyDispatch(Form* form, uint32_t key, uint32_t modifiers);
// The control used as a tap would use it: event 8, then its behaviour.
void FORM_UseControl(Form* form, int32_t index, int32_t x, int32_t y);
// Plays the click unless the control is silent or clicks are muted.
void FORM_Click(const FormControl* control);

// The index of a control in its form, -1 for none.
int32_t FORM_IndexOf(const Form& form, const FormControl* control);

// After the loop's wait: the library's timers broadcast, the tick sent,
// the form timer advanced.
void FORM_TimersTake(Form* form, GuiState* state);
// A Control-letter the window noted: the menu item with that shortcut, or,
// when the bar has none, the control character queued as typed.
void FORM_ShortcutTake(Form* form, GuiState* state);

// The pop-up list of CTL_Command 0, given to the controls.
void FORM_PopupListInstall();
// After a loop of its own (a pop-up, the menus): the form's pen lifted
// meanwhile goes to the form before any later pen, not at the next timer
// message after them.
void FORM_HeldPenUpGive(GuiState* state);

// The headless script's commands of the forms runtime.
void FORM_ScriptCommandsAdd();
void FORM_ScriptCommandsRemove();
