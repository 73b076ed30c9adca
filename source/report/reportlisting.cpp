/*
 * Turns the intervals of the log into report text and into the sums billed later. One callback,
 * REPORT_EntryText, serves two uses told apart by passAccount: with an account it only adds to
 * that account's logged amounts, with 0 it writes a listing entry or a comma-separated line and
 * then adds the interval to the row of its activity code. What must last from one interval to the
 * next (the last day written, the listed minutes, the code rows, the output buffer) is kept in the
 * ReportContext. The filter is read from REPORT_Context() instead, not from the pointer handed to
 * the callback.
 */
#include "report/reportlisting.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "history/log.h"
#include "machine/memory.h"
#include "machine/timesecs.h"
#include "report/reportaccounts.h"
#include "report/reportformat.h"
#include "report/reportout.h"

namespace {

constexpr char kNoBreakSpace = char(0xA0);

bool IsCommaSeparated(uint16_t kind) { return kind == REPORT_CSV || kind == REPORT_CSV_TENTHS; }
bool IsFullReport(uint16_t kind) { return kind == REPORT_FULL || kind == REPORT_FULL_TENTHS; }

// Listing, comma-separated lines and account sums all take their minutes through this, so they
// agree: with a minimum of 15, an interval of 7 minutes bills 15 and one of 40 bills 40. The
// explicit type is needed because the two arguments differ in width.
int32_t BilledMinutes(int32_t minutes, int16_t minPerTask) { return std::max<int32_t>(minutes, minPerTask); }

// The listing's share of the progress bar: about the first half, by days.
void ShowDayProgress(ReportContext* report, TimeSecs start, const char* date) {
  // A start at or before the range's own start shows no progress, which also keeps the subtraction
  // below from going negative.
  if (!report->progress.open || report->from >= start) return;
  // Both counts include the first day. For a range from midnight of March 1 to midnight of March
  // 10, days is 10 and the total 22; an entry on the afternoon of March 3 stands at 3 and the last
  // day at 10, just short of half.
  const auto days = int32_t((report->to - report->from + TIME_SECONDS_PER_DAY) / TIME_SECONDS_PER_DAY);
  const auto position = int32_t((start - report->from + TIME_SECONDS_PER_DAY) / TIME_SECONDS_PER_DAY);
  REPORT_Progress(report, ReportProgressStep::kSet, (days + 1) * 2, position, date);
}

// Writes a date heading only when the day number differs from that of the previous entry, so a day
// gets a single heading as long as its intervals arrive together. Progress moves along with the
// headings, not with each entry.
void WriteDayLine(ReportContext* report, TimeSecs start) {
  if (start / TIME_SECONDS_PER_DAY == report->lastTime / TIME_SECONDS_PER_DAY) return;
  report->lastTime = start;
  char date[16];
  REPORT_LongDate(date, start);
  REPORT_OutText(&report->out, date);
  REPORT_OutText(&report->out, ":\n");
  ShowDayProgress(report, start, date);
}

void WriteTimes(ReportOut* out, TimeSecs start, TimeSecs end) {
  char time[6];
  REPORT_OutText(out, " (");
  REPORT_TimeOfDay(time, start);
  REPORT_OutText(out, time);
  REPORT_OutText(out, " - ");
  // An end of 0 marks an interval still running; formatting it would print a time of day that
  // means nothing.
  if (end == 0) {
    REPORT_OutText(out, "?)");
    return;
  }
  REPORT_TimeOfDay(time, end);
  REPORT_OutText(out, time);
  REPORT_OutByte(out, ')');
}

void WriteDuration(ReportContext* report, const ReportAccount& account, TimeSecs start, TimeSecs end) {
  ReportOut* out = &report->out;
  REPORT_OutText(out, "\n\t\t");
  if (end == 0) {
    REPORT_OutByte(out, kNoBreakSpace);
    REPORT_OutText(out, report->strings.inProgress);
  } else {
    const ReportDurationStyle style = REPORT_DurationStyleOf(report->kind);
    // The printed duration is the billed one, so it can be longer than the two times behind it
    // suggest.
    const int32_t billed = BilledMinutes(REPORT_IntervalMinutes(start, end), account.minTaskMinutes);
    char piece[REPORT_PIECE_SIZE];
    REPORT_DurationIndent(piece, billed, style);
    REPORT_OutText(out, piece);
    REPORT_FormatDuration(piece, sizeof piece, billed, style, false);
    REPORT_OutText(out, piece);
    // Adds exactly the minutes just printed; running intervals add nothing.
    REPORT_AddTo(&report->listedMinutes, billed);
  }
  WriteTimes(out, start, end);
}

// Writes one entry of a full report. The day heading has to come first, and expense, distance and
// code take a line only when they are not zero, while the note's line is written even for an empty
// note.
void WriteListingEntry(ReportContext* report, const ReportAccount& account, TimeSecs start, TimeSecs end,
                       const DecimalNumber& expense, int32_t distance, FourCharCode code, const char* note) {
  ReportOut* out = &report->out;
  WriteDayLine(report, start);
  REPORT_OutByte(out, '\t');
  REPORT_OutText(out, account.name);
  REPORT_OutText(out, " [ ");
  REPORT_OutText(out, APP_Prefs().categoryNames[account.category]);
  REPORT_OutText(out, " ]");
  WriteDuration(report, account, start, end);
  char piece[REPORT_PIECE_SIZE];
  if (!REPORT_IsZero(expense)) {
    REPORT_OutText(out, "\n\t\t\t");
    REPORT_OutText(out, report->strings.expense);
    REPORT_OutText(out, ":\t");
    REPORT_OutText(out, report->currencyPrefix);
    REPORT_FormatMoney(piece, sizeof piece, &expense, APP_Prefs().currencyDigits);
    REPORT_OutText(out, piece);
  }
  if (distance != 0) {
    REPORT_OutText(out, "\n\t\t\t");
    REPORT_OutText(out, report->strings.distance);
    REPORT_OutFormat(out, "%ld", distance);
  }
  if (code != 0) {
    REPORT_OutText(out, "\n\t\t\t");
    REPORT_OutText(out, report->strings.code);
    REPORT_CodeText(piece, code);
    REPORT_OutText(out, piece);
  }
  REPORT_OutText(out, "\n\t\t\t");
  REPORT_OutText(out, note);
  const size_t noteLength = std::strlen(note);
  // Ends the entry with a newline unless the note brings its own. The length is tested first
  // because an empty note has no last character to look at.
  if (noteLength == 0 || note[noteLength - 1] != '\n') REPORT_OutByte(out, '\n');
}

// A field between quotation marks; a quotation mark inside it is written
// twice, so that a reader of comma-separated data finds the field's end.
void WriteCsvField(ReportOut* out, const char* text, bool last) {
  REPORT_OutByte(out, '"');
  // Each round writes the text up to and including a quotation mark, then a second mark, and goes
  // on behind it: 5" pipe becomes "5"" pipe". Text without a mark skips the loop and is written
  // whole below.
  for (const char* quote; (quote = std::strchr(text, '"')) != nullptr; text = quote + 1) {
    REPORT_OutBytes(out, text, size_t(quote - text) + 1);
    REPORT_OutByte(out, '"');
  }
  REPORT_OutText(out, text);
  REPORT_OutText(out, last ? "\"\n" : "\",");
}

void WriteCsvLine(ReportContext* report, const ReportAccount& account, TimeSecs start, TimeSecs end,
                  const DecimalNumber& expense, int32_t distance, FourCharCode code, const char* note) {
  ReportOut* out = &report->out;
  // Duration and end time stay empty for a running interval, so that its line still has all ten
  // fields in their places.
  char date[16], duration[REPORT_PIECE_SIZE] = "", startTime[6], endTime[6] = "";
  char money[REPORT_PIECE_SIZE], distanceText[12], codeText[5];
  REPORT_LongDate(date, start);
  REPORT_TimeOfDay(startTime, start);
  if (end != 0) {
    const int32_t billed = BilledMinutes(REPORT_IntervalMinutes(start, end), account.minTaskMinutes);
    REPORT_FormatDuration(duration, sizeof duration, billed, REPORT_DurationStyleOf(report->kind), false);
    REPORT_TimeOfDay(endTime, end);
  }
  // Unlike the full listing, zero amounts are written too, since leaving a field out would shift
  // the ones after it.
  REPORT_FormatMoney(money, sizeof money, &expense, APP_Prefs().currencyDigits);
  STR_Format(distanceText, sizeof distanceText - 1, "%ld", distance);
  REPORT_CodeText(codeText, code);
  WriteCsvField(out, date, false);
  WriteCsvField(out, account.name, false);
  WriteCsvField(out, APP_Prefs().categoryNames[account.category], false);
  WriteCsvField(out, duration, false);
  WriteCsvField(out, startTime, false);
  WriteCsvField(out, endTime, false);
  WriteCsvField(out, money, false);
  WriteCsvField(out, distanceText, false);
  WriteCsvField(out, codeText, false);
  WriteCsvField(out, note, true);
  // There are no day headings here to drive the progress, so every line reports its day.
  ShowDayProgress(report, start, date);
}

// The sums an account pass bills: minutes of finished intervals, each at
// least the account's minimum per task; distance; expense.
void AddToAccount(ReportAccount* account, TimeSecs start, TimeSecs end, const DecimalNumber& expense,
                  int32_t distance) {
  ReportAmounts& logged = account->logged;
  // A running interval has no minutes to bill yet, but its distance and expense already count.
  if (end != 0) {
    REPORT_AddTo(&logged.minutes, BilledMinutes(REPORT_IntervalMinutes(start, end), account->minTaskMinutes));
  }
  REPORT_AddTo(&logged.distance, distance);
  if (!REPORT_IsZero(expense)) NUM_Op(&logged.expense, NUM_ADD, &expense);
}

}  // namespace

