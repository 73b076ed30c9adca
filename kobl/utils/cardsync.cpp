// A sync run: opening it on a sync root, syncing each local database with
// the other users' exports of it, and the final step that archives,
// cleans up and imports.
#include "utils/cardsync.h"

#include "machine/memory.h"
#include "machine/strings.h"
#include "machine/timesecs.h"
#include "utils/cardsync_internal.h"

namespace {

// Merges record databases of several devices through one shared folder tree. Opening fixes the
// volume and root, checks the names and lists the other users' folders; the run object then
// carries these, the current file's options and the counters through every later step. Syncing a
// file opens the local database, folds in each other user's export with my copy from the last
// merge as the base, and then writes a fresh export and time record. Closing archives exports
// without a local file, drops stale copies, offers new databases for import and frees the run. The
// locations for another user follow the user last picked with CARDSYNC_PointAtUser, so that call
// comes before any use of them.
constexpr char kDesktopRoot[] = "!/ActiveSync/";
constexpr VolumeIndex kDesktopVolume = 0;
constexpr int32_t kDesktopTarget = -1;
constexpr char kArchiveFolder[] = "ARCHIVE";
constexpr uint32_t kDirectoryAttribute = 0x1;
constexpr char kRule[] = "----------------------------------------\n";
constexpr char kFileRule[] = "   ----------------------------------------------------\n";

// ---------------------------------------------------------------------------
// Opening

// The volume and root a target list item names.
void ParseTarget(const char* targetText, VolumeIndex* volume, const char** root) {
  const char* text = targetText ? targetText : "";
  while (*text && *text != '\n') ++text;
  // Without a line feed both outputs keep what the caller put in them, so the volume and root
  // given to CARDSYNC_Open stand.
  if (*text != '\n') return;
  // The number after the line feed decides: "Card\n2" picks volume 2 and keeps the given root,
  // "PC\n-1" picks the desktop root on volume 0. A number such as -5 or 40000 fits neither case
  // and changes nothing, as the range test comes before the narrowing cast.
  const int32_t target = STR_ToLong(text + 1);
  if (target == kDesktopTarget) {
    *volume = kDesktopVolume;
    *root = kDesktopRoot;
  } else if (target >= 0 && target <= INT16_MAX) {
    *volume = VolumeIndex(target);
  }
}

// Builds root/myName and root/myName/ARCHIVE and gives all five locations the volume and time
// database name. Just own and archive get a folder here; the three remote ones depend on the user
// and are placed when one is picked. False when a path or name does not fit, before any location
// is changed, or when a folder cannot be placed.
bool SetUpLocations(CardSyncRun* run, const char* timeDatabaseName) {
  char own[FILE_PATH_MAX + 1], archive[FILE_PATH_MAX + 1];
  char timeName[CARDSYNC_NAME_SIZE];
  if (!CARDSYNC_JoinFolder(own, run->root, run->myName) || !CARDSYNC_JoinFolder(archive, own, kArchiveFolder) ||
      !CARDSYNC_FileNameOn(run->volume, timeDatabaseName, timeName)) {
    return false;
  }
  for (CardSyncLocation* location : {&run->own, &run->remote, &run->remoteHistory, &run->remoteView, &run->archive}) {
    location->volume = run->volume;
    STR_Copy(location->timeName, timeName);
  }
  return CARDSYNC_PlaceAt(&run->own, own) && CARDSYNC_PlaceAt(&run->archive, archive);
}

// Fills run->users from the folders directly below the root. A root that cannot be listed leaves
// the list empty and the run goes on, so the device still exports its own databases.
void FindOtherUsers(CardSyncRun* run) {
  CARDSYNC_Log("   Searching for other user folders (in '%s')\n", run->root);
  FileListing* listing = nullptr;
  if (FILE_DirOpen(&listing, run->volume, run->root) != ERR_NONE) return;
  char name[CARDSYNC_NAME_SIZE];
  uint32_t attributes = 0;
  int32_t leftOut = 0;
  while (FILE_DirNext(listing, name, nullptr, nullptr, &attributes, nullptr) == ERR_NONE) {
    // Plain files, nameless entries and my own folder are passed over. Without the last test the
    // run would merge my own export as if it came from another user.
    if (!(attributes & kDirectoryAttribute) || name[0] == '\0' || STR_Compare(name, run->myName) == 0) continue;
    // Folder names come from the card and later become parts of paths, so each is checked before
    // it enters the list.
    if (!CARDSYNC_IsSafeName(run->volume, name)) {
      CARDSYNC_Log("      Skipped Folder [ %s ] (not a name to use)\n", name);
    } else if (NL_Count(run->users) >= CARDSYNC_USERS_MAX) {
      ++leftOut;
    } else if (NL_Set(run->users, NL_Count(run->users), name, nullptr) == ERR_NONE) {
      CARDSYNC_Log("      Saving Folder [ %s ]\n", name);
    }
  }
  FILE_DirClose(&listing);
  if (leftOut > 0) CARDSYNC_Log("      Skipped %ld more folders (at most %ld users)\n", leftOut, CARDSYNC_USERS_MAX);
}

// The user list hangs on the run, so it goes first; after MEM_Free there would be no way to reach
// it. Used both by the failing exits of CARDSYNC_Open and by CARDSYNC_Close.
void FreeRun(CardSyncRun** run) {
  NL_Free(&(*run)->users);
  MEM_Free(run, 0, MEM_HERE);
}

// The name at index in the list made by FindOtherUsers, or the empty text when NL_Get stores none.
const char* UserAt(const CardSyncRun* run, int32_t index) {
  const char* user = "";
  NL_Get(run->users, index, &user, nullptr);
  return user;
}

// ---------------------------------------------------------------------------
// Syncing one file

// The options of the file from its tags; false for a tag the engine does
// not know.
bool ReadOptions(CardSyncRun* run, const CardSyncTag* tags) {
  // Starts from cleared options, so that a callback or smallest size given for the previous file
  // does not carry over to one whose tags leave it out.
  run->options = CardSyncOptions{};
  for (const CardSyncTag* tag = tags; tag && tag->tag != CARDSYNC_TAG_END; ++tag) {
    CardSyncOptions& options = run->options;
    switch (tag->tag) {
      case CARDSYNC_TAG_NAME:
        STR_CopyN(options.displayName, tag->text, sizeof options.displayName);
        break;
      case CARDSYNC_TAG_COMPARE:
        options.compare = tag->compare;
        break;
      case CARDSYNC_TAG_MATCH:
        options.match = tag->match;
        break;
      case CARDSYNC_TAG_DECIDE:
        options.decide = tag->decide;
        break;
      case CARDSYNC_TAG_DATA:
        options.data = tag->data;
        break;
      case CARDSYNC_TAG_PROGRESS:
        options.progress = tag->progress;
        break;
      case CARDSYNC_TAG_SMALLEST:
        // The size travels in the tag's data member, as CARDSYNC_TagSmallest puts it there, and is
        // cast back to the signed type it had.
        options.smallestRecord = int32_t(tag->data);
        break;
      default:
        CARDSYNC_Log("CARDSYNC_SyncFile: Bad parameters (non-longword aligned tag?)\n");
        return false;
    }
  }
  return true;
}

// Puts a FILE or USER question to the caller's callback. Neither question is about one record, so
// both indexes are -1 and the counterpart is null. Without a callback the answer is 0, which
// leaves the default.
FourCharCode Ask(const CardSyncRun* run, FourCharCode code, FileRef* local) {
  const CardSyncOptions& options = run->options;
  if (!options.decide) return 0;
  return options.decide(code, local, -1, nullptr, -1, options.displayName, run->currentUser, options.data);
}

// Adds to a total the caller owns; a null counter means the caller does not want that number.
// Totals are never reset here, so they can run on over several files.
void Count(int32_t* counter, int32_t amount) {
  if (counter) *counter += amount;
}

// The open databases of one file's sync.
struct FileSync {
  CardSyncLocation local;
  // The local database. The merge gets the address of this handle and may change it; a null here
  // ends the loop over the users.
  FileRef* l1;
  // My export as the last sync left it, or null when there is none that opens, as at the first
  // sync of a file.
  FileRef* l2;
  // Read from the local database by OpenLocal. The exports and history copies are opened with it.
  FourCharCode creator;
  bool merged;
};

// Opens my previous export for reading before any merge, and leaves sync.l2 null when it does not
// open. In that case the folder is made, since it may be missing too.
void OpenOwnExport(CardSyncRun* run, FileSync& sync) {
  const CardSyncLocation& own = run->own;
  const char* display = run->options.displayName;
  sync.l2 =
      CARDSYNC_OpenDatabase(own.volume, own.folder, own.fileName, FILE_MODE_READ, CARDSYNC_TYPE_EXPORT, sync.creator);
  if (sync.l2) {
    CARDSYNC_Log("   Open local2 (OK) '%s' ('%s' in %hd:'%s')\n", display, own.fileName, own.volume, own.folder);
    return;
  }
  CARDSYNC_Log("   Open local2 (NO) '%s' ('%s' in %hd:'%s')\n", display, own.fileName, own.volume, own.folder);
  CARDSYNC_MakeDirs(own.volume, own.folder);
}

// The user's export when it is sound and holds only records that can be
// the database's.
FileRef* OpenRemoteExport(const CardSyncRun* run, FourCharCode creator) {
  const CardSyncLocation& remote = run->remote;
  FileRef* r1 = CARDSYNC_OpenDatabase(remote.volume, remote.folder, remote.fileName, FILE_MODE_READ,
                                      CARDSYNC_TYPE_EXPORT, creator);
  // A smallest size of 0 turns the record check off: the loop condition fails at once and the
  // export is returned as opened.
  const int32_t smallest = run->options.smallestRecord;
  const int32_t count = r1 ? DB_NumRecords(r1) : 0;
  for (int32_t index = 0; index < count && smallest > 0; ++index) {
    const int32_t size = DB_RecordSize(r1, uint16_t(index));
    if (size >= smallest) continue;
    CARDSYNC_Log("            Not used: '%s' in %hd:'%s' holds a record of %ld bytes, fewer than %ld\n",
                 remote.fileName, remote.volume, remote.folder, size, smallest);
    FILE_Close(&r1);
  }
  return r1;
}

// Twice the records of every other user's export that can be used.
int32_t ProgressTotal(CardSyncRun* run, FourCharCode creator) {
  int32_t total = 0;
  for (int32_t k = 0; k < NL_Count(run->users); ++k) {
    if (!CARDSYNC_PointAtUser(run, UserAt(run, k))) continue;
    FileRef* r1 = OpenRemoteExport(run, creator);
    // The factor 2 must match the step MergeUser adds to progressDone. Exports of 40 and 10
    // records give a total of 100, reached in steps of 80 and 20.
    if (r1) total += 2 * DB_NumRecords(r1);
    FILE_Close(&r1);
  }
  return total;
}

// Whether the user's export is to be merged, after the answer to USER: it
// synced since my last merge of it, or I merged it for an earlier file of
// this run.
bool ShouldProcess(const CardSyncRun* run, FourCharCode answer, TimeSecs theirs, TimeSecs myFirst, TimeSecs mySecond) {
  // USER and ALLL force the merge whatever the times say. Any other answer but 0, such as NONE or
  // CANC, refuses it, and just 0 falls through to the times.
  if (answer == CARDSYNC_USER || answer == CARDSYNC_ALL) return true;
  if (answer != 0) return false;
  // Say their time is 500, mine of it 400 and this run began at 900: 500 differs from 400, so the
  // first file is merged and 500 and 900 are recorded. For the second file the times agree, but
  // 900 is this run's start, so it is merged too. A run begun at 950 skips the user until their
  // time changes.
  return theirs != myFirst || mySecond == run->startTime;
}

// Merges the user's export. False when the merge could not be written
// (my copy of the export and my record of the merge then stay as they
// were, so that the next sync tries again).
bool MergeUser(CardSyncRun* run, FileSync& sync, FileRef* r1) {
  const CardSyncLocation& history = run->remoteHistory;
  FileRef* r2 = CARDSYNC_OpenDatabase(history.volume, history.folder, history.fileName, FILE_MODE_READ,
                                      CARDSYNC_TYPE_HISTORY, sync.creator);
  if (r2) {
    CARDSYNC_Log("         Open remote2 (OK) - ('%s' in %hd:'%s')\n", history.fileName, history.volume, history.folder);
  } else {
    CARDSYNC_Log("         Open remote2 (NO) - ('%s' in %hd:'%s')\n", history.fileName, history.volume, history.folder);
    CARDSYNC_MakeDirs(history.volume, history.folder);
  }
  CARDSYNC_Log("         Synching file...\n");
  CardSyncCounts counts{};
  const int32_t before = run->progressDone;
  const bool written = CARDSYNC_Merge(run, sync.local, &sync.l1, sync.l2, r1, r2, &counts);
  // Set from the count saved before the merge, not from what the merge reported, so the bar stands
  // at the right place even if the merge ended early or took larger steps.
  run->progressDone = before + 2 * DB_NumRecords(r1);
  FILE_Close(&r2);
  Count(run->added, counts.added);
  Count(run->removed, counts.removed);
  Count(run->updated, counts.updated);
  return written;
}

// Takes one user through the checks, the merge and the record of it. The order matters: the user
// is picked first, as that places the remote locations; then both time records are read and the
// callback asked; the export is opened last, when the user is known to be wanted.
void SyncWithUser(CardSyncRun* run, FileSync& sync, const char* user) {
  if (!CARDSYNC_PointAtUser(run, user)) {
    Count(run->usersSkipped, 1);
    return;
  }
  TimeSecs theirs = 0, myFirst = 0, mySecond = 0;
  CARDSYNC_ReadTime(&run->remote, &theirs, nullptr);
  // A time of 0 stands for a missing or damaged time record, so the user has not finished a sync
  // that can be relied on and is counted as skipped.
  if (theirs == 0) {
    CARDSYNC_Log("      Skipped User [%s] (No %s in %s)\n", user, run->remote.timeName, run->remote.folder);
    Count(run->usersSkipped, 1);
    return;
  }
  CARDSYNC_ReadTime(&run->remoteHistory, &myFirst, &mySecond);
  // No merge of this user is on record, so the folder for my copy may not exist yet. It is needed
  // even when the user has no usable export, because the time record is written there in that case
  // too.
  if (myFirst == 0) CARDSYNC_MakeDirs(run->remoteHistory.volume, run->remoteHistory.folder);
  if (!ShouldProcess(run, Ask(run, CARDSYNC_USER, sync.l1), theirs, myFirst, mySecond)) {
    CARDSYNC_Log("      Skipped User [%s] (%lx,%lx-%lx,%lx)\n", user, theirs, run->startTime, myFirst, mySecond);
    Count(run->usersSkipped, 1);
    return;
  }
  CARDSYNC_Log("      Process User [%s] (%lx,%lx-%lx,%lx)\n", user, theirs, run->startTime, myFirst, mySecond);
  Count(run->usersProcessed, 1);
  const CardSyncLocation& remote = run->remote;
  const CardSyncLocation& history = run->remoteHistory;
  FileRef* r1 = OpenRemoteExport(run, sync.creator);
  if (!r1) {
    CARDSYNC_Log("         Open remote1 (NO) - ('%s' in %hd:'%s')\n", remote.fileName, remote.volume, remote.folder);
    // With no usable export there is nothing to merge, but their time is still noted. The user is
    // then not looked at again in later runs until they sync once more, unless the callback asks
    // for it.
    CARDSYNC_WriteTime(&run->remoteHistory, theirs, run->startTime);
    return;
  }
  CARDSYNC_Log("         Open remote1 (OK) - ('%s' in %hd:'%s')\n", remote.fileName, remote.volume, remote.folder);
  const bool written = MergeUser(run, sync, r1);
  // One written merge is enough for the file to count as merged; a later user whose merge fails
  // does not take that back.
  sync.merged = sync.merged || written;
  FILE_Close(&r1);
  // A merge that could not be written is tried again at the next sync.
  if (!written) return;
  // Only a sound export becomes the base of the next merge: this one opened
  // sound, and the merge wrote only the local file. The merge is recorded
  // as made only once its base is in place: a sync killed before then
  // merges the user again, which changes nothing it already took.
  if (CARDSYNC_BackUp("Rem2", remote.volume, remote.folder, remote.fileName, history.volume, history.folder,
                      history.fileName, CARDSYNC_TYPE_HISTORY) == ERR_NONE) {
    CARDSYNC_WriteTime(&run->remoteHistory, theirs, run->startTime);
  }
}

void SyncWithUsers(CardSyncRun* run, FileSync& sync) {
  // The count opens and checks every export once more: made only for a display.
  run->progressTotal = run->options.progress ? ProgressTotal(run, sync.creator) : 0;
  run->progressDone = 0;
  // Tests sync.l1 on each turn because a merge can leave it null, and the next merge would have no
  // local database to work on.
  for (int32_t k = 0; k < NL_Count(run->users) && sync.l1; ++k) SyncWithUser(run, sync, UserAt(run, k));
}

// My export, and for the last user of the list a first copy placed for
// it, when it has an export of the file and no copy from me yet.
void Export(CardSyncRun* run, const FileSync& sync) {
  const CardSyncLocation& local = sync.local;
  const CardSyncLocation& own = run->own;
  CARDSYNC_MakeDirs(own.volume, own.folder);
  // Made from the local file after all merges, so the export also carries what was taken from the
  // other users and passes it on.
  CARDSYNC_BackUp("Loc2", local.volume, local.folder, local.fileName, own.volume, own.folder, own.fileName,
                  CARDSYNC_TYPE_EXPORT);
  const int32_t users = NL_Count(run->users);
  if (users == 0 || !CARDSYNC_PointAtUser(run, UserAt(run, users - 1))) return;
  const CardSyncLocation& view = run->remoteView;
  const CardSyncLocation& remote = run->remote;
  // A copy already there is the base the other user kept at their last merge. Replacing it with my
  // newer records would make changes they have not taken yet look as if they already had them, so
  // this is done just for the first copy.
  if (FILE_Exists(view.volume, view.folder, view.fileName) ||
      !FILE_Exists(remote.volume, remote.folder, remote.fileName)) {
    return;
  }
  CARDSYNC_MakeDirs(view.volume, view.folder);
  CARDSYNC_BackUp("Loc3", local.volume, local.folder, local.fileName, view.volume, view.folder, view.fileName,
                  CARDSYNC_TYPE_HISTORY);
}

// The local location keeps the caller's spelling of the name, while the five locations below the
// root share the form CARDSYNC_FileNameOn gives for their volume. All checks come before the
// copies: a name of up to 79 characters fits with its NUL, and a failure leaves the run's own
// locations as they were.
bool SetFileNames(CardSyncRun* run, FileSync& sync, VolumeIndex volume, const char* folder, const char* fileName) {
  sync.local.volume = volume;
  char remoteName[CARDSYNC_NAME_SIZE];
  if (STR_Len(fileName) >= CARDSYNC_NAME_SIZE || !CARDSYNC_PlaceAt(&sync.local, folder ? folder : "") ||
      !CARDSYNC_FileNameOn(run->volume, fileName, remoteName)) {
    return false;
  }
  STR_Copy(sync.local.fileName, fileName);
  for (CardSyncLocation* location : {&run->own, &run->remote, &run->remoteHistory, &run->remoteView, &run->archive}) {
    STR_Copy(location->fileName, remoteName);
  }
  return true;
}

// Opens the local database for update, since merges write to it, and takes the creator from it.
// That creator is then used to open my export and the other users' files, so a database of another
// program under the same name is not merged.
FileRef* OpenLocal(const CardSyncRun* run, FileSync& sync) {
  const CardSyncLocation& local = sync.local;
  FileRef* l1 = CARDSYNC_OpenDatabase(local.volume, local.folder, local.fileName, FILE_MODE_UPDATE, 0, 0);
  const char* answer = l1 ? "OK" : "NO";
  CARDSYNC_Log("   Open local1 (%s) '%s' ('%s' in %hd:'%s')\n", answer, run->options.displayName, local.fileName,
               local.volume, local.folder);
  if (l1) CARDSYNC_DatabaseCodes(l1, nullptr, &sync.creator);
  return l1;
}

// ---------------------------------------------------------------------------
// Closing

// The names of the files (not folders) of a folder; null when it lists
// nothing.
NameList* ListFiles(VolumeIndex volume, const char* folder) {
  NameList* names = nullptr;
  FileListing* listing = nullptr;
  if (NL_New(&names, 0) != ERR_NONE) return nullptr;
  if (FILE_DirOpen(&listing, volume, folder) == ERR_NONE) {
    char name[CARDSYNC_NAME_SIZE];
    uint32_t attributes = 0;
    while (FILE_DirNext(listing, name, nullptr, nullptr, &attributes, nullptr) == ERR_NONE) {
      // Scratch names are left out, so a half-made copy is not taken for a database. The names are
      // gathered before the caller acts on them, which lets callers delete or copy files in the
      // folder without a listing open on it.
      if (!(attributes & kDirectoryAttribute) && CARDSYNC_IsSafeName(volume, name) &&
          !CARDSYNC_IsScratchName(volume, name)) {
        NL_Set(names, NL_Count(names), name, nullptr);
      }
    }
    FILE_DirClose(&listing);
  }
  return names;
}

// Searches the list one name at a time. CARDSYNC_SameFile compares instead of a plain text match,
// because local names and the names in the root can be written differently for their volumes.
bool Holds(const NameList* names, VolumeIndex volume, const char* name) {
  for (int32_t k = 0; k < NL_Count(names); ++k) {
    const char* held = "";
    NL_Get(names, k, &held, nullptr);
    if (CARDSYNC_SameFile(volume, held, name)) return true;
  }
  return false;
}

// The databases of a folder of the given type and creator.
NameList* ListDatabases(VolumeIndex volume, const char* folder, FourCharCode type, FourCharCode creator) {
  NameList* files = ListFiles(volume, folder);
  NameList* found = nullptr;
  if (NL_New(&found, 0) == ERR_NONE) {
    for (int32_t k = 0; k < NL_Count(files); ++k) {
      const char* name = "";
      NL_Get(files, k, &name, nullptr);
      FileRef* file = nullptr;
      // The name does not tell a database's kind, so each file is opened and its codes read. A
      // file that does not open or has no readable codes is left out and so is neither archived,
      // deleted nor imported.
      if (FILE_Open(&file, volume, folder, name, FILE_MODE_READ) != ERR_NONE) continue;
      FourCharCode foundType = 0, foundCreator = 0;
      if (CARDSYNC_DatabaseCodes(file, &foundType, &foundCreator) && foundType == type && foundCreator == creator) {
        NL_Set(found, NL_Count(found), name, nullptr);
      }
      FILE_Close(&file);
    }
  }
  NL_Free(&files);
  return found;
}

// An export is an orphan when no local file has its name. Asking for the export type keeps my time
// record, which lies in the same folder, out of the list. The archived copy is given the caller's
// type in place of the export type.
void ArchiveOrphans(CardSyncRun* run, const NameList* localFiles, FourCharCode type, FourCharCode creator) {
  const CardSyncLocation& own = run->own;
  const CardSyncLocation& archive = run->archive;
  NameList* exports = ListDatabases(own.volume, own.folder, CARDSYNC_TYPE_EXPORT, creator);
  for (int32_t k = 0; k < NL_Count(exports); ++k) {
    const char* name = "";
    NL_Get(exports, k, &name, nullptr);
    if (Holds(localFiles, own.volume, name)) continue;
    CARDSYNC_MakeDirs(archive.volume, archive.folder);
    CARDSYNC_Log("      Archive Local Orphan %s to %s\n", name, archive.folder);
    // The export is the last copy of a database the device no longer has:
    // it goes only once the archive holds it.
    if (CARDSYNC_CopyDatabase(own.volume, own.folder, name, archive.volume, archive.folder, name, type) == ERR_NONE) {
      FILE_Delete(own.volume, own.folder, name);
    }
  }
  NL_Free(&exports);
}

// Works on the user picked last, so CARDSYNC_PointAtUser must have succeeded. My copy serves as
// the base for merging their export; once that export is gone it has no use. The time record in
// the same folder has another type and stays.
void DeleteStaleCopies(CardSyncRun* run, FourCharCode creator) {
  const CardSyncLocation& history = run->remoteHistory;
  const CardSyncLocation& remote = run->remote;
  NameList* copies = ListDatabases(history.volume, history.folder, CARDSYNC_TYPE_HISTORY, creator);
  for (int32_t k = 0; k < NL_Count(copies); ++k) {
    const char* name = "";
    NL_Get(copies, k, &name, nullptr);
    if (FILE_Exists(remote.volume, remote.folder, name)) continue;
    CARDSYNC_Log("      Delete %s from %s\n", name, history.folder);
    FILE_Delete(history.volume, history.folder, name);
  }
  NL_Free(&copies);
}

// What the import needs from the arguments of CARDSYNC_Close, shared by all users so that imported
// adds up over them. The folder pointer is the caller's and is used just during that call. A null
// callback turns imports off.
struct Importing {
  VolumeIndex volume;
  const char* folder;
  FourCharCode type;
  FourCharCode creator;
  CardSyncImportFn callback;
  uintptr_t data;
  int32_t imported;
};

// The copies an import makes besides the local file: my copy of the
// user's export, my export, and a first copy placed for the user.
void RecordImport(CardSyncRun* run, const char* name) {
  const CardSyncLocation& remote = run->remote;
  const CardSyncLocation& history = run->remoteHistory;
  const CardSyncLocation& own = run->own;
  const CardSyncLocation& view = run->remoteView;
  CARDSYNC_MakeDirs(history.volume, history.folder);
  // The new local file and the export hold the same records at this moment, so the export is the
  // right base: the next merge sees just what either side changes afterwards.
  CARDSYNC_CopyDatabase(remote.volume, remote.folder, name, history.volume, history.folder, name,
                        CARDSYNC_TYPE_HISTORY);
  CARDSYNC_CopyDatabase(remote.volume, remote.folder, name, own.volume, own.folder, name, CARDSYNC_TYPE_EXPORT);
  CARDSYNC_MakeDirs(view.volume, view.folder);
  CARDSYNC_BackUp("Loc3", remote.volume, remote.folder, name, view.volume, view.folder, name, CARDSYNC_TYPE_HISTORY);
}

// Offers each export of the picked user that is new here to the callback, and imports those it
// answers with 0. A failed import is not recorded or counted, so the file is offered again in a
// later run.
void ImportNewFiles(CardSyncRun* run, Importing& importing, const char* user) {
  CARDSYNC_Log("   Scanning for new %t files: [%s]\n", importing.type, user);
  const CardSyncLocation& remote = run->remote;
  const CardSyncLocation& own = run->own;
  NameList* exports = ListDatabases(remote.volume, remote.folder, CARDSYNC_TYPE_EXPORT, importing.creator);
  for (int32_t k = 0; k < NL_Count(exports) && importing.callback; ++k) {
    const char* name = "";
    NL_Get(exports, k, &name, nullptr);
    char localName[CARDSYNC_NAME_SIZE];
    // An export of mine under the name also rules the file out. For example, an orphan whose
    // archive copy failed still has its export, and is not brought back from another user. A file
    // imported from one user is likewise not offered again from the next.
    if (!CARDSYNC_FileNameOn(importing.volume, name, localName) ||
        FILE_Exists(importing.volume, importing.folder, localName) || FILE_Exists(own.volume, own.folder, name)) {
      continue;
    }
    FourCharCode type = 0;
    if (importing.callback(importing.volume, importing.folder, localName, user, importing.data, &type) != 0) continue;
    CARDSYNC_Log("   Import %s to %s\n", name, localName);
    if (CARDSYNC_ImportDatabase(remote.volume, remote.folder, name, importing.volume, importing.folder, localName,
                                type) != ERR_NONE) {
      continue;
    }
    RecordImport(run, name);
    ++importing.imported;
  }
  NL_Free(&exports);
}

}  // namespace

