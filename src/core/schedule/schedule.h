#pragma once
// Announcements and the alarm: the interval commands, the second tick and
// the alarm with its frame, repeat and stop.

#include <string>

namespace zuno {

class Zuno;
class MenuItem;

// The second tick falls this many ms after each wall-clock second turns, so
// an announcement starts right after hh:mm:00. It is the display tick's
// instant: both run in one wake-up, the display first (drivers deliver
// timers due together in the form's order), so the time a listener hears
// is the one on show.
inline constexpr int kSecondTickPhaseMs = 1;

void ConnectSchedule(Zuno& z);
void ConnectIntervals(Zuno& z);
void ConnectAlarm(Zuno& z);

void IntervalCommand(Zuno& z, MenuItem& item);
// The interval whose caption this is exactly; "Nothing" for any other text.
void ChooseInterval(Zuno& z, const std::string& caption);
void SecondTick(Zuno& z);  // Timer2

void OpenAlarmFrame(Zuno& z);
void AlarmOk(Zuno& z);
void AlarmCancel(Zuno& z);
void ToggleAlarm(Zuno& z);  // mnuAlarmOn
void StartAlarm(Zuno& z);   // cmdAlarmTest
void AlarmRepeatTick(Zuno& z);
void StopAlarm(Zuno& z);    // cmdAlarmStop
// A request from outside the window: presses Stop if the alarm rings; false
// if it does not.
bool StopAlarmOnRequest(Zuno& z);

}  // namespace zuno
