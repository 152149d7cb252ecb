// The model's timers on real QTimers, in real (short) time.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <time.h>

#include "harness.h"
#include "ui/qt_timers.h"

namespace zuno::ui::test {
namespace {

struct TimerForm : Form {
  Timer a{*this, "a"};
  Timer b{*this, "b"};
};

// Wall-clock instants of a timer's ticks.
struct Recorder {
  explicit Recorder(Timer& t) {
    t.tick = [this] { at.push_back(QDateTime::currentMSecsSinceEpoch()); };
  }
  std::vector<std::int64_t> at;
};

TEST(QtTimers, TickOnlyAfterStartAndWhileEnabled) {
  TimerForm f;
  f.a.SetInterval(20);
  f.a.SetEnabled(true);
  QtTimers timers(f, {&f.a, &f.b});
  Recorder rec(f.a);
  QTest::qWait(100);
  EXPECT_TRUE(rec.at.empty()) << "no tick before start-up has run";
  timers.Start();
  QTest::qWait(210);
  EXPECT_GE(rec.at.size(), 4u);
  EXPECT_LE(rec.at.size(), 11u);
  // Switched off inside its own handler: not one tick more.
  f.a.tick = [&] {
    rec.at.push_back(0);
    f.a.SetEnabled(false);
  };
  rec.at.clear();
  QTest::qWait(150);
  EXPECT_EQ(rec.at.size(), 1u);
  EXPECT_EQ(timers.Ticks(f.b), 0);
}

TEST(QtTimers, OtherChangesDoNotRestartARunningTimer) {
  TimerForm f;
  f.a.SetInterval(100);
  f.a.SetEnabled(true);
  f.b.SetInterval(1000);
  f.b.SetEnabled(true);
  QtTimers timers(f, {&f.a, &f.b});
  timers.Start();
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; clock.elapsed() < 550; ++i) {
    f.b.SetInterval(1000 + i % 2);  // a change the form reports, to another timer
    f.a.SetInterval(100);           // no change at all
    QTest::qWait(30);
  }
  EXPECT_GE(timers.Ticks(f.a), 4);
  EXPECT_EQ(timers.Ticks(f.b), 0) << "b restarts at each new interval";
}

TEST(QtTimers, NewIntervalRestartsTheCount) {
  TimerForm f;
  f.a.SetInterval(200);
  f.a.SetEnabled(true);
  QtTimers timers(f, {&f.a});
  Recorder rec(f.a);
  timers.Start();
  const std::int64_t start = QDateTime::currentMSecsSinceEpoch();
  QTest::qWait(150);
  f.a.SetInterval(100);
  QTest::qWait(180);
  ASSERT_FALSE(rec.at.empty());
  EXPECT_GE(rec.at[0] - start, 240) << "the old count would have ticked at 200";
}

// Ticks land just after the phase, and a handler that blocks across several
// due instants gets one overdue tick, then the cadence resumes.
TEST(QtTimers, PhasedTicksAndOneCatchUp) {
  TimerForm f;
  const int phase = 250;
  f.a.SetInterval(1000);
  f.a.SetSecondPhaseMs(phase);
  f.a.SetEnabled(true);
  QtTimers timers(f, {&f.a});
  std::vector<std::int64_t> at;
  f.a.tick = [&] {
    at.push_back(QDateTime::currentMSecsSinceEpoch());
    if (at.size() == 1) QThread::msleep(2300);
  };
  timers.Start();
  QElapsedTimer clock;
  clock.start();
  while (at.size() < 3 && clock.elapsed() < 6000) QTest::qWait(10);
  ASSERT_EQ(at.size(), 3u);
  auto pastSecond = [](std::int64_t ms) { return ms % 1000; };
  EXPECT_GE(pastSecond(at[0]), phase);
  EXPECT_LT(pastSecond(at[0]), phase + 60);
  EXPECT_GE(at[1] - at[0], 2300);
  EXPECT_LT(at[1] - at[0], 2400) << "the overdue tick comes at once";
  EXPECT_GE(pastSecond(at[2]), phase);
  EXPECT_LT(pastSecond(at[2]), phase + 60);
  EXPECT_LT(at[2] - at[1], 1000);
}

// A 1 ms timer whose handler takes 5 ms is due again each time it returns:
// the event loop still runs between its ticks (events posted by the first
// are handled before the second or third), not once it is switched off.
TEST(QtTimers, ASlowOneMsTimerLetsTheEventLoopRun) {
  TimerForm f;
  f.a.SetInterval(1);
  f.a.SetEnabled(true);
  QtTimers timers(f, {&f.a});
  long ticksWhenPostedRan = -1;
  f.a.tick = [&] {
    if (timers.Ticks(f.a) == 1)
      QMetaObject::invokeMethod(qApp, [&] { ticksWhenPostedRan = timers.Ticks(f.a); }, Qt::QueuedConnection);
    QThread::msleep(5);
    if (timers.Ticks(f.a) == 20) f.a.SetEnabled(false);
  };
  timers.Start();
  QElapsedTimer clock;
  clock.start();
  while ((ticksWhenPostedRan < 0 || f.a.Enabled()) && clock.elapsed() < 5000) QTest::qWait(10);
  EXPECT_GE(ticksWhenPostedRan, 1);
  EXPECT_LE(ticksWhenPostedRan, 3);
}

// Timers phased to the same instant tick together, in the order given: the
// display's tick before the one that speaks what it shows.
TEST(QtTimers, TimersDueTogetherTickInTheOrderGiven) {
  for (bool aFirst : {true, false}) {
    TimerForm f;
    std::string order;
    for (auto [t, mark] : {std::pair{&f.a, 'a'}, std::pair{&f.b, 'b'}}) {
      t->SetInterval(1000);
      t->SetSecondPhaseMs(100);
      t->SetEnabled(true);
      t->tick = [&order, mark] { order += mark; };
    }
    QtTimers timers(f, aFirst ? std::vector<Timer*>{&f.a, &f.b} : std::vector<Timer*>{&f.b, &f.a});
    timers.Start();
    QElapsedTimer clock;
    clock.start();
    while (order.size() < 4 && clock.elapsed() < 4000) QTest::qWait(10);
    EXPECT_EQ(order.substr(0, 4), aFirst ? "abab" : "baba");
  }
}

// The wall clock set while a phased timer waits: it ticks on within about a
// second, once, and then keeps to the phase of the new time.
TEST(QtTimers, PhasedTimerFollowsAWallClockJump) {
  struct Case {
    const char* what;
    std::int64_t jumpMs;
  };
  for (Case c : {Case{"back an hour", -3'600'000}, Case{"forward three hours", 10'800'000},
                 Case{"back 1.5 s", -1500}}) {
    TimerForm f;
    const int phase = 250;
    f.a.SetInterval(1000);
    f.a.SetSecondPhaseMs(phase);
    f.a.SetEnabled(true);
    std::int64_t offset = 0;
    QtTimers timers(f, {&f.a}, nullptr, [&] { return QDateTime::currentMSecsSinceEpoch() + offset; });
    QElapsedTimer mono;
    std::vector<std::int64_t> wallAt, monoAt;
    f.a.tick = [&] {
      wallAt.push_back(QDateTime::currentMSecsSinceEpoch() + offset);
      monoAt.push_back(mono.elapsed());
      if (wallAt.size() == 1) offset = c.jumpMs;
    };
    mono.start();
    timers.Start();
    while (wallAt.size() < 3 && mono.elapsed() < 5000) QTest::qWait(10);
    ASSERT_EQ(wallAt.size(), 3u) << c.what;
    EXPECT_LT(monoAt[1] - monoAt[0], 1100) << c.what << ": no waiting out the jump";
    EXPECT_GE(monoAt[2] - monoAt[1], 200) << c.what << ": no burst";
    EXPECT_GE(wallAt[2] % 1000, phase) << c.what;
    EXPECT_LT(wallAt[2] % 1000, phase + 60) << c.what;
  }
}

// A wall clock that runs 10 or 60 times as fast as the monotonic one (as
// under libfaketime): the timers still sleep between wake-ups. CPU time of
// this thread, not elapsed time, so a loaded machine does not change it; a
// spinning loop would use most of the second.
TEST(QtTimers, SleepWhileTheWallClockRunsFast) {
  auto threadCpuMs = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000 + ts.tv_nsec / 1'000'000;
  };
  for (int speed : {10, 60}) {
    TimerForm f;
    f.a.SetInterval(1000);
    f.a.SetSecondPhaseMs(250);  // the display's tick
    f.a.SetEnabled(true);
    f.b.SetInterval(1000);  // an unphased one, as the alarm's
    f.b.SetEnabled(true);
    QElapsedTimer mono;
    mono.start();
    const std::int64_t wall0 = QDateTime::currentMSecsSinceEpoch();
    QtTimers timers(f, {&f.a, &f.b}, nullptr, [&] { return wall0 + mono.elapsed() * speed; });
    Recorder rec(f.a);
    timers.Start();
    const std::int64_t cpu0 = threadCpuMs();
    QTest::qWait(1000);
    const std::int64_t cpu = threadCpuMs() - cpu0;
    EXPECT_LT(cpu, 250) << "x" << speed << ": ms of CPU in one second";
    EXPECT_GE(rec.at.size(), 1u) << "x" << speed;
    EXPECT_LE(rec.at.size(), static_cast<std::size_t>(speed) + 2) << "x" << speed << ": a tick per wall second at most";
  }
}

TEST(QtTimers, EndStopsTheClocksTimers) {
  zuno::test::Harness h;
  QtTimers timers(h.frm, h.frm.Timers());
  h.Start();
  timers.Start();
  QElapsedTimer clock;
  clock.start();
  while (timers.Ticks(h.frm.Timer1) < 2 && clock.elapsed() < 3000) QTest::qWait(10);
  const long ticks = timers.Ticks(h.frm.Timer1);
  EXPECT_GE(ticks, 2);
  h.z.End();
  QTest::qWait(250);
  EXPECT_EQ(timers.Ticks(h.frm.Timer1), ticks);
}

}  // namespace
}  // namespace zuno::ui::test
