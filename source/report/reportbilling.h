// The account passes of the text reports: each account's sums from the
// listing pass billed by the account's rules and written as one block of
// the billing summary; and the amounts block that the category breakdown
// and the billable totals share.
#pragma once

#include "report/report.h"

// Pass p (1 to N) on the account at index p - 1: walks the range for the
// account's intervals, then bills them.
void REPORT_AccountPass(ReportContext* report, int32_t pass);

// The minutes billed for a total of logged minutes: rounded to the
// rounding step (when above 1), then raised to the minimum per bill. A
// total of 0 stays 0.
int32_t REPORT_BilledTotal(int32_t minutes, int16_t roundingMinutes, int16_t minBillMinutes);

// The lines of an amounts block: hours (with the income), expense and
// distance (with its income), each only when not zero. The money is
// rounded in place first. With addToTotals, the amounts are added to the
// grand totals and, for a category of 0 or more, to that category's.
void REPORT_WriteAmounts(ReportContext* report, ReportAmounts* amounts, bool addToTotals);