// The target text is read before the name is checked, because it may change the volume and the
// name has to suit the final one. The run is handed out just when every step has worked; each
// failing exit frees it and leaves *out null.
ErrCode CARDSYNC_Open(CardSyncRun** out, VolumeIndex volume, const char* root, const char* myName,
                      const char* timeDatabaseName, const char* targetText) {
  if (!out) return ERR_FILE_BAD_VOLUME;
  *out = nullptr;
  CardSyncRun* run = nullptr;
  if (const ErrCode error = MEM_Alloc(&run, sizeof(CardSyncRun), 0, MEM_ZERO_FILL, 0, MEM_HERE)) return error;
  if (const ErrCode error = NL_New(&run->users, 0)) {
    MEM_Free(&run, 0, MEM_HERE);
    return error;
  }
  run->startTime = TIME_Now();
  run->volume = volume;
  const char* rootText = root ? root : "";
  ParseTarget(targetText, &run->volume, &rootText);
  const bool named = CARDSYNC_IsSafeName(run->volume, myName);
  if (named) STR_Copy(run->myName, myName);
  // Placing own at the root is a trial of the root path; SetUpLocations puts my folder there
  // afterwards.
  if (!named || STR_Len(rootText) > FILE_PATH_MAX || !CARDSYNC_PlaceAt(&run->own, rootText)) {
    CARDSYNC_Log("CARDSYNC_Open: '%s' cannot name a folder of the sync root\n", myName ? myName : "");
    FreeRun(&run);
    return ERR_CARDSYNC_NO_TARGET;
  }
  STR_Copy(run->root, rootText);
  // My folder too: a run that could not write there would export nothing.
  const bool reached = CARDSYNC_MakeDirs(run->volume, run->root) == ERR_NONE &&
                       SetUpLocations(run, timeDatabaseName) &&
                       CARDSYNC_MakeDirs(run->own.volume, run->own.folder) == ERR_NONE;
  CARDSYNC_Log(kRule);
  CARDSYNC_Log(" Syncing User [ %s ] to device %hd\n", run->myName, run->volume);
  CARDSYNC_Log(kRule);
  if (reached) FindOtherUsers(run);
  if (!reached) {
    FreeRun(&run);
    return ERR_CARDSYNC_NO_TARGET;
  }
  *out = run;
  return ERR_NONE;
}

