#include "ui/qt_timers.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <utility>

namespace zuno::ui {

QtTimers::QtTimers(Form& form, std::vector<Timer*> timers, QObject* parent, WallClock wall)
    : QObject(parent), form_(form), wall_(std::move(wall)) {
  if (!wall_) wall_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
  mono_.start();
  for (Timer* t : timers) slots_.emplace_back().timer = t;
  wake_ = new QTimer(this);
  wake_->setTimerType(Qt::PreciseTimer);
  wake_->setSingleShot(true);
  connect(wake_, &QTimer::timeout, this, &QtTimers::Fired);
  subscription_ = form_.Subscribe([this](const Control& c) { Observe(c); });
}

QtTimers::~QtTimers() { form_.Unsubscribe(subscription_); }

void QtTimers::Start() {
  running_ = true;
  for (Slot& s : slots_) {
    s.seen = SettingOf(*s.timer);
    Arm(s);
  }
  WaitForNext();
}

void QtTimers::Stop() {
  running_ = false;
  wake_->stop();
}

long QtTimers::Ticks(const Timer& t) const {
  for (const Slot& s : slots_)
    if (s.timer == &t) return s.ticks;
  return 0;
}

void QtTimers::Observe(const Control& c) {
  if (!running_) return;
  for (Slot& s : slots_) {
    if (s.timer != &c) continue;
    if (TakeSetting(s.seen, *s.timer)) Arm(s);
    WaitForNext();
  }
}

void QtTimers::Arm(Slot& s) {
  if (TimerRuns(s.seen)) s.wait = ArmTimer(s.seen.intervalMs, s.seen.phaseMs, wall_(), MonoMs());
}

// The next timer to deliver to in this wake-up: the first given among those
// due. A phased timer is due with another phased one that is due for the
// same wall-clock instant: the two clocks are read a millisecond apart, and
// that must not put the later given first.
QtTimers::Slot* QtTimers::NextDue(std::uint64_t pass) {
  const std::int64_t now = MonoMs();
  std::int64_t wallDue = std::numeric_limits<std::int64_t>::min();
  for (const Slot& s : slots_)
    if (TimerRuns(s.seen) && s.pass != pass && s.seen.phaseMs >= 0 && s.wait.monoDue <= now)
      wallDue = std::max(wallDue, s.wait.wallDue);
  for (Slot& s : slots_) {
    if (!TimerRuns(s.seen) || s.pass == pass) continue;
    if (s.wait.monoDue <= now || (s.seen.phaseMs >= 0 && s.wait.wallDue <= wallDue)) return &s;
  }
  return nullptr;
}

void QtTimers::WaitForNext() {
  const Slot* next = nullptr;
  for (const Slot& s : slots_)
    if (TimerRuns(s.seen) && (!next || s.wait.monoDue < next->wait.monoDue)) next = &s;
  if (!running_ || !next) return wake_->stop();
  const std::int64_t left = next->wait.monoDue - MonoMs();
  wake_->start(static_cast<int>(left > 0 ? left : 0));
}

void QtTimers::Fired() {
  // Each timer at most once per wake-up, so a 1 ms timer whose handler is
  // slow still lets the event loop run between its ticks.
  const std::uint64_t pass = ++passes_;
  // A phased timer that woke a hair early waits on; those given after it
  // for the same instant wait with it, so they still tick after it.
  const TimerWait* waiting = nullptr;
  while (running_) {
    Slot* s = NextDue(pass);
    if (!s) break;
    s->pass = pass;
    if (waiting && s->seen.phaseMs >= 0 && s->wait.wallDue >= waiting->wallDue) {
      s->wait.monoDue = waiting->monoDue;
      continue;
    }
    const TimerWake wake =
        WakeTimer(s->wait, s->seen.intervalMs, s->seen.phaseMs, wall_(), MonoMs());
    s->wait = wake.next;
    if (!wake.tick && s->seen.phaseMs >= 0 && !waiting) waiting = &s->wait;
    // Armed before the handler runs: a handler that blocks past the next
    // instant gets exactly one overdue tick, then the cadence resumes.
    WaitForNext();
    if (!wake.tick) continue;
    ++s->ticks;
    if (s->timer->tick) s->timer->tick();
  }
  WaitForNext();
}

}  // namespace zuno::ui
