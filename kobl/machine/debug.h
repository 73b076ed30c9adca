// Debug output: one formatted line at a time to a selectable channel.
// Lower-case channel codes print only while debug mode is on.
#pragma once

#include <cstddef>

#include "machine/strformat.h"
#include "machine/types.h"

constexpr uint16_t DBG_STATE_KEY = 0xF800;

ErrCode DBG_Init();
void DBG_Shutdown();

// Describes a channel, named by its code or by its index (0 Null, 1 Screen,
// 2 Text File, 3 Reporter, 4 MessageBox); every output may be null.
ErrCode DBG_ChannelInfo(FourCharCode channel, FourCharCode* code, const char** name,
                        const char** description, int16_t* columns, int16_t* rows,
                        int16_t* capability);

// Channel 0 is the current channel. A negative line is the one below the
// last line written.
ErrCode DBG_PrintArgs(FourCharCode channel, int16_t column, int16_t startVolume, int16_t line,
                      const char* format, const StrArg* args, size_t count);

template <typename... Args>
ErrCode DBG_Print(FourCharCode channel, int16_t column, int16_t startVolume, int16_t line,
                  const char* format, Args... args) {
  static_assert(sizeof...(Args) <= 8, "a debug line takes at most eight arguments");
  const StrArg list[] = {StrArg(args)..., StrArg(nullptr)};
  return DBG_PrintArgs(channel, column, startVolume, line, format, list, sizeof...(Args));
}

// A channel served by a layer above this one (the file layer writes the
// 'TEXT' channel): it receives the formatted line, the start volume, the
// line number and the last line number written, and returns the result of
// the print. A null sink drops the channel's lines again. The sink is kept
// in the debug state, so it is set while the debug module runs.
using DbgSink = ErrCode (*)(const char* text, int16_t startVolume, int16_t line, int16_t lastLine);
void DBG_SinkSet(FourCharCode channel, DbgSink sink);

// The 'SCRN' channel, served by text drawing: the text, its column and the
// screen line it goes on, already resolved (a negative line has become the
// one below the last, wrapping to the top below the channel's rows).
using DbgScreenSink = ErrCode (*)(const char* text, int16_t column, int16_t line);
void DBG_ScreenSinkSet(DbgScreenSink sink);

// Follows the key sequence that toggles debug mode; returns the debug
// level now in force (0 when debug mode is off).
uint16_t DBG_SetMode(char key, const char* sequence, int32_t level);
