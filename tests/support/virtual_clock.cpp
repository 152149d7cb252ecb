#include "virtual_clock.h"

namespace zuno::test {

using namespace std::chrono;

void VirtualClock::Set(int year, int month, int day, int hour, int minute, int second, int ms) {
  const sys_days d = year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                    std::chrono::day{static_cast<unsigned>(day)}};
  nowMs_ = duration_cast<milliseconds>(d.time_since_epoch()).count() +
           ((hour * 60 + minute) * 60 + second) * 1000LL + ms;
}

void VirtualClock::SetTime(int hour, int minute, int second, int ms) {
  const LocalTime t = Now();
  Set(t.year, t.month, t.day, hour, minute, second, ms);
}

LocalTime VirtualClock::Now() {
  const milliseconds ms{nowMs_};
  const sys_days d = floor<days>(sys_time<milliseconds>{ms});
  const year_month_day ymd{d};
  std::int64_t rest = nowMs_ - duration_cast<milliseconds>(d.time_since_epoch()).count();
  LocalTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.millisecond = static_cast<int>(rest % 1000);
  rest /= 1000;
  t.second = static_cast<int>(rest % 60);
  rest /= 60;
  t.minute = static_cast<int>(rest % 60);
  t.hour = static_cast<int>(rest / 60);
  t.weekday = weekdayOverride ? weekdayOverride : static_cast<int>(weekday{d}.c_encoding()) + 1;
  return t;
}

std::string VirtualClock::MonthName(int month) {
  static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
  return month >= 1 && month <= 12 ? names[month - 1] : "";
}

}  // namespace zuno::test
