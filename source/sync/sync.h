// Synchronization from the program's side: which databases take part (the
// account and log databases of all ten identities), the options of the
// manual and automatic syncs, and the result shown to the user. The card
// sync engine (kobl/utils/cardsync.h) does the merging and asks the
// callbacks of syncanswer.h what to do.
#pragma once

#include <cstdint>
#include <type_traits>

#include "machine/types.h"

enum : int16_t {
  SYNC_MANUAL = 0,       // the main screen's "Synchronize..."
  SYNC_AT_START = 1,     // when the main form first opens, with autoSyncOnStart
  SYNC_BEFORE_EXIT = 2,  // before the program exits, with autoSyncOnExit
};

enum : int16_t {
  SYNC_ACCEPT_ALL = 0,
  SYNC_SMART = 1,
  SYNC_REJECT_ALL = 2,
  SYNC_SMART_NO_IMPORT = 3,  // the sync before exit in smart mode: exports only
};

// The options record: a copy of the manual or the automatic settings of
// AppPrefs, and the callback data of the engine.
struct SyncOptions {
  int16_t target;  // SYNC_TARGET_DESKTOP (-1) or a volume index
  int16_t mode;
  int16_t force;  // non-zero: merge a remote device even when it has not synced since
};
static_assert(sizeof(SyncOptions) == 6 && std::is_trivially_copyable_v<SyncOptions>);

constexpr char SYNC_ROOT[] = "!/CARDSYNC/";
constexpr char SYNC_TIME_DATABASE[] = "Quillometer_SyncTime";

// Runs a sync of the kind. 0 when it changed local data (a database was
// imported, or records were added, removed or updated), -1 when it did
// not. Kind SYNC_MANUAL is the sync after its dialog (the dialog comes
// with the forms runtime); the automatic kinds use the automatic settings
// and show no dialog.
int16_t SYNC_Run(int16_t kind);
// What the manual sync's dialog opens with: the saved manual settings. The
// dialog (or qlm) changes what the user chooses and hands the request to
// SYNC_RunRequest; storing the choices in the preferences is the dialog's.
SyncOptions SYNC_ManualRequest();
// The manual sync from the confirmation of its dialog on, with the
// request's settings: backs up the current identity's accounts and log,
// takes the target the target list holds for the request's (the desktop for
// target 0) and syncs. Returns as SYNC_Run.
int16_t SYNC_RunRequest(const SyncOptions& request);
// SYNC_RunRequest with the saved manual settings, keeping the target the
// list took as syncTarget.
int16_t SYNC_RunAfterDialog();

// What an alert a sync shows tells: not a result (a question, or not the
// sync's), the result of a sync that ran ('Sync', 'Syn0', 'Syn1'), or that
// the target could not be reached ('SyMT').
enum class SyncResultAlert : uint8_t { kNone, kDone, kNoTarget };
SyncResultAlert SYNC_ResultAlertOf(FourCharCode alert);

// The progress box a sync shows (for the manual sync and the one at
// start); the forms runtime provides it. Without one none is shown.
struct SyncProgressBox {
  void (*open)(const char* text);
  void (*update)(int32_t total, int32_t done, const char* text);
  void (*close)();
};
void SYNC_ProgressBoxSet(const SyncProgressBox* box);
