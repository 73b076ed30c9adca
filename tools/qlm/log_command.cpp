/*
 * Runs the commands on one identity's activity log: tap, list, totals, backup, restore and purge.
 * QlmLogCommandsAdd registers them with callbacks that only store the work in *run; the work, once
 * run, fills in the identity and calls the command function. Each command function makes a
 * LogSession and goes on only if its Check gives QLM_EXIT_OK, then calls the LOG_ routines and
 * turns their answers into output and an exit status. One LogArguments object, shared by the
 * closures, carries the parsed options to the command that runs.
 */
#include "log_command.h"

#include <cstdio>
#include <memory>
#include <string>

#include "accounts.h"
#include "data_session.h"
#include "exit_status.h"
#include "file/dbase.h"
#include "history/log.h"
#include "history/logbackup.h"
#include "machine/timesecs.h"
#include "session.h"
#include "text_out.h"
#include "utils/decimal.h"

namespace {

constexpr size_t kNoteSize = 4096;

struct LogArguments {
  int16_t identity = QLM_IDENTITY_SAVED;
  std::string account;
  std::string day;  // YYYY-MM-DD, or today
  uint16_t days = 0;
  bool yes = false, no = false;
};

// The day of the command line, or today by the clock (--now).
bool DayOf(const LogArguments& args, TimeSecs* midnight) {
  // Only a day given on the command line can fail to parse, and then *midnight must not be used;
  // without one the answer is true.
  if (!args.day.empty()) return QlmParseDay(args.day, midnight);
  const TimeSecs now = TIME_Now();
  *midnight = TIME_Midnight(now);
  return true;
}

std::string MomentText(TimeSecs t) {
  int16_t month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  TIME_Split(t, nullptr, &month, &day, &year, &hour, &minute, &second);
  // Six int16_t values take at most 6 characters each, which with 5 separators and the terminator
  // makes 42, so the text fits.
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return text;
}

std::string AccountText(uint32_t accountId) {
  // A stop entry names no account, so it gets its own text before the lookup by id.
  if (accountId == LOG_STOP) return "(stop)";
  char name[ACCT_NAME_SIZE] = "";
  const int32_t index = ACCT_IndexOfId(accountId);
  // The account is read only at an index that was found. An id that leads to no readable account
  // still gives a text with its number, so a listing can go on.
  if (index < 0 || ACCT_Read(index, nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != 0) {
    return "(no account " + std::to_string(accountId) + ")";
  }
  return name;
}

// Takes the bytes from the highest down and leaves out zero bytes, so 0x41420000 gives "AB"; a
// code of 0 gives "--" to keep the column filled.
std::string CodeText(FourCharCode code) {
  if (code == 0) return "--";
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (const auto c = char(code >> shift)) text += c;
  }
  return text;
}

// Seconds short of a full minute are dropped and hours do not wrap at 24: 3725 gives "1:02" and
// 90000 gives "25:00".
std::string HoursText(uint32_t seconds) {
  const uint32_t minutes = seconds / 60;
  char text[16];
  std::snprintf(text, sizeof text, "%u:%02u", minutes / 60, minutes % 60);
  return text;
}

// The session of a log command: the data session with the answers to the
// questions its alerts ask.
class LogSession {
 public:
  explicit LogSession(const LogArguments& args) : data_(args.identity) {
    // Without --yes the escape button answers, so --no only spells out the default. The setting is
    // made before a command does its work, since that is when the questions come up.
    QlmQuestionsSet(args.yes ? QlmQuestions::kFirstButton : QlmQuestions::kEscapeButton);
  }

  // Opens the log only to learn whether it opens, and closes it again so that the command can open
  // it itself. ListCommand relies on this and does not test its own LOG_Open, so Check has to come
  // first.
  int Check() const {
    if (const int status = data_.Check()) return status;
    FileRef* log = nullptr;
    if (LOG_Open(&log) != 0) return QlmFail(QLM_EXIT_DAMAGED, QlmLogRefusal());
    LOG_Close(&log);
    return QLM_EXIT_OK;
  }

