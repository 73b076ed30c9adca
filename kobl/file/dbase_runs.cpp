// Runs of records in one piece: where a run's records lie, read in one
// read of the list, and their bytes in one read; and a whole database
// written at once from runs of the records of others, the way to build a
// changed table in one pass instead of moving the bytes behind every
// change once per change.
#include <algorithm>
#include <array>
#include <vector>

#include "file/dbase_layout.h"

namespace {

constexpr uint8_t kBusyBit = 0x20;  // of an entry's attribute byte; it belongs to the database that set it
constexpr int32_t kEntriesPerRead = 512;
constexpr int32_t kCopyChunk = 32768;

struct Output {
  FileRef* file;
  int32_t at;
  bool failed;
};

void Write(Output& out, const void* bytes, int32_t n) {
  if (out.failed || n == 0) return;
  FILE_Seek(out.file, out.at, 0);
  out.failed = FILE_Write(out.file, bytes, n) != n;
  out.at += n;
}

void CopyFrom(Output& out, FileRef* source, int32_t from, int32_t n) {
  if (out.failed || n == 0) return;
  out.failed = FILE_CopyBytes(source, out.file, from, out.at, n, nullptr, kCopyChunk, nullptr) != ERR_NONE;
  out.at += n;
}

// A run as the layer checked it: its list and where its records' bytes lie.
struct CheckedRun {
  DbList list;
  int32_t dataStart;
  int32_t dataEnd;
};

ErrCode Check(const DbRecordRun& run, CheckedRun* out) {
  if (const ErrCode error = DB_ListOf(run.source, &out->list)) return error;
  if (out->list.resource) return ERR_DB_DAMAGED;
  if (int32_t(run.first) + run.count > out->list.count) return ERR_FILE_BAD_VOLUME;
  DbEntry first, end;
  if (const ErrCode error = DB_EntryOf(out->list, run.first, &first)) return error;
  if (const ErrCode error = DB_EntryOf(out->list, uint16_t(run.first + run.count), &end)) return error;
  out->dataStart = first.dataOffset;
  out->dataEnd = end.dataOffset;
  return ERR_NONE;
}

// The entries of a run: data offsets where its records land, the attribute
// byte and unique ID of each record. Records from another database than
// the model bring no unique ID and no busy bit, or those of the model's
// record whose place they take.
ErrCode WriteEntries(Output& out, FileRef* model, const DbRecordRun& run, const CheckedRun& checked, int32_t dataAt) {
  uint8_t kept[DB_RECORD_ENTRY_SIZE] = {};
  const bool foreign = run.source != model;
  if (run.placeOf >= 0) {
    DbList modelList;
    if (const ErrCode error = DB_ListOf(model, &modelList)) return error;
    if (!foreign || run.count != 1 || run.placeOf >= modelList.count) return ERR_FILE_BAD_VOLUME;
    if (!DB_ReadAt(model, modelList.EntryAt(run.placeOf), kept, DB_RECORD_ENTRY_SIZE)) return ERR_FILE_SHORT_READ;
  }
  std::array<uint8_t, DB_RECORD_ENTRY_SIZE * kEntriesPerRead> entries;
  for (int32_t done = 0; done < run.count;) {
    const int32_t n = std::min<int32_t>(run.count - done, kEntriesPerRead);
    if (!DB_ReadAt(run.source, checked.list.EntryAt(run.first + done), entries.data(), n * DB_RECORD_ENTRY_SIZE)) {
      return ERR_FILE_SHORT_READ;
    }
    for (int32_t i = 0; i < n; ++i) {
      uint8_t* entry = entries.data() + DB_RECORD_ENTRY_SIZE * i;
      BE_Write32(entry, uint32_t(dataAt) + (BE_Read32(entry) - uint32_t(checked.dataStart)));
      if (!foreign) continue;
      uint8_t& attributes = entry[DB_ATTRIBUTE_IN_ENTRY];
      attributes = uint8_t((attributes & ~kBusyBit) | (kept[DB_ATTRIBUTE_IN_ENTRY] & kBusyBit));
      std::copy(kept + DB_ATTRIBUTE_IN_ENTRY + 1, kept + DB_RECORD_ENTRY_SIZE, entry + DB_ATTRIBUTE_IN_ENTRY + 1);
    }
    Write(out, entries.data(), n * DB_RECORD_ENTRY_SIZE);
    done += n;
  }
  return ERR_NONE;
}

// The model's header with the new count; the application-info and
// sort-info blocks between the list and the first record move with the
// list's end.
ErrCode WriteHeader(Output& out, const DbList& model, int32_t count, int32_t listEnd, int32_t firstData) {
  uint8_t header[DB_HEADER_SIZE];
  if (!DB_ReadAt(model.file, 0, header, DB_HEADER_SIZE)) return ERR_FILE_SHORT_READ;
  BE_Write16(header + DB_COUNT_AT, uint16_t(count));
  const int32_t shift = DB_RECORD_ENTRY_SIZE * (count - model.count);
  for (int32_t at : {DB_APP_INFO_AT, DB_SORT_INFO_AT}) {
    const int64_t offset = BE_Read32(header + at);
    if (offset != 0 && offset >= listEnd && offset <= firstData) BE_Write32(header + at, uint32_t(offset + shift));
  }
  Write(out, header, DB_HEADER_SIZE);
  return ERR_NONE;
}

ErrCode WriteAll(Output& out, FileRef* model, const DbRecordRun* runs, size_t runCount) {
  DbList modelList;
  if (const ErrCode error = DB_ListOf(model, &modelList)) return error;
  if (modelList.resource) return ERR_DB_DAMAGED;
  std::vector<CheckedRun> checked(runCount);
  int64_t count = 0;
  for (size_t k = 0; k < runCount; ++k) {
    if (const ErrCode error = Check(runs[k], &checked[k])) return error;
    count += runs[k].count;
  }
  if (count > DB_MAX_RECORDS) return ERR_FILE_BAD_VOLUME;
  DbEntry first;
  if (const ErrCode error = DB_EntryOf(modelList, 0, &first)) return error;
  const int32_t listEnd = modelList.EntryAt(modelList.count);
  const int32_t gap = first.dataOffset - listEnd;
  if (gap < 0) return ERR_DB_DAMAGED;
  if (const ErrCode error = WriteHeader(out, modelList, int32_t(count), listEnd, first.dataOffset)) return error;
  int64_t dataAt = DB_HEADER_SIZE + DB_RECORD_ENTRY_SIZE * count + gap;
  for (size_t k = 0; k < runCount; ++k) {
    if (dataAt > INT32_MAX) return ERR_FILE_WRITE;
    if (const ErrCode error = WriteEntries(out, model, runs[k], checked[k], int32_t(dataAt))) return error;
    dataAt += checked[k].dataEnd - checked[k].dataStart;
  }
  if (dataAt > INT32_MAX) return ERR_FILE_WRITE;
  CopyFrom(out, model, listEnd, gap);
  for (size_t k = 0; k < runCount; ++k) {
    CopyFrom(out, runs[k].source, checked[k].dataStart, checked[k].dataEnd - checked[k].dataStart);
  }
  return out.failed || out.at != dataAt ? ErrCode(ERR_FILE_WRITE) : ErrCode(ERR_NONE);
}

}  // namespace

