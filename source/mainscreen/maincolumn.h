// The main screen's column of account buttons (form Main): the hot spots
// ButA ... ButX, one per visible account of the current category from the
// column's offset on, the running account's button amber with its elapsed
// time, the others blue, the one being tapped dark blue-green, the single
// "(None)" button without accounts, and the scroll buttons LsUp and LsDn.
// The form Full has no column: every routine does nothing there (no ButA).
//
// "Visible" accounts are those ACCT_NthVisible gives for
// APP_Prefs().currentCategory with the hidden categories left out; the
// column reads them from the account database on every call, so a change
// of the database, the category or the hidden mask needs no notice here
// beyond a new MAIN_ColumnLayout or MAIN_ColumnDraw.
#pragma once

#include <cstdint>

#include "gui/form/form.h"
#include "machine/types.h"

struct MainColumn {
  int32_t offset = 0;          // visible accounts scrolled past at the top
  int32_t buttonCount = 0;     // buttons that fit on the screen
  int32_t runningAccount = -1; // record index of the running account, -1 none
  TimeSecs runningStart = 0;   // start of the running activity
  int32_t elapsedShown = -1;   // minutes shown on the running button at its last drawing, -1 none
  int32_t pressed = -1;        // the button being tapped, -1 none
};

constexpr int32_t MAIN_COLUMN_BUTTONS = 24;  // ButA ... ButX
constexpr uint32_t MAIN_COLUMN_BLUE = 0x3366CC;
constexpr uint32_t MAIN_COLUMN_AMBER = 0xFFCC00;
constexpr uint32_t MAIN_COLUMN_PRESSED = 0x006699;
constexpr int32_t MAIN_COLUMN_RADIUS_UNITS = 7;

// The number of visible accounts of the current category (hidden categories
// left out); 0 when the database cannot be opened.
int32_t MAIN_ColumnAccounts();
// The button count: ButA, ButB, ... in order while the layout left each one
// shown (the description hides those that reach the scroll buttons) and its
// bottom stays above the top of the Open button and within the form. Then
// clamps the offset to the accounts (a removed account may leave it past
// the end) and draws the column as MAIN_ColumnDraw does. Call it after
// every layout (events 2 and 3) and after the accounts changed.
void MAIN_ColumnLayout(Form* form, MainColumn* column);
// The offset that shows the running account's page: from 0, advanced by
// buttonCount - 1 (at least one) while the last button's account is before
// the running one and accounts lie below it; stays 0 when the running
// account is not visible or nothing runs. Does not draw.
void MAIN_ColumnShowRunning(MainColumn* column);
// Draws every button of the column, hides those past the last account (all
// but ButA without accounts) and shows LsUp when the offset is above 0 and
// LsDn when accounts lie below the last button. Remembers the minutes shown
// on the running button.
void MAIN_ColumnDraw(Form* form, MainColumn* column);
// Draws one button (the handler's answer to event 17 for ButA ... ButX);
// nothing for a hidden one or another control.
void MAIN_ColumnDrawButton(Form* form, MainColumn* column, FormControl* button);
// The button index (0 for ButA) of a control of the column, -1 for another.
int32_t MAIN_ColumnButtonOf(FourCharCode tag);
// The account record index of button i, or -1 past the last account or
// without accounts.
int32_t MAIN_ColumnAccountOf(const MainColumn& column, int32_t button);
// LsDn (down) or LsUp: moves the offset by buttonCount - 1 (at least one
// button); down only while accounts lie below the last button, up not below
// 0. Redraws, and when the button used became hidden while it held the
// keyboard selection, moves the selection to the other.
void MAIN_ColumnScroll(Form* form, MainColumn* column, bool down);
// Draws the button pressed and waits for the pen to be lifted (at once
// after a key); the button stays dark until the next drawing of the column.
void MAIN_ColumnPress(Form* form, MainColumn* column, int32_t button);
// Event 14 (key, from, to): a move of the selection onto a button past the
// last shown account goes to the last shown button instead, or to Conf when
// it started there. Non-zero when the move was redirected: the handler
// returns it, refusing the runtime's own move.
int32_t MAIN_ColumnSelection(Form* form, const MainColumn& column, uint32_t key, FourCharCode from, FourCharCode to);
// Whether the minute of the running activity changed since the running
// button was drawn (the one-second tick's question); false when nothing runs
// or no button shows (the form Full).
bool MAIN_ColumnElapsedChanged(const MainColumn& column, TimeSecs now);
// The elapsed time shown for a running activity: hours within the day and
// minutes, "%ld:%02ld" (the form's $Fmt); 25 hours and 10 minutes give
// "1:10". A start after now counts as 0:00.
void MAIN_ColumnElapsedText(char* out, uint16_t size, const char* format, TimeSecs start, TimeSecs now);
