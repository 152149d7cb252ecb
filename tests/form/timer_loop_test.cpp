#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/form/timer_loop.h"

namespace zuno {
namespace {

// Clocks that move only when told, and a driver that remembers the wake-up
// it was last asked to wait for.
struct FakeDriver : TimerDriver {
  TimerClocks ReadClocks() override { return {wall, mono}; }
  std::int64_t MonoMs() override { return mono; }
  void WaitForNext() override {
    ++waits;
    waitingFor = loop->NextWake();
  }
  void Advance(std::int64_t ms) {
    wall += ms;
    mono += ms;
  }
  std::int64_t wall = 1'000'000'000'000;
  std::int64_t mono = 0;
  TimerLoop* loop = nullptr;
  int waits = 0;
  std::optional<std::int64_t> waitingFor;
};

struct Clocked : Form {
  Timer a{*this, "a"};
  Timer b{*this, "b"};
};

class TimerLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.loop = &loop;
    for (auto [t, mark] : {std::pair{&f.a, 'a'}, std::pair{&f.b, 'b'}})
      t->tick = [this, mark] { order += mark; };
  }
  // Wakes the loop at its next wake-up, as a driver does.
  void WakeWhenDue() {
    ASSERT_TRUE(loop.NextWake());
    if (*loop.NextWake() > driver.mono) driver.Advance(*loop.NextWake() - driver.mono);
    loop.Wake();
  }
  FakeDriver driver;
  Clocked f;
  TimerLoop loop{driver, f, {&f.a, &f.b}};
  std::string order;
};

// A 1 ms timer whose handler takes 5 ms is due again the moment it returns;
// the wake-up still ends after one tick of it, so the others get theirs and
// the driver's event loop runs before the next one.
TEST_F(TimerLoopTest, EachTimerAtMostOncePerWakeUp) {
  for (Timer* t : {&f.a, &f.b}) {
    t->SetInterval(1);
    t->SetEnabled(true);
  }
  f.a.tick = [&] {
    order += 'a';
    driver.Advance(5);
    if (loop.Ticks(f.a) == 3) f.a.SetEnabled(false);  // ends the run if a wake-up never did
  };
  loop.Start();
  WakeWhenDue();
  EXPECT_EQ(order, "ab");
  ASSERT_TRUE(driver.waitingFor);
  EXPECT_LE(*driver.waitingFor, driver.mono) << "a is overdue: the next wake-up comes at once";
  WakeWhenDue();
  EXPECT_EQ(order, "abab");
}

// The driver is told of the next instant before the handler runs: a handler
// that blocks past it gets its overdue tick, one that runs the event loop
// (a modal box) gets its ticks meanwhile.
TEST_F(TimerLoopTest, TheNextWaitIsSetBeforeTheHandlerRuns) {
  f.a.SetInterval(100);
  f.a.SetEnabled(true);
  std::optional<std::int64_t> waitingInHandler;
  f.a.tick = [&] { waitingInHandler = driver.waitingFor; };
  loop.Start();
  EXPECT_EQ(driver.waitingFor, 100);
  WakeWhenDue();
  EXPECT_EQ(waitingInHandler, 200);
}

// A handler that runs the event loop (a modal box) wakes the loop again
// inside: that is a wake-up of its own, and the other timers tick in it; a
// timer that ticked there and is due again when the handler returns ticks
// in the wake-up around it too.
TEST_F(TimerLoopTest, AWakeUpInsideAHandlerDeliversWhatIsDue) {
  f.a.SetInterval(1000);
  f.a.SetEnabled(true);
  f.b.SetInterval(100);
  f.b.SetEnabled(true);
  f.a.tick = [&] {
    order += '[';
    for (int i = 0; i < 3; ++i) {
      driver.Advance(100);
      loop.Wake();
    }
    order += ']';
    driver.Advance(150);  // the box closed, the handler goes on a while
  };
  loop.Start();
  while (loop.Ticks(f.a) == 0) WakeWhenDue();
  EXPECT_EQ(order, "bbbbbbbbb[bbb]b");
}

// Stopped by a handler (the clock ends): the timers due with it stay silent.
TEST_F(TimerLoopTest, StoppedInsideAWakeUpDeliversNoMore) {
  for (Timer* t : {&f.a, &f.b}) {
    t->SetInterval(100);
    t->SetEnabled(true);
  }
  f.a.tick = [&] {
    order += 'a';
    loop.Stop();
  };
  loop.Start();
  WakeWhenDue();
  EXPECT_EQ(order, "a");
  EXPECT_FALSE(loop.NextWake());
  EXPECT_FALSE(driver.waitingFor) << "the driver stops waiting";
}

// The loop follows the form: a timer switched on counts from then, and the
// driver is told to wait for it; one switched off is not waited for.
TEST_F(TimerLoopTest, FollowsTheTimersSettings) {
  f.a.SetInterval(300);
  loop.Start();
  EXPECT_FALSE(driver.waitingFor);
  driver.Advance(1000);
  f.a.SetEnabled(true);
  EXPECT_EQ(driver.waitingFor, 1300);
  f.a.SetEnabled(false);
  EXPECT_FALSE(driver.waitingFor);
  EXPECT_EQ(loop.Ticks(f.a), 0);
}

}  // namespace
}  // namespace zuno
