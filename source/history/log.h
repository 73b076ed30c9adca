// The activity log: one record database per identity holding a sequence of
// change events in ascending order of start time. Each record says that from
// its start on one account runs, or (account 0, a stop marker) that nothing
// does; its interval ends where the next record starts. The last record,
// when it names an account, is the running activity.
//
// Every operation opens the log itself through the shared, counted handle
// (LOG_Open / LOG_Close), so that operations may call each other without
// reopening the file. The rules that change the log (saving, deleting,
// activity changes, restarting, the totals) are in logrules.cpp; each of
// them either happens whole or leaves the log byte for byte as it was.
//
// Times are TimeSecs compared as unsigned 32-bit numbers everywhere, so that
// moments after 2040 (above 0x7FFFFFFF) keep their order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "app.h"
#include "file/dbase.h"
#include "file/fileio.h"
#include "machine/types.h"
#include "utils/decimal.h"

constexpr FourCharCode LOG_DB_TYPE = FCC("Hist");
constexpr FourCharCode LOG_DB_CREATOR = kAppCreator;
constexpr VolumeIndex LOG_DB_VOLUME = 0;

constexpr int32_t LOG_FIXED_SIZE = 28;    // a record of exactly this size has an empty note
constexpr int32_t LOG_TIMES_SIZE = 8;     // startTime and accountId
constexpr int16_t LOG_FAILED = -1;
constexpr TimeSecs LOG_LAST_RECORD = 0xFFFFFFFF;  // LOG_FindAtOrBefore: the last record
constexpr TimeSecs LOG_NO_TIME = 0xFFFFFFFF;      // a neighbour that does not exist
constexpr uint32_t LOG_STOP = 0;                  // the accountId of a stop marker

// The fixed part of a record as it is worked on in memory. In the record the
// fields follow each other big-endian in this order, LOG_FIXED_SIZE bytes,
// and the NUL-terminated note follows.
struct LogEntry {
  TimeSecs startTime;
  uint32_t accountId;  // LOG_STOP: nothing runs from startTime on
  uint32_t reserved;   // 0 in new records, kept as found when a record is rewritten
  DecimalNumber expense;
  int32_t distance;    // whole miles or kilometres, by metricUnits when shown
  FourCharCode code;   // four characters, first in the high byte, unused ones 0; 0 none
};

static_assert(std::is_standard_layout_v<LogEntry> && std::is_trivially_copyable_v<LogEntry>);
static_assert(sizeof(LogEntry) == LOG_FIXED_SIZE);
static_assert(offsetof(LogEntry, expense) == 12);
static_assert(offsetof(LogEntry, distance) == 20);
static_assert(offsetof(LogEntry, code) == 24);

// The expense of a new entry: zero with two decimals, radix byte 0.
constexpr DecimalNumber LOG_NO_EXPENSE = {0, -2, 0, 0};

// The record form of the fixed part: LOG_FIXED_SIZE bytes.
void LOG_PackFixed(const LogEntry* entry, uint8_t* record);
void LOG_UnpackFixed(LogEntry* entry, const uint8_t* record);
// The size of a new record with this note (null counts as ""): the fixed
// part, the note and its NUL.
int32_t LOG_RecordSize(const char* note);
// The whole record, LOG_RecordSize(note) bytes.
void LOG_PackRecord(const LogEntry* entry, const char* note, uint8_t* record);

// ---------------------------------------------------------------------------
// The database

// The log of the current identity on "!" of volume 0, opened for update
// (created when missing) and stamped with LOG_DB_TYPE, LOG_DB_CREATOR and
// the backup flag. While it is open, further calls give the same handle and
// count one more use; a call made while the open log belongs to another
// identity than the current one fails. 0, or LOG_FAILED with *out null.
int16_t LOG_Open(FileRef** out);
// Counts one use less of the handle in *handle and sets *handle to null;
// the last use closes the file. A null handle, or one that is not the open
// log, changes no count.
void LOG_Close(FileRef** handle);
// A change of the log reaches its file whole (see FILE_Commit) when the
// operation that opened the log first ends it: while a caller further out
// holds the log, LOG_Commit leaves the change to that caller, so that an
// operation made of others (an account's entries deleted one by one)
// happens whole or not at all. 0, or LOG_FAILED when the change could not
// be kept: the log is then as it was before it.
int16_t LOG_Commit(FileRef* handle);
// Drops the change of the operation that opened the log first (the same
// rule): the log is as it was before it.
void LOG_Abandon(FileRef* handle);

// The order of the log: the startTime fields of two loaded records as
// unsigned numbers; a record too short to hold one counts as 0. A
// DbCompareFn for DB_Sort.
int32_t LOG_CompareStart(const DbRecord* a, const DbRecord* b, uintptr_t user);

// The startTime and accountId of a record; either output may be null. 0,
// or LOG_FAILED (outputs untouched) for no such record or one shorter than
// LOG_TIMES_SIZE.
int16_t LOG_ReadTimes(FileRef* database, int32_t index, TimeSecs* start, uint32_t* accountId);
// The fixed part and the note of a record; either output may be null, the
// note is cut to noteSize bytes with its NUL. 0, or LOG_FAILED for no such
// record or one shorter than LOG_FIXED_SIZE (the note is then "").
int16_t LOG_ReadEntry(FileRef* database, int32_t index, LogEntry* entry, char* note, int32_t noteSize);

