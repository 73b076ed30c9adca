// The answers the program gives the card sync engine: the decisions on
// accounts and log entries (in smart mode by asking the user), the account
// matcher and the offer to import a database that is new here. Each takes
// the sync's options record (SyncOptions) as its callback data; without
// one nothing is changed or imported.
#pragma once

#include <cstdint>

#include "file/fileio.h"
#include "machine/types.h"
#include "sync/sync.h"

// Decision callbacks (CardSyncDecideFn). FILE and USER: mode 3 answers
// NONE, force answers USER with USER, else 0. Any other code: accept all
// answers ALLL, reject all NONE; smart modes ask for a remote addition
// (alert 'SyAC' with the account's name, 'SyAH' with the entry's date) and
// for an account update ('SyUC'): the buttons answer the code itself, ALLL,
// NONE and CANC. Every other code gets 0, the engine's default.
FourCharCode SYNC_DecideAccount(FourCharCode code, FileRef* database, int32_t index, FileRef* otherDatabase,
                                int32_t otherIndex, const char* displayName, const char* userName, uintptr_t data);
FourCharCode SYNC_DecideLog(FourCharCode code, FileRef* database, int32_t index, FileRef* otherDatabase,
                            int32_t otherIndex, const char* displayName, const char* userName, uintptr_t data);

// The answers to the sync's questions by name, for whoever answers them in
// the user's place: this record (Import, or Replace; the import prompt's
// Import), all of them, none of them, or skip this one (the import prompt's
// Skip, which also answers none).
enum class SyncAnswer : uint8_t { kThis, kAll, kNone, kSkip };
// The button of alert `alert` that gives the answer; -1 when the alert is
// not one of the sync's questions ('SyAC', 'SyAH', 'SyUC', 'SynI').
int32_t SYNC_AnswerButton(FourCharCode alert, SyncAnswer answer);

// The account matcher (CardSyncMatchFn): 1 when both records exist and
// carry the same accountId, else 0. Tells what it compares on 'REPO'.
int32_t SYNC_SameAccount(FileRef* database, FileRef* otherDatabase, int32_t index, int32_t otherIndex, uintptr_t data);

// The import callback (CardSyncImportFn): a file named as the log or the
// account database of one of the identities (with or without ".PDB" as the
// volume keeps databases, letters without regard to case) is offered with
// alert 'SynI'; Import gives 0 and the type 'Hist' or 'Acct'. -1 for any
// other name or a skipped one.
int16_t SYNC_ImportPrompt(VolumeIndex volume, const char* folder, const char* fileName, const char* userName,
                          uintptr_t data, FourCharCode* type);
