/*
 * Converts between the clock's stored UTC milliseconds and local date and time. Set goes from
 * local to UTC by trying the zone's offsets, and Now goes back with the offset in force at the
 * stored instant. Both rely on UtcOffsetSecondsAt, which needs the changes in order of time.
 */
#include "virtual_clock.h"

#include <utility>

namespace zuno::test {

using namespace std::chrono;

std::int64_t VirtualClock::MsOf(int year, int month, int day, int hour, int minute, int second, int ms) {
  const sys_days d = year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                    std::chrono::day{static_cast<unsigned>(day)}};
  return duration_cast<milliseconds>(d.time_since_epoch()).count() +
         ((hour * 60 + minute) * 60 + second) * 1000LL + ms;
}

void VirtualClock::SetZone(int offsetSeconds, std::vector<OffsetChange> changes) {
  offsetSeconds_ = offsetSeconds;
  changes_ = std::move(changes);
}

int VirtualClock::UtcOffsetSecondsAt(std::int64_t utcMs) {
  int offset = offsetSeconds_;
  // The last change reached wins, and its own instant already has the new offset.
  for (const OffsetChange& c : changes_)
    if (utcMs >= c.utcMs) offset = c.offsetSeconds;
  return offset;
}

void VirtualClock::Set(int year, int month, int day, int hour, int minute, int second, int ms) {
  const std::int64_t local = MsOf(year, month, day, hour, minute, second, ms);
  // Each offset the zone has is tried: the earliest instant that reads so wins.
  std::vector<int> offsets{offsetSeconds_};
  for (const OffsetChange& c : changes_) offsets.push_back(c.offsetSeconds);
  bool found = false;
  std::int64_t first = 0;
  for (int offset : offsets) {
    const std::int64_t utc = local - offset * 1000LL;
    // With +7200 falling back to +3600 at 01:00 UTC, local 02:30 fits both 00:30 and 01:30 UTC;
    // the earlier is kept.
    if (UtcOffsetSecondsAt(utc) == offset && (!found || utc < first)) {
      first = utc;
      found = true;
    }
  }
  if (!found) {
    // Skipped: the offset in force before the skip. The change that skipped
    // it is the last one whose new offset puts its instant past this reading.
    int before = offsetSeconds_;
    // With +3600 going to +7200 at 01:00 UTC, local 02:30 does not exist. The change lands on
    // 03:00, past the reading, so +3600 stays and gives 01:30 UTC, which reads 03:30.
    for (const OffsetChange& c : changes_) {
      if (c.utcMs + c.offsetSeconds * 1000LL > local) break;
      before = c.offsetSeconds;
    }
    first = local - before * 1000LL;
  }
  nowMs_ = first;
}

void VirtualClock::SetUtc(int year, int month, int day, int hour, int minute, int second, int ms) {
  nowMs_ = MsOf(year, month, day, hour, minute, second, ms);
}

void VirtualClock::SetTime(int hour, int minute, int second, int ms) {
  const LocalTime t = Now();
  Set(t.year, t.month, t.day, hour, minute, second, ms);
}

LocalTime VirtualClock::Now() {
  const int offset = UtcOffsetSecondsAt(nowMs_);
  const std::int64_t localMs = nowMs_ + offset * 1000LL;
  // floor, unlike a plain cast, rounds down before 1970 too: -1 ms is 23:59:59.999 on 1969-12-31,
  // and rest never goes negative.
  const sys_days d = floor<days>(sys_time<milliseconds>{milliseconds{localMs}});
  const year_month_day ymd{d};
  std::int64_t rest = localMs - duration_cast<milliseconds>(d.time_since_epoch()).count();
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
  // c_encoding counts Sunday as 0, so the result runs from 1 for Sunday to 7 for Saturday.
  t.weekday = weekdayOverride ? weekdayOverride : static_cast<int>(weekday{d}.c_encoding()) + 1;
  t.utcOffsetSeconds = offset;
  return t;
}

std::string VirtualClock::MonthName(int month) {
  static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
  return month >= 1 && month <= 12 ? names[month - 1] : "";
}

}  // namespace zuno::test
