#pragma once
#include <QDate>
#include <chrono>
#include <cstdint>
#include <ctime>

#include "core/platform/clock.h"

namespace zuno::ui {

// Qt counts Monday as 1; the model counts Sunday as 1.
int SundayFirstWeekday(const QDate& d);

// The local date and time, month names in the user's language.
class QtClock : public Clock {
 public:
  // The time zone (TZ, /etc/localtime) is read again at most once per
  // `zoneRecheck`: reading it on every call costs a stat per display tick.
  explicit QtClock(std::chrono::seconds zoneRecheck = std::chrono::seconds(60));
  LocalTime Now() override;
  std::string MonthName(int month) override;
  // By the zone Now() last read.
  int UtcOffsetSecondsAt(std::int64_t utcMs) override;

 private:
  std::chrono::seconds zoneRecheck_;
  std::time_t nextZoneRead_ = 0;
};

}  // namespace zuno::ui
