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
  const Button& stop = s.h.frm.cmdAlarmStop;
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

}  // namespace
}  // namespace zuno::test
