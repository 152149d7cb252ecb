#include <gtest/gtest.h>

#include "core/form/timer_step.h"

namespace zuno {
namespace {

TEST(NextPhaseInstant, FallsPhaseMillisecondsPastASecond) {
  struct Case {
    std::int64_t now;
    int phase;
    std::int64_t next;
  } cases[] = {{10'000, 5, 10'005}, {10'004, 5, 10'005}, {10'005, 5, 11'005}, {10'999, 5, 11'005},
               {10'000, 0, 11'000}, {12'345, 500, 12'500}, {12'600, 500, 13'500}};
  for (const Case& c : cases) EXPECT_EQ(NextPhaseInstant(c.now, c.phase), c.next) << c.now << "+" << c.phase;
}

// The monotonic clock starts at 0 here; the wall clock at 10:00:00.300 of
// some day, i.e. 300 ms into a second.
constexpr std::int64_t kWall0 = 1'000'000'000'300;

TEST(ArmTimer, PhasedWaitsForThePhaseIntervalWaitsTheInterval) {
  const TimerWait phased = ArmTimer(1000, 5, kWall0, 0);
  EXPECT_EQ(phased.wallDue, kWall0 - 300 + 1005);
  EXPECT_EQ(phased.monoDue, 705);
  const TimerWait plain = ArmTimer(250, -1, kWall0, 40);
  EXPECT_EQ(plain.monoDue, 290);
}

// One wake of a phased timer (phase 5): when it wakes on the monotonic clock,
// what the wall clock says then, and what the rule decides.
TEST(WakeTimer, PhasedTimerFollowsTheWallClock) {
  const TimerWait armed = ArmTimer(1000, 5, kWall0, 0);  // due at mono 705, wall ...1.005
  const std::int64_t due = armed.wallDue;
  struct Case {
    const char* what;
    std::int64_t mono, wall;
    bool tick;
    std::int64_t nextMono, nextWall;
  } cases[] = {
      {"on time", 705, due, true, 1705, due + 1000},
      {"a hair early: waits the rest", 703, due - 2, false, 705, due},
      {"late by a handler: one overdue tick, then the phase", 3000, due + 2295, true, 3705, due + 3000},
      {"set back an hour: ticks now, re-arms from the new time", 705, due - 3'600'000, true, 1705,
       due - 3'600'000 + 1000},
      {"set back 1.5 s: re-arms, no waiting it out", 705, due - 1500, true, 1205, due - 1000},
      {"set forward three hours: one tick", 705, due + 10'800'000, true, 1705, due + 10'801'000},
      {"set back 400 ms: waits it out, under a second", 705, due - 400, false, 1105, due},
  };
  for (const Case& c : cases) {
    const TimerWake w = WakeTimer(armed, 1000, 5, c.wall, c.mono);
    EXPECT_EQ(w.tick, c.tick) << c.what;
    EXPECT_EQ(w.next.monoDue, c.nextMono) << c.what;
    EXPECT_EQ(w.next.wallDue, c.nextWall) << c.what;
  }
}

TEST(WakeTimer, IntervalTimerKeepsItsCadenceAndIgnoresTheWallClock) {
  const TimerWait armed = ArmTimer(100, -1, kWall0, 0);  // due at mono 100
  struct Case {
    std::int64_t mono, wall;
    std::int64_t nextMono;
  } cases[] = {
      {100, kWall0 + 100, 200},          // on time
      {130, kWall0 + 130, 200},          // a little late: the cadence holds
      {3500, kWall0 + 3500, 3600},       // blocked: one tick, a full interval on
      {100, kWall0 - 3'600'000, 200},    // the wall clock was set: nothing changes
  };
  for (const Case& c : cases) {
    const TimerWake w = WakeTimer(armed, 100, -1, c.wall, c.mono);
    EXPECT_TRUE(w.tick) << c.mono;
    EXPECT_EQ(w.next.monoDue, c.nextMono) << c.mono;
  }
}

}  // namespace
}  // namespace zuno
