#pragma once
// Runs the window's timers in virtual time with the toolkit's rules: one
// handler at a time; a tick that fell due while a handler ran is delivered
// once afterwards, then the cadence resumes; ticks missed while a timer was
// off are not made up. Waits run on the clock's monotonic time; when to wake
// and whether to tick is decided by the same rule the Qt driver uses.

#include <cstdint>
#include <vector>

#include "core/form/controls.h"
#include "core/form/timer_step.h"
#include "virtual_clock.h"

namespace zuno::test {

class VirtualTimers {
 public:
  VirtualTimers(VirtualClock& clock, Form& form, std::vector<Timer*> timers);
  ~VirtualTimers();

  // Starts counting for every enabled timer, from now (the window is shown).
  void Start();
  // Delivers every tick due in the next ms of passing time, then leaves the
  // clock there (or later, if a handler ran past it).
  void RunFor(std::int64_t ms);
  // Delivers the ticks already due (used while a modal box is open).
  void RunDue() { RunForMono(clock_.MonoMs()); }
  // Ticks delivered per timer since Start.
  long Ticks(const Timer& t) const;
  void Stop() { running_ = false; }

 private:
  struct Slot {
    Timer* timer = nullptr;
    TimerSetting seen;
    TimerWait wait;
    long ticks = 0;
  };
  void RunForMono(std::int64_t untilMono);
  void Arm(Slot& s);
  void Observe(const Control& c);

  VirtualClock& clock_;
  Form& form_;
  std::vector<Slot> slots_;
  int subscription_ = 0;
  bool running_ = false;
  int depth_ = 0;
};

}  // namespace zuno::test
