#include "backup.h"

#include <array>
#include <utility>

#include "file/fileio.h"
#include "file/resource.h"
#include "machine/strings.h"

namespace {

constexpr VolumeIndex kVolume = 0;
constexpr char kProgramFolder[] = "!";
constexpr char kCopyingSuffix[] = "_Copy";
constexpr char kCopiedSuffix[] = "_Save";
constexpr char kRestoringSuffix[] = "_Undo";

using FileName = std::array<char, APP_DB_NAME_SIZE>;

// The files of one database and its backup.
struct PairFiles {
  AppIdentityDatabase database;
  FileName live, backup, copying, copied, restoring;
};

// The databases one backup or restore works on, in the order of its steps.
// The settling rules below rely on that order: accounts before the log.
struct Pairs {
  static constexpr size_t kMost = 2;
  std::array<PairFiles, kMost> files{};
  size_t count = 0;
};

constexpr AppIdentityDatabase kLives[Pairs::kMost] = {APP_DB_ACCOUNTS, APP_DB_LOG};
constexpr AppIdentityDatabase kBackups[Pairs::kMost] = {APP_DB_ACCOUNTS_BACKUP, APP_DB_LOG_BACKUP};

bool FileNameOf(int16_t identity, AppIdentityDatabase database, const char* suffix, FileName* out) {
  char name[APP_DB_NAME_SIZE];
  const uint16_t length = APP_IdentityDatabaseName(name, sizeof name, identity, database);
  if (length == 0 || length + STR_Len(suffix) >= sizeof name) return false;
  STR_Cat(name, suffix);
  return APP_DatabaseFileName(out->data(), uint16_t(out->size()), name, kVolume) > 0;
}

bool AddPair(int16_t identity, AppIdentityDatabase live, AppIdentityDatabase backup, Pairs* pairs) {
  if (pairs->count == Pairs::kMost) return false;
  PairFiles& files = pairs->files[pairs->count++];
  files.database = live;
  return FileNameOf(identity, live, "", &files.live) && FileNameOf(identity, backup, "", &files.backup) &&
         FileNameOf(identity, live, kCopyingSuffix, &files.copying) &&
         FileNameOf(identity, live, kCopiedSuffix, &files.copied) &&
         FileNameOf(identity, live, kRestoringSuffix, &files.restoring);
}

bool IdentityPairs(int16_t identity, Pairs* out) {
  for (size_t k = 0; k < Pairs::kMost; ++k) {
    if (!AddPair(identity, kLives[k], kBackups[k], out)) return false;
  }
  return true;
}

bool Exists(const FileName& name) { return FILE_Exists(kVolume, kProgramFolder, name.data()) != 0; }

ErrCode DeleteIfThere(const FileName& name) {
  if (!Exists(name)) return ERR_NONE;
  return FILE_Delete(kVolume, kProgramFolder, name.data());
}

ErrCode Replace(const FileName& from, const FileName& to) {
  return FILE_Replace(kVolume, kProgramFolder, from.data(), kProgramFolder, to.data());
}

// A step of a restore gives a file a name that nothing holds, so that no
// step can destroy a file; it reaches storage before the next one starts.
ErrCode Move(const FileName& from, const FileName& to) {
  if (Exists(to)) return ERR_FILE_FAILED;
  return Replace(from, to);
}

// ---------------------------------------------------------------------------
// The progress shown while a backup or a restore works, open for the life
// of the work.

BackupProgressDisplay g_progressDisplay;

class ProgressShown {
 public:
  ProgressShown() { Show(BackupProgressStep::kOpen, 0, 0); }
  ~ProgressShown() { Show(BackupProgressStep::kClose, 0, 0); }
  ProgressShown(const ProgressShown&) = delete;
  ProgressShown& operator=(const ProgressShown&) = delete;

  // The database now worked on, by the string naming the work on it.
  void On(const PairFiles& files, bool restoring) {
    const bool accounts = files.database == APP_DB_ACCOUNTS;
    const uint32_t name = restoring ? (accounts ? FCC("aRes") : FCC("hRes")) : (accounts ? FCC("aBak") : FCC("hBak"));
    if (RES_GetString(text_.data(), uint16_t(text_.size()), name) == 0) text_[0] = '\0';
    Show(BackupProgressStep::kSet, 0, 0);
  }
  // A FILE_Copy progress that moves the bar with the copy's bytes.
  FileProgress CopyProgress() {
    return FileProgress{CopyMoved, 0, 0, reinterpret_cast<uintptr_t>(this), 0};
  }

 private:
  static void CopyMoved(int32_t total, int32_t done, uintptr_t user, int32_t) {
    reinterpret_cast<ProgressShown*>(user)->Show(BackupProgressStep::kSet, total, done);
  }
  void Show(BackupProgressStep step, int32_t total, int32_t done) const {
    if (g_progressDisplay.fn) g_progressDisplay.fn(g_progressDisplay.context, step, total, done, text_.data());
  }

