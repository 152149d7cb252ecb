#include <gtest/gtest.h>

#include "core/schedule/schedule.h"
#include "schedule_fixture.h"

namespace zuno::test {
namespace {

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

TEST(SecondTick, AQuickAnnouncementRepeatsAtSecondOneASlowOneDoesNot) {
  struct Case {
    std::int64_t clipMs;
    int expected;
  };
  for (Case c : {Case{0, 2}, Case{300, 2}, Case{700, 1}}) {  // 10:45 speaks 3 clips
    ScheduleFixture s(10, 44, 58);
    s.h.frm.mnu15Min.click();
    s.h.player.defaultLengthMs = c.clipMs;
    s.h.RunFor(6000);
    EXPECT_EQ(s.Announcements(), c.expected) << c.clipMs << " ms clips";
  }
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
