#include "virtual_timers.h"

#include <utility>

namespace zuno::test {

VirtualTimers::VirtualTimers(VirtualClock& clock, Form& form, std::vector<Timer*> timers)
    : clock_(clock), loop_(*this, form, std::move(timers)) {}

void VirtualTimers::RunForMono(std::int64_t until) {
  ++depth_;
  while (loop_.Running()) {
    const std::optional<std::int64_t> due = loop_.NextWake();
    if (!due || *due > until) break;
    if (clock_.MonoMs() < *due) clock_.Advance(*due - clock_.MonoMs());
    loop_.Wake();
  }
  // Only the outermost run lets time pass to its end; one inside a handler
  // (a modal box) delivers what is due and hands back.
  if (depth_ == 1 && clock_.MonoMs() < until) clock_.Advance(until - clock_.MonoMs());
  --depth_;
}

}  // namespace zuno::test
