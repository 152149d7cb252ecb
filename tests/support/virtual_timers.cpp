#include "virtual_timers.h"

#include <algorithm>

namespace zuno::test {

VirtualTimers::VirtualTimers(VirtualClock& clock, Form& form, std::vector<Timer*> timers)
    : clock_(clock), form_(form) {
  for (Timer* t : timers) slots_.push_back({t});
  subscription_ = form_.Subscribe([this](const Control& c) { Observe(c); });
}

VirtualTimers::~VirtualTimers() { form_.Unsubscribe(subscription_); }

std::int64_t VirtualTimers::FirstDue(const Slot& s, std::int64_t from) const {
  const int phase = s.timer->SecondPhaseMs();
  return phase < 0 ? from + s.interval : NextPhaseInstant(from, phase);
}

void VirtualTimers::Start() {
  running_ = true;
  for (Slot& s : slots_) {
    s.enabled = s.timer->Enabled();
    s.interval = s.timer->Interval();
    if (s.enabled) s.due = FirstDue(s, clock_.Ms());
  }
}

void VirtualTimers::Observe(const Control& c) {
  if (!running_) return;
  for (Slot& s : slots_) {
    if (s.timer != &c) continue;
    const bool en = s.timer->Enabled();
    const int iv = s.timer->Interval();
    // Switching on, or a new interval while on, restarts the count.
    if (en && (!s.enabled || iv != s.interval)) {
      s.interval = iv;
      s.due = FirstDue(s, clock_.Ms());
    }
    s.enabled = en;
    s.interval = iv;
  }
}

void VirtualTimers::RunFor(std::int64_t ms) { RunUntil(clock_.Ms() + ms); }

void VirtualTimers::RunUntil(std::int64_t until) {
  ++depth_;
  while (running_) {
    Slot* next = nullptr;
    for (Slot& s : slots_)
      // An interval of 0 keeps a timer silent, as the toolkit does.
      if (s.enabled && (s.interval > 0 || s.timer->SecondPhaseMs() >= 0) && (!next || s.due < next->due)) next = &s;
    if (!next || next->due > until) break;
    if (clock_.Ms() < next->due) clock_.SetMs(next->due);
    const std::int64_t now = clock_.Ms();
    // A late tick is delivered once; the next one follows a full interval on.
    std::int64_t following = next->timer->SecondPhaseMs() >= 0 ? FirstDue(*next, now)
                                                                : next->due + next->interval;
    if (following <= now) following = now + next->interval;
    next->due = following;
    ++next->ticks;
    if (next->timer->tick) next->timer->tick();
  }
  if (depth_ == 1 && clock_.Ms() < until) clock_.SetMs(until);
  --depth_;
}

long VirtualTimers::Ticks(const Timer& t) const {
  for (const Slot& s : slots_)
    if (s.timer == &t) return s.ticks;
  return 0;
}

}  // namespace zuno::test
