#pragma once
// Drives the model's timers with QTimers on the UI thread. A QTimer whose
// tick fell due while a handler ran delivers it once afterwards, then resumes
// its cadence, which is the rule the handlers are written for.

#include <QObject>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/app/controls.h"

class QTimer;

namespace zuno::ui {


class QtTimers : public QObject {
  Q_OBJECT
 public:
  QtTimers(Form& form, std::vector<Timer*> timers, QObject* parent = nullptr);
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
    QTimer* qt = nullptr;
    bool enabled = false;
    int interval = 0;
    int phase = -1;
    std::int64_t targetMs = 0;  // the wall-clock instant a phased tick is due
    long ticks = 0;
  };
  void Observe(const Control& c);
  void Arm(Slot& s);
  void Fired(Slot& s);

  Form& form_;
  std::deque<Slot> slots_;
  int subscription_ = 0;
  bool running_ = false;
};

}  // namespace zuno::ui
