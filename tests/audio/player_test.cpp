// StreamClipPlayer on the output NewAudioOutput makes, against a real,
// private PulseAudio server: what reaches the null sink's monitor is
// recorded and each clip is located in it, so order, completeness and the
// joins between clips are measured, not assumed.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_output_factory.h"
#include "audio/stream_clip_player.h"
#include "clip_locator.h"
#include "fixtures/clip_writer.h"
#include "fixtures/signals.h"
#include "temp_dir.h"
#include "pulse_fixture.h"
#include "recorded_sink_test.h"

namespace zuno {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Silence a clip boundary may add inside one utterance. The benchmark
// (bench/clip_gap) measures the real figure; this only has to catch a
// player that lets the stream run dry between clips.
constexpr double kMaxJoinGapMs = 5.0;

// The steady clock, which a test moves on past a back-off rather than
// sleeping through it; the waits on the server stay real.
class SkippingClock {
 public:
  ServerOutput::Now Now() {
    return [this] { return ServerOutput::SteadyNow() + ServerOutput::Duration(skipped_.load()); };
  }
  void Skip(milliseconds d) { skipped_ += std::chrono::duration_cast<ServerOutput::Duration>(d).count(); }

 private:
  std::atomic<ServerOutput::Duration::rep> skipped_{0};
};

// Clips through the real output on a private server whose sink is recorded.
class PulsePlayerTest : public testkit::RecordedSinkTest {};

TEST_F(PulsePlayerTest, ThreeClipsAreHeardInOrderCompleteAndJoined) {
  const Clip a = MakeClip("a.wav", 1, 300), b = MakeClip("b.wav", 2, 450),
             c = MakeClip("c.wav", 3, 600);
  std::vector<Clock::duration> took;
  {
    StreamClipPlayer player(NewAudioOutput());
    for (const Clip* clip : {&a, &b, &c}) took.push_back(Say(player, *clip));
    std::this_thread::sleep_for(milliseconds(200));
  }
  const auto rec = pulse_->StopRecording();
  const auto found = Find(rec, {&a, &b, &c});
  ASSERT_EQ(found.size(), 3u) << Describe(found);
  for (const auto& m : found) EXPECT_TRUE(m.complete()) << Describe(found);
  EXPECT_LT(testkit::GapMs(found[0], found[1], pulse_->rate()), kMaxJoinGapMs);
  EXPECT_LT(testkit::GapMs(found[1], found[2], pulse_->rate()), kMaxJoinGapMs);
  EXPECT_GE(testkit::GapMs(found[0], found[1], pulse_->rate()), 0);
  // Nothing but these three was played.
  for (auto i = static_cast<std::size_t>(found[2].end); i < rec.size(); ++i)
    ASSERT_EQ(rec[i], 0.0f) << "sound after the last clip at sample " << i;

  // Play blocks for about the clip's length: it returns once the clip's
  // last samples are queued, i.e. within the server's buffer (250 ms) and a
  // little more of its end.
  const Clip* clips[] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(Ms(took[i]), clips[i]->ms - 320) << "clip " << i << " returned too early";
    EXPECT_LT(Ms(took[i]), clips[i]->ms + 150) << "clip " << i << " returned too late";
  }
}

// PulseAudio's own null sink, idle for a while (it then renders up to 2 s
// ahead, and takes back only a little of that when a stream comes): the
// server asks for nothing until it has played that, and every clip is
// still taken whole rather than given up as a stuck server.
TEST(RewindingSinkTest, AnIdleSinkThatRenderedFarAheadStillTakesEveryClipWhole) {
  std::string error;
  auto pulse = testkit::PulseFixture::Start(&error, 48000, true);
  ASSERT_NE(pulse, nullptr) << error;
  test::TempDir dir;
  const std::string clip = dir.File("word.wav");
  ASSERT_TRUE(testkit::WriteClip(clip, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, testkit::Tones(8000, 1, 16000)));
  for (int utterance = 0; utterance < 2; ++utterance) {
    std::this_thread::sleep_for(milliseconds(1500));  // idle: the sink renders far ahead
    StreamClipPlayer player(NewAudioOutput());
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(player.Open(clip));
      player.Play();
      EXPECT_TRUE(player.PlayedToEnd()) << "utterance " << utterance << ", clip " << i << ": "
                                        << player.SoundProblem() << "\n" << pulse->ServerLog();
      EXPECT_EQ(player.SoundProblem(), "");
      player.Stop();
      player.Close();
    }
  }
}

