// The three-way merge of one remote export into the local database, and
// the record searches it is made of.
//
// Every search is a binary search over a sorted database that reads one
// record per probe. The merge walks the remote export from its last record
// to its first, so the place each search ends at lies just before the one
// the search before ended at: the search starts from there and widens its
// steps, which finds the same place in a handful of probes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "machine/strings.h"
#include "machine/system.h"
#include "utils/cardsync_internal.h"

namespace {

constexpr int32_t kProgressStep = 16;
// Records with the key of the one looked for that a search tests on each
// side. A sound database of our own never has this many; one from a card
// that has them all with one key would make every search a pass over it.
constexpr int32_t kEqualKeysScanned = 1024;

// A record read into memory, with the description the record comparators
// take, and where it was read from: the files a merge reads do not change
// while it runs, so a record read again at the same place is not read.
struct Loaded {
  std::vector<uint8_t> bytes;
  DbRecord record{};
  CardSyncPlace from{nullptr, -1};

  void Take(CardSyncPlace place, int32_t size) {
    record = DbRecord{place.file, uint16_t(place.index), 0, 0, size, nullptr, false, bytes.data(), false};
    from = place;
  }
};

// Through the database layer: for a search outside a merge.
bool Load(CardSyncPlace place, Loaded* out) {
  if (out->from.file == place.file && out->from.index == place.index && place.file) return true;
  out->from = CardSyncPlace{nullptr, -1};
  if (!place.file || place.index < 0) return false;
  const int32_t size = DB_RecordSize(place.file, uint16_t(place.index));
  if (size < 0) return false;
  out->bytes.resize(size_t(size));
  if (size > 0 && DB_ReadRecord(place.file, uint16_t(place.index), 0, size, out->bytes.data()) != ERR_NONE) {
    return false;
  }
  out->Take(place, size);
  return true;
}

bool SameBytes(const Loaded& a, const Loaded& b) { return a.bytes == b.bytes; }

// The order of a database without a comparator of its own.
int32_t CompareBytes(const DbRecord* a, const DbRecord* b, uintptr_t) {
  const size_t common = size_t(std::min(a->length, b->length));
  const int difference = common > 0 ? std::memcmp(a->data, b->data, common) : 0;
  if (difference != 0) return difference < 0 ? -1 : 1;
  return a->length < b->length ? -1 : a->length > b->length ? 1 : 0;
}

// A database being searched: a file as it is, or the local database with
// the merge's changes.
struct Searched {
  FileRef* file;
  const CardSyncTable* table;
  int32_t hint;  // where the last search ended
};

int32_t CountOf(const Searched& searched) {
  return searched.table ? searched.table->count : DB_NumRecords(searched.file);
}

CardSyncPlace PlaceOf(const Searched& searched, int32_t index) {
  return searched.table ? CARDSYNC_TablePlace(*searched.table, index) : CardSyncPlace{searched.file, index};
}

struct Finder {
  const CardSyncOptions* options;
  Loaded probe;
  // The merge's files read a block at a time; none outside a merge.
  std::vector<CardSyncReader> readers;

  void ReadInBlocks(FileRef* file) {
    if (!file) return;
    readers.emplace_back();
    CARDSYNC_ReaderStart(&readers.back(), file);
  }

  // Before the file closes: a file opened later may be given its address.
  void Forget(const FileRef* file) {
    std::erase_if(readers, [file](const CardSyncReader& reader) { return reader.file == file; });
    if (probe.from.file == file) probe.from = CardSyncPlace{nullptr, -1};
  }

  bool Read(CardSyncPlace place, Loaded* out) {
    if (out->from.file == place.file && out->from.index == place.index && place.file) return true;
    for (CardSyncReader& reader : readers) {
      const uint8_t* bytes = nullptr;
      int32_t size = 0;
      if (!reader.file || reader.file != place.file || !CARDSYNC_ReaderGet(&reader, place.index, &bytes, &size)) {
        continue;
      }
      out->bytes.assign(bytes, bytes + size);
      out->Take(place, size);
      return true;
    }
    return Load(place, out);
  }

