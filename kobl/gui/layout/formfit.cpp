/*
 * Searches by trial for the largest spacing scale, and for some forms the smallest height, at
 * which no collision is counted. FORM_Fit runs SearchScale first and then SearchHeight at the
 * scale found; both go through Search::Fits, which lays the form out anew, counts the trial and
 * reports progress. A trial leaves its result in the form, so each search lays out its choice
 * again when the last trial was another one. The form must already be laid out when FORM_Fit is
 * called, because the first test reads the geometry it has.
 */
#include "gui/layout/formfit.h"

#include <algorithm>

#include "gui/form/formexpr.h"
#include "gui/form/guimodule.h"
#include "gui/layout/formcollide.h"
#include "gui/layout/formlayout.h"
#include "machine/timesecs.h"

namespace {

constexpr int16_t kScaleStep = 50;
constexpr int16_t kScaleStepMin = 25;
constexpr int32_t kHeightMinUnits = 48;
constexpr int32_t kHeightBelowScreenUnits = 20;
constexpr int32_t kHeightStepMin = 6;
constexpr int32_t kWidthMinUnits = 160;
constexpr int32_t kProportionalScreenUnits = 240;
// Each search halves its step down to a floor, so it ends well before this;
// the bound only guards against a layout that answers differently each time.
constexpr int kTriesMax = 40;

constexpr uint32_t kProgressPeriodMs = 50;
constexpr int32_t kScaleProgressSpan = 450;
constexpr int32_t kHeightProgressSpan = 400;

struct Search {
  Form* form;
  int32_t layouts = 0;
  FormFitProgress progress{};
  uint32_t shownAt = 0;
  int32_t updates = 0;
  int32_t span = kScaleProgressSpan;

  bool Fits(int16_t scale, int32_t width, int32_t height) {
    FORM_Relayout(form, scale, width, height);
    ++layouts;
    Report();
    return FORM_CountCollisions(*form, true) == 0;
  }