// Merges come first, then the export, then my time record, so the time other devices see is
// written after the export it stands for. The run keeps the counter pointers, which must stay
// valid during the call.
int16_t CARDSYNC_SyncFile(CardSyncRun* run, VolumeIndex volume, const char* folder, const char* fileName,
                          int32_t* added, int32_t* removed, int32_t* updated, int32_t* usersProcessed,
                          int32_t* usersSkipped, const CardSyncTag* tags) {
  if (!run || !ReadOptions(run, tags)) return -1;
  CARDSYNC_Log(kFileRule);
  run->added = added;
  run->removed = removed;
  run->updated = updated;
  run->usersProcessed = usersProcessed;
  run->usersSkipped = usersSkipped;
  // The FILE question is asked before any user is picked, so the callback gets an empty user name
  // with it.
  run->currentUser[0] = '\0';
  FileSync sync{};
  const bool named = fileName && SetFileNames(run, sync, volume, folder, fileName);
  sync.l1 = named ? OpenLocal(run, sync) : nullptr;
  if (sync.l1) {
    const FourCharCode answer = Ask(run, CARDSYNC_FILE, sync.l1);
    // Any other answer leaves out the merges alone: the local database is still exported below, so
    // other users go on receiving its changes.
    if (answer == 0 || answer == CARDSYNC_ALL || answer == CARDSYNC_FILE) {
      OpenOwnExport(run, sync);
      SyncWithUsers(run, sync);
    }
    // Both are closed before Export, which copies from the local file and replaces the very export
    // that l2 reads.
    FILE_Close(&sync.l2);
    FILE_Close(&sync.l1);
    Export(run, sync);
  }
  CARDSYNC_MakeDirs(run->own.volume, run->own.folder);
  // Written even when the file did not open or nothing was merged. Each file of a run stores the
  // same start time, so other devices see the whole run as one sync.
  CARDSYNC_WriteTime(&run->own, run->startTime, 0);
  return sync.merged ? 0 : -1;
}

