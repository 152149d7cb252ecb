// The clock's player, which loads the sound module at its first need, on a
// real private PulseAudio server: what was asked of it before the module
// was loaded is what the module's player does.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "audio/lazy_clip_player.h"
#include "recorded_sink_test.h"

namespace zuno {
namespace {

using std::chrono::milliseconds;

// Each test builds a LazyClipPlayer on the real module and asks something of it before any clip
// has loaded that module: a volume, a wake or a clip's length. Two tests then play a clip and look
// for it in the sink's recording, which shows whether the early request reached the player inside.
class LazyPlayerSoundTest : public testkit::RecordedSinkTest {};

TEST_F(LazyPlayerSoundTest, AVolumeSetBeforeLoadingIsTheFirstClipsOwn) {
  const Clip a = MakeClip("a.wav", 51, 300);
  {
    LazyClipPlayer player(ZUNO_AUDIO_MODULE);
    player.SetVolume(0.5);
    EXPECT_FALSE(player.Loaded()) << "setting the volume loads nothing";
    Say(player, a);
    // The 300 ms clip may still be queued when Say returns, so its tail gets time to reach the
    // recording.
    std::this_thread::sleep_for(milliseconds(600));
  }
  const auto rec = pulse_->StopRecording();
  const auto found = Find(rec, {&a});
  ASSERT_EQ(found.size(), 1u) << Describe(found);
  ASSERT_TRUE(found[0].complete()) << Describe(found);
  const auto start = static_cast<std::size_t>(found[0].start);
  // Halving a float is exact here, so equality needs no tolerance: 0.25 must be recorded as 0.125.
  for (std::size_t i = 0; i < a.mono.size(); ++i) ASSERT_EQ(rec[start + i], a.mono[i] * 0.5f) << "sample " << i;
}

TEST_F(LazyPlayerSoundTest, AWakeBeforeLoadingLoadsTheModuleAndWakesTheOutputWithoutWaiting) {
  const Clip a = MakeClip("a.wav", 52, 300);
  LazyClipPlayer player(ZUNO_AUDIO_MODULE);
  const auto t0 = Clock::now();
  player.WakeOutput(a.path, 3000);
  EXPECT_LT(Ms(Clock::now() - t0), 50) << "returns at once";
  bool listed = false;
  // WakeOutput may return before its stream exists, so the list is polled for up to 3 s from the
  // call.
  while (!listed && Clock::now() - t0 < std::chrono::seconds(3)) {
    listed = !SinkInputs().empty();
    std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_TRUE(listed) << "the module's player woke the output";
  EXPECT_TRUE(player.Loaded());
  EXPECT_EQ(player.ClipMs(a.path), 300);
  Say(player, a);
  std::this_thread::sleep_for(milliseconds(600));
  const auto found = Find(pulse_->StopRecording(), {&a});
  ASSERT_EQ(found.size(), 1u) << Describe(found);
  EXPECT_TRUE(found[0].complete()) << Describe(found);
}

TEST_F(LazyPlayerSoundTest, AClipsLengthLoadsTheModuleAsOpeningWould) {
  const Clip a = MakeClip("a.wav", 53, 250);
  LazyClipPlayer player(ZUNO_AUDIO_MODULE);
  EXPECT_EQ(player.ClipMs(a.path), 250);
  EXPECT_TRUE(player.Loaded());
  // The module is loaded by now, so this 0 comes from the missing file, not from a failed load.
  EXPECT_EQ(player.ClipMs(dir_.File("missing.wav")), 0);
}

}  // namespace
}  // namespace zuno
