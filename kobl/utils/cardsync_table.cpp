// The local database as a merge changes it, and its writing in one pass.
//
// Changing the file record by record would move every byte behind each
// change, once per change; a merge of a few hundred changes into a full
// log would move the file a few hundred times. The merge instead works on
// this table and writes the result once, as a new file that takes the
// local file's place only when it is whole and checked.
#include <algorithm>
#include <array>
#include <initializer_list>

#include "file/dbcheck.h"
#include "machine/strings.h"
#include "utils/cardsync_internal.h"

namespace {

// The database layout that the new file is written in (".PDB": header,
// record list, the bytes between the list and the first record, records).
constexpr int32_t kAppInfoAt = 52;
constexpr int32_t kSortInfoAt = 56;
constexpr int32_t kCountAt = 76;
constexpr int32_t kAttributeInEntry = 4;
constexpr uint8_t kBusyBit = 0x20;  // the one attribute bit a record never takes from another file
constexpr int32_t kEntriesPerRead = 512;
constexpr int32_t kCopyChunk = 32768;

int32_t StartOf(const CardSyncTable& table, const CardSyncPiece& piece) { return table.count - piece.tail; }

// The vector position of the piece that holds the record at index.
size_t PieceAt(const CardSyncTable& table, int32_t index) {
  const int32_t fromEnd = table.count - index;
  const auto holder = std::lower_bound(table.pieces.begin(), table.pieces.end(), fromEnd,
                                       [](const CardSyncPiece& piece, int32_t tail) { return piece.tail < tail; });
  return size_t(holder - table.pieces.begin());
}

// The pieces before a change in table order, which lie behind it in the
// vector, count its records.
void AddToTails(CardSyncTable* table, size_t from, int32_t delta) {
  for (size_t k = from; k < table->pieces.size(); ++k) table->pieces[k].tail += delta;
}

bool IsPlainRemoteRun(const CardSyncPiece& piece) { return piece.remote && piece.entryOf < 0; }

CardSyncPiece RemoteRecord(int32_t tail, int32_t remoteIndex, int32_t entryOf) {
  return CardSyncPiece{tail, true, remoteIndex, 1, entryOf};
}

// The new record goes right before the piece at vector position k, whose
// first record sits at the insertion index.
void InsertBefore(CardSyncTable* table, size_t k, int32_t remoteIndex) {
  std::vector<CardSyncPiece>& pieces = table->pieces;
  CardSyncPiece& after = pieces[k];
  if (IsPlainRemoteRun(after) && after.first == remoteIndex + 1) {
    --after.first;
    ++after.count;
    ++after.tail;
    AddToTails(table, k + 1, 1);
    return;
  }
  if (k + 1 < pieces.size() && IsPlainRemoteRun(pieces[k + 1]) &&
      pieces[k + 1].first + pieces[k + 1].count == remoteIndex) {
    ++pieces[k + 1].count;
    AddToTails(table, k + 1, 1);
    return;
  }
  pieces.insert(pieces.begin() + std::ptrdiff_t(k + 1), RemoteRecord(after.tail + 1, remoteIndex, -1));
  AddToTails(table, k + 2, 1);
}

void InsertAtEnd(CardSyncTable* table, int32_t remoteIndex) {
  std::vector<CardSyncPiece>& pieces = table->pieces;
  if (!pieces.empty() && IsPlainRemoteRun(pieces[0]) && pieces[0].first + pieces[0].count == remoteIndex) {
    ++pieces[0].count;
  } else {
    pieces.insert(pieces.begin(), RemoteRecord(0, remoteIndex, -1));
  }
  AddToTails(table, 0, 1);
}

// Replaces the piece at k by the pieces given in vector order (the last
// first), skipping empty ones.
void ReplacePiece(CardSyncTable* table, size_t k, std::initializer_list<CardSyncPiece> parts) {
  std::vector<CardSyncPiece>& pieces = table->pieces;
  pieces.erase(pieces.begin() + std::ptrdiff_t(k));
  size_t at = k;
  for (const CardSyncPiece& part : parts) {
    if (part.count == 0) continue;
    pieces.insert(pieces.begin() + std::ptrdiff_t(at), part);
    ++at;
  }
}

// ---------------------------------------------------------------------------
// Writing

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

int32_t DataOffset(FileRef* file, int32_t index) {
  int32_t offset = -1;
  return DB_RecordInfo(file, uint16_t(index), nullptr, nullptr, nullptr, &offset) == ERR_NONE ? offset : -1;
}

struct Run {
  FileRef* file;
  int32_t dataStart;
  int32_t dataEnd;
};

Run RunOf(const CardSyncTable& table, const CardSyncPiece& piece) {
  FileRef* file = piece.remote ? table.remote : table.local;
  return Run{file, DataOffset(file, piece.first), DataOffset(file, piece.first + piece.count)};
}

// The entries of a piece: data offsets where its records land, the
// attribute byte and unique ID of each record, or for a remote record in
// place of a local one, the local record's ID and busy bit.
bool WriteEntries(Output& out, const CardSyncTable& table, const CardSyncPiece& piece, int32_t dataAt) {
  const Run run = RunOf(table, piece);
  if (run.dataStart < 0 || run.dataEnd < run.dataStart) return false;
  uint8_t kept[CARDSYNC_ENTRY_SIZE] = {};
  if (piece.entryOf >= 0 && !CARDSYNC_ReadAt(table.local, CARDSYNC_HEADER_SIZE + CARDSYNC_ENTRY_SIZE * piece.entryOf,
                                             kept, CARDSYNC_ENTRY_SIZE)) {
    return false;
  }
  std::array<uint8_t, CARDSYNC_ENTRY_SIZE * kEntriesPerRead> entries;
  for (int32_t done = 0; done < piece.count;) {
    const int32_t n = std::min(piece.count - done, kEntriesPerRead);
    if (!CARDSYNC_ReadAt(run.file, CARDSYNC_HEADER_SIZE + CARDSYNC_ENTRY_SIZE * (piece.first + done), entries.data(),
                         n * CARDSYNC_ENTRY_SIZE)) {
      return false;
    }
    for (int32_t i = 0; i < n; ++i) {
      uint8_t* entry = entries.data() + CARDSYNC_ENTRY_SIZE * i;
      BE_Write32(entry, uint32_t(dataAt) + (BE_Read32(entry) - uint32_t(run.dataStart)));
      if (!piece.remote) continue;
      uint8_t& attributes = entry[kAttributeInEntry];
      attributes = uint8_t((attributes & ~kBusyBit) | (kept[kAttributeInEntry] & kBusyBit));
      std::copy(kept + kAttributeInEntry + 1, kept + CARDSYNC_ENTRY_SIZE, entry + kAttributeInEntry + 1);
    }
    Write(out, entries.data(), n * CARDSYNC_ENTRY_SIZE);
    done += n;
  }
  return true;
}

// The header of the local file with the new count; the application-info
// and sort-info blocks between the list and the first record move with the
// list's end.
bool WriteHeader(Output& out, const CardSyncTable& table, int32_t oldListEnd, int32_t firstData) {
  uint8_t header[CARDSYNC_HEADER_SIZE];
  if (!CARDSYNC_ReadAt(table.local, 0, header, CARDSYNC_HEADER_SIZE)) return false;
  BE_Write16(header + kCountAt, uint16_t(table.count));
  const int32_t shift = CARDSYNC_ENTRY_SIZE * (table.count - DB_NumRecords(table.local));
  for (int32_t at : {kAppInfoAt, kSortInfoAt}) {
    const int64_t offset = BE_Read32(header + at);
    if (offset != 0 && offset >= oldListEnd && offset <= firstData) {
      BE_Write32(header + at, uint32_t(offset + shift));
    }
  }
  Write(out, header, CARDSYNC_HEADER_SIZE);
  return true;
}

bool WriteTable(Output& out, const CardSyncTable& table) {
  const int32_t oldListEnd = CARDSYNC_HEADER_SIZE + CARDSYNC_ENTRY_SIZE * DB_NumRecords(table.local);
  const int32_t firstData = DataOffset(table.local, 0);
  if (firstData < oldListEnd) return false;
  const int32_t gap = firstData - oldListEnd;
  if (!WriteHeader(out, table, oldListEnd, firstData)) return false;
  int32_t dataAt = CARDSYNC_HEADER_SIZE + CARDSYNC_ENTRY_SIZE * table.count + gap;
  for (auto piece = table.pieces.rbegin(); piece != table.pieces.rend(); ++piece) {
    if (!WriteEntries(out, table, *piece, dataAt)) return false;
    const Run run = RunOf(table, *piece);
    dataAt += run.dataEnd - run.dataStart;
  }
  CopyFrom(out, table.local, oldListEnd, gap);
  for (auto piece = table.pieces.rbegin(); piece != table.pieces.rend(); ++piece) {
    const Run run = RunOf(table, *piece);
    CopyFrom(out, run.file, run.dataStart, run.dataEnd - run.dataStart);
  }
  return !out.failed && out.at == dataAt;
}

bool IsWhole(VolumeIndex volume, const char* folder, const char* name, int32_t count, int32_t size) {
  FileRef* file = nullptr;
  if (FILE_Open(&file, volume, folder, name, FILE_MODE_READ) != ERR_NONE) return false;
  const bool whole = FILE_Size(file) == size && DB_Check(file, nullptr, 0) == ERR_NONE && DB_NumRecords(file) == count;
  FILE_Close(&file);
  return whole;
}

}  // namespace

