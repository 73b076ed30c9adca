/*
 * Draws the progress of reports, syncs and backups as one status line on standard error. Each
 * callback ends in ShowLine or ClearLine, which share g_shown, the text now on the terminal. The
 * callbacks are hooked up while a QlmProgressOut lives on a terminal, and its destructor also
 * wipes a line left behind.
 */
#include "progress_out.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "backup.h"
#include "report/report.h"
#include "sync/sync.h"
#include "text_out.h"

namespace {

// Only a change of the line is written, so that a report of many days does
// not flood a slow terminal.
std::string g_shown;

void ShowLine(int32_t total, int32_t done, const char* text) {
  std::string line = QlmShown(text ? text : "");
  // The product is taken in 64 bits, since done * 100 passes the 32-bit range above about 21
  // million. 1 of 3 shows as 33%.
  if (total > 0) line += " " + std::to_string(int64_t(done) * 100 / total) + "%";
  if (line == g_shown) return;
  g_shown = line;
  std::fprintf(stderr, "\r\033[K%s", line.c_str());
  std::fflush(stderr);
}

void ClearLine() {
  if (g_shown.empty()) return;
  g_shown.clear();
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}

void ShowReportProgress(void*, const ReportProgress& progress) {
  if (progress.open) ShowLine(progress.total, progress.position, progress.text);
  else ClearLine();
}

void OpenSyncProgress(const char* text) { ShowLine(0, 0, text); }
void SetSyncProgress(int32_t total, int32_t done, const char* text) { ShowLine(total, done, text); }
constexpr SyncProgressBox kSyncProgress{OpenSyncProgress, SetSyncProgress, ClearLine};

void ShowBackupProgress(void*, BackupProgressStep step, int32_t total, int32_t done, const char* text) {
  if (step == BackupProgressStep::kClose) ClearLine();
  else if (step == BackupProgressStep::kSet) ShowLine(total, done, text);
}

}  // namespace

struct QlmProgressOut::Scopes {
  ReportProgressScope report{{ShowReportProgress, nullptr}};
  BackupProgressScope backup{{ShowBackupProgress, nullptr}};
};

QlmProgressOut::QlmProgressOut() {
  // scopes_ then stays null, which tells the destructor that nothing was hooked up.
  if (!isatty(STDERR_FILENO)) return;
  scopes_ = std::make_unique<Scopes>();
  SYNC_ProgressBoxSet(&kSyncProgress);
}

QlmProgressOut::~QlmProgressOut() {
  if (!scopes_) return;
  SYNC_ProgressBoxSet(nullptr);
  ClearLine();
}
