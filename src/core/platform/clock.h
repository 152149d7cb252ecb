#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace zuno {

struct LocalTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int weekday = 7;  // Sunday = 1 ... Saturday = 7
  int utcOffsetSeconds = 0;  // local time minus UTC: east of Greenwich is positive
};

// The wall-clock reading as milliseconds since 1970-01-01 00:00 of the same
// calendar, zone ignored: what the local clock shows, as a number.
inline std::int64_t LocalMs(const LocalTime& t) {
  using namespace std::chrono;
  const sys_days d = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)},
                                    day{static_cast<unsigned>(t.day)}};
  return static_cast<std::int64_t>(d.time_since_epoch().count()) * 86400000 +
         ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

// The instant the reading stands for: milliseconds since 1970-01-01 00:00 UTC.
inline std::int64_t UtcMs(const LocalTime& t) { return LocalMs(t) - t.utcOffsetSeconds * 1000LL; }

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // Full month name (1-12) in the user's language.
  virtual std::string MonthName(int month) = 0;
  // The zone's rule: local time minus UTC, in seconds, at an instant (ms
  // since 1970 UTC). A clock whose zone keeps one offset need not say: it is
  // the one it reads now.
  virtual int UtcOffsetSecondsAt(std::int64_t /*utcMs*/) { return Now().utcOffsetSeconds; }
};

}  // namespace zuno
