#include "core/form/time_of_day.h"
#include "core/form/zuno.h"
#include "core/schedule/schedule.h"
#include "core/speech/speak_time.h"

namespace zuno {
namespace {

void ShowSwitch(Zuno& z, bool on) {
  z.frm.mnuAlarmOn.SetChecked(on);
  z.frm.lblAlarmTime.SetCaption(on ? "alarm " + z.frm.alarmTime : "alarm OFF");
  z.frm.chkAlarmOn.SetValue(on ? 1 : 0);
}

void CloseFrame(Zuno& z) {
  z.frm.fraAlarmSet.SetVisible(false);
  z.frm.Timer2.SetEnabled(true);
}

}  // namespace

void ConnectAlarm(Zuno& z) {
  frmZUNO& f = z.frm;
  f.mnuAlarmTime.click = [&z] { OpenAlarmFrame(z); };
  f.lblAlarmTime.click = [&z] { OpenAlarmFrame(z); };
  f.cmdAlrmOK.click = [&z] { AlarmOk(z); };
  f.cmdAlarmCancel.click = [&z] { AlarmCancel(z); };
  f.mnuAlarmOn.click = [&z] { ToggleAlarm(z); };
  f.cmdAlarmTest.click = [&z] { StartAlarm(z); };
  f.tmrAlarmInt.tick = [&z] { AlarmRepeatTick(z); };
  f.cmdAlarmStop.click = [&z] { StopAlarm(z); };
}

void OpenAlarmFrame(Zuno& z) {
  z.frm.Timer2.SetEnabled(false);
  z.frm.fraAlarmSet.SetVisible(true);
}

// A text that is no time of day keeps the old alarm time and leaves the
// switch off, so the label never promises an alarm that cannot ring.
void AlarmOk(Zuno& z) {
  frmZUNO& f = z.frm;
  const std::string formatted = FormatHhMm(f.txtAlarmTime.Text());
  if (!formatted.empty()) f.alarmTime = formatted;
  ShowSwitch(z, !formatted.empty() && f.chkAlarmOn.Value() == 1);
  CloseFrame(z);
}

void AlarmCancel(Zuno& z) {
  frmZUNO& f = z.frm;
  f.txtAlarmTime.SetText(f.alarmTime);
  f.chkAlarmOn.SetValue(f.mnuAlarmOn.Checked() ? 1 : 0);
  CloseFrame(z);
}

void ToggleAlarm(Zuno& z) {
  frmZUNO& f = z.frm;
  if (f.mnuAlarmOn.Checked()) {
    ShowSwitch(z, false);
    return;
  }
  const std::string formatted = FormatHhMm(f.txtAlarmTime.Text());
  if (!formatted.empty()) f.alarmTime = formatted;
  ShowSwitch(z, !formatted.empty());
}

void StartAlarm(Zuno& z) {
  frmZUNO& f = z.frm;
  // A clock that starts ringing comes to the user, wherever its window is;
  // the restarts in the first seconds of the minute leave it where they put it.
  const bool newlyRinging = !f.cmdAlarmStop.Visible();
  f.alarmRings = 0;
  f.tmrAlarmInt.SetEnabled(true);
  f.cmdAlarmStop.SetVisible(true);
  f.cmdAlarmStop.SetLeft(0);
  f.cmdAlarmStop.SetTop(0);
  f.cmdAlarmStop.SetHeight(f.window.Height());
  f.cmdAlarmStop.SetWidth(f.window.Width());
  if (newlyRinging) f.window.RequestAttention();
}

void AlarmRepeatTick(Zuno& z) {
  TimeCommand(z);
  ++z.frm.alarmRings;
  if (z.frm.alarmRings > 20) StopAlarm(z);
}

void StopAlarm(Zuno& z) {
  z.frm.tmrAlarmInt.SetEnabled(false);
  z.frm.cmdAlarmStop.SetVisible(false);
  z.frm.alarmRings = 0;
}

bool StopAlarmOnRequest(Zuno& z) { return z.frm.cmdAlarmStop.Press(); }

}  // namespace zuno
