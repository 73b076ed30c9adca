// The local database as a merge changes it, and its writing in one pass.
//
// Changing the file record by record would move every byte behind each
// change, once per change; a merge of a few hundred changes into a full
// log would move the file a few hundred times. The merge instead works on
// this table and writes the result once, as a new file that takes the
// local file's place only when it is whole and checked.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "file/dbcheck.h"
#include "machine/strings.h"
#include "utils/cardsync_internal.h"

namespace {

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

// The pieces in table order as runs of the database layer's writer: a
// remote record in place of a local one keeps the local record's identity.
std::vector<DbRecordRun> RunsOf(const CardSyncTable& table) {
  std::vector<DbRecordRun> runs;
  runs.reserve(table.pieces.size());
  for (auto piece = table.pieces.rbegin(); piece != table.pieces.rend(); ++piece) {
    runs.push_back(DbRecordRun{piece->remote ? table.remote : table.local, uint16_t(piece->first),
                               uint16_t(piece->count), piece->entryOf});
  }
  return runs;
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
  FileRef* out = nullptr;
  if (const ErrCode error = FILE_Open(&out, volume, localPlace.folder, scratchName, FILE_MODE_WRITE)) return error;
  const std::vector<DbRecordRun> runs = RunsOf(table);
  int32_t size = 0;
  const bool written = DB_WriteFromRuns(out, table.local, runs.data(), runs.size(), &size) == ERR_NONE;
  FILE_Close(&out);
  if (!written || !IsWhole(volume, localPlace.folder, scratchName, table.count, size)) {
    FILE_Delete(volume, localPlace.folder, scratchName);
    return ERR_FILE_WRITE;
  }
  return ERR_NONE;
}
