// utterance_cpu: what one spoken utterance costs the clock's own process.
// Plays n utterances of three tone clips (as the clock speaks "it is ten
// past nine") through one StreamClipPlayer on the PulseAudio output, on a private server,
// and reads getrusage(RUSAGE_SELF) before the first clip and after the
// stream's idle close, so the work of both the playing thread and
// PulseAudio's own thread is counted. The server is a child process and
// not counted. Context switches stand for wake-ups.
//
//   utterance_cpu [utterances]      (default 20)

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sndfile.h>

#include "audio/audio_output_factory.h"
#include "audio/stream_clip_player.h"
#include "fixtures/clip_writer.h"
#include "fixtures/signals.h"
#include "temp_dir.h"
#include "pulse_fixture.h"

namespace zuno::bench {
namespace {

struct Sample {
  double cpu_ms;
  long voluntary;
  long involuntary;
};

rusage Now() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r;
}

double Ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

Sample Between(const rusage& a, const rusage& b) {
  return {Ms(b.ru_utime) - Ms(a.ru_utime) + Ms(b.ru_stime) - Ms(a.ru_stime),
          b.ru_nvcsw - a.ru_nvcsw, b.ru_nivcsw - a.ru_nivcsw};
}

template <class T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? T{} : v[v.size() / 2];
}

int Main(int argc, char** argv) {
  const int utterances = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::string error;
  auto pulse = testkit::PulseFixture::Start(&error);
  if (pulse == nullptr) {
    std::fprintf(stderr, "utterance_cpu: %s\n", error.c_str());
    return 1;
  }
  zuno::test::TempDir dir;
  const int lengths_ms[] = {450, 300, 600};
  std::vector<std::string> clips;
  for (int i = 0; i < 3; ++i) {
    const std::string path = dir.File("tone" + std::to_string(i) + ".wav");
    const int frames = pulse->rate() * lengths_ms[i] / 1000;
    if (!testkit::WriteClip(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, pulse->rate(), 1,
                            testkit::Tones(frames, 1, pulse->rate()))) {
      std::fprintf(stderr, "utterance_cpu: cannot write %s\n", path.c_str());
      return 1;
    }
    clips.push_back(path);
  }

  // After the last clip: its audible tail, the idle close (800 ms) and the
  // drain's answer, all of which run on PulseAudio's thread.
  constexpr auto kSettle = std::chrono::milliseconds(1500);
  std::vector<Sample> samples;
  StreamClipPlayer player(NewAudioOutput());
  // One utterance untimed: the first connects to the server, which the
  // clock does once in its life.
  for (int u = -1; u < utterances; ++u) {
    const rusage before = Now();
    for (const auto& c : clips) {
      player.Open(c);
      player.Play();
      player.Close();
    }
    std::this_thread::sleep_for(kSettle);
    if (u >= 0) samples.push_back(Between(before, Now()));
  }
  // What the same wait costs with nothing played.
  const rusage quiet_before = Now();
  std::this_thread::sleep_for(kSettle + std::chrono::milliseconds(1350));
  const Sample quiet = Between(quiet_before, Now());

  std::vector<double> cpu;
  std::vector<long> vol, invol;
  for (const auto& s : samples) {
    cpu.push_back(s.cpu_ms);
    vol.push_back(s.voluntary);
    invol.push_back(s.involuntary);
  }
  std::printf("utterance_cpu: %d utterances of 3 tone clips (450, 300, 600 ms), %d Hz mono, "
              "private PulseAudio null sink\n",
              utterances, pulse->rate());
  std::printf("per utterance: CPU median %.2f ms (min %.2f, max %.2f), voluntary context "
              "switches median %ld, involuntary %ld\n",
              Median(cpu), *std::min_element(cpu.begin(), cpu.end()),
              *std::max_element(cpu.begin(), cpu.end()), Median(vol), Median(invol));
  std::printf("same wait, nothing played: CPU %.2f ms, voluntary context switches %ld\n",
              quiet.cpu_ms, quiet.voluntary);
  return 0;
}

}  // namespace
}  // namespace zuno::bench

int main(int argc, char** argv) { return zuno::bench::Main(argc, argv); }
