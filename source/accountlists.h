// The lists of accounts that the screens show: the names of the accounts
// of a category in a list control, and a category popup (its trigger and
// its list) built from ACCT_CategoryRows.
#pragma once

#include <cstdint>

#include "accounts.h"
#include "gui/form/form.h"

// ACCT_PopupRowCategory of the popup's last row when it opens the category
// editor.
constexpr int16_t ACCT_POPUP_EDIT_ROW = -2;

// Writes the names of the accounts of the category (any with category < 0),
// in database order, into the list's rows from firstRow on (rows before it
// are kept, made empty where the list had fewer) and removes the rows
// after the last name. Accounts of hidden categories are left out when
// skipHidden is set, and always on the forms 'Main' and 'Full'. A database
// that cannot be opened removes every row; a record that cannot be read is
// skipped. Redraws the list when it is shown. A null list does nothing.
void ACCT_FillList(FormControl* list, int16_t category, int32_t firstRow, bool skipHidden);

// The category popup: the rows of ACCT_CategoryRows with the "All" row
// first and, with editEntry, "Categories..." last, in the list (rows left
// over removed); the current category's row (row 0, "All", for a category
// outside 0..15) selected and its text on the trigger. Fills categoryInUse
// and categoryListMap on the way. A null trigger or list is the form's
// 'TCat' or 'LCat'; without a list nothing is built.
void ACCT_BuildCategoryPopup(Form* form, FormControl* trigger, FormControl* list, int16_t currentCategory,
                             bool editEntry);

// What a row of the last built popup stands for: APP_ALL_CATEGORIES for
// row 0, the category of a category row (through categoryListMap), and
// ACCT_POPUP_EDIT_ROW for any row after them (the editor's row when the
// popup has one).
int16_t ACCT_PopupRowCategory(int32_t row);
