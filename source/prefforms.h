// The preferences forms the main screen's menu runs: Pref (times, pay
// period, week, money, units, the tips), DPrf (text size, click, the main
// screen's behaviour), IPrf (the identities' names), Iden (the identity in
// use) and ECat (the categories' names and which are shown). Each edits
// the preferences record in place through one list of bindings; Cancel
// changes nothing. The caller rebuilds and redraws the main screen after
// they return (accounts, column, category popup, totals).
#pragma once

#include <cstdint>

#include "machine/types.h"

// Runs Pref, DPrf, IPrf or Iden (by name) over the top form and returns its
// result: OKAY, CANC, RSet (Pref's "Un-hide tips", after its confirmation),
// or Idn0 to Idn3 (Iden: the identity chosen, now currentIdentity; the
// account cache is emptied). 'CANC' without touching anything when the form
// cannot be loaded, the forms module not running among the reasons.
//
// On Pref, OK and Un-hide tips (which keeps the form's changes too) refuse
// a pay period outside 0 to APP_PAY_PERIOD_WEEKS_MAX weeks or decimal
// places outside 0 to APP_CURRENCY_DIGITS_MAX (anything but a whole number
// among them; an empty field is 0): the alert pWks or pDig says so, the
// field takes the focus and the form stays open. On DPrf a custom size
// is clamped to APP_TEXT_SIZE_MIN..APP_TEXT_SIZE_MAX; when the form closes
// with anything but Cancel the text size and the click are applied at once
// and every open form is laid out again.
uint32_t APP_PreferencesRun(FourCharCode form);

// Shows the tip tCat once (until its box is ticked), then runs ECat. After
// anything but Cancel, a currentCategory that is now hidden becomes
// APP_ALL_CATEGORIES. Nothing when the form cannot be loaded.
void APP_CategoriesEdit();
