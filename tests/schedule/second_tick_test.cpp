#include <gtest/gtest.h>

#include "core/schedule/schedule.h"
#include "schedule_fixture.h"

namespace zuno::test {
namespace {

void SetAlarmOn(Harness& h, const std::string& text) {
  h.frm.txtAlarmTime.SetText(text);
  h.frm.mnuAlarmOn.click();
}

TEST(SecondTick, HourlyAnnouncesOnTheHourOnly) {
  struct Case {
    int minute;
    int expected;
  };
  for (Case c : {Case{0, 1}, Case{30, 0}}) {
    ScheduleFixture s(8, c.minute == 0 ? 59 : 29, 55);
    s.h.frm.mnu0Min.click();
    s.h.player.defaultLengthMs = 2500;  // outlasts second 1
    s.h.RunFor(10000);
    EXPECT_EQ(s.Announcements(), c.expected) << "9:" << c.minute;
  }
}

TEST(SecondTick, AnnouncementStartsJustAfterTheMinuteTurns) {
  ScheduleFixture s(10, 44, 58, 300);
  s.h.frm.mnu15Min.click();
  s.h.player.defaultLengthMs = 800;
  const std::int64_t minuteStart = s.h.clock.Ms() + 1700;  // 10:45:00.000
  s.h.RunFor(5000);
  ASSERT_EQ(s.Announcements(), 1);
  EXPECT_EQ(s.AnnouncementTimes()[0] - minuteStart, kSecondTickPhaseMs);
}

TEST(SecondTick, AnnouncesOncePerMinuteHoweverShortTheUtterance) {
  for (std::int64_t clipMs : {0, 33, 400, 700}) {  // 10:45 speaks 3 clips: up to 2.1 s
    ScheduleFixture s(10, 44, 58);
    s.h.frm.mnu15Min.click();
    s.h.player.defaultLengthMs = clipMs;
    s.h.RunFor(6000);
    EXPECT_EQ(s.Announcements(), 1) << clipMs << " ms clips";
  }
}

// A thread kept busy through second 0 (a handler that blocks from 10:44:59.9)
// leaves the announcement to the overdue tick in second 1; busy past second 1,
// the minute goes by.
TEST(SecondTick, ABusySecondZeroLeavesItToSecondOne) {
  struct Case {
    std::int64_t busyUntilMs;  // past 10:45:00
    int expected;
  };
  for (Case c : {Case{500, 1}, Case{1500, 1}, Case{2100, 0}}) {
    ScheduleFixture s(10, 44, 59);
    s.h.frm.mnu15Min.click();
    s.h.player.defaultLengthMs = 100;
    s.h.frm.tmrTest.SetInterval(900);
    s.h.frm.tmrTest.tick = [&] {
      s.h.frm.tmrTest.SetEnabled(false);
      s.h.clock.Advance(100 + c.busyUntilMs);
    };
    s.h.frm.tmrTest.SetEnabled(true);
    s.h.RunFor(5000);
    EXPECT_EQ(s.Announcements(), c.expected) << "busy until 10:45:00 + " << c.busyUntilMs << " ms";
  }
}

// The display tick runs just before the second tick of the same second, so a
// voice that reads the half of the day from the display reads the new one.
TEST(SecondTick, ThVoiceAtNoonAndMidnightSpeaksTheNewHalfOfTheDay) {
  struct Case {
    int hour;
    const char* half;
    const char* other;
  };
  for (Case c : {Case{11, "hPM", "hAM"}, Case{23, "hAM", "hPM"}}) {
    ScheduleFixture s(c.hour, 59, 58, 500);
    s.h.frm.Timer1.SetEnabled(true);
    s.h.lanSet.Combo1[9].SetText("Th");
    s.h.frm.mnu0Min.click();
    s.h.RunFor(3000);
    int heardNew = 0, heardOld = 0;
    for (const std::string& p : s.h.player.opened) {
      heardNew += p.find(c.half) != std::string::npos;
      heardOld += p.find(c.other) != std::string::npos;
    }
    EXPECT_EQ(heardNew, 1) << c.hour << ":59 -> " << c.half;
    EXPECT_EQ(heardOld, 0) << c.hour << ":59";
  }
}

// The wall clock set while the clock runs: the second tick follows it within
// a second, with neither silence nor a burst of overdue ticks.
TEST(SecondTick, WallClockSetBackAnHourGoesOnAnnouncing) {
  ScheduleFixture s(8, 35, 0);
  s.h.frm.mnu1Min.click();
  s.h.player.defaultLengthMs = 100;
  s.h.RunFor(4000);  // 8:35:04.0
  ASSERT_EQ(s.Announcements(), 1);
  s.h.clock.SetTime(7, 35, 4);
  const long ticks = s.h.timers->Ticks(s.h.frm.Timer2);
  s.h.RunFor(57000);  // 7:36:01.0
  EXPECT_EQ(s.Announcements(), 2);
  const std::int64_t minuteStart = s.h.clock.Ms() - 1000;  // 7:36:00.000
  EXPECT_GE(s.AnnouncementTimes().back() - minuteStart, 0);
  EXPECT_LE(s.AnnouncementTimes().back() - minuteStart, kSecondTickPhaseMs);
  EXPECT_EQ(s.h.timers->Ticks(s.h.frm.Timer2) - ticks, 57);
}

TEST(SecondTick, WallClockSetForwardThreeHoursBringsNoBurst) {
  ScheduleFixture s(8, 35, 0);
  s.h.frm.mnu1Min.click();
  SetAlarmOn(s.h, "11:35");  // reached past its eleven seconds: missed
  s.h.player.defaultLengthMs = 100;
  s.h.RunFor(4000);
  ASSERT_EQ(s.Announcements(), 1);
  s.h.clock.SetTime(11, 35, 24);
  const long ticks = s.h.timers->Ticks(s.h.frm.Timer2);
  s.h.RunFor(3000);  // 11:35:27
  EXPECT_EQ(s.Announcements(), 1);
  EXPECT_EQ(s.h.timers->Ticks(s.h.frm.Timer2) - ticks, 3);
  s.h.RunFor(33500);  // 11:36:00.5
  EXPECT_EQ(s.Announcements(), 2);
  EXPECT_FALSE(s.h.frm.cmdAlarmStop.Visible());
}

TEST(SecondTick, WallClockSetBackAcrossMidnightRenewsTheDateAtTheNextMidnight) {
  ScheduleFixture s(0, 0, 0);
  s.h.clock.Set(2026, 3, 11, 0, 30, 0);
  s.h.RunFor(2000);
  s.h.clock.Set(2026, 3, 10, 23, 30, 2);  // an hour back, into the day before
  s.h.frm.window.SetCaption("stale");
  s.h.RunFor(30LL * 60 * 1000);  // 0:00:02 on the 11th
  EXPECT_EQ(s.h.frm.window.Caption(), "March 11(Wed)");
}

TEST(SecondTick, NothingMeansNoAnnouncementButTheOtherChecksRun) {
  ScheduleFixture s(23, 59, 58);
  s.h.frm.mnuNothing.click();
  s.h.frm.txtAlarmTime.SetText("0:00");
  s.h.frm.mnuAlarmOn.click();
  s.h.RunFor(2500);  // to 0:00:00.5, before the alarm's first repeat
  EXPECT_EQ(s.Announcements(), 0);
  EXPECT_EQ(s.h.frm.window.Caption(), "March 11(Wed)");
  EXPECT_TRUE(s.h.frm.cmdAlarmStop.Visible());
}

TEST(SecondTick, NewDayCaptionRenewsThroughoutTheFirstMinute) {
  ScheduleFixture s(23, 59, 50);
  EXPECT_EQ(s.h.frm.window.Caption(), "March 10(Tue)");
  int renewals = 0;
  const int id = s.h.frm.Subscribe([&](const Control& c) {
    if (&c == &s.h.frm.window) ++renewals;
  });
  s.h.RunFor(15000);
  EXPECT_EQ(s.h.frm.window.Caption(), "March 11(Wed)");
  // Each tick of 0:00 writes the caption; only the first one changes it.
  s.h.frm.window.SetCaption("stale");
  s.h.RunFor(2000);
  EXPECT_EQ(s.h.frm.window.Caption(), "March 11(Wed)");
  s.h.RunFor(60000);  // past 0:01
  s.h.frm.window.SetCaption("stale");
  s.h.RunFor(3000);
  EXPECT_EQ(s.h.frm.window.Caption(), "stale");
  EXPECT_GE(renewals, 2);
  s.h.frm.Unsubscribe(id);
}

TEST(SecondTick, NoNewDayWhileTheAlarmFrameIsOpenThroughMidnight) {
  ScheduleFixture s(23, 59, 50);
  s.h.frm.mnuAlarmTime.click();
  s.h.RunFor(75000);  // 0:01:05
  EXPECT_EQ(s.h.frm.window.Caption(), "March 10(Tue)");
  s.h.frm.cmdAlarmCancel.click();
  s.h.RunFor(5000);
  EXPECT_EQ(s.h.frm.window.Caption(), "March 10(Tue)");
}

}  // namespace
}  // namespace zuno::test
