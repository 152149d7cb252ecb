#include "core/form/timer_step.h"

#include "core/form/controls.h"

namespace zuno {

std::int64_t NextPhaseInstant(std::int64_t nowMs, int phaseMs) {
  std::int64_t next = (nowMs / 1000) * 1000 + phaseMs;
  while (next <= nowMs) next += 1000;
  return next;
}

bool TimerRuns(const TimerSetting& s) { return s.enabled && (s.intervalMs > 0 || s.phaseMs >= 0); }

bool TimerRearms(const TimerSetting& was, const TimerSetting& now) {
  return now.enabled && (!was.enabled || now.intervalMs != was.intervalMs || now.phaseMs != was.phaseMs);
}

TimerSetting SettingOf(const Timer& t) { return {t.Enabled(), t.Interval(), t.SecondPhaseMs()}; }

bool TakeSetting(TimerSetting& seen, const Timer& t) {
  const TimerSetting now = SettingOf(t);
  const bool rearm = TimerRearms(seen, now);
  seen = now;
  return rearm;
}

TimerWait ArmTimer(int intervalMs, int phaseMs, std::int64_t wallNow, std::int64_t monoNow) {
  if (phaseMs < 0) return {monoNow + intervalMs, wallNow + intervalMs};
  const std::int64_t wallDue = NextPhaseInstant(wallNow, phaseMs);
  return {monoNow + (wallDue - wallNow), wallDue};
}

TimerWake WakeTimer(const TimerWait& armed, int intervalMs, int phaseMs, std::int64_t wallNow,
                    std::int64_t monoNow) {
  if (phaseMs < 0) {
    // A late tick is delivered once; the next one follows a full interval on.
    std::int64_t next = armed.monoDue + intervalMs;
    if (next <= monoNow) next = monoNow + intervalMs;
    return {true, {next, wallNow + (next - monoNow)}};
  }
  // How far the wall clock moved against the monotonic one since arming.
  const std::int64_t drift = (wallNow - armed.wallDue) - (monoNow - armed.monoDue);
  const bool jumped = drift > kWallJumpMs || drift < -kWallJumpMs;
  if (!jumped && wallNow < armed.wallDue) {
    // Woke a hair early (the two clocks tick apart): wait out the rest.
    return {false, {monoNow + (armed.wallDue - wallNow), armed.wallDue}};
  }
  // Due, overdue, or the wall clock was set: tick now, for the second the
  // wall clock shows, and follow the wall clock from here.
  return {true, ArmTimer(intervalMs, phaseMs, wallNow, monoNow)};
}

}  // namespace zuno
