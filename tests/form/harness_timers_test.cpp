#include <gtest/gtest.h>

#include "harness.h"

namespace zuno::test {
namespace {

struct Clocked : Form {
  Timer a{*this, "a"};
  Timer b{*this, "b"};
};

class TimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.Set(2026, 5, 1, 10, 0, 0);
    f.a.SetInterval(1000);
    f.a.SetEnabled(true);
    f.b.SetInterval(100);
    f.a.tick = [&] { aTimes.push_back(clock.Ms() - t0); };
    f.b.tick = [&] { bTimes.push_back(clock.Ms() - t0); };
    t0 = clock.Ms();
  }
  VirtualClock clock;
  Clocked f;
  VirtualTimers timers{clock, f, {&f.a, &f.b}};
  std::vector<std::int64_t> aTimes, bTimes;
  std::int64_t t0 = 0;
};

TEST_F(TimersTest, TicksAtTheirCadence) {
  timers.Start();
  timers.RunFor(3500);
  EXPECT_EQ(aTimes, (std::vector<std::int64_t>{1000, 2000, 3000}));
  EXPECT_EQ(clock.Ms() - t0, 3500);
}

TEST_F(TimersTest, ABlockingHandlerGetsOneCatchUpTickThenTheCadenceResumes) {
  f.a.tick = [&] {
    aTimes.push_back(clock.Ms() - t0);
    if (aTimes.size() == 1) clock.Advance(3500);  // speaking blocks for 3.5 s
  };
  f.b.SetEnabled(true);
  timers.Start();
  timers.RunFor(7000);
  // a: 1000 (blocks to 4500), one late tick at 4500, then every second.
  EXPECT_EQ(aTimes, (std::vector<std::int64_t>{1000, 4500, 5500, 6500}));
  // b fell due 35 times during the block but ticks once at 4500.
  ASSERT_GE(bTimes.size(), 11u);
  EXPECT_EQ(bTimes[8], 900);
  EXPECT_EQ(bTimes[9], 4500);
  EXPECT_EQ(bTimes[10], 4600);
}

TEST_F(TimersTest, TicksMissedWhileOffAreNotMadeUp) {
  timers.Start();
  timers.RunFor(1500);
  f.a.SetEnabled(false);
  timers.RunFor(5000);
  f.a.SetEnabled(true);  // restarts the count from now (6500)
  timers.RunFor(1600);
  EXPECT_EQ(aTimes, (std::vector<std::int64_t>{1000, 7500}));
}

// A 1 ms timer whose handler takes 5 ms is due again each time it returns;
// it still takes turns with the other timer instead of shutting it out.
TEST_F(TimersTest, ASlowOneMsTimerTakesTurnsWithTheOthers) {
  std::string order;
  f.a.SetInterval(1);
  f.a.tick = [&] {
    order += 'a';
    clock.Advance(5);
    if (timers.Ticks(f.a) == 4) f.a.SetEnabled(false);
  };
  f.b.SetInterval(1);
  f.b.SetEnabled(true);
  f.b.tick = [&] { order += 'b'; };
  timers.Start();
  timers.RunFor(19);
  EXPECT_EQ(order, "abababab");
}

TEST_F(TimersTest, PhasedTimerTicksJustAfterTheSecondTurns) {
  f.a.SetSecondPhaseMs(5);
  clock.Advance(300);  // start in the middle of a second
  timers.Start();
  timers.RunFor(2800);
  EXPECT_EQ(aTimes, (std::vector<std::int64_t>{1005, 2005, 3005}));
}

}  // namespace
}  // namespace zuno::test
