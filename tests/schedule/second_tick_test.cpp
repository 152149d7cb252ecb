#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <tuple>

#include "core/schedule/schedule.h"
#include "schedule_fixture.h"

namespace zuno::test {
namespace {

void SetAlarmOn(Harness& h, const std::string& text) {
  h.frm.txtAlarmTime.SetText(text);
  h.frm.mnuAlarmOn.click();
}

// An instant of 2026 (ms since 1970 UTC), given in UTC.
std::int64_t Utc(int month, int day, int hour, int minute) {
  return VirtualClock::MsOf(2026, month, day, hour, minute, 0);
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
  SetAlarmOn(s.h, "11:05");  // jumped across, but more than 30 minutes before the landing: missed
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


// Announcements go by the instant, not by the reading of the local clock:
// the hour a fall-back repeats is a new hour, the one spring-forward skips
// brings neither a burst nor a repeat.
TEST(SecondTick, AnnouncementsThroughBerlinsDaylightSavingChanges) {
  struct Case {
    const char* name;
    int month, day, hour, minute;  // started at hh:mm:50 local
    bool halfHourly;
    std::int64_t runMs;
    std::vector<std::string> hours;
    std::vector<std::int64_t> utc;  // hh:mm UTC on the day the run started by local time
  };
  const std::int64_t h = 3600000, m = 60000;
  const Case cases[] = {
      {"an ordinary night", 3, 10, 0, 59, false, 2 * h + 20000, {"01", "02", "03"}, {0, 1 * h, 2 * h}},
      {"spring-forward", 3, 29, 0, 59, false, 2 * h + 20000, {"01", "03", "04"}, {0, 1 * h, 2 * h}},
      {"fall-back", 10, 25, 0, 59, false, 3 * h + 20000, {"01", "02", "02", "03"}, {-h, 0, 1 * h, 2 * h}},
      {"fall-back, half-hourly", 10, 25, 1, 59, true, 2 * h + 20000,
       {"02", "02", "02", "02", "03"}, {0, 30 * m, 1 * h, 1 * h + 30 * m, 2 * h}},
  };
  for (const Case& c : cases) {
    ScheduleFixture s([&](VirtualClock& clock) {
      UseBerlin2026(clock);
      clock.Set(2026, c.month, c.day, c.hour, c.minute, 50);
    });
    (c.halfHourly ? s.h.frm.mnu30Min : s.h.frm.mnu0Min).click();
    s.h.player.defaultLengthMs = 400;
    s.h.RunFor(c.runMs);
    EXPECT_EQ(s.AnnouncedHours(), c.hours) << c.name;
    std::vector<std::int64_t> utc;
    for (std::int64_t at : s.AnnouncementTimes())
      utc.push_back(at - kSecondTickPhaseMs - VirtualClock::MsOf(2026, c.month, c.day, 0, 0, 0));
    EXPECT_EQ(utc, c.utc) << c.name;
  }
}

// A clock of the C library's own rules, for a zone given as TZ.
class LibcZoneClock : public Clock {
 public:
  explicit LibcZoneClock(const char* tz) {
    if (const char* was = std::getenv("TZ")) was_ = was;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~LibcZoneClock() override {
    if (was_) setenv("TZ", was_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  LocalTime Now() override { return {}; }
  std::string MonthName(int) override { return ""; }
  int UtcOffsetSecondsAt(std::int64_t utcMs) override {
    const std::time_t s = static_cast<std::time_t>(utcMs / 1000);
    tm t{};
    localtime_r(&s, &t);
    return static_cast<int>(t.tm_gmtoff);
  }

 private:
  std::optional<std::string> was_;
};

struct Reaching {
  int year, month, day, hour, minute;
  std::vector<std::int64_t> utc;
};

const std::vector<Reaching> kBerlinReaching = {
    {2026, 3, 10, 7, 0, {Utc(3, 10, 6, 0)}},
    {2026, 3, 29, 1, 59, {Utc(3, 29, 0, 59)}},
    {2026, 3, 29, 2, 0, {Utc(3, 29, 1, 0)}},  // skipped: the clock turns past it
    {2026, 3, 29, 2, 30, {Utc(3, 29, 1, 0)}},
    {2026, 3, 29, 3, 0, {Utc(3, 29, 1, 0)}},
    {2026, 3, 29, 3, 1, {Utc(3, 29, 1, 1)}},
    {2026, 10, 25, 0, 0, {Utc(10, 24, 22, 0)}},
    {2026, 10, 25, 1, 59, {Utc(10, 24, 23, 59)}},
    {2026, 10, 25, 2, 0, {Utc(10, 25, 0, 0), Utc(10, 25, 1, 0)}},  // repeated
    {2026, 10, 25, 2, 30, {Utc(10, 25, 0, 30), Utc(10, 25, 1, 30)}},
    {2026, 10, 25, 2, 59, {Utc(10, 25, 0, 59), Utc(10, 25, 1, 59)}},
    {2026, 10, 25, 3, 0, {Utc(10, 25, 2, 0)}},
};

void ExpectReaching(Clock& clock, const std::vector<Reaching>& table, const char* zone) {
  for (const Reaching& r : table)
    EXPECT_EQ(InstantsReaching(clock, r.year, r.month, r.day, r.hour, r.minute), r.utc)
        << zone << " " << r.month << "-" << r.day << " " << r.hour << ":" << r.minute;
}

TEST(InstantsReaching, BerlinByTheHarnessZone) {
  VirtualClock clock;
  UseBerlin2026(clock);
  ExpectReaching(clock, kBerlinReaching, "harness Berlin");
}

TEST(InstantsReaching, BerlinByTheCLibrary) {
  LibcZoneClock clock("CET-1CEST,M3.5.0,M10.5.0/3");
  ExpectReaching(clock, kBerlinReaching, "libc Berlin");
}

// Lord Howe Island keeps UTC+10:30 and moves by half an hour.
TEST(InstantsReaching, HalfHourShiftsByTheCLibrary) {
  LibcZoneClock clock("<+1030>-10:30<+11>-11,M10.1.0,M4.1.0");
  ExpectReaching(clock,
                 {
                     {2026, 3, 10, 7, 0, {Utc(3, 9, 20, 0)}},
                     {2026, 10, 4, 1, 59, {Utc(10, 3, 15, 29)}},
                     {2026, 10, 4, 2, 15, {Utc(10, 3, 15, 30)}},
                     {2026, 10, 4, 2, 30, {Utc(10, 3, 15, 30)}},
                     {2026, 4, 5, 1, 29, {Utc(4, 4, 14, 29)}},
                     {2026, 4, 5, 1, 45, {Utc(4, 4, 14, 45), Utc(4, 4, 15, 15)}},
                     {2026, 4, 5, 2, 0, {Utc(4, 4, 15, 30)}},
                 },
                 "Lord Howe");
}

// A change at 23:30 that skips to 00:30 of the next day: the date turns
// over before the clock reaches 23:45, and 00:15 of the next day is reached
// at the change.
TEST(InstantsReaching, ASkipAcrossMidnight) {
  VirtualClock clock;
  clock.SetZone(0, {{Utc(5, 1, 23, 30), 3600}});
  ExpectReaching(clock,
                 {
                     {2026, 5, 1, 23, 29, {Utc(5, 1, 23, 29)}},
                     {2026, 5, 1, 23, 45, {}},
                     {2026, 5, 2, 0, 15, {Utc(5, 1, 23, 30)}},
                     {2026, 5, 2, 0, 30, {Utc(5, 1, 23, 30)}},
                     {2026, 5, 2, 0, 31, {Utc(5, 1, 23, 31)}},
                 },
                 "skip across midnight");
}

TEST(VirtualClockZone, LocalTimesAcrossBerlinsChanges) {
  VirtualClock clock;
  UseBerlin2026(clock);
  clock.Set(2026, 10, 25, 2, 30, 0);  // repeated: the first
  EXPECT_EQ(clock.Ms(), Utc(10, 25, 0, 30));
  EXPECT_EQ(clock.Now().utcOffsetSeconds, 7200);
  clock.Advance(3600000);
  const LocalTime again = clock.Now();
  EXPECT_EQ(std::tuple(again.hour, again.minute, again.utcOffsetSeconds), std::tuple(2, 30, 3600));
  EXPECT_EQ(UtcMs(again), Utc(10, 25, 1, 30));
  clock.Set(2026, 3, 29, 2, 30, 0);  // skipped: as far past the skip
  const LocalTime skipped = clock.Now();
  EXPECT_EQ(std::tuple(skipped.hour, skipped.minute, skipped.utcOffsetSeconds), std::tuple(3, 30, 7200));
  EXPECT_EQ(clock.Ms(), Utc(3, 29, 1, 30));
  clock.SetUtc(2026, 3, 29, 0, 59, 59);
  EXPECT_EQ(clock.Now().hour, 1);
  clock.Advance(1000);
  EXPECT_EQ(clock.Now().hour, 3);
}

}  // namespace
}  // namespace zuno::test