// A server that is there but does not answer (stopped): the first clip of an
// utterance waits a short while (with a stream open, for its queued audio
// as well), the rest of it and the next utterances soon after cost nothing,
// and once the server answers again it is heard.
TEST_F(PulsePlayerTest, AStoppedServerCostsOneShortWaitPerUtterance) {
  const Clip a = MakeClip("a.wav", 11, 300);
  struct Paused {
    testkit::PulseFixture& pulse;
    explicit Paused(testkit::PulseFixture& p) : pulse(p) { pulse.PauseServer(true); }
    ~Paused() { pulse.PauseServer(false); }
  };
  SkippingClock clock;
  StreamClipPlayer player(NewAudioOutput(clock.Now()));
  Say(player, a);
  std::this_thread::sleep_for(milliseconds(100));
  for (bool streamOpen : {true, false}) {
    if (!streamOpen) clock.Skip(milliseconds(2500));  // the back-off is over; the stream went with it
    Paused paused(*pulse_);
    for (int utterance = 0; utterance < 2; ++utterance) {
      const auto t0 = Clock::now();
      for (int clip = 0; clip < 5; ++clip) Say(player, a);
      EXPECT_LT(Ms(Clock::now() - t0), utterance > 0 ? 50 : streamOpen ? 650 : 400)
          << (streamOpen ? "stream open" : "stream closed") << ", utterance " << utterance;
    }
  }
  clock.Skip(milliseconds(4500));  // past the doubled back-off
  EXPECT_GT(Ms(Say(player, a)), a.ms - 320) << "heard again";
}

// A server that crashed and was started again is heard from the next
// utterance on, however long the back-off after the failed ones has grown;
// within a failed utterance the back-off still skips the rest at once.
TEST_F(PulsePlayerTest, AServerStartedAgainIsHeardFromTheNextUtterance) {
  const Clip a = MakeClip("a.wav", 15, 300), b = MakeClip("b.wav", 16, 400),
             c = MakeClip("c.wav", 17, 300);
  SkippingClock clock;
  StreamClipPlayer player(NewAudioOutput(clock.Now()));
  player.BeginUtterance();
  Say(player, a);  // connected, its stream still open when the server dies
  std::this_thread::sleep_for(milliseconds(100));
  pulse_->StopRecording();
  pulse_->KillServer();
  // The player's connection sees the server gone (its event thread may be
  // slow to run on a loaded machine); a clip before that finds a stream
  // that stops taking sound instead.
  std::this_thread::sleep_for(milliseconds(100));
  // Two utterances with no server, as a ringing alarm or a user would try:
  // the back-off after them is 4 s.
  for (int utterance = 0; utterance < 2; ++utterance) {
    if (utterance > 0) clock.Skip(milliseconds(2200));
    player.BeginUtterance();
    const auto t0 = Clock::now();
    Say(player, b);
    const auto rest = Clock::now();
    Say(player, c);
    EXPECT_LT(Ms(Clock::now() - rest), 50) << "the rest of utterance " << utterance << " waited";
    EXPECT_LT(Ms(Clock::now() - t0), 700) << "utterance " << utterance << " with no server";
    EXPECT_NE(player.SoundProblem().find("cannot reach the sound server"), std::string::npos) << player.SoundProblem();
  }

  std::string error;
  ASSERT_TRUE(pulse_->RestartServer(&error)) << error;
  ASSERT_TRUE(pulse_->StartRecording(&error)) << error;
  // A server just started may turn the first connections away for a few
  // ms on a busy machine: poll until it takes one (well within the 4 s).
  const auto restarted = Clock::now();
  while (!NewAudioOutput()->ServerProblem().empty() && Clock::now() - restarted < std::chrono::seconds(5))
    std::this_thread::sleep_for(milliseconds(20));
  player.BeginUtterance();
  const double took = Ms(Say(player, b));
  EXPECT_EQ(player.SoundProblem(), "") << "heard again";
  Say(player, c);
  std::this_thread::sleep_for(milliseconds(600));  // c's queued tail plays out
  const auto rec = pulse_->StopRecording();
  const auto found = Find(rec, {&b, &c});
  ASSERT_EQ(found.size(), 2u) << Describe(found) << "(the first clip's Play took " << took << " ms)";
  for (const auto& m : found) EXPECT_TRUE(m.complete()) << Describe(found);
  EXPECT_LT(testkit::GapMs(found[0], found[1], pulse_->rate()), kMaxJoinGapMs);
}

