#pragma once
// What the tests of the player on a real server share: a private PulseAudio server whose null sink is recorded from the
// start of each test, noise clips at the sink's rate (so the monitor
// carries them sample for sample), and ways to find them in the recording.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "clip_locator.h"
#include "core/platform/clip_player.h"
#include "fixtures/clip_writer.h"
#include "fixtures/signals.h"
#include "pulse_fixture.h"
#include "temp_dir.h"

namespace zuno::testkit {

class RecordedSinkTest : public ::testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;

  struct Clip {
    std::string path;
    std::vector<float> mono;  // as the decoder reads the file
    double ms = 0;
  };

  void SetUp() override {
    std::string error;
    pulse_ = PulseFixture::Start(&error);
    ASSERT_NE(pulse_, nullptr) << error;
    ASSERT_TRUE(pulse_->StartRecording(&error)) << error;
  }

  Clip MakeClip(const std::string& name, unsigned seed, int ms, int channels = 1) {
    Clip c;
    c.path = dir_.File(name);
    c.ms = ms;
    const int rate = pulse_->rate();
    EXPECT_TRUE(WriteClip(c.path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, channels,
                          NoiseBurst(seed, rate * ms / 1000, channels)));
    const auto all = DecodeAll(c.path);
    for (std::size_t i = 0; i < all.size(); i += static_cast<std::size_t>(channels)) c.mono.push_back(all[i]);
    return c;
  }

  // One clip the way the speaking code sends it; returns how long Play took.
  static Clock::duration Say(ClipPlayer& player, const Clip& clip) {
    EXPECT_TRUE(player.Open(clip.path)) << clip.path;
    const auto t0 = Clock::now();
    player.Play();
    const auto took = Clock::now() - t0;
    player.Stop();
    player.Close();
    return took;
  }

  std::vector<ClipMatch> Find(const std::vector<float>& rec, const std::vector<const Clip*>& clips) {
    std::vector<const std::vector<float>*> refs;
    for (const auto* c : clips) refs.push_back(&c->mono);
    return FindSequence(rec, refs, pulse_->rate());
  }

  static std::string Describe(const std::vector<ClipMatch>& found) {
    std::ostringstream s;
    for (const auto& m : found) s << "[start " << m.start << " whole " << m.whole << " tail " << m.tail << "] ";
    return s.str();
  }

  std::string SinkInputs() {
    bool ok = false;
    std::string out = pulse_->Pactl({"list", "short", "sink-inputs"}, &ok);
    EXPECT_TRUE(ok) << out;
    return out;
  }

  static double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

  test::TempDir dir_;
  std::unique_ptr<PulseFixture> pulse_;
};

}  // namespace zuno::testkit
