// The accounts of a report, read once when it starts: the interval steps
// look up the account of every interval, and reading the account database
// for each would cost a file open per interval.
#pragma once

#include <cstdint>

#include "report/report.h"

// Reads every account of the database into report->accounts, in database
// order, and sets accountCount. An account that cannot be read keeps ID 0.
// 0, or -1 when memory runs out (the report then has no accounts).
int16_t REPORT_AccountsLoad(ReportContext* report);
void REPORT_AccountsFree(ReportContext* report);

// The account with this ID, as ACCT_IndexOfId and ACCT_Read would find it;
// null for an ID that names no account.
ReportAccount* REPORT_AccountOf(ReportContext* report, uint32_t accountId);
// What the report takes an unknown account for, as ACCT_Read gives it: an
// empty name, category 0 and no minimums.
inline constexpr ReportAccount REPORT_UNKNOWN_ACCOUNT = {};