 private:
  QlmDataSession data_;
};

std::string FullLogText() {
  return "nothing was logged: the log is full (" + std::to_string(DB_MAX_RECORDS) +
         " records); purge old ones to make room";
}

int TapCommand(const LogArguments& args) {
  const LogSession session(args);
  if (const int status = session.Check()) return status;
  const int32_t index = QlmAccountIndex(args.account);
  if (index < 0) return QlmFail(QLM_EXIT_USAGE, "no account '" + QlmShown(args.account) + "'");
  bool full = false;
  // The moment logged comes back, or 0 when nothing was logged; full then tells a full log from
  // the other reasons.
  const TimeSecs logged = LOG_ChangeActivity(index, true, &full);
  if (logged == 0) return QlmFail(QLM_EXIT_REFUSED, full ? FullLogText() : "nothing was logged");
  // The line shows what the log holds at that moment instead of repeating NAME, because a tap on
  // the running account logs a stop, shown as "(stop)".
  uint32_t accountId = LOG_STOP;
  LOG_FindAtOrBefore(logged, &accountId, nullptr, nullptr);
  QlmPrintf(stdout, "%s %s\n", MomentText(logged).c_str(), AccountText(accountId).c_str());
  return QLM_EXIT_OK;
}

void PrintEntry(FileRef* log, int32_t index, bool running) {
  LogEntry entry{};
  char note[kNoteSize] = "";
  // A record that cannot be read still gets a line with its index, and the caller's loop goes on
  // to the next one.
  if (LOG_ReadEntry(log, index, &entry, note, sizeof note) != 0) {
    QlmPrintf(stdout, "%5d (cannot be read)\n", index);
    return;
  }
  char expense[32] = "";
  NUM_Format(&entry.expense, expense, sizeof expense);
  QlmPrintf(stdout, "%5d %s %-31s %10s %6d %-4s %s%s\n", index, MomentText(entry.startTime).c_str(),
            AccountText(entry.accountId).c_str(), expense, entry.distance, CodeText(entry.code).c_str(), note,
            running ? " [running]" : "");
}

int ListCommand(const LogArguments& args) {
  TimeSecs midnight = 0;
  if (!DayOf(args, &midnight)) return QlmFail(QLM_EXIT_USAGE, "not a day: '" + args.day + "' (YYYY-MM-DD)");
  const LogSession session(args);
  if (const int status = session.Check()) return status;
  FileRef* log = nullptr;
  LOG_Open(&log);
  const int32_t count = DB_NumRecords(log);
  uint32_t lastAccount = LOG_STOP;
  // Only the last record can be the running one, and only if it is not a stop. lastAccount starts
  // as LOG_STOP, so nothing is marked unless this read finds an account.
  LOG_ReadTimes(log, count - 1, nullptr, &lastAccount);
  QlmPrintf(stdout, "%5s %-19s %-31s %10s %6s %-4s %s\n", "index", "start", "account", "expense", "dist", "code",
            "note");
  // The search for midnight - 1 gives the first record that starts at midnight or later. A
  // midnight of 0 has no second before it to search by, so the walk then starts at record 0.
  for (int32_t index = midnight == 0 ? 0 : LOG_UpperBound(log, midnight - 1); index < count; ++index) {
    TimeSecs start = 0;
    // The walk ends at the first record past the day's last second, which relies on the records
    // being in order of their start. A record whose times cannot be read does not end it;
    // PrintEntry reports that one.
    if (LOG_ReadTimes(log, index, &start, nullptr) == 0 && start > midnight + TIME_SECONDS_PER_DAY - 1) break;
    PrintEntry(log, index, index == count - 1 && lastAccount != LOG_STOP);
  }
  LOG_Close(&log);
  return QLM_EXIT_OK;
}

int TotalsCommand(const LogArguments& args) {
  TimeSecs midnight = 0;
  if (!DayOf(args, &midnight)) return QlmFail(QLM_EXIT_USAGE, "not a day: '" + args.day + "' (YYYY-MM-DD)");
  const LogSession session(args);
  if (const int status = session.Check()) return status;
  uint32_t day = 0, week = 0, month = 0;
  // The totals are asked for at the day's last second, not at midnight, so that the whole day
  // counts.
  LOG_Totals(midnight + TIME_SECONDS_PER_DAY - 1, &day, &week, &month);
  QlmPrintf(stdout, "Day: %s\nWeek: %s\nMon: %s\n", HoursText(day).c_str(), HoursText(week).c_str(),
            HoursText(month).c_str());
  return QLM_EXIT_OK;
}

int BackupCommand(const LogArguments& args) {
  const LogSession session(args);
  if (const int status = session.Check()) return status;
  return LOG_SaveBackups() ? QLM_EXIT_OK : QLM_EXIT_FAILED;
}

// A restore that finds one of the two backups is a restore; only one that
// finds neither has failed.
int RestoreCommand(const LogArguments& args) {
  const LogSession session(args);
  if (const int status = session.Check()) return status;
  return LOG_RestoreBackups() ? QLM_EXIT_OK : QLM_EXIT_FAILED;
}

int PurgeCommand(const LogArguments& args) {
  const LogSession session(args);
  if (const int status = session.Check()) return status;
  const int32_t purged = LOG_PurgeAfterBackup(args.days);
  // This value is a signal, not a count, so it has to be tested before the result is printed as
  // the number of records purged.
  if (purged == LOG_PURGE_NOT_BACKED_UP) {
    return QlmFail(QLM_EXIT_REFUSED, "the databases could not be backed up; nothing was purged");
  }
  QlmPrintf(stdout, "%d\n", purged);
  return QLM_EXIT_OK;
}

void AddAnswers(CLI::App* command, LogArguments* args) {
  CLI::Option* yes = command->add_flag("--yes", args->yes, "Answer the questions the command asks with their first button");
  CLI::Option* no = command->add_flag("--no", args->no, "Answer them with their escape button (also without either)");
  // CLI11 refuses a command line with both flags, so LogSession can decide by yes alone.
  yes->excludes(no);
}

}  // namespace

