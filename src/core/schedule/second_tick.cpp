#include <chrono>

#include "core/faces/faces.h"
#include "core/form/time_of_day.h"
#include "core/app/zuno.h"
#include "core/schedule/schedule.h"
#include "core/speech/speak_time.h"

namespace zuno {
namespace {

std::int64_t MinuteOf(const LocalTime& t) {
  using namespace std::chrono;
  const sys_days d = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)},
                                    day{static_cast<unsigned>(t.day)}};
  return static_cast<std::int64_t>(d.time_since_epoch().count()) * 1440 + t.hour * 60 + t.minute;
}

}  // namespace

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
void SecondTick(Zuno& z) {
  frmZUNO& f = z.frm;
  LocalTime now = z.platform.clock.Now();
  if (now.second <= 1 && f.announceMinutes != -1 && f.announceMinutes != 0 &&
      now.minute % f.announceMinutes == 0 && MinuteOf(now) != f.announcedMinute) {
    f.announcedMinute = MinuteOf(now);
    TimeCommand(z);
  }

  now = z.platform.clock.Now();
  if (now.hour == 0 && now.minute == 0) ShowDateCaption(z);

  now = z.platform.clock.Now();
  int hour = 0, minute = 0;
  // A text that is not a time of day never matches. A Stop within the
  // window holds: the alarm starts once per alarm minute.
  if (f.mnuAlarmOn.Checked() && ParseTimeOfDay(f.txtAlarmTime.Text(), hour, minute) &&
      hour == now.hour && minute == now.minute && now.second <= 10 &&
      MinuteOf(now) != f.alarmStartMinute) {
    f.alarmStartMinute = MinuteOf(now);
    f.cmdAlarmTest.click();
  }
}

}  // namespace zuno