  std::array<char, 64> text_{};
};

// ---------------------------------------------------------------------------
// Restore: each backup goes to its scratch name, then each live file to its
// backup's name, then each backup to its live name. Each pair of files is
// then in one of three states, and the states of the pairs together say
// which way the restore was going.

enum class SwapStep {
  kNone,        // live and backup where they belong, swapped or not
  kBackupAside, // the backup under the scratch name, the live file in place
  kLiveAside,   // the live file under the backup's name, the backup under the scratch name
  kBlocked,     // the scratch name beside both others: one would have to go
};

SwapStep SwapStepOf(const PairFiles& files) {
  if (!Exists(files.restoring)) return SwapStep::kNone;
  const bool live = Exists(files.live), backup = Exists(files.backup);
  if (live && backup) return SwapStep::kBlocked;
  return live ? SwapStep::kBackupAside : SwapStep::kLiveAside;
}

ErrCode SettleSwap(const Pairs& pairs) {
  std::array<SwapStep, Pairs::kMost> steps{};
  bool liveMoved = false;
  for (size_t k = 0; k < pairs.count; ++k) {
    steps[k] = SwapStepOf(pairs.files[k]);
    if (steps[k] == SwapStep::kBlocked) return ERR_FILE_FAILED;
    liveMoved = liveMoved || steps[k] == SwapStep::kLiveAside;
  }
  if (!liveMoved) {
    // Only backups had moved aside: they go back, the last one first.
    for (size_t k = pairs.count; k-- > 0;) {
      const PairFiles& files = pairs.files[k];
      if (steps[k] != SwapStep::kBackupAside) continue;
      if (const ErrCode error = Move(files.restoring, files.backup)) return error;
    }
    return ERR_NONE;
  }
  // A live file had gone to its backup's name: the restore goes on to the end.
  for (size_t k = 0; k < pairs.count; ++k) {
    const PairFiles& files = pairs.files[k];
    if (steps[k] != SwapStep::kBackupAside) continue;
    if (const ErrCode error = Move(files.live, files.backup)) return error;
  }
  for (size_t k = 0; k < pairs.count; ++k) {
    const PairFiles& files = pairs.files[k];
    if (steps[k] == SwapStep::kNone) continue;
    if (const ErrCode error = Move(files.restoring, files.live)) return error;
  }
  return ERR_NONE;
}

ErrCode Swap(const Pairs& pairs) {
  struct Step {
    const PairFiles* files;
    const FileName* from;
    const FileName* to;
  };
  std::array<Step, 3 * Pairs::kMost> steps{};
  size_t count = 0;
  for (const PairFiles* files = pairs.files.data(); files != pairs.files.data() + pairs.count; ++files) {
    steps[count++] = {files, &files->backup, &files->restoring};
  }
  for (const PairFiles* files = pairs.files.data(); files != pairs.files.data() + pairs.count; ++files) {
    steps[count++] = {files, &files->live, &files->backup};
  }
  for (const PairFiles* files = pairs.files.data(); files != pairs.files.data() + pairs.count; ++files) {
    steps[count++] = {files, &files->restoring, &files->live};
  }
  ProgressShown progress;
  for (size_t k = 0; k < count; ++k) {
    progress.On(*steps[k].files, true);
    if (const ErrCode error = Move(*steps[k].from, *steps[k].to)) {
      // Back the way it came, the last step first; whatever cannot go back
      // is in a state that the next open settles.
      while (k-- > 0 && Move(*steps[k].to, *steps[k].from) == ERR_NONE) {
      }
      return error;
    }
  }
  return ERR_NONE;
}

// ---------------------------------------------------------------------------
// Backup: each live file is copied under its copying name, which becomes
// its copied name once whole; then each copy takes its backup's name.
// While the last pair's copy waits, every copy is whole and the backups are
// being replaced; without it they are not all whole yet.

// Deletes the waiting copies of the first count pairs, the last one first,
// so that no other waits alone while it is gone.
ErrCode DropCopies(const Pairs& pairs, size_t count) {
  for (size_t k = count; k-- > 0;) {
    if (const ErrCode error = DeleteIfThere(pairs.files[k].copied)) return error;
  }
  return ERR_NONE;
}

ErrCode CopyWhole(const PairFiles& files, ProgressShown* progress) {
  if (const ErrCode error = DeleteIfThere(files.copying)) return error;
  progress->On(files, false);
  const FileProgress moved = progress->CopyProgress();
  ErrCode error = FILE_Copy(kVolume, kProgramFolder, files.live.data(), kVolume, kProgramFolder,
                            files.copying.data(), &moved);
  if (error == ERR_NONE) error = Replace(files.copying, files.copied);
  if (error != ERR_NONE) DeleteIfThere(files.copying);
  return error;
}

ErrCode Make(const Pairs& pairs) {
  ProgressShown progress;
  for (size_t k = 0; k < pairs.count; ++k) {
    if (const ErrCode error = CopyWhole(pairs.files[k], &progress)) {
      DropCopies(pairs, k);
      return error;
    }
  }
  for (size_t k = 0; k < pairs.count; ++k) {
    if (const ErrCode error = Replace(pairs.files[k].copied, pairs.files[k].backup)) {
      // Once a backup is replaced the others follow at the next open.
      if (k == 0) DropCopies(pairs, pairs.count);
      return error;
    }
  }
  return ERR_NONE;
}

ErrCode SettleCopies(const Pairs& pairs) {
  for (size_t k = 0; k < pairs.count; ++k) {
    if (const ErrCode error = DeleteIfThere(pairs.files[k].copying)) return error;
  }
  if (!Exists(pairs.files[pairs.count - 1].copied)) return DropCopies(pairs, pairs.count);
  for (size_t k = 0; k < pairs.count; ++k) {
    const PairFiles& files = pairs.files[k];
    if (!Exists(files.copied)) continue;
    if (const ErrCode error = Replace(files.copied, files.backup)) return error;
  }
  return ERR_NONE;
}

ErrCode Settle(const Pairs& identityPairs) {
  if (const ErrCode error = SettleSwap(identityPairs)) return error;
  return SettleCopies(identityPairs);
}

// The identity's pairs, settled, for a backup or restore to start from.
ErrCode SettledIdentity(Pairs* out) {
  if (!IdentityPairs(APP_Prefs().currentIdentity, out)) return ERR_FILE_BAD_NAME;
  return Settle(*out);
}

// The one pair of the current identity, once the identity is settled.
ErrCode SettledPair(AppIdentityDatabase live, AppIdentityDatabase backup, Pairs* out) {
  Pairs identity;
  if (const ErrCode error = SettledIdentity(&identity)) return error;
  if (!AddPair(APP_Prefs().currentIdentity, live, backup, out)) return ERR_FILE_BAD_NAME;
  return ERR_NONE;
}

}  // namespace

