// The main screen's working state and the steps its handler and its menu
// commands share: rebuilding the screen, the day's list and totals.
#pragma once

#include <cstdint>

#include "gui/form/form.h"
#include "machine/types.h"
#include "mainscreen/maincolumn.h"

struct MainScreen {
  TimeSecs day = 0;  // midnight of the day the list shows
  MainColumn column;
  int32_t lastTapRow = -1;  // the log row tapped last, for the double tap
  uint32_t lastTapTicks = 0;
  bool opened = false;      // the form has opened once in this run
  int32_t listHeight = -1;  // the list's height when it was last filled
  bool tipDue = false;      // the tip of a program without accounts, once the screen is drawn
};

MainScreen& MAIN_Screen();

// The running activity from the last log entry: its start and account
// record index (-1 when the last entry is a stop or there is none).
void MAIN_ReadLast(MainScreen* screen);
// The list of the displayed day (its last row selected), the date box and
// the day, week and month totals.
void MAIN_FillDay(Form* form);
// The visible accounts, the category popup, the running activity and the
// column on its page, drawn.
void MAIN_FillAccounts(Form* form);
// The whole screen from the databases, on today (the opening, a restore,
// another identity).
void MAIN_Rebuild(Form* form);
// The running activity read again and the column and the list redrawn
// after the log changed.
void MAIN_LogChanged(Form* form);

// Whether there are accounts and log entries to edit or copy one of; says
// which is missing (aNun, hNun) when not.
bool MAIN_EntryToWorkOn();

// A command of the menu bar Main (event 10); non-zero when it was the
// screen's, 0 to leave it to the library.
int32_t MAIN_MenuCommand(Form* form, FourCharCode command, uint32_t* result);
// A key (event 9); non-zero when the screen took it.
int32_t MAIN_Key(Form* form, uint32_t key);