// The upper bound of a key: the number of records whose startTime is at or
// before it (0 for an empty or missing database). Binary search, one record
// read per probe; a record that cannot be read counts as starting at 0.
int32_t LOG_UpperBound(FileRef* database, TimeSecs key);
// The same as if the record at leftOut were removed first: the position the
// key would take then. A leftOut outside the database leaves nothing out.
int32_t LOG_UpperBoundWithout(FileRef* database, TimeSecs key, int32_t leftOut);

// The last record whose startTime is at or before time; LOG_LAST_RECORD
// selects the last record. Every output may be null. 0, or LOG_FAILED when
// there is none (or the log cannot be opened).
int16_t LOG_FindAtOrBefore(TimeSecs time, uint32_t* accountId, TimeSecs* start, int32_t* index);

// The step of the interval walk: one interval of an account, with the
// fields of the record that starts it. end is 0 for the running activity;
// note is never null.
using LogIntervalFn = void (*)(TimeSecs start, TimeSecs end, uint32_t accountId, const DecimalNumber* expense,
                               int32_t distance, FourCharCode code, const char* note, int32_t passValue,
                               void* passPointer);
// Calls the step for every interval of an account that was running at the
// midnight that starts the day of `from`, or began before the midnight that
// ends the day of `to`, in order. Intervals are not clipped to the range and
// stop markers never reach the step. Records that cannot be read are
// skipped. A null step does nothing. A step leaves the log as it is: while
// the log stays open and unchanged, a walk of the same days hands the same
// intervals again from memory (a report walks its range once per account).
void LOG_ForEachInterval(TimeSecs from, TimeSecs to, LogIntervalFn step, int32_t passValue, void* passPointer);

// The startTime of the latest record of that account, 0 when there is none.
TimeSecs LOG_LastUseOfAccount(uint32_t accountId);
// Gives every record of the old account the new account; nothing else in a
// record changes. 0, or LOG_FAILED when the log cannot be opened or a record
// cannot be written (those already written are then written back).
int16_t LOG_RemapAccount(uint32_t oldAccountId, uint32_t newAccountId);
// Deletes every entry of the account with LOG_DeleteEntry, the latest
// first. Refuses account 0 (the stop markers). 0, or LOG_FAILED when the
// log cannot be opened or an entry cannot be deleted; the entries deleted
// before that one stay deleted.
int16_t LOG_DeleteAccountEntries(uint32_t accountId);

// ---------------------------------------------------------------------------
// The rules that change the log (logrules.cpp). Time comparisons are of
// whole minutes unless seconds are named. The alerts go through RES_Alert;
// one that gets no answer (no presenter installed) counts as Cancel.

constexpr int16_t LOG_SAVE_BACKWARDS = -1;       // the end is before the start ('hBak')
constexpr int16_t LOG_SAVE_INSIDE_PREVIOUS = -1;  // the entry lies inside the one before ('hOvr')
constexpr int16_t LOG_SAVE_COVERS_NEXT = -2;     // the next entry lies inside it ('hOvr')
constexpr int16_t LOG_SAVE_COVERS_SECOND = -3;   // the one after the next lies inside it ('hOvr')
constexpr int16_t LOG_SAVE_NOT_SAVED = -4;       // trimming declined ('hClp'), or the log cannot be changed

// Saves the entry whose record is at index k with the account, times and
// note (null counts as "") given and the new expense, distance and code of
// the editor state. On 0 *newIndex (when given) is the entry's record; the
// caller then sorts the log with LOG_CompareStart. Any other result leaves
// the log as it was: an invalid range, an overlap, declined trimming, a
// record that cannot be created, an index k outside the log or a null
// database (LOG_SAVE_NOT_SAVED for the last three).
int16_t LOG_SaveEntry(FileRef* database, int32_t k, uint32_t accountId, TimeSecs start, TimeSecs end,
                      const char* note, int32_t* newIndex);
// Deletes the entry at index k and repairs its neighbours. 0, or LOG_FAILED
// with the log as it was.
int16_t LOG_DeleteEntry(int32_t k);
// An account button: logs the change to the account at that index of the
// account database (below 0: nothing runs from now on; tapping the running
// account stops it), with the dialog of the entry editor unless noDialog.
// The TimeSecs of the new record, or 0 when nothing was logged (the log is
// then as it was). A change that would take the log past the most records
// a database holds is refused with alert 'hFul'; *full, when given, says
// whether that was why nothing was logged, so that a caller can tell too.
TimeSecs LOG_ChangeActivity(int32_t newAccountIndex, bool noDialog, bool* full = nullptr);
// Removes the last record when it is a stop marker, so that the activity
// before it runs again; alert 'hRes' when the last record is an activity.
void LOG_RestartLast();
// The totals of the day, the week and the month that contain dayEnd
// (23:59:59 of the day shown), in seconds of whole minutes: every interval
// that begins in the period and no later than dayEnd; the running activity
// is not counted. Every output may be null; all are 0 when the log cannot be
// opened.
void LOG_Totals(TimeSecs dayEnd, uint32_t* dayTotal, uint32_t* weekTotal, uint32_t* monthTotal);
