#pragma once
// Drives the model's timers with one single-shot QTimer on the UI thread,
// armed for the core's timer loop's next wake-up (core/form/timer_loop.h),
// the same loop the test harness runs in virtual time: a tick that fell due
// while a handler ran is delivered once afterwards, then the cadence
// resumes; second-phased timers follow wall-clock jumps; timers due at the
// same instant tick in one wake-up, in the order given. This driver owns
// only the QTimer and the clocks.

#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/form/controls.h"
#include "core/form/timer_loop.h"

class QTimer;

namespace zuno::ui {

class QtTimers : public QObject, private TimerDriver {
  Q_OBJECT
 public:
  // The wall clock in epoch ms; the system's unless a test sets its own.
  using WallClock = std::function<std::int64_t()>;
  QtTimers(Form& form, std::vector<Timer*> timers, QObject* parent = nullptr, WallClock wall = {});
  ~QtTimers() override;

  // Counting starts now for every enabled timer (start-up has run and the
  // window is shown); from here on they follow the model.
  void Start() { loop_.Start(); }
  // No tick after this.
  void Stop() { loop_.Stop(); }
  // Ticks delivered since Start.
  long Ticks(const Timer& t) const { return loop_.Ticks(t); }

 private:
  void WaitForNext() override;
  std::int64_t MonoMs() override { return mono_.elapsed(); }
  // Both clocks, read as one: the wall clock as the timers see it is the
  // monotonic one plus an offset taken from the wall clock, so timers phased
  // to one wall instant are armed for one monotonic instant too (read one
  // after the other, the two differ by a millisecond now and then). The
  // offset follows the wall clock once they part by more than that: a slew
  // within milliseconds, a jump at once.
  TimerClocks ReadClocks() override;

  // How far apart reading the two clocks one after the other can put them.
  static constexpr std::int64_t kClockReadSpreadMs = 2;

  QElapsedTimer mono_;
  WallClock wall_;
  std::int64_t offset_ = 0;  // wall minus monotonic, as last taken
  bool offsetTaken_ = false;
  QTimer* wake_ = nullptr;
  TimerLoop loop_;
};

}  // namespace zuno::ui
