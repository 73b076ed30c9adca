// The account editor: the form AAdd on the values of one account, its note
// on the form Note, and the record written back. The account
// configuration (accountconfig.h) opens it for Add and Edit.
#pragma once

#include <cstdint>
#include <string>

#include "accounts.h"
#include "gui/form/form.h"
#include "machine/types.h"

// An account as the editor shows it: the fixed part (its accountId and
// reserved words kept as found), the category 0..15 and the note.
struct AccountDraft {
  AccountRecord fixed;
  int16_t category;
  std::string note;
};

// What a new account proposes: an empty name, the first category, no note
// and the rates and minutes of the preferences' template (newAccount*).
AccountDraft ACCT_NewDraft();

// Runs AAdd over the top form on the draft, with AccountPropsHandler; the
// currency symbol and the distance unit of the preferences on the labels.
// On OK the draft takes the values (the name cut to 31 characters, the
// note as NTxt holds it) and true is returned; anything else (Cancel, the
// form not loadable, the program quitting) leaves the draft as it was and
// returns false.
bool ACCT_RunProperties(AccountDraft* draft);

// The account at a record index as the editor shows it. A record shorter
// than the fixed part reads as grown with zero bytes, the note is read
// within the record's bytes and stops at its first NUL. false when the
// database cannot be opened or the record cannot be read.
bool ACCT_ReadDraft(int32_t index, AccountDraft* draft);

// Writes the draft over the record at the index, which must still hold the
// draft's accountId: its category, the fixed part, and the record resized
// to the fixed part plus the note and its NUL (no note: the fixed part
// alone); the database is sorted by name again and the account cache
// emptied. All or nothing: false, with the database as it was, when the
// database cannot be opened, the index no longer names that account, the
// name is empty, or a step fails.
bool ACCT_WriteDraft(int32_t index, const AccountDraft& draft);

// The handler of AAdd: its Note button edits NTxt on the form Note (the
// account's name as the title; Delete asks nClr and empties it), and the
// menu command Save asks aSav and, when confirmed, keeps the form's Rate,
// Mile (decimal numbers), Incr, Bill and Mins (whole minutes, cut to the
// 16-bit range) as the template of new accounts in APP_Prefs().
int32_t AccountPropsHandler(FourCharCode name, Form* form, uintptr_t value, uint32_t* result, int32_t event,
                            const intptr_t* args, int32_t count);
