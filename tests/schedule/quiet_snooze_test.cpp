/*
 * Runs the clock on virtual time through quiet hours, snoozed alarms and volume steps, and judges
 * the result by the clips the player was asked to open. Quiet spans are checked first as plain
 * values, then as a filter on the automatic announcements. The snooze and most of the volume
 * checks begin from `Ringing`, whose alarm is already sounding. An alarm ring speaks the time as
 * an announcement does, so counting hour clips shows both whether an alarm sounds and whether it
 * stays silent.
 */
#include <gtest/gtest.h>

#include "core/schedule/quiet_hours.h"
#include "core/schedule/schedule.h"
#include "core/settings/settings_file.h"
#include "schedule_fixture.h"

namespace zuno::test {
namespace {

TEST(QuietSpan, ReadsSpansAndRefusesAnythingElse) {
  struct Case {
    const char* text;
    std::optional<QuietSpan> span;
  };
  // A span is a pair of minutes of the day: " 9:5-10:30 " gives 9 * 60 + 5 = 545 and 630. Outer
  // spaces and one-digit parts are accepted, while seconds, hour 24 and a span of equal ends are
  // refused.
  const Case cases[] = {
      {"22:00-07:00", QuietSpan{22 * 60, 7 * 60}},
      {" 9:5-10:30 ", QuietSpan{9 * 60 + 5, 10 * 60 + 30}},
      {"00:00-23:59", QuietSpan{0, 23 * 60 + 59}},
      {"", std::nullopt},
      {"22:00", std::nullopt},
      {"22:00-07:00-08:00", std::nullopt},
      {"22:00-22:00", std::nullopt},  // no span at all
      {"24:00-07:00", std::nullopt},
      {"22:00:30-07:00", std::nullopt},
      {"late-early", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseQuietSpan(c.text), c.span) << c.text;
  EXPECT_EQ(FormatQuietSpan({9 * 60 + 5, 10 * 60 + 30}), "09:05-10:30");
}

TEST(QuietSpan, HoldsFromItsStartUpToItsEndAcrossMidnight) {
  // `night` starts at 1320 and ends at 420, so its start is the larger number and it has to wrap:
  // minute 0 lies inside. The end is exclusive, so 419 is still quiet and 420 is not.
  const QuietSpan night{22 * 60, 7 * 60}, day{9 * 60, 17 * 60};
  for (auto [minute, inNight, inDay] : {std::tuple{21 * 60 + 59, false, false}, {22 * 60, true, false},
                                        {0, true, false}, {6 * 60 + 59, true, false}, {7 * 60, false, false},
                                        {9 * 60, false, true}, {16 * 60 + 59, false, true}, {17 * 60, false, false}}) {
    EXPECT_EQ(InQuietSpan(night, minute), inNight) << minute;
    EXPECT_EQ(InQuietSpan(day, minute), inDay) << minute;
  }
}

// Every 15 minutes through a night with quiet hours 22:00-07:00: heard at
// 21:45 and from 07:00, silent from 22:00 to 06:45; the alarm at 06:30
// rings all the same.
TEST(QuietHours, SilenceTheAnnouncementsButNotTheAlarm) {
  ScheduleFixture s(21, 44, 50);
  s.h.frm.mnu15Min.click();
  s.h.frm.mnuQuietSpan[0].click();
  EXPECT_TRUE(s.h.frm.mnuQuietSpan[0].Checked());
  EXPECT_FALSE(s.h.frm.mnuQuietOff.Checked());
  s.h.frm.txtAlarmTime.SetText("6:30");
  s.h.frm.mnuAlarmOn.click();
  std::vector<int> alarmStarts;
  // A due alarm starts through this handler, so replacing it records the minute. Stopping within
  // the same call leaves no ring behind to add hour clips to `heard`.
  s.h.frm.cmdAlarmTest.click = [&] {
    alarmStarts.push_back(s.h.clock.Now().hour * 60 + s.h.clock.Now().minute);
    StartAlarm(s.h.z);
    StopAlarm(s.h.z);  // heard in the count below only as its start
  };
  std::vector<std::string> heard;
  s.h.player.onPlay = [&](const std::string& clip) {
    // An announcement opens one clip ending in "h.wav", so matching that ending notes each
    // announcement once however many clips it speaks.
    if (clip.size() > 5 && clip.compare(clip.size() - 5, 5, "h.wav") == 0) {
      const LocalTime now = s.h.clock.Now();
      char hhmm[8];
      std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", now.hour, now.minute);
      heard.push_back(hhmm);
    }
  };
  // 556 minutes on from 21:44:50 is 07:00:50: the announcement at the end of the span is included,
  // the one at 07:15 is not.
  s.h.RunFor((9 * 60 + 16) * 60000LL);  // to 07:01
  EXPECT_EQ(heard, (std::vector<std::string>{"21:45", "07:00"}));
  EXPECT_EQ(alarmStarts, (std::vector<int>{6 * 60 + 30}));
}

TEST(QuietHours, TheTimeButtonSpeaksInThemAndTheLabelSaysSo) {
  ScheduleFixture s(23, 10, 0);
  SetQuietHours(s.h.z, "22:00-07:00");
  EXPECT_EQ(s.h.frm.lblTimeInterval.AccessibleDescription(), "Quiet hours 22:00-07:00: no announcements now");
  s.h.frm.cmdNowTime.click();
  EXPECT_EQ(s.Announcements(), 1);
  // 23:10 lies outside this span, so the description loses its "no announcements now". The span is
  // not one of the menu's own either, so the Custom item takes the mark and shows it.
  SetQuietHours(s.h.z, "01:00-02:00");
  EXPECT_EQ(s.h.frm.lblTimeInterval.AccessibleDescription(), "Quiet hours 01:00-02:00");
  EXPECT_TRUE(s.h.frm.mnuQuietCustom.Checked());
  EXPECT_EQ(s.h.frm.mnuQuietCustom.Caption(), "Custom (01:00-02:00)...");
  SetQuietHours(s.h.z, "");
  EXPECT_TRUE(s.h.frm.mnuQuietOff.Checked());
  EXPECT_EQ(s.h.frm.lblTimeInterval.AccessibleDescription(), "");
}

TEST(QuietHours, AnotherSpanIsTypedInItsFrameAndABadOneKeepsItOpen) {
  ScheduleFixture s(12, 0, 0);
  s.h.frm.mnuQuietCustom.click();
  EXPECT_TRUE(s.h.frm.fraQuietSet.Visible());
  s.h.frm.txtQuiet.SetText("23:30-6:15");
  s.h.frm.cmdQuietOK.click();
  EXPECT_FALSE(s.h.frm.fraQuietSet.Visible());
  // The span is kept in its formatted form, so the typed "6:15" comes back as "06:15", also when
  // the frame is opened again.
  EXPECT_EQ(s.h.frm.quietHours, "23:30-06:15");
  s.h.frm.mnuQuietCustom.click();
  EXPECT_EQ(s.h.frm.txtQuiet.Text(), "23:30-06:15");
  s.h.frm.txtQuiet.SetText("soon");
  s.h.frm.cmdQuietOK.click();
  EXPECT_TRUE(s.h.frm.fraQuietSet.Visible());
  EXPECT_EQ(s.h.frm.quietHours, "23:30-06:15");
  s.h.frm.cmdQuietCancel.click();
  EXPECT_FALSE(s.h.frm.fraQuietSet.Visible());
  EXPECT_EQ(s.h.frm.quietHours, "23:30-06:15");
}

// An alarm set for 07:30 and already sounding: 3.5 s on from 07:29:58 the clock stands at
// 07:30:01.5, which is when each test's first press happens.
struct Ringing : ScheduleFixture {
  Ringing() : ScheduleFixture(7, 29, 58) {
    h.frm.txtAlarmTime.SetText("7:30");
    h.frm.mnuAlarmOn.click();
    h.RunFor(3500);  // rung from 07:30:00
  }
};

TEST(Snooze, SilencesTheAlarmAndRingsAgainAfterItsMinutes) {
  Ringing r;
  ASSERT_TRUE(r.h.frm.cmdAlarmStop.Visible());
  ASSERT_TRUE(r.h.frm.cmdAlarmSnooze.Visible());
  const int before = r.Announcements();
  EXPECT_TRUE(r.h.frm.cmdAlarmSnooze.Press());
  EXPECT_FALSE(r.h.frm.cmdAlarmStop.Visible());
  EXPECT_FALSE(r.h.frm.tmrAlarmInt.Enabled());
  EXPECT_EQ(r.h.frm.lblAlarmTime.Caption(), "snooze 07:35");
  EXPECT_TRUE(r.h.frm.mnuSnoozeEnd.Enabled());
  r.h.RunFor(5 * 60000 - 1000);  // to 07:35:02.5, just short of five minutes on
  EXPECT_EQ(r.Announcements(), before);
  // Both runs together make 5 minutes and 2 seconds from the press, so the alarm has to be back,
  // and to have spoken, within 2 s of the snooze's end.
  r.h.RunFor(3000);
  EXPECT_TRUE(r.h.frm.cmdAlarmStop.Visible());
  EXPECT_GT(r.Announcements(), before);
  EXPECT_EQ(r.h.frm.lblAlarmTime.Caption(), "alarm 07:30");
  // Stop ends it for good.
  EXPECT_TRUE(r.h.frm.cmdAlarmStop.Press());
  const int stopped = r.Announcements();
  r.h.RunFor(20 * 60000);
  EXPECT_EQ(r.Announcements(), stopped);
  EXPECT_FALSE(r.h.frm.mnuSnoozeEnd.Enabled());
}

// A snoozed alarm is ended from the Alarm menu, from the alarm frame or by a
// start asking the clock to stop its alarm: it does not ring again.
TEST(Snooze, ASnoozedAlarmEndsForGoodFromTheMenuTheFrameOrARequest) {
  const std::pair<const char*, std::function<void(Harness&)>> ends[] = {
      {"menu", [](Harness& h) { h.frm.mnuSnoozeEnd.click(); }},
      {"frame",
       [](Harness& h) {
         h.frm.mnuAlarmTime.click();
         EXPECT_TRUE(h.frm.cmdSnoozeEnd.Visible());
         EXPECT_TRUE(h.frm.cmdSnoozeEnd.Press());
         // The frame is closed again because the second tick's work is held back while it is open,
         // and the silence checked afterwards would then prove nothing. Cancel must not bring the
         // snooze back.
         h.frm.cmdAlarmCancel.click();
       }},
      {"request", [](Harness& h) { EXPECT_TRUE(StopAlarmOnRequest(h.z)); }},
  };
  for (const auto& [how, end] : ends) {
    SCOPED_TRACE(how);
    Ringing r;
    r.h.frm.cmdAlarmSnooze.Press();
    const int snoozed = r.Announcements();
    end(r.h);
    EXPECT_EQ(r.h.frm.lblAlarmTime.Caption(), "alarm 07:30");
    EXPECT_FALSE(r.h.frm.cmdSnoozeEnd.Visible());
    // Ten minutes reach well past 07:35, when the snoozed alarm would have rung.
    r.h.RunFor(10 * 60000);
    EXPECT_EQ(r.Announcements(), snoozed);
    EXPECT_TRUE(r.h.frm.mnuAlarmOn.Checked());  // tomorrow it rings again
  }
}

TEST(Snooze, ItsLengthComesFromTheMenuAndOffHidesIt) {
  Ringing r;
  r.h.frm.cmdAlarmStop.Press();
  r.h.frm.mnuSnoozeLength[2].click();  // 10min
  EXPECT_EQ(r.h.frm.snoozeMin, 10);
  EXPECT_TRUE(r.h.frm.mnuSnoozeLength[2].Checked());
  EXPECT_FALSE(r.h.frm.mnuSnoozeLength[1].Checked());
  // Rings at once without waiting for the set time. The clock is still in 07:30, so a ten-minute
  // snooze reads 07:40.
  StartAlarm(r.h.z);
  r.h.frm.cmdAlarmSnooze.Press();
  EXPECT_EQ(r.h.frm.lblAlarmTime.Caption(), "snooze 07:40");
  r.h.frm.mnuSnoozeEnd.click();
  r.h.frm.mnuSnoozeLength[0].click();  // Off
  StartAlarm(r.h.z);
  EXPECT_FALSE(r.h.frm.cmdAlarmSnooze.Visible());
  EXPECT_FALSE(r.h.frm.cmdAlarmSnooze.Press());
}

TEST(Snooze, SwitchingTheAlarmOffEndsASnooze) {
  Ringing r;
  r.h.frm.cmdAlarmSnooze.Press();
  // `Ringing` switched the alarm on with this same item, so a second click switches it off.
  r.h.frm.mnuAlarmOn.click();
  EXPECT_EQ(r.h.frm.lblAlarmTime.Caption(), "alarm OFF");
  const int off = r.Announcements();
  r.h.RunFor(10 * 60000);
  EXPECT_EQ(r.Announcements(), off);
}

// The clock's own volume reaches every clip; a ringing alarm starts at 30 %
// of it and reaches all of it by its fifth ring.
TEST(Volume, EveryClipGetsItAndTheAlarmRisesToItByTheFifthRing) {
  Ringing r;
  r.h.frm.cmdAlarmStop.Press();
  r.h.frm.mnuVolumeStep[5].click();  // 50%
  EXPECT_EQ(r.h.frm.volumeAll, 50);
  EXPECT_TRUE(r.h.frm.mnuVolumeStep[5].Checked());
  EXPECT_FALSE(r.h.frm.mnuVolumeStep[0].Checked());
  // Empties the player's record, so that the full-volume clips of the alarm just stopped are not
  // among the gains checked next.
  r.h.player.Take();
  r.h.frm.cmdNowTime.click();
  for (double g : r.h.player.gains) EXPECT_DOUBLE_EQ(g, 0.5);
  // With no clip played the loop above would pass without checking a gain.
  ASSERT_FALSE(r.h.player.gains.empty());
  r.h.player.Take();
  StartAlarm(r.h.z);
  r.h.RunFor(8 * 2000);  // more than seven rings of two clips
  std::vector<double> ringGains;  // the gain of each ring's hour clip
  for (std::size_t i = 0; i < r.h.player.opened.size(); ++i) {
    const std::string& p = r.h.player.opened[i];
    // `gains` and `opened` run in step, one entry per clip, so an index found in one is valid in
    // the other. Taking only hour clips leaves one gain per ring.
    if (p.size() > 5 && p.compare(p.size() - 5, 5, "h.wav") == 0) ringGains.push_back(r.h.player.gains[i]);
  }
  ASSERT_GE(ringGains.size(), 6u);
  // Of the clock's 0.5 the first ring gets 30 %, 0.5 * 0.3 = 0.15. Four equal steps of 0.0875 then
  // lead to 0.5 at the fifth ring, and the sixth stays there.
  const double expected[] = {0.15, 0.2375, 0.325, 0.4125, 0.5, 0.5};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(ringGains[i], expected[i], 1e-9) << "ring " << i + 1;
  // A Time press after the alarm is at the whole volume again.
  r.h.frm.cmdAlarmStop.Press();
  r.h.player.Take();
  r.h.frm.cmdNowTime.click();
  for (double g : r.h.player.gains) EXPECT_DOUBLE_EQ(g, 0.5);
}

// No volume is chosen here, so the gain of 1.0 is the one a clock starts with.
TEST(Volume, AStartedClockPlaysAtAllOfIt) {
  Harness h;
  h.Start();
  h.frm.cmdNowTime.click();
  ASSERT_FALSE(h.player.gains.empty());
  for (double g : h.player.gains) EXPECT_DOUBLE_EQ(g, 1.0);
}

}  // namespace
}  // namespace zuno::test
