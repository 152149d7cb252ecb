#include "virtual_timers.h"

namespace zuno::test {

VirtualTimers::VirtualTimers(VirtualClock& clock, Form& form, std::vector<Timer*> timers)
    : clock_(clock), form_(form) {
  for (Timer* t : timers) slots_.emplace_back().timer = t;
  subscription_ = form_.Subscribe([this](const Control& c) { Observe(c); });
}

VirtualTimers::~VirtualTimers() { form_.Unsubscribe(subscription_); }

void VirtualTimers::Arm(Slot& s) { s.wait = ArmTimer(s.seen.intervalMs, s.seen.phaseMs, clock_.Ms(), clock_.MonoMs()); }

void VirtualTimers::Start() {
  running_ = true;
  for (Slot& s : slots_) {
    s.seen = SettingOf(*s.timer);
    if (s.seen.enabled) Arm(s);
  }
}

void VirtualTimers::Observe(const Control& c) {
  if (!running_) return;
  for (Slot& s : slots_)
    if (s.timer == &c && TakeSetting(s.seen, *s.timer)) Arm(s);
}

void VirtualTimers::RunFor(std::int64_t ms) { RunForMono(clock_.MonoMs() + ms); }

void VirtualTimers::RunForMono(std::int64_t until) {
  ++depth_;
  while (running_) {
    Slot* next = nullptr;
    for (Slot& s : slots_)
      if (TimerRuns(s.seen) && (!next || s.wait.monoDue < next->wait.monoDue))
        next = &s;
    if (!next || next->wait.monoDue > until) break;
    if (clock_.MonoMs() < next->wait.monoDue) clock_.Advance(next->wait.monoDue - clock_.MonoMs());
    const TimerWake wake = WakeTimer(next->wait, next->seen.intervalMs, next->seen.phaseMs, clock_.Ms(), clock_.MonoMs());
    next->wait = wake.next;
    if (!wake.tick) continue;
    ++next->ticks;
    if (next->timer->tick) next->timer->tick();
  }
  if (depth_ == 1 && clock_.MonoMs() < until) clock_.Advance(until - clock_.MonoMs());
  --depth_;
}

long VirtualTimers::Ticks(const Timer& t) const {
  for (const Slot& s : slots_)
    if (s.timer == &t) return s.ticks;
  return 0;
}

}  // namespace zuno::test
