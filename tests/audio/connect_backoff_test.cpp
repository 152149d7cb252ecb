/*
 * Checks how long ConnectBackoff holds off the next try after failures, a success or forgiveness.
 * The tests pass in the time themselves, so no test sleeps and each limit is checked to the
 * millisecond.
 */
#include "audio/connect_backoff.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zuno {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Duration = ConnectBackoff::Duration;

constexpr Duration kT0 = seconds(1000);

TEST(ConnectBackoffTest, NothingHasFailedSoAnythingMayBeTried) {
  const ConnectBackoff b;
  EXPECT_TRUE(b.MayTry(Duration::zero()));
  EXPECT_EQ(b.Wait(), Duration::zero());
}

TEST(ConnectBackoffTest, FailuresInARowWaitTwoSecondsDoublingToAMinute) {
  ConnectBackoff b;
  Duration now = kT0;
  for (const Duration wait : {seconds(2), seconds(4), seconds(8), seconds(16), seconds(32), seconds(60),
                              seconds(60)}) {
    b.Failed(now);
    EXPECT_EQ(b.Wait(), wait);
    EXPECT_FALSE(b.MayTry(now + wait - milliseconds(1)));
    EXPECT_TRUE(b.MayTry(now + wait));
    // Each failure lands just as the last wait ends: 1000 s, 1002 s, 1006 s and so on.
    now += wait;
  }
}

TEST(ConnectBackoffTest, ASuccessMakesTheNextWaitTheShortestAgain) {
  ConnectBackoff b;
  b.Failed(kT0);
  b.Failed(kT0 + seconds(2));
  b.Succeeded();
  EXPECT_EQ(b.Wait(), Duration::zero());
  b.Failed(kT0 + seconds(10));
  // A third failure in a row would have waited 8 seconds.
  EXPECT_EQ(b.Wait(), seconds(2));
}

TEST(ConnectBackoffTest, ForgivingLetsATryThroughAtOnceButKeepsTheDoubling) {
  ConnectBackoff b;
  b.Failed(kT0);
  b.Forgive();
  EXPECT_TRUE(b.MayTry(kT0));
  b.Failed(kT0);
  // Four seconds, not two: the forgiven failure still counts.
  EXPECT_EQ(b.Wait(), seconds(4));
  EXPECT_FALSE(b.MayTry(kT0 + seconds(4) - milliseconds(1)));
}

}  // namespace
}  // namespace zuno
