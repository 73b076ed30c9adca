// The summary pass of the text reports (pass N + 1): the account
// percentages written into their placeholders, the category breakdown,
// the activity-code breakdown of a full report and the billable totals.
#pragma once

#include "report/report.h"

void REPORT_SummaryPass(ReportContext* report);
