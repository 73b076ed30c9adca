/*
 * Turns the logged sums of one account into billed amounts and writes them as a block of text. A
 * pass walks the log, bills the sums into the amounts of the context, and hands them to the
 * writers for hours, expense and distance. Each writer prints its line and then adds what it
 * printed to the grand totals and the category's sums. The category and the billed minutes must be
 * stored before the writing starts, because the writers read them from the context and the
 * account.
 */
#include "report/reportbilling.h"

#include "history/log.h"
#include "report/reportformat.h"
#include "report/reportout.h"

namespace {

constexpr DecimalNumber kMinutesPerHour = {60, 0, 0, 10};

// rate x minutes / 60; zero for a zero rate.
DecimalNumber IncomeOf(const DecimalNumber& hourlyRate, int32_t minutes) {
  DecimalNumber income{};
  if (REPORT_IsZero(hourlyRate)) return income;
  // Multiplying first leaves the division, which may not come out even, to the end: a rate of 50
  // for 90 minutes gives 4500, then 75.
  income = hourlyRate;
  const DecimalNumber billed = NUM_FromWhole(minutes);
  NUM_Op(&income, NUM_MULTIPLY, &billed);
  NUM_Op(&income, NUM_DIVIDE, &kMinutesPerHour);
  return income;
}

DecimalNumber DistanceIncomeOf(const DecimalNumber& distanceRate, int32_t distance) {
  DecimalNumber income{};
  if (REPORT_IsZero(distanceRate)) return income;
  income = distanceRate;
  const DecimalNumber travelled = NUM_FromWhole(distance);
  NUM_Op(&income, NUM_MULTIPLY, &travelled);
  return income;
}

// Rounds the caller's value itself, not a copy. Callers add the amount to the sums only after this
// call, so the totals match the printed figures.
void WriteMoney(ReportContext* report, DecimalNumber* value) {
  REPORT_RoundMoney(value, APP_Prefs().currencyDigits);
  char money[REPORT_TEXT_SIZE];
  NUM_Format(value, money, sizeof money);
  REPORT_OutText(&report->out, report->currencyPrefix);
  REPORT_OutText(&report->out, money);
}

// The billable totals and, when the account's category is printed, the
// category's sums take each amount the account's lines show.
void AddTo(int32_t* sum, int32_t value) { REPORT_AddTo(sum, value); }
void AddTo(DecimalNumber* sum, const DecimalNumber& value) { NUM_Op(sum, NUM_ADD, &value); }

template <typename Value>
void AddToSums(ReportContext* report, ReportAmounts* category, Value ReportAmounts::*field, const Value& value) {
  AddTo(&(report->totals.*field), value);
  if (category) AddTo(&(category->*field), value);
}

void WriteHours(ReportContext* report, ReportAmounts* amounts, ReportAmounts* category, bool addToTotals) {
  ReportOut* out = &report->out;
  const ReportDurationStyle style = REPORT_DurationStyleOf(report->kind);
  char piece[REPORT_TEXT_SIZE];
  REPORT_OutText(out, "\n\t\t");
  REPORT_OutText(out, report->strings.hours);
  REPORT_OutText(out, ":\t");
  REPORT_DurationIndent(piece, amounts->minutes, style);
  REPORT_OutText(out, piece);
  REPORT_FormatDuration(piece, sizeof piece, amounts->minutes, style, true);
  REPORT_OutText(out, piece);
  // Added before the return below, so that time without income still counts in the totals.
  if (addToTotals) AddToSums(report, category, &ReportAmounts::minutes, amounts->minutes);
  if (REPORT_IsZero(amounts->income)) return;
  REPORT_OutByte(out, '(');
  WriteMoney(report, &amounts->income);
  REPORT_OutByte(out, ')');
  if (addToTotals) AddToSums(report, category, &ReportAmounts::income, amounts->income);
}

void WriteExpense(ReportContext* report, ReportAmounts* amounts, ReportAmounts* category, bool addToTotals) {
  REPORT_OutText(&report->out, "\n\t\t");
  REPORT_OutText(&report->out, report->strings.expense);
  REPORT_OutText(&report->out, ":\t");
  WriteMoney(report, &amounts->expense);
  if (addToTotals) AddToSums(report, category, &ReportAmounts::expense, amounts->expense);
}

void WriteDistance(ReportContext* report, ReportAmounts* amounts, ReportAmounts* category, bool addToTotals) {
  REPORT_OutText(&report->out, "\n\t\t");
  REPORT_OutText(&report->out, report->strings.distance);
  REPORT_OutFormat(&report->out, "%ld", amounts->distance);
  // Without a distance rate the line shows the bare distance, which is still added to the sums
  // below.
  if (!REPORT_IsZero(amounts->distanceIncome)) {
    REPORT_OutText(&report->out, " (");
    WriteMoney(report, &amounts->distanceIncome);
    REPORT_OutByte(&report->out, ')');
    if (addToTotals) AddToSums(report, category, &ReportAmounts::distanceIncome, amounts->distanceIncome);
  }
  if (addToTotals) AddToSums(report, category, &ReportAmounts::distance, amounts->distance);
}

// The account's line: "\n\t", the name and, for an account with billed
// time, the placeholder " - ##" and the minutes in five digits, which the
// summary overwrites with the account's share of all minutes.
void WriteAccountLine(ReportContext* report, ReportAccount* account) {
  REPORT_OutText(&report->out, "\n\t");
  REPORT_OutText(&report->out, account->name);
  // placeholderAt keeps its -1 here, as there is no share to fill in later.
  if (account->billedMinutes == 0) return;
  // Taken before the text is written: the 3 skips " - ", so the position is that of the first "#".
  account->placeholderAt = REPORT_OutPosition(&report->out) + 3;
  REPORT_OutFormat(&report->out, " - ##%05ld", account->billedMinutes);
}

}  // namespace

