// The event queue between the backends and the window procedure, the
// periodic timers, and the state of keys and pen as the events report it.
#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <iterator>

#include "plat/backend.h"

namespace {

struct Timer {
  uint32_t id;
  uint32_t period;
  uint32_t due;     // in ticks
  bool running;
  bool waiting;     // its event is in the queue and not yet dispatched
};

struct EventState {
  std::deque<PlatEvent> queue;
  std::array<Timer, 8> timers{};
  std::array<bool, 256> keysDown{};
  bool penDown = false;
  int32_t penX = 0, penY = 0;
  PlatWindowProc proc = nullptr;
  size_t roundLeft = 0;  // events at the queue's front that the current dispatch still owes
};

EventState g_events;

bool TimerDue(const Timer& timer, uint32_t now) {
  return timer.running && !timer.waiting && int32_t(now - timer.due) >= 0;
}

void TrackInput(const PlatEvent& event) {
  switch (event.kind) {
    case PLAT_EV_KEY_DOWN:
    case PLAT_EV_KEY_UP:
      if (event.key < g_events.keysDown.size()) g_events.keysDown[event.key] = event.kind == PLAT_EV_KEY_DOWN;
      break;
    case PLAT_EV_PEN_DOWN:
    case PLAT_EV_PEN_MOVE:
    case PLAT_EV_PEN_UP:
      g_events.penDown = event.kind != PLAT_EV_PEN_UP;
      g_events.penX = event.x;
      g_events.penY = event.y;
      break;
    case PLAT_EV_FOCUS_LOST:
      g_events.keysDown.fill(false);
      break;
    default:
      break;
  }
}

// Queues one event for every timer that is due; its next period counts from now.
void QueueDueTimers() {
  const uint32_t now = PLAT_Ticks();
  for (Timer& timer : g_events.timers) {
    if (!TimerDue(timer, now)) continue;
    timer.waiting = true;
    timer.due = now + timer.period;
    PlatEvent event{};
    event.kind = PLAT_EV_TIMER;
    event.key = timer.id;
    g_events.queue.push_back(event);
  }
}

Timer* FindTimer(uint32_t id) {
  for (Timer& timer : g_events.timers) {
    if (timer.running && timer.id == id) return &timer;
  }
  return nullptr;
}

constexpr const char* kKindNames[] = {"pen-down", "pen-move", "pen-up", "right-up", "key-down", "key-up",
                                      "char",     "focus",    "blur",   "minimise", "size",     "paint",
                                      "close",    "timer",    "restore"};
static_assert(std::size(kKindNames) == PLAT_EV_RESTORED + 1);

// One line per event of a headless run with --verbose: what a script's
// input did, for its tests to compare.
void Trace(const PlatEvent& event) {
  if (!PLAT_IsHeadless() || !PLAT_Verbose()) return;
  std::fprintf(stderr, "%s: event %s", PLAT_ProgramName(), kKindNames[event.kind]);
  switch (event.kind) {
    case PLAT_EV_PEN_DOWN:
    case PLAT_EV_PEN_MOVE:
    case PLAT_EV_PEN_UP:
    case PLAT_EV_RIGHT_UP:
    case PLAT_EV_SIZE_CHANGED: std::fprintf(stderr, " %d %d", int(event.x), int(event.y)); break;
    case PLAT_EV_KEY_DOWN:
    case PLAT_EV_KEY_UP:
    case PLAT_EV_CHAR:
    case PLAT_EV_TIMER: std::fprintf(stderr, " %u", unsigned(event.key)); break;
    default: break;
  }
  if (event.modifiers) std::fprintf(stderr, " mod %u", unsigned(event.modifiers));
  if (event.doubleTap) std::fprintf(stderr, " double");
  std::fputc('\n', stderr);
}

void Dispatch(const PlatEvent& event) {
  Trace(event);
  if (event.kind == PLAT_EV_TIMER) {
    if (Timer* timer = FindTimer(event.key)) timer->waiting = false;
  }
  if (g_events.proc) g_events.proc(event);
}

}  // namespace

void PLAT_EventQueue(const PlatEvent& event) {
  TrackInput(event);
  g_events.queue.push_back(event);
}

void PLAT_EventPost(const PlatEvent& event) { PLAT_EventQueue(event); }

bool PLAT_EventWaiting() { return !g_events.queue.empty(); }

void PLAT_EventReset() {
  const PlatWindowProc proc = g_events.proc;
  g_events = EventState{};
  g_events.proc = proc;
}

void PLAT_WindowProcSet(PlatWindowProc proc) { g_events.proc = proc; }

int PLAT_EventDispatch() {
  PLAT_Backend().pump(0);
  QueueDueTimers();
  // Events that the window procedure posts wait for the next round. A
  // procedure that dispatches on its own (a modal loop) takes the rest of
  // the round, and a timer it stops takes its tick out of it.
  g_events.roundLeft = g_events.queue.size();
  int count = 0;
  while (g_events.roundLeft > 0) {
    --g_events.roundLeft;
    const PlatEvent event = g_events.queue.front();
    g_events.queue.pop_front();
    Dispatch(event);
    ++count;
  }
  PLAT_ScreenFlush();
  return count;
}

void PLAT_EventWait(uint32_t ms) {
  PLAT_ScreenFlush();
  if (PLAT_EventWaiting()) return;
  PLAT_Backend().pump(std::min(ms, PLAT_TimerNextDue()));
}

uint32_t PLAT_TimerNextDue() {
  const uint32_t now = PLAT_Ticks();
  uint32_t next = UINT32_MAX;
  for (const Timer& timer : g_events.timers) {
    if (!timer.running || timer.waiting) continue;
    const int32_t left = int32_t(timer.due - now);
    next = std::min(next, left <= 0 ? 0u : uint32_t(left));
  }
  return next;
}

void PLAT_TimerStart(uint32_t id, uint32_t periodMs) {
  Timer* timer = FindTimer(id);
  if (!timer) {
    auto free = std::find_if(g_events.timers.begin(), g_events.timers.end(),
                             [](const Timer& t) { return !t.running; });
    if (free == g_events.timers.end()) return;
    timer = &*free;
  }
  // A tick that is still waiting stays the only one until it is dispatched.
  const uint32_t period = std::max(periodMs, 1u);
  *timer = Timer{id, period, PLAT_Ticks() + period, true, timer->running && timer->waiting};
}

void PLAT_TimerStop(uint32_t id) {
  if (Timer* timer = FindTimer(id)) *timer = Timer{};
  const auto isTick = [id](const PlatEvent& e) { return e.kind == PLAT_EV_TIMER && e.key == id; };
  const auto roundEnd = g_events.queue.begin() + std::ptrdiff_t(g_events.roundLeft);
  g_events.roundLeft -= size_t(std::count_if(g_events.queue.begin(), roundEnd, isTick));
  std::erase_if(g_events.queue, isTick);
}

bool PLAT_KeyIsDown(uint32_t virtualKey) {
  return virtualKey < g_events.keysDown.size() && g_events.keysDown[virtualKey];
}

bool PLAT_CapsLockIsOn() { return PLAT_Backend().capsLockIsOn(); }

bool PLAT_PenIsDown(int32_t* x, int32_t* y) {
  if (x) *x = g_events.penX;
  if (y) *y = g_events.penY;
  return g_events.penDown;
}
