// The chart screen's drawing: the collected series of a chart kind turned
// into one call of the chart engine, and the texts of its legend.
//
// The screen redraws the chart from the collected series on every draw
// event, so drawing must leave them as it found them, or the second
// picture would differ from the first: the percentages of the share kinds
// are worked out on a copy. Padding the daily series of the stacked bars
// to one length changes the series, but only once: a second padding finds
// nothing to do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "chart/chart.h"
#include "graphics/surface.h"
#include "machine/types.h"
#include "report/report.h"
#include "utils/decimal.h"

// The title font: bold large on a chart wider than 150 units, else bold.
constexpr uint32_t REPORT_CHART_TITLE_WIDE = 7;
constexpr uint32_t REPORT_CHART_TITLE_NARROW = 1;
constexpr int32_t REPORT_CHART_WIDE_TITLE_UNITS = 150;

// Room of the call's texts, each with its NUL: the subtitle of two short
// dates ("12/31/26 - 01/01/27"), the prefix of the money kinds.
constexpr uint16_t REPORT_CHART_SUBTITLE_SIZE = 40;
constexpr uint16_t REPORT_CHART_PREFIX_SIZE = 48;
// The longest list: title, title font, prefix and suffix, twenty pairs of
// date and value series, the closing 0.
constexpr size_t REPORT_CHART_ARGS_MAX = 4 + 4 + REPORT_CHART_SERIES_MAX * 6 + 1;

// A legend entry: "A. " and a name of at most 40 characters.
constexpr uint16_t REPORT_LEGEND_NAME_MAX = 40;
constexpr uint16_t REPORT_LEGEND_TEXT_SIZE = 3 + REPORT_LEGEND_NAME_MAX + 1;

// The engine's call for the report's chart. The list points into the call
// itself (its texts and copied values) and into the report's series, so the
// call stays where it was made and the report stays unchanged until the
// call is freed.
struct ReportChartCall {
  FourCharCode style;
  uint32_t options;
  char subtitle[REPORT_CHART_SUBTITLE_SIZE];
  char prefix[REPORT_CHART_PREFIX_SIZE];
  DecimalNumber* shares;  // MEM block: series 0 as percentages of its total; none for other kinds
  std::array<ChartArg, REPORT_CHART_ARGS_MAX> args;
  size_t argCount;  // with the closing 0
};

// Makes the call for report->kind on the surface (none: the screen) and
// the chart rectangle (none: the whole surface): style, options, title and
// title font, subtitle, prefix and suffix by kind, the series as the engine
// takes them. The daily series of the stacked bars are first padded to the
// longest with the following days at 0; one that cannot grow keeps its
// length. ERR_NONE; ERR_FAILED with no report or a kind that is no chart;
// ERR_MEM_NO_MEMORY when the percentages find no room. The call holds
// nothing to free after a failure.
ErrCode REPORT_ChartCallMake(ReportContext* report, const Surface* surface, const GfxRect* rect,
                             ReportChartCall* call);
void REPORT_ChartCallFree(ReportChartCall* call);

// The chart screen's one drawing of the chart into rect of the surface:
// REPORT_ChartCallMake, the engine, REPORT_ChartCallFree. Returns the
// first failure, of the call or of the engine (which refuses a surface of
// none with ERR_CHART_NO_SURFACE).
ErrCode REPORT_ChartDraw(ReportContext* report, Surface* surface, const GfxRect* rect);

// Legend entry i: the letter 'A' + i, ". ", and the name (at most 40
// characters) of the category (kinds by category) or of the account
// (every other kind) whose key legend entry i shows; a name that cannot be
// found is empty. size counts the NUL; returns the length. "" and 0 for an
// entry outside 0 to columnCount - 1.
uint16_t REPORT_ChartLegendText(const ReportContext* report, int16_t entry, char* out, uint16_t size);