  // The percentage nears 100 without reaching it, as the number of layouts
  // left is not known.
  void Report() {
    if (!progress.fn || TIME_Ticks() - shownAt < kProgressPeriodMs) return;
    shownAt = TIME_Ticks();
    ++updates;
    // The first three updates of the scale search show 25, 50 and 68, from 450 divided by 6, 9 and
    // 14. The count runs on into the height search, where the smaller span keeps the value from
    // falling back.
    progress.fn(progress.context, FormFitStep::kSet, 100 - span / (updates * updates + 5));
  }
};

int16_t SearchScale(Search* search) {
  Form& form = *search->form;
  int16_t scale = form.scale;
  bool fits = FORM_CountCollisions(form, true) == 0;
  int16_t bestFitting = fits ? scale : -1;
  // One past the maximum, so that a fit at 175 still leaves a distance of 26 and 200 gets its
  // trial.
  int16_t lowestColliding = fits ? FORM_SCALE_MAX + 1 : scale;
  int16_t step = kScaleStep;
  for (int tries = 0; tries < kTriesMax; ++tries) {
    if ((scale == 0 && !fits) || (scale == FORM_SCALE_MAX && fits)) break;
    if (bestFitting >= 0 && lowestColliding - bestFitting <= kScaleStepMin) break;
    // From a fit at 100 the next trial is 150. If that collides, the step of 25 leads to 125, and
    // the search ends there either way: with 125 kept, or with 100 laid out again.
    scale = fits ? std::min<int16_t>(scale + step, FORM_SCALE_MAX) : std::max<int16_t>(scale - step, 0);
    fits = search->Fits(scale, 0, 0);
    step = std::max<int16_t>(step / 2, kScaleStepMin);
    if (fits) bestFitting = std::max(bestFitting, scale);
    else lowestColliding = std::min(lowestColliding, scale);
  }
  const int16_t chosen = bestFitting >= 0 ? bestFitting : 0;
  if (chosen != scale) search->Fits(chosen, 0, 0);
  return chosen;
}

// On a wide screen area the form keeps the screen's proportions.
int32_t WidthFor(int32_t height, const FormRect& area, int32_t unitScale) {
  // FORM_Relayout takes 0 as no forced width, so the form's own expression decides it.
  if (area.w <= FORM_Units(kProportionalScreenUnits, unitScale) || area.h <= 0) return 0;
  // The product is formed in 64 bits so that it cannot overflow. A height of 240 on an area of 640
  // by 480 gives a width of 320.
  const int32_t proportional = int32_t(int64_t(area.w) * height / area.h);
  return std::clamp(proportional, std::min(FORM_Units(kWidthMinUnits, unitScale), area.w), area.w);
}

void SearchHeight(Search* search, int16_t scale) {
  const FormRect area = GUI_ScreenArea();
  const int32_t unitScale = GUI_UnitScale();
  const int32_t lowest = FORM_Units(kHeightMinUnits, unitScale);
  const int32_t highest = area.h - FORM_Units(kHeightBelowScreenUnits, unitScale);
  if (highest < lowest) return;
  int32_t height = (lowest + highest) / 2;
  // Bounds of 48 and 480 start the search at 264 with a step of 108: a fit leads to 156, a
  // collision to 372, and the step after that is 54.
  int32_t step = std::max((highest - lowest) / 4, kHeightStepMin);
  int32_t smallestFitting = -1;
  int32_t largestColliding = -1;
  int32_t lastTried = height;
  for (int tries = 0; tries < kTriesMax; ++tries) {
    lastTried = height;
    const bool fits = search->Fits(scale, WidthFor(height, area, unitScale), height);
    if (fits && (smallestFitting < 0 || height < smallestFitting)) smallestFitting = height;
    if (!fits && height > largestColliding) largestColliding = height;
    if (smallestFitting >= 0 && largestColliding >= 0 && smallestFitting - largestColliding <= kHeightStepMin) break;
    if ((fits && height == lowest) || (!fits && height == highest)) break;
    height = std::clamp(fits ? height - step : height + step, lowest, highest);
    step = std::max(step / 2, kHeightStepMin);
  }
  // No height fitted, so the form goes back to its own size, at which FORM_Fit had found no
  // collision.
  if (smallestFitting < 0) {
    search->Fits(scale, 0, 0);
    return;
  }
  // When the tries run out, height has already moved on to a trial not made, so lastTried tells
  // what the form is laid out at.
  if (smallestFitting != lastTried) {
    search->Fits(scale, WidthFor(smallestFitting, area, unitScale), smallestFitting);
  }
}

}  // namespace

bool FORM_FitsHeight(const Form& form) {
  if (form.options & FORM_OPTION_ALERT) return true;
  return (form.options & FORM_OPTION_MODAL) && (form.geometry.flags[FORM_H] & FORM_VALUE_AUTO) &&
         !(form.geometry.flags[FORM_H] & FORM_VALUE_MAX);
}

FormFitProgress FORM_FitProgressInstall(FormFitProgress hook) { return SYS_HookStore(FORM_FIT_STATE_KEY, hook); }

int32_t FORM_Fit(Form* form) {
  Search search{form};
  // Taken before the height search, whose forced heights clear the auto flag that this test reads.
  const bool searchHeight = FORM_FitsHeight(*form);
  if (searchHeight) search.progress = SYS_HookStored<FormFitProgressFn>(FORM_FIT_STATE_KEY);
  if (search.progress.fn) {
    search.shownAt = TIME_Ticks();
    search.progress.fn(search.progress.context, FormFitStep::kOpen, 0);
  }
  const int16_t scale = SearchScale(&search);
  search.span = kHeightProgressSpan;
  // SearchScale may have ended at scale 0 with collisions left, and then the height is not
  // searched.
  if (searchHeight && FORM_CountCollisions(*form, true) == 0) SearchHeight(&search, scale);
  if (search.progress.fn) search.progress.fn(search.progress.context, FormFitStep::kClose, 100);
  return search.layouts;
}