// Archives first, then for each user deletes stale copies before looking for imports. The stale
// copies are cleared even with a type of 0, which leaves out the other two steps.
ErrCode CARDSYNC_Close(CardSyncRun** run, VolumeIndex volume, const char* localFolder, FourCharCode type,
                       FourCharCode creator, CardSyncImportFn import, uintptr_t data, int32_t* imported) {
  if (imported) *imported = 0;
  if (!run || !*run) return ERR_FILE_BAD_VOLUME;
  CardSyncRun* open = *run;
  const char* folder = localFolder ? localFolder : "";
  CARDSYNC_Log("   Archiving deleted files in %s:\n", open->own.folder);
  if (type != 0) {
    NameList* localFiles = ListFiles(volume, folder);
    ArchiveOrphans(open, localFiles, type, creator);
    NL_Free(&localFiles);
  }
  // Never an import over a database that a scratch file could still give
  // back.
  const bool settled = CARDSYNC_Recover(volume, folder);
  if (!settled && type != 0) {
    CARDSYNC_Log("   Nothing imported into %hd:'%s': a database there is still under a scratch name\n", volume, folder);
  }
  // With an unsettled folder the callback is replaced by null, which ends the loop in
  // ImportNewFiles before its first file, while the cleanup still runs.
  Importing importing{volume, folder, type, creator, settled ? import : nullptr, data, 0};
  for (int32_t k = 0; k < NL_Count(open->users); ++k) {
    const char* user = UserAt(open, k);
    if (!CARDSYNC_PointAtUser(open, user)) continue;
    CARDSYNC_Log("   Scanning for orphaned files: [%s]\n", user);
    DeleteStaleCopies(open, creator);
    if (type != 0) ImportNewFiles(open, importing, user);
  }
  CARDSYNC_Log("   SYNC COMPLETE\n");
  // From here on open points to freed memory, so the count is taken from the local importing
  // below.
  FreeRun(run);
  if (imported) *imported = importing.imported;
  return ERR_NONE;
}
