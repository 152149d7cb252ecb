// The output woken ahead of a clip, on a real private PulseAudio server:
// the stream is there before any clip, the clip that follows is heard
// whole and promptly on it, and with no clip the stream goes on its own.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_output_factory.h"
#include "audio/stream_clip_player.h"
#include "recorded_sink_test.h"

namespace zuno {
namespace {

using std::chrono::milliseconds;

// Silence a clip boundary may add inside one utterance (as in player_test).
constexpr double kMaxJoinGapMs = 5.0;

class WakeTest : public testkit::RecordedSinkTest {
 protected:
  // Waits (bounded) until the server lists a playback stream, or none.
  bool WaitForStream(bool listed, milliseconds within, Clock::time_point* at = nullptr) {
    const auto deadline = Clock::now() + within;
    while (Clock::now() < deadline) {
      const bool there = !SinkInputs().empty();
      if (there == listed) {
        if (at != nullptr) *at = Clock::now();
        return true;
      }
      std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
  }

  // How long after `played` the clip's first sample reached the monitor.
  double DelayMs(const testkit::ClipMatch& m, Clock::time_point played) {
    return Ms(pulse_->ReachedAt(static_cast<std::size_t>(m.start)) - played);
  }
};

// From Play() to the clip's first sample at the monitor, measured over 10
// runs with 14 CPU hogs on 15 cores, the output connected ahead in both
// cases: not awake -8 to 1 ms, awake 14 to 27 ms. The figures may read up
// to one 10 ms sink block early (the sink renders a block at a time, ahead
// of the clock), so not awake is within 10 ms and awake about 15-35 ms: the
// silence queued ahead (at most 40 ms) and the buffering's round trip. The
// null sink never sleeps; a device that does costs far more than that when
// not awake, which is what waking it buys.
TEST_F(WakeTest, TheStreamIsThereBeforeAnyClipAndTheClipAfterItIsHeardWholeAndPromptly) {
  const Clip a = MakeClip("a.wav", 41, 300), b = MakeClip("b.wav", 42, 400), c = MakeClip("c.wav", 43, 300);
  StreamClipPlayer player(NewAudioOutput());
  player.GetReady();  // as the clock does once its window is up

  // Not awake: the clip opens its own stream.
  ASSERT_EQ(SinkInputs(), "");
  const auto plainAt = Clock::now();
  Say(player, c);
  std::this_thread::sleep_for(milliseconds(1500));  // heard, and its stream closed
  ASSERT_EQ(SinkInputs(), "");

  const auto t0 = Clock::now();
  player.WakeOutput(a.path, 3000);
  EXPECT_LT(Ms(Clock::now() - t0), 50) << "returns at once";
  ASSERT_TRUE(WaitForStream(true, milliseconds(1000))) << "listed while awake, before any clip";
  const std::string awake = SinkInputs();
  std::this_thread::sleep_for(t0 + milliseconds(1000) - Clock::now());  // the clip comes a second later
  EXPECT_EQ(SinkInputs(), awake) << "the same stream, still awake";
  const auto awakeAt = Clock::now();
  Say(player, a);
  EXPECT_EQ(SinkInputs(), awake) << "the awake stream carried the clip";
  Say(player, b);
  std::this_thread::sleep_for(milliseconds(600));
  const auto rec = pulse_->StopRecording();

  const auto found = Find(rec, {&c, &a, &b});
  ASSERT_EQ(found.size(), 3u) << Describe(found);
  for (const auto& m : found) EXPECT_TRUE(m.complete()) << Describe(found);
  EXPECT_LT(testkit::GapMs(found[1], found[2], pulse_->rate()), kMaxJoinGapMs);
  // The silence is silence: nothing but the clips was heard.
  for (auto i = static_cast<std::size_t>(found[0].end); i < static_cast<std::size_t>(found[1].start); ++i)
    ASSERT_EQ(rec[i], 0.0f) << "sound before the clip at sample " << i;
  const double plain = DelayMs(found[0], plainAt), woken = DelayMs(found[1], awakeAt);
  std::printf("Play() to the first sample at the monitor: not awake %.1f ms, awake %.1f ms\n", plain, woken);
  EXPECT_LT(woken, 80) << "only a little silence is queued ahead";
  EXPECT_GT(woken, -15) << "the measure reads at most a block early";
}

// A clip aimed to end at an instant, as the chime before an announcement
// is: it ends there, and the clip queued right after it follows without a
// gap. The measure reads up to a sink block (10 ms) early, as above; the
// aim is the server's own word on when a sample written now is heard.
struct AimCase {
  const char* name;
  bool woken;  // the output woken a second ahead, as the clock does
};

void PrintTo(const AimCase& c, std::ostream* os) { *os << c.name; }

class AimedClipTest : public WakeTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(AimedClipTest, EndsWhereAimedAndTheNextClipFollowsWithoutAGap) {
  const Clip chime = MakeClip("chime.wav", 51, 300), word = MakeClip("word.wav", 52, 300);
  StreamClipPlayer player(NewAudioOutput());
  player.GetReady();
  if (GetParam().woken) {
    player.WakeOutput(chime.path, 3000);
    ASSERT_TRUE(WaitForStream(true, milliseconds(1000)));
  }
  std::this_thread::sleep_for(milliseconds(1000));
  ASSERT_TRUE(player.Open(chime.path));
  const auto aimedAt = Clock::now() + milliseconds(800);
  player.PlayEndingIn(800);
  player.Stop();
  player.Close();
  Say(player, word);
  std::this_thread::sleep_for(milliseconds(600));
  const auto rec = pulse_->StopRecording();