// The back-off whole, on the steady clock: a server that did not answer is
// left alone for 2 s, then asked again by the next clip with no new
// utterance, and heard.
TEST_F(PulsePlayerTest, AfterAFailureTheServerIsAskedAgainTwoSecondsLater) {
  const Clip a = MakeClip("a.wav", 18, 300);
  StreamClipPlayer player(NewAudioOutput());
  pulse_->PauseServer(true);
  Say(player, a);  // no answer within 200 ms
  const auto failed = Clock::now();
  pulse_->PauseServer(false);
  ASSERT_NE(player.SoundProblem(), "");
  // Each clip within the back-off returns at once, asking nothing.
  Clock::time_point askedAt{};
  double took = 0;
  while (Clock::now() - failed < std::chrono::seconds(10)) {
    const auto t = Clock::now();
    took = Ms(Say(player, a));
    if (player.SoundProblem().empty()) {
      askedAt = t;
      break;
    }
    EXPECT_LT(took, 50) << "a clip within the back-off waited";
    std::this_thread::sleep_for(milliseconds(20));
  }
  ASSERT_NE(askedAt, Clock::time_point{}) << "never heard again: " << player.SoundProblem();
  EXPECT_GT(Ms(askedAt - failed), 1900);
  EXPECT_LT(Ms(askedAt - failed), 3500) << "the first back-off is 2 s";
  EXPECT_GT(took, a.ms - 320) << "heard whole";
}

// Made ready ahead (the window is up, no clip asked for yet), the output is
// connected and holds no stream; the first clip then plays whole. A server
// missing at that moment costs the first clip nothing: it asks again at once.
TEST_F(PulsePlayerTest, GettingReadyConnectsAheadAndAFailureThereIsNotHeldAgainstTheFirstClip) {
  const Clip a = MakeClip("a.wav", 21, 300);
  auto clients = [&] {
    bool ok = false;
    const std::string out = pulse_->Pactl({"list", "clients"}, &ok);
    EXPECT_TRUE(ok) << out;
    return out;
  };
  {
    StreamClipPlayer player(NewAudioOutput());
    ASSERT_EQ(clients().find("\"ZUNO\""), std::string::npos);
    player.GetReady();
    EXPECT_NE(clients().find("application.name = \"ZUNO\""), std::string::npos) << clients();
    EXPECT_EQ(SinkInputs(), "") << "nothing is played, no stream is held";
    Say(player, a);
    std::this_thread::sleep_for(milliseconds(500));  // the queued tail plays out
  }
  const auto rec = pulse_->StopRecording();
  const auto found = Find(rec, {&a});
  ASSERT_EQ(found.size(), 1u) << Describe(found);
  EXPECT_TRUE(found[0].complete()) << Describe(found);

  pulse_->KillServer();
  StreamClipPlayer player(NewAudioOutput());
  player.GetReady();  // no server: fails at once
  EXPECT_EQ(player.SoundProblem(), "") << "no clip has failed";
  std::string error;
  ASSERT_TRUE(pulse_->RestartServer(&error)) << error;
  ASSERT_TRUE(pulse_->StartRecording(&error)) << error;
  // No BeginUtterance: the first clip is not a retry after a failed one.
  Say(player, a);
  std::this_thread::sleep_for(milliseconds(500));
  const auto again = Find(pulse_->StopRecording(), {&a});
  ASSERT_EQ(again.size(), 1u) << "the server that came back was not asked: " << Describe(again);
  EXPECT_TRUE(again[0].complete()) << Describe(again);
}

// Play() holds the window while it runs: a clip of 40 s is cut after 30 s.
TEST_F(PulsePlayerTest, AClipLongerThanThirtySecondsIsCutThere) {
  constexpr int kRate = 8000;
  const std::string path = dir_.File("long.wav");
  ASSERT_TRUE(testkit::WriteClip(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1,
                                 testkit::Tones(40 * kRate, 1, kRate)));
  StreamClipPlayer player(NewAudioOutput());
  ASSERT_TRUE(player.Open(path));
  const auto t0 = Clock::now();
  player.Play();
  const double took = Ms(Clock::now() - t0);
  player.Close();
  EXPECT_GT(took, 29000) << "played to its 30th second";
  EXPECT_LT(took, 31000) << "cut at 30 s";
}

TEST_F(PulsePlayerTest, OneStreamServesConsecutiveClipsAndIsClosedWhenIdle) {
  const Clip a = MakeClip("a.wav", 4, 300), b = MakeClip("b.wav", 5, 300),
             c = MakeClip("c.wav", 6, 300);
  StreamClipPlayer player(NewAudioOutput());
  Say(player, a);
  const std::string after_a = SinkInputs();
  Say(player, b);
  const std::string after_b = SinkInputs();
  EXPECT_FALSE(after_a.empty());
  EXPECT_EQ(after_a, after_b) << "the same stream should have carried both clips";

  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_EQ(SinkInputs(), "") << "the stream should be closed after idling";

  Say(player, c);  // and a later utterance opens a new one
  std::this_thread::sleep_for(milliseconds(500));  // c's queued tail plays out
  const auto rec = pulse_->StopRecording();
  const auto found = Find(rec, {&a, &b, &c});
  ASSERT_EQ(found.size(), 3u) << Describe(found);
  for (const auto& m : found) EXPECT_TRUE(m.complete()) << Describe(found);
}

