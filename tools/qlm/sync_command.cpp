/*
 * Starts one manual sync from the command line and answers its alerts in place of a user. Parsing
 * fills a SyncArguments and stores the work in *run; that work later opens a data session,
 * installs AnswerSyncAlert and passes the assembled request to SYNC_RunRequest. The alerts share a
 * Presenter, through which a result that found no target reaches the exit status.
 */
#include "sync_command.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "data_session.h"
#include "exit_status.h"
#include "file/alert.h"
#include "file/fileio.h"
#include "progress_out.h"
#include "session.h"
#include "sync/sync.h"
#include "sync/syncanswer.h"
#include "sync/syncid.h"
#include "text_out.h"

namespace {

// Ends a sync whose target could not be reached.
constexpr int kExitNoTarget = QLM_EXIT_FAILED;

// An empty target or mode means the option was not given. The default answer must be a key of
// kAnswers, since it is looked up like a given one.
struct SyncArguments {
  std::string target, mode, answer = "skip";
  bool force = false;
};

const std::map<std::string, SyncAnswer> kAnswers = {{"import", SyncAnswer::kThis},
                                                    {"all", SyncAnswer::kAll},
                                                    {"none", SyncAnswer::kNone},
                                                    {"skip", SyncAnswer::kSkip}};
const std::map<std::string, int16_t> kModes = {
    {"accept", SYNC_ACCEPT_ALL}, {"smart", SYNC_SMART}, {"reject", SYNC_REJECT_ALL}};

struct Presenter {
  SyncAnswer answer = SyncAnswer::kSkip;
  bool unreachable = false;
};

// The results go to standard output, the questions with their answers to
// standard error.
int32_t AnswerSyncAlert(void* context, const ResAlert& alert) {
  Presenter& presenter = *static_cast<Presenter*>(context);
  const SyncResultAlert result = SYNC_ResultAlertOf(alert.name);
  if (result != SyncResultAlert::kNone) {
    QlmPrintf(stdout, "%s\n", alert.message);
    // Once set, the flag stays set, so a later result alert cannot hide an unreachable target.
    presenter.unreachable = presenter.unreachable || result == SyncResultAlert::kNoTarget;
    return 0;
  }
  int32_t button = SYNC_AnswerButton(alert.name, presenter.answer);
  // A negative button is replaced by the alert's escape button, or by 0 when it has none.
  if (button < 0) button = alert.escapeButton == RES_ALERT_NO_CHOICE ? 0 : int32_t(alert.escapeButton);
  QlmPrintf(stderr, "alert '%s' %s: %s -> %d\n", QlmCodeText(alert.name).c_str(), alert.title, alert.message,
            button);
  return button;
}

// The dialog's choices: what the command line gives, else the saved ones.
SyncOptions Request(const SyncArguments& args) {
  SyncOptions request = SYNC_ManualRequest();
  if (args.target == "desktop") request.target = SYNC_TARGET_DESKTOP;
  if (args.target == "card") request.target = FILE_CardVolume();
  // The option's check admits only the keys of kModes, so at() does not throw here.
  if (!args.mode.empty()) request.mode = kModes.at(args.mode);
  if (args.force) request.force = 1;
  return request;
}

int SyncCommand(const SyncArguments& args) {
  // The data session unchecked: its check would create an empty account
  // database, which a device without one must not have before it syncs.
  const QlmDataSession session(QLM_IDENTITY_SAVED);
  // Without the library the check only says why; it opens nothing.
  if (!session.started()) return session.Check();
  Presenter presenter{kAnswers.at(args.answer), false};
  // Declared after the session and the presenter, so it is destroyed before both and its pointer
  // to the presenter stays valid.
  const ResAlertPresenterScope answers({AnswerSyncAlert, &presenter});
  {
    // The block ends the progress output as soon as the sync returns.
    const QlmProgressOut progress;
    SYNC_RunRequest(Request(args));
  }
  return presenter.unreachable ? kExitNoTarget : QLM_EXIT_OK;
}

}  // namespace

void QlmSyncCommandAdd(CLI::App& app, std::function<int()>* run) {
  // Shared because the options write into it during parsing and the stored work reads it after
  // this function has returned.
  auto args = std::make_shared<SyncArguments>();
  CLI::App* sync =
      app.add_subcommand("sync",
                         "Synchronize the databases of every identity with the card (--card DIR) "
                         "or the desktop folder, as the Synchronize dialog does, and print its result");
  sync->add_option("--target", args->target, "card or desktop; the saved choice without it")
      ->check(CLI::IsMember({"card", "desktop"}));
  sync->add_option("--mode", args->mode, "accept, smart or reject (all changes); the saved mode without it")
      ->check(CLI::IsMember({"accept", "smart", "reject"}));
  sync->add_flag("--force", args->force, "Merge a remote device even when it has not synced since");
  sync->add_option("--answer", args->answer,
                   "How every question is answered: import (or replace), all, none or skip (the default)")
      ->check(CLI::IsMember({"import", "all", "none", "skip"}));
  sync->callback([run, args] { *run = [args] { return SyncCommand(*args); }; });
}