  const auto found = Find(rec, {&chime, &word});
  ASSERT_EQ(found.size(), 2u) << Describe(found);
  for (const auto& m : found) EXPECT_TRUE(m.complete()) << Describe(found);
  const double off = Ms(pulse_->ReachedAt(static_cast<std::size_t>(found[0].end)) - aimedAt);
  std::printf("%s: the aimed clip ended %.1f ms from its aim\n", GetParam().name, off);
  EXPECT_LT(std::abs(off), 20.0);
  EXPECT_LT(testkit::GapMs(found[0], found[1], pulse_->rate()), kMaxJoinGapMs);
}

INSTANTIATE_TEST_SUITE_P(Streams, AimedClipTest,
                         ::testing::Values(AimCase{"woken", true}, AimCase{"not_woken", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WakeTest, WithNoClipTheStreamGoesAfterTheHoldAndTheIdleClose) {
  const Clip a = MakeClip("a.wav", 44, 300);
  StreamClipPlayer player(NewAudioOutput());
  const auto t0 = Clock::now();
  player.WakeOutput(a.path, 1000);
  ASSERT_TRUE(WaitForStream(true, milliseconds(1000)));
  std::this_thread::sleep_for(t0 + milliseconds(1600) - Clock::now());
  EXPECT_NE(SinkInputs(), "") << "kept through the idle time after the hold";
  Clock::time_point gone{};
  ASSERT_TRUE(WaitForStream(false, milliseconds(3000), &gone));
  // The hold, then the idle close: 800 ms, and the drain's answer.
  EXPECT_GE(Ms(gone - t0), 1000 + 800);
  EXPECT_LT(Ms(gone - t0), 1000 + 800 + 200 + 400) << "give or take the polling";
  const auto rec = pulse_->StopRecording();
  for (std::size_t i = 0; i < rec.size(); ++i) ASSERT_EQ(rec[i], 0.0f) << "sound at sample " << i;
}

TEST_F(WakeTest, AClipOfAnotherFormatOrRightAfterTheWakeIsHeardWhole) {
  const Clip a = MakeClip("a.wav", 45, 300), s = MakeClip("s.wav", 46, 300, 2), b = MakeClip("b.wav", 47, 300);
  {
    StreamClipPlayer player(NewAudioOutput());
    player.WakeOutput(a.path, 3000);
    ASSERT_TRUE(WaitForStream(true, milliseconds(1000)));
    Say(player, s);  // not the format woken for
    std::this_thread::sleep_for(milliseconds(1200));
    player.WakeOutput(b.path, 3000);
    Say(player, b);  // at once: the wake may not even have begun
    std::this_thread::sleep_for(milliseconds(600));
  }
  const auto rec = pulse_->StopRecording();
  const auto found = Find(rec, {&s, &b});
  ASSERT_EQ(found.size(), 2u) << Describe(found);
  for (const auto& m : found) EXPECT_TRUE(m.complete()) << Describe(found);
}

// A server that is there but does not answer: the wake costs the caller
// nothing and the utterance after it no more than without (as in
// player_test: a first clip's answer time, the rest skipped).
TEST_F(WakeTest, AStoppedServerCostsTheUtteranceAfterAWakeNoMoreThanBefore) {
  const Clip a = MakeClip("a.wav", 48, 300);
  StreamClipPlayer player(NewAudioOutput());
  player.GetReady();
  pulse_->PauseServer(true);
  const auto t0 = Clock::now();
  player.WakeOutput(a.path, 2000);
  EXPECT_LT(Ms(Clock::now() - t0), 50) << "returns at once";
  std::this_thread::sleep_for(t0 + milliseconds(1000) - Clock::now());
  const auto spoke = Clock::now();
  player.BeginUtterance();
  for (int clip = 0; clip < 5; ++clip) Say(player, a);
  EXPECT_LT(Ms(Clock::now() - spoke), 400);
  EXPECT_NE(player.SoundProblem(), "");
  pulse_->PauseServer(false);
}

}  // namespace
}  // namespace zuno
