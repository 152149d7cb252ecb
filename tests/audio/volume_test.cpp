// The player's own volume, measured where a listener would hear it: the
// null sink's monitor of a private PulseAudio server. The system's volume
// and the stream's stay as they were.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_output_factory.h"
#include "audio/stream_clip_player.h"
#include "recorded_sink_test.h"

namespace zuno {
namespace {

using std::chrono::milliseconds;

double Rms(const std::vector<float>& rec, const testkit::ClipMatch& m) {
  double sum = 0;
  for (auto i = m.start; i < m.end; ++i) sum += static_cast<double>(rec[i]) * rec[i];
  return std::sqrt(sum / static_cast<double>(m.end - m.start));
}

class VolumeTest : public testkit::RecordedSinkTest {};

TEST_F(VolumeTest, HalfIsSixDecibelsDownAndThreeTenthsTenAndAHalf) {
  const Clip a = MakeClip("a.wav", 31, 400);
  const double gains[] = {1.0, 0.5, 0.3, 1.0};
  {
    StreamClipPlayer player(NewAudioOutput());
    for (double gain : gains) {
      player.SetVolume(gain);
      Say(player, a);
      std::this_thread::sleep_for(milliseconds(400));  // silence between, to find each by
    }
  }
  const auto rec = pulse_->StopRecording();
  const auto found = Find(rec, {&a, &a, &a, &a});
  ASSERT_EQ(found.size(), 4u) << Describe(found);
  for (const auto& m : found) ASSERT_TRUE(m.complete()) << Describe(found);
  const double full = Rms(rec, found[0]);
  EXPECT_NEAR(20 * std::log10(Rms(rec, found[1]) / full), -6.02, 0.5);
  EXPECT_NEAR(20 * std::log10(Rms(rec, found[2]) / full), -10.46, 0.5);
  // At full volume, before and after a lower one, the clip reaches the sink
  // exactly as decoded.
  for (int k : {0, 3}) {
    const auto start = static_cast<std::size_t>(found[k].start);
    ASSERT_LE(start + a.mono.size(), rec.size());
    for (std::size_t i = 0; i < a.mono.size(); ++i)
      ASSERT_EQ(rec[start + i], a.mono[i]) << "clip " << k << ", sample " << i;
  }
}

TEST_F(VolumeTest, TheStreamsAndTheSinksVolumeAreLeftAlone) {
  const Clip a = MakeClip("a.wav", 32, 300);
  StreamClipPlayer player(NewAudioOutput());
  player.SetVolume(0.3);
  Say(player, a);  // its stream stays open a while after
  bool ok = false;
  const std::string inputs = pulse_->Pactl({"list", "sink-inputs"}, &ok);
  ASSERT_TRUE(ok) << inputs;
  EXPECT_NE(inputs.find("Volume: mono: 65536 / 100%"), std::string::npos) << inputs;
  const std::string sink = pulse_->Pactl({"get-sink-volume", "rec"}, &ok);
  ASSERT_TRUE(ok) << sink;
  EXPECT_NE(sink.find("65536 / 100%"), std::string::npos) << sink;
}

}  // namespace
}  // namespace zuno
