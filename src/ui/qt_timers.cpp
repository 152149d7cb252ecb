#include "ui/qt_timers.h"

#include <QDateTime>
#include <QTimer>
#include <utility>

namespace zuno::ui {

QtTimers::QtTimers(Form& form, std::vector<Timer*> timers, QObject* parent, WallClock wall)
    : QObject(parent), wall_(std::move(wall)), loop_(*this, form, std::move(timers)) {
  if (!wall_) wall_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
  mono_.start();
  wake_ = new QTimer(this);
  wake_->setTimerType(Qt::PreciseTimer);
  wake_->setSingleShot(true);
  connect(wake_, &QTimer::timeout, this, [this] { loop_.Wake(); });
}

QtTimers::~QtTimers() = default;

TimerClocks QtTimers::ReadClocks() {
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

void QtTimers::WaitForNext() {
  const std::optional<std::int64_t> due = loop_.NextWake();
  if (!due) return wake_->stop();
  const std::int64_t left = *due - MonoMs();
  wake_->start(static_cast<int>(left > 0 ? left : 0));
}

}  // namespace zuno::ui