bool REPORT_IntervalPasses(uint32_t accountId, uint8_t category) {
  const ReportContext& report = *REPORT_Context();
  // A set account filter decides alone; the category filter is then not looked at. A negative
  // filterCategory lets every category through.
  if (report.filterAccount != 0) return accountId == report.filterAccount;
  return report.filterCategory < 0 || report.filterCategory == category;
}

void REPORT_EntryText(TimeSecs start, TimeSecs end, uint32_t accountId, const DecimalNumber* expense,
                      int32_t distance, FourCharCode code, const char* note, int32_t passAccount,
                      void* passPointer) {
  auto* report = static_cast<ReportContext*>(passPointer);
  // An account pass ends in this branch and writes nothing. An interval whose account is not found
  // adds to no sum here, whereas the listing below still shows it under REPORT_UNKNOWN_ACCOUNT.
  if (passAccount != 0) {
    if (accountId != uint32_t(passAccount)) return;
    ReportAccount* account = REPORT_AccountOf(report, accountId);
    if (account && REPORT_IntervalPasses(accountId, account->category)) {
      AddToAccount(account, start, end, *expense, distance);
    }
    return;
  }
  ReportAccount* known = REPORT_AccountOf(report, accountId);
  const ReportAccount& account = known ? *known : REPORT_UNKNOWN_ACCOUNT;
  report->category = account.category;
  if (!REPORT_IntervalPasses(accountId, account.category)) return;
  if (IsCommaSeparated(report->kind)) {
    WriteCsvLine(report, account, start, end, *expense, distance, code, note);
  } else {
    // A summary kind leaves here, before the code table, so it collects no code rows.
    if (!IsFullReport(report->kind)) return;
    WriteListingEntry(report, account, start, end, *expense, distance, code, note);
  }
  // The code row gets the measured minutes without the account's minimum: 7 minutes under a
  // minimum of 15 add 7 here but 15 to listedMinutes.
  REPORT_CodeTableAdd(report, code, end != 0 ? REPORT_IntervalMinutes(start, end) : 0, distance, expense);
}