BackupProgressDisplay APP_BackupProgressInstall(BackupProgressDisplay display) {
  return std::exchange(g_progressDisplay, display);
}

ErrCode APP_BackupMake(AppIdentityDatabase live, AppIdentityDatabase backup) {
  Pairs pair;
  if (const ErrCode error = SettledPair(live, backup, &pair)) return error;
  return Make(pair);
}

ErrCode APP_BackupMakeBoth() {
  Pairs pairs;
  if (const ErrCode error = SettledIdentity(&pairs)) return error;
  return Make(pairs);
}

ErrCode APP_BackupSwap(AppIdentityDatabase live, AppIdentityDatabase backup) {
  Pairs pair;
  if (const ErrCode error = SettledPair(live, backup, &pair)) return error;
  if (!Exists(pair.files[0].live) || !Exists(pair.files[0].backup)) return ErrCode(ERR_FILE_OPEN);
  return Swap(pair);
}

ErrCode APP_BackupSwapBoth(AppBackupRestored* restored) {
  Pairs identity, swapped;
  if (const ErrCode error = SettledIdentity(&identity)) return error;
  std::array<bool, Pairs::kMost> chosen{};
  for (size_t k = 0; k < identity.count; ++k) {
    const PairFiles& files = identity.files[k];
    if (!Exists(files.backup)) continue;
    if (!Exists(files.live)) return ERR_FILE_OPEN;
    chosen[k] = true;
    swapped.files[swapped.count++] = files;
  }
  if (swapped.count == 0) return ERR_FILE_OPEN;
  if (const ErrCode error = Swap(swapped)) return error;
  if (restored) *restored = {chosen[0], chosen[1]};
  return ERR_NONE;
}

ErrCode APP_BackupRecover(int16_t identity) {
  Pairs pairs;
  if (!IdentityPairs(identity, &pairs)) return ERR_FILE_BAD_NAME;
  if (const ErrCode error = SettleSwap(pairs)) return error;
  SettleCopies(pairs);
  return ERR_NONE;
}

int16_t APP_BackupIdentityOf(const char* fileName) {
  for (int16_t identity = 0; identity < APP_IDENTITY_COUNT; ++identity) {
    for (const AppIdentityDatabase database : {APP_DB_ACCOUNTS, APP_DB_LOG, APP_DB_ACCOUNTS_BACKUP, APP_DB_LOG_BACKUP}) {
      FileName name{};
      if (FileNameOf(identity, database, "", &name) && STR_CompareNoCase(name.data(), fileName) == 0) {
        return identity;
      }
    }
  }
  return -1;
}
