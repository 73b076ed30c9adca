/*
 * Shows the progress of reports, syncs, form fitting and backups on progress boxes. Building an
 * AppProgressDisplays installs callbacks for each job, and these open, update or close the box
 * behind a static pointer. Reports and syncs use the same pointer, so they share one box.
 * Destroying the object takes the sync callbacks out, closes the boxes and then lets the other
 * hooks go back.
 */
#include "progressdisplay.h"

#include "backup.h"
#include "gui/dialogs/progress.h"
#include "gui/layout/formfit.h"
#include "report/report.h"
#include "sync/sync.h"

namespace {

// The fitting search and the backup keep boxes of their own: an alert
// fitted, or a backup made, while a sync's box is open finds the box taken
// and shows none, and its closing leaves the sync's open.
ProgressBox* g_workBox = nullptr;
ProgressBox* g_fitBox = nullptr;
ProgressBox* g_backupBox = nullptr;

// Only the state arrives, not the step, so the action is worked out from it and the box: while
// there is no box, a call with open set tries to open one and its numbers are not shown.
void ShowReportProgress(void*, const ReportProgress& progress) {
  if (!progress.open) GUI_DialogProgressClose(&g_workBox);
  else if (!g_workBox) GUI_DialogProgressOpen(&g_workBox);
  else GUI_DialogProgressSet(g_workBox, progress.total, progress.position, "%s", progress.text);
}

void OpenSyncProgress(const char* text) {
  if (GUI_DialogProgressOpen(&g_workBox) == ERR_NONE) GUI_DialogProgressSet(g_workBox, 0, 0, "%s", text);
}
void SetSyncProgress(int32_t total, int32_t done, const char* text) {
  GUI_DialogProgressSet(g_workBox, total, done, "%s", text);
}
void CloseSyncProgress() { GUI_DialogProgressClose(&g_workBox); }
constexpr SyncProgressBox kSyncProgress{OpenSyncProgress, SetSyncProgress, CloseSyncProgress};

void ShowFitProgress(void*, FormFitStep step, int32_t percent) {
  switch (step) {
    case FormFitStep::kOpen: GUI_DialogProgressOpen(&g_fitBox); break;
    case FormFitStep::kSet: GUI_DialogProgressSet(g_fitBox, 100, percent, nullptr); break;
    case FormFitStep::kClose: GUI_DialogProgressClose(&g_fitBox); break;
  }
}

void ShowBackupProgress(void*, BackupProgressStep step, int32_t total, int32_t done, const char* text) {
  switch (step) {
    case BackupProgressStep::kOpen: GUI_DialogProgressOpen(&g_backupBox); break;
    case BackupProgressStep::kSet: GUI_DialogProgressSet(g_backupBox, total, done, "%s", text); break;
    case BackupProgressStep::kClose: GUI_DialogProgressClose(&g_backupBox); break;
  }
}

}  // namespace

struct AppProgressDisplays::Scopes {
  ReportProgressScope report{{ShowReportProgress, nullptr}};
  FormFitProgressScope fit{{ShowFitProgress, nullptr}};
  BackupProgressScope backup{{ShowBackupProgress, nullptr}};
};

AppProgressDisplays::AppProgressDisplays() : scopes_(std::make_unique<Scopes>()) { SYNC_ProgressBoxSet(&kSyncProgress); }

// The hooks in scopes_ are still installed while this body runs; they go only afterwards, when the
// member is destroyed.
AppProgressDisplays::~AppProgressDisplays() {
  SYNC_ProgressBoxSet(nullptr);
  GUI_DialogProgressClose(&g_workBox);
  GUI_DialogProgressClose(&g_fitBox);
  GUI_DialogProgressClose(&g_backupBox);
}
