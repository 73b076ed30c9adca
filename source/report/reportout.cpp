/*
 * Collects small writes in a buffer and hands them to the file when it is full or flushed.
 * bufferAt is the file position of the buffer's first byte, so the position of the next byte is
 * known without asking the file.
 */
#include "report/reportout.h"

#include <algorithm>
#include <cstring>

void REPORT_OutStart(ReportOut* out, FileRef* file) {
  out->file = file;
  out->bufferAt = FILE_Tell(file);
  out->used = 0;
}

void REPORT_OutFlush(ReportOut* out) {
  if (out->used == 0) return;
  if (out->file) FILE_Write(out->file, out->bytes, out->used);
  // Advances even without a file, so positions go on counting as if the bytes had been written.
  out->bufferAt += out->used;
  out->used = 0;
}

void REPORT_OutBytes(ReportOut* out, const char* bytes, size_t count) {
  while (count > 0) {
    if (out->used == REPORT_OUT_BUFFER) REPORT_OutFlush(out);
    const size_t room = std::min<size_t>(count, REPORT_OUT_BUFFER - out->used);
    std::memcpy(out->bytes + out->used, bytes, room);
    out->used = uint16_t(out->used + room);
    bytes += room;
    count -= room;
  }
}

void REPORT_OutText(ReportOut* out, const char* text) {
  if (text) REPORT_OutBytes(out, text, std::strlen(text));
}

void REPORT_OutByte(ReportOut* out, char byte) { REPORT_OutBytes(out, &byte, 1); }

int32_t REPORT_OutPosition(const ReportOut* out) { return out->bufferAt + out->used; }

void REPORT_OutOverwrite(ReportOut* out, int32_t at, const char* bytes, size_t count) {
  // The bytes to replace may still be in the buffer, so they must reach the file first. After that
  // bufferAt is the end of the text, where the last seek returns.
  REPORT_OutFlush(out);
  if (!out->file || at < 0) return;
  FILE_Seek(out->file, at, 0);
  FILE_Write(out->file, bytes, int32_t(count));
  FILE_Seek(out->file, out->bufferAt, 0);
}

void REPORT_OutClose(ReportOut* out) {
  REPORT_OutFlush(out);
  FILE_Close(&out->file);
}

void REPORT_OutFormatArgs(ReportOut* out, const char* format, const StrArg* args, size_t count) {
  char piece[REPORT_TEXT_SIZE];
  const uint16_t length = STR_FormatArgs(piece, REPORT_TEXT_SIZE - 1, format, args, count);
  REPORT_OutBytes(out, piece, length);
}
