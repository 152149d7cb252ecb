// What every output decides, read off a fake binding on a fake clock: when
// a server is tried again, how long each wait may be, when an idle stream
// goes, and that a stream is kept, played out or closed as the clips ask.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "audio/playable_format.h"
#include "audio/server_output.h"
#include "output_fixture.h"

namespace zuno {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Duration = ServerOutput::Duration;

// Drives a ServerOutput against a fake server and compares the fake clock, the log of binding
// calls and the failure text with exact figures. Tests change the fake's fields (up, answers,
// takesSound, queued) and move time with Elapse, often stopping one millisecond short of a limit
// and then stepping onto it. Tries tells whether the output reached for the server, and Clip gives
// the fake time a clip cost. The output carries state from clip to clip (the back-off, the open
// stream, its idle timer), so the order of the steps within a test matters.
class ServerOutputTest : public testkit::OutputOnFakeServer {
 protected:
  void SetUp() override { Make(false); }
};

TEST_F(ServerOutputTest, AMissingServerIsTriedAgainAfterTwoSecondsDoublingUpToAMinute) {
  server_->up = false;
  EXPECT_TRUE(Tries());
  EXPECT_EQ(out_->Failure(), "refused");
  // Doubling 32 would give 64, so the cap first shows in the sixth wait; the second 60 shows that
  // it stays there.
  for (const Duration wait : {seconds(2), seconds(4), seconds(8), seconds(16), seconds(32), seconds(60),
                              seconds(60)}) {
    // The skipped clip at this point must not restart the wait, or the attempt one millisecond
    // later would be refused too.
    server_->Elapse(wait - milliseconds(1));
    // The division gives seconds as long as Duration counts microseconds.
    EXPECT_FALSE(Tries()) << "a millisecond before the " << wait.count() / 1000000 << " s were over";
    EXPECT_EQ(out_->Failure(), "refused") << "skipped clips keep the last attempt's reason";
    server_->Elapse(milliseconds(1));
    EXPECT_TRUE(Tries()) << "once the " << wait.count() / 1000000 << " s were over";
  }
}

TEST_F(ServerOutputTest, AClipThatIsHeardStartsTheBackOffAfresh) {
  server_->up = false;
  Clip();
  server_->Elapse(seconds(2));
  // Made exactly when the first 2 s are over, so it is a real attempt and not a skipped clip.
  Clip();  // the second failure in a row: 4 s
  server_->up = true;
  server_->Elapse(seconds(4));
  EXPECT_TRUE(out_->Prepare(16000, 1));
  EXPECT_EQ(out_->Failure(), "");
  out_->FinishClip();
  server_->up = false;  // gone again: the connection is found lost
  // No time has passed since the clip that was heard, so this attempt shows that a success leaves
  // no wait behind it.
  EXPECT_TRUE(Tries());
  server_->Elapse(seconds(2) - milliseconds(1));
  EXPECT_FALSE(Tries());
  server_->Elapse(milliseconds(1));
  EXPECT_TRUE(Tries()) << "2 s again, not 8";
}

TEST_F(ServerOutputTest, ANewUtteranceAsksAtOnceAndTheWaitAfterItStillGrows) {
  server_->up = false;
  Clip();
  // Lifts the wait but keeps the count of failures: the attempt below is the second in a row and
  // is followed by 4 s, not 2.
  out_->BeginUtterance();
  EXPECT_TRUE(Tries());
  server_->Elapse(seconds(4) - milliseconds(1));
  EXPECT_FALSE(Tries());
  server_->Elapse(milliseconds(1));
  EXPECT_TRUE(Tries());
}

TEST_F(ServerOutputTest, GettingReadyConnectsAndAFailureThereCountsForNothing) {
  server_->up = false;
  out_->GetReady();
  EXPECT_EQ(log_.connects, 1);
  EXPECT_TRUE(Tries()) << "the first clip asks again at once";
  server_->Elapse(seconds(2) - milliseconds(1));
  EXPECT_FALSE(Tries());
  server_->Elapse(milliseconds(1));
  EXPECT_TRUE(Tries()) << "2 s after the clip's failure, as if getting ready had not failed";

  server_->up = true;
  // A minute is the longest wait there is, so whatever the two failures above left is over.
  server_->Elapse(seconds(60));
  out_->GetReady();
  EXPECT_TRUE(server_->connected());
  EXPECT_EQ(log_.opens, 0) << "no stream is held before a clip";
}

TEST_F(ServerOutputTest, AServerThatDoesNotAnswerCostsOneAnswerTimePerUtterance) {
  server_->answers = false;
  for (int utterance = 0; utterance < 2; ++utterance) {
    // The clock does not move between the two utterances, so without this call the second would
    // still be inside the first one's wait and cost nothing.
    out_->BeginUtterance();
    EXPECT_EQ(Clip(), milliseconds(200)) << "utterance " << utterance;
    for (int clip = 0; clip < 4; ++clip) EXPECT_EQ(Clip(), Duration::zero()) << "the rest of it";
  }
  // Two entries for ten clips: the other eight never reached the server.
  EXPECT_EQ(log_.connectTimeouts, (std::vector<Duration>{milliseconds(200), milliseconds(200)}));
  EXPECT_EQ(out_->Failure(), "no answer");
}

// A full buffer plays for 250 ms before the server asks again; a probe of
// 100 ms more in which its queue stays as it was means it is stuck.
TEST_F(ServerOutputTest, AStreamThatStopsTakingSoundIsGivenUpAfterTheBufferAndAProbe) {
  // Opens the stream while the server still takes sound, so the next clip fails in its wait for
  // room and not in connecting.
  Clip();
  server_->takesSound = false;
  // 250 ms for the full buffer to play and 100 ms for the probe.
  EXPECT_EQ(Clip(), milliseconds(350));
  EXPECT_EQ(out_->Failure(), "the sound server stopped taking sound");
  EXPECT_FALSE(server_->connected()) << "the connection is dropped";
  EXPECT_EQ(Clip(), Duration::zero()) << "the rest of the utterance";
  EXPECT_EQ(log_.connects, 1);
  server_->takesSound = true;
  // Giving up a stuck stream counts as one failure, hence the first wait of 2 s.
  server_->Elapse(seconds(2));
  EXPECT_TRUE(Tries());
  EXPECT_EQ(out_->Failure(), "");
}

// A sink that had rendered far ahead while idle plays the stream's first
// samples only after that: a server that answers and whose queue goes down
// is waited for, up to 3 s in all; one whose sink holds more is given up.
TEST_F(ServerOutputTest, ASinkHoldingMoreThanAskedIsWaitedForWhileItPlays) {
  struct Case {
    milliseconds ahead;
    bool whole;
  };
  // With the 250 ms buffer behind it, 2000 ms ahead still ends within the 3 s, while 3500 ms is
  // past them by itself.
  for (const Case c : {Case{milliseconds(0), true}, Case{milliseconds(1500), true}, Case{milliseconds(2000), true},
                       Case{milliseconds(3500), false}}) {
    SCOPED_TRACE(c.ahead.count());
    Make(true);
    server_->sinkAhead = c.ahead;
    ASSERT_TRUE(out_->Prepare(16000, 1));
    std::size_t room = out_->WaitWritable(stop_);
    // Fills all the room that was offered, so the next wait cannot return at once with what is
    // left over.
    std::vector<float> block(room);
    ASSERT_TRUE(out_->Write(block.data(), room));
    room = out_->WaitWritable(stop_);  // the server asks again only once the sink's part has played
    EXPECT_EQ(room > 0, c.whole);
    EXPECT_EQ(out_->Failure(), c.whole ? "" : "the sound server stopped taking sound");
  }
}

TEST_F(ServerOutputTest, AStopEndsTheWaitAndCountsAsNoFailure) {
  ASSERT_TRUE(out_->Prepare(16000, 1));
  server_->takesSound = false;
  stop_ = true;
  // Zero is also what a stuck server gives, so the empty failure text below is what tells a stop
  // from a failure.
  EXPECT_EQ(out_->WaitWritable(stop_), 0u);
  out_->Interrupt();
  EXPECT_EQ(out_->Failure(), "");
  EXPECT_TRUE(server_->connected());
  EXPECT_TRUE(server_->HasStream()) << "nothing queued is flushed";
}

TEST_F(ServerOutputTest, AStreamAsksForAQuarterSecondInSixtyMillisecondRequests) {
  ASSERT_TRUE(out_->Prepare(16000, 1));
  EXPECT_EQ(log_.buffering.target, milliseconds(250));
  EXPECT_EQ(log_.buffering.request, milliseconds(60));
  // A list of one entry: a single stream was opened, with 200 ms allowed for the answer.
  EXPECT_EQ(log_.openTimeouts, std::vector<Duration>{milliseconds(200)});
}

TEST_F(ServerOutputTest, AStreamTheServerRefusesCountsAsAFailure) {
  ASSERT_TRUE(out_->Prepare(16000, 1));
  out_->FinishClip();
  // The connection is already up, so the failure comes from opening the second stream and not from
  // connecting.
  server_->answers = false;
  // The server's figure waited for, the old stream's bounded play-out, the
  // new stream's answer.
  EXPECT_EQ(Clip(16000, 2), milliseconds(200 + 255 + 200));
  EXPECT_EQ(out_->Failure(), "refused a stream");
  EXPECT_FALSE(server_->connected());
  // The refused stream started the back-off, like a refused connection would.
  EXPECT_FALSE(Tries());
}

TEST_F(ServerOutputTest, ClipsOfOneFormatShareOneStreamAndEachIsStarted) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Clip(), Duration::zero());
  EXPECT_EQ(log_.opens, 1);
  EXPECT_EQ(log_.closes, 0);
  // The stream is opened once but triggered for each clip.
  EXPECT_EQ(log_.triggers, 3);
  EXPECT_EQ(log_.framesWritten, 3 * server_->room);
}

