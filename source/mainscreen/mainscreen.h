// The main screen: the form Main (the day's log beside the column of account
// buttons) or Full (the log the whole width), run by AppMain with
// MainFormHandler and a one-second tick until it quits or asks for the
// other layout (MAIN_RESULT_REDO).
#pragma once

#include <cstdint>

#include "gui/form/form.h"
#include "machine/types.h"

constexpr FourCharCode MAIN_FORM = FCC("Main");
constexpr FourCharCode MAIN_FORM_FULL = FCC("Full");
constexpr uint32_t MAIN_RESULT_REDO = FCC("Redo");
constexpr uint32_t MAIN_TICK_MS = 1000;
// Sent by AppMain to the main form before the program quits: the sync
// before exit runs then, when the preferences ask for it.
constexpr int32_t MAIN_EVENT_EXIT = 1;

// The layout the preferences name; Main for any other name.
FourCharCode MAIN_FormName();
// Forgets the screen's working state, so that the next opening is the
// program's first (the start-up sync runs only then).
void MAIN_Reset();

// The alert of a part of the program that this version does not have yet;
// what names it, as the start of a sentence.
void MAIN_NotYet(const char* what);

int32_t MainFormHandler(FourCharCode name, Form* form, uintptr_t value, uint32_t* result, int32_t event,
                        const intptr_t* args, int32_t count);