void CARDSYNC_TableStart(CardSyncTable* table, FileRef* local, FileRef* remote) {
  table->local = local;
  table->remote = remote;
  table->count = DB_NumRecords(local);
  table->changed = false;
  table->pieces.clear();
  if (table->count > 0) table->pieces.push_back(CardSyncPiece{table->count, false, 0, table->count, -1});
}

CardSyncPlace CARDSYNC_TablePlace(const CardSyncTable& table, int32_t index) {
  if (index < 0 || index >= table.count) return CardSyncPlace{nullptr, -1};
  const CardSyncPiece& piece = table.pieces[PieceAt(table, index)];
  return CardSyncPlace{piece.remote ? table.remote : table.local, piece.first + index - StartOf(table, piece)};
}

bool CARDSYNC_TableInsert(CardSyncTable* table, int32_t index, int32_t remoteIndex) {
  if (index < 0 || index > table->count || table->count >= DB_MAX_RECORDS) return false;
  if (index == table->count) {
    InsertAtEnd(table, remoteIndex);
  } else {
    const size_t k = PieceAt(*table, index);
    const CardSyncPiece piece = table->pieces[k];
    const int32_t offset = index - StartOf(*table, piece);
    if (offset == 0) {
      InsertBefore(table, k, remoteIndex);
    } else {
      const CardSyncPiece high{piece.tail - offset, piece.remote, piece.first + offset, piece.count - offset, -1};
      const CardSyncPiece added = RemoteRecord(high.tail + 1, remoteIndex, -1);
      const CardSyncPiece low{added.tail + offset, piece.remote, piece.first, offset, -1};
      ReplacePiece(table, k, {high, added, low});
      AddToTails(table, k + 3, 1);
    }
  }
  ++table->count;
  table->changed = true;
  return true;
}

