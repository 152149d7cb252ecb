#pragma once
#include <QDate>

#include "core/platform/clock.h"

namespace zuno::ui {

// Qt counts Monday as 1; the model counts Sunday as 1.
int SundayFirstWeekday(const QDate& d);

// The local date and time, month names in the user's language.
class QtClock : public Clock {
 public:
  LocalTime Now() override;
  std::string MonthName(int month) override;
};

}  // namespace zuno::ui
