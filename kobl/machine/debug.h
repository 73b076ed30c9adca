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

// Follows the key sequence that toggles debug mode; returns the debug
// level now in force (0 when debug mode is off).
uint16_t DBG_SetMode(char key, const char* sequence, int32_t level);
