// Changing a file as a whole. The database layer shifts the bytes of a
// file in place; a process killed in the middle of a shift would leave a
// record list that no longer fits its data. So the first change of a file
// opened for update copies it to a scratch file beside it, the objects open
// on it are moved onto the copy, and the commit flushes the copy and
// renames it over the file in one step: a kill or a power cut at any moment
// leaves the file as it was before the change or as it is after it.
#include <string>
#include <vector>

#include "file/filestate.h"
#include "machine/debug.h"
#include "machine/strings.h"

namespace {

bool OnPath(const FileRef& view, const char* path) {
  return view.volume != FILE_RAM_DISK && STR_Compare(view.path, path) == 0;
}

template <typename Visit>
void ForEachViewOn(FileState& state, const char* path, Visit visit) {
  for (FileRef* view = state.liveFiles; view; view = view->liveNext) {
    if (OnPath(*view, path)) visit(*view);
  }
}

FileChange* FreeSlot(FileState& state) {
  for (FileChange& change : state.changes) {
    if (!change.active) return &change;
  }
  return nullptr;
}

struct Reopened {
  FileRef* view;
  SysFile handle;
};

// Every object open on the file gets a descriptor of its own on `target`
// (its own position); all of them or none.
bool MoveViews(FileState& state, const char* path, const FileWidePath& target, bool followLinks) {
  std::vector<Reopened> moved;
  bool failed = false;
  ForEachViewOn(state, path, [&](FileRef& view) {
    if (failed) return;
    const SysFile handle = SYS_FileOpen(target.text, FILE_PLATFORM_MODES[view.mode], followLinks);
    failed = handle == SYS_FILE_NONE;
    if (!failed) moved.push_back({&view, handle});
  });
  for (const Reopened& entry : moved) {
    if (failed) {
      SYS_FileClose(entry.handle);
      continue;
    }
    SYS_FileClose(entry.view->handle);
    entry.view->handle = entry.handle;
    entry.view->platformPosition = -1;
  }
  return !failed;
}

int UpdateViewsOn(FileState& state, const char* path, const FileRef* except) {
  int count = 0;
  ForEachViewOn(state, path, [&](FileRef& view) { count += &view != except && view.mode == FILE_MODE_UPDATE; });
  return count;
}

void EndChange(FileChange& change) {
  SYS_FileClose(change.scratch);
  change = FileChange{};
}

// The scratch file's path beside the file; false when it would not fit.
bool ScratchOf(const char* path, FileWidePath* out) {
  char scratchPath[FILE_PATH_MAX + 1];
  if (!FILE_ScratchPath(path, scratchPath, sizeof scratchPath)) return false;
  *out = FILE_Widen(scratchPath);
  return true;
}

// The last step of a start: with the file's objects on the scratch file the
// change is recorded in its slot; otherwise the scratch file goes again.
bool Recorded(FileChange& slot, const FileRef& file, SysFile lock, const FileWidePath& scratch, bool followLinks,
              bool created, bool onScratch) {
  if (!onScratch) {
    SYS_ScratchRemove(scratch.text, followLinks);
    SYS_FileClose(lock);
    return false;
  }
  slot = FileChange{true, followLinks, created, lock, FILE_PathHash(file.path), {}};
  STR_Copy(slot.path, file.path);
  return true;
}

}  // namespace

bool FILE_ScratchPath(const char* path, char* out, size_t size) {
  const std::string scratch = std::string(path) + FILE_SCRATCH_SUFFIX;
  if (scratch.size() > FILE_PATH_MAX || scratch.size() >= size) return false;
  STR_Copy(out, scratch.c_str());
  return true;
}

FileChange* FILE_ChangeOf(FileState& state, const char* path) {
  const uint32_t hash = FILE_PathHash(path);
  for (FileChange& change : state.changes) {
    if (change.active && change.pathHash == hash && STR_Compare(change.path, path) == 0) return &change;
  }
  return nullptr;
}

bool FILE_ChangeBegin(FileRef& file) {
  FileState* state = file.state;
  if (!state || file.volume == FILE_RAM_DISK) return state != nullptr;
  if (FILE_ChangeOf(*state, file.path)) return true;
  FileChange* change = FreeSlot(*state);
  FileWidePath scratch;
  if (!change || !ScratchOf(file.path, &scratch)) return false;
  const bool followLinks = !FILE_OnSharedVolume(file.volume);
  if (!SYS_FileIsAt(file.handle, FILE_Widen(file.path).text, followLinks)) {
    DBG_Print(FCC("REPO"), 0, 0, -1, "%s was replaced by another program: not changed\n", file.path);
    return false;
  }
  const SysFile lock = SYS_ScratchCreate(scratch.text, followLinks);
  if (lock == SYS_FILE_NONE) return false;
  const bool moved = SYS_FileCopyContent(file.handle, lock) && MoveViews(*state, file.path, scratch, followLinks);
  return Recorded(*change, file, lock, scratch, followLinks, false, moved);
}

