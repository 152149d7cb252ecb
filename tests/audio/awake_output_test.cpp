// A stream kept awake ahead of a clip, read off a fake binding on a fake
// clock: how much silence it holds, when the silence ends, and what a clip
// that comes meanwhile finds.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "audio/server_output.h"
#include "output_fixture.h"

namespace zuno {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Duration = ServerOutput::Duration;

constexpr int kRate = 16000;
constexpr milliseconds kHold(1000);

// Adds the wake's view to the shared fixture: clips at the rate the wakes use, and a count of the
// silence written.
class AwakeOutputTest : public testkit::OutputOnFakeServer {
 protected:
  void SetUp() override { Make(true); }

  // Returns the time the clip had to wait, which the tests compare with queued sound or answer
  // timeouts. One channel matches the awake stream; two make it another format.
  Duration Clip(int channels = 1) { return OutputOnFakeServer::Clip(kRate, channels); }

  // Tells silence from clip sound by the buffer target in force at each write: 40 ms belongs to a
  // wake, 250 ms to a clip. This holds only while a clip switches the target before its first
  // block. The sum covers the whole log, so compare two readings to see whether silence was added.
  std::size_t SilenceWritten() const {
    std::size_t frames = 0;
    for (const auto& w : log_.writes)
      if (w.target == milliseconds(40)) frames += w.frames;
    return frames;
  }
};

TEST_F(AwakeOutputTest, AnAwakeStreamHoldsAtMostFortyMsOfSilenceAndNeverRunsDry) {
  ASSERT_TRUE(out_->KeepAwake(kRate, 1, kHold));
  EXPECT_EQ(log_.opens, 1);
  EXPECT_EQ(log_.buffering.target, milliseconds(40));
  EXPECT_EQ(log_.buffering.request, milliseconds(10));
  EXPECT_EQ(log_.openTimeouts, std::vector<Duration>{milliseconds(200)});
  EXPECT_EQ(log_.triggers, 1) << "started although less than the prebuffer may be queued";
  // Steps by single milliseconds to catch the low point between refills. With requests of 10 ms
  // the queue falls from 40 to about 30 before it is topped up, and the lower bound of 29 leaves
  // one to spare.
  for (int ms = 0; ms < 990; ++ms) {
    const Duration queued = server_->QueuedTime();
    ASSERT_LE(queued, milliseconds(40)) << "at " << ms << " ms";
    ASSERT_GE(queued, milliseconds(29)) << "at " << ms << " ms";
    server_->Elapse(milliseconds(1));
  }
  // The hold's worth and the one buffer ahead of it, no more.
  EXPECT_EQ(SilenceWritten(), static_cast<std::size_t>(kRate) * (990 + 40) / 1000);
}

TEST_F(AwakeOutputTest, AfterTheHoldTheSilenceEndsAndTheIdleCloseFollows) {
  ASSERT_TRUE(out_->KeepAwake(kRate, 1, kHold));
  const Duration woken = clock_.now;
  server_->Elapse(kHold);
  const std::size_t written = SilenceWritten();
  ASSERT_FALSE(log_.writes.empty());
  EXPECT_LT(log_.writes.back().at, woken + kHold) << "nothing written once the hold is over";
  // Stops one millisecond short of the idle time, so the next step pins the close to exactly 800
  // ms after the hold. The drain then takes 200 ms and removes the stream, but the connection
  // stays.
  server_->Elapse(milliseconds(799));
  EXPECT_EQ(SilenceWritten(), written);
  EXPECT_FALSE(server_->idleDraining);
  EXPECT_TRUE(server_->HasStream());
  server_->Elapse(milliseconds(1));
  EXPECT_TRUE(server_->idleDraining) << "800 ms after the hold, as after a clip";
  server_->Elapse(milliseconds(200));
  EXPECT_FALSE(server_->HasStream());
  EXPECT_TRUE(server_->connected());
}

TEST_F(AwakeOutputTest, AClipWhileAwakeTakesTheStreamWithAClipsBufferingBeforeItsFirstBlock) {
  ASSERT_TRUE(out_->KeepAwake(kRate, 1, seconds(10)));  // the clip ends well within the hold
  server_->Elapse(milliseconds(500));
  const std::size_t silence = SilenceWritten();
  const Duration queued = server_->QueuedTime();
  ASSERT_TRUE(out_->Prepare(kRate, 1));
  EXPECT_EQ(log_.opens, 1) << "the awake stream carries the clip";
  EXPECT_EQ(log_.buffering.target, milliseconds(250));
  EXPECT_EQ(log_.buffering.request, milliseconds(60));
  EXPECT_EQ(log_.bufferingTimeouts, std::vector<Duration>{milliseconds(200)});
  EXPECT_FALSE(server_->timerAt) << "no silence while the clip plays";
  // The clip's first block goes in right behind what silence was queued.
  const std::size_t room = out_->WaitWritable(stop_);
  // A clip's 250 ms hold 4000 frames, less the silence still queued. With 40 ms queued, that is
  // 640 frames, the room is 3360. The count is in microseconds, hence the division by a million.
  EXPECT_EQ(room, static_cast<std::size_t>(kRate) / 4 - static_cast<std::size_t>(queued.count() * kRate / 1000000));
  std::vector<float> block(room);
  ASSERT_TRUE(out_->Write(block.data(), room));
  EXPECT_EQ(log_.writes.back().target, milliseconds(250));
  server_->Elapse(seconds(2));
  EXPECT_EQ(SilenceWritten(), silence) << "the silence stopped for the clip";
  out_->FinishClip();
  EXPECT_EQ(server_->timerAt, clock_.now + milliseconds(800)) << "then the usual idle close";
  // Only 4.5 s of the 10 s hold have passed by the end of this step, so the close can come only
  // from the clip having ended the wake.
  server_->Elapse(seconds(2));
  EXPECT_EQ(SilenceWritten(), silence) << "the clip ended the wake";
  EXPECT_FALSE(server_->HasStream()) << "closed 800 ms after the clip, and the drain's 200";
}

TEST_F(AwakeOutputTest, AClipOfAnotherFormatFirstLetsTheQueuedSilencePlayOut) {
  ASSERT_TRUE(out_->KeepAwake(kRate, 1, kHold));
  server_->Elapse(milliseconds(300));
  const Duration queued = server_->QueuedTime();
  EXPECT_EQ(Clip(2), queued + milliseconds(5)) << "the silence queued, and the margin";
  EXPECT_EQ(log_.opens, 2);
  EXPECT_EQ(server_->channels(), 2);
  EXPECT_EQ(log_.buffering.target, milliseconds(250));
}

TEST_F(AwakeOutputTest, AClipAfterTheHoldGetsAClipsBufferingBack) {
  ASSERT_TRUE(out_->KeepAwake(kRate, 1, kHold));
  // Lands after the hold but within the 800 ms idle time, so the stream is still open and is
  // reused with its buffering changed.
  server_->Elapse(kHold + milliseconds(300));
  Clip();
  EXPECT_EQ(log_.opens, 1);
  EXPECT_EQ(log_.buffering.target, milliseconds(250));
  Clip();
  // The two entries are the wake's 40 ms and the first clip's 250 ms; the second clip adds none.
  EXPECT_EQ(log_.bufferings.size(), 2u) << "set once, then kept";
}

TEST_F(AwakeOutputTest, WakingWhileTheLastClipPlaysLetsItEndFirstOnItsOwnStream) {
  Clip();
  const Duration queued = server_->QueuedTime();
  // Makes sure the clip is still playing, or the wait measured below would prove nothing.
  ASSERT_GT(queued, milliseconds(200));
  const Duration t0 = clock_.now;
  ASSERT_TRUE(out_->KeepAwake(kRate, 1, kHold));
  EXPECT_EQ(clock_.now - t0, queued + milliseconds(5)) << "the clip's tail was heard";
  EXPECT_EQ(log_.closes, 1);
  // The format is the same, yet the wake closes the clip's stream and opens its own.
  EXPECT_EQ(log_.opens, 2);
  EXPECT_EQ(log_.buffering.target, milliseconds(40));
}

TEST_F(AwakeOutputTest, WakingAgainWhileAwakeKeepsTheStreamAndHoldsFromThen) {
  ASSERT_TRUE(out_->KeepAwake(kRate, 1, kHold));
  server_->Elapse(milliseconds(600));
  ASSERT_TRUE(out_->KeepAwake(kRate, 1, kHold));
  EXPECT_EQ(log_.opens, 1);
  // This is 1580 ms after the first wake, past the end of its hold, so a full queue shows that the
  // second wake renewed it. The next step reaches 1800 ms after the second wake, its hold plus the
  // idle time.
  server_->Elapse(kHold - milliseconds(20));
  EXPECT_GE(server_->QueuedTime(), milliseconds(29)) << "still awake";
  EXPECT_FALSE(server_->idleDraining);
  server_->Elapse(milliseconds(20 + 800));
  EXPECT_TRUE(server_->idleDraining);
}

TEST_F(AwakeOutputTest, AMissingServerFailsTheWakeAtOnceAndTheBackOffHolds) {
  server_->up = false;
  EXPECT_FALSE(out_->KeepAwake(kRate, 1, kHold));
  EXPECT_EQ(log_.connects, 1);
  // A fresh fake clock gives the starting time, so equality means the refusal cost no waiting.
  EXPECT_EQ(clock_.now, testkit::FakeClock().now) << "no time lost";
  server_->up = true;
  server_->Elapse(seconds(1));
  EXPECT_FALSE(Tries()) << "the clip a second later is within the back-off";
  EXPECT_EQ(out_->Failure(), "refused");
  EXPECT_FALSE(out_->KeepAwake(kRate, 1, kHold));
  EXPECT_EQ(log_.connects, 1) << "nor does another wake try";
  out_->BeginUtterance();
  EXPECT_TRUE(Tries()) << "a new utterance asks at once, as ever";
  EXPECT_EQ(out_->Failure(), "");
}

TEST_F(AwakeOutputTest, AStoppedServerCostsTheWakeOneAnswerTime) {
  // Unlike a refused connection, a server that is up but silent is noticed only when the 200 ms
  // answer timeout runs out. The failure is remembered, so the next clip does not pay again.
  server_->answers = false;
  const Duration t0 = clock_.now;
  EXPECT_FALSE(out_->KeepAwake(kRate, 1, kHold));
  EXPECT_EQ(clock_.now - t0, milliseconds(200));
  EXPECT_EQ(Clip(), Duration::zero()) << "the clip after it waits for nothing";
}

TEST_F(AwakeOutputTest, AServerThatStopsAnsweringWhileAwakeCostsTheClipOneAnswerTime) {
  ASSERT_TRUE(out_->KeepAwake(kRate, 1, kHold));
  server_->Elapse(milliseconds(500));
  server_->answers = false;
  EXPECT_EQ(Clip(), milliseconds(200));
  EXPECT_EQ(out_->Failure(), "the sound server stopped answering");
  EXPECT_FALSE(server_->connected());
  EXPECT_EQ(Clip(), Duration::zero()) << "the rest of the utterance";
}

TEST_F(AwakeOutputTest, AStreamThatFailsWhileAwakeIsClosedAfterTheIdleTime) {
  ASSERT_TRUE(out_->KeepAwake(kRate, 1, kHold));
  server_->up = false;
  // One refill interval is enough for the wake to meet the failure. It writes no more silence, and
  // the stream goes when the idle time has passed.
  server_->Elapse(milliseconds(10));
  const std::size_t written = SilenceWritten();
  server_->Elapse(milliseconds(800));
  EXPECT_FALSE(server_->HasStream());
  EXPECT_EQ(SilenceWritten(), written);
}

TEST_F(AwakeOutputTest, GoingAwayWhileAwakeWaitsOnlyForTheQueuedSilence) {
  ASSERT_TRUE(out_->KeepAwake(kRate, 1, kHold));
  server_->Elapse(milliseconds(100));
  const Duration queued = server_->QueuedTime();
  const Duration t0 = clock_.now;
  // Destroying the output waits for the queued silence and the 5 ms margin, not for the 900 ms
  // left of the hold, and then disconnects once.
  out_.reset();
  EXPECT_EQ(clock_.now - t0, queued + milliseconds(5));
  EXPECT_EQ(log_.disconnects, 1);
}

TEST_F(AwakeOutputTest, NothingIsOpenedForNoHoldOrAFormatNoServerPlays) {
  // A hold of zero and a rate of zero are both turned down before any connection is tried.
  EXPECT_FALSE(out_->KeepAwake(kRate, 1, milliseconds(0)));
  EXPECT_FALSE(out_->KeepAwake(0, 1, kHold));
  EXPECT_EQ(log_.connects, 0);
  EXPECT_EQ(log_.opens, 0);
}

}  // namespace
}  // namespace zuno
