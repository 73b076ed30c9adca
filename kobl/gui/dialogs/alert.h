// Alerts on screen: the presenter that shows an 'ALRT' as a modal form of
// the runtime and turns the button pressed into the alert's answer. The
// program installs it for its run (ResAlertPresenterScope with
// GUI_AlertPresenter()); tests and tools keep presenters of their own.
#pragma once

#include <cstdint>

#include "file/alert.h"
#include "gui/form/form.h"

// The presenter of the forms runtime; its context is unused.
ResAlertPresenter GUI_AlertPresenter();

// Loads the alert as a form (its message formatted with the caller's
// arguments and the alert fitted to it when alert.formatted), runs it over
// the forms open, frees it and returns GUI_AlertAnswer. -1 when the forms
// module is not running or the alert cannot be built.
int32_t GUI_AlertPresent(void* context, const ResAlert& alert);

// The answer for the alert's run result: a BTNS item number n (1 for the
// first) gives n - 1, a control code of 256 or more that code, and 'STOP',
// 'ERR!' or anything else that names no button of the form -1.
int32_t GUI_AlertAnswer(const Form& alert, uint32_t result);
