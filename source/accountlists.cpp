/*
 * Fills list controls with account names and builds the category popup. Rows are gathered in a
 * vector first and handed to the control in one call, after the database is closed.
 * ACCT_PopupRowCategory reads the map in the preferences that the popup build refreshed, so its
 * answer fits only the popup built last.
 */
#include "accountlists.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gui/controls/control.h"
#include "gui/controls/list.h"
#include "prefs.h"

namespace {

// The main forms never show the accounts the user put away.
bool IsMainForm(const FormControl& list) {
  return list.owner && (list.owner->name == FCC("Main") || list.owner->name == FCC("Full"));
}

// One bit per category: a mask of 5 (binary 101) hides categories 0 and 2.
bool IsHidden(uint8_t category) { return (APP_Prefs().hiddenCategories >> category) & 1u; }

// The name at the start of a record, cut to the characters an account name
// may have; false when the record cannot be read.
bool ReadName(FileRef* file, uint16_t index, std::string* name) {
  const int32_t size = DB_RecordSize(file, index);
  if (size < 0) return false;
  char bytes[ACCT_NAME_SIZE] = {};
  // One byte less than the buffer, whose zeroed last byte then ends the name. An empty record
  // gives an empty name and still takes up a row.
  const int32_t length = std::min(size, int32_t(ACCT_NAME_SIZE) - 1);
  if (length > 0 && DB_ReadRecord(file, index, 0, length, bytes) != ERR_NONE) return false;
  *name = bytes;
  return true;
}

void AppendNames(FileRef* file, int16_t category, bool skipHidden, std::vector<std::string>* rows) {
  const uint16_t count = DB_NumRecords(file);
  for (uint16_t index = 0; index < count; ++index) {
    uint8_t found = 0;
    if (DB_GetRecordAttr(file, index, nullptr, &found) != ERR_NONE) continue;
    // The category is tested before the name is read, so that accounts left out cost no record
    // read.
    if ((category >= 0 && found != category) || (skipHidden && IsHidden(found))) continue;
    std::string name;
    if (ReadName(file, index, &name)) rows->push_back(std::move(name));
  }
}

}  // namespace

void ACCT_FillList(FormControl* list, int16_t category, int32_t firstRow, bool skipHidden) {
  if (!list) return;
  FileRef* file = nullptr;
  if (ACCT_Open(&file) != 0) {
    LIST_SetRows(nullptr, list, {});
    return;
  }
  const size_t kept = size_t(std::max(firstRow, int32_t(0)));
  std::vector<std::string> rows(list->texts.begin(), list->texts.begin() + std::ptrdiff_t(std::min(kept, list->texts.size())));
  // Pads with empty rows: with firstRow 2 and a list of one row, that row is kept, row 1 is empty
  // and the names begin at row 2.
  rows.resize(kept);
  AppendNames(file, category, skipHidden || IsMainForm(*list), &rows);
  FILE_Close(&file);
  LIST_SetRows(nullptr, list, std::move(rows));
}

void ACCT_BuildCategoryPopup(Form* form, FormControl* trigger, FormControl* list, int16_t currentCategory,
                             bool editEntry) {
  if (!list) list = CTL_Find(form, FCC("LCat"));
  if (!trigger) trigger = CTL_Find(form, FCC("TCat"));
  if (!list) return;
  AcctCategoryRows popup;
  ACCT_CategoryRows(&popup, currentCategory, true, editEntry);
  std::vector<std::string> rows(popup.text, popup.text + popup.count);
  LIST_SetRows(form, list, std::move(rows));
  CTL_SetValue(list, popup.selected);
  if (trigger) CTL_SetText(trigger, 0, popup.text[popup.selected]);
}

int16_t ACCT_PopupRowCategory(int32_t row) {
  if (row <= 0) return APP_ALL_CATEGORIES;
  const int16_t* map = APP_Prefs().categoryListMap;
  // Row 3 reads map[2], as row 0 is "All". The bound is tested first to keep the read inside the
  // map.
  if (row > APP_CATEGORY_COUNT || map[row - 1] < 0) return ACCT_POPUP_EDIT_ROW;
  return map[row - 1];
}