struct PlayOutCase {
  const char* name;
  std::optional<Duration> queued;  // what the server says is still to be heard
  Duration waited;
};

TEST_F(ServerOutputTest, ANewFormatFirstLetsTheOldStreamPlayOutBounded) {
  const PlayOutCase cases[] = {
      {"as the server says, and 5 ms", milliseconds(120), milliseconds(125)},
      {"the buffer when it cannot say", std::nullopt, milliseconds(255)},
      {"never more than 550 ms", seconds(3), milliseconds(550)},
  };
  int opens = 0;
  for (const auto& c : cases) {
    // From the second case on the stream left over is stereo, so this mono clip changes the format
    // as well.
    Clip(16000, 1);
    server_->queued = c.queued;
    // Forgets the play-out that the mono clip itself may have caused, leaving the one under test.
    log_.drains.clear();
    EXPECT_EQ(Clip(16000, 2), c.waited) << c.name;
    EXPECT_EQ(log_.drains, std::vector<Duration>{c.waited}) << "drained, then waited out: " << c.name;
    EXPECT_EQ(server_->channels(), 2);
    // One stream for the mono clip and one for the stereo clip.
    opens += 2;
    EXPECT_EQ(log_.opens, opens);
  }
}

TEST_F(ServerOutputTest, AnIdleStreamIsDrainedAfter800MsAndClosedAfter200MsMore) {
  Clip();
  // The count runs from the end of the clip; with the 200 ms for the drain, an unanswered stream
  // goes after 1000 ms in all.
  EXPECT_EQ(server_->timerAt, clock_.now + milliseconds(800));
  server_->Elapse(milliseconds(799));
  EXPECT_FALSE(server_->idleDraining);
  server_->Elapse(milliseconds(1));
  EXPECT_TRUE(server_->idleDraining);
  EXPECT_TRUE(server_->HasStream());
  EXPECT_EQ(server_->timerAt, clock_.now + milliseconds(200));
  server_->Elapse(milliseconds(199));
  EXPECT_TRUE(server_->HasStream());
  server_->Elapse(milliseconds(1));
  EXPECT_FALSE(server_->HasStream()) << "the drain was not answered in time";
  EXPECT_TRUE(server_->connected()) << "only the stream goes";
}

