#include <gtest/gtest.h>

#include "core/schedule/schedule.h"
#include "schedule_fixture.h"

namespace zuno::test {
namespace {

void SetAlarm(Harness& h, const std::string& text, bool on) {
  h.frm.mnuAlarmTime.click();
  h.frm.txtAlarmTime.SetText(text);
  h.frm.chkAlarmOn.SetValue(on ? 1 : 0);
  h.frm.cmdAlrmOK.click();
}

TEST(AlarmFrame, OpenPausesTheSecondTickAndOkConfirms) {
  ScheduleFixture s(6, 0, 0);
  s.h.frm.lblAlarmTime.click();
  EXPECT_TRUE(s.h.frm.fraAlarmSet.Visible());
  EXPECT_FALSE(s.h.frm.Timer2.Enabled());
  s.h.frm.txtAlarmTime.SetText("7:30");
  s.h.frm.chkAlarmOn.SetValue(1);
  s.h.frm.cmdAlrmOK.click();
  EXPECT_EQ(s.h.frm.alarmTime, "07:30");
  EXPECT_EQ(s.h.frm.lblAlarmTime.Caption(), "alarm 07:30");
  EXPECT_TRUE(s.h.frm.mnuAlarmOn.Checked());
  EXPECT_EQ(s.h.frm.txtAlarmTime.Text(), "7:30");  // kept as typed
  EXPECT_FALSE(s.h.frm.fraAlarmSet.Visible());
  EXPECT_TRUE(s.h.frm.Timer2.Enabled());
  SetAlarm(s.h, "8:5", false);
  EXPECT_EQ(s.h.frm.alarmTime, "08:05");
  EXPECT_EQ(s.h.frm.lblAlarmTime.Caption(), "alarm OFF");
  EXPECT_FALSE(s.h.frm.mnuAlarmOn.Checked());
}

TEST(AlarmFrame, CancelRestoresTheTextAndTheBox) {
  ScheduleFixture s(6, 0, 0);
  SetAlarm(s.h, "7:30", true);
  s.h.frm.mnuAlarmTime.click();
  s.h.frm.txtAlarmTime.SetText("9:99");
  s.h.frm.chkAlarmOn.SetValue(0);
  s.h.frm.cmdAlarmCancel.click();
  EXPECT_EQ(s.h.frm.txtAlarmTime.Text(), "07:30");
  EXPECT_EQ(s.h.frm.chkAlarmOn.Value(), 1);
  EXPECT_TRUE(s.h.frm.Timer2.Enabled());
  EXPECT_FALSE(s.h.frm.fraAlarmSet.Visible());
}

TEST(AlarmSwitch, MenuToggleTakesTheTimeFromTheTextBox) {
  ScheduleFixture s(6, 0, 0);
  s.h.frm.mnuAlarmOn.click();  // text box still holds its initial "8:00"
  EXPECT_EQ(s.h.frm.alarmTime, "08:00");
  EXPECT_EQ(s.h.frm.lblAlarmTime.Caption(), "alarm 08:00");
  EXPECT_TRUE(s.h.frm.mnuAlarmOn.Checked());
  EXPECT_EQ(s.h.frm.chkAlarmOn.Value(), 1);
  s.h.frm.mnuAlarmOn.click();
  EXPECT_EQ(s.h.frm.lblAlarmTime.Caption(), "alarm OFF");
  EXPECT_FALSE(s.h.frm.mnuAlarmOn.Checked());
  EXPECT_EQ(s.h.frm.chkAlarmOn.Value(), 0);
  EXPECT_EQ(s.h.frm.alarmTime, "08:00");
}

TEST(AlarmSwitch, TextThatIsNoTimeOfDayKeepsTheAlarmOff) {
  for (const char* text : {"", "abc", "25:00", "7:60", "7:30x"}) {
    ScheduleFixture s(7, 29, 55);
    SetAlarm(s.h, "6:15", false);
    s.h.frm.txtAlarmTime.SetText(text);
    s.h.frm.mnuAlarmOn.click();
    EXPECT_FALSE(s.h.frm.mnuAlarmOn.Checked()) << text;
    EXPECT_EQ(s.h.frm.lblAlarmTime.Caption(), "alarm OFF");
    EXPECT_EQ(s.h.frm.chkAlarmOn.Value(), 0);
    SetAlarm(s.h, text, true);
    EXPECT_FALSE(s.h.frm.mnuAlarmOn.Checked()) << text;
    EXPECT_EQ(s.h.frm.lblAlarmTime.Caption(), "alarm OFF");
    EXPECT_EQ(s.h.frm.chkAlarmOn.Value(), 0);
    EXPECT_EQ(s.h.frm.alarmTime, "06:15");
    // Even switched on by force, such a text never matches and the tick goes on.
    s.h.frm.mnuAlarmOn.SetChecked(true);
    s.h.RunFor(30000);
    EXPECT_FALSE(s.h.frm.cmdAlarmStop.Visible());
    EXPECT_EQ(s.h.timers->Ticks(s.h.frm.Timer2), 30);
  }
}

TEST(Alarm, StartsOnceAtTheFirstTickOfTheAlarmMinute) {
  ScheduleFixture s(7, 29, 58);
  SetAlarm(s.h, "7:30", true);
  std::vector<int> startSeconds;
  s.h.frm.cmdAlarmTest.click = [&] {
    startSeconds.push_back(s.h.clock.Now().second);
    StartAlarm(s.h.z);
  };
  s.h.RunFor(20000);
  EXPECT_EQ(startSeconds, (std::vector<int>{0}));
  EXPECT_TRUE(s.h.frm.cmdAlarmStop.Visible());
  // Stop covers the window but for Snooze's strip at its right.
  const Button& stop = s.h.frm.cmdAlarmStop;
  const Button& snooze = s.h.frm.cmdAlarmSnooze;
  EXPECT_EQ(std::tuple(stop.Left(), stop.Top(), stop.Width(), stop.Height()), std::tuple(0, 0, 1825, 2700));
  EXPECT_TRUE(snooze.Visible());
  EXPECT_EQ(std::tuple(snooze.Left(), snooze.Top(), snooze.Width(), snooze.Height()), std::tuple(1825, 0, 975, 2700));
}

TEST(Alarm, WithNoSnoozeStopCoversTheWholeWindowAlone) {
  ScheduleFixture s(7, 29, 58);
  SetSnoozeMinutes(s.h.z, 0);
  SetAlarm(s.h, "7:30", true);
  s.h.RunFor(3000);
  const Button& stop = s.h.frm.cmdAlarmStop;
  EXPECT_TRUE(stop.Visible());
  EXPECT_FALSE(s.h.frm.cmdAlarmSnooze.Visible());
  EXPECT_EQ(std::tuple(stop.Left(), stop.Top(), stop.Width(), stop.Height()), std::tuple(0, 0, 2800, 2700));
}

// A thread kept busy past the minute's turn still starts the alarm at its
// first tick within seconds 0-10, and only there.
TEST(Alarm, ABusyThreadStartsItAtItsFirstTickWithinTheWindow) {
  for (int busyUntil : {1, 4, 10}) {
    ScheduleFixture s(7, 29, 59);
    SetAlarm(s.h, "7:30", true);
    std::vector<int> startSeconds;
    s.h.frm.cmdAlarmTest.click = [&] {
      startSeconds.push_back(s.h.clock.Now().second);
      StartAlarm(s.h.z);
    };
    s.h.frm.tmrTest.SetInterval(900);  // a handler due at 7:29:59.9 that blocks
    s.h.frm.tmrTest.tick = [&] {
      s.h.frm.tmrTest.SetEnabled(false);
      s.h.clock.Advance(100 + busyUntil * 1000 + 500);  // to 7:30:0b.5
    };
    s.h.frm.tmrTest.SetEnabled(true);
    s.h.RunFor(20000);
    EXPECT_EQ(startSeconds, (std::vector<int>{busyUntil})) << "busy until second " << busyUntil;
  }
}

TEST(Alarm, AFirstTickAfterSecondTenMissesTheAlarmThatDay) {
  ScheduleFixture s(7, 29, 40);
  SetAlarm(s.h, "7:30", true);
  s.h.frm.mnu30Min.click();
  s.h.player.defaultLengthMs = 4000;  // 7:30 speaks 07h, 30, 00m: 12 s
  s.h.RunFor(60000);
  EXPECT_FALSE(s.h.frm.cmdAlarmStop.Visible());
  EXPECT_EQ(s.Announcements(), 1);
}

TEST(Alarm, AnnouncementMinuteSpeaksFirstThenTheAlarmStarts) {
  ScheduleFixture s(7, 29, 58);
  SetAlarm(s.h, "7:30", true);
  s.h.frm.mnu30Min.click();
  s.h.player.defaultLengthMs = 1000;  // 3 s announcement, alarm at second 3
  bool announcedBeforeStart = false;
  s.h.frm.cmdAlarmTest.click = [&] {
    if (!announcedBeforeStart) announcedBeforeStart = s.Announcements() == 1;
    StartAlarm(s.h.z);
  };
  s.h.RunFor(3500);
  EXPECT_TRUE(announcedBeforeStart);
  EXPECT_TRUE(s.h.frm.cmdAlarmStop.Visible());
}

TEST(Alarm, RingsTwentyOneTimesAfterTheLastStartThenStopsByItself) {
  ScheduleFixture s(7, 31, 0);
  s.h.frm.cmdAlarmTest.click();
  s.h.player.defaultLengthMs = 500;  // 7:31 speaks 07h, 01m: 1 s
  s.h.RunFor(120000);
  EXPECT_EQ(s.Announcements(), 21);
  EXPECT_FALSE(s.h.frm.cmdAlarmStop.Visible());
  EXPECT_FALSE(s.h.frm.tmrAlarmInt.Enabled());
  EXPECT_EQ(s.h.frm.alarmRings, 0);
  EXPECT_TRUE(s.h.frm.mnuAlarmOn.Checked() == false);
}

TEST(Alarm, StopDuringAnAnnouncementEndsItAfterwards) {
  ScheduleFixture s(7, 31, 0);
  s.h.frm.cmdAlarmTest.click();
  s.h.player.defaultLengthMs = 500;
  int plays = 0;
  s.h.player.onPlay = [&](const std::string&) {
    // The click is handled once the announcement under way has ended: the
    // toolkit queues it, modelled here by stopping after this clip's utterance.
    if (++plays == 4) s.h.frm.tmrAlarmInt.tick = [&] {
      AlarmRepeatTick(s.h.z);
      s.h.frm.cmdAlarmStop.click();
    };
  };
  s.h.RunFor(60000);
  EXPECT_EQ(s.Announcements(), 3);
  EXPECT_FALSE(s.h.frm.cmdAlarmStop.Visible());
  EXPECT_EQ(s.h.frm.alarmRings, 0);
}

TEST(Alarm, StopWithinTheAlarmMinuteHolds) {
  for (int stopSecond : {3, 5, 9}) {
    ScheduleFixture s(7, 29, 59);
    SetAlarm(s.h, "7:30", true);
    s.h.player.defaultLengthMs = 100;
    s.h.RunFor(1000 + stopSecond * 1000 + 200);  // 7:30:0x.2
    ASSERT_TRUE(s.h.frm.cmdAlarmStop.Visible()) << stopSecond;
    s.h.frm.cmdAlarmStop.click();
    const int rungBeforeStop = s.Announcements();
    s.h.RunFor(70000);  // past the alarm minute
    EXPECT_FALSE(s.h.frm.cmdAlarmStop.Visible()) << "stopped at second " << stopSecond;
    EXPECT_FALSE(s.h.frm.tmrAlarmInt.Enabled());
    EXPECT_EQ(s.Announcements(), rungBeforeStop) << "stopped at second " << stopSecond;
  }
}

TEST(Alarm, RingsAgainTheNextDay) {
  ScheduleFixture s(7, 29, 59);
  SetAlarm(s.h, "7:30", true);
  s.h.player.defaultLengthMs = 100;
  s.h.RunFor(4000);
  s.h.frm.cmdAlarmStop.click();
  s.h.RunFor(24LL * 3600 * 1000 - 2500);  // 7:30:00.5 the next day
  EXPECT_TRUE(s.h.frm.cmdAlarmStop.Visible());
}

TEST(Soak, ThirtyDaysAtOneMinuteWithADailyAlarm) {
  ScheduleFixture s(0, 0, 30);
  s.h.frm.mnu1Min.click();
  SetAlarm(s.h, "7:30", true);
  // Instant clips: one announcement every minute, however quick. The alarm
  // starts once, at 7:30:00; its repeat tick rings once a second from
  // 7:30:01, 21 times, and stops at 7:30:21.
  const size_t listSize = s.h.frm.cmbLanguage.List().size();
  long announcements = 0, alarmRings = 0;
  s.h.frm.tmrAlarmInt.tick = [&] {
    ++alarmRings;
    AlarmRepeatTick(s.h.z);
  };
  for (int day = 0; day < 30; ++day) {
    s.h.RunFor(24LL * 3600 * 1000);
    announcements += s.Announcements();
    s.h.player.Take();
    ASSERT_FALSE(s.h.frm.cmdAlarmStop.Visible()) << day;
  }
  EXPECT_EQ(alarmRings, 30L * 21);
  EXPECT_EQ(announcements, 30L * (1440 + 21));
  EXPECT_EQ(s.h.frm.cmbLanguage.List().size(), listSize);
  EXPECT_EQ(s.h.frm.curFolder, "V");
  EXPECT_EQ(s.h.frm.alarmRings, 0);
}


// The instants (UTC ms) the alarm started at.
struct AlarmStarts {
  explicit AlarmStarts(Harness& h) {
    h.frm.cmdAlarmTest.click = [this, &h] {
      at.push_back(h.clock.Ms());
      StartAlarm(h.z);
    };
  }
  std::vector<std::int64_t> at;
};

// A clock in Berlin's zone at this local time of 2026 (moved on by `laterMs`
// of its own, for a reading that comes twice), its alarm on at `alarm`,
// clips of 100 ms, and the alarm's starts counted.
struct BerlinAlarm {
  BerlinAlarm(int month, int day, int hour, int minute, int second, const std::string& alarm,
              std::int64_t laterMs = 0)
      : s([&](VirtualClock& clock) {
          UseBerlin2026(clock);
          clock.Set(2026, month, day, hour, minute, second);
          if (laterMs != 0) clock.Advance(laterMs);
        }) {
    SetAlarm(s.h, alarm, true);
    s.h.player.defaultLengthMs = 100;
  }
  ScheduleFixture s;
  AlarmStarts starts{s.h};
};

std::int64_t Today(int hour, int minute, int second, int ms = 0) {
  return VirtualClock::MsOf(2026, 3, 10, hour, minute, second, ms);
}

// The process stopped at 6:59:50 (or the machine suspended with it) and
// continued later: an alarm of 7:00 rings at once if that is at most 30
// minutes late by the seconds shown, and not at all later than that.
TEST(MissedAlarm, AProcessStoppedThroughTheAlarmRingsWhenContinuedUpToThirtyMinutesLate) {
  struct Case {
    int minute, second, ms;  // continued at 7:mm:ss.ms
    bool rings;
  };
  for (Case c : {Case{0, 11, 0, true}, Case{2, 40, 0, true}, Case{29, 59, 999, true}, Case{30, 0, 0, true},
                 Case{30, 0, 999, true}, Case{30, 1, 0, false}, Case{31, 0, 0, false}, Case{40, 0, 0, false}}) {
    ScheduleFixture s(6, 59, 50);
    SetAlarm(s.h, "7:00", true);
    s.h.player.defaultLengthMs = 100;
    AlarmStarts starts(s.h);
    s.h.RunFor(500);  // its last tick: 6:59:50.001
    const std::int64_t continued = Today(7, c.minute, c.second, c.ms);
    s.h.clock.Advance(continued - s.h.clock.Ms());  // both clocks move on; no timer runs
    s.h.RunFor(120000);
    const std::string at = "continued at 7:" + std::to_string(c.minute) + ":" + std::to_string(c.second) + "." +
                           std::to_string(c.ms);
    if (c.rings) {
      EXPECT_EQ(starts.at, (std::vector<std::int64_t>{continued})) << at;  // its overdue tick, at once
    } else {
      EXPECT_TRUE(starts.at.empty()) << at;
      EXPECT_EQ(s.Announcements(), 0) << at;
    }
  }
}

TEST(MissedAlarm, AWallClockSetForwardAcrossTheAlarmRingsWithinASecond) {
  struct Case {
    int minute, second;  // set to 7:mm:ss
    bool rings;
  };
  for (Case c : {Case{0, 5, true}, Case{5, 0, true}, Case{30, 0, true}, Case{31, 0, false}}) {
    ScheduleFixture s(6, 59, 55, 500);
    SetAlarm(s.h, "7:00", true);
    s.h.player.defaultLengthMs = 100;
    AlarmStarts starts(s.h);
    s.h.RunFor(2000);  // 6:59:57.5
    s.h.clock.SetTime(7, c.minute, c.second);
    s.h.RunFor(60000);
    const std::string at = "set to 7:" + std::to_string(c.minute) + ":" + std::to_string(c.second);
    if (c.rings) {
      ASSERT_EQ(starts.at.size(), 1u) << at;
      EXPECT_GE(starts.at[0], Today(7, c.minute, c.second)) << at;
      EXPECT_LE(starts.at[0], Today(7, c.minute, c.second) + 1000) << at;
    } else {
      EXPECT_TRUE(starts.at.empty()) << at;
    }
  }
}

// A handler that blocks through the whole window leaves the alarm to the
// first tick after it, the one overdue tick.
TEST(MissedAlarm, AHandlerBlockingThroughTheWindowLeavesItToTheNextTick) {
  ScheduleFixture s(6, 59, 59);
  SetAlarm(s.h, "7:00", true);
  s.h.player.defaultLengthMs = 100;
  AlarmStarts starts(s.h);
  s.h.frm.tmrTest.SetInterval(900);
  s.h.frm.tmrTest.tick = [&] {
    s.h.frm.tmrTest.SetEnabled(false);
    s.h.clock.Advance(100 + 15000);  // from 6:59:59.9 to 7:00:15.0
  };
  s.h.frm.tmrTest.SetEnabled(true);
  s.h.RunFor(30000);
  EXPECT_EQ(starts.at, (std::vector<std::int64_t>{Today(7, 0, 15)}));
}

// The ticks the second tick misses while it is switched off are not made
// up: an alarm time that passes while the alarm frame is open is missed.
TEST(MissedAlarm, NotMadeUpForTheSpanTheAlarmFrameWasOpen) {
  ScheduleFixture s(6, 59, 50);
  SetAlarm(s.h, "7:00", true);
  AlarmStarts starts(s.h);
  s.h.RunFor(1000);
  s.h.frm.mnuAlarmTime.click();
  s.h.RunFor(120000);
  s.h.frm.cmdAlarmCancel.click();
  s.h.RunFor(60000);
  EXPECT_TRUE(starts.at.empty());
  EXPECT_FALSE(s.h.frm.cmdAlarmStop.Visible());
}

// The 07:00 alarm rung from 06:59:50 and stopped at 07:00:15, past the
// seconds in which it starts again.
void RingAndStopAtSevenFifteen(ScheduleFixture& s, const AlarmStarts& starts) {
  s.h.RunFor(25000);
  ASSERT_EQ(starts.at.size(), 1u);
  s.h.frm.cmdAlarmStop.click();
}

// A Stop after second 10 holds for the rest of the day, through a later stop
// of the process within the 30 minutes.
TEST(MissedAlarm, AStopHoldsThroughALaterGap) {
  ScheduleFixture s(6, 59, 50);
  SetAlarm(s.h, "7:00", true);
  s.h.player.defaultLengthMs = 100;
  AlarmStarts starts(s.h);
  ASSERT_NO_FATAL_FAILURE(RingAndStopAtSevenFifteen(s, starts));
  s.h.clock.Advance(5 * 60000);
  s.h.RunFor(60000);
  EXPECT_EQ(starts.at.size(), 1u);
  EXPECT_FALSE(s.h.frm.cmdAlarmStop.Visible());
}

// The alarm is remembered by its instant: a wall clock set back across it
// (by hand, by NTP) does not bring it again that day.
TEST(MissedAlarm, AWallClockSetBackAcrossARungAlarmDoesNotRingItAgain) {
  ScheduleFixture s(6, 59, 50);
  SetAlarm(s.h, "7:00", true);
  s.h.player.defaultLengthMs = 100;
  AlarmStarts starts(s.h);
  ASSERT_NO_FATAL_FAILURE(RingAndStopAtSevenFifteen(s, starts));
  s.h.clock.SetTime(6, 55, 0);
  s.h.RunFor(10 * 60000);
  EXPECT_EQ(starts.at.size(), 1u);
}

// On the day Berlin skips 02:00-03:00 an alarm within the skip rings when
// the clock turns past it; on the day it repeats 02:00-03:00 an alarm within
// the repeat rings once, at the first, and a Stop holds through the second.
TEST(AlarmThroughDaylightSaving, RingsOnceWhenTheDaySkipsOrRepeatsItsMinute) {
  struct Case {
    const char* alarm;
    int month, day, hour, minute;  // started at this local time
    std::int64_t runMs;
    std::vector<std::int64_t> utcStarts;
  };
  const Case cases[] = {
      {"1:59", 3, 29, 1, 58, 2 * 3600000, {VirtualClock::MsOf(2026, 3, 29, 0, 59, 0)}},
      {"2:00", 3, 29, 1, 58, 2 * 3600000, {VirtualClock::MsOf(2026, 3, 29, 1, 0, 0)}},
      {"2:30", 3, 29, 1, 58, 2 * 3600000, {VirtualClock::MsOf(2026, 3, 29, 1, 0, 0)}},
      {"3:00", 3, 29, 1, 58, 2 * 3600000, {VirtualClock::MsOf(2026, 3, 29, 1, 0, 0)}},
      {"2:30", 10, 25, 2, 29, 2 * 3600000, {VirtualClock::MsOf(2026, 10, 25, 0, 30, 0)}},
      // Started after the first 02:30 went by: the second is its day's.
      {"2:30", 10, 25, 2, 15, 3600000, {VirtualClock::MsOf(2026, 10, 25, 1, 30, 0)}},
  };
  for (const Case& c : cases) {
    BerlinAlarm b(c.month, c.day, c.hour, c.minute, 0, c.alarm,
                  c.hour == 2 && c.minute == 15 ? 3600000 : 0);  // 02:15 CET
    b.s.h.RunFor(c.runMs);
    std::vector<std::int64_t> utc;
    for (std::int64_t at : b.starts.at) utc.push_back(at - kSecondTickPhaseMs);
    EXPECT_EQ(utc, c.utcStarts) << c.alarm << " on " << c.month << "-" << c.day;
  }
}

TEST(AlarmThroughDaylightSaving, AStopAtTheFirstOfARepeatedMinuteHoldsThroughTheSecond) {
  BerlinAlarm b(10, 25, 2, 29, 50, "2:30");
  auto& s = b.s;
  auto& starts = b.starts;
  s.h.RunFor(15000);  // 02:30:05 CEST
  ASSERT_EQ(starts.at.size(), 1u);
  s.h.frm.cmdAlarmStop.click();
  s.h.RunFor(3600000);  // past 02:30 CET
  EXPECT_EQ(starts.at.size(), 1u);
  EXPECT_FALSE(s.h.frm.cmdAlarmStop.Visible());
}

// Suspended from 02:20 CEST to 02:40 CET: the repeated 02:30 went by ten
// minutes ago, unticked.
TEST(AlarmThroughDaylightSaving, ASuspendAcrossTheRepeatedMinuteRingsOnResume) {
  BerlinAlarm b(10, 25, 2, 19, 50, "2:30");
  auto& s = b.s;
  auto& starts = b.starts;
  s.h.RunFor(10500);  // 02:20:00.5 CEST
  s.h.clock.SetUtc(2026, 10, 25, 1, 40, 0);  // 02:40 CET: the wall clock alone moves, as a resume does
  s.h.RunFor(60000);
  ASSERT_EQ(starts.at.size(), 1u);
  EXPECT_GE(starts.at[0], VirtualClock::MsOf(2026, 10, 25, 1, 40, 0));
  EXPECT_LE(starts.at[0], VirtualClock::MsOf(2026, 10, 25, 1, 40, 1));
}

}  // namespace
}  // namespace zuno::test
