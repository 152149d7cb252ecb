#pragma once
// A settable clock for tests: virtual milliseconds on a proleptic calendar,
// English month names.

#include <chrono>
#include <cstdint>
#include <string>

#include "core/platform/clock.h"

namespace zuno::test {

class VirtualClock : public Clock {
 public:
  VirtualClock() { Set(2026, 3, 10, 9, 0, 0); }

  void Set(int year, int month, int day, int hour, int minute, int second, int ms = 0);
  // Same date, new time of day.
  void SetTime(int hour, int minute, int second, int ms = 0);
  void Advance(std::int64_t ms) { nowMs_ += ms; }
  std::int64_t Ms() const { return nowMs_; }
  void SetMs(std::int64_t ms) { nowMs_ = ms; }

  LocalTime Now() override;
  int weekdayOverride = 0;  // non-zero: reported instead of the calendar's
  std::string MonthName(int month) override;

 private:
  std::int64_t nowMs_ = 0;  // since 1970-01-01 00:00 local
};

}  // namespace zuno::test