bool CARDSYNC_TableReplace(CardSyncTable* table, int32_t index, int32_t remoteIndex) {
  if (index < 0 || index >= table->count) return false;
  const size_t k = PieceAt(*table, index);
  CardSyncPiece& piece = table->pieces[k];
  table->changed = true;
  if (piece.remote && piece.count == 1) {
    piece.first = remoteIndex;
    return true;
  }
  const CardSyncPiece whole = piece;
  const int32_t offset = index - StartOf(*table, whole);
  const int32_t entryOf = whole.remote ? -1 : whole.first + offset;
  const CardSyncPiece high{whole.tail - offset - 1, whole.remote, whole.first + offset + 1, whole.count - offset - 1,
                           -1};
  const CardSyncPiece replaced = RemoteRecord(whole.tail - offset, remoteIndex, entryOf);
  const CardSyncPiece low{whole.tail, whole.remote, whole.first, offset, -1};
  ReplacePiece(table, k, {high, replaced, low});
  return true;
}

bool CARDSYNC_TableRemove(CardSyncTable* table, int32_t index) {
  if (index < 0 || index >= table->count) return false;
  const size_t k = PieceAt(*table, index);
  const CardSyncPiece whole = table->pieces[k];
  const int32_t offset = index - StartOf(*table, whole);
  const CardSyncPiece high{whole.tail - offset - 1, whole.remote, whole.first + offset + 1, whole.count - offset - 1,
                           whole.entryOf};
  const CardSyncPiece low{high.tail + offset, whole.remote, whole.first, offset, whole.entryOf};
  ReplacePiece(table, k, {high, low});
  const size_t behind = k + (high.count > 0 ? 1 : 0) + (low.count > 0 ? 1 : 0);
  AddToTails(table, behind, -1);
  --table->count;
  table->changed = true;
  return true;
}

ErrCode CARDSYNC_TableWrite(const CardSyncTable& table, const CardSyncLocation& localPlace, const char* scratchName) {
  const VolumeIndex volume = localPlace.volume;
  FILE_Delete(volume, localPlace.folder, scratchName);
  Output out{nullptr, 0, false};
  if (const ErrCode error = FILE_Open(&out.file, volume, localPlace.folder, scratchName, FILE_MODE_WRITE)) {
    return error;
  }
  const bool written = WriteTable(out, table);
  const int32_t size = out.at;
  FILE_Close(&out.file);
  if (!written || !IsWhole(volume, localPlace.folder, scratchName, table.count, size)) {
    FILE_Delete(volume, localPlace.folder, scratchName);
    return ERR_FILE_WRITE;
  }
  return ERR_NONE;
}
