/*
 * Writes the closing part of a text report from sums collected before. It first goes back into the
 * written text to put percentages in place of the accounts' placeholders, then appends the
 * breakdown by category, the breakdown by code and the totals. The shares are all taken of
 * report->amounts.minutes, so REPORT_SummaryPass has to load the totals there before anything else
 * runs.
 */
#include "report/reportsummary.h"

#include <cstring>

#include "report/reportbilling.h"
#include "report/reportformat.h"
#include "report/reportout.h"

namespace {

constexpr char kNoBreakSpace = char(0xA0);

// Every placeholder "##" and the account's minutes (five digits or more)
// becomes the account's share of all minutes, "%hd%%", and blanks up to
// its old end, so the file keeps its length.
void WritePercentages(ReportContext* report) {
  const int32_t whole = report->amounts.minutes;
  if (whole == 0) return;
  for (int32_t index = 0; index < report->accountCount; ++index) {
    const ReportAccount& account = report->accounts[index];
    // A negative position marks an account without a placeholder in the file.
    if (account.placeholderAt < 0) continue;
    char placeholder[REPORT_TEXT_SIZE];
    // Builds the placeholder again only to learn its width, so billedMinutes must still be what it
    // was when the placeholder was written. 90 minutes gave "##00090", 7 characters; a share of
    // "25%" is then followed by 4 blanks. From 100000 minutes on the width grows with the number.
    const uint16_t width = STR_Format(placeholder, REPORT_TEXT_SIZE - 1, "##%05ld", account.billedMinutes);
    char share[REPORT_TEXT_SIZE];
    uint16_t length = STR_Format(share, REPORT_TEXT_SIZE - 1, "%hd%%", REPORT_Percent(account.billedMinutes, whole));
    while (length < width) share[length++] = ' ';
    REPORT_OutOverwrite(&report->out, account.placeholderAt, share, width);
  }
}

void WriteShare(ReportOut* out, int32_t part, int32_t whole) {
  REPORT_OutFormat(out, " - %ld%%", REPORT_Percent(part, whole));
}

void WriteCategories(ReportContext* report) {
  ReportOut* out = &report->out;
  REPORT_OutText(out, report->strings.categoryHeading);
  for (int16_t category = 0; category < APP_CATEGORY_COUNT; ++category) {
    ReportAmounts* amounts = &report->byCategory[category];
    // A category is left out only when it has no time, no expense and no distance. One with an
    // expense alone is listed, but without a percentage.
    if (amounts->minutes == 0 && REPORT_IsZero(amounts->expense) && amounts->distance == 0) continue;
    REPORT_OutText(out, "\n\n\t");
    REPORT_OutText(out, APP_Prefs().categoryNames[category]);
    if (amounts->minutes != 0) WriteShare(out, amounts->minutes, report->amounts.minutes);
    REPORT_WriteAmounts(report, amounts, false);
  }
}

// "ABCD:", a non-breaking space and the tabs; "Other:" and the tabs for
// the intervals without a code.
void WriteCodeLabel(ReportContext* report, FourCharCode code, const char* tabs) {
  ReportOut* out = &report->out;
  REPORT_OutText(out, "\n\t\t\t");
  if (code == 0) {
    REPORT_OutText(out, report->strings.other);
    REPORT_OutByte(out, ':');
  } else {
    char text[5];
    REPORT_CodeText(text, code);
    REPORT_OutText(out, text);
    REPORT_OutByte(out, ':');
    REPORT_OutByte(out, kNoBreakSpace);
  }
  REPORT_OutText(out, tabs);
}

void WriteListHeading(ReportOut* out, const char* label, bool colon) {
  REPORT_OutText(out, "\n\t\t");
  REPORT_OutText(out, label);
  if (colon) REPORT_OutByte(out, ':');
}

// Each list walks the rows from the last met to the first.
void WriteCodeHours(ReportContext* report) {
  const ReportDurationStyle style = REPORT_DurationStyleOf(report->kind);
  bool headed = false;
  for (int32_t index = report->codeCount - 1; index >= 0; --index) {
    const ReportCodeRow& row = report->codes[index];
    if (row.minutes == 0) continue;
    // The heading waits for the first row that has something to show, so a list without such rows
    // leaves no trace in the report. The two lists below do the same.
    if (!headed) WriteListHeading(&report->out, report->strings.hours, true);
    headed = true;
    WriteCodeLabel(report, row.code, "\t");
    char piece[REPORT_TEXT_SIZE];
    REPORT_DurationIndent(piece, row.minutes, style);
    REPORT_OutText(&report->out, piece);
    REPORT_FormatDuration(piece, sizeof piece, row.minutes, style, true);
    REPORT_OutText(&report->out, piece);
    WriteShare(&report->out, row.minutes, report->amounts.minutes);
  }
}

void WriteCodeExpenses(ReportContext* report) {
  bool headed = false;
  for (int32_t index = report->codeCount - 1; index >= 0; --index) {
    ReportCodeRow& row = report->codes[index];
    if (REPORT_IsZero(row.expense)) continue;
    if (!headed) WriteListHeading(&report->out, report->strings.expense, true);
    headed = true;
    WriteCodeLabel(report, row.code, "\t\t");
    // Rounds the row itself, not a copy: after this list the table holds the printed amount, no
    // longer the exact sum.
    REPORT_RoundMoney(&row.expense, APP_Prefs().currencyDigits);
    char money[REPORT_TEXT_SIZE];
    NUM_Format(&row.expense, money, sizeof money);
    REPORT_OutText(&report->out, report->currencyPrefix);
    REPORT_OutText(&report->out, money);
  }
}

void WriteCodeDistances(ReportContext* report) {
  bool headed = false;
  for (int32_t index = report->codeCount - 1; index >= 0; --index) {
    const ReportCodeRow& row = report->codes[index];
    if (row.distance == 0) continue;
    // The label gets no colon here; the listing too prints the distance directly after it.
    if (!headed) WriteListHeading(&report->out, report->strings.distance, false);
    headed = true;
    WriteCodeLabel(report, row.code, "\t\t");
    REPORT_OutFormat(&report->out, "%ld", row.distance);
  }
}

// Only a table with a code in it: intervals that all lack one would break
// down into "Other" alone.
void WriteCodes(ReportContext* report) {
  if (report->codeCount == 0 || (report->codeCount == 1 && report->codes[0].code == 0)) return;
  REPORT_OutText(&report->out, report->strings.codeHeading);
  WriteCodeHours(report);
  WriteCodeExpenses(report);
  WriteCodeDistances(report);
}

}  // namespace

void REPORT_SummaryPass(ReportContext* report) {
  // REPORT_EntryText leaves the category of its last interval here; -1 stands for none.
  report->category = -1;
  // Works on a copy, so whatever is done to report->amounts from here on leaves report->totals as
  // collected. It must come before WritePercentages, which divides by these minutes.
  report->amounts = report->totals;
  WritePercentages(report);
  WriteCategories(report);
  WriteCodes(report);
  REPORT_OutByte(&report->out, '\n');
  REPORT_OutText(&report->out, report->strings.totalsHeading);
  ReportAmounts* totals = &report->amounts;
  // With nothing to total, the report ends with the bare heading.
  if (totals->minutes == 0 && REPORT_IsZero(totals->expense) && totals->distance == 0) return;
  REPORT_WriteAmounts(report, totals, false);
  REPORT_OutByte(&report->out, '\n');
}
