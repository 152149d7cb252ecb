#pragma once
#include <string>

namespace zuno {

struct LocalTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int weekday = 7;  // Sunday = 1 ... Saturday = 7
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // Full month name (1-12) in the user's language.
  virtual std::string MonthName(int month) = 0;
};

}  // namespace zuno