bool FILE_ChangeBeginNew(FileRef& file) {
  FileState* state = file.state;
  FileChange* change = state ? FreeSlot(*state) : nullptr;
  FileWidePath scratch;
  if (!change || !ScratchOf(file.path, &scratch)) return false;
  const bool followLinks = !FILE_OnSharedVolume(file.volume);
  const SysFile lock = SYS_ScratchCreate(scratch.text, followLinks);
  if (lock == SYS_FILE_NONE) return false;
  file.handle = SYS_FileOpen(scratch.text, FILE_PLATFORM_MODES[file.mode], followLinks);
  return Recorded(*change, file, lock, scratch, followLinks, true, file.handle != SYS_FILE_NONE);
}

ErrCode FILE_ChangeCommit(FileState& state, FileChange& change) {
  FileWidePath scratch;
  ScratchOf(change.path, &scratch);
  if (!SYS_FileSync(change.scratch) || !SYS_FileReplace(scratch.text, FILE_Widen(change.path).text, change.followLinks)) {
    DBG_Print(FCC("REPO"), 0, 0, -1, "%s could not be saved: left as it was\n", change.path);
    FILE_ChangeAbandon(state, change);
    return ERR_FILE_WRITE;
  }
  EndChange(change);
  return ERR_NONE;
}

void FILE_ChangeAbandon(FileState& state, FileChange& change) {
  // A file that did not exist yet goes back to being new and empty.
  if (change.created) {
    SYS_FileSetSize(change.scratch, 0);
    ForEachViewOn(state, change.path, [](FileRef& view) { FILE_ForgetContent(view); });
    return;
  }
  const FileWidePath path = FILE_Widen(change.path);
  ForEachViewOn(state, change.path, [&](FileRef& view) {
    SYS_FileClose(view.handle);
    view.handle = SYS_FileOpen(path.text, FILE_PLATFORM_MODES[view.mode], change.followLinks);
    FILE_ForgetContent(view);
  });
  FileWidePath scratch;
  ScratchOf(change.path, &scratch);
  SYS_ScratchRemove(scratch.text, change.followLinks);
  EndChange(change);
}

void FILE_ChangeSettle(VolumeIndex volume, const char* directory, const char* name) {
  FileState* state = FILE_StateFind();
  char path[FILE_PATH_MAX + 1];
  if (!state || volume == FILE_RAM_DISK || FILE_PlatformPath(volume, path, directory, name) != ERR_NONE) return;
  if (FileChange* change = FILE_ChangeOf(*state, path)) FILE_ChangeCommit(*state, *change);
}

void FILE_ChangeClosing(FileRef& file) {
  FileState* state = file.state;
  if (!state || file.volume == FILE_RAM_DISK || file.mode != FILE_MODE_UPDATE) return;
  FileChange* change = FILE_ChangeOf(*state, file.path);
  if (change && UpdateViewsOn(*state, file.path, &file) == 0) FILE_ChangeCommit(*state, *change);
}

void FILE_ChangeRecover(const FileRef& file) {
  FileWidePath scratch;
  if (file.volume == FILE_RAM_DISK || !ScratchOf(file.path, &scratch)) return;
  SYS_ScratchRemoveAbandoned(scratch.text, !FILE_OnSharedVolume(file.volume));
}

ErrCode FILE_Commit(FileRef* file) {
  FileState* state = file ? file->state : nullptr;
  if (!state || file->volume == FILE_RAM_DISK) return ERR_NONE;
  FileChange* change = FILE_ChangeOf(*state, file->path);
  return change ? FILE_ChangeCommit(*state, *change) : ErrCode(ERR_NONE);
}

void FILE_Abandon(FileRef* file) {
  FileState* state = file ? file->state : nullptr;
  if (!state || file->volume == FILE_RAM_DISK) return;
  if (FileChange* change = FILE_ChangeOf(*state, file->path)) FILE_ChangeAbandon(*state, *change);
}

ErrCode FILE_Sync(FileRef* file) {
  if (!file) return ERR_FILE_BAD_VOLUME;
  if (file->volume == FILE_RAM_DISK) return ERR_NONE;
  return FILE_Result(SYS_FileSync(file->handle), ERR_FILE_WRITE);
}