TEST_F(ServerOutputTest, AnIdleStreamWhoseDrainIsAnsweredClosesThen) {
  Clip();
  server_->Elapse(milliseconds(800));
  server_->AnswerIdleDrain();
  EXPECT_FALSE(server_->HasStream());
  EXPECT_EQ(log_.closes, 1);
  // Runs past the 200 ms limit of the drain, whose timer must not close a second time.
  server_->Elapse(seconds(1));
  EXPECT_EQ(log_.closes, 1);
}

TEST_F(ServerOutputTest, AClipWithinTheIdleTimeKeepsTheStreamAndStartsTheCountAgain) {
  Clip();
  server_->Elapse(milliseconds(700));
  ASSERT_TRUE(out_->Prepare(16000, 1));
  EXPECT_FALSE(server_->timerAt) << "no idle close while a clip plays";
  // Far beyond 800 + 200 ms: a timer left running would have closed the stream under the clip.
  server_->Elapse(seconds(5));
  out_->FinishClip();
  server_->Elapse(milliseconds(799));
  EXPECT_FALSE(server_->idleDraining);
  EXPECT_EQ(log_.opens, 1);
}

TEST_F(ServerOutputTest, AClipDuringTheIdleDrainTakesANewStreamWithoutWaiting) {
  Clip();
  server_->Elapse(milliseconds(800));
  ASSERT_TRUE(server_->idleDraining);
  EXPECT_EQ(Clip(), Duration::zero());
  EXPECT_TRUE(log_.drains.empty()) << "the old stream ended long ago";
  // A stream that is being drained is not taken up again, even for the same format.
  EXPECT_EQ(log_.opens, 2);
}