void REPORT_ListingPass(ReportContext* report) {
  // The 0 is the passAccount that selects the listing branch of REPORT_EntryText.
  LOG_ForEachInterval(report->from, report->to, REPORT_EntryText, 0, report);
  if (IsFullReport(report->kind)) REPORT_OutText(&report->out, report->strings.summaryHeading);
}

void REPORT_CodeTableAdd(ReportContext* report, FourCharCode code, int32_t minutes, int32_t distance,
                         const DecimalNumber* expense) {
  // Rows are searched in the order their codes first appeared. Intervals without a code share a
  // row of their own under code 0.
  ReportCodeRow* const end = report->codes + report->codeCount;
  ReportCodeRow* row = std::find_if(report->codes, end, [code](const ReportCodeRow& r) { return r.code == code; });
  if (row == end) {
    // The count is 16 bits wide, so a full table is refused before the count could overflow. On
    // either failure the count is unchanged and the rows already there stay valid.
    if (report->codeCount == std::numeric_limits<int16_t>::max() ||
        MEM_Resize(&report->codes, int32_t(sizeof(ReportCodeRow)) * (report->codeCount + 1), 0, MEM_ZERO_FILL, 0,
                   MEM_HERE) != ERR_NONE) {
      return;
    }
    // The row is taken from report->codes again because resizing may have moved the block, which
    // leaves the earlier pointers stale.
    row = &report->codes[report->codeCount++];
    *row = ReportCodeRow{code, 0, 0, {}};
  }
  REPORT_AddTo(&row->minutes, minutes);
  REPORT_AddTo(&row->distance, distance);
  if (!REPORT_IsZero(*expense)) NUM_Op(&row->expense, NUM_ADD, expense);
}

void REPORT_CodeTableFree(ReportContext* report) {
  if (report->codes) MEM_Free(&report->codes, 0, MEM_HERE);
  // The count goes back to 0 together with the block, so that no later search runs over freed
  // rows.
  report->codeCount = 0;
}
