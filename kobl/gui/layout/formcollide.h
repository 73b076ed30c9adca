// The collision count of a laid-out form: controls that stand over the
// form's border or too close to each other for their margins.
#pragma once

#include <cstdint>

#include "gui/form/form.h"

// Counts the collisions; each is written as a "FORMS collision" line to the
// 'REPO' and 'text' debug channels. Controls marked Ovlp, hidden ones, and
// those marked both Nprv and Nonu take no part. A control collides with the
// border when it comes closer to an edge than its margins; two controls
// when their rectangles, each widened by the larger of their margins,
// overlap. With stopAtFirst the count ends at 1.
int32_t FORM_CountCollisions(const Form& form, bool stopAtFirst);
