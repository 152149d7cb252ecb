#pragma once
// Runs the window's timers in virtual time with the toolkit's rules: one
// handler at a time; a tick that fell due while a handler ran is delivered
// once afterwards, then the cadence resumes; ticks missed while a timer was
// off are not made up.

#include <cstdint>
#include <vector>

#include "core/app/controls.h"
#include "virtual_clock.h"

namespace zuno::test {

class VirtualTimers {
 public:
  VirtualTimers(VirtualClock& clock, Form& form, std::vector<Timer*> timers);
  ~VirtualTimers();

  // Starts counting for every enabled timer, from now (the window is shown).
  void Start();
  // Delivers every tick due up to clock + ms, then leaves the clock there
  // (or later, if a handler ran past it).
  void RunFor(std::int64_t ms);
  void RunUntil(std::int64_t ms);
  // Delivers the ticks already due (used while a modal box is open).
  void RunDue() { RunUntil(clock_.Ms()); }
  // Ticks delivered per timer since Start.
  long Ticks(const Timer& t) const;
  void Stop() { running_ = false; }

 private:
  struct Slot {
    Timer* timer;
    bool enabled = false;
    int interval = 0;
    std::int64_t due = 0;
    long ticks = 0;
  };
  std::int64_t FirstDue(const Slot& s, std::int64_t from) const;
  void Observe(const Control& c);

  VirtualClock& clock_;
  Form& form_;
  std::vector<Slot> slots_;
  int subscription_ = 0;
  bool running_ = false;
  int depth_ = 0;
};

}  // namespace zuno::test
