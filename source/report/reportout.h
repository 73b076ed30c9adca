// The work file of a report behind a write buffer of REPORT_OUT_BUFFER
// bytes. A report is made of many small pieces; written one by one they
// would cost a system call each. The buffer is bounded, so the report text
// is still never held in memory as a whole.
//
// Write failures are not reported: a report written to a full volume goes
// on and the viewer shows what reached the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/strformat.h"
#include "report/report.h"

// Starts writing at the file's current position.
void REPORT_OutStart(ReportOut* out, FileRef* file);
void REPORT_OutBytes(ReportOut* out, const char* bytes, size_t count);
void REPORT_OutText(ReportOut* out, const char* text);  // null writes nothing
void REPORT_OutByte(ReportOut* out, char byte);
// The file position the next byte goes to.
int32_t REPORT_OutPosition(const ReportOut* out);
// Writes what is buffered to the file.
void REPORT_OutFlush(ReportOut* out);
// Replaces bytes already written at a position before the current one;
// writing then goes on at the end.
void REPORT_OutOverwrite(ReportOut* out, int32_t at, const char* bytes, size_t count);
// Flushes and closes the file; clears out->file.
void REPORT_OutClose(ReportOut* out);

// A piece formatted with STR_Format into a REPORT_TEXT_SIZE buffer (longer
// text is cut), then written.
void REPORT_OutFormatArgs(ReportOut* out, const char* format, const StrArg* args, size_t count);
template <typename... Args>
void REPORT_OutFormat(ReportOut* out, const char* format, Args... args) {
  const StrArg list[] = {StrArg(args)..., StrArg(nullptr)};
  REPORT_OutFormatArgs(out, format, list, sizeof...(Args));
}
