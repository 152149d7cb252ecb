#pragma once
// Announcements and the alarm: the interval commands, the second tick and
// the alarm with its frame, repeat and stop.

#include <cstdint>
#include <string>
#include <vector>

namespace zuno {

class Clock;
class Zuno;
class MenuItem;
class frmZUNO;

// The second tick falls this many ms after each wall-clock second turns, so
// an announcement starts right after hh:mm:00. It is the display tick's
// instant: both run in one wake-up, the display first (drivers deliver
// timers due together in the form's order), so the time a listener hears
// is the one on show.
inline constexpr int kSecondTickPhaseMs = 1;

// Floor division by a positive divisor; the UTC minute an instant falls in.
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline std::int64_t MinuteOf(std::int64_t utcMs) { return FloorDiv(utcMs, 60000); }

// Whether the interval chosen announces the minute of the hour (0-59).
bool IsAnnounceMinute(const frmZUNO& f, int minuteOfHour);

void ConnectSchedule(Zuno& z);
void ConnectIntervals(Zuno& z);
void ConnectAlarm(Zuno& z);

void IntervalCommand(Zuno& z, MenuItem& item);
// The interval whose caption this is exactly; kNoInterval for any other text.
void ChooseInterval(Zuno& z, const std::string& caption);
void SecondTick(Zuno& z);  // Timer2

// The alarm's window: it starts at a tick within seconds 0-10 of its minute.
inline constexpr std::int64_t kAlarmWindowMs = 11000;
// An alarm whose window went by with no tick at all (the process stopped or
// suspended, the wall clock set forward across it) starts at the first tick
// after, if that is at most this late by the seconds the clock shows.
inline constexpr std::int64_t kAlarmLateMs = 30 * 60000;

// The instants (ms since 1970 UTC, in order) at which the local clock comes
// to hh:mm on the given local date: one on an ordinary day, two on a day
// that repeats that minute, and on a day that skips it the instant the clock
// turns past it; none if the date turns over (or is skipped) first.
std::vector<std::int64_t> InstantsReaching(Clock& clock, int year, int month, int day, int hour, int minute);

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

// The rising alarm: the share of the clock's volume its first ring gets,
// and the ring that reaches all of it.
inline constexpr double kFirstRingShare = 0.3;
inline constexpr int kFullRing = 5;
// The longest snooze the settings may ask for: a day.
inline constexpr int kMaxSnoozeMin = 24 * 60;

// Snooze: silences a ringing alarm, which rings again after snoozeMin
// minutes; 0 minutes hides the control. Stop, or ending the snooze from the
// Alarm menu or the alarm frame, stops it for good.
void SnoozeAlarm(Zuno& z);      // cmdAlarmSnooze
void RingAfterSnooze(Zuno& z);  // the second tick, once the snooze is over
void EndSnooze(Zuno& z);        // mnuSnoozeEnd, cmdSnoozeEnd
void SetSnoozeMinutes(Zuno& z, int minutes);

}  // namespace zuno
