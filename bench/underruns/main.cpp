// underruns: does every clip sound whole, and join the next without a gap,
// while every core is busy? Starts one CPU hog process per core, plays
// three-clip utterances through StreamClipPlayer and the PulseAudio output on a
// private PulseAudio null sink, records the monitor and finds each clip by cross-correlation.
// A clip with silence inside it (an underrun) or missing its end (cut) is
// not heard complete; a join with more than 2 ms of silence is an underrun
// between clips.
//
//   underruns [utterances]      (default 100, i.e. 300 clips)

#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

namespace zuno::bench {
namespace {

constexpr double kJoinGapMs = 2.0;

// One spinning child per core, at the same priority as everything else.
class Hogs {
 public:
  explicit Hogs(unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        volatile unsigned long x = 0;
        for (;;) x = x + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~Hogs() {
    for (pid_t p : pids_) ::kill(p, SIGKILL);
    for (pid_t p : pids_) ::waitpid(p, nullptr, 0);
  }
  std::size_t size() const { return pids_.size(); }

 private:
  std::vector<pid_t> pids_;
};

int Main(int argc, char** argv) {
  const int utterances = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  std::string error;
  auto pulse = testkit::PulseFixture::Start(&error);
  if (pulse == nullptr) {
    std::fprintf(stderr, "underruns: %s\n", error.c_str());
    return 1;
  }
  zuno::test::TempDir dir;
  const int lengths_ms[] = {300, 450, 600};
  std::vector<std::string> paths;
  std::vector<std::vector<float>> monos;
  for (int i = 0; i < 3; ++i) {
    paths.push_back(dir.File("clip" + std::to_string(i) + ".wav"));
    const auto samples = testkit::NoiseBurst(200 + i, pulse->rate() * lengths_ms[i] / 1000);
    if (!testkit::WriteClip(paths.back(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, pulse->rate(), 1, samples)) {
      std::fprintf(stderr, "underruns: cannot write %s\n", paths.back().c_str());
      return 1;
    }
    monos.push_back(testkit::DecodeAll(paths.back()));
  }
  if (!pulse->StartRecording(&error)) {
    std::fprintf(stderr, "underruns: %s\n", error.c_str());
    return 1;
  }
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::size_t hogs = 0;
  {
    Hogs load(cores);
    hogs = load.size();
    StreamClipPlayer player(NewAudioOutput());
    for (int u = 0; u < utterances; ++u) {
      for (const auto& p : paths) {
        player.Open(p);
        player.Play();
        player.Stop();
        player.Close();
      }
      // Short pauses keep the stream open between utterances, long ones let
      // it close, so both starts are played.
      std::this_thread::sleep_for(std::chrono::milliseconds(u % 2 == 0 ? 300 : 1200));
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto rec = pulse->StopRecording();

  std::vector<const std::vector<float>*> refs;
  for (const auto& m : monos) refs.push_back(&m);
  int missing = 0, incomplete = 0, gapped = 0, joins = 0;
  double worst_gap = 0;
  std::int64_t from = 0;
  for (int u = 0; u < utterances; ++u) {
    const auto found = testkit::FindSequence(rec, refs, pulse->rate(), from);
    missing += static_cast<int>(refs.size() - found.size());
    for (std::size_t k = 0; k < found.size(); ++k) {
      if (!found[k].complete()) ++incomplete;
      if (k == 0) continue;
      ++joins;
      const double gap = testkit::GapMs(found[k - 1], found[k], pulse->rate());
      worst_gap = std::max(worst_gap, gap);
      if (gap > kJoinGapMs) ++gapped;
    }
    if (found.empty() || !found.back().found()) {
      missing += 3 * (utterances - u - 1);
      break;
    }
    from = found.back().end;
  }
  std::printf("underruns: %d utterances of 3 noise clips (300, 450, 600 ms), %d clips, %zu CPU hogs on "
              "%u cores, private PulseAudio null sink at %d Hz\n",
              utterances, 3 * utterances, hogs, cores, pulse->rate());
  std::printf("%8s %8s %12s %14s %12s\n", "clips", "missing", "not_whole", "gapped_joins", "worst_gap_ms");
  std::printf("%8d %8d %12d %8d of %3d %12.2f\n", 3 * utterances, missing, incomplete, gapped, joins,
              worst_gap);
  return missing == 0 && incomplete == 0 && gapped == 0 ? 0 : 2;
}

}  // namespace
}  // namespace zuno::bench

int main(int argc, char** argv) { return zuno::bench::Main(argc, argv); }
