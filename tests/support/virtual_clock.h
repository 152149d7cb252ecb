#pragma once
// A settable clock for tests: virtual milliseconds on a proleptic calendar,
// English month names. Beside the wall clock runs a monotonic one: time that
// passes moves both, setting the date or time moves the wall clock alone, as
// a user, NTP or a resume does. The wall clock counts UTC; the local time is
// UTC plus the offset the zone's rule gives at that instant, so a test can
// live through a daylight-saving change.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/clock.h"

namespace zuno::test {

class VirtualClock : public Clock {
 public:
  VirtualClock() { Set(2026, 3, 10, 9, 0, 0); }

  // From this instant (ms since 1970 UTC) on, local time is UTC plus this.
  struct OffsetChange {
    std::int64_t utcMs;
    int offsetSeconds;
  };
  // The zone: `offsetSeconds` until the first change, then each change in
  // turn (in order of time). The instant stays; the local time follows.
  void SetZone(int offsetSeconds, std::vector<OffsetChange> changes = {});

  // Sets the wall clock to a local time. One that happens twice (the hour a
  // fall-back repeats) is its first; one the zone skips is read with the
  // offset before the skip, so it lands as far past the skip as it was into it.
  void Set(int year, int month, int day, int hour, int minute, int second, int ms = 0);
  // Sets the wall clock to a UTC time.
  void SetUtc(int year, int month, int day, int hour, int minute, int second, int ms = 0);
  // Same local date, new time of day.
  void SetTime(int hour, int minute, int second, int ms = 0);
  // Time passes.
  void Advance(std::int64_t ms) {
    nowMs_ += ms;
    monoMs_ += ms;
  }
  std::int64_t Ms() const { return nowMs_; }  // wall clock, ms since 1970 UTC
  std::int64_t MonoMs() const { return monoMs_; }

  LocalTime Now() override;
  int weekdayOverride = 0;  // non-zero: reported instead of the calendar's
  std::string MonthName(int month) override;
  int UtcOffsetSecondsAt(std::int64_t utcMs) override;

  // Milliseconds since 1970-01-01 00:00 of a date and time, zone ignored.
  static std::int64_t MsOf(int year, int month, int day, int hour, int minute, int second, int ms = 0);

 private:
  std::int64_t nowMs_ = 0;
  std::int64_t monoMs_ = 0;
  int offsetSeconds_ = 0;
  std::vector<OffsetChange> changes_;
};

}  // namespace zuno::test
