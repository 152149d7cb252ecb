#pragma once
// A settable clock for tests: virtual milliseconds on a proleptic calendar,
// English month names. Beside the wall clock runs a monotonic one: time that
// passes moves both, setting the date or time moves the wall clock alone, as
// a user, NTP or a resume does.

#include <chrono>
#include <cstdint>
#include <string>

#include "core/platform/clock.h"

namespace zuno::test {

class VirtualClock : public Clock {
 public:
  VirtualClock() { Set(2026, 3, 10, 9, 0, 0); }

  // Sets the wall clock.
  void Set(int year, int month, int day, int hour, int minute, int second, int ms = 0);
  // Same date, new time of day.
  void SetTime(int hour, int minute, int second, int ms = 0);
  // Time passes.
  void Advance(std::int64_t ms) {
    nowMs_ += ms;
    monoMs_ += ms;
  }
  std::int64_t Ms() const { return nowMs_; }  // wall clock
  std::int64_t MonoMs() const { return monoMs_; }

  LocalTime Now() override;
  int weekdayOverride = 0;  // non-zero: reported instead of the calendar's
  std::string MonthName(int month) override;

 private:
  std::int64_t nowMs_ = 0;  // since 1970-01-01 00:00 local
  std::int64_t monoMs_ = 0;
};

}  // namespace zuno::test