TEST_F(ServerOutputTest, GoingAwayLetsTheStreamPlayOutThenDisconnects) {
  Clip();
  const Duration t0 = clock_.now;
  out_.reset();
  // The 250 ms buffer and the 5 ms margin, as in a change of format.
  EXPECT_EQ(log_.drains, std::vector<Duration>{milliseconds(255)});
  EXPECT_EQ(clock_.now - t0, milliseconds(255));
  EXPECT_EQ(log_.closes, 1);
  EXPECT_EQ(log_.disconnects, 1);
}

// The idle time runs out while the last clip plays out: that play-out is
// not cut short by an idle close.
TEST_F(ServerOutputTest, GoingAwaySoonAfterAClipIsNoIdleClose) {
  Clip();
  // The play-out ends at 700 + 255 = 955 ms, so an idle timer left armed would fire 100 ms into
  // it, at 800 ms.
  server_->Elapse(milliseconds(700));
  const Duration t0 = clock_.now;
  out_.reset();
  EXPECT_EQ(log_.idleDrains, 0);
  EXPECT_EQ(clock_.now - t0, milliseconds(255));
  EXPECT_EQ(log_.closes, 1);
}

TEST_F(ServerOutputTest, GoingAwayDuringTheIdleDrainWaitsForNothing) {
  Clip();
  server_->Elapse(milliseconds(800));
  const Duration t0 = clock_.now;
  out_.reset();
  // The idle drain has already begun, so no second, waited-for drain is asked for and the clock
  // stands still.
  EXPECT_TRUE(log_.drains.empty());
  EXPECT_EQ(clock_.now, t0);
  EXPECT_EQ(log_.disconnects, 1);
}

TEST_F(ServerOutputTest, OnlyPlayableFormatsAreSentAndTheyTryNothingElse) {
  EXPECT_TRUE(out_->Supports(kMaxPlayableRate, kMaxPlayableChannels));
  EXPECT_FALSE(out_->Supports(kMaxPlayableRate + 1, 1));
  EXPECT_FALSE(out_->Prepare(kMaxPlayableRate + 1, 1));
  EXPECT_FALSE(out_->Prepare(16000, kMaxPlayableChannels + 1));
  // A format that cannot be played is turned down before any connection, and the empty failure
  // text shows it is not blamed on the server.
  EXPECT_EQ(log_.connects, 0);
  EXPECT_EQ(out_->Failure(), "");
}

TEST_F(ServerOutputTest, ABindingThatCannotStartSaysSoAndTriesNoServer) {
  server_->startFails = true;
  out_->GetReady();
  // The reason is reported once a clip has asked for the output, as the Prepare below does.
  EXPECT_EQ(out_->Failure(), "") << "getting ready is no clip";
  EXPECT_FALSE(out_->Prepare(16000, 1));
  EXPECT_EQ(out_->Failure(), "cannot start");
  EXPECT_EQ(log_.connects, 0);
}

TEST_F(ServerOutputTest, TheServerProblemIsWaitedForThreeSeconds) {
  EXPECT_EQ(out_->ServerProblem(), "");
  server_->up = false;
  EXPECT_EQ(out_->ServerProblem(), "no server");
  // Both calls pass on the 3 s, the one that finds no problem too; a clip's connection gets 200
  // ms.
  EXPECT_EQ(log_.problemTimeouts, (std::vector<Duration>{seconds(3), seconds(3)}));
}

}  // namespace
}  // namespace zuno