TEST_F(PulsePlayerTest, FormatChangeReopensWithoutCuttingEitherClip) {
  // The stereo clip carries the same samples in both channels, so the mono
  // sink's downmix gives back exactly the reference.
  const Clip a = MakeClip("a.wav", 7, 300), s = MakeClip("s.wav", 8, 300, 2),
             c = MakeClip("c.wav", 9, 300);
  {
    StreamClipPlayer player(NewAudioOutput());
    for (const Clip* clip : {&a, &s, &c}) Say(player, *clip);
    std::this_thread::sleep_for(milliseconds(200));
  }
  const auto rec = pulse_->StopRecording();
  const auto found = Find(rec, {&a, &s, &c});
  ASSERT_EQ(found.size(), 3u) << Describe(found);
  for (const auto& m : found) EXPECT_TRUE(m.complete()) << Describe(found);
  // The old stream plays out before a new one starts and fills its buffer,
  // so a format change may pause briefly (about 10 ms here), not more.
  EXPECT_LT(testkit::GapMs(found[0], found[1], pulse_->rate()), 60) << "mono to stereo";
  EXPECT_LT(testkit::GapMs(found[1], found[2], pulse_->rate()), 60) << "stereo to mono";
}

TEST_F(PulsePlayerTest, DestroyingThePlayerLetsTheLastClipPlayOut) {
  const Clip a = MakeClip("a.wav", 10, 400);
  {
    StreamClipPlayer player(NewAudioOutput());
    Say(player, a);
  }  // at once: the destructor must drain, not cut the tail
  std::this_thread::sleep_for(milliseconds(200));
  const auto rec = pulse_->StopRecording();
  const auto found = Find(rec, {&a});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].complete()) << Describe(found);
}

TEST_F(PulsePlayerTest, StopFromAnotherThreadEndsPlaySoonAndTheNextClipStillPlays) {
  const Clip longer = MakeClip("long.wav", 11, 3000), next = MakeClip("next.wav", 12, 300);
  StreamClipPlayer player(NewAudioOutput());
  ASSERT_TRUE(player.Open(longer.path));
  std::thread stopper([&] {
    std::this_thread::sleep_for(milliseconds(300));
    player.Stop();
  });
  const auto t0 = Clock::now();
  player.Play();
  const double took = Ms(Clock::now() - t0);
  stopper.join();
  player.Close();
  EXPECT_GT(took, 250);
  EXPECT_LT(took, 600);

  Say(player, next);
  // Play returns once the clip is queued; what is queued plays out first.
  std::this_thread::sleep_for(milliseconds(800));
  const auto rec = pulse_->StopRecording();
  testkit::ClipMatch m = testkit::FindClip(rec, longer.mono, pulse_->rate(), 0);
  ASSERT_TRUE(m.found());
  EXPECT_LT(m.whole, 0.9) << "the long clip was meant to be cut short";
  // The next clip follows what was queued of the long one, with no
  // silence between to find it by.
  const auto after = testkit::SearchClip(rec, next.mono, pulse_->rate(),
                                         m.start + pulse_->rate() / 4, m.start + pulse_->rate());
  EXPECT_TRUE(after.complete()) << "whole " << after.whole << " tail " << after.tail;
}

TEST_F(PulsePlayerTest, ServerDyingMidClipEndsPlayAndLaterClipsReturnAtOnce) {
  const Clip longer = MakeClip("long.wav", 13, 3000), next = MakeClip("next.wav", 14, 1000);
  ::testing::internal::CaptureStderr();
  {
    StreamClipPlayer player(NewAudioOutput());
    ASSERT_TRUE(player.Open(longer.path));
    std::thread killer([&] {
      std::this_thread::sleep_for(milliseconds(300));
      pulse_->StopRecording();
      pulse_->KillServer();
    });
    const auto t0 = Clock::now();
    player.Play();
    const double took = Ms(Clock::now() - t0);
    killer.join();
    player.Stop();
    player.Close();
    EXPECT_LT(took, 1500) << "Play went on after the server died";

    for (int i = 0; i < 3; ++i) EXPECT_LT(Ms(Say(player, next)), 50) << "clip " << i;
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace zuno
