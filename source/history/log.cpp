/*
 * Keeps the current identity's log open behind one counted handle and converts its records between
 * memory and big-endian bytes. Operations take a use of the handle, find records by index or by
 * binary search on the start time, and end with a commit or abandon that takes effect only at the
 * outermost use. The searches rely on records standing in ascending start order. Scans for an
 * account read just the first bytes of each record, as records are not ordered by account.
 */
#include "history/log.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "database.h"
#include "history/logplan.h"
#include "history/logwalk.h"
#include "prefs.h"

namespace {

// Memory offsets and sizes in record order. The sizes leave no gaps, so each offset is also the
// field's place in the record: expense at 12, distance at 20, code at 24.
constexpr NumRecordField kFixedFields[] = {
    {offsetof(LogEntry, startTime), 4}, {offsetof(LogEntry, accountId), 4},
    {offsetof(LogEntry, reserved), 4},  {offsetof(LogEntry, expense), NUM_RECORD_SIZE},
    {offsetof(LogEntry, distance), 4},  {offsetof(LogEntry, code), 4},
};
constexpr uint16_t kFixedFieldCount = uint16_t(std::size(kFixedFields));

static_assert(NUM_RecordLength(kFixedFields, kFixedFieldCount) == LOG_FIXED_SIZE);

constexpr int16_t kNoIdentity = -1;

// The one open log that every operation shares while any of them runs.
struct SharedLog {
  // Null while no log is open; LOG_Open tests this to choose between sharing and opening.
  FileRef* file;
  int32_t uses;
  int16_t identity;  // whose log it is
};

SharedLog g_log = {nullptr, 0, kNoIdentity};

// Gives 0 unless the loaded part begins at the record's first byte and holds the four bytes of the
// start time, so such records sort first.
TimeSecs StartOfLoaded(const DbRecord* record) {
  if (!record || !record->data || record->start != 0 || record->length < 4) return 0;
  return BE_Read32(record->data);
}

// Must pass before an index is narrowed to 16 bits: 65536 would otherwise become 0 and reach the
// wrong record.
bool InDatabase(FileRef* database, int32_t index) {
  return database && index >= 0 && index < DB_NumRecords(database);
}

// Gives the records at the first `count` indexes this account; false at the
// first that cannot be written.
bool WriteAccounts(FileRef* file, const std::vector<uint16_t>& indexes, size_t count, uint32_t accountId,
                   size_t* written) {
  uint8_t bytes[4];
  BE_Write32(bytes, accountId);
  // After a failure *written is the position of the record that failed; after success it equals
  // count.
  for (*written = 0; *written < count; ++*written) {
    if (DB_WriteRecord(file, indexes[*written], LOG_ACCOUNT_AT, 4, bytes) != ERR_NONE) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The record form

void LOG_PackFixed(const LogEntry* entry, uint8_t* record) {
  if (!entry || !record) return;
  NUM_PackRecord(record, LOG_FIXED_SIZE, entry, kFixedFields, kFixedFieldCount);
}

// Field by field rather than through the table-driven unpacker: every pass
// of a report unpacks every record of its range.
void LOG_UnpackFixed(LogEntry* entry, const uint8_t* record) {
  if (!entry) return;
  *entry = LogEntry{};
  // A null record leaves the entry all zero.
  if (!record) return;
  entry->startTime = BE_Read32(record);
  entry->accountId = BE_Read32(record + 4);
  entry->reserved = BE_Read32(record + 8);
  NUM_FromRecord(&entry->expense, record + offsetof(LogEntry, expense));
  entry->distance = int32_t(BE_Read32(record + offsetof(LogEntry, distance)));
  entry->code = BE_Read32(record + offsetof(LogEntry, code));
}

// A note "abc" gives 28 + 3 + 1 = 32 bytes; a null or empty one gives 29.
int32_t LOG_RecordSize(const char* note) { return LOG_FIXED_SIZE + int32_t(note ? std::strlen(note) : 0) + 1; }

void LOG_PackRecord(const LogEntry* entry, const char* note, uint8_t* record) {
  if (!entry || !record) return;
  LOG_PackFixed(entry, record);
  // Counts the NUL, so a null note has size 1 and only the NUL is written, at offset 28.
  const int32_t noteSize = LOG_RecordSize(note) - LOG_FIXED_SIZE;
  if (note) std::memcpy(record + LOG_FIXED_SIZE, note, size_t(noteSize - 1));
  record[LOG_FIXED_SIZE + noteSize - 1] = '\0';
}

// ---------------------------------------------------------------------------
// The database

int16_t LOG_Open(FileRef** out) {
  if (!out) return LOG_FAILED;
  *out = nullptr;
  const int16_t identity = APP_Prefs().currentIdentity;
  if (g_log.file) {
    // Sharing the handle here would mix two identities' logs, so the call fails until the last use
    // of the other log is closed.
    if (g_log.identity != identity) return LOG_FAILED;
    ++g_log.uses;
    *out = g_log.file;
    return 0;
  }
  char databaseName[APP_DB_NAME_SIZE], fileName[APP_DB_NAME_SIZE];
  FileRef* file = nullptr;
  if (APP_IdentityDatabaseName(databaseName, sizeof databaseName, identity, APP_DB_LOG) == 0 ||
      APP_DatabaseFileName(fileName, sizeof fileName, databaseName, LOG_DB_VOLUME) == 0 ||
      !APP_DatabaseOpen(fileName, LOG_DB_TYPE, &file)) {
    return LOG_FAILED;
  }
  // Set only once the open and the header stamp have succeeded, so a failed open leaves no use
  // counted.
  g_log = {file, 1, identity};
  *out = file;
  return 0;
}

void LOG_Close(FileRef** handle) {
  if (!handle || !*handle) return;
  if (*handle == g_log.file && g_log.uses > 0 && --g_log.uses == 0) {
    // The intervals remembered for repeated walks hold only while this log stays open, so they go
    // before the file does.
    LOG_WalkForget();
    FILE_Close(&g_log.file);
    g_log.identity = kNoIdentity;
  }
  *handle = nullptr;
}

int16_t LOG_Commit(FileRef* handle) {
  // With uses above 1 a caller further out still holds the log, and 0 here means only that the
  // change is left to that caller's commit.
  if (!handle || (handle == g_log.file && g_log.uses > 1)) return 0;
  return FILE_Commit(handle) == ERR_NONE ? int16_t(0) : LOG_FAILED;
}

void LOG_Abandon(FileRef* handle) {
  // An inner operation drops nothing itself: it has to report its failure so that the outermost
  // one abandons the whole change.
  if (handle && !(handle == g_log.file && g_log.uses > 1)) FILE_Abandon(handle);
}

int32_t LOG_CompareStart(const DbRecord* a, const DbRecord* b, uintptr_t) {
  const TimeSecs startA = StartOfLoaded(a), startB = StartOfLoaded(b);
  // Compared rather than subtracted: 0xF0000000 less 0x10000000 would be negative as a signed
  // number and reverse the order.
  return startA < startB ? -1 : startA > startB ? 1 : 0;
}

int16_t LOG_ReadTimes(FileRef* database, int32_t index, TimeSecs* start, uint32_t* accountId) {
  if (!InDatabase(database, index)) return LOG_FAILED;
  uint8_t bytes[LOG_TIMES_SIZE];
  if (DB_ReadRecord(database, uint16_t(index), 0, LOG_TIMES_SIZE, bytes) != ERR_NONE) return LOG_FAILED;
  if (start) *start = BE_Read32(bytes);
  if (accountId) *accountId = BE_Read32(bytes + LOG_ACCOUNT_AT);
  return 0;
}

// Note and buffer must not be null. The caller owns the buffer, so one can serve many reads.
bool LOG_ReadWhole(FileRef* file, int32_t index, LogEntry* entry, std::string* note, std::vector<uint8_t>* buffer) {
  if (!InDatabase(file, index)) return false;
  const int32_t size = DB_RecordSize(file, uint16_t(index));
  if (size < LOG_FIXED_SIZE) return false;
  buffer->resize(size_t(size));
  if (DB_ReadRecord(file, uint16_t(index), 0, size, buffer->data()) != ERR_NONE) return false;
  LOG_UnpackFixed(entry, buffer->data());
  const auto text = reinterpret_cast<const char*>(buffer->data() + LOG_FIXED_SIZE);
  // The length is bounded by the bytes left in the record, so a note without its NUL ends at the
  // record's end, and a 28-byte record gives "".
  note->assign(text, strnlen(text, size_t(size - LOG_FIXED_SIZE)));
  return true;
}

int16_t LOG_ReadEntry(FileRef* database, int32_t index, LogEntry* entry, char* note, int32_t noteSize) {
  if (note && noteSize > 0) note[0] = '\0';
  // Read into locals first, so a failed read leaves *entry untouched.
  LogEntry fixed;
  std::string text;
  std::vector<uint8_t> buffer;
  if (!LOG_ReadWhole(database, index, &fixed, &text, &buffer)) return LOG_FAILED;
  if (entry) *entry = fixed;
  if (note && noteSize > 0) {
    // Keeps one byte for the NUL: a noteSize of 4 cuts "abcdef" to "abc".
    const size_t length = std::min(text.size(), size_t(noteSize - 1));
    std::memcpy(note, text.data(), length);
    note[length] = '\0';
  }
  return 0;
}

int32_t LOG_UpperBound(FileRef* database, TimeSecs key) {
  const int32_t count = database ? DB_NumRecords(database) : 0;
  return LOG_UpperBoundOf(count, key, [database](int32_t index, TimeSecs* start) {
    return LOG_ReadTimes(database, index, start, nullptr) == 0;
  });
}

int32_t LOG_UpperBoundWithout(FileRef* database, TimeSecs key, int32_t leftOut) {
  const int32_t count = database ? DB_NumRecords(database) : 0;
  if (leftOut < 0 || leftOut >= count) return LOG_UpperBound(database, key);
  // Searches a sequence one shorter, stepping over the gap: with 5 records and leftOut 2, probes
  // 0, 1, 2, 3 read records 0, 1, 3, 4.
  return LOG_UpperBoundOf(count - 1, key, [database, leftOut](int32_t index, TimeSecs* start) {
    return LOG_ReadTimes(database, index < leftOut ? index : index + 1, start, nullptr) == 0;
  });
}

int16_t LOG_FindAtOrBefore(TimeSecs time, uint32_t* accountId, TimeSecs* start, int32_t* index) {
  const LogHandle log;
  const int32_t position = time == LOG_LAST_RECORD ? log.count() : LOG_UpperBound(log.file(), time);
  TimeSecs foundStart = 0;
  uint32_t foundAccount = 0;
  // The position counts the records at or before the time, so the wanted one is just below it, and
  // 0 means there is none.
  if (position == 0 || LOG_ReadTimes(log.file(), position - 1, &foundStart, &foundAccount) != 0) return LOG_FAILED;
  if (accountId) *accountId = foundAccount;
  if (start) *start = foundStart;
  if (index) *index = position - 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Scans

TimeSecs LOG_LastUseOfAccount(uint32_t accountId) {
  const LogHandle log;
  // Start times ascend, so the first match from the end is the latest.
  for (int32_t index = log.count() - 1; index >= 0; --index) {
    TimeSecs start = 0;
    uint32_t found = 0;
    if (LOG_ReadTimes(log.file(), index, &start, &found) == 0 && found == accountId) return start;
  }
  return 0;
}

int16_t LOG_RemapAccount(uint32_t oldAccountId, uint32_t newAccountId) {
  // Account 0 marks a stop: mapping to it would turn activities into stop markers, and mapping
  // from it the reverse.
  if (oldAccountId == LOG_STOP || newAccountId == LOG_STOP) return LOG_FAILED;
  const LogHandle log;
  if (!log.file()) return LOG_FAILED;
  // All matches are gathered before the first write, so undoing touches only these and not records
  // that had the new account already.
  std::vector<uint16_t> matching;
  for (int32_t index = 0; index < log.count(); ++index) {
    uint32_t found = 0;
    if (LOG_ReadTimes(log.file(), index, nullptr, &found) == 0 && found == oldAccountId) {
      matching.push_back(uint16_t(index));
    }
  }
  size_t written = 0;
  if (WriteAccounts(log.file(), matching, matching.size(), newAccountId, &written)) return LOG_Commit(log.file());
  // The one that failed may hold part of the new ID.
  WriteAccounts(log.file(), matching, written + 1, oldAccountId, &written);
  return LOG_FAILED;
}

int16_t LOG_DeleteAccountEntries(uint32_t accountId) {
  if (accountId == LOG_STOP) return LOG_FAILED;
  const LogHandle log;
  if (!log.file()) return LOG_FAILED;
  // A deletion changes nothing below the entry but a stop marker's start,
  // so the scan goes on below it.
  for (int32_t index = log.count() - 1; index >= 0; --index) {
    uint32_t found = 0;
    if (LOG_ReadTimes(log.file(), index, nullptr, &found) != 0 || found != accountId) continue;
    if (LOG_DeleteEntry(index) != 0) {
      // Drops the deletions already made in this run too, unless a caller further out holds the
      // log and decides.
      LOG_Abandon(log.file());
      return LOG_FAILED;
    }
  }
  return LOG_Commit(log.file());
}
