// The one format rule: it agrees with what libpulse itself accepts, and the
// probe (so the voice tool too) refuses exactly what it rules out.

#include <gtest/gtest.h>
#include <pulse/sample.h>
#include <sndfile.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/clip_probe.h"
#include "audio/playable_format.h"
#include "fixtures/clip_writer.h"
#include "temp_dir.h"

namespace zuno {
namespace {

// PlayableFormat is compared with libpulse's own check over a grid of rates and channel counts,
// dense around the limits. The second test then writes real clips at each limit and one past it,
// and expects ProbeClip to draw the same line.
TEST(PlayableFormatTest, AgreesWithTheServerLibraryAtEveryEdge) {
  const int rates[] = {INT_MIN, -1, 0, 1, 8000, 48000, 384000, 387839, 387840, 387841, 400000, INT_MAX};
  const int channels[] = {-1, 0, 1, 2, 31, 32, 33, 255, 256};
  for (int rate : rates) {
    for (int ch : channels) {
      bool server = false;
      // The spec holds unsigned fields, the channel count in 8 bits, so a cast would change some
      // values: 256 channels would become 0 and -1 would become 255. Such pairs skip the library
      // and count as refused.
      if (rate > 0 && ch > 0 && ch <= 255) {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rate),
                                  static_cast<std::uint8_t>(ch)};
        server = pa_sample_spec_valid(&spec) != 0;
      }
      EXPECT_EQ(PlayableFormat(rate, ch), server) << rate << " Hz, " << ch << " channels";
    }
  }
}

struct FormatCase {
  int rate;
  int channels;
  bool playable;
};

TEST(PlayableFormatTest, TheProbeRefusesWhatTheRuleRulesOut) {
  // Only one value sits at its limit in each case, so a failure points to the rate or to the
  // channels.
  const FormatCase cases[] = {
      {kMaxPlayableRate, 1, true},
      {kMaxPlayableRate + 1, 1, false},
      {48000, kMaxPlayableChannels, true},
      {48000, kMaxPlayableChannels + 1, false},
  };
  zuno::test::TempDir dir;
  for (const auto& c : cases) {
    const std::string path =
        dir.File("clip_" + std::to_string(c.rate) + "_" + std::to_string(c.channels) + ".wav");
    // Samples are interleaved, so 100 frames need 100 times the channel count.
    ASSERT_TRUE(testkit::WriteClip(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.rate, c.channels,
                                   std::vector<float>(100 * static_cast<std::size_t>(c.channels), 0.25f)));
    const ClipProbe p = ProbeClip(path);
    EXPECT_EQ(p.Playable(), c.playable) << path << ": " << p.problem;
    if (!c.playable) {
      // Matching the whole text proves the format was the reason, not an unreadable file.
      EXPECT_EQ(p.problem, "a format no sound server plays (" + std::to_string(c.rate) + " Hz, " +
                               std::to_string(c.channels) + " channels)");
    }
  }
}

}  // namespace
}  // namespace zuno
