// The account configuration: the form ACfg lists the accounts of one
// category (leaving out those of hidden categories) with OK, Add, Del and
// Edit. Add and Edit run the account editor (accountprops.h); Del asks what
// becomes of the account's log entries (form aUse) and then aRem. The
// category filter is a working value of the form: it starts at "All" every
// time the configuration opens. The caller rebuilds what shows accounts
// when it returns.
#pragma once

#include <cstdint>

#include "gui/form/form.h"
#include "machine/types.h"

// Loads ACfg, runs it over the top form with AccountConfigHandler and frees
// it. Nothing when the form cannot be loaded.
void ACCT_Configure();

// The handler of ACfg:
// - on opening and after every action: the category popup rebuilt and the
//   list filled with the names of the filter's accounts;
// - a character 32..255 selects the next account, after the selected row
//   and wrapping around, whose name starts with it (letters without case);
// - AddA: the tip tHid (until ticked), then the editor on a new account
//   (ACCT_NewDraft); OK with a name adds it (ACCT_Add);
// - EdiA: the editor on the selected account; only OK writes the record;
// - RemA: the selected account deleted. When the log holds entries of it,
//   aUse offers Delete (its entries go too) or Remap to the account chosen
//   in its popup (its entries move there; choosing the account itself is
//   Cancel); then aRem asks. The log is changed first and the account
//   deleted last, so that every entry still names an account when a step
//   fails: a log that cannot be opened or changed is said with the alert
//   xAcL and the account stays.
// Edit and Del with no row selected, or with a database that cannot be
// opened, do nothing.
int32_t AccountConfigHandler(FourCharCode name, Form* form, uintptr_t value, uint32_t* result, int32_t event,
                             const intptr_t* args, int32_t count);
