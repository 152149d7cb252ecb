#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include "core/faces/faces.h"
#include "core/form/time_of_day.h"
#include "core/form/zuno.h"
#include "core/schedule/chime.h"
#include "core/schedule/quiet_hours.h"
#include "core/schedule/schedule.h"
#include "core/speech/speak_time.h"

namespace zuno {
namespace {

constexpr std::int64_t kNone = INT64_MIN;  // the second tick's memory holds nothing yet
constexpr std::int64_t kHourMs = 3600000, kDayMs = 24 * kHourMs;
// No zone is further than this from UTC (today they reach from -12 to +14
// hours; the old local mean times stayed within it too).
constexpr std::int64_t kZoneReachMs = 16 * kHourMs;

// The alarm's latest instant at or before now, if the clock may still act
// on it (at most kAlarmLateMs late by the seconds shown), and the first
// instant of its date's: the one its start is remembered by, so that a day
// that repeats the alarm minute rings once.
struct Due {
  std::int64_t at;
  std::int64_t first;
};

std::optional<Due> RecentDue(Clock& clock, const LocalTime& now, int hour, int minute) {
  using namespace std::chrono;
  const std::int64_t nowMs = UtcMs(now);
  const std::int64_t since = nowMs - kAlarmLateMs - 1000;
  // Most ticks end here: one offset across the span (a change and its undoing
  // never come within an hour), and the local reading in it never came to
  // hh:mm.
  const int offsetThen = clock.UtcOffsetSecondsAt(since);
  if (offsetThen == now.utcOffsetSeconds) {
    const std::int64_t timeOfDay = (hour * 60LL + minute) * 60000;
    const std::int64_t readThen = since + offsetThen * 1000LL;
    const std::int64_t nextReading = (FloorDiv(readThen - timeOfDay, kDayMs) + 1) * kDayMs + timeOfDay;
    if (nextReading > LocalMs(now)) return std::nullopt;
  }
  const sys_days today = year_month_day{year{now.year}, month{static_cast<unsigned>(now.month)},
                                        day{static_cast<unsigned>(now.day)}};
  for (const sys_days d : {today, today - days{1}}) {
    const year_month_day ymd{d};
    const std::vector<std::int64_t> at =
        InstantsReaching(clock, static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                         static_cast<int>(static_cast<unsigned>(ymd.day())), hour, minute);
    for (auto it = at.rbegin(); it != at.rend(); ++it)
      if (*it <= nowMs) {
        if (*it <= since) return std::nullopt;
        return Due{*it, at.front()};
      }
  }
  return std::nullopt;
}

}  // namespace

// The local clock reads t + offset(t). Between the zone's changes that
// rises with t, so each stretch of one offset reaches hh:mm at most once,
// at hh:mm - offset; a change that moves the reading from below hh:mm to
// past it reaches it at the change. Any instant that reaches it lies within
// kZoneReachMs of the reading; the stretches across that span are found by
// reading the offset hourly (no zone changes twice within an hour) and
// pinning each change to the millisecond.
std::vector<std::int64_t> InstantsReaching(Clock& clock, int year, int month, int day, int hour, int minute) {
  LocalTime date;
  date.year = year;
  date.month = month;
  date.day = day;
  const std::int64_t dayStart = LocalMs(date);
  const std::int64_t target = dayStart + (hour * 60LL + minute) * 60000;
  const std::int64_t dayEnd = dayStart + kDayMs;
  const auto offsetAt = [&clock](std::int64_t t) { return clock.UtcOffsetSecondsAt(t) * 1000LL; };

  std::vector<std::int64_t> found;
  const std::int64_t stop = target + kZoneReachMs + 1;
  std::int64_t from = target - kZoneReachMs;
  std::int64_t offset = offsetAt(from);
  std::int64_t offsetBefore = offset;
  while (from < stop) {
    std::int64_t to = stop;  // where this offset ends
    for (std::int64_t probe = from; probe < stop;) {
      const std::int64_t next = std::min(probe + kHourMs, stop);
      if (offsetAt(next) != offset) {
        std::int64_t same = probe, other = next;
        while (other - same > 1) {
          const std::int64_t mid = same + (other - same) / 2;
          (offsetAt(mid) == offset ? same : other) = mid;
        }
        to = other;
        break;
      }
      probe = next;
    }
    const std::int64_t exact = target - offset;
    if (exact >= from && exact < to)
      found.push_back(exact);
    else if (from + offsetBefore <= target && target < from + offset && from + offset < dayEnd)
      found.push_back(from);  // the clock jumps past hh:mm here
    offsetBefore = offset;
    from = to;
    if (from < stop) offset = offsetAt(from);
  }
  return found;
}

// The time shown must be current when the second tick speaks it.
static_assert(kSecondTickPhaseMs >= kDisplayTickPhaseMs, "the display ticks no later than the second tick");

void ConnectSchedule(Zuno& z) {
  z.frm.Timer2.SetSecondPhaseMs(kSecondTickPhaseMs);
  z.frm.Timer2.tick = [&z] { SecondTick(z); };
  ConnectIntervals(z);
  ConnectAlarm(z);
}

// Each check reads the clock when it runs: an announcement blocks for the
// length of its clips, and the checks after it see the time it ended.
// Seconds 0-1 (announcement) and 0-10 (alarm) are windows so that a tick
// delayed by a busy thread still acts; within a window it acts only once.
// What it remembers are instants (UTC), not readings of the local clock: the
// hour a fall-back repeats is announced again, and a wall clock set back
// does not repeat an alarm.
void SecondTick(Zuno& z) {
  frmZUNO& f = z.frm;
  Clock& clock = z.platform.clock;
  LocalTime now = clock.Now();
  const std::int64_t tickMs = UtcMs(now);
  // While the second tick was switched off (the alarm frame open, a voice
  // test) its ticks are not made up: the gap it leaves is no missed alarm.
  const std::int64_t previousTickMs = f.lastTickRun == f.Timer2.Runs() ? f.lastTickMs : kNone;
  f.lastTickMs = tickMs;
  f.lastTickRun = f.Timer2.Runs();
  const int minuteOfDay = now.hour * 60 + now.minute;
  if (now.second == 0) ShowQuiet(z, minuteOfDay);
  if (now.second <= 1 && IsAnnounceMinute(f, now.minute) && MinuteOf(UtcMs(now)) != f.announcedMinute) {
    f.announcedMinute = MinuteOf(UtcMs(now));
    if (!IsQuietMinute(z, minuteOfDay)) TimeCommand(z);
  }
  if (f.snoozeUntilMs != kNone && UtcMs(clock.Now()) >= f.snoozeUntilMs) RingAfterSnooze(z);
  ReadyNextAnnouncement(z, clock.Now());

  now = clock.Now();
  if (now.hour == 0 && now.minute == 0) ShowDateCaption(z);

  now = clock.Now();
  int hour = 0, minute = 0;
  // A text that is not a time of day never matches.
  if (!f.mnuAlarmOn.Checked() || !ParseTimeOfDay(f.txtAlarmTime.Text(), hour, minute)) return;
  const std::optional<Due> due = RecentDue(clock, now, hour, minute);
  // A Stop holds: the alarm starts once per day's alarm time.
  if (!due || MinuteOf(due->first) == f.alarmStartMinute) return;
  const std::int64_t late = UtcMs(now) - due->at;
  // A tick that began within the window had the alarm's chance, even if an
  // announcement kept its check past second 10. When no tick began between
  // the alarm time and the window's end (the process stopped or suspended,
  // the wall clock set forward across it), the first one after starts it.
  const bool inWindow = late < kAlarmWindowMs;
  const bool windowUnticked = previousTickMs != kNone && previousTickMs < due->at && tickMs - due->at >= kAlarmWindowMs;
  if (inWindow || windowUnticked) {
    f.alarmStartMinute = MinuteOf(due->first);
    f.cmdAlarmTest.click();
  }
}

}  // namespace zuno
