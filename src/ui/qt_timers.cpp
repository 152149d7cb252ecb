#include "ui/qt_timers.h"

#include <QDateTime>
#include <QTimer>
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
  if (!TimerRuns(s.seen)) return;
  const Clocks now = Now();
  s.wait = ArmTimer(s.seen.intervalMs, s.seen.phaseMs, now.wall, now.mono);
}

QtTimers::Clocks QtTimers::Now() {
  // The wall clock read first, the monotonic one after it, both in whole ms:
  // this offset is never above the true one (by the monotonic read's
  // rounding, 1 ms, and by any pause between the reads at most). So the
  // wall time made from it is never ahead, and a phased tick never comes
  // before its instant; raised whenever a read allows, it stays within a
  // ms or two behind.
  const std::int64_t wall = wall_();
  const std::int64_t mono = MonoMs();
  const std::int64_t offset = wall - mono - 1;
  // Lower only by more than a read's spread: the wall clock was set back.
  if (!offsetTaken_ || offset > offset_ || offset < offset_ - kClockReadSpreadMs) {
    offset_ = offset;
    offsetTaken_ = true;
  }
  return {mono + offset_, mono};
}

// The next timer to deliver to in this wake-up: the first given among those due.
QtTimers::Slot* QtTimers::NextDue(std::uint64_t pass) {
  const std::int64_t now = MonoMs();
  for (Slot& s : slots_)
    if (TimerRuns(s.seen) && s.pass != pass && s.wait.monoDue <= now) return &s;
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
  while (running_) {
    Slot* s = NextDue(pass);
    if (!s) break;
    s->pass = pass;
    const Clocks now = Now();
    const TimerWake wake = WakeTimer(s->wait, s->seen.intervalMs, s->seen.phaseMs, now.wall, now.mono);
    s->wait = wake.next;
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
