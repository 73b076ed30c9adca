// The clock: the system's local time and monotonic milliseconds, or the
// settable clock of the headless backend, which moves only when advanced.
// A start time (--now) shifts the local time; it then runs on from there.
#include <time.h>

#include <cerrno>

#include "plat/backend.h"

namespace {

constexpr uint64_t kFileTimePerMs = 10000;

struct ClockState {
  bool settable = false;
  uint64_t settableTicks = 0;     // milliseconds the settable clock has run
  bool shifted = false;           // local time = base + ticks since baseTicks
  uint64_t baseFileTime = 0;
  uint64_t baseTicks = 0;
};

ClockState g_clock;

uint64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

uint64_t TicksNow() { return g_clock.settable ? g_clock.settableTicks : MonotonicMs(); }

PlatCalendar SystemLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return PlatCalendar{uint16_t(local.tm_year + 1900), uint16_t(local.tm_mon + 1),
                      uint16_t(local.tm_wday),        uint16_t(local.tm_mday),
                      uint16_t(local.tm_hour),        uint16_t(local.tm_min),
                      uint16_t(local.tm_sec > 59 ? 59 : local.tm_sec),
                      uint16_t(now.tv_nsec / 1000000)};
}

void SetBase(const PlatCalendar& cal) {
  uint64_t fileTime = 0;
  if (!PLAT_CalendarToFileTime(cal, &fileTime)) return;
  g_clock.shifted = true;
  g_clock.baseFileTime = fileTime;
  g_clock.baseTicks = TicksNow();
}

}  // namespace

void PLAT_ClockStart(bool settable, const PlatCalendar* start) {
  g_clock = ClockState{};
  g_clock.settable = settable;
  // The settable clock starts at the given moment, or at the real time.
  if (start) {
    SetBase(*start);
  } else if (settable) {
    SetBase(SystemLocalTime());
  }
}

void PLAT_ClockLocal(PlatCalendar* out) {
  if (!out) return;
  if (!g_clock.shifted) {
    *out = SystemLocalTime();
    return;
  }
  const uint64_t elapsed = TicksNow() - g_clock.baseTicks;
  if (!PLAT_FileTimeToCalendar(g_clock.baseFileTime + elapsed * kFileTimePerMs, out)) {
    *out = SystemLocalTime();
  }
}

uint32_t PLAT_Ticks() { return uint32_t(TicksNow()); }

void PLAT_Sleep(uint32_t ms) {
  if (g_clock.settable) {
    g_clock.settableTicks += ms;
    return;
  }
  timespec pause{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

bool PLAT_ClockIsSettable() { return g_clock.settable; }

void PLAT_ClockSet(const PlatCalendar& cal) {
  if (g_clock.settable) SetBase(cal);
}

void PLAT_ClockAdvance(uint32_t ms) {
  if (g_clock.settable) g_clock.settableTicks += ms;
}
