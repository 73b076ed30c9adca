// Lists (LIST) and check lists (CLST): rows of text shown from the top row,
// one of them selected (the value, -1 for none), a scroll column of one
// line height at the right when rows are hidden. A page is the whole rows
// that fit the height.
//
// A row is one line in the list's font. A tab in it advances to the next
// tab stop; the stops stand one width of the digit "0" apart, counted from
// the start of the row's text, so that a row can line its digits up with
// another's by tabs. The log's markers (TXT_SYM_CHANGE, TXT_SYM_START,
// TXT_SYM_STOP) draw as the small symbols of the symbol style wherever
// they stand. A row wider than its room ends in "...".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/form/form.h"

// The height of one row, and the rows of a page (at least 1).
int32_t LIST_RowHeight(const FormControl& list);
int32_t LIST_PageRows(const FormControl& list);

// The distance of the tab stops (at least 1), the width of a row's text as
// the list draws it, and the room a row's text has when the list holds
// that many rows (less the scroll column when they do not fit a page).
int32_t LIST_TabWidth(const FormControl& list);
int32_t LIST_TextWidth(const FormControl& list, std::string_view text);
int32_t LIST_RowTextWidth(const FormControl& list, int32_t rows);

// Replaces every row at once and redraws once (in the control's own form
// when form is null). A selection past the new rows moves to the last row
// (-1 without rows); the top row and the checks follow the new count.
// Works on any control that holds rows.
void LIST_SetRows(Form* form, FormControl* list, std::vector<std::string> rows);

// The top row clamped to 0..rows - page; redrawn when it changed. Whether
// it changed.
bool LIST_ScrollTo(Form* form, FormControl* list, int32_t topRow);
// The top row moved so that the selected row is shown.
void LIST_RevealSelection(Form* form, FormControl* list);
// The selection moved into the rows shown (nothing without a selection).
void LIST_SelectionIntoView(Form* form, FormControl* list);
// Selects the row (-1 none; clamped to the rows), shows it and redraws.
void LIST_Select(Form* form, FormControl* list, int32_t row);

// A check list row's check; 0 for a row without one.
int32_t LIST_Check(const FormControl& list, int32_t row);
void LIST_SetCheck(FormControl* list, int32_t row, int32_t value);

void LIST_Paint(Form* form, FormControl* control);
// The row under the pen is selected (a check list's check toggled in the
// two leftmost line heights, or anywhere without Bsel); the first and last
// line heights of the scroll column page up and down. The pen held on a
// row follows it; the list is used when the pen leaves it over a row.
bool LIST_PenDown(Form* form, FormControl* control, int32_t x, int32_t y);
void LIST_PenTrack(Form* form, FormControl* control, int32_t x, int32_t y);
bool LIST_PenRelease(Form* form, FormControl* control, int32_t x, int32_t y);
// MVUP, MVDN move the selection; SCUP, SCDN page. False when nothing moved.
bool LIST_Key(Form* form, FormControl* control, uint32_t key, uint32_t modifiers);