  int32_t Compare(const Loaded& a, const Loaded& b) const {
    const DbCompareFn compare = options->compare ? options->compare : CompareBytes;
    return compare(&a.record, &b.record, 0);
  }

  bool LoadAt(const Searched& searched, int32_t index) { return Read(PlaceOf(searched, index), &probe); }

  // The record at index sorts after the key. A record that cannot be read
  // counts as one that does, which ends a search rather than derails it.
  bool After(const Searched& searched, int32_t index, const Loaded& key) {
    return !LoadAt(searched, index) || Compare(probe, key) > 0;
  }

  bool HasKey(const Searched& searched, int32_t index, const Loaded& key) {
    return LoadAt(searched, index) && Compare(probe, key) == 0;
  }
};

// The upper bound of the key: the number of records that do not sort after
// it. From the hint the search steps 1, 2, 4, ... records towards the
// bound, then halves the range it found. Every probe narrows [low, high),
// so the search ends on any file, sorted or not.
int32_t UpperBound(Finder& finder, Searched& searched, const Loaded& key) {
  const int32_t count = CountOf(searched);
  int32_t low = 0, high = count;
  const int32_t hint = std::clamp(searched.hint, 0, count);
  if (hint < count && !finder.After(searched, hint, key)) low = hint + 1;
  if (low == 0) {
    high = hint;
    for (int32_t step = 1; low < high; step *= 2) {
      const int32_t probe = std::max(low, high - step);
      if (!finder.After(searched, probe, key)) {
        low = probe + 1;
        break;
      }
      high = probe;
    }
  } else {
    for (int32_t step = 1; low < high; step *= 2) {
      const int32_t probe = std::min(high - 1, low + step - 1);
      if (finder.After(searched, probe, key)) {
        high = probe;
        break;
      }
      low = probe + 1;
    }
  }
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (finder.After(searched, middle, key)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  // A merge walks from the last record to the first: the next key's bound
  // is most often the one before this.
  searched.hint = std::max(low - 1, 0);
  return low;
}

// Whether the record at index (loaded in the probe) is the key's record.
bool Passes(Finder& finder, const Searched& searched, int32_t index, const Loaded& key, CardSyncPlace keyPlace,
            bool exact) {
  const CardSyncMatchFn match = finder.options->match;
  if (exact || !match) return SameBytes(finder.probe, key);
  const CardSyncPlace place = PlaceOf(searched, index);
  return match(place.file, keyPlace.file, place.index, keyPlace.index, finder.options->data) != 0;
}

int32_t ScanEqualKeys(Finder& finder, const Searched& searched, int32_t from, int32_t step, const Loaded& key,
                      CardSyncPlace keyPlace, bool exact) {
  const int32_t count = CountOf(searched);
  for (int32_t index = from, scanned = 0; index >= 0 && index < count && scanned < kEqualKeysScanned;
       index += step, ++scanned) {
    if (!finder.HasKey(searched, index, key)) break;
    if (Passes(finder, searched, index, key, keyPlace, exact)) return index;
  }
  return -1;
}

int32_t Find(Finder& finder, Searched& searched, const Loaded& key, CardSyncPlace keyPlace, int32_t* position,
             bool exact) {
  const int32_t count = CountOf(searched);
  if (exact && keyPlace.index < count && finder.LoadAt(searched, keyPlace.index) && SameBytes(finder.probe, key)) {
    return keyPlace.index;
  }
  const int32_t bound = UpperBound(finder, searched, key);
  int32_t at = bound;
  if (position) {
    *position = bound;
  } else {
    if (bound == 0 || !finder.HasKey(searched, bound - 1, key)) return -1;
    at = bound - 1;
  }
  // An insertion position past the last record still has the key's
  // records before it: a record that sorts last is found as any other.
  if (at < count && finder.LoadAt(searched, at) && Passes(finder, searched, at, key, keyPlace, exact)) return at;
  const int32_t before = ScanEqualKeys(finder, searched, at - 1, -1, key, keyPlace, exact);
  return before >= 0 ? before : ScanEqualKeys(finder, searched, at + 1, 1, key, keyPlace, exact);
}

// ---------------------------------------------------------------------------
// Records that a device let go
//
// Each device merges each other one against its own copy of that one's
// last export. With three devices or more, a record that one device let go
// (deleted it, replaced it by another version, or removed it when it merged
// a device that had let it go) still travels on from a device that has not
// merged that yet to one that never saw it, and the two kinds of news
// pass each other round the devices for as long as they sync. The card
// tells which records went: a record that some device's copy of a device's
// export holds and that device's export no longer holds was let go there,
// and the device that kept the copy lets it go too when it next merges
// that one. The merge never takes such a record, so only the news of its
// going travels; once every device has merged that news no copy holds the
// record any more, and nothing is held back for good.

// The devices whose exports and copies are read: me, the user merged and
// the first others of the list. A device beyond them is merged as before,
// without what its copies tell.
constexpr size_t kWitnessDevices = 8;

// The user interface is given time during the long scans, as in the walk.
void Breathe(size_t done) {
  if (done % size_t(kProgressStep) == 0) SYS_DispatchWaiting();
}

// The records of the remote export, from the first one the merge would
// take down to its first record, that my last export does not hold, and
// for each the device that let it go (null: none). Found once, when the
// merge first comes to a record it would take, so a merge that takes
// nothing reads nothing more; the merge then looks its last export up
// here. The card's files are read one at a time, since the file layer
// keeps only a few open.
struct LetGo {
  bool found = false;
  std::vector<int32_t> records;  // indexes in the remote export, the last first
  std::vector<const char*> by;
  size_t next = 0;  // the walk's place in records
};

struct Merge {
  CardSyncRun* run;
  CardSyncTable table;
  Searched local, base, remote, history;  // L1, L2, R1, R2
  Finder finder;
  Loaded key;
  CardSyncCounts made;
  int32_t progressBefore;
  LetGo letGo;
};

std::vector<const char*> WitnessNames(const CardSyncRun& run) {
  std::vector<const char*> names = {run.myName, run.currentUser};
  for (int32_t k = 0; k < NL_Count(run.users) && names.size() < kWitnessDevices; ++k) {
    const char* user = "";
    if (NL_Get(run.users, k, &user, nullptr) == ERR_NONE && STR_Compare(user, run.currentUser) != 0) {
      names.push_back(user);
    }
  }
  return names;
}

// The database of the merged file in ROOT/DEVICE/ (of is null) or in
// ROOT/DEVICE/OF/, when it is sound and of the type.
FileRef* OpenOnCard(Merge& merge, const char* device, const char* of, FourCharCode type) {
  const CardSyncRun& run = *merge.run;
  char folder[FILE_PATH_MAX + 1], inner[FILE_PATH_MAX + 1];
  FourCharCode creator = 0;
  if (!CARDSYNC_JoinFolder(folder, run.root, device) || (of && !CARDSYNC_JoinFolder(inner, folder, of)) ||
      !CARDSYNC_DatabaseCodes(merge.remote.file, nullptr, &creator)) {
    return nullptr;
  }
  FileRef* file =
      CARDSYNC_OpenDatabase(run.volume, of ? inner : folder, run.remote.fileName, FILE_MODE_READ, type, creator);
  merge.finder.ReadInBlocks(file);
  return file;
}

void CloseOnCard(Merge& merge, FileRef** file) {
  merge.finder.Forget(*file);
  merge.key.from = CardSyncPlace{nullptr, -1};
  FILE_Close(file);
}

bool HoldsRecord(Merge& merge, Searched& searched, int32_t remoteIndex) {
  const CardSyncPlace keyPlace{merge.remote.file, remoteIndex};
  return merge.finder.Read(keyPlace, &merge.key) &&
         Find(merge.finder, searched, merge.key, keyPlace, nullptr, true) >= 0;
}

// Marks the records that some other device's copy of the device's export
// holds and its export no longer does.
void MarkLetGoBy(Merge& merge, const std::vector<const char*>& names, size_t device) {
  LetGo& letGo = merge.letGo;
  FileRef* now = device == 0 ? merge.base.file : OpenOnCard(merge, names[device], nullptr, CARDSYNC_TYPE_EXPORT);
  if (!now) return;
  std::vector<bool> kept(letGo.records.size(), false);
  for (size_t keeper = 0; keeper < names.size(); ++keeper) {
    FileRef* copy = keeper == device ? nullptr : OpenOnCard(merge, names[keeper], names[device], CARDSYNC_TYPE_HISTORY);
    if (!copy) continue;
    Searched copied{copy, nullptr, DB_NumRecords(copy)};
    for (size_t k = 0; k < letGo.records.size(); ++k) {
      Breathe(k);
      if (!kept[k] && !letGo.by[k]) kept[k] = HoldsRecord(merge, copied, letGo.records[k]);
    }
    CloseOnCard(merge, &copy);
  }
  Searched current{now, nullptr, DB_NumRecords(now)};
  for (size_t k = 0; k < letGo.records.size(); ++k) {
    Breathe(k);
    if (kept[k] && !letGo.by[k] && !HoldsRecord(merge, current, letGo.records[k])) letGo.by[k] = names[device];
  }
  if (device != 0) CloseOnCard(merge, &now);
}

// The user merged is no device to look at: every record it offers is in
// its export. My export is my last export, the base of the merge.
void FindLetGo(Merge& merge, int32_t from) {
  LetGo& letGo = merge.letGo;
  letGo.found = true;
  Searched base = merge.base;
  for (int32_t index = from; index >= 0; --index) {
    Breathe(size_t(from - index));
    if (!base.file || !HoldsRecord(merge, base, index)) letGo.records.push_back(index);
  }
  letGo.by.assign(letGo.records.size(), nullptr);
  const std::vector<const char*> names = WitnessNames(*merge.run);
  for (size_t device = 0; device < names.size(); ++device) {
    if (device != 1) MarkLetGoBy(merge, names, device);
  }
}

// Whether the record is listed; the walk asks from the last record to the
// first.
bool Listed(LetGo& letGo, int32_t index) {
  while (letGo.next < letGo.records.size() && letGo.records[letGo.next] > index) ++letGo.next;
  return letGo.next < letGo.records.size() && letGo.records[letGo.next] == index;
}

// My last export holds the key's record.
bool InBase(Merge& merge, CardSyncPlace keyPlace) {
  if (!merge.base.file) return false;
  if (merge.letGo.found) return !Listed(merge.letGo, keyPlace.index);
  return Find(merge.finder, merge.base, merge.key, keyPlace, nullptr, true) >= 0;
}

// The device that let the record go, or null; the key is the record's,
// which my last export does not hold.
const char* LetGoBy(Merge& merge, CardSyncPlace keyPlace) {
  LetGo& letGo = merge.letGo;
  if (!letGo.found) {
    FindLetGo(merge, keyPlace.index);
    merge.finder.Read(keyPlace, &merge.key);
  }
  return Listed(letGo, keyPlace.index) ? letGo.by[letGo.next] : nullptr;
}

// ---------------------------------------------------------------------------
// The merge

bool IsOneOf(FourCharCode decision, FourCharCode a, FourCharCode b) {
  return decision == a || decision == b || decision == CARDSYNC_ALL;
}

// The sticky answer of the kind, or the default replaced by any answer of
// the callback, asked with the first code when the default is to act.
FourCharCode Decide(Merge& merge, FourCharCode* sticky, FourCharCode byDefault, FourCharCode askActing,
                    FourCharCode askOtherwise, CardSyncPlace record, CardSyncPlace other) {
  if (*sticky) return *sticky;
  const CardSyncRun& run = *merge.run;
  const CardSyncOptions& options = run.options;
  if (!options.decide) return byDefault;
  const FourCharCode answer =
      options.decide(byDefault ? askActing : askOtherwise, record.file, record.index, other.file, other.index,
                     options.displayName, run.currentUser, options.data);
  if (answer == CARDSYNC_ALL || answer == CARDSYNC_NONE) *sticky = answer;
  return answer ? answer : byDefault;
}

void ReportProgress(Merge& merge, int32_t done) {
  CardSyncRun& run = *merge.run;
  run.progressDone = merge.progressBefore + done;
  const CardSyncProgress* progress = run.options.progress;
  if (progress && progress->update) {
    progress->update(run.progressTotal, run.progressDone, run.options.displayName, progress->user);
  }
  SYS_DispatchWaiting();
}

// The remote had the key's record at my last merge of it.
bool InRemoteHistory(Merge& merge, CardSyncPlace keyPlace) {
  return Find(merge.finder, merge.history, merge.key, keyPlace, nullptr, true) >= 0;
}

void Update(Merge& merge, CardSyncPlace keyPlace, int32_t match) {
  const bool changedThere = merge.history.file && !InRemoteHistory(merge, keyPlace);
  const FourCharCode decision =
      Decide(merge, &merge.run->sticky.update, changedThere ? CARDSYNC_UPDATE : 0, CARDSYNC_UPDATE_DEFAULT,
             CARDSYNC_UPDATE, keyPlace, CARDSYNC_TablePlace(merge.table, match));
  if (!IsOneOf(decision, CARDSYNC_UPDATE, CARDSYNC_UPDATE_DEFAULT)) return;
  CARDSYNC_Log("            Updating old record %hd from remote database\n", match);
  if (CARDSYNC_TableReplace(&merge.table, match, keyPlace.index)) ++merge.made.updated;
}

void Add(Merge& merge, CardSyncPlace keyPlace, int32_t position) {
  const bool newThere = merge.history.file && !InRemoteHistory(merge, keyPlace);
  const FourCharCode decision = Decide(merge, &merge.run->sticky.add, newThere ? CARDSYNC_ADD : 0, CARDSYNC_ADD_DEFAULT,
                                       CARDSYNC_ADD, keyPlace, CardSyncPlace{nullptr, -1});
  if (!IsOneOf(decision, CARDSYNC_ADD, CARDSYNC_ADD_DEFAULT)) return;
  CARDSYNC_Log("            Adding new record %hd from remote database\n", keyPlace.index);
  if (CARDSYNC_TableInsert(&merge.table, std::max(position, 0), keyPlace.index)) {
    ++merge.made.added;
  } else {
    CARDSYNC_Log("            Not added: the local database holds %ld records, the most it can\n", merge.table.count);
  }
}

// Additions and updates: every remote record that neither my last export
// nor the local database has.
void TakeRemoteRecords(Merge& merge) {
  const int32_t count = DB_NumRecords(merge.remote.file);
  for (int32_t index = count - 1; index >= 0; --index) {
    if ((count - 1 - index) % kProgressStep == 0) ReportProgress(merge, count - 1 - index);
    const CardSyncPlace keyPlace{merge.remote.file, index};
    if (!merge.finder.Read(keyPlace, &merge.key)) continue;
    if (InBase(merge, keyPlace)) continue;
    int32_t position = -1;
    if (Find(merge.finder, merge.local, merge.key, keyPlace, &position, true) >= 0) continue;
    if (const char* device = LetGoBy(merge, keyPlace)) {
      CARDSYNC_Log("            Not taken: record %hd, which '%s' let go\n", index, device);
      continue;
    }
    const int32_t match =
        merge.run->options.match ? Find(merge.finder, merge.local, merge.key, keyPlace, nullptr, false) : -1;
    if (match >= 0) {
      Update(merge, keyPlace, match);
    } else {
      Add(merge, keyPlace, position);
    }
  }
}

// Removals: every record of my last copy of the remote export that the
// remote no longer has, in no version, and the local database still has.
void DropRemovedRecords(Merge& merge) {
  const int32_t remoteCount = DB_NumRecords(merge.remote.file);
  const int32_t count = DB_NumRecords(merge.history.file);
  for (int32_t index = count - 1; index >= 0; --index) {
    if ((count - 1 - index) % kProgressStep == 0) {
      ReportProgress(merge, remoteCount + std::min(remoteCount, count - 1 - index));
    }
    const CardSyncPlace keyPlace{merge.history.file, index};
    if (!merge.finder.Read(keyPlace, &merge.key)) continue;
    if (Find(merge.finder, merge.remote, merge.key, keyPlace, nullptr, true) >= 0) continue;
    // The remote holds another version of the item: it changed the item
    // rather than deleted it, and the updates took that change or left it.
    if (merge.run->options.match && Find(merge.finder, merge.remote, merge.key, keyPlace, nullptr, false) >= 0) continue;
    const int32_t here = Find(merge.finder, merge.local, merge.key, keyPlace, nullptr, true);
    if (here < 0) continue;
    const bool unknownAtLastSync =
        merge.base.file && Find(merge.finder, merge.base, merge.key, keyPlace, nullptr, true) < 0;
    const FourCharCode decision =
        Decide(merge, &merge.run->sticky.remove, unknownAtLastSync ? 0 : CARDSYNC_REMOVE, CARDSYNC_REMOVE_DEFAULT,
               CARDSYNC_REMOVE, CARDSYNC_TablePlace(merge.table, here), keyPlace);
    if (!IsOneOf(decision, CARDSYNC_REMOVE, CARDSYNC_REMOVE_DEFAULT)) continue;
    CARDSYNC_Log("            Removing %hd from local database\n", here);
    if (CARDSYNC_TableRemove(&merge.table, here)) ++merge.made.removed;
  }
}

bool WriteMerged(const CardSyncTable& table, const CardSyncLocation& localPlace, FileRef** local) {
  char merged[CARDSYNC_NAME_SIZE];
  ErrCode error =
      CARDSYNC_Result(CARDSYNC_FileNameOn(localPlace.volume, CARDSYNC_MERGE_SCRATCH, merged), ERR_FILE_BAD_NAME);
  if (error == ERR_NONE) error = CARDSYNC_TableWrite(table, localPlace, merged);
  FILE_Close(local);
  if (error == ERR_NONE) error = CARDSYNC_ReplaceFile(localPlace, merged);
  *local = CARDSYNC_OpenDatabase(localPlace.volume, localPlace.folder, localPlace.fileName, FILE_MODE_UPDATE, 0, 0);
  if (error != ERR_NONE) {
    CARDSYNC_Log("            Not merged: the changes could not be written to '%s' (error %lx)\n", localPlace.fileName,
                 uint32_t(error));
  }
  return error == ERR_NONE;
}

}  // namespace

int16_t CARDSYNC_RecordsEqual(FileRef* a, FileRef* b, int32_t indexA, int32_t indexB) {
  Loaded first, second;
  return Load(CardSyncPlace{a, indexA}, &first) && Load(CardSyncPlace{b, indexB}, &second) && SameBytes(first, second)
             ? 1
             : 0;
}

int32_t CARDSYNC_FindRecord(CardSyncRun* run, FileRef* database, FileRef* otherDatabase, int32_t index,
                            int32_t* position, bool exact) {
  if (!run || !database) return -1;
  Finder finder{&run->options, {}, {}};
  Loaded key;
  const CardSyncPlace keyPlace{otherDatabase, index};
  if (!Load(keyPlace, &key)) return -1;
  Searched searched{database, nullptr, DB_NumRecords(database)};
  return Find(finder, searched, key, keyPlace, position, exact);
}

bool CARDSYNC_Merge(CardSyncRun* run, const CardSyncLocation& localPlace, FileRef** local, FileRef* l2, FileRef* r1,
                    FileRef* r2, CardSyncCounts* counts) {
  *counts = CardSyncCounts{};
  Merge merge{run, {}, {}, {}, {}, {}, {&run->options, {}, {}}, {}, {}, run->progressDone, {}};
  for (FileRef* file : {*local, l2, r1, r2}) merge.finder.ReadInBlocks(file);
  CARDSYNC_TableStart(&merge.table, *local, r1);
  merge.local = Searched{nullptr, &merge.table, merge.table.count};
  merge.base = Searched{l2, nullptr, l2 ? DB_NumRecords(l2) : 0};
  merge.remote = Searched{r1, nullptr, DB_NumRecords(r1)};
  merge.history = Searched{r2, nullptr, r2 ? DB_NumRecords(r2) : 0};
  TakeRemoteRecords(merge);
  if (r2) DropRemovedRecords(merge);
  if (merge.table.changed && !WriteMerged(merge.table, localPlace, local)) return false;
  *counts = merge.made;
  return true;
}
