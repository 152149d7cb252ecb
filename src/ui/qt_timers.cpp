#include "ui/qt_timers.h"

#include <QDateTime>
#include <QTimer>
#include <utility>

namespace zuno::ui {

QtTimers::QtTimers(Form& form, std::vector<Timer*> timers, QObject* parent, WallClock wall)
    : QObject(parent), form_(form), wall_(std::move(wall)) {
  if (!wall_) wall_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
  mono_.start();
  for (Timer* t : timers) {
    Slot& s = slots_.emplace_back();
    s.timer = t;
    s.qt = new QTimer(this);
    s.qt->setTimerType(Qt::PreciseTimer);
    s.qt->setSingleShot(true);
    connect(s.qt, &QTimer::timeout, this, [this, &s] { Fired(s); });
  }
  subscription_ = form_.Subscribe([this](const Control& c) { Observe(c); });
}

QtTimers::~QtTimers() { form_.Unsubscribe(subscription_); }

void QtTimers::Start() {
  running_ = true;
  for (Slot& s : slots_) {
    s.seen = SettingOf(*s.timer);
    Arm(s);
  }
}

void QtTimers::Stop() {
  running_ = false;
  for (Slot& s : slots_) s.qt->stop();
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
    const bool rearm = TakeSetting(s.seen, *s.timer);
    if (!s.seen.enabled)
      s.qt->stop();
    else if (rearm)
      Arm(s);
  }
}

void QtTimers::Arm(Slot& s) {
  s.qt->stop();
  if (!running_ || !TimerRuns(s.seen)) return;
  s.wait = ArmTimer(s.seen.intervalMs, s.seen.phaseMs, wall_(), MonoMs());
  Wait(s);
}

void QtTimers::Wait(Slot& s) {
  const std::int64_t left = s.wait.monoDue - MonoMs();
  s.qt->start(static_cast<int>(left > 0 ? left : 0));
}

void QtTimers::Fired(Slot& s) {
  if (!running_ || !s.seen.enabled) return;
  const TimerWake wake =
      WakeTimer(s.wait, s.seen.intervalMs, s.seen.phaseMs, wall_(), MonoMs());
  s.wait = wake.next;
  // Armed before the handler runs: a handler that blocks past the next
  // instant gets exactly one overdue tick, then the cadence resumes.
  Wait(s);
  if (!wake.tick) return;
  ++s.ticks;
  if (s.timer->tick) s.timer->tick();
}

}  // namespace zuno::ui
