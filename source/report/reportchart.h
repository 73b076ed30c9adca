// Collecting the series of the chart kinds (6 to 25) while the report
// walks the log once per account. Values stay DecimalNumbers, so money
// keeps its decimals. The per-account rounding and minimum per bill of the
// text reports do not apply: income is computed per interval from the
// billed hours (raised to the minimum per task).
//
// lastTime of the context is the start of the first interval of the range
// that passes the filter, whatever its account, and then, in the per-day
// charts of hours and income, the start of the account's latest interval:
// every account's daily series thus starts on the same day, and the days
// between an account's intervals are filled with zeros.
#pragma once

#include <cstdint>

#include "report/report.h"

// The kind's items are categories (not accounts or days).
bool REPORT_ChartByCategory(uint16_t kind);

// Pass p (1 to N) of a chart kind, on the account at index p - 1.
void REPORT_ChartPass(ReportContext* report, int32_t pass);

// The step of the chart kinds for LOG_ForEachInterval: passValue is the ID
// of the account of the pass, passPointer the ReportContext.
void REPORT_EntryChart(TimeSecs start, TimeSecs end, uint32_t accountId, const DecimalNumber* expense,
                       int32_t distance, FourCharCode code, const char* note, int32_t passValue,
                       void* passPointer);

// Adds the value to the item of that key in the series of that key; a new
// series when fewer than REPORT_CHART_SERIES_MAX exist, else the last one,
// which thus takes every further series. itemKeyed: the legend lists the
// items of the series (charts by account or category), else the series
// (per-day charts); it stops at REPORT_CHART_SERIES_MAX entries. 0, or -1
// when memory runs out or the series is full: the value is dropped.
int16_t REPORT_ChartAdd(ReportContext* report, int32_t seriesKey, const DecimalNumber* value, int32_t itemKey,
                        bool itemKeyed);

// Frees the value and key arrays of every series and empties the dataset.
void REPORT_ChartFree(ReportContext* report);
