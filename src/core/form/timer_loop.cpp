#include "core/form/timer_loop.h"

namespace zuno {

TimerLoop::TimerLoop(TimerDriver& driver, Form& form, std::vector<Timer*> timers) : driver_(driver), form_(form) {
  for (Timer* t : timers) slots_.emplace_back().timer = t;
  subscription_ = form_.Subscribe([this](const Control& c) { Observe(c); });
}

TimerLoop::~TimerLoop() { form_.Unsubscribe(subscription_); }

void TimerLoop::Start() {
  running_ = true;
  for (Slot& s : slots_) {
    s.seen = SettingOf(*s.timer);
    Arm(s);
  }
  driver_.WaitForNext();
}

void TimerLoop::Stop() {
  running_ = false;
  driver_.WaitForNext();
}

long TimerLoop::Ticks(const Timer& t) const {
  for (const Slot& s : slots_)
    if (s.timer == &t) return s.ticks;
  return 0;
}

void TimerLoop::Observe(const Control& c) {
  if (!running_) return;
  for (Slot& s : slots_) {
    if (s.timer != &c) continue;
    if (TakeSetting(s.seen, *s.timer)) Arm(s);
    driver_.WaitForNext();
  }
}

void TimerLoop::Arm(Slot& s) {
  if (!TimerRuns(s.seen)) return;
  const TimerClocks now = driver_.ReadClocks();
  s.wait = ArmTimer(s.seen.intervalMs, s.seen.phaseMs, now.wall, now.mono);
}

std::optional<std::int64_t> TimerLoop::NextWake() const {
  if (!running_) return std::nullopt;
  std::optional<std::int64_t> next;
  for (const Slot& s : slots_)
    if (TimerRuns(s.seen) && (!next || s.wait.monoDue < *next)) next = s.wait.monoDue;
  return next;
}

// The next timer to deliver to in this wake-up: the first given among those
// due that this wake-up has not yet delivered to.
TimerLoop::Slot* TimerLoop::NextDue(std::uint64_t pass) {
  const std::int64_t now = driver_.MonoMs();
  for (Slot& s : slots_)
    if (TimerRuns(s.seen) && s.pass != pass && s.wait.monoDue <= now) return &s;
  return nullptr;
}

void TimerLoop::Wake() {
  const std::uint64_t pass = ++passes_;
  while (running_) {
    Slot* s = NextDue(pass);
    if (!s) break;
    s->pass = pass;
    const TimerClocks now = driver_.ReadClocks();
    const TimerWake wake = WakeTimer(s->wait, s->seen.intervalMs, s->seen.phaseMs, now.wall, now.mono);
    s->wait = wake.next;
    // Waited for before the handler runs: a handler that blocks past the
    // next instant gets exactly one overdue tick, and one that runs the
    // event loop (a modal box) still gets its ticks meanwhile.
    driver_.WaitForNext();
    if (!wake.tick) continue;
    ++s->ticks;
    if (s->timer->tick) s->timer->tick();
  }
  driver_.WaitForNext();
}

}  // namespace zuno
