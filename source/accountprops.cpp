/*
 * Edits one account through a draft in memory. ACCT_NewDraft or ACCT_ReadDraft fills the draft,
 * ACCT_RunProperties lets the user change it and ACCT_WriteDraft stores it in its record; the
 * database is not held open by these functions while the form runs. A record is ACCT_FIXED_SIZE
 * packed bytes, followed by the NUL-terminated note if there is one. During editing the note lives
 * in the form's control NTxt, where EditNote replaces it.
 */
#include "accountprops.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "file/alert.h"
#include "gui/controls/control.h"
#include "gui/dialogs/dialogpopup.h"
#include "gui/form/formrun.h"
#include "machine/strings.h"
#include "prefs.h"

namespace {

constexpr FourCharCode kOkay = FCC("OKAY");
constexpr FourCharCode kDelete = FCC("Dele");
constexpr int32_t kConfirmed = 0;  // the first button of a confirmation
// A note larger than the database layer's signed sizes allow is none it
// could have written.
constexpr size_t kMaxNoteLength = size_t(std::numeric_limits<int32_t>::max()) - ACCT_FIXED_SIZE - 1;

// Lets variables of different types go through the argument list of GUI_DialogPopup. They must
// stay alive until that call returns.
template <typename T>
intptr_t Address(T* variable) {
  return reinterpret_cast<intptr_t>(variable);
}

// Returns a copy, which stays valid after the form is freed; a control without text gives an empty
// string.
std::string TextOf(Form* form, FourCharCode tag) {
  const char* text = CTL_GetText(CTL_Find(form, tag), 0);
  return text ? text : "";
}

void SetText(Form* form, FourCharCode tag, const char* text) { CTL_SetText(CTL_Find(form, tag), 0, text); }

// The account's category popup: every category by its name, in category
// order, so that a row is its category.
void FillCategories(Form* form) {
  FormControl* list = CTL_Find(form, FCC("LCat"));
  if (!list) return;
  const AppPrefs& prefs = APP_Prefs();
  // Rows are overwritten in place. The loop after this one removes surplus rows at one fixed
  // index, since the rows behind close up.
  for (int16_t category = 0; category < APP_CATEGORY_COUNT; ++category) {
    CTL_SetText(list, category, prefs.categoryNames[category]);
  }
  while (CTL_GetCount(list) > APP_CATEGORY_COUNT) CTL_SetText(list, APP_CATEGORY_COUNT, nullptr);
}

void PrepareLabels(Form* form, const std::string& note) {
  const AppPrefs& prefs = APP_Prefs();
  char symbol[sizeof prefs.currencySymbol];
  STR_CopyN(symbol, prefs.currencySymbol, sizeof symbol);
  SetText(form, FCC("Sym1"), symbol);
  SetText(form, FCC("Sym2"), symbol);
  SetText(form, FCC("Uni1"), prefs.metricUnits ? "/ km" : "/ mi");
  SetText(form, FCC("NTxt"), note.c_str());
  FillCategories(form);
}

int16_t WholeMinutes(const std::string& text) {
  const int32_t value = STR_ToLong(text.c_str());
  // Clamped because a plain cast would wrap: 40000 becomes 32767, not -25536.
  return int16_t(std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

DecimalNumber DecimalOf(const std::string& text) {
  // Set to 0 first, so that the result is defined even if the parse stores nothing.
  DecimalNumber number = NUM_FromWhole(0);
  NUM_Parse(&number, text.c_str());
  return number;
}

// Takes the values from the controls as they stand now and writes them straight into the
// preferences. They remain the defaults for ACCT_NewDraft even if the account form is then
// cancelled.
void SaveAsDefault(Form* form) {
  if (RES_Alert(FCC("aSav")) != kConfirmed) return;
  AppPrefs& prefs = APP_Prefs();
  prefs.newAccountRate = DecimalOf(TextOf(form, FCC("Rate")));
  prefs.newAccountDistRate = DecimalOf(TextOf(form, FCC("Mile")));
  prefs.newAccountRounding = WholeMinutes(TextOf(form, FCC("Incr")));
  prefs.newAccountMinBill = WholeMinutes(TextOf(form, FCC("Bill")));
  prefs.newAccountMinTask = WholeMinutes(TextOf(form, FCC("Mins")));
}

// Delete closes the note form only when the alert confirms it.
int32_t NoteHandler(FourCharCode, Form*, uintptr_t, uint32_t*, int32_t event, const intptr_t* args, int32_t count) {
  if (event != GUI_EVENT_CONTROL || count < 1 || FourCharCode(args[0]) != kDelete) return 0;
  // 0 lets the form go on and close with Delete as its result; 1 claims the event, and the note
  // stays open.
  return RES_Alert(FCC("nClr")) == kConfirmed ? 0 : 1;
}

void EditNote(Form* props) {
  Form* form = nullptr;
  if (GUI_FormLoad(&form, FCC("Note"), 0) != ERR_NONE) return;
  // The name as typed so far, which may not be in the draft yet.
  const std::string name = TextOf(props, FCC("Name"));
  if (!name.empty()) form->title = name;
  SetText(form, FCC("Note"), TextOf(props, FCC("NTxt")).c_str());
  GUI_FormSetFocus(form, 1, FCC("Note"));
  const uint32_t result = GUI_FormRun(form, GUI_RUN_HANDLER, NoteHandler);
  // Changes only the control on the account form. The note reaches the draft when that form is
  // itself left with OK; any result but OK and Delete leaves it as it was.
  if (result == kOkay) SetText(props, FCC("NTxt"), TextOf(form, FCC("Note")).c_str());
  else if (result == kDelete) SetText(props, FCC("NTxt"), "");
  GUI_FormFree(&form);
}

// The bytes after the name's NUL are zero in the record, whatever a
// longer name left behind in memory.
void ClearAfterName(AccountRecord* fixed) {
  // Ends the name before strlen runs, so that the count cannot leave the array. For "Bob" the
  // length is 3 and the bytes from 3 on are zeroed.
  fixed->accountName[ACCT_NAME_SIZE - 1] = '\0';
  const size_t length = std::strlen(fixed->accountName);
  std::memset(fixed->accountName + length, 0, ACCT_NAME_SIZE - length);
}

// The open account database for one change: dropped unless kept.
class AccountChange {
 public:
  // A failed open shows only as a null file(), which the user of the class must test before
  // anything else.
  AccountChange() { ACCT_Open(&file_); }
  ~AccountChange() {
    // Covers every early return between opening and Keep, so a half-made change is never left
    // pending.
    if (file_ && !kept_) FILE_Abandon(file_);
    FILE_Close(&file_);
    ACCT_CacheFlush();
  }
  // A copy would close the same file a second time.
  AccountChange(const AccountChange&) = delete;
  AccountChange& operator=(const AccountChange&) = delete;

  FileRef* file() const { return file_; }
  bool Keep() {
    // If the commit fails, kept_ stays false and the destructor abandons the change.
    kept_ = FILE_Commit(file_) == ERR_NONE;
    return kept_;
  }

 private:
  FileRef* file_ = nullptr;
  bool kept_ = false;
};

// Tells whether the index still leads to the account the draft was read from; another record may
// have moved there since. Only the fixed part is read, as the id lies in it.
bool HoldsAccount(FileRef* file, int32_t index, uint32_t accountId) {
  if (index < 0 || index >= DB_NumRecords(file)) return false;
  uint8_t bytes[ACCT_FIXED_SIZE] = {};
  const int32_t size = std::min(DB_RecordSize(file, uint16_t(index)), ACCT_FIXED_SIZE);
  if (size > 0 && DB_ReadRecord(file, uint16_t(index), 0, size, bytes) != ERR_NONE) return false;
  AccountRecord fixed;
  ACCT_UnpackFixed(&fixed, bytes, size);
  return fixed.accountId == accountId;
}

}  // namespace

AccountDraft ACCT_NewDraft() {
  const AppPrefs& prefs = APP_Prefs();
  AccountDraft draft{};
  draft.fixed.hourlyRate = prefs.newAccountRate;
  draft.fixed.distanceRate = prefs.newAccountDistRate;
  draft.fixed.roundingMinutes = prefs.newAccountRounding;
  draft.fixed.minTaskMinutes = prefs.newAccountMinTask;
  draft.fixed.minBillMinutes = prefs.newAccountMinBill;
  draft.category = 0;
  return draft;
}

bool ACCT_RunProperties(AccountDraft* draft) {
  if (!draft) return false;
  Form* form = nullptr;
  if (GUI_FormLoad(&form, FCC("AAdd"), 0) != ERR_NONE) return false;
  PrepareLabels(form, draft->note);
  // The form works on copies, so that leaving it without OK changes nothing in the draft.
  AccountRecord fixed = draft->fixed;
  // The category is also the row to select, so it has to be one that FillCategories has made.
  int16_t category = std::clamp<int16_t>(draft->category, 0, APP_CATEGORY_COUNT - 1);
  // The arguments come in groups: a kind, the control's tag and the address of its variable, with
  // a size after the name's buffer and a second tag, the trigger, for the list. A group out of
  // step would shift the meaning of those after it.
  const uint32_t result = GUI_DialogPopup(
      form, GUI_BIND_TEXT, FCC("Name"), Address(fixed.accountName), ACCT_NAME_SIZE, GUI_BIND_LIST_16, FCC("LCat"),
      FCC("TCat"), Address(&category), GUI_BIND_DECIMAL, FCC("Rate"), Address(&fixed.hourlyRate), GUI_BIND_DECIMAL,
      FCC("Mile"), Address(&fixed.distanceRate), GUI_BIND_NUMBER_16, FCC("Mins"), Address(&fixed.minTaskMinutes),
      GUI_BIND_NUMBER_16, FCC("Incr"), Address(&fixed.roundingMinutes), GUI_BIND_NUMBER_16, FCC("Bill"),
      Address(&fixed.minBillMinutes), GUI_BIND_HANDLER, Address(AccountPropsHandler));
  // The note is not among the bound variables, so it has to be fetched before the form is freed.
  const std::string note = TextOf(form, FCC("NTxt"));
  GUI_FormFree(&form);
  if (result != kOkay) return false;
  fixed.accountName[ACCT_NAME_SIZE - 1] = '\0';
  draft->fixed = fixed;
  draft->category = std::clamp<int16_t>(category, 0, APP_CATEGORY_COUNT - 1);
  draft->note = note;
  return true;
}

bool ACCT_ReadDraft(int32_t index, AccountDraft* draft) {
  if (!draft || index < 0) return false;
  FileRef* file = nullptr;
  if (ACCT_Open(&file) != 0) return false;
  const auto record = uint16_t(index);
  // An index past the end gives -1, which makes the read below fail without touching a record.
  const int32_t size = index < DB_NumRecords(file) ? DB_RecordSize(file, record) : -1;
  uint8_t category = 0;
  // At least the fixed size, so that a short record is unpacked with zeros behind it, and one byte
  // more, so that a note stored without its NUL still ends inside the buffer.
  std::vector<char> bytes(size_t(std::max(size, ACCT_FIXED_SIZE)) + 1, '\0');
  const bool read = size >= 0 && DB_GetRecordAttr(file, record, nullptr, &category) == ERR_NONE &&
                    (size == 0 || DB_ReadRecord(file, record, 0, size, bytes.data()) == ERR_NONE);
  // Closed before the result is examined, so both outcomes release the file; on failure the draft
  // is untouched.
  FILE_Close(&file);
  if (!read) return false;
  ACCT_UnpackFixed(&draft->fixed, reinterpret_cast<const uint8_t*>(bytes.data()), size);
  // The low four bits give a category of 0..15.
  draft->category = int16_t(category & 0x0F);
  draft->note = size > ACCT_FIXED_SIZE ? std::string(bytes.data() + ACCT_FIXED_SIZE) : std::string();
  return true;
}

bool ACCT_WriteDraft(int32_t index, const AccountDraft& draft) {
  if (draft.fixed.accountName[0] == '\0' || draft.note.size() > kMaxNoteLength) return false;
  if (draft.category < 0 || draft.category >= APP_CATEGORY_COUNT) return false;
  AccountChange change;
  FileRef* file = change.file();
  // Returning here lets the destructor of change abandon and close the file.
  if (!file || !HoldsAccount(file, index, draft.fixed.accountId)) return false;
  const auto record = uint16_t(index);
  const auto category = uint8_t(draft.category);
  // Without a note the record is just the fixed part; the note "Hello" adds 6 bytes, 5 letters and
  // the NUL.
  const int32_t size = ACCT_FIXED_SIZE + (draft.note.empty() ? 0 : int32_t(draft.note.size() + 1));
  uint8_t packed[ACCT_FIXED_SIZE];
  AccountRecord fixed = draft.fixed;
  ClearAfterName(&fixed);
  ACCT_PackFixed(&fixed, packed);
  // The resize comes first to make room for the writes, or to cut off a note that was removed. The
  // sort comes last because a new name can move the record, after which the index may belong to
  // another account. The first failure skips the remaining steps and the commit.
  const bool written = DB_ResizeRecord(file, record, size, nullptr) == ERR_NONE &&
                       DB_SetRecordAttr(file, record, nullptr, &category) == ERR_NONE &&
                       DB_WriteRecord(file, record, 0, ACCT_FIXED_SIZE, packed) == ERR_NONE &&
                       (draft.note.empty() || DB_WriteRecord(file, record, ACCT_FIXED_SIZE, size - ACCT_FIXED_SIZE,
                                                             draft.note.c_str()) == ERR_NONE) &&
                       DB_Sort(file, ACCT_CompareNames, 0) == ERR_NONE;
  return written && change.Keep();
}

int32_t AccountPropsHandler(FourCharCode, Form* form, uintptr_t, uint32_t*, int32_t event, const intptr_t* args,
                            int32_t count) {
  // Each event handled here names its control or menu item in args[0], so without arguments there
  // is nothing to do.
  if (count < 1) return 0;
  const auto id = FourCharCode(args[0]);
  if (event == GUI_EVENT_CONTROL && id == FCC("Note")) {
    EditNote(form);
    return 1;
  }
  if (event == GUI_EVENT_MENU && id == FCC("Save")) {
    SaveAsDefault(form);
    return 1;
  }
  return 0;
}
