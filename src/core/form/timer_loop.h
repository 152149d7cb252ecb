#pragma once
// The loop around the timer rule (timer_step.h) that both drivers run: the
// Qt one on a QTimer and real clocks, the harness's in virtual time. It
// follows the timers' settings through the form, arms and wakes them, and
// says when it wants to wake next; a driver only waits for that instant and
// calls Wake. Timers due together tick in one wake-up, in the order given,
// and each timer at most once per wake-up, so a 1 ms timer whose handler is
// slow still lets the event loop run between its ticks.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/form/controls.h"
#include "core/form/timer_step.h"

namespace zuno {

// Both clocks read as one: the wall clock in epoch ms, the monotonic in ms.
struct TimerClocks {
  std::int64_t wall = 0;
  std::int64_t mono = 0;
};

// What a timer loop needs from the driver that runs it.
class TimerDriver {
 public:
  virtual ~TimerDriver() = default;
  // Both clocks, for arming and waking a timer.
  virtual TimerClocks ReadClocks() = 0;
  // The monotonic clock alone, for telling which timers are due.
  virtual std::int64_t MonoMs() = 0;
  // The loop's next wake-up may have moved (or there is none): wait afresh.
  virtual void WaitForNext() = 0;
};

class TimerLoop {
 public:
  TimerLoop(TimerDriver& driver, Form& form, std::vector<Timer*> timers);
  ~TimerLoop();
  TimerLoop(const TimerLoop&) = delete;
  TimerLoop& operator=(const TimerLoop&) = delete;

  // Counting starts now for every enabled timer; from here on they follow
  // the model.
  void Start();
  // No tick after this, not even from a wake-up under way.
  void Stop();
  bool Running() const { return running_; }
  // Ticks delivered since Start.
  long Ticks(const Timer& t) const;

  // The monotonic instant to wake at next; none while stopped or while no
  // timer runs. At or before now when a timer is overdue.
  std::optional<std::int64_t> NextWake() const;
  // One wake-up: delivers to each timer due, in the order given, at most
  // once. May be entered again from a handler (a modal box runs the event
  // loop): that is a wake-up of its own.
  void Wake();

 private:
  struct Slot {
    Timer* timer = nullptr;
    TimerSetting seen;
    TimerWait wait;
    long ticks = 0;
    std::uint64_t pass = 0;  // the last wake-up that delivered to it
  };
  void Observe(const Control& c);
  void Arm(Slot& s);
  Slot* NextDue(std::uint64_t pass);

  TimerDriver& driver_;
  Form& form_;
  std::vector<Slot> slots_;
  std::uint64_t passes_ = 0;
  int subscription_ = 0;
  bool running_ = false;
};

}  // namespace zuno
