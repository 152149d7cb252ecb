// clip_gap: how much silence does playback add where one clip ends and the
// next begins? Plays three-clip utterances through a player on a private
// PulseAudio server, records the null sink's monitor, finds every clip in
// the recording by cross-correlation and reports, per clip boundary,
// gap = start of clip k+1 - end of clip k. Run for StreamClipPlayer on the PulseAudio output
// and for a stream-per-clip player, for comparison.
//
//   clip_gap [utterances]      (default 20)

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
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
#include "stream_per_clip_player.h"

namespace zuno::bench {
namespace {

struct Clip {
  std::string path;
  std::vector<float> mono;
};

struct Result {
  std::vector<double> gaps_ms;
  int missing = 0;     // clips not found in the recording
  int incomplete = 0;  // found, but not heard whole
};

// Alternating pauses: short ones keep the output's stream open
// between utterances, long ones let it close, so both starts are measured.
std::chrono::milliseconds PauseAfter(int utterance) {
  return std::chrono::milliseconds(utterance % 2 == 0 ? 300 : 1200);
}

bool Measure(testkit::PulseFixture& pulse, const std::vector<Clip>& clips, int utterances,
             const std::function<std::unique_ptr<ClipPlayer>()>& make, Result* out) {
  std::string error;
  if (!pulse.StartRecording(&error)) {
    std::fprintf(stderr, "clip_gap: %s\n", error.c_str());
    return false;
  }
  {
    auto player = make();
    for (int u = 0; u < utterances; ++u) {
      for (const auto& c : clips) {
        player->Open(c.path);
        player->Play();
        player->Stop();
        player->Close();
      }
      std::this_thread::sleep_for(PauseAfter(u));
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto rec = pulse.StopRecording();

  std::vector<const std::vector<float>*> refs;
  for (const auto& c : clips) refs.push_back(&c.mono);
  std::int64_t from = 0;
  for (int u = 0; u < utterances; ++u) {
    const auto found = testkit::FindSequence(rec, refs, pulse.rate(), from);
    out->missing += static_cast<int>(clips.size() - found.size());
    for (std::size_t k = 0; k < found.size(); ++k) {
      if (!found[k].complete()) ++out->incomplete;
      if (k > 0) out->gaps_ms.push_back(testkit::GapMs(found[k - 1], found[k], pulse.rate()));
    }
    if (found.empty() || !found.back().found()) break;  // lost track of the recording
    from = found.back().end;
  }
  return true;
}

void Report(const char* name, Result r) {
  std::sort(r.gaps_ms.begin(), r.gaps_ms.end());
  const double median = r.gaps_ms.empty() ? 0 : r.gaps_ms[r.gaps_ms.size() / 2];
  const double max = r.gaps_ms.empty() ? 0 : r.gaps_ms.back();
  std::printf("%-18s %10zu %10.2f %10.2f %8d %10d\n", name, r.gaps_ms.size(), median, max,
              r.missing, r.incomplete);
}

int Main(int argc, char** argv) {
  const int utterances = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::string error;
  auto pulse = testkit::PulseFixture::Start(&error);
  if (pulse == nullptr) {
    std::fprintf(stderr, "clip_gap: %s\n", error.c_str());
    return 1;
  }
  zuno::test::TempDir dir;
  const int lengths_ms[] = {300, 450, 600};
  std::vector<Clip> clips;
  for (int i = 0; i < 3; ++i) {
    Clip c;
    c.path = dir.File("clip" + std::to_string(i) + ".wav");
    const auto samples = testkit::NoiseBurst(100 + i, pulse->rate() * lengths_ms[i] / 1000);
    if (!testkit::WriteClip(c.path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, pulse->rate(), 1, samples)) {
      std::fprintf(stderr, "clip_gap: cannot write %s\n", c.path.c_str());
      return 1;
    }
    c.mono = testkit::DecodeAll(c.path);
    clips.push_back(std::move(c));
  }

  Result ours, per_clip;
  if (!Measure(*pulse, clips, utterances,
               [] { return std::make_unique<StreamClipPlayer>(NewAudioOutput()); },
               &ours) ||
      !Measure(*pulse, clips, utterances, [] { return std::make_unique<StreamPerClipPlayer>(); },
               &per_clip))
    return 1;

  std::printf("clip_gap: %d utterances of 3 noise clips (300, 450, 600 ms), %d Hz, private "
              "PulseAudio null sink\n",
              utterances, pulse->rate());
  std::printf("%-18s %10s %10s %10s %8s %10s\n", "player", "boundaries", "median_ms", "max_ms",
              "missing", "incomplete");
  Report("StreamClipPlayer", ours);
  Report("stream-per-clip", per_clip);
  return ours.missing == 0 && ours.incomplete == 0 ? 0 : 2;
}

}  // namespace
}  // namespace zuno::bench

int main(int argc, char** argv) { return zuno::bench::Main(argc, argv); }
