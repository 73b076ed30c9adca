// Sorting a database in place: a selection sort in batches of the twenty
// smallest remaining records, each brought to its place by an exchange of
// equal-sized records or by moving it, together with the candidates that
// follow it in the file, with DB_MoveRecords.
//
// Before every batch a survey walks the records still to place: when they
// are in order already the sort ends, and a leading run that is in order
// and comes before everything after it stays where it is. A database in
// order thus costs one pass that loads each record once.
#include <algorithm>
#include <array>
#include <utility>

#include "file/dbase_layout.h"
#include "machine/memory.h"

namespace {

constexpr int32_t kCandidates = 20;
constexpr size_t kSlots = kCandidates + 1;
constexpr int32_t kSmallestSlot = 64;

// One loaded record; its block stays locked from load to load.
struct SortSlot {
  DbRecord record;
  void* block;
  uint8_t* data;
  int32_t capacity;
};

struct SortJob {
  FileRef* file;
  DbCompareFn compare;
  uintptr_t user;
  DbList list;
  std::array<SortSlot, kSlots> slots;
};

void FreeSlot(SortSlot& slot) {
  if (slot.block) MEM_Unlock(slot.block);
  MEM_Free(&slot.block, MEM_HANDLE, MEM_HERE);
  slot.data = nullptr;
  slot.capacity = 0;
}

bool Reserve(SortSlot& slot, int32_t size) {
  if (size <= slot.capacity && slot.block) return true;
  FreeSlot(slot);
  const int32_t capacity = std::max(size, kSmallestSlot);
  if (MEM_Alloc(&slot.block, capacity, 0, 0, MEM_HANDLE, MEM_HERE) != ERR_NONE) return false;
  slot.data = static_cast<uint8_t*>(MEM_Lock(slot.block));
  slot.capacity = capacity;
  return true;
}

// False when the record cannot be loaded (memory, a short read).
bool Load(SortJob& job, SortSlot& slot, uint16_t index) {
  DbEntry entry;
  if (!DB_WindowEntry(job.file, index, &entry.dataOffset, &entry.size) &&
      !DB_QuickEntry(job.file, index, &entry.dataOffset, &entry.size) &&
      DB_EntryOf(job.list, index, &entry) != ERR_NONE) {
    return false;
  }
  if (!Reserve(slot, entry.size) || !DB_ReadAt(job.file, entry.dataOffset, slot.data, entry.size)) return false;
  DbRecord& record = slot.record;
  record.index = index;
  record.dataOffset = entry.dataOffset;
  record.length = entry.size;
  record.block = slot.block;
  record.data = slot.data;
  return true;
}

int32_t Compare(const SortJob& job, const SortSlot* a, const SortSlot* b) {
  return job.compare(&a->record, &b->record, job.user);
}

struct Survey {
  bool inOrder;
  uint16_t from;  // where the next batch starts
};

// The first record of the ordered run [first, end) that comes after
// `smallest`; the run's last record does.
bool FirstAfter(SortJob& job, SortSlot& probe, const SortSlot& smallest, uint16_t first, uint16_t end,
                uint16_t* found) {
  uint16_t low = first, high = uint16_t(end - 1);
  while (low < high) {
    const auto middle = uint16_t(low + (high - low) / 2);
    if (!Load(job, probe, middle)) return false;
    if (Compare(job, &probe, &smallest) > 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  *found = low;
  return true;
}

Survey SurveyFrom(SortJob& job, uint16_t first) {
  const Survey unchanged{false, first};
  SortSlot* previous = &job.slots[0];
  SortSlot* current = &job.slots[1];
  if (!Load(job, *previous, first)) return unchanged;
  uint16_t descent = 0;
  for (int32_t i = first + 1; i < job.list.count && descent == 0; ++i) {
    if (!Load(job, *current, uint16_t(i))) return unchanged;
    if (Compare(job, previous, current) > 0) {
      descent = uint16_t(i);
    } else {
      std::swap(previous, current);
    }
  }
  if (descent == 0) return Survey{true, first};
  // A short run is left to the batch, which keeps it in place anyway.
  if (descent - first <= kCandidates) return unchanged;
  SortSlot* smallest = current;
  SortSlot* next = previous;
  for (int32_t i = descent + 1; i < job.list.count; ++i) {
    if (!Load(job, *next, uint16_t(i))) return unchanged;
    if (Compare(job, smallest, next) > 0) std::swap(smallest, next);
  }
  uint16_t from = first;
  if (!FirstAfter(job, *next, *smallest, first, descent, &from)) return unchanged;
  return Survey{false, from};
}

// The candidates in order: the smallest remaining records, those that
// compare equal in file order.
struct Candidates {
  std::array<SortSlot*, kSlots> slot;
  int32_t count;
  SortSlot* spare;  // the slot not among them
};

void Collect(SortJob& job, uint16_t first, Candidates& list) {
  size_t unused = 1;
  list.slot[0] = &job.slots[0];
  list.count = 1;
  list.spare = &job.slots[unused++];
  for (int32_t i = first + 1; i < job.list.count; ++i) {
    SortSlot* record = list.spare;
    if (!Load(job, *record, uint16_t(i))) continue;
    int32_t place = list.count;
    while (place > 0 && Compare(job, list.slot[place - 1], record) > 0) --place;
    if (place == kCandidates) continue;
    std::move_backward(list.slot.begin() + place, list.slot.begin() + list.count,
                       list.slot.begin() + list.count + 1);
    list.slot[place] = record;
    if (++list.count > kCandidates) {
      list.spare = list.slot[--list.count];
    } else {
      list.spare = &job.slots[unused++];
    }
  }
}

SortSlot* CandidateAt(const Candidates& list, int32_t after, uint16_t index) {
  for (int32_t x = after + 1; x < list.count; ++x) {
    if (list.slot[x]->record.index == index) return list.slot[x];
  }
  return nullptr;
}

// The entry bytes that belong to the record rather than to its place: the
// attribute byte and unique ID, or a resource's type and ID.
ErrCode ExchangeEntries(const SortJob& job, uint16_t a, uint16_t b) {
  const DbList& list = job.list;
  const int32_t from = list.resource ? 0 : DB_ATTRIBUTE_IN_ENTRY;
  const int32_t width = list.resource ? list.offsetAt : list.entrySize - DB_ATTRIBUTE_IN_ENTRY;
  uint8_t first[DB_RESOURCE_ENTRY_SIZE], second[DB_RESOURCE_ENTRY_SIZE];
  if (!DB_ReadAt(job.file, list.EntryAt(a) + from, first, width) ||
      !DB_ReadAt(job.file, list.EntryAt(b) + from, second, width)) {
    return ERR_FILE_SHORT_READ;
  }
  const bool written = DB_WriteInPlace(list, list.EntryAt(a) + from, second, width) &&
                       DB_WriteInPlace(list, list.EntryAt(b) + from, first, width);
  return FILE_Result(written, ERR_FILE_WRITE);
}

// Brings the single candidate j to `target` by exchanging it with the
// record there, when both have the same size and no record that is left
// for a later batch changes its order: the record at the target is a
// candidate too, or every record it passes is.
ErrCode TryExchange(SortJob& job, Candidates& list, int32_t j, uint16_t target, bool* done) {
  *done = false;
  SortSlot* candidate = list.slot[j];
  const uint16_t at = candidate->record.index;
  DbEntry there, here;
  if (DB_EntryOf(job.list, target, &there) != ERR_NONE || DB_EntryOf(job.list, at, &here) != ERR_NONE ||
      there.size != here.size) {
    return ERR_NONE;
  }
  SortSlot* other = CandidateAt(list, j, target);
  if (!other) {
    int32_t passedCandidates = 0;
    for (int32_t x = j + 1; x < list.count; ++x) {
      const uint16_t index = list.slot[x]->record.index;
      if (index > target && index < at) ++passedCandidates;
    }
    if (passedCandidates != at - target - 1 || !Load(job, *list.spare, target)) return ERR_NONE;
    other = list.spare;
  }
  const DbRecord& moving = candidate->record;
  const DbRecord& leaving = other->record;
  if (!DB_WriteInPlace(job.list, there.dataOffset, moving.data, moving.length) ||
      !DB_WriteInPlace(job.list, here.dataOffset, leaving.data, leaving.length)) {
    return ERR_FILE_WRITE;
  }
  if (const ErrCode error = ExchangeEntries(job, target, at)) return error;
  candidate->record.index = target;
  candidate->record.dataOffset = there.dataOffset;
  other->record.index = at;
  other->record.dataOffset = here.dataOffset;
  *done = true;
  return ERR_NONE;
}

// Moves candidates [j, j + run), consecutive in the file, to `target` and
// corrects the indexes of the candidates the move shifted.
ErrCode MoveCandidates(SortJob& job, Candidates& list, int32_t j, int32_t run, uint16_t target) {
  const uint16_t from = list.slot[j]->record.index;
  if (const ErrCode error = DB_MoveRecords(job.file, from, target, uint16_t(run), nullptr)) return error;
  if (const ErrCode error = DB_ListOf(job.file, &job.list)) return error;
  for (int32_t x = j + run; x < list.count; ++x) {
    uint16_t& index = list.slot[x]->record.index;
    if (index >= target && index < from) index = uint16_t(index + run);
  }
  for (int32_t k = 0; k < run; ++k) list.slot[j + k]->record.index = uint16_t(target + k);
  return ERR_NONE;
}

ErrCode Place(SortJob& job, Candidates& list, uint16_t first) {
  uint16_t target = first;
  for (int32_t j = 0; j < list.count;) {
    const uint16_t at = list.slot[j]->record.index;
    if (at == target) {
      ++j;
      ++target;
      continue;
    }
    int32_t run = 1;
    while (j + run < list.count && list.slot[j + run]->record.index == at + run) ++run;
    bool exchanged = false;
    if (run == 1) {
      if (const ErrCode error = TryExchange(job, list, j, target, &exchanged)) return error;
    }
    if (!exchanged) {
      if (const ErrCode error = MoveCandidates(job, list, j, run, target)) return error;
    }
    j += run;
    target = uint16_t(target + run);
  }
  return ERR_NONE;
}

// One batch from `first`: the number of records placed (1 when the record
// at `first` cannot be loaded).
int32_t Batch(SortJob& job, uint16_t first, ErrCode* error) {
  if (!Load(job, job.slots[0], first)) return 1;
  Candidates list{};
  Collect(job, first, list);
  *error = Place(job, list, first);
  return list.count;
}

}  // namespace

ErrCode DB_Sort(FileRef* file, DbCompareFn compare, uintptr_t user) {
  DbKeepPosition keep(file);
  SortJob job{file, compare, user, {}, {}};
  if (const ErrCode error = DB_ListOf(file, &job.list)) return error;
  if (!compare) return ERR_FILE_BAD_VOLUME;
  for (SortSlot& slot : job.slots) slot.record.file = file;
  ErrCode error = ERR_NONE;
  int32_t first = 0;
  while (error == ERR_NONE && first + 1 < job.list.count) {
    const Survey survey = SurveyFrom(job, uint16_t(first));
    if (survey.inOrder) break;
    first = survey.from + Batch(job, survey.from, &error);
  }
  for (SortSlot& slot : job.slots) FreeSlot(slot);
  return error;
}
