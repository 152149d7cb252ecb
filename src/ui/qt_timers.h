#pragma once
// Drives the model's timers with one single-shot QTimer on the UI thread,
// armed for whichever timer is due first. When to wake and whether a wake is
// a tick is decided by the core's timer rule (core/form/timer_step.h),
// the same rule the test harness runs on: a tick that fell due while a
// handler ran is delivered once afterwards, then the cadence resumes, and
// second-phased timers follow wall-clock jumps. Timers due at the same
// instant tick in one wake-up, in the order given, as in the harness.

#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "core/form/controls.h"
#include "core/form/timer_step.h"

class QTimer;

namespace zuno::ui {

class QtTimers : public QObject {
  Q_OBJECT
 public:
  // The wall clock in epoch ms; the system's unless a test sets its own.
  using WallClock = std::function<std::int64_t()>;
  QtTimers(Form& form, std::vector<Timer*> timers, QObject* parent = nullptr, WallClock wall = {});
  ~QtTimers() override;

  // Counting starts now for every enabled timer (start-up has run and the
  // window is shown); from here on they follow the model.
  void Start();
  // No tick after this.
  void Stop();
  // Ticks delivered since Start.
  long Ticks(const Timer& t) const;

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
  void Fired();
  void WaitForNext();
  Slot* NextDue(std::uint64_t pass);
  std::int64_t MonoMs() const { return mono_.elapsed(); }
  // Both clocks, read as one: the wall clock as the timers see it is the
  // monotonic one plus an offset taken from the wall clock, so timers phased
  // to one wall instant are armed for one monotonic instant too (read one
  // after the other, the two differ by a millisecond now and then). The
  // offset follows the wall clock once they part by more than that: a slew
  // within milliseconds, a jump at once.
  struct Clocks {
    std::int64_t wall, mono;
  };
  Clocks Now();

  // How far apart reading the two clocks one after the other can put them.
  static constexpr std::int64_t kClockReadSpreadMs = 2;

  Form& form_;
  std::deque<Slot> slots_;
  QTimer* wake_ = nullptr;
  std::uint64_t passes_ = 0;
  int subscription_ = 0;
  bool running_ = false;
  QElapsedTimer mono_;
  WallClock wall_;
  std::int64_t offset_ = 0;  // wall minus monotonic, as last taken
  bool offsetTaken_ = false;
};

}  // namespace zuno::ui
