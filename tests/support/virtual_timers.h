#pragma once
// Runs the window's timers in virtual time with the toolkit's rules: one
// handler at a time; a tick that fell due while a handler ran is delivered
// once afterwards, then the cadence resumes; ticks missed while a timer was
// off are not made up. The core's timer loop decides, as it does for the Qt
// driver; this only moves the clock's monotonic time to the loop's next
// wake-up and wakes it.

#include <cstdint>
#include <vector>

#include "core/form/controls.h"
#include "core/form/timer_loop.h"
#include "virtual_clock.h"

namespace zuno::test {

class VirtualTimers : private TimerDriver {
 public:
  VirtualTimers(VirtualClock& clock, Form& form, std::vector<Timer*> timers);

  // Starts counting for every enabled timer, from now (the window is shown).
  void Start() { loop_.Start(); }
  // Delivers every tick due in the next ms of passing time, then leaves the
  // clock there (or later, if a handler ran past it).
  void RunFor(std::int64_t ms) { RunForMono(clock_.MonoMs() + ms); }
  // Delivers the ticks already due (used while a modal box is open).
  void RunDue() { RunForMono(clock_.MonoMs()); }
  // Ticks delivered per timer since Start.
  long Ticks(const Timer& t) const { return loop_.Ticks(t); }
  void Stop() { loop_.Stop(); }

 private:
  void RunForMono(std::int64_t untilMono);
  TimerClocks ReadClocks() override { return {clock_.Ms(), clock_.MonoMs()}; }
  std::int64_t MonoMs() override { return clock_.MonoMs(); }
  // Nothing to arm: RunForMono asks the loop for its next wake-up each time.
  void WaitForNext() override {}

  VirtualClock& clock_;
  TimerLoop loop_;
  int depth_ = 0;
};

}  // namespace zuno::test
