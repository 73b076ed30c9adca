// The day list of the main screen: one row per log record of a day, and the
// row map that turns a row back into its record.
//
// A row reads: a marker (list.h draws TXT_SYM_CHANGE for an account after
// an account, TXT_SYM_START for an account after none, TXT_SYM_STOP for a
// stop after an account; nothing for a stop after none), tabs up to the
// time column, one more tab before a one-digit hour so that the minutes
// line up, the start time in the short time format without its AM/PM, the
// account's name or the stop text. With ranges the marker is a blank, the
// start is followed by " - " and the end (the start of the next record,
// " ?:??" while the activity runs) and stop markers have no row. On a list
// wider than 300 pixels the note follows as "    - NOTE". A record with an
// expense or a distance gets a right-hand part of at most 40 characters,
// " ($12.50)" or " (EUR 12.50)" and "(12 mi)" ("($)" and "(mi)" on a narrow
// list), pushed to the row's right edge with tabs; the left part is cut
// where it would reach it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/form/form.h"
#include "history/log.h"
#include "machine/types.h"

constexpr int32_t LOG_DAY_LIST_WIDE = 300;       // wider lists show notes and amounts
constexpr size_t LOG_DAY_LIST_RIGHT_CHARS = 40;  // of the right-hand part

// Fills the list with the rows of the day that contains `day` (rows left
// over from before are removed, the list redrawn when shown) and rebuilds
// the row map. stopText (null counts as "") names the stop markers; ranges
// selects the range rows of the full-width screen. A day without rows
// through which an activity of an earlier day runs shows the string 'hOng'
// ("- Open Event -") as its only row, which stands for that activity's
// record. Returns the index of the day's first record (the number of
// records before the day), or that less one for the 'hOng' row; LOG_FAILED
// with no rows when the log cannot be opened. An account ID without an
// account gives an empty name; a record that cannot be read is left out and
// leaves the end of the row before it open. A null list does nothing and
// returns LOG_FAILED.
int32_t LOG_DayList(FormControl* list, TimeSecs day, const char* stopText, bool ranges);

// The record index of a row of the last day list; -1 for a row outside it.
int32_t LOG_DayListRecordOf(int32_t row);

// Frees the row map (at the program's stop); the next day list makes it
// again.
void LOG_FreeRowMap();
