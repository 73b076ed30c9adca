// The listing pass of the text reports: one entry per interval in the full
// reports, one line per interval in the comma-separated data, and the
// activity-code table that the summary breaks the time down by.
#pragma once

#include "report/report.h"

// Pass 0 of the text kinds: walks the range with REPORT_EntryText; after
// the listing of a full report the heading "BILLING SUMMARY:". A summary
// lists nothing.
void REPORT_ListingPass(ReportContext* report);

// Whether the filter of the report being made lets an interval of this
// account through: the account filter when it is set, else the category
// filter (category of the account), else every interval.
bool REPORT_IntervalPasses(uint32_t accountId, uint8_t category);

// Adds an interval to the row of its code, appending a zeroed row the first
// time a code is met. An interval that does not fit a table that cannot
// grow is left out of it.
void REPORT_CodeTableAdd(ReportContext* report, FourCharCode code, int32_t minutes, int32_t distance,
                         const DecimalNumber* expense);
void REPORT_CodeTableFree(ReportContext* report);
