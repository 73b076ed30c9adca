// The fitting search: the largest spacing scale at which nothing collides
// and, for an alert or a modal form whose height is auto (not AMax), the
// smallest height, between 48 units and the screen area's height less 20
// units, at which it still fits.
#pragma once

#include <cstdint>

#include "gui/form/form.h"
#include "machine/hook.h"

// The block that holds the installed progress hook.
constexpr uint16_t FORM_FIT_STATE_KEY = 0xF0C0;

// The search's progress for the forms whose height it searches: opened
// before the first layout, set at most every 50 ms to 100 - 450 / (n² + 5)
// percent for the n-th update (400 instead of 450 in the height search),
// closed at the end. Tools and tests that install none see nothing.
enum class FormFitStep : uint8_t { kOpen, kSet, kClose };
using FormFitProgressFn = void (*)(void* context, FormFitStep step, int32_t percent);
using FormFitProgress = SysHook<FormFitProgressFn>;
// Installs it (one without a routine removes it); returns the one replaced.
FormFitProgress FORM_FitProgressInstall(FormFitProgress hook);
using FormFitProgressScope = SysHookScope<FormFitProgress, FORM_FitProgressInstall>;

// Whether the search of the height applies to the form.
bool FORM_FitsHeight(const Form& form);

// Searches and ends with the form laid out at what it found: the largest
// collision-free scale, or scale 0 when every scale collides; then the
// smallest fitting height with its width. Returns the layouts it made.
int32_t FORM_Fit(Form* form);