ErrCode DB_RecordOffsets(FileRef* file, uint16_t first, uint16_t count, int32_t* offsets) {
  DbList list;
  if (const ErrCode error = DB_ListOf(file, &list)) return error;
  if (!offsets || int32_t(first) + count > list.count) return ERR_FILE_BAD_VOLUME;
  const bool toTheEnd = first + count == list.count;
  const int32_t entries = count + (toTheEnd ? 0 : 1);
  std::array<uint8_t, DB_RESOURCE_ENTRY_SIZE * kEntriesPerRead> bytes;
  for (int32_t done = 0; done < entries;) {
    const int32_t n = std::min(entries - done, kEntriesPerRead);
    if (!DB_ReadAt(file, list.EntryAt(first + done), bytes.data(), n * list.entrySize)) return ERR_FILE_SHORT_READ;
    for (int32_t i = 0; i < n; ++i) {
      offsets[done + i] = int32_t(BE_Read32(bytes.data() + i * list.entrySize + list.offsetAt));
    }
    done += n;
  }
  if (toTheEnd) offsets[count] = list.length;
  return ERR_NONE;
}

ErrCode DB_ReadRecords(FileRef* file, uint16_t first, uint16_t count, void* buffer, int32_t size) {
  DbList list;
  if (const ErrCode error = DB_ListOf(file, &list)) return error;
  if (int32_t(first) + count > list.count) return ERR_FILE_BAD_VOLUME;
  DbEntry start, end;
  if (const ErrCode error = DB_EntryOf(list, first, &start)) return error;
  if (const ErrCode error = DB_EntryOf(list, uint16_t(first + count), &end)) return error;
  if (size < 0 || (size > 0 && !buffer) || size > end.dataOffset - start.dataOffset) return ERR_FILE_BAD_VOLUME;
  return DB_ReadAt(file, start.dataOffset, buffer, size) ? ErrCode(ERR_NONE) : ErrCode(ERR_FILE_SHORT_READ);
}

ErrCode DB_WriteFromRuns(FileRef* out, FileRef* model, const DbRecordRun* runs, size_t runCount, int32_t* size) {
  Output output{out, 0, false};
  if (size) *size = 0;
  if (!out || !model || (runCount > 0 && !runs)) return ERR_FILE_BAD_VOLUME;
  for (size_t k = 0; k < runCount; ++k) {
    if (runs[k].source == out || !runs[k].source) return ERR_FILE_BAD_VOLUME;
  }
  if (model == out) return ERR_FILE_BAD_VOLUME;
  const ErrCode error = WriteAll(output, model, runs, runCount);
  if (size) *size = output.at;
  return error;
}
