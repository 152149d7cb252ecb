#include "core/app/faces.h"
#include "core/app/time_of_day.h"
#include "core/app/zuno.h"
#include "core/schedule/schedule.h"
#include "core/speech/speak_time.h"

namespace zuno {

void ConnectSchedule(Zuno& z) {
  z.frm.Timer2.SetSecondPhaseMs(kSecondTickPhaseMs);
  z.frm.Timer2.tick = [&z] { SecondTick(z); };
  ConnectIntervals(z);
  ConnectAlarm(z);
}

// Each check reads the clock when it runs: an announcement blocks for the
// length of its clips, and the checks after it see the time it ended.
void SecondTick(Zuno& z) {
  frmZUNO& f = z.frm;
  LocalTime now = z.os.clock.Now();
  if (now.second <= 1 && f.announceMinutes != -1 && f.announceMinutes != 0 &&
      now.minute % f.announceMinutes == 0)
    TimeCommand(z);

  now = z.os.clock.Now();
  if (now.hour == 0 && now.minute == 0) ShowDateCaption(z);

  now = z.os.clock.Now();
  int hour = 0, minute = 0;
  // A text that is not a time of day never matches.
  if (f.mnuAlarmOn.Checked() && ParseTimeOfDay(f.txtAlarmTime.Text(), hour, minute) &&
      hour == now.hour && minute == now.minute && now.second <= 10)
    f.cmdAlarmTest.click();
}

}  // namespace zuno
