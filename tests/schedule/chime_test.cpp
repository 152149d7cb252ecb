#include <gtest/gtest.h>

#include <filesystem>

#include "core/schedule/chime.h"
#include "core/schedule/schedule.h"
#include "core/schedule/quiet_hours.h"
#include "schedule_fixture.h"

namespace zuno::test {
namespace {

constexpr std::int64_t kChimeLengthMs = 1500;

// A clock announcing every 15 minutes from folder "V", started at 08:14:00,
// its clips 300 ms each and "bell.wav" 1.5 s long.
struct ChimeFixture : ScheduleFixture {
  ChimeFixture() : ScheduleFixture(8, 14, 0) {
    h.player.defaultLengthMs = 300;
    h.player.lengthMs["bell.wav"] = kChimeLengthMs;
    h.frm.mnu15Min.click();
  }
  // The wall clock's ms at 08:mm:ss today.
  std::int64_t At(int minute, int second) {
    const LocalTime now = h.clock.Now();
    return VirtualClock::MsOf(now.year, now.month, now.day, 8, minute, second) - now.utcOffsetSeconds * 1000LL;
  }
  std::size_t OpenedAt(const std::string& clip) {
    for (std::size_t i = 0; i < h.player.opened.size(); ++i)
      if (h.player.opened[i] == clip) return i;
    return h.player.opened.size();
  }
};

TEST(Chime, EndsOnTheMinuteWhereTheTimeIsSpokenAndTheOutputIsWokenAhead) {
  ChimeFixture s;
  SetChimeClip(s.h.z, "bell.wav");
  s.h.RunFor(70000);  // to 08:15:10
  const std::int64_t minute = s.At(15, 0);
  ASSERT_EQ(s.h.player.aimed.size(), 1u);
  const auto& chime = s.h.player.aimed[0];
  EXPECT_EQ(chime.path, "bell.wav");
  EXPECT_EQ(chime.atMs + chime.endInMs, minute) << "ends on the minute";
  EXPECT_EQ(chime.atMs, minute - kChimeLengthMs - kChimeCallAheadMs) << "started ahead by its length and the call's lead";
  // Woken once, for the chime, about a second before the call, and held past
  // the minute.
  ASSERT_EQ(s.h.player.wakes.size(), 1u);
  const auto& wake = s.h.player.wakes[0];
  EXPECT_EQ(wake.path, "bell.wav");
  EXPECT_LE(wake.atMs, chime.atMs - kWakeAheadMs + 1000);
  EXPECT_GE(wake.atMs, chime.atMs - kWakeAheadMs);
  EXPECT_GE(wake.atMs + wake.holdMs, minute);
  // The time follows at once, and once: 08:15, from its hour clip.
  const std::size_t hour = s.OpenedAt("V\\08h.wav");
  ASSERT_LT(hour, s.h.player.opened.size());
  EXPECT_EQ(s.h.player.openedAtMs[hour], minute);
  EXPECT_EQ(s.Announcements(), 1);
  EXPECT_EQ(s.h.player.opened.front(), "bell.wav");
}

TEST(Chime, WithoutOneTheOutputIsWokenForTheHourClipASecondAhead) {
  ChimeFixture s;
  s.h.RunFor(70000);
  const std::int64_t minute = s.At(15, 0);
  EXPECT_TRUE(s.h.player.aimed.empty());
  ASSERT_EQ(s.h.player.wakes.size(), 1u);
  EXPECT_EQ(s.h.player.wakes[0].path, "V\\08h.wav");
  EXPECT_GE(s.h.player.wakes[0].atMs, minute - kWakeAheadMs);
  EXPECT_LT(s.h.player.wakes[0].atMs, minute - kWakeAheadMs / 2) << "at least half a second ahead";
  EXPECT_EQ(s.Announcements(), 1);
}

// Every minute for five: each one chimed and spoken once, on its minute.
// The minute the interval was chosen in had no minute before it to be made
// ready in, and is spoken plainly.
TEST(Chime, EveryMinuteIsChimedAndSpokenOnce) {
  ChimeFixture s;
  s.h.frm.mnu1Min.click();
  SetChimeClip(s.h.z, "bell.wav");
  s.h.RunFor(5 * 60000 + 10000);  // to 08:19:10
  ASSERT_EQ(s.h.player.aimed.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(s.h.player.aimed[i].atMs + s.h.player.aimed[i].endInMs, s.At(15 + static_cast<int>(i), 0)) << i;
  EXPECT_EQ(s.AnnouncedHours(), (std::vector<std::string>(6, "08")));
  const auto times = s.AnnouncementTimes();
  ASSERT_EQ(times.size(), 6u);
  EXPECT_EQ(times[0], s.At(14, 0) + kSecondTickPhaseMs);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i], s.At(14 + static_cast<int>(i), 0)) << i;
}

// Where the zone springs forward on the minute (Berlin, 02:00 CET becomes
// 03:00 CEST), the chime ends at the change and the time spoken is the one
// the clock then reads.
TEST(Chime, OnAZoneChangeTheTimeSpokenIsTheOneTheClockReadsThen) {
  ScheduleFixture s([](VirtualClock& c) {
    UseBerlin2026(c);
    c.Set(2026, 3, 29, 1, 59, 0);
  });
  s.h.player.lengthMs["bell.wav"] = kChimeLengthMs;
  s.h.frm.mnu15Min.click();
  SetChimeClip(s.h.z, "bell.wav");
  s.h.RunFor(70000);
  ASSERT_EQ(s.h.player.aimed.size(), 1u);
  EXPECT_EQ(s.h.player.aimed[0].atMs + s.h.player.aimed[0].endInMs, VirtualClock::MsOf(2026, 3, 29, 1, 0, 0));
  EXPECT_EQ(s.AnnouncedHours(), (std::vector<std::string>{"03"}));
}

// Nothing ahead of what is not an automatic announcement.
TEST(Chime, NotForTimePressesQuietMinutesOrNoInterval) {
  struct Case {
    const char* name;
    std::function<void(ChimeFixture&)> arrange;
    int announcements;
  };
  const Case cases[] = {
      {"Time pressed", [](ChimeFixture& s) { s.h.frm.mnuNothing.click(); s.h.frm.cmdNowTime.click(); }, 1},
      {"quiet hours", [](ChimeFixture& s) { SetQuietHours(s.h.z, "08:15-09:00"); }, 0},
      {"no interval", [](ChimeFixture& s) { s.h.frm.mnuNothing.click(); }, 0},
      {"an off minute", [](ChimeFixture& s) { s.h.frm.mnu30Min.click(); }, 0},
  };
  for (const Case& c : cases) {
    ChimeFixture s;
    SetChimeClip(s.h.z, "bell.wav");
    c.arrange(s);
    s.h.RunFor(70000);
    EXPECT_TRUE(s.h.player.aimed.empty()) << c.name;
    EXPECT_TRUE(s.h.player.wakes.empty()) << c.name;
    EXPECT_EQ(s.Announcements(), c.announcements) << c.name;
    EXPECT_EQ(s.OpenedAt("bell.wav"), s.h.player.opened.size()) << c.name << ": the chime was played";
  }
}

// A chime that cannot be played, or grew past the longest, is left out:
// the time is spoken on the minute as without one.
TEST(Chime, OneThatCannotBePlayedIsLeftOut) {
  for (const bool tooLong : {false, true}) {
    ChimeFixture s;
    if (tooLong)
      s.h.player.lengthMs["bell.wav"] = kMaxChimeMs + 1;
    else
      s.h.player.unplayable.insert("bell.wav");
    SetChimeClip(s.h.z, "bell.wav");
    s.h.RunFor(70000);
    EXPECT_TRUE(s.h.player.aimed.empty()) << tooLong;
    ASSERT_EQ(s.AnnouncementTimes().size(), 1u) << tooLong;
    EXPECT_EQ(s.AnnouncementTimes()[0], s.At(15, 0) + kSecondTickPhaseMs) << tooLong;
  }
}

// An announcement blocked past its chime's call (the alarm frame open, say)
// is spoken without it when the second tick comes back.
TEST(Chime, TheSecondTickSwitchedOffHoldsTheChimeBack) {
  ChimeFixture s;
  SetChimeClip(s.h.z, "bell.wav");
  s.h.RunFor(50000);  // 08:14:50: made ready, the timer set
  ASSERT_TRUE(s.h.frm.tmrChime.Enabled());
  s.h.frm.Timer2.SetEnabled(false);
  s.h.RunFor(20000);
  EXPECT_TRUE(s.h.player.aimed.empty());
  EXPECT_EQ(s.Announcements(), 0);
}

TEST(Chime, TheMenuChoosesAClipInTheClockFolderAndRefusesOneThatCannotBe) {
  ChimeFixture s;
  const std::string here = std::filesystem::current_path().string();
  s.h.player.lengthMs[here + "/sounds/bell.wav"] = kChimeLengthMs;
  s.h.player.lengthMs[here + "/long.wav"] = kMaxChimeMs + 1;
  s.h.player.unplayable.insert(here + "/broken.wav");
  struct Step {
    std::string answer;  // what the dialog returns; "" cancels
    bool box;            // a box says why it was refused
    std::string chime;   // the chime afterwards
  };
  const Step steps[] = {
      {here + "/sounds/bell.wav", false, "sounds/bell.wav"},
      {"", false, "sounds/bell.wav"},
      {here + "/broken.wav", true, "sounds/bell.wav"},
      {here + "/long.wav", true, "sounds/bell.wav"},
  };
  for (const Step& step : steps) {
    s.h.fileDialog.answers.push_back(step.answer);
    if (step.box) s.h.boxes.Expect(kAnswerOk);
    const std::size_t boxes = s.h.boxes.shown.size();
    s.h.frm.mnuChimeClip.click();
    EXPECT_EQ(s.h.boxes.shown.size(), boxes + (step.box ? 1 : 0)) << step.answer;
    EXPECT_EQ(s.h.frm.chimeClip, step.chime) << step.answer;
    EXPECT_TRUE(s.h.frm.mnuChimeClip.Checked());
    EXPECT_EQ(s.h.frm.mnuChimeClip.Caption(), "Clip (bell.wav)...");
  }
  EXPECT_EQ(s.h.fileDialog.filter.substr(0, 20), "WAV file(*.wav)|*.wa");
  s.h.frm.mnuChimeOff.click();
  EXPECT_EQ(s.h.frm.chimeClip, "");
  EXPECT_TRUE(s.h.frm.mnuChimeOff.Checked());
  EXPECT_FALSE(s.h.frm.mnuChimeClip.Checked());
  EXPECT_EQ(s.h.frm.mnuChimeClip.Caption(), "Clip...");
}

TEST(RelativeClipPath, KeepsAPathChosenInADialogRelativeToTheClockFolder) {
  struct Case {
    const char* chosen;
    const char* folder;
    const char* kept;
  };
  const Case cases[] = {
      {"/home/a/clock/bell.wav", "/home/a/clock", "bell.wav"},
      {"/home/a/clock/sounds/bell.wav", "/home/a/clock/", "sounds/bell.wav"},
      {"/home/a/sounds/bell.wav", "/home/a/clock", "../sounds/bell.wav"},
      {"/home/a/clock/./x/../bell.wav", "/home/a/clock", "bell.wav"},
      {"sounds/bell.wav", "/home/a/clock", "sounds/bell.wav"},  // already relative
  };
  for (const Case& c : cases) EXPECT_EQ(RelativeClipPath(c.chosen, c.folder), c.kept) << c.chosen;
}

}  // namespace
}  // namespace zuno::test