void QlmLogCommandsAdd(CLI::App& app, std::function<int()>* run, const int16_t* identity) {
  // The options write into this object during the parse and the work reads it after this function
  // has returned; the copies of the pointer in the closures keep it alive until then.
  auto args = std::make_shared<LogArguments>();
  auto runs = [run, args, identity](int (*command)(const LogArguments&)) {
    return [run, args, identity, command] {
      *run = [args, identity, command] {
        // The identity is read here, when the work runs, and not when the command is registered:
        // at that time --identity has not been parsed yet.
        args->identity = *identity;
        return command(*args);
      };
    };
  };

  CLI::App* tap = app.add_subcommand("tap", "Tap the account's button, as with quick change: starts, changes or "
                                            "stops the running activity");
  tap->add_option("NAME", args->account, "The account's name, letters without regard to their case")
      ->required()
      ->transform(QlmProgramTextArgument());
  AddAnswers(tap, args.get());
  tap->callback(runs(TapCommand));

  CLI::App* log = app.add_subcommand("log", "The log records of a day, the running one marked");
  log->add_option("DAY", args->day, "YYYY-MM-DD; today without it");
  log->callback(runs(ListCommand));

  CLI::App* totals = app.add_subcommand("totals", "The day, week and month totals of a day, as H:MM");
  totals->add_option("DAY", args->day, "YYYY-MM-DD; today without it");
  totals->callback(runs(TotalsCommand));

  CLI::App* backup = app.add_subcommand("backup", "Back up the accounts and the log of the identity");
  backup->callback(runs(BackupCommand));

  CLI::App* restore = app.add_subcommand("restore", "Swap the accounts and the log with their backups");
  AddAnswers(restore, args.get());
  restore->callback(runs(RestoreCommand));

  CLI::App* purge = app.add_subcommand("purge", "Back up, then delete the log records older than DAYS days");
  purge->add_option("DAYS", args->days, "Records that start before midnight DAYS days ago go")->required();
  AddAnswers(purge, args.get());
  purge->callback(runs(PurgeCommand));
}