int32_t REPORT_BilledTotal(int32_t minutes, int16_t roundingMinutes, int16_t minBillMinutes) {
  // Without this, the minimum per bill would charge an account that logged no time.
  if (minutes == 0) return 0;
  int64_t billed = minutes;
  // Rounds to the nearest step, in 64 bits so that the sum cannot overflow. With a step of 15, 52
  // minutes give (52 + 7) / 15 = 3 steps, or 45, and 53 give 4 steps, or 60.
  if (roundingMinutes > 1) billed = roundingMinutes * ((billed + roundingMinutes / 2) / roundingMinutes);
  // The minimum comes after the rounding and need not be a multiple of the step: 5 minutes at a
  // step of 15 round to 0, and a minimum of 10 makes them 10.
  return billed < minBillMinutes ? minBillMinutes : int32_t(billed);
}

void REPORT_WriteAmounts(ReportContext* report, ReportAmounts* amounts, bool addToTotals) {
  // The range check guards the index into byCategory; outside it only the grand totals grow.
  const bool ofCategory = addToTotals && report->category >= 0 && report->category < APP_CATEGORY_COUNT;
  ReportAmounts* category = ofCategory ? &report->byCategory[report->category] : nullptr;
  if (amounts->minutes != 0) WriteHours(report, amounts, category, addToTotals);
  if (!REPORT_IsZero(amounts->expense)) WriteExpense(report, amounts, category, addToTotals);
  if (amounts->distance != 0) WriteDistance(report, amounts, category, addToTotals);
}

void REPORT_AccountPass(ReportContext* report, int32_t pass) {
  ReportAccount* account = &report->accounts[pass - 1];
  const int32_t count = report->accountCount;
  if (report->progress.open) {
    // These passes fill the second half of the bar: with 3 accounts they set 5, 6 and 7 of 7.
    REPORT_Progress(report, ReportProgressStep::kSet, 2 * count + 1, count + pass + 1, account->name);
  }
  LOG_ForEachInterval(report->from, report->to, REPORT_EntryText, int32_t(account->accountId), report);
  ReportAmounts& amounts = report->amounts;
  // The amounts belong to the context and are reused by each pass, so all five are set anew here.
  // Both incomes follow from amounts set before them, the hourly one from billed, not logged,
  // minutes.
  amounts.minutes = REPORT_BilledTotal(account->logged.minutes, account->roundingMinutes, account->minBillMinutes);
  amounts.distance = account->logged.distance;
  amounts.expense = account->logged.expense;
  amounts.income = IncomeOf(account->hourlyRate, amounts.minutes);
  amounts.distanceIncome = DistanceIncomeOf(account->distanceRate, amounts.distance);
  report->category = int16_t(account->category);
  account->billedMinutes = amounts.minutes;
  // An account with nothing to bill gets no block at all, not even its name.
  if (amounts.minutes == 0 && REPORT_IsZero(amounts.expense) && amounts.distance == 0) return;
  WriteAccountLine(report, account);
  REPORT_WriteAmounts(report, &amounts, true);
  REPORT_OutByte(&report->out, '\n');
}
