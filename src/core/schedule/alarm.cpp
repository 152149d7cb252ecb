#include <algorithm>
#include <cstdio>

#include "core/form/time_of_day.h"
#include "core/form/zuno.h"
#include "core/schedule/schedule.h"
#include "core/speech/speak_time.h"
#include "core/speech/volume.h"

namespace zuno {
namespace {

constexpr std::int64_t kNotSnoozed = INT64_MIN;
// Snooze's width beside Stop, which keeps the rest of the window.
constexpr int kSnoozeWidth = 975;

void ShowSwitch(Zuno& z, bool on) {
  z.frm.mnuAlarmOn.SetChecked(on);
  z.frm.lblAlarmTime.SetCaption(on ? "alarm " + z.frm.alarmTime : "alarm OFF");
  z.frm.chkAlarmOn.SetValue(on ? 1 : 0);
}

// A snoozed alarm says when it rings again, where the alarm time shows,
// and offers its ends.
void ShowSnoozedUntil(Zuno& z, const LocalTime& again) {
  frmZUNO& f = z.frm;
  f.mnuSnoozeEnd.SetEnabled(true);
  f.cmdSnoozeEnd.SetVisible(true);
  char hhmm[8];
  std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", again.hour, again.minute);
  f.lblAlarmTime.SetCaption(std::string("snooze ") + hhmm);
}

void HideRinging(Zuno& z) {
  z.frm.tmrAlarmInt.SetEnabled(false);
  z.frm.cmdAlarmStop.SetVisible(false);
  z.frm.cmdAlarmSnooze.SetVisible(false);
  z.frm.alarmRings = 0;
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
  f.cmdAlarmSnooze.click = [&z] { SnoozeAlarm(z); };
  f.mnuSnoozeEnd.click = [&z] { EndSnooze(z); };
  f.cmdSnoozeEnd.click = [&z] { EndSnooze(z); };
  f.mnuSnooze.click = [] {};
  for (std::size_t i = 0; i < kSnoozeLengths.size(); ++i)
    f.mnuSnoozeLength[static_cast<int>(i)].click = [&z, i] { SetSnoozeMinutes(z, kSnoozeLengths[i]); };
  SetSnoozeMinutes(z, f.snoozeMin);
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
    EndSnooze(z);  // switched off: nothing rings again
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
  // Stop stays the largest: the window, less Snooze's strip at its right.
  const bool snooze = f.snoozeMin > 0;
  f.cmdAlarmStop.SetVisible(true);
  f.cmdAlarmStop.SetLeft(0);
  f.cmdAlarmStop.SetTop(0);
  f.cmdAlarmStop.SetHeight(f.window.Height());
  f.cmdAlarmStop.SetWidth(f.window.Width() - (snooze ? kSnoozeWidth : 0));
  f.cmdAlarmSnooze.SetVisible(snooze);
  if (snooze) f.cmdAlarmSnooze.Move(f.window.Width() - kSnoozeWidth, 0, kSnoozeWidth, f.window.Height());
  if (newlyRinging) f.window.RequestAttention();
}

void AlarmRepeatTick(Zuno& z) {
  frmZUNO& f = z.frm;
  // Rising: the first ring at kFirstRingShare of the clock's volume, the
  // kFullRing-th and every later one at all of it, evenly in between.
  const int ring = std::min<int>(f.alarmRings, kFullRing - 1);
  f.ringShare = kFirstRingShare + (1.0 - kFirstRingShare) * ring / (kFullRing - 1);
  TimeCommand(z);
  f.ringShare = 1.0;
  ApplyVolume(z);  // what plays next, a Time press say, at the whole volume
  ++f.alarmRings;
  if (f.alarmRings > 20) StopAlarm(z);
}

void StopAlarm(Zuno& z) {
  HideRinging(z);
  EndSnooze(z);  // a Stop is for good, snoozed before or not
}

bool StopAlarmOnRequest(Zuno& z) {
  if (z.frm.cmdAlarmStop.Press()) return true;
  if (z.frm.snoozeUntilMs == kNotSnoozed) return false;
  EndSnooze(z);
  return true;
}

void SnoozeAlarm(Zuno& z) {
  frmZUNO& f = z.frm;
  if (f.snoozeMin <= 0 || !f.cmdAlarmStop.Visible()) return;
  HideRinging(z);
  const LocalTime now = z.platform.clock.Now();
  f.snoozeUntilMs = UtcMs(now) + f.snoozeMin * 60000LL;
  LocalTime again = now;
  const int minutes = (now.hour * 60 + now.minute + f.snoozeMin) % (24 * 60);
  again.hour = minutes / 60;
  again.minute = minutes % 60;
  ShowSnoozedUntil(z, again);
}

void RingAfterSnooze(Zuno& z) {
  EndSnooze(z);
  StartAlarm(z);
}

void EndSnooze(Zuno& z) {
  frmZUNO& f = z.frm;
  if (f.snoozeUntilMs == kNotSnoozed) return;
  f.snoozeUntilMs = kNotSnoozed;
  f.mnuSnoozeEnd.SetEnabled(false);
  f.cmdSnoozeEnd.SetVisible(false);
  ShowSwitch(z, f.mnuAlarmOn.Checked());
}

void SetSnoozeMinutes(Zuno& z, int minutes) {
  frmZUNO& f = z.frm;
  f.snoozeMin = static_cast<std::int16_t>(std::clamp(minutes, 0, kMaxSnoozeMin));
  for (std::size_t i = 0; i < kSnoozeLengths.size(); ++i)
    f.mnuSnoozeLength[static_cast<int>(i)].SetChecked(kSnoozeLengths[i] == f.snoozeMin);
  f.cmdAlarmSnooze.SetAccessibleDescription("Rings again in " + std::to_string(f.snoozeMin) + " minutes; key S");
}

}  // namespace zuno
