#pragma once
// When a window timer ticks next. The timer loop (timer_loop.h), which the
// Qt driver and the harness's virtual timers both run, asks this, so the
// program and its tests keep the same rules: one handler at a time, one
// overdue tick after a handler that blocked, no ticks made up for a span the
// timer was off, and second-phased timers that follow the wall clock through
// jumps without waiting them out.

#include <cstdint>

namespace zuno {

class Timer;

// The first instant after nowMs (epoch ms) that lies phaseMs past a whole
// wall-clock second: where a second-phased timer ticks next.
std::int64_t NextPhaseInstant(std::int64_t nowMs, int phaseMs);

// Wall and monotonic clocks disagreeing by more than this mean the wall
// clock was set (by hand, NTP, a resume): phased timers re-arm from it.
inline constexpr std::int64_t kWallJumpMs = 1000;

// A timer's switch and cadence as a driver last saw them.
struct TimerSetting {
  bool enabled = false;
  int intervalMs = 0;
  int phaseMs = -1;  // ms past the second, or -1 for a plain interval timer
};

// Whether a timer so set ticks at all: switched on, and phased or with an
// interval above 0 (an interval of 0 keeps a plain timer silent).
bool TimerRuns(const TimerSetting& s);

// Whether a change from `was` to `now` re-arms the timer's wait: switching
// it on, or a new cadence while it is on. Anything else leaves a running
// timer's count alone; a timer switched off just stops.
bool TimerRearms(const TimerSetting& was, const TimerSetting& now);

// What the timer is set to now.
TimerSetting SettingOf(const Timer& t);

// Takes in what the timer is set to now; true when that re-arms its wait.
bool TakeSetting(TimerSetting& seen, const Timer& t);

// One armed wait: the monotonic instant the driver wakes, and for a phased
// timer the wall-clock instant that wake stands for.
struct TimerWait {
  std::int64_t monoDue = 0;
  std::int64_t wallDue = 0;
};

// What a timer of this interval (ms) and phase (ms past the second, or -1
// for a plain interval timer) waits for when switched on now.
TimerWait ArmTimer(int intervalMs, int phaseMs, std::int64_t wallNow, std::int64_t monoNow);

struct TimerWake {
  bool tick = false;  // deliver a tick now
  TimerWait next;     // then wait for this
};

// The driver woke (at or after `armed.monoDue`; a handler may have kept it
// late). Decides whether this wake is a tick and what to wait for next; the
// next wait is armed before the tick's handler runs, so a handler that
// blocks past it gets exactly one overdue tick.
TimerWake WakeTimer(const TimerWait& armed, int intervalMs, int phaseMs, std::int64_t wallNow,
                    std::int64_t monoNow);

}  // namespace zuno
